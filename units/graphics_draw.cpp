/*
 * Turns a collection frame into a screen position, sprite set and index and hands them to DrawRlc;
 * a frame that cannot be placed is skipped.
 */
#include "units/graphics_draw.h"

#include "engine/rlc_draw.h"

bool PlaceAnimFrame(int x, int y, const FrameEntry& f, bool mirrored, bool half, FrameSprite& at) {
  if (f.Set >= MaxSpriteSets || f.Sprite >= MirrorSprite) return false;
  RlcSet*& set = half ? MonSpritesHalf[f.Set] : MonSprites[f.Set];
  if (!set) return false;
  // The shift rounds down, so an offset of -3 becomes -2.
  const int dx = half ? f.DX >> 1 : f.DX, dy = half ? f.DY >> 1 : f.DY, cell = half ? 16 : 32;
  at.set = &set;
  at.y = y + dy;
  at.x = mirrored ? x + cell - dx : x + dx;
  at.index = mirrored ? f.Sprite + MirrorSprite : f.Sprite;
  return true;
}

void DrawAnimFrame(int x, int y, const FrameEntry& f, bool mirrored, int mode, bool half) {
  FrameSprite at;
  if (PlaceAnimFrame(x, y, f, mirrored, half, at)) DrawRlc(at.x, at.y, *at.set, at.index, mode);
}
