// Placeholders for work of this subsystem that is not built yet.
#include "units/pending.h"

#include "engine/pending.h"
#include "units/unit.h"

namespace pending_units {
std::vector<uint16_t> Searches, WallSeeks;
}  // namespace pending_units

void SearchVictim(Unit& u) { pending_units::Searches.push_back(u.OID); }
void SeekWallNear(Unit& u) { pending_units::WallSeeks.push_back(u.OID); }

bool BuildOrRepair(Unit& u, uint16_t building, int priority) {
  return pending::Call("BuildOrRepair", std::to_string(u.OID) + "," + std::to_string(building) + "," +
                                            std::to_string(priority)) != 0;
}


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

int32_t ResStock[8][8];
int32_t ResBonus[8][8];
uint16_t ResMap[128 * 128];
void BuildResourceCorners() {}
void RetileCornersAt(int, int) {}

int CreateBuilding(Nation&, int, int, int) { return -1; }

bool IsWallGround(int) { return true; }
void DamageWall(int, int, int) {}

GuardArea* GuardMemory(const void*, int) { return nullptr; }
