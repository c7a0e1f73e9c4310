#include "map/relief_draw.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/screen.h"
#include "map/fog.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "map/relief.h"
#include "platform/line_block.h"

int32_t LightDir[3];
uint8_t* LitTileCache;
uint8_t LitOwnerX[32768];
uint8_t LitOwnerY[32768];
uint16_t LitSlotOf[65536];
int LitRing;
int LitMisses;

namespace {

constexpr uint16_t kNoSlot = 0xFFFF;

LineBlock g_cacheBlock;
// What a cell outside the cache's reach shows; never cached.
uint8_t g_outside[1024];

// The map's size as the layers can hold it, whatever msx and msy say.
int MapW() { return std::clamp(msx, 0, kMaxMapSize); }
int MapH() { return std::clamp(msy, 0, kMaxMapSize); }

// Cells that can own a slot: column 0 means "empty", and the per-cell tables
// are 256 wide.
bool Cacheable(int x, int y) { return x >= 1 && x <= 255 && y >= 1 && y <= 255; }

// kNoSlot in every cell, set as bytes: this runs twice at every map start.
static_assert(kNoSlot == 0xFFFF);
void ForgetAllCells() { std::memset(LitSlotOf, 0xFF, sizeof LitSlotOf); }

// Takes the ring's next slot of a ring of `slots`, dropping its old cell.
int TakeSlot(int slots) {
  if (LitRing < 0 || LitRing >= slots) LitRing = 0;
  int k = LitRing;
  if (LitOwnerX[k] != 0) LitSlotOf[LitOwnerY[k] * 256 + LitOwnerX[k]] = kNoSlot;
  return k;
}

void GiveSlot(int k, int x, int y, int slots) {
  LitOwnerX[k] = static_cast<uint8_t>(x);
  LitOwnerY[k] = static_cast<uint8_t>(y);
  LitSlotOf[y * 256 + x] = static_cast<uint16_t>(k);
  if (++LitRing >= slots) LitRing = 0;
}

uint8_t TileAt(int x, int y) { return TileMap[(x - 1) * 256 + (y - 1)]; }

// Shades `image` (size x size, packed rows) through the relief of cell (x, y).
template <void (*Shade)(int, int, int, int, int, int)>
void ShadeCell(uint8_t* image, int size, int x, int y) {
  uint8_t* savedBase = DrawBase;
  int savedPitch = ImagePitch;
  DrawBase = image;
  ImagePitch = size;
  Shade(0, 0, CornerShade(x - 1, y - 1), CornerShade(x, y - 1), CornerShade(x - 1, y), CornerShade(x, y));
  DrawBase = savedBase;
  ImagePitch = savedPitch;
}

// Dither offsets by row and pixel parity, in 1/65536 of a level.
constexpr int32_t kDither[2][2] = {{0, 0x4000}, {0x8000, 0xBE9C}};

// The block walk of ShadeTile for a block of 1 << shift pixels a side.
void ShadeBlock(int x, int y, int tl, int tr, int bl, int br, int shift) {
  const int size = 1 << shift;
  uint8_t* block = DrawBase + static_cast<ptrdiff_t>(y) * ImagePitch + x;
  if (tl <= 0 && tr <= 0 && bl <= 0 && br <= 0) return;
  if (tl >= 32 && tr >= 32 && bl >= 32 && br >= 32) {
    for (int r = 0; r < size; r++) std::memset(block + static_cast<ptrdiff_t>(r) * ImagePitch, 0, size);
    return;
  }
  // With the corners inside the table's 36 rows the walk stays inside it:
  // the steps of whole levels divide exactly, so every pixel's level lies
  // between the corners' and the dither adds less than one.
  auto row = [](int level) { return std::clamp(level, 0, 35) * 65536; };
  const int32_t k1 = row(tl), k2 = row(tr), k3 = row(bl), k4 = row(br);
  int32_t step = (k2 - k1) >> shift;
  const int32_t down = (k3 - k1) >> shift;
  const int32_t grow = (k4 + k1 - k2 - k3) >> (2 * shift);
  int32_t start = k1;
  const uint8_t* table = &DarkBShade[0][0];
  for (int r = 0; r < size; r++) {
    uint8_t* p = block + static_cast<ptrdiff_t>(r) * ImagePitch;
    const int32_t even = kDither[r & 1][0], odd = kDither[r & 1][1];
    int32_t level = start;
    for (int c = 0; c < size; c += 2) {
      p[c] = table[((level + even) >> 16) * 256 + p[c]];
      level += step;
      p[c + 1] = table[((level + odd) >> 16) * 256 + p[c + 1]];
      level += step;
    }
    start += down;
    step += grow;
  }
}

}  // namespace

