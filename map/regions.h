// Connected areas of the map and the free-cell searches.
//
// Every free land cell (LMap 0) carries the id of its 8-connected land area
// and every free water cell (WMap 0) the id of its water area, in one grid;
// land areas are numbered from 1 first, water areas go on with the same
// counter. Workers, transports and the computer opponent compare these ids
// to know whether one place can be reached from another.
#pragma once

#include <cstdint>

class DigestWriter;

constexpr uint8_t kNoRegion = 255;

// Area id of each cell, y * 256 + x; kNoRegion for blocked cells, the
// border ring and free cells no flood reached. Cells that become blocked
// keep their old id.
extern uint8_t RegionMap[256 * 256];
// For a cell with something left at one of its four resource corners, the
// area from which a worker can get at it (one of its neighbours' ids);
// kNoRegion otherwise.
extern uint8_t BlockRegionMap[256 * 256];

// The id of a cell; kNoRegion for positions outside the grid.
uint8_t RegionAt(int x, int y);
uint8_t BlockRegionAt(int x, int y);

// Rebuilds both grids from LMap and WMap: after every map load and new map.
// A map with more than 254 areas reuses ids from 1 on (255 stays "none").
void BuildRegionMap();
// BlockRegionMap of one cell, from its resource corners and its neighbours.
void UpdateBlockRegion(int x, int y);
// Every entry a (in both grids, over the map's cells) becomes b.
void RenameRegion(uint8_t a, uint8_t b);
// Cell (x, y) has just become free land: it takes the id of its first
// labelled neighbour (directions 0..7 from north, clockwise) and every other
// id it touches is renamed to that one. Cells off the map are ignored.
void MergeRegionsAt(int x, int y);

// The nearest cell free in LLock, by square rings of side 2, 4, ... below
// limit (the first ring is the eight neighbours from the upper-left
// clockwise); row 1 never qualifies. (x, y) itself when it is free. False,
// with (x, y) unchanged, when none is found.
bool FindFreeLand(int& x, int& y, int limit);
// Walks even cells from (x, y) two cells at a time towards (tx, ty) until a
// cell free in WLock whose area is id; false once the target was tested.
bool FindFreeWaterToward(int& x, int& y, uint8_t id, int tx, int ty);
// A neighbour of (x, y) free in LLock, tried north, east, south, west,
// north-east, south-east, south-west, north-west; false with (x, y)
// unchanged when all are taken.
bool FreeNeighbour(int& x, int& y);

void DigestRegionState(DigestWriter& w);
