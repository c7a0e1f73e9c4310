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
// The slots FindDepot reads: those whose records were made depots. A mirror
// of the records' DepotFlags, so not digested. A slot stays listed when its
// record stops being a depot; the record says no. The unit's creation notes
// it; after the records are written behind the list's back (the table
// emptied for a map, a game or a load; a test's own records) the list is
// built again from the records when FindDepot next runs.
void NoteDepot(const Unit& u);
void RelistDepots();
// What a unit sent to (x, y) by a building's rally point does: a worker
// harvests a resource cell or walks there, any other unit walks there at
// priority 0; a building does nothing.
void WorkerRightClick(Unit& u, int x, int y);
