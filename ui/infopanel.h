// The info panel: the grid under the minimap that sums up the local
// player's selection, one cell per unit type with its portrait, count, life
// and progress bars, and a column of statistics for a single type. Each
// cell is a hot zone that keeps (or, with Shift, drops) its type. It also
// plays the reply sound the map-view mouse pass asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct MonsterType;
struct Nation;
struct FrameEntry;
struct Unit;

constexpr int kMaxSummaryRows = 64;
// Animation kinds the panels show: a type's picture and a building's
// standing look.
constexpr uint16_t kPortraitAnimKind = 8, kStandAnimKind = 0;

// One unit type of the selection, in order of first appearance.
struct SummaryRow {
  MonsterType* Type = nullptr;
  int32_t Life = 0, MaxLife = 0;  // sums over the type's units
  uint16_t Magic = 0;             // the highest
  int32_t Count = 0;
  // The last Ready unit of the type in selection order, else its first.
  uint16_t Unit = 0xFFFF;
  uint16_t NIndex = 0;
};
extern SummaryRow SummaryRows[kMaxSummaryRows];
extern int SummaryRowCount;

// Rebuilds the rows, the panel's hot zones and its picture; every frame.
void DrawSelectionInfo();
// The statistics column of a single type of ready units: the row and its
// representative unit.
std::vector<std::string> InfoDetailLines(const SummaryRow& row, const Unit& u);
// An info cell's left handler: keeps the type, or drops it with Shift.
void SelectTypeClick(int type);

// Append to a terminated text in a buffer of size bytes, cutting at its
// end: the type's cost slots as " name : amount" (a blank before slot 0, a
// comma before the others), and the upgrade's gold cost.
void AppendCostText(const MonsterType* type, char* text, size_t size);
void AppendUpgradeCostText(const Nation& nation, char* text, size_t size, int upgrade);

// Frame 0 of the first direction of the type's animation of the kind: the
// entry of sub-kind 0 when preferSub0, else the first of the kind; with no
// such entry the type's first animation, or its last when lastOtherwise.
// False when the type has no animation or the frame does not exist.
bool TypeKindFrame(const Nation& n, const MonsterType& t, uint16_t kind, bool preferSub0, bool lastOtherwise,
                   FrameEntry& out);
// A picture at (x, y) with no offsets, in a nation's colours (mode).
void DrawPanelPicture(int x, int y, const FrameEntry& f, int mode);
// Bar of (PanelCellW - 4) x value / divisor pixels, clamped to the cell, on
// two rows from x + 1; nothing when the divisor is not above 0.
void DrawPanelBar(int x, int row, int64_t value, int64_t divisor, int colour);
