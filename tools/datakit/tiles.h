// The tile numbering every terrain file of the kit keeps to: the tile
// pictures ("new_dark.bpx"), the lock table ("lock.dat"), the transition
// lists ("tcomp.txt"), the resource tiles ("nres.dat"), the wall tiles
// ("info.dat") and the maps. Some numbers are fixed by the program: 0 and 1
// are the plain ground a ruined wall leaves, 29..50 are the coast tiles a
// coast building looks for, and walls stand on 162..176 and 178..192.
//
// Terrain kinds, in the order of "tcomp.txt" and of the editor's brushes.
// Corners of a tile: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right;
// in a pair's mixed tile, bit i of the mask set means corner i has kind b.
//
//   tiles     what                                   corners
//   0..3      grass                                  all grass
//   4..7      desert                                 all desert
//   8..11     water                                  all water
//   12..14    rocks                                  all rocks
//   15..28    grass / desert, masks 1..14            a grass, b desert
//   29..42    desert / water (coast), masks 1..14    a desert, b water
//   43..50    second coast pictures, masks kCoastMoreMasks
//   51..64    desert / rocks, masks 1..14            a desert, b rocks
//   65..68    forest                                 all forest
//   69..82    grass / forest, masks 1..14            a grass, b forest
//   83..97    gold mine, corner masks 1..15 (gold left at the set corners;
//             an emptied mine cell becomes desert)   grass
//   98..101   scorched ground                        all scorched
//   102..115  grass / scorched, masks 1..14          a grass, b scorched
//   116..161  not drawn
//   162..176  walls of the first wall table
//   177       not drawn (no wall stands on it)
//   178..192  walls of the second wall table
//   193..255  not drawn
//
// The forest tiles double as the wood resource: its corner mask m (bit 0
// top-left, 1 top-right, 2 bottom-left, 3 bottom-right, the same numbering)
// draws from the grass / forest tile of mask m, mask 15 from 65..68 and
// mask 0 from the grass tiles. A mine's mask 0 draws from the desert tiles:
// the maps lay every mine on desert ground.
//
// Locks ("lock.dat", bit 0 blocks ground units, bit 1 ships): a tile keeps
// ships out unless all four corners are water; it keeps ground units out
// when a corner is forest or rocks or three or four corners are water (a
// half-water coast tile is beach). Gold mines and walls block both; tiles
// that are not drawn block nothing.
#pragma once

#include <cstdint>

namespace datakit::tiles {

enum Kind : uint8_t { kGrassKind = 0, kDesertKind = 1, kForestKind = 2, kWaterKind = 3, kRocksKind = 4, kScorchedKind = 5 };

struct Range {
  int first, count;
};
constexpr Range kGrass{0, 4}, kDesert{4, 4}, kWater{8, 4}, kRocks{12, 3}, kForest{65, 4}, kScorched{98, 4};

// A pair of kinds that may meet in one tile: its mixed tiles are first +
// mask - 1 for the masks 1..14.
struct Pair {
  Kind a, b;
  int first;
};
constexpr Pair kPairs[] = {
    {kGrassKind, kDesertKind, 15},
    {kDesertKind, kWaterKind, 29},
    {kDesertKind, kRocksKind, 51},
    {kGrassKind, kForestKind, 69},
    {kGrassKind, kScorchedKind, 102},
};
constexpr int kCoastFirst = 29, kCoastLast = 50;
// Tiles 43..50 repeat these coast masks with other pictures.
constexpr int kCoastMore = 43;
constexpr uint8_t kCoastMoreMasks[8] = {3, 12, 5, 10, 1, 2, 4, 8};

constexpr int kGoldFirst = 83;  // + corner mask - 1
constexpr Range kMineGround = kDesert;
constexpr Range kWalls0{162, 15}, kWalls1{178, 15};

// The wall tiles ("info.dat"): table t, state s (0 complete, 1 half built,
// 2 foundation) and neighbour mask m (bit 0 below, 1 right, 2 above, 3 left)
// draw one of four shapes: a lone post, a run across, a run down, or a
// corner or crossing. Tiles first + 4 s + shape; the last three of each
// range stay undrawn.
enum WallShape : uint8_t { kWallPost, kWallAcross, kWallDown, kWallJoint };
constexpr WallShape WallShapeOf(int mask) {
  if (mask == 0) return kWallPost;
  if ((mask & 5) == 0) return kWallAcross;
  if ((mask & 10) == 0) return kWallDown;
  return kWallJoint;
}
constexpr int WallTile(int table, int state, int mask) {
  return (table ? kWalls1 : kWalls0).first + 4 * state + WallShapeOf(mask);
}

constexpr uint8_t kBlocksGround = 1, kBlocksShips = 2;

// The corner kinds of a terrain tile, corners 0..3; false for gold, walls
// and tiles that are not drawn.
constexpr bool Corners(int tile, Kind out[4]) {
  auto all = [&](Kind k) {
    for (int i = 0; i < 4; i++) out[i] = k;
    return true;
  };
  const Range pure[] = {kGrass, kDesert, kWater, kRocks, kForest, kScorched};
  const Kind pureKind[] = {kGrassKind, kDesertKind, kWaterKind, kRocksKind, kForestKind, kScorchedKind};
  for (int r = 0; r < 6; r++)
    if (tile >= pure[r].first && tile < pure[r].first + pure[r].count) return all(pureKind[r]);
  for (const Pair& p : kPairs) {
    int mask = -1;
    if (tile >= p.first && tile < p.first + 14) mask = tile - p.first + 1;
    if (p.b == kWaterKind && tile >= kCoastMore && tile < kCoastMore + 8) mask = kCoastMoreMasks[tile - kCoastMore];
    if (mask < 0) continue;
    for (int i = 0; i < 4; i++) out[i] = (mask >> i) & 1 ? p.b : p.a;
    return true;
  }
  return false;
}

// The lock bits of a tile, as "lock.dat" holds them.
constexpr uint8_t LockFlags(int tile) {
  if ((tile >= kGoldFirst && tile < kGoldFirst + 15) ||
      (tile >= kWalls0.first && tile < kWalls0.first + kWalls0.count) ||
      (tile >= kWalls1.first && tile < kWalls1.first + kWalls1.count))
    return kBlocksGround | kBlocksShips;
  Kind c[4] = {};
  if (!Corners(tile, c)) return 0;
  int water = 0;
  bool solid = false;
  for (Kind k : c) {
    water += k == kWaterKind;
    solid = solid || k == kForestKind || k == kRocksKind;
  }
  uint8_t flags = water == 4 ? 0 : kBlocksShips;
  if (solid || water >= 3) flags |= kBlocksGround;
  return flags;
}

}  // namespace datakit::tiles
