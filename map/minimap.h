// The minimap in the top-left box (one pixel per 2x2 cells) and the hatching
// the map view lays over the cells of a building being placed.
#pragma once

#include <cstdint>

// Dot colour of each nation's units on the minimap.
extern const uint8_t NationDotColours[8];

// Draws the minimap into the off-screen image at (minix, miniy).
void DrawMiniMap();

// Hatch cell (x, y) of the map view: colour 10 where a building may not
// stand, 255 where it may; cells outside the view are ignored. The Half
// forms are for the half-size view (16-pixel cells).
void HatchCell(int x, int y);
void HatchCellOk(int x, int y);
void HatchCellHalf(int x, int y);
void HatchCellOkHalf(int x, int y);
// The same over every cell (x + i, y + j), i < w, j < h.
void HatchArea(int x, int y, int w, int h);
void HatchAreaOk(int x, int y, int w, int h);
void HatchAreaHalf(int x, int y, int w, int h);
void HatchAreaOkHalf(int x, int y, int w, int h);
