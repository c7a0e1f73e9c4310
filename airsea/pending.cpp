// Placeholders for work of this subsystem that is not built yet.
#include "airsea/pending.h"

#include "engine/pending.h"
#include "units/pending.h"
#include "units/unit.h"

namespace pending_airsea {
std::vector<Created> Creations;
std::vector<uint16_t> FlyCellRemovals;
}  // namespace pending_airsea

namespace {
int NationNumber(const Nation& n) {
  for (int i = 0; i < 8; i++)
    if (&Nations[i] == &n) return i;
  return -1;
}
}  // namespace

bool CreateFlyObject(Nation& nation, int x, int y, int typeIndex) {
  if (pending::Recording) pending_airsea::Creations.push_back({'F', NationNumber(nation), x, y, typeIndex});
  return false;
}

void RemoveFromFlyCell(const Unit& u) { if (pending::Recording) pending_airsea::FlyCellRemovals.push_back(u.OID); }

void LiftObject(Unit& u, uint16_t lifter) { pending::Call("LiftObject", pending::Args({u.OID, lifter})); }

void FlyAttackObj(Unit& u, int oid, int priority) {
  pending::Call("FlyAttackObj", pending::Args({u.OID, oid, priority}));
}

void FlyMoveTo(Unit& u, int x, int y, int priority) {
  pending::Call("FlyMoveTo", std::to_string(u.OID) + "," + std::to_string(x) + "," + std::to_string(y) + "," +
                                 std::to_string(priority));
}
#include "engine/pending.h"
#include "units/pending.h"

FlyCell::FlyCell() {
  for (uint16_t& e : Units) e = 0xFFFF;
}
FlyCell FlyGrid[kFlyGridSide * kFlyGridSide];

uint16_t SelectFlyObjectsIf(int nation, int x0, int y0, int x1, int y1, std::vector<uint16_t>*,
                            std::vector<uint16_t>*, uint8_t mark, bool (*filter)(const Unit&, int), int value) {
  std::string args;
  for (int v : {nation, x0, y0, x1, y1, static_cast<int>(mark)}) args += std::to_string(v) + ",";
  args += filter ? "filter " + std::to_string(value) : std::string("no filter");
  return static_cast<uint16_t>(pending::Call("SelectFlyObjectsIf", args));
}

uint8_t FlyerShadowMode = 0;
void ClearAirMap() { pending::Call("ClearAirMap"); }
// Called for every unit every tick: build the trace entry only when someone listens.
void ProcessFlyObject(Unit* unit) {
  if (pending::Recording || pending::Hook) pending::Call("ProcessFlyObject", std::to_string(unit->OID));
}
void MarkAirMap() { pending::Call("MarkAirMap"); }
void AssignSeekers() { pending::Call("AssignSeekers"); }



void FlyMoveLink(Unit&) {}
void FlyAttackObjLink(Unit&) {}
void FlySeekLink(Unit&) {}



void ShowFlyObjects() { pending::Call("ShowFlyObjects"); }
void ShowFlyObjectsHalf() { pending::Call("ShowFlyObjectsHalf"); }
using pending::Args;

void LandFlyObject(Unit& u) { pending::Call("LandFlyObject", std::to_string(u.OID)); }
