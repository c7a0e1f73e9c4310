// Placeholders for work of this subsystem that is not built yet.
#include "units/pending.h"

#include "engine/pending.h"
#include "units/unit.h"

namespace pending_units {
std::vector<uint16_t> Searches, WallSeeks, Wanders;
}  // namespace pending_units

void SearchVictim(Unit& u) { pending_units::Searches.push_back(u.OID); }
void SeekWallNear(Unit& u) { pending_units::WallSeeks.push_back(u.OID); }
void Wander(Unit& u) { pending_units::Wanders.push_back(u.OID); }

void SaveNeighbours(int, int) {}
void RestoreNeighbours(int, int) {}
void WallZone(int, int, int, int, int, int) {}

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
void MoveLink(Unit&) {}
void AttackObjLink(Unit&) {}
void AttackWithLink(Unit&) {}
void FireAtLink(Unit&) {}
void PatrolLink(Unit&) {}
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
void WanderLink(Unit&) {}

int32_t ResStock[8][8];
int32_t ResBonus[8][8];
uint16_t ResMap[128 * 128];
void BuildResourceCorners() {}
void RetileCornersAt(int, int) {}

int CreateBuilding(Nation&, int, int, int) { return -1; }

bool IsWallGround(int) { return true; }
void DamageWall(int, int, int) {}

GuardArea* GuardMemory(const void*, int) { return nullptr; }

uint8_t CornerKind[256 * 256];
uint8_t CornerAmount[256 * 256];
uint8_t GetResourceCornerAt(int x, int y) {
  return static_cast<uint8_t>(pending::Call("GetResourceCornerAt", std::to_string(x) + "," + std::to_string(y)));
}
void DrawResourcePanel() { pending::Call("DrawResourcePanel"); }
void DrawOilSpots() { pending::Call("DrawOilSpots"); }
// Until placement is built nothing may stand anywhere.
bool CanPlace(Nation& nation, uint16_t type, uint8_t x, uint8_t y) {
  return pending::Call("CanPlace", std::to_string(&nation - Nations) + "," + std::to_string(type) + "," +
                                       std::to_string(x) + "," + std::to_string(y)) != 0;
}
void DrawRallyMarkers() { pending::Call("DrawRallyMarkers"); }

uint16_t WallSetMap[256 * 256];
WallSet* WallSystem = nullptr;
int32_t WallCapacity = 0;
WallSet WallDrag;
uint8_t WallToolArmed = 0;
void DragWall(int x, int y) { pending::Call("DragWall", std::to_string(x) + "," + std::to_string(y)); }
void DrawWallSet(WallSet&) { pending::Call("DrawWallSet"); }
