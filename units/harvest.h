// Harvesting: land workers cut gold and wood until they carry a full load,
// walk it to the nearest own depot of that kind, add it to their nation's
// stock and go back, over and over. A depot is a unit whose DepotFlags has
// bit (1 << kind) set.
#pragma once

#include <cstdint>

struct Unit;

// The harvest order's parameters (record offsets): the place to go to,
// rewritten by the handler to a reachable cell next to the resource, and
// the kind.
constexpr int kHarvestAtX = 11, kHarvestAtY = 12, kHarvestKind = 13;

// Sends a worker to harvest kind (gold or wood) at (x, y); the order goes in
// front of its orders. Refused below the unit's OrderPrio, for a unit that
// is no worker or is a building, and for any other kind. A load of another
// kind is dropped.
bool OrderHarvest(Unit& u, int x, int y, int kind, int priority);
// The handler of the harvest order, once per animation cycle.
void HarvestLink(Unit& u);
// The nearest live depot of the worker's nation for the running order's
// kind (by |dx| + |dy| to its top-left cell, the first of equals); 0xFFFF
// when there is none. A depot still under construction counts.
uint16_t FindDepot(const Unit& u);
// What a unit sent to (x, y) by a building's rally point does: a worker
// harvests a resource cell or walks there, any other unit walks there at
// priority 0; a building does nothing.
void WorkerRightClick(Unit& u, int x, int y);
