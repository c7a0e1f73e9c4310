#include "map/fog_draw.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/screen.h"
#include "engine/this_machine.h"
#include "map/fog.h"
#include "map/layers.h"

uint8_t FogLevels[8192];

namespace {

int MapW() { return std::clamp(msx, 0, kMaxMapSize); }
int MapH() { return std::clamp(msy, 0, kMaxMapSize); }

uint16_t& Fog(int x, int y) { return FogMap[y * 256 + x]; }

// A corner's visibility for the drawing; outside the layer nothing is seen.
int FogAt(int x, int y) { return x >= 0 && x <= 255 && y >= 0 && y <= 255 ? Fog(x, y) : 0; }

// The block walk of the fog for a block of 1 << shift pixels a side.
void ShadeFogBlock(int x, int y, int tl, int tr, int bl, int br, int shift) {
  const int size = 1 << shift;
  uint8_t* block = DrawBase + static_cast<ptrdiff_t>(y) * ImagePitch + x;
  if (tl <= 63 && tr <= 63 && bl <= 63 && br <= 63) return;
  if (tl >= 96 && tr >= 96 && bl >= 96 && br >= 96) {
    for (int r = 0; r < size; r++) std::memset(block + static_cast<ptrdiff_t>(r) * ImagePitch, 0, size);
    return;
  }
  // Corners inside the table keep every pixel inside it: steps of whole
  // levels divide exactly, so each pixel lies between its corners.
  auto row = [](int level) { return std::clamp(level, 0, 159) * 65536; };
  const int32_t k1 = row(tl), k2 = row(tr), k3 = row(bl), k4 = row(br);
  int32_t step = (k2 - k1) >> shift;
  const int32_t down = (k3 - k1) >> shift;
  const int32_t grow = (k4 + k1 - k2 - k3) >> (2 * shift);
  int32_t start = k1;
  const uint8_t* table = &DarkFog[0][0];
  for (int r = 0; r < size; r++) {
    uint8_t* p = block + static_cast<ptrdiff_t>(r) * ImagePitch;
    int32_t level = start;
    for (int c = 0; c < size; c++) {
      p[c] = table[(level >> 16) * 256 + p[c]];
      level += step;
    }
    start += down;
    step += grow;
  }
}

template <void (*Shade)(int, int, int, int, int, int)>
void ShowFogCells(int cell) {
  for (int c = 0; c < smaplx; c++)
    for (int r = 0; r < smaply; r++) {
      const int x = mapx + c, y = mapy + r;
      Shade(smapx + cell * c, smapy + cell * r, FogLevel(FogAt(x - 1, y - 1)), FogLevel(FogAt(x, y - 1)),
            FogLevel(FogAt(x - 1, y)), FogLevel(FogAt(x, y)));
    }
}

}  // namespace

void BuildFogLevels() {
  for (int i = 0; i < 8192; i++) FogLevels[i] = static_cast<uint8_t>(i <= 2500 ? 5 + (153 * i) / 2500 : 158);
}

int FogLevel(int v) {
  if (v >= 3096) return 5;
  return FogLevels[std::min(3096 - v, 8191)];
}

void ShowFog() { ShowFogCells<ShadeFogTile>(32); }

void DrawFogLayer() { ShowFog(); }

void ShowFogHalf() { ShowFogCells<ShadeFogTileHalf>(16); }

void ShadeFogTile(int x, int y, int tl, int tr, int bl, int br) {
  if (HalfView) return;
  ShadeFogBlock(x, y, tl, tr, bl, br, 5);
}

void ShadeFogTileHalf(int x, int y, int tl, int tr, int bl, int br) { ShadeFogBlock(x, y, tl, tr, bl, br, 4); }

void MiniMapFog() {
  const int w = MapW() / 2, h = MapH() / 2;
  for (int r = 0; r < h; r++)
    for (int c = 0; c < w; c++)
      if (Fog(1 + 2 * c, 1 + 2 * r) <= 512) DrawBase[static_cast<ptrdiff_t>(miniy + r) * ImagePitch + minix + c] = 0;
}
