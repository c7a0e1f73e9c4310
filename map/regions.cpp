#include "map/regions.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "engine/digest.h"
#include "map/layers.h"
#include "units/nature.h"

uint8_t RegionMap[256 * 256];
uint8_t BlockRegionMap[256 * 256];

namespace {

// Directions 0..7: north, then clockwise.
constexpr int kDX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kDY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

bool InGrid(int x, int y) { return x >= 0 && x < kMapSide && y >= 0 && y < kMapSide; }

// Positions outside the layers read as taken.
uint8_t LayerAt(const uint8_t* layer, int x, int y) { return InGrid(x, y) ? layer[y * kMapSide + x] : 2; }

// Gives id to the 8-connected run of free cells of the layer around the
// seed. The same cells as sweeping the map until no free cell next to an id
// cell is left without it, but in one pass, a row's stretch of free cells
// at a time: the stretch is marked, then the row above and the row below
// are looked at from one cell before it to one cell after it (the
// diagonals) for stretches still to mark. `open` is the layer's copy for
// this pass, 0 where a cell is free and not yet marked: one byte says both.
// `left` counts the free cells not yet marked.
void Flood(uint8_t* open, int seed, uint8_t id, std::vector<int>& stack, int& left) {
  const int w = msx, h = msy;
  stack.clear();
  stack.push_back(seed);
  while (!stack.empty()) {
    const int at = stack.back();
    stack.pop_back();
    if (open[at] != 0) continue;
    const int y = at / kMapSide, row = y * kMapSide;
    int x0 = at % kMapSide, x1 = x0;
    while (x0 > 1 && open[row + x0 - 1] == 0) x0--;
    while (x1 < w && open[row + x1 + 1] == 0) x1++;
    std::memset(&open[row + x0], 1, static_cast<size_t>(x1 - x0 + 1));
    left -= x1 - x0 + 1;
    std::memset(&RegionMap[row + x0], id, static_cast<size_t>(x1 - x0 + 1));
    const int from = std::max(x0 - 1, 1), to = std::min(x1 + 1, w);
    for (const int ny : {y - 1, y + 1}) {
      if (ny < 1 || ny > h) continue;
      const uint8_t* next = &open[ny * kMapSide];
      bool inStretch = false;
      for (int x = from; x <= to;) {
        // Eight cells all free or all not are passed in one step.
        if (x + 8 <= to + 1) {
          uint64_t v;
          std::memcpy(&v, next + x, sizeof v);
          if (v == 0) {
            if (!inStretch) stack.push_back(ny * kMapSide + x);
            inStretch = true;
            x += 8;
            continue;
          }
          if (((v - 0x0101010101010101u) & ~v & 0x8080808080808080u) == 0) {  // no byte 0
            inStretch = false;
            x += 8;
            continue;
          }
        }
        const bool o = next[x] == 0;
        if (o && !inStretch) stack.push_back(ny * kMapSide + x);
        inStretch = o;
        x++;
      }
    }
  }
}

// Floods every free cell of the layer that has no id yet, column by column,
// each column from the top; returns the next id.
uint8_t FloodAll(const uint8_t* layer, uint8_t n) {
  // Only rows 0 to msy + 1 are looked at.
  static std::vector<uint8_t> open(kMapCells);
  std::memcpy(open.data(), layer, static_cast<size_t>(msy + 2) * kMapSide);
  // The map's free cells, eight at a time: once every one is marked no
  // column further on can hold a seed.
  int left = 0;
  for (int y = 1; y <= msy; y++) {
    const uint8_t* row = &open[y * kMapSide];
    int x = 1;
    for (; x + 8 <= msx + 1; x += 8) {
      uint64_t v;
      std::memcpy(&v, row + x, sizeof v);
      // The top bit of each byte that is 0.
      const uint64_t low = 0x7F7F7F7F7F7F7F7Fu;
      left += std::popcount(~(((v & low) + low) | v) & ~low);
    }
    for (; x <= msx; x++) left += row[x] == 0;
  }
  static std::vector<int> stack;
  for (int x = 1; x <= msx && left > 0; x++)
    for (int y = 1; y <= msy; y++) {
      const int i = y * kMapSide + x;
      if (open[i] != 0 || RegionMap[i] != kNoRegion) continue;
      Flood(open.data(), i, n, stack, left);
      // 255 means "none": past 254 the ids start again from 1.
      n = n == 254 ? 1 : static_cast<uint8_t>(n + 1);
    }
  return n;
}

}  // namespace

uint8_t RegionAt(int x, int y) { return InGrid(x, y) ? RegionMap[y * kMapSide + x] : kNoRegion; }
uint8_t BlockRegionAt(int x, int y) { return InGrid(x, y) ? BlockRegionMap[y * kMapSide + x] : kNoRegion; }