void AllocLitTileCache() {
  if (LitTileCache) return;
  g_cacheBlock = NewLineBlock(static_cast<size_t>(LitTileCount) * 1024);
  LitTileCache = g_cacheBlock.get();
  // Empty and in the standard light from the start: the program reads its
  // start map, and resets the relief, before the presentation is connected.
  ResetLitTiles();
}

void ClearLitTileCache() {
  std::memset(LitOwnerX, 0, sizeof LitOwnerX);
  std::memset(LitOwnerY, 0, sizeof LitOwnerY);
  ForgetAllCells();
  LitRing = 0;
}

void FlushLitTileCache() {
  ForgetAllCells();
  LitRing = 0;
}

namespace {
void AimLight(int a, int b, int c) {
  const int64_t sum = int64_t{a} * a + int64_t{b} * b + int64_t{c} * c;
  const int64_t n = static_cast<int64_t>(std::sqrt(static_cast<double>(sum)));
  const int v[3] = {a, b, c};
  // A zero vector has no direction: no light, every corner alike.
  for (int i = 0; i < 3; i++) LightDir[i] = n > 0 ? static_cast<int32_t>(v[i] * int64_t{256} / n) : 0;
}
}  // namespace

void SetLight(int a, int b, int c) {
  AimLight(a, b, c);
  std::memset(LitOwnerX, 0, sizeof LitOwnerX);
  ForgetAllCells();
}

void ResetLitTiles() {
  // The cache was just emptied whole: the light only needs its direction.
  ClearLitTileCache();
  AimLight(-10, -30, 30);
}

int CornerShade(int x, int y) {
  // Heights span 16 bits, so a difference spans 17 and its square 34: the
  // sums are taken in 64 bits.
  const int64_t gx = int64_t{GetHeight(x + 1, y)} - GetHeight(x - 1, y);
  const int64_t gy = int64_t{GetHeight(x, y + 1)} - GetHeight(x, y - 1);
  const int64_t n = static_cast<int64_t>(std::sqrt(static_cast<double>(gx * gx + gy * gy + 4096)));
  const int64_t h = (gy * LightDir[0] + gx * LightDir[1] + 64 * int64_t{LightDir[2]}) / n;
  const int64_t q = std::clamp<int64_t>((h >> 4) + 16, 2, 31);
  return static_cast<int>(32 - q);
}

const uint8_t* CachedLitTile(int x, int y) {
  if (!LitTileCache) return nullptr;
  if (!Cacheable(x, y)) return g_outside;
  const uint16_t slot = LitSlotOf[y * 256 + x];
  // A slot number from the half view's longer ring is no full-size slot.
  return slot < LitTileCount ? LitTileCache + static_cast<size_t>(slot) * 1024 : nullptr;
}

const uint8_t* LitTile(int x, int y) {
  if (!LitTileCache) AllocLitTileCache();
  if (const uint8_t* cached = CachedLitTile(x, y)) return cached;
  LitMisses++;
  const int k = TakeSlot(LitTileCount);
  uint8_t* image = LitTileCache + static_cast<size_t>(k) * 1024;
  static_assert(sizeof TilePics[0] == 1024);
  std::memcpy(image, &TilePics[TileAt(x, y)], 1024);
  ShadeCell<ShadeTile>(image, 32, x, y);
  GiveSlot(k, x, y, LitTileCount);
  return image;
}

const uint8_t* LitTileHalf(int x, int y) {
  if (!LitTileCache) AllocLitTileCache();
  if (!Cacheable(x, y)) return g_outside;
  const int slots = 2 * LitTileCount;
  const uint16_t slot = LitSlotOf[y * 256 + x];
  if (slot < slots) return LitTileCache + static_cast<size_t>(slot) * 256;
  const int k = TakeSlot(slots);
  uint8_t* image = LitTileCache + static_cast<size_t>(k) * 256;
  static_assert(sizeof HalfTilePics[0] == 256);
  std::memcpy(image, &HalfTilePics[TileAt(x, y)], 256);
  ShadeCell<ShadeTileHalf>(image, 16, x, y);
  GiveSlot(k, x, y, slots);
  return image;
}

void ForgetLitTile(int x, int y) {
  if (x < 1 || x > MapW() || y < 1 || y > MapH()) return;
  uint16_t& slot = LitSlotOf[y * 256 + x];
  if (slot < 2 * LitTileCount) LitOwnerX[slot] = 0;
  slot = kNoSlot;
}

void ShadeTile(int x, int y, int tl, int tr, int bl, int br) { ShadeBlock(x, y, tl, tr, bl, br, 5); }

void ShadeTileHalf(int x, int y, int tl, int tr, int bl, int br) { ShadeBlock(x, y, tl, tr, bl, br, 4); }
