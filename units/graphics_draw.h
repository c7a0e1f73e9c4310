// Drawing the frames of the unit graphics collections.
#pragma once

#include "units/graphics.h"

// Draws a frame for a cell whose top left is (x, y): at x + dx, or
// mirrored from x + cell - dx, with y + dy; the half-size sets when half
// (offsets halved, 16-pixel cells). A set that did not load, or a sprite
// index of 4096 or more, draws nothing.
void DrawAnimFrame(int x, int y, const FrameEntry& f, bool mirrored, int mode, bool half);
