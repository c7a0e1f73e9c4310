#include "airsea/flyers_draw.h"

#include <algorithm>
#include <vector>

#include "airsea/flyers.h"
#include "engine/rlc_draw.h"
#include "engine/this_machine.h"
#include "map/fog_cover_draw.h"
#include "map/mapview.h"
#include "units/graphics.h"
#include "units/graphics_draw.h"
#include "units/nation.h"
#include "units/unit.h"

namespace {

constexpr int kMaxDrawn = 1024;

void DrawFlyers(bool half) {
  const int shift = half ? 5 : 4, cell = half ? 16 : 32;
  auto range = [](int from, int size, int& lo, int& hi) {
    lo = std::max(0, (from >> 2) - 1);
    hi = ((from + size) >> 2) + ((from + size) % 4 != 0 ? 2 : 1);
    hi = std::min(hi, kFlyGridSide - 1);
  };
  int bx0, bx1, by0, by1;
  range(mapx, smaplx, bx0, bx1);
  range(mapy, smaply, by0, by1);

  uint16_t found[kMaxDrawn];
  int32_t height[kMaxDrawn];
  int order[kMaxDrawn];
  int count = 0;
  for (int by = by0; by <= by1; by++)
    for (int bx = bx0; bx <= bx1; bx++)
      for (uint16_t e : FlyGrid[by * kFlyGridSide + bx].Units)
        if (const Unit* u = FlyerAt(e); u && count < kMaxDrawn) {
          found[count] = e;
          height[count++] = u->Altitude;
        }

  // Lowest first, the first found among equals.
  SortFlyersByHeight(height, order, count);
  for (int k = 0; k < count; k++) {
    const Unit& u = UnitStore[found[order[k]]];
    // What the flyers after this one are drawn from, fetched while it is
    // drawn: in the order of heights their records lie anywhere, and so do
    // their entries in their nation's frame tables, which are read from the
    // record. The record three on; the direction entry of the one two on,
    // whose record came the flyer before; the frame entry of the next.
    if (k + 3 < count) {
      const char* next = reinterpret_cast<const char*>(&UnitStore[found[order[k + 3]]]);
      for (size_t at = 0; at < sizeof(Unit); at += 64) __builtin_prefetch(next + at);
      __builtin_prefetch(next + sizeof(Unit) - 1);
    }
    if (k + 2 < count)
      if (const Unit& v = UnitStore[found[order[k + 2]]]; v.Owner < NumNations && v.CurAnim >= 0) {
        const std::vector<uint8_t>& gac = Nations[v.Owner].GacTable;
        if (static_cast<size_t>(v.CurAnim) < gac.size()) __builtin_prefetch(&gac[static_cast<size_t>(v.CurAnim)]);
      }
    if (k + 1 < count)
      if (const Unit& v = UnitStore[found[order[k + 1]]]; v.Owner < NumNations && v.CurAnim >= 0)
        if (const uint8_t* entry =
                FrameEntryAt(TablesOf(Nations[v.Owner]), static_cast<uint32_t>(v.CurAnim), v.AnimFrame))
          __builtin_prefetch(entry);
    const int sx = (u.FineX >> shift) - mapx * cell - cell / 2, sy = (u.FineY >> shift) - mapy * cell - cell / 2;
    if (sx <= -64 || sx >= smaplx * 32 + 64 || sy <= -64 || sy >= smaply * 32 + 64) continue;
    FrameEntry f;
    if (u.Owner >= NumNations || u.CurAnim < 0 ||
        !DirFrame(Nations[u.Owner], static_cast<uint32_t>(u.CurAnim), u.AnimFrame, f) || f.Sprite >= MirrorSprite)
      continue;
    if (u.Selected) DrawFlySelection(u);
    const int h = half ? u.Altitude >> 1 : u.Altitude;
    const int dx = half ? f.DX >> 1 : f.DX, dy = half ? f.DY >> 1 : f.DY;
    RlcSet** sets = half ? MonSpritesHalf : MonSprites;
    if (f.Set < MaxSpriteSets && sets[f.Set]) {
      const int x = smapx + sx + (u.Mirrored ? cell - dx : dx) - (half ? 2 : 4), y = smapy + sy + dy + h + cell;
      const int sprite = f.Sprite + (u.Mirrored ? MirrorSprite : 0);
      if (!LeftOutUnderFog(x, y, sets[f.Set], sprite)) DrawRlcShadow(x, y, sets[f.Set], sprite);
    }
    FrameSprite at;
    if (PlaceAnimFrame(smapx + sx, smapy + sy - h, f, u.Mirrored, half, at))
      DrawRlcUncovered(at.x, at.y, *at.set, at.index, u.NNum);
  }
}

}  // namespace

void ShowFlyObjects() { DrawFlyers(false); }
void ShowFlyObjectsHalf() { DrawFlyers(true); }

void SortFlyersByHeight(const int32_t* height, int* order, int count) {
  if (count <= 0) return;
  // The heights of a view's flyers lie close together: counted there, which
  // spares a merge sort's compares that guess wrong.
  constexpr int kSpan = 512;
  const auto [low, high] = std::minmax_element(height, height + count);
  if (int64_t{*high} - *low >= kSpan) {
    for (int k = 0; k < count; k++) order[k] = k;
    std::stable_sort(order, order + count, [&](int a, int b) { return height[a] < height[b]; });
    return;
  }
  int start[kSpan + 1] = {};
  for (int k = 0; k < count; k++) start[height[k] - *low + 1]++;
  for (int v = 1; v <= *high - *low; v++) start[v] += start[v - 1];
  for (int k = 0; k < count; k++) order[start[height[k] - *low]++] = k;
}

void DrawFlySelection(const Unit& u) {
  if (HalfView)
    DrawSelFrameHalf(&u);
  else
    DrawSelFrame(&u);
}
