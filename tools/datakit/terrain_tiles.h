// The terrain kinds and transition lists that the tile pictures,
// "tcomp.txt" and the maps share, on the tile numbering of tiles.h.
#pragma once

#include <vector>

#include "tools/datakit/tiles.h"

namespace datakit::terrain {

using tiles::Kind;
constexpr int kKindCount = 6;

// The pairs in the order of "tcomp.txt".
constexpr const tiles::Pair* kPairs = tiles::kPairs;
constexpr int kPairCount = sizeof tiles::kPairs / sizeof tiles::kPairs[0];

// The kind put next to each kind when two that may not meet are painted
// together; always one it is paired with.
constexpr uint8_t kDefaultNeighbour[kKindCount] = {tiles::kDesertKind, tiles::kGrassKind, tiles::kGrassKind,
                                                   tiles::kDesertKind, tiles::kDesertKind, tiles::kGrassKind};

constexpr tiles::Range Plain(int kind) {
  switch (kind) {
    case tiles::kGrassKind: return tiles::kGrass;
    case tiles::kDesertKind: return tiles::kDesert;
    case tiles::kForestKind: return tiles::kForest;
    case tiles::kWaterKind: return tiles::kWater;
    case tiles::kRocksKind: return tiles::kRocks;
    default: return tiles::kScorched;
  }
}

// The tiles of list (pair, mask): bit i of the mask set means corner i has
// the pair's kind b.
inline std::vector<int> List(int pair, int mask) {
  const tiles::Pair& p = kPairs[pair];
  std::vector<int> out;
  if (mask == 0 || mask == 15) {
    tiles::Range r = Plain(mask == 0 ? p.a : p.b);
    for (int t = r.first; t < r.first + r.count; t++) out.push_back(t);
    return out;
  }
  out.push_back(p.first + mask - 1);
  if (p.b == tiles::kWaterKind)
    for (int i = 0; i < 8; i++)
      if (tiles::kCoastMoreMasks[i] == mask) out.push_back(tiles::kCoastMore + i);
  return out;
}

// The list that draws a cell with these corners, as pair * 16 + mask; -1
// when no pair joins them.
inline int ListFor(const uint8_t c[4]) {
  for (int p = 0; p < kPairCount; p++) {
    int mask = 0;
    bool fits = true;
    for (int i = 0; i < 4; i++) {
      if (c[i] == kPairs[p].b) mask |= 1 << i;
      else if (c[i] != kPairs[p].a) fits = false;
    }
    if (fits) return p * 16 + mask;
  }
  return -1;
}

}  // namespace datakit::terrain
