// Placeholders for work of this subsystem that is not built yet.
#include "units/pending.h"

#include "engine/digest.h"
#include "engine/pending.h"
#include "units/nature.h"
#include "units/unit.h"

using pending::Args;

void SeaBuildLink(Unit&) {}
void OilHarvestLink(Unit&) {}

uint16_t ResMap[128 * 128];
void DigestOilSpotState(DigestWriter& w) { w.Array(ResMap, 128 * 128); }

void DrawOilSpots() { pending::Call("DrawOilSpots"); }

bool OrderOilHarvest(Unit& u, int platform, int p) {
  return pending::Call("OrderOilHarvest", Args({u.OID, platform, p})) != 0;
}
bool OrderSeaBuild(Unit& u, int building, int p) {
  return pending::Call("OrderSeaBuild", Args({u.OID, building, p})) != 0;
}
