// Drawing the frames of the unit graphics collections.
#pragma once

#include "engine/rlc.h"
#include "units/graphics.h"

// Where a frame's sprite goes: DrawRlc's position, set and sprite index.
struct FrameSprite {
  int x = 0, y = 0;
  RlcSet** set = nullptr;
  int index = 0;
};

// Places a frame for a cell whose top left is (x, y): at x + dx, or
// mirrored from x + cell - dx, with y + dy; the half-size sets when half
// (offsets halved, 16-pixel cells). False when it draws nothing: a set that
// did not load, or a sprite index of 4096 or more.
bool PlaceAnimFrame(int x, int y, const FrameEntry& f, bool mirrored, bool half, FrameSprite& at);
// Draws the frame so placed.
void DrawAnimFrame(int x, int y, const FrameEntry& f, bool mirrored, int mode, bool half);
