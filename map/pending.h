// Placeholders for map work that is not built yet.
#pragma once

#include <cstdint>


// ---- Regions of connected land and water ----
void BuildRegionMap();
void UpdateBlockRegion(int x, int y);
void MergeRegionsAt(int x, int y);
