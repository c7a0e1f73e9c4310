// Placeholders for work of this subsystem that is not built yet.
#include "map/pending.h"

// ---- Darkness tables the sprite drawers use: zero until they are loaded ----
uint8_t DarkB[32][256];
uint8_t DarkW[32][256];
uint8_t Dark003xr[32][256];

void ResetRelief() {}
void InvalidateLitTile(int, int) {}

void BuildRegionMap() {}
void UpdateBlockRegion(int, int) {}
void MergeRegionsAt(int, int) {}
