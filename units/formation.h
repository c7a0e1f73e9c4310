// The formation group: one set of ground units moved as a block into a
// rectangle of free cells, each member to its own cell, members kept in map
// order; members drifted far apart are first gathered near where they stand.
#pragma once

#include <cstdint>
#include <vector>

struct Unit;
class DigestWriter;

// The FormLink value of the group's members.
constexpr int16_t kFormGroupLink = 0;

struct FormationGroup {
  std::vector<uint16_t> Members;  // OIDs, Capacity entries; 0xFFFF none
  uint16_t NMembers = 0;
  uint16_t Capacity = 0;
  uint8_t BoxX0 = 0, BoxY0 = 0, BoxX1 = 0, BoxY1 = 0;  // the members' cells
  uint8_t FormWidth = 0, FormHeight = 0;
  uint8_t AreaX0 = 0, AreaY0 = 0, AreaX1 = 0, AreaY1 = 0;  // where they are sent
  uint8_t GoalX = 0, GoalY = 0;
  uint8_t Spread = 0;  // 0..4, see FormSpread
  uint8_t Sent = 0;    // sent to a gathering rectangle, not yet sent on
  bool Grown = false;  // the last FindFormArea grew its rectangle
  bool Moving = false;
};
extern FormationGroup FormGroup;

// Fills the group from nation's selection. The nation is the caller's (a
// command's), never this machine's player, so every machine fills it alike.
void FormGroupFromSel(int nation);
// Starts the group's move to (x, y).
void StartFormMove(uint8_t x, uint8_t y);
// Per-tick supervision; nothing while the group is empty.
void UpdateFormGroup();
// Empties the group (between games).
void ClearFormGroup();

// Gives the unit its cell (x, y) inside (x0, y0)..(x1, y1) and, unless it has
// one, the formation order.
void SetFormTarget(Unit& u, uint8_t x, uint8_t y, uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1);
// The formation order's handler.
void FormMoveLink(Unit& u);

// ---- Helpers ----
void FormSize();
void CompactFormGroup();
void RecollectFormGroup();
void FindFormArea(int x, int y);
void SendFormGroup();
uint8_t FormSpread();
uint16_t FreeInRow(int x0, int row, int x1);
uint16_t FreeInColumn(int column, int y0, int y1);

void DigestFormationState(DigestWriter& w);
