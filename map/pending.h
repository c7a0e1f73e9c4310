// Stand-ins for work of this subsystem that is not built yet.
#pragma once

#include <cstdint>

// ---- Darkness tables the sprite drawers use (32 rows of 256 colours) ----
extern uint8_t DarkB[32][256];
extern uint8_t DarkW[32][256];
extern uint8_t Dark003xr[32][256];

// ---- Relief: flat relief, the default light, the lit-tile cache emptied ----
void ResetRelief();
// Forgets the cached lit image of a cell.
void InvalidateLitTile(int x, int y);

// ---- Regions of connected land and water ----
void BuildRegionMap();
void UpdateBlockRegion(int x, int y);
void MergeRegionsAt(int x, int y);
