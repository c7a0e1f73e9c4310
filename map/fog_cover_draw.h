// The map view's blocks that the fog's shading will turn wholly to one
// colour whatever lies under them: a sprite whose every pixel falls on
// such blocks draws for nothing, so the view leaves it out. No other pixel
// changes for it: a shadow or a blend drawn later reads only the pixel it
// writes.
#pragma once

#include <cstdint>

#include "engine/rlc.h"
#include "engine/rlc_draw.h"

// On as a program starts; a test turns it off to draw the reference frame.
extern uint8_t FogCoverOn;
// Sprites the map view has left out.
extern int FogCoveredSprites;

// Marks the blocks the shading will cover in the view as it stands, of
// 32-pixel blocks (16 when half), for the sprites drawn from here on. The
// fog that decides is the one the next fade leaves, bounded from above
// from the fog as it stands: the fog must change in nothing but that one
// fade until it is shaded. Marks nothing while the fog is off or a dark
// row of its table keeps colours apart.
void MarkFogCover(bool half);
// No block is marked any more: what is drawn from here on is drawn.
void ForgetFogCover();
// Whether fog covers every pixel the sprite `index` of `set` (past
// kRlcMirror mirrored) drawn at (x, y) would change within the clip window;
// the sprite is then counted as left out.
bool LeftOutUnderFog(int x, int y, const RlcSet* set, int index);
// For each of n copied sprites, whether fog covers every pixel it would
// change within the clip window, as 1 or 0; those covered are counted as
// left out.
void MarkCoveredCopies(const RlcPlace* places, uint8_t* covered, int n);
// DrawRlc, unless fog covers the sprite; a call left out still counts as
// one for the window messages pumped every so many calls.
void DrawRlcUncovered(int x, int y, RlcSet*& set, int index, int mode);
