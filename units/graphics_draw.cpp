#include "units/graphics_draw.h"

#include "engine/rlc_draw.h"

void DrawAnimFrame(int x, int y, const FrameEntry& f, bool mirrored, int mode, bool half) {
  if (f.Set >= MaxSpriteSets || f.Sprite >= MirrorSprite) return;
  RlcSet*& set = half ? MonSpritesHalf[f.Set] : MonSprites[f.Set];
  if (!set) return;
  const int dx = half ? f.DX >> 1 : f.DX, dy = half ? f.DY >> 1 : f.DY, cell = half ? 16 : 32;
  if (mirrored)
    DrawRlc(x + cell - dx, y + dy, set, f.Sprite + MirrorSprite, mode);
  else
    DrawRlc(x + dx, y + dy, set, f.Sprite, mode);
}
