#include "map/relief.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/notices.h"
#include "map/layers.h"

namespace {

// The map's size as the layers can hold it, whatever msx and msy say.
int MapW() { return std::clamp(msx, 0, kMaxMapSize); }
int MapH() { return std::clamp(msy, 0, kMaxMapSize); }

}  // namespace

void ResetRelief() {
  if (Notify.ReliefReset) Notify.ReliefReset();
  std::memset(HeightMap, 0, sizeof HeightMap);
}

int16_t GetHeight(int x, int y) {
  x = std::clamp(x, 0, MapW());
  y = std::clamp(y, 0, MapH());
  return HeightMap[y * 256 + x];
}

void InvalidateLitTile(int x, int y) {
  if (Notify.TerrainLook) Notify.TerrainLook(x, y);
}

void RaiseCorner(int x, int y, int d) {
  if (x < 0 || x > MapW() || y < 0 || y > MapH()) return;
  int16_t& h = HeightMap[y * 256 + x];
  // A mountain raised further stays the highest, never wraps into a pit.
  h = static_cast<int16_t>(std::clamp<int64_t>(int64_t{h} + d, INT16_MIN, INT16_MAX));
  InvalidateLitTile(x, y);
  InvalidateLitTile(x + 1, y);
  InvalidateLitTile(x, y + 1);
  InvalidateLitTile(x + 1, y + 1);
}

void RaiseHill(int x, int y, int h, int r) {
  if (r <= 0) return;  // the brush covers no corner
  const int64_t r2 = int64_t{r} * r;
  // Only the corners on the map can change; the rest of the square is skipped.
  const int64_t i0 = std::max<int64_t>(int64_t{x} - 2 * int64_t{r}, 0);
  const int64_t i1 = std::min<int64_t>(int64_t{x} + 2 * int64_t{r} - 1, MapW());
  const int64_t j0 = std::max<int64_t>(int64_t{y} - 2 * int64_t{r}, 0);
  const int64_t j1 = std::min<int64_t>(int64_t{y} + 2 * int64_t{r} - 1, MapH());
  for (int64_t i = i0; i <= i1; i++)
    for (int64_t j = j0; j <= j1; j++) {
      const double dist2 = static_cast<double>((x - i) * (x - i) + (y - j) * (y - j));
      const int d = static_cast<int>(h * std::exp(-dist2 / static_cast<double>(r2)));
      RaiseCorner(static_cast<int>(i), static_cast<int>(j), d);
    }
}
