// Where the computer opponent builds: the block scorers its city keeps per
// site kind, the flags a new building leaves on the blocks round it, the
// oil spots and ports on the sea, and the nearest idle worker.
//
// City::FindBuildSite (declared with the City) runs the block scorers.
#pragma once

#include <cstdint>

// The scorers: -1 rejects the cell, otherwise the higher the better; the
// cell is moved to the building's top-left cell inside its block.
int ScoreSiteNear(int& x, int& y, int w, int h, uint8_t nation);
// Towers: only blocks on the edge of the town.
int ScoreSiteEdge(int& x, int& y, int w, int h, uint8_t nation);

// A building has been laid at (x, y): the nation's blocks round it learn in
// which direction it lies.
void SetBlockFlags(int x, int y, uint8_t nation);

// The nearest worker (land, or sea) of the nation that is not building.
uint16_t FindIdleWorker(int x, int y, uint8_t nation);
uint16_t FindIdleSeaWorker(int x, int y, uint8_t nation);

// The first unit of the nation and kind in the 4x4-cell block (cells
// column by column) that is not building; 0xFFFF none.
uint16_t FirstUnitInBlock(int bx, int by, uint8_t nation, int kind);

// The first oil spot on free water in square rings round (x, y) whose side
// stays below radius (in 2x2-cell spots); (x, y) becomes the oil building's
// top-left cell.
bool FindOilSite(int& x, int& y, int radius);
// A port site on the sea of the oil spot nearest the nation's town: the
// cell nearest both the town and the oil, more than 8 cells from the oil.
bool FindPortSite(uint8_t nation, int& x, int& y);
