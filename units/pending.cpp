// Placeholders for work of this subsystem that is not built yet.
#include "units/pending.h"

#include "engine/digest.h"
#include "engine/pending.h"
#include "units/move_orders.h"
#include "units/unit.h"

using pending::Args;

namespace pending_units {
std::vector<uint16_t> Searches;
}  // namespace pending_units

void SearchVictim(Unit& u) { if (pending::Recording) pending_units::Searches.push_back(u.OID); }
void MakeDamage(Unit& v, int basic, int piercing, Unit* a) {
  pending::Call("MakeDamage", Args({v.OID, basic, piercing, a ? a->OID : -1}));
}



void LoadNatureResources(const char* file) { pending::Call("LoadNatureResources", file); }
void AttackObjLink(Unit&) {}
void AttackWithLink(Unit&) {}
void FireAtLink(Unit&) {}
void HarvestLink(Unit&) {}
void SeaBuildLink(Unit&) {}
void OilHarvestLink(Unit&) {}
void UpgradeLink(Unit&) {}
void AttackPointLink(Unit&) {}
void ShootWallLink(Unit&) {}
void LaunchSpecialLink(Unit&) {}

int32_t ResStock[8][8];
int32_t ResBonus[8][8];
uint16_t ResMap[128 * 128];
void BuildResourceCorners() {}

void DigestStockState(DigestWriter& w) {
  for (int n = 0; n < 8; n++) w.Array(ResStock[n], 8);
  for (int n = 0; n < 8; n++) w.Array(ResBonus[n], 8);
  w.Array(ResMap, 128 * 128);
  w.Array(CornerKind, 256 * 256);
  w.Array(CornerAmount, 256 * 256);
}
void RetileCornersAt(int, int) {}

bool HaveResource(uint8_t nation, uint8_t kind, uint16_t amount) {
  if (kind == 255) return true;
  return nation < 8 && kind < 8 && ResStock[nation][kind] >= amount;
}


uint8_t CornerKind[256 * 256];
uint8_t CornerAmount[256 * 256];
uint8_t GetResourceCornerAt(int x, int y) {
  return static_cast<uint8_t>(pending::Call("GetResourceCornerAt", std::to_string(x) + "," + std::to_string(y)));
}
void DrawResourcePanel() { pending::Call("DrawResourcePanel"); }
void DrawOilSpots() { pending::Call("DrawOilSpots"); }

void AttackObj(Unit& u, int oid, int p) { pending::Call("AttackObj", Args({u.OID, oid, p})); }
void AttackWith(Unit& u, int oid, int k, int p) { pending::Call("AttackWith", Args({u.OID, oid, k, p})); }
void FireAt(Unit& u, int x, int y, int k, int p) { pending::Call("FireAt", Args({u.OID, x, y, k, p})); }
void AttackPoint(Unit& u, int x, int y, int p) { pending::Call("AttackPoint", Args({u.OID, x, y, p})); }
void ShootWall(Unit& u, int x, int y, int p) { pending::Call("ShootWall", Args({u.OID, x, y, p})); }
void LaunchSpecial(Unit& u, int x, int y) { pending::Call("LaunchSpecial", Args({u.OID, x, y})); }
void StartUpgrade(Unit& u, int upgrade) { pending::Call("StartUpgrade", Args({u.OID, upgrade})); }
bool OrderHarvest(Unit& u, int x, int y, int kind, int p) {
  return pending::Call("OrderHarvest", Args({u.OID, x, y, kind, p})) != 0;
}
bool OrderOilHarvest(Unit& u, int platform, int p) {
  return pending::Call("OrderOilHarvest", Args({u.OID, platform, p})) != 0;
}
bool OrderSeaBuild(Unit& u, int building, int p) {
  return pending::Call("OrderSeaBuild", Args({u.OID, building, p})) != 0;
}
// Written as harvesting has it, over the placeholders it calls, so that a
// rally point already sends units on; it moves there with harvesting.
void WorkerRightClick(Unit& u, int x, int y) {
  if (u.capBuilding) return;
  if (!u.Worker) {
    MoveTo(u, x, y, 0);
    return;
  }
  if (int kind = GetResourceCornerAt(x, y))
    OrderHarvest(u, x, y, kind, 16);
  else
    MoveTo(u, x, y, 16);
}
