// The projectiles' frames in the map view.
#include "airsea/shots_draw.h"

#include <cstdint>
#include <cstring>

#include "airsea/shots.h"
#include "airsea/weapons.h"
#include "descriptions/weapon_file.h"
#include "engine/rlc_draw.h"
#include "engine/this_machine.h"
#include "map/fog_cover_draw.h"
#include "units/graphics.h"

namespace {

void DrawShot(const Shot& s) {
  FrameEntry e;
  if (s.FrameList == kNoFrames || !DirFrame(WeaponNation, s.FrameList, s.Frame, e)) return;
  if (e.Set >= MaxSpriteSets || e.Sprite >= MirrorSprite) return;
  const bool mirrored = s.Facing >= 5;
  const bool half = HalfView != 0;
  RlcSet*& set = half ? MonSpritesHalf[e.Set] : MonSprites[e.Set];
  if (!set) return;
  int px, py;
  if (half) {
    const int dx = e.DX >> 1;
    px = (s.PosX >> 11) - mapx * 16 + smapx + (mirrored ? 16 - dx : dx);
    py = (s.PosY >> 11) - mapy * 16 + smapy + (e.DY >> 1);
  } else {
    px = (s.PosX >> 10) - mapx * 32 + smapx + (mirrored ? 32 - e.DX : e.DX);
    py = (s.PosY >> 10) - mapy * 32 + smapy + e.DY;
  }
  const int sprite = e.Sprite + (mirrored ? MirrorSprite : 0);
  // A copied shot costs about what asking whether fog covers it does; one
  // blended or tinted reads a table for every pixel.
  if (s.DrawMode != kDrawBlended && s.DrawMode != kDrawTinted) return DrawRlc(px, py, set, sprite, 0);
  if (LeftOutUnderFog(px, py, set, sprite)) return;
  if (s.DrawMode == kDrawBlended) DrawRlcBlend(px, py, set, sprite);
  else DrawRlcTint(px, py, set, sprite);
}

}  // namespace

void DrawShotFrame(int slot) { DrawShot(Shots[slot]); }

void DrawShots() {
  // Most slots are free: eight of them are passed over at once while all are.
  static_assert(kShotSlots % 8 == 0);
  for (int i = 0; i < kShotSlots; i += 8) {
    uint64_t used;
    std::memcpy(&used, ShotUsed + i, sizeof used);
    if (used == 0) continue;
    for (int k = i; k < i + 8; k++) {
      const Shot& s = Shots[k];
      if (ShotUsed[k] && ShotCellInView(s.CellX, s.CellY)) DrawShot(s);
    }
  }
}
