// The projectiles' frames in the map view.
#include "airsea/shots_draw.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

#include "airsea/shots.h"
#include "airsea/weapons.h"
#include "descriptions/weapon_file.h"
#include "engine/rlc_draw.h"
#include "engine/this_machine.h"
#include "map/fog_cover_draw.h"
#include "units/graphics.h"

namespace {

enum class Look { kNone, kCopied, kShaded };

// What the places of the shots read, taken once for many: each place
// stored could change it, as far as the compiler knows.
struct ShotView {
  int mapX, mapY, left, top;
  bool half;
  RlcSet** sets;
  FrameTables frames;
};
ShotView ViewNow() {
  const bool half = HalfView != 0;
  return {mapx, mapy, smapx, smapy, half, half ? MonSpritesHalf : MonSprites, TablesOf(WeaponNation)};
}

// Where and how the shot's frame is drawn.
Look Place(const ShotView& v, const Shot& s, RlcPlace& at) {
  FrameEntry e;
  if (s.FrameList == kNoFrames || !DirFrame(v.frames, s.FrameList, s.Frame, e)) return Look::kNone;
  if (e.Set >= MaxSpriteSets || e.Sprite >= MirrorSprite) return Look::kNone;
  const bool mirrored = s.Facing >= 5;
  RlcSet*& set = v.sets[e.Set];
  if (!set) return Look::kNone;
  if (v.half) {
    const int dx = e.DX >> 1;
    at.x = (s.PosX >> 11) - v.mapX * 16 + v.left + (mirrored ? 16 - dx : dx);
    at.y = (s.PosY >> 11) - v.mapY * 16 + v.top + (e.DY >> 1);
  } else {
    at.x = (s.PosX >> 10) - v.mapX * 32 + v.left + (mirrored ? 32 - e.DX : e.DX);
    at.y = (s.PosY >> 10) - v.mapY * 32 + v.top + e.DY;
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
  switch (Place(ViewNow(), s, at)) {
    case Look::kCopied: return DrawRlc(at.x, at.y, *at.set, at.index, 0);
    case Look::kShaded: return DrawShaded(s, at);
    case Look::kNone: return;
  }
}

int ShotsInView(uint16_t (&slots)[kShotSlots]) {
#ifndef NDEBUG
  for (int k = 0; k < kShotSlots; k++) assert(!ShotUsed[k] || ShotCells[k] == (Shots[k].CellY << 8 | Shots[k].CellX));
#endif
  // Sixteen slots a step, without a branch that guesses wrong: a third of
  // the live shots are in view, scattered through the pool. Cell minus the
  // view's first, below the view's size plus one, unsigned (the signed
  // compare of both less 32768).
  const __m128i bias = _mm_set1_epi16(-32768), low = _mm_set1_epi16(0xFF);
  const __m128i fromX = _mm_set1_epi16(static_cast<int16_t>(mapx)), fromY = _mm_set1_epi16(static_cast<int16_t>(mapy));
  const __m128i spanX = _mm_set1_epi16(static_cast<int16_t>((smaplx + 1) ^ 0x8000));
  const __m128i spanY = _mm_set1_epi16(static_cast<int16_t>((smaply + 1) ^ 0x8000));
  auto inView = [&](const uint16_t* cells) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells));
    const __m128i x = _mm_xor_si128(_mm_sub_epi16(_mm_and_si128(c, low), fromX), bias);
    const __m128i y = _mm_xor_si128(_mm_sub_epi16(_mm_srli_epi16(c, 8), fromY), bias);
    return _mm_and_si128(_mm_cmplt_epi16(x, spanX), _mm_cmplt_epi16(y, spanY));
  };
  static_assert(kShotSlots % 16 == 0);
  int n = 0;
  for (int i = 0; i < kShotSlots; i += 16) {
    const __m128i used = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ShotUsed + i));
    const __m128i in = _mm_packs_epi16(inView(ShotCells + i), inView(ShotCells + i + 8));
    for (unsigned bits = _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(used, _mm_setzero_si128()), in)); bits;
         bits &= bits - 1)
      slots[n++] = static_cast<uint16_t>(i + __builtin_ctz(bits));
  }
  return n;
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
  ShotView view = ViewNow();
  auto draw = [&] {
    MarkCoveredCopies(places, covered, n);
    DrawRlcCopies(places, covered, n);
    n = 0;
    limit = room();
    view = ViewNow();
  };
  // The window messages pumped between the draws change neither the view
  // nor the pool: the shots in view are found once.
  uint16_t slots[kShotSlots];
  const int count = ShotsInView(slots);
  for (int j = 0; j < count; j++) {
    // Their records lie apart, a line each: fetched eight shots ahead.
    if (j + 8 < count) __builtin_prefetch(&Shots[slots[j + 8]]);
    const Shot& s = Shots[slots[j]];
    switch (Place(view, s, places[n])) {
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
  draw();
}
