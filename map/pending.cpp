// Placeholders for work of this subsystem that is not built yet.
#include "map/pending.h"

int msx, msy;
uint8_t TileMap[65536];
int16_t HeightMap[257 * 256];
uint16_t FogMap[65536];
int mapx, mapy;
int minix, miniy;

uint8_t TilePics[256][1024];
uint8_t HalfTilePics[256][256];
