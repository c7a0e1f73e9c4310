// Production: a complete building trains the types its own type lists as
// producible. Each request is a production order in the building's order
// list, which is a stack: the newest request trains first and the earlier
// ones keep their progress behind it. A trained unit stands on the nearest
// free cell round the building and goes to its rally point.
#pragma once

#include <cstdint>

struct Unit;

// Units a nation may keep per completed farm.
constexpr int kUnitsPerFarm = 15;

// 0 when the unit is no building or its type cannot produce that type;
// otherwise the number of production orders of any type in its list, or
// -1 when there are none (it can start at once).
int QueueCount(Unit& u, int typeIndex);

// Queues one unit of the type on a ready building that can produce it,
// paying its gold price; refused (with a message to the local player) when
// the farms or the gold fall short.
void StartProduction(Unit& u, int typeIndex);

// The handler of a production order: counts the training time, then
// places the unit and ends the order.
void ProductionLink(Unit& u);

// Removes the first queued unit of the type and gives back the type's
// costs.
void CancelProduction(Unit& u, int typeIndex);

// For the command panel, over the local player's selection: the production
// orders of the type, and the highest progress of a running one.
uint16_t SelQueueCount(int typeIndex);
uint16_t SelQueueProgress(int typeIndex);
