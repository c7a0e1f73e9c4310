// Placeholders for work of this subsystem that is not built yet: the
// consistency checks, and the calls of the unit step and the handler table
// into the orders and searches still to come.
#pragma once

#include <cstdint>

#include "units/nation.h"

struct Unit;

// ---- Order handlers not built yet ----
void SeaBuildLink(Unit& u);
void OilHarvestLink(Unit& u);

// ---- The oil spots ----
class DigestWriter;
void DigestOilSpotState(DigestWriter& w);
// Oil left in the spot of each 2x2 block, (y / 2) * 128 + x / 2; 0 none.
extern uint16_t ResMap[128 * 128];

void DrawOilSpots();

// ---- Verbs of the orders still to come (the command executor's calls) ----
// Oil.
bool OrderOilHarvest(Unit& u, int platform, int priority);
// A ship worker's build or repair of a sea building.
bool OrderSeaBuild(Unit& u, int building, int priority);
