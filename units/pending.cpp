// Placeholders for work of this subsystem that is not built yet.
#include "units/pending.h"

#include "engine/pending.h"
#include "units/unit.h"

GuardArea* GuardMemory(const void*, int) { return nullptr; }

namespace pending_units {
std::vector<uint16_t> Motions, Searches, WallSeeks;
}  // namespace pending_units

void ExecuteMotion(Unit& u) { pending_units::Motions.push_back(u.OID); }
void SearchVictim(Unit& u) { pending_units::Searches.push_back(u.OID); }
void SeekWallNear(Unit& u) { pending_units::WallSeeks.push_back(u.OID); }

MotionWriter MotionBuf;
void EmitRoom(int) {}
void EmitStep(int, int) {}
void EmitAnim(int, int, int) {}
void EmitStart(int) {}
void EmitDir(int) {}
void EmitEnd() {}

void MakeAsk(uint16_t oid, uint8_t x, uint8_t y, int dx, int dy) {
  pending::Call("MakeAsk", std::to_string(oid) + "," + std::to_string(x) + "," + std::to_string(y) + "," +
                               std::to_string(dx) + "," + std::to_string(dy));
}
const uint8_t DirTable[9] = {7, 6, 5, 0, 0, 4, 1, 2, 3};
const int8_t StepDX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int8_t StepDY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

bool BuildOrRepair(Unit& u, uint16_t building, int priority) {
  return pending::Call("BuildOrRepair", std::to_string(u.OID) + "," + std::to_string(building) + "," +
                                            std::to_string(priority)) != 0;
}


void ClearAsks() { pending::Call("ClearAsks"); }
void MoveUnits() { pending::Call("MoveUnits"); }

void UpdateFormGroup() { pending::Call("UpdateFormGroup"); }
void ProcessWalls() { pending::Call("ProcessWalls"); }
void LoadWallInfo(const char* file) { pending::Call("LoadWallInfo", file); }
void ClearRallyMarkers() { pending::Call("ClearRallyMarkers"); }
void AddRallyMarker(uint8_t x, uint8_t y) {
  pending::Call("AddRallyMarker", std::to_string(x) + "," + std::to_string(y));
}

uint8_t PlacingObject = 0;
void LoadNatureResources(const char* file) { pending::Call("LoadNatureResources", file); }
void BuilderLink(Unit&) {}
void ProductionLink(Unit&) {}
void FormMoveLink(Unit&) {}
void AttackObjLink(Unit&) {}
void AttackWithLink(Unit&) {}
void FireAtLink(Unit&) {}
void StepAsideLink(Unit&) {}
void HarvestLink(Unit&) {}
void SeaBuildLink(Unit&) {}
void OilHarvestLink(Unit&) {}
void TeleportLink(Unit&) {}
void UpgradeLink(Unit&) {}
void BuildWallLink(Unit&) {}
void DestroyWallLink(Unit&) {}
void AttackPointLink(Unit&) {}
void ShootWallLink(Unit&) {}
void LaunchSpecialLink(Unit&) {}
