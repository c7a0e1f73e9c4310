// Placeholders for work of this subsystem that is not built yet.
#include "units/pending.h"

#include "engine/digest.h"
#include "engine/pending.h"
#include "units/move_orders.h"
#include "units/nature.h"
#include "units/unit.h"

using pending::Args;

void HarvestLink(Unit&) {}
void SeaBuildLink(Unit&) {}
void OilHarvestLink(Unit&) {}
void UpgradeLink(Unit&) {}

uint16_t ResMap[128 * 128];
void DigestOilSpotState(DigestWriter& w) { w.Array(ResMap, 128 * 128); }

void DrawOilSpots() { pending::Call("DrawOilSpots"); }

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
