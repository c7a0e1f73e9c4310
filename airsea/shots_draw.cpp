// The projectiles' frames in the map view.
#include "airsea/shots_draw.h"

#include <algorithm>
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

enum class Look { kNone, kCopied, kShaded };

// Where and how the shot's frame is drawn.
Look Place(const Shot& s, RlcPlace& at) {
  FrameEntry e;
  if (s.FrameList == kNoFrames || !DirFrame(WeaponNation, s.FrameList, s.Frame, e)) return Look::kNone;
  if (e.Set >= MaxSpriteSets || e.Sprite >= MirrorSprite) return Look::kNone;
  const bool mirrored = s.Facing >= 5;
  const bool half = HalfView != 0;
  RlcSet*& set = half ? MonSpritesHalf[e.Set] : MonSprites[e.Set];
  if (!set) return Look::kNone;
  if (half) {
    const int dx = e.DX >> 1;
    at.x = (s.PosX >> 11) - mapx * 16 + smapx + (mirrored ? 16 - dx : dx);
    at.y = (s.PosY >> 11) - mapy * 16 + smapy + (e.DY >> 1);
  } else {
    at.x = (s.PosX >> 10) - mapx * 32 + smapx + (mirrored ? 32 - e.DX : e.DX);
    at.y = (s.PosY >> 10) - mapy * 32 + smapy + e.DY;
  }
  at.set = &set;
  at.index = e.Sprite + (mirrored ? MirrorSprite : 0);
  return s.DrawMode == kDrawBlended || s.DrawMode == kDrawTinted ? Look::kShaded : Look::kCopied;
}

// A blended or tinted shot reads a table for every pixel: it is left out
// wherever fog covers it.
void DrawShaded(const Shot& s, const RlcPlace& at) {
  if (LeftOutUnderFog(at.x, at.y, *at.set, at.index)) return;
  if (s.DrawMode == kDrawBlended) DrawRlcBlend(at.x, at.y, *at.set, at.index);
  else DrawRlcTint(at.x, at.y, *at.set, at.index);
}

}  // namespace

void DrawShotFrame(int slot) {
  // One at a time, as the step draws: asking whether fog covers a copied
  // shot costs about what drawing it does.
  const Shot& s = Shots[slot];
  RlcPlace at;
  switch (Place(s, at)) {
    case Look::kCopied: return DrawRlc(at.x, at.y, *at.set, at.index, 0);
    case Look::kShaded: return DrawShaded(s, at);
    case Look::kNone: return;
  }
}

void DrawShots() {
  // The copied shots in runs: their places, then which of them fog covers,
  // then the others drawn, no step with a branch that guesses wrong. A run
  // ends with the call that pumps the window messages, so that the places
  // after it are taken after the pump, as when drawn one at a time.
  static constexpr int kRun = 256;
  RlcPlace places[kRun];
  uint8_t covered[kRun];
  auto room = [] { return InPump ? kRun : std::clamp(65 - RlcDrawCount, 1, kRun); };
  int n = 0, limit = room();
  auto draw = [&] {
    MarkCoveredCopies(places, covered, n);
    DrawRlcCopies(places, covered, n);
    n = 0;
    limit = room();
  };
  // Most slots are free: eight of them are passed over at once while all are.
  static_assert(kShotSlots % 8 == 0);
  for (int i = 0; i < kShotSlots; i += 8) {
    uint64_t used;
    std::memcpy(&used, ShotUsed + i, sizeof used);
    if (used == 0) continue;
    for (int k = i; k < i + 8; k++) {
      const Shot& s = Shots[k];
      if (!ShotUsed[k] || !ShotCellInView(s.CellX, s.CellY)) continue;
      switch (Place(s, places[n])) {
        case Look::kCopied:
          if (++n == limit) draw();
          break;
        case Look::kShaded: {
          // In its place among the copied ones.
          const RlcPlace at = places[n];
          draw();
          DrawShaded(s, at);
          break;
        }
        case Look::kNone: break;
      }
    }
  }
  draw();
}
