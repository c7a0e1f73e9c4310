// Placeholders for map work that is not built yet.
#pragma once

#include <cstdint>


// ---- Minimap and placement hatching ----
void DrawMiniMap();
void HatchArea(int x, int y, int w, int h);
void HatchAreaOk(int x, int y, int w, int h);
void HatchAreaHalf(int x, int y, int w, int h);
void HatchAreaOkHalf(int x, int y, int w, int h);
