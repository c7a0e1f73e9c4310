// Relief: the heights of the tile corners and the relief brush. The light,
// the shading of the terrain and the cache of shaded tiles are the
// drawing's (map/relief_draw.h); it hears of every change through Notify.
#pragma once

#include <cstdint>

// Flat relief: every map load. The drawing empties its cache and takes the
// standard light.
void ResetRelief();

// Height of a corner, the corner clamped onto the map.
int16_t GetHeight(int x, int y);

// The shaded picture of a cell is out of date (its tile or relief changed):
// the drawing forgets it (cells off the map it ignores).
void InvalidateLitTile(int x, int y);

void RaiseCorner(int x, int y, int d);
// The relief brush: a bell of height h and radius r around corner (x, y).
void RaiseHill(int x, int y, int h, int r);
