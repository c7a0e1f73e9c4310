// The relief's drawing: light and shade on the terrain from the corner
// heights, and the cache of shaded tiles.
#pragma once

#include <cstdint>

// The light direction, scaled to length 256.
extern int32_t LightDir[3];

// Slots of 32x32 pixels in the cache; the half view fits twice as many
// 16x16 slots into the same memory.
inline constexpr int LitTileCount = 8192;
extern uint8_t* LitTileCache;  // LitTileCount * 1024 bytes
// The cell each slot holds; an owner column of 0 marks an empty slot.
extern uint8_t LitOwnerX[32768];
extern uint8_t LitOwnerY[32768];
// Per cell (row-major): its slot, 0xFFFF none.
extern uint16_t LitSlotOf[65536];
extern int LitRing;    // the next slot to fill
extern int LitMisses;  // full-size slots filled since the debug panel showed it

// A new cache starts empty, in the standard light.
void AllocLitTileCache();
// Forgets every cached image and empties the slots.
void ClearLitTileCache();
// Forgets every cached image; for a switch between the full and half view.
void FlushLitTileCache();
void SetLight(int a, int b, int c);
// What a reset of the relief means to the drawing: an empty cache and the
// standard light.
void ResetLitTiles();
// Forgets the cached image of a cell whose tile or relief changed.
void ForgetLitTile(int x, int y);

// Darkness level 1..30 of a corner.
int CornerShade(int x, int y);

// The shaded image of a cell (32x32, rows of 32 bytes), made on a miss.
const uint8_t* LitTile(int x, int y);
// The same where it is made already, else null; changes nothing.
const uint8_t* CachedLitTile(int x, int y);
// The same at 16x16 for the half view.
const uint8_t* LitTileHalf(int x, int y);

// Darkens the block at (x, y) of the drawing image by the darkness levels
// of its four corners: top-left, top-right, bottom-left, bottom-right.
void ShadeTile(int x, int y, int tl, int tr, int bl, int br);
void ShadeTileHalf(int x, int y, int tl, int tr, int bl, int br);
