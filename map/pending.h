// Placeholders for map work that is not built yet.
#pragma once

#include <cstdint>


// ---- Minimap and placement hatching ----
void DrawMiniMap();
void HatchArea(int x, int y, int w, int h);
void HatchAreaOk(int x, int y, int w, int h);
void HatchAreaHalf(int x, int y, int w, int h);
void HatchAreaOkHalf(int x, int y, int w, int h);

// ---- Regions of connected land and water ----
void BuildRegionMap();
void UpdateBlockRegion(int x, int y);
void MergeRegionsAt(int x, int y);
