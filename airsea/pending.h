// Placeholders for work of this subsystem that is not built yet: the ship
// and aircraft creators, the flyer grid, the spells.
#pragma once

#include <cstdint>
#include <vector>

struct Nation;
struct Unit;

// The creator of aircraft; true when a unit was made.
bool CreateFlyObject(Nation& nation, int x, int y, int typeIndex);

// Takes a dying or erased flyer out of its flyer-grid cell: every entry
// holding its OID is freed and the cell's count lowered for each.
void RemoveFromFlyCell(const Unit& u);

// The move verb of aircraft.
void FlyMoveTo(Unit& u, int x, int y, int priority);

// Lifts a unit of a type that can fly up into the air (lifter: the OID of
// the spell's caster).
void LiftObject(Unit& u, uint16_t lifter);

// ---- The attack verb of aircraft ----
void FlyAttackObj(Unit& u, int oid, int priority);

// ---- Test support: what the placeholders were asked ----
namespace pending_airsea {
struct Created {
  char kind;  // 'S' ship, 'F' flyer
  int nation, x, y, typeIndex;
};
extern std::vector<Created> Creations;
extern std::vector<uint16_t> FlyCellRemovals;  // OIDs
}  // namespace pending_airsea
// Placeholders for air, sea, weapon and spell work that is not built yet.
#pragma once

#include <cstdint>
#include <vector>

struct Unit;

// ---- Flying units ----
// The flyer grid: one cell per block of 4 x 4 map cells, block (bx, by) at
// by * 64 + bx; each lists up to 15 flyers (0xFFFF a free entry). Nothing
// fills it until flyers are built.
constexpr int kFlyGridSide = 64, kFlyCellRoom = 15;
struct FlyCell {
  uint16_t Count = 0;
  uint16_t Units[kFlyCellRoom];
  FlyCell();
};
extern FlyCell FlyGrid[kFlyGridSide * kFlyGridSide];
// Flyers of the nation whose box meets the pixel rectangle, not yet selected
// and passing the filter (when given); returns their count. With mark set
// they are appended to oids and serials and get Selected. Finds none until
// flyers are built.
uint16_t SelectFlyObjectsIf(int nation, int x0, int y0, int x1, int y1, std::vector<uint16_t>* oids,
                            std::vector<uint16_t>* serials, uint8_t mark, bool (*filter)(const Unit&, int),
                            int value);
extern uint8_t FlyerShadowMode;
void ClearAirMap();
void ProcessFlyObject(Unit* unit);
void MarkAirMap();
void AssignSeekers();

// Aircraft drawn in the full and the half view.
void ShowFlyObjects();
void ShowFlyObjectsHalf();

// ---- Order handlers of aircraft ----
void FlyMoveLink(Unit& u);
void FlyAttackObjLink(Unit& u);
void FlySeekLink(Unit& u);



// ---- Verbs of flyers (the command executor's calls) ----
void LandFlyObject(Unit& u);
