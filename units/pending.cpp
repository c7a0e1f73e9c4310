// Placeholders for work of this subsystem that is not built yet.
#include "units/pending.h"

#include "engine/digest.h"
#include "engine/pending.h"
#include "units/move_orders.h"
#include "units/nature.h"
#include "units/unit.h"

using pending::Args;

namespace pending_units {
std::vector<uint16_t> Searches;
std::vector<Damage> Damages;
}  // namespace pending_units

void SearchVictim(Unit& u) { if (pending::Recording) pending_units::Searches.push_back(u.OID); }
void MakeDamage(Unit& v, int basic, int piercing, Attacker attacker) {
  if (pending::Recording) pending_units::Damages.push_back({v.OID, basic, piercing, attacker});
}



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

uint16_t ResMap[128 * 128];
void DigestOilSpotState(DigestWriter& w) { w.Array(ResMap, 128 * 128); }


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
