// Placeholders for work of this subsystem that is not built yet.
#include "units/pending.h"

#include "engine/digest.h"
#include "engine/pending.h"
#include "units/nature.h"
#include "units/unit.h"

using pending::Args;

namespace pending_units {
std::vector<uint16_t> WallSeeks;
std::vector<WallHit> WallHits;
}  // namespace pending_units

void SeekWallNear(Unit& u) { if (pending::Recording) pending_units::WallSeeks.push_back(u.OID); }


void ProcessWalls() { pending::Call("ProcessWalls"); }
void LoadWallInfo(const char* file) { pending::Call("LoadWallInfo", file); }
void ClearRallyMarkers() { pending::Call("ClearRallyMarkers"); }
void DrawRallyMarkersMini() { pending::Call("DrawRallyMarkersMini"); }
void AddRallyMarker(uint8_t x, uint8_t y) {
  pending::Call("AddRallyMarker", std::to_string(x) + "," + std::to_string(y));
}

void SeaBuildLink(Unit&) {}
void OilHarvestLink(Unit&) {}
void TeleportLink(Unit&) {}
void UpgradeLink(Unit&) {}
void BuildWallLink(Unit&) {}
void DestroyWallLink(Unit&) {}

uint16_t ResMap[128 * 128];
void DigestOilSpotState(DigestWriter& w) { w.Array(ResMap, 128 * 128); }

bool IsWallGround(int) { return true; }
void DamageWall(int x, int y, int damage) {
  if (pending::Recording) pending_units::WallHits.push_back({x, y, damage});
}

void DrawOilSpots() { pending::Call("DrawOilSpots"); }
void DrawRallyMarkers() { pending::Call("DrawRallyMarkers"); }

uint16_t WallSetMap[256 * 256];
WallSet* WallSystem = nullptr;
int32_t WallCapacity = 0;
WallSet WallDrag;
uint8_t WallToolArmed = 0;
void ArmWallTool() { pending::Call("ArmWallTool"); }
void DragWall(int x, int y) { pending::Call("DragWall", std::to_string(x) + "," + std::to_string(y)); }
void DrawWallSet(WallSet&) { pending::Call("DrawWallSet"); }
void StartUpgrade(Unit& u, int upgrade) { pending::Call("StartUpgrade", Args({u.OID, upgrade})); }
bool OrderOilHarvest(Unit& u, int platform, int p) {
  return pending::Call("OrderOilHarvest", Args({u.OID, platform, p})) != 0;
}
bool OrderSeaBuild(Unit& u, int building, int p) {
  return pending::Call("OrderSeaBuild", Args({u.OID, building, p})) != 0;
}
void SetDestination(Unit& u, int x, int y) { pending::Call("SetDestination", Args({u.OID, x, y})); }
int WallSystemSize() { return pending::Call("WallSystemSize"); }
int CreateWallSet(int kind, int nation, int count, const uint8_t* cellsXY) {
  std::string a = Args({kind, nation, count});
  for (int i = 0; i < 2 * count; i++) a += "," + std::to_string(cellsXY[i]);
  return pending::Call("CreateWallSet", a, -1);
}
bool BuildWall(Unit& u, int set, int p) { return pending::Call("BuildWall", Args({u.OID, set, p})) != 0; }
bool DestroyWall(Unit& u, int set, int p) { return pending::Call("DestroyWall", Args({u.OID, set, p})) != 0; }
