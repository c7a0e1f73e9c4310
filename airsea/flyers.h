// Aircraft. A flyer is a unit of layer 2: it keeps a fine position (1/512
// cell) and a velocity, steers toward its destination with inertia, is
// pushed away by other flyers near its altitude and circles what it
// attacks. It stands in no ground layer; it is listed in a coarse grid of
// 4 x 4-cell blocks (FlyGrid) and, during each tick, in AirMap.
#pragma once

#include <cstdint>
#include <vector>

#include "units/written.h"

struct Nation;
struct Unit;
class DigestWriter;

// ---- The flyer grid ----
// Block (bx, by) at by * 64 + bx; each lists up to 15 flyers (0xFFFF a free
// entry). Every live flyer is listed once, in the block of its position.
constexpr int kFlyGridSide = 64, kFlyCellRoom = 15;
struct FlyCell {
  uint16_t Count = 0;
  uint16_t Units[kFlyCellRoom];
  FlyCell();
  // The sum of the push-away vectors of the listed flyers near MoverAltitude
  // on a unit at fine point (x0, y0); the unit itself pushes nothing.
  void FlyRepulsion(int32_t x0, int32_t y0, int32_t& outX, int32_t& outY, uint16_t own) const;
  // Bit i set for each entry i that lists a unit other than own (kNoUnit:
  // every listed unit); a block holds a few flyers in its 15 entries.
  uint32_t Others(uint16_t own) const;
};
// The grid notes every block reached for writing (a block taken through a
// non-const reference, or all of them through a non-const walk), so that
// emptying it costs the blocks used since the last time.
class FlyGridTable {
 public:
  static constexpr int kCells = kFlyGridSide * kFlyGridSide;
  FlyCell& operator[](int i) {
    written_.Note(i);
    return cells_[i];
  }
  const FlyCell& operator[](int i) const { return cells_[i]; }
  FlyCell* begin() {
    written_.NoteAll();
    return cells_;
  }
  FlyCell* end() { return cells_ + kCells; }
  const FlyCell* begin() const { return cells_; }
  const FlyCell* end() const { return cells_ + kCells; }
  // Every block as a fresh program has it.
  void Empty();

 private:
  FlyCell cells_[kCells];
  WrittenEntries<kCells> written_;
};
extern FlyGridTable FlyGrid;
// The Altitude of the flyer being steered, which the repulsion compares with.
extern int32_t MoverAltitude;
// The grid block of a fine position (arithmetic shifts: may be negative).
int FlyBlockX(int32_t fineX);
int FlyBlockY(int32_t fineY);
// A live flyer in the slot an entry names, or null (entries and stored
// targets may name slots beyond the table).
Unit* FlyerAt(uint16_t oid);
// Takes the unit's OID out of its block (every entry holding it).
void RemoveFromFlyCell(const Unit& u);
// Every block empty: a new map, a load, a new game.
void ClearFlyGrid();

// Selects the flyer shadow; start-up sets 2 (a single shadow).
extern uint8_t FlyerShadowMode;

// ---- Creation, lifting, landing ----
// A flyer of the nation's type on cell (x, y); false with nothing changed
// when its block is full, no slot is free or the type index is bad.
bool CreateFlyObject(Nation& nation, int x, int y, int typeIndex);
// A ground unit of a type that can fly up goes into the air, held by lifter.
void LiftObject(Unit& u, uint16_t lifter);
// A lifted unit comes down: it dies when its cell is locked meanwhile.
void LandFlyObject(Unit& u);

// ---- The step ----
// One tick of a flyer; nothing for a unit not in the air.
void ProcessFlyObject(Unit* unit);
// ProcessFlyObject of every unit in index order, as ForEachUnit would,
// passing over the slots that hold no flyer.
void StepFlyers();
// One steering step toward the destination, or around it at OrbitRadius.
void MoveFlyObject(Unit& u);
void MoveFlyObjectAround(Unit& u);

// ---- Orders ----
void FlyMoveTo(Unit& u, int x, int y, int priority);
void FlyAttackObj(Unit& u, int target, int priority);
void FlySeek(Unit& u);
void FlyMoveLink(Unit& u);
void FlyAttackObjLink(Unit& u);
void FlySeekLink(Unit& u);
// Gives waiting transformable units to idle seekers (every 8 ticks).
void AssignSeekers();

// ---- AirMap upkeep: valid from MarkAirMap to the next ClearAirMap ----
void ClearAirMap();
void MarkAirMap();

// ---- Selection ----
// Flyers of the nation whose box meets the pixel rectangle, not yet
// selected; returns their count. With mark set they are appended to oids
// and serials and get Selected.
uint16_t SelectFlyObjects(int nation, int x0, int y0, int x1, int y1, std::vector<uint16_t>* oids,
                          std::vector<uint16_t>* serials, uint8_t mark);
// The same, taking only flyers the filter (when given) passes.
uint16_t SelectFlyObjectsIf(int nation, int x0, int y0, int x1, int y1, std::vector<uint16_t>* oids,
                            std::vector<uint16_t>* serials, uint8_t mark, bool (*filter)(const Unit&, int),
                            int value);

// The flyer grid into the state digest (the flyers' own fields are in the
// unit records', AirMap in the map layers').
void DigestFlyerState(DigestWriter& w);