void BuildRegionMap() {
  std::memset(RegionMap, kNoRegion, sizeof RegionMap);
  std::memset(BlockRegionMap, kNoRegion, sizeof BlockRegionMap);
  if (!ValidMapSize(msx, msy)) return;
  const uint8_t n = FloodAll(LMap, 1);
  FloodAll(WMap, n);
  // A cell has a block id only with an amount at one of its corners; the
  // others keep the none set above. The map's last corners (x or y up to
  // 255) are still in the tables.
  // Most cells have none: eight cells' corners are looked at in one step,
  // and only a step with some amount cell by cell.
  auto word = [](const uint8_t* at) {
    uint64_t w;
    std::memcpy(&w, at, sizeof w);
    return w;
  };
  for (int y = 1; y <= msy; y++) {
    const uint8_t* top = &CornerAmount[y * kMapSide];
    const uint8_t* bottom = top + kMapSide;
    for (int x0 = 1; x0 <= msx; x0 += 8) {
      // Corners x0 to x0 + 8, within the row.
      if (x0 + 8 < kMapSide && (word(top + x0) | word(top + x0 + 1) | word(bottom + x0) | word(bottom + x0 + 1)) == 0)
        continue;
      for (int x = x0; x < x0 + 8 && x <= msx; x++)
        if (top[x] | top[x + 1] | bottom[x] | bottom[x + 1]) UpdateBlockRegion(x, y);
    }
  }
}

void UpdateBlockRegion(int x, int y) {
  if (!InGrid(x, y)) return;
  uint8_t& entry = BlockRegionMap[y * kMapSide + x];
  entry = kNoRegion;
  if (!CornerAmountAt(x, y) && !CornerAmountAt(x + 1, y) && !CornerAmountAt(x, y + 1) &&
      !CornerAmountAt(x + 1, y + 1))
    return;
  // The last neighbour in this order with an id wins.
  static constexpr int kOrder[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, -1}};
  for (const auto& d : kOrder) {
    const uint8_t id = RegionAt(x + d[0], y + d[1]);
    if (id != kNoRegion) entry = id;
  }
}

void RenameRegion(uint8_t a, uint8_t b) {
  for (int y = 1; y <= msy && y < kMapSide; y++)
    for (int x = 1; x <= msx && x < kMapSide; x++) {
      const int i = y * kMapSide + x;
      if (RegionMap[i] == a) RegionMap[i] = b;
      if (BlockRegionMap[i] == a) BlockRegionMap[i] = b;
    }
}

void MergeRegionsAt(int x, int y) {
  if (!OnMap(x, y)) return;
  uint8_t a = kNoRegion;
  for (int d = 0; d < 8; d++) {
    const uint8_t c = RegionAt(x + kDX[d], y + kDY[d]);
    if (a == kNoRegion)
      a = c;
    else if (c != kNoRegion && c != a)
      RenameRegion(c, a);
  }
  RegionMap[y * kMapSide + x] = a;
  for (int d = 0; d < 8; d++) UpdateBlockRegion(x + kDX[d], y + kDY[d]);
  UpdateBlockRegion(x, y);
}

bool FindFreeLand(int& x, int& y, int limit) {
  if (LayerAt(LLock, x, y) == 0) return true;
  static constexpr int kWalk[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (int s = 2; s < limit; s += 2) {
    int cx = x - s / 2, cy = y - s / 2;
    for (const auto& w : kWalk)
      for (int k = 0; k < s; k++) {
        // Bounds first: the ring may reach past the layers.
        if (cx >= 1 && cx <= msx && cy >= 2 && cy <= msy && LayerAt(LLock, cx, cy) == 0) {
          x = cx;
          y = cy;
          return true;
        }
        cx += w[0];
        cy += w[1];
      }
  }
  return false;
}

bool FindFreeWaterToward(int& x, int& y, uint8_t id, int tx, int ty) {
  int cx = x & ~1, cy = y & ~1;
  tx &= ~1;
  ty &= ~1;
  auto fits = [&](int px, int py) { return LayerAt(WLock, px, py) == 0 && RegionAt(px, py) == id; };
  if (cx == tx && cy == ty) {
    if (!fits(cx, cy)) return false;
    x = cx;
    y = cy;
    return true;
  }
  while (cx != tx || cy != ty) {
    cx += cx < tx ? 2 : cx > tx ? -2 : 0;
    cy += cy < ty ? 2 : cy > ty ? -2 : 0;
    if (fits(cx, cy)) {
      x = cx;
      y = cy;
      return true;
    }
  }
  return false;
}

bool FreeNeighbour(int& x, int& y) {
  static constexpr int kOrder[8][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
  for (const auto& d : kOrder)
    if (LayerAt(LLock, x + d[0], y + d[1]) == 0) {
      x += d[0];
      y += d[1];
      return true;
    }
  return false;
}

void DigestRegionState(DigestWriter& w) {
  w.Array(RegionMap, sizeof RegionMap);
  w.Array(BlockRegionMap, sizeof BlockRegionMap);
}
