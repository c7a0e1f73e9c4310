// Placeholders for map work that is not built yet.
#pragma once

#include <cstdint>

// The map store: size, layers and view origin.
extern int msx, msy;
extern uint8_t TileMap[65536];
extern int16_t HeightMap[257 * 256];
extern uint16_t FogMap[65536];
extern int mapx, mapy;
extern int minix, miniy;

// The tile pictures loaded at start-up.
extern uint8_t TilePics[256][1024];
extern uint8_t HalfTilePics[256][256];
