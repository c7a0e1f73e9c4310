// Buildings: where one may stand, its creation as a construction site, the
// construction and repair steps, and the land workers' build-or-repair
// order that walks them to a building and works on it.
#pragma once

#include <cstdint>

class DigestWriter;
struct Nation;
struct Unit;

// Whether a building of the nation's type may stand with its top-left cell
// at (x, y). The footprint is SizeX by SizeX cells and lies wholly on the
// map. A coast building needs no unit in its cells, 3 or more coast tiles
// and free water elsewhere; an oil building stands at odd (x, y) on an oil
// spot with its whole footprint free of water locks; any other building
// needs every cell free on the ground.
bool CanPlace(Nation& nation, int typeIndex, int x, int y);

// A construction site of the nation's type with its top-left at (x, y):
// its OID, or -1. Everything is checked before the costs are paid, so a
// refusal costs nothing; the editor's object placement pays none (paid
// false). The site takes its first construction step at once.
int CreateBuilding(Nation& nation, int typeIndex, int x, int y, bool paid = true);

// One construction step (a site: BuildDone + 1, life in proportion, the
// stage frame; the last one completes it and counts a farm) or one repair
// step (+20 life up to the maximum). Nothing for a unit that is no
// building or one that is complete at full life.
void ConstructionStep(Unit& b);

// Whether the building still takes work: a site, or a complete building
// below its maximum life.
bool NeedsWork(const Unit& b);

// Sends the worker to build or repair the building (order 89 pushed in
// front of its orders). Ship workers go to the sea building verb.
// Priorities of 100 and more pass whatever order runs.
bool BuildOrRepair(Unit& u, int building, int priority);

// The handler of the build-or-repair order, once per animation cycle: a
// worker touching the building works on it, any other walks to its rim.
void BuilderLink(Unit& u);

// The state of this module of its own (the farms are the nations').
void DigestBuildingState(DigestWriter& w);
