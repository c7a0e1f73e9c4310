// The whole-map tables a map start derives from the tiles (the lock layers,
// the resource corners, the regions and block regions, the ground corners,
// the minimap),
// checked against a plain cell-by-cell derivation kept here.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "airsea/water.h"
#include "engine/random.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "map/regions.h"
#include "map/terrain_paint.h"
#include "tests/harness/harness.h"
#include "tests/harness/play_fixture.h"
#include "units/nature.h"

namespace {

// The derivation one cell at a time, each step over every cell of the map.
namespace plain {

uint8_t Tile(int x, int y) { return TileMap[(x - 1) * kMapSide + (y - 1)]; }

void Locks() {
  for (int x = 1; x <= msx; x++)
    for (int y = 1; y <= msy; y++) {
      const uint8_t t = TileFlags[Tile(x, y)];
      const int i = y * kMapSide + x;
      if (t & kTileBlocksGround) {
        LLock[i] = LMap[i] = 1;
        CellLocks[(y >> 2) * 64 + (x >> 2)]++;
      }
      if (t & kTileBlocksShips) WLock[i] = WMap[i] = 1;
    }
  auto ring = [](int x, int y, bool land) {
    const int i = y * kMapSide + x;
    if (land) {
      LLock[i] = LMap[i] = 2;
      CellLocks[(y >> 2) * 64 + (x >> 2)]++;
    }
    if (i < kWaterCells) WLock[i] = WMap[i] = 2;
  };
  for (int y = 0; y <= msy + 1; y++) {
    ring(0, y, true);
    ring(msx + 1, y, true);
    ring(msx + 2, y, false);
  }
  for (int x = 0; x <= msx; x++) {
    ring(x, 0, true);
    ring(x, msy + 1, true);
    ring(x, msy + 2, false);
  }
}

void ResourceCorners() {
  std::memset(CornerKind, 0, sizeof CornerKind);
  std::memset(CornerAmount, 0, sizeof CornerAmount);
  for (int x = 1; x <= msx - 1; x++)
    for (int y = 1; y <= msy - 1; y++) {
      const uint8_t tile = Tile(x, y), kind = TileKind[tile];
      if (kind == 0 || kind >= kResKinds) continue;
      const int at[4] = {y * kMapSide + x, y * kMapSide + x + 1, (y + 1) * kMapSide + x, (y + 1) * kMapSide + x + 1};
      for (int c = 0; c < 4; c++)
        if (TileMask[tile] & (1 << c)) {
          const int amount = ResourceKind[kind].CornerAmount - (GetRandom() & 31);
          CornerKind[at[c]] = kind;
          CornerAmount[at[c]] = static_cast<uint8_t>(amount < 1 ? 1 : amount);
        }
    }
}

// Each free cell without an id seeds a flood of its layer over the map's
// cells, 8 ways; 255 is none, so after 254 the ids start again from 1.
uint8_t FloodLayer(const uint8_t* layer, uint8_t id) {
  std::vector<bool> seen(kMapCells);
  for (int x = 1; x <= msx; x++)
    for (int y = 1; y <= msy; y++) {
      if (layer[y * kMapSide + x] != 0 || RegionMap[y * kMapSide + x] != kNoRegion) continue;
      std::vector<std::pair<int, int>> todo{{x, y}};
      seen[y * kMapSide + x] = true;
      while (!todo.empty()) {
        const auto [cx, cy] = todo.back();
        todo.pop_back();
        RegionMap[cy * kMapSide + cx] = id;
        for (int dx = -1; dx <= 1; dx++)
          for (int dy = -1; dy <= 1; dy++) {
            const int nx = cx + dx, ny = cy + dy, i = ny * kMapSide + nx;
            if (nx < 1 || nx > msx || ny < 1 || ny > msy || layer[i] != 0 || seen[i]) continue;
            seen[i] = true;
            todo.push_back({nx, ny});
          }
      }
      id = id == 254 ? 1 : static_cast<uint8_t>(id + 1);
    }
  return id;
}

void Regions() {
  std::memset(RegionMap, kNoRegion, sizeof RegionMap);
  std::memset(BlockRegionMap, kNoRegion, sizeof BlockRegionMap);
  FloodLayer(WMap, FloodLayer(LMap, 1));
  for (int x = 1; x <= msx; x++)
    for (int y = 1; y <= msy; y++) {
      auto amount = [](int cx, int cy) { return CornerAmount[cy * kMapSide + cx]; };
      if (!amount(x, y) && !amount(x + 1, y) && !amount(x, y + 1) && !amount(x + 1, y + 1)) continue;
      static constexpr int kOrder[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, -1}};
      for (const auto& d : kOrder) {
        const uint8_t id = RegionMap[(y + d[1]) * kMapSide + x + d[0]];
        if (id != kNoRegion) BlockRegionMap[y * kMapSide + x] = id;
      }
    }
}

// Every cell writes its four corners, column by column.
void Corners(const int16_t* tileList) {
  for (int x = 1; x <= msx; x++)
    for (int y = 1; y <= msy; y++) {
      const int list = tileList[Tile(x, y)];
      uint8_t c[4] = {0, 0, 0, 0};
      if (list >= 0)
        for (int i = 0; i < 4; i++) c[i] = (list % 16 >> i) & 1 ? KindPairs[list / 16].b : KindPairs[list / 16].a;
      CornerMap[(y - 1) * 256 + x - 1] = c[0];
      CornerMap[(y - 1) * 256 + x] = c[1];
      CornerMap[y * 256 + x - 1] = c[2];
      CornerMap[y * 256 + x] = c[3];
    }
}

// Row by row, each pixel takes every cell of its block in turn.
void MiniMap() {
  for (int y = 1; y <= msy; y++)
    for (int x = 1; x <= msx; x++) ::MiniMap[(y - 1) / 2 * 256 + (x - 1) / 2] = TilePics[Tile(x, y)][kMiniMapPixel];
}

// All of it, on layers emptied as a map start empties them.
void Derive(const int16_t* tileList) {
  EmptyLockLayers();
  Locks();
  ResourceCorners();
  Regions();
  Corners(tileList);
  MiniMap();
}

}  // namespace plain

struct Tables {
  std::vector<std::vector<uint8_t>> t;
  uint16_t randIndex;
};

struct Named {
  const char* name;
  void* at;
  size_t bytes;
};

std::vector<Named> Derived() {
  return {{"LLock", LLock, sizeof LLock},
          {"LMap", LMap, sizeof LMap},
          {"WLock", WLock, sizeof WLock},
          {"WMap", WMap, sizeof WMap},
          {"CellLocks", CellLocks, sizeof CellLocks},
          {"CornerKind", CornerKind, sizeof CornerKind},
          {"CornerAmount", CornerAmount, sizeof CornerAmount},
          {"RegionMap", RegionMap, sizeof RegionMap},
          {"BlockRegionMap", BlockRegionMap, sizeof BlockRegionMap},
          {"CornerMap", CornerMap, sizeof CornerMap},
          {"MiniMap", MiniMap, sizeof MiniMap}};
}

Tables Take() {
  Tables s;
  for (const Named& n : Derived()) {
    const auto* b = static_cast<const uint8_t*>(n.at);
    s.t.emplace_back(b, b + n.bytes);
  }
  s.randIndex = RandIndex;
  return s;
}

// Every table and the random position as `before` had them.
void Put(const Tables& before) {
  const std::vector<Named> named = Derived();
  for (size_t i = 0; i < named.size(); i++) std::memcpy(named[i].at, before.t[i].data(), named[i].bytes);
  RandIndex = before.randIndex;
}

void ExpectSame(const Tables& got, const Tables& want, const std::string& what) {
  const std::vector<Named> named = Derived();
  for (size_t i = 0; i < named.size(); i++) {
    const auto& g = got.t[i];
    const auto& w = want.t[i];
    size_t at = 0;
    while (at < g.size() && g[at] == w[at]) at++;
    EXPECT_EQ(at, g.size()) << what << ": " << named[i].name << " first differs at x " << at % 256 << ", y "
                            << at / 256 << " (" << int{g[at % g.size()]} << ", should be " << int{w[at % g.size()]}
                            << ")";
  }
  EXPECT_EQ(got.randIndex, want.randIndex) << what << ": another number of draws";
}

class TerrainPassTest : public play::PlayTest {
 protected:
  void SetUp() override {
    play::PlayTest::SetUp();
    ASSERT_TRUE(LoadTileCompat());
    // The kit's tiles sorted by what they are, for the drawn maps.
    for (int t = 0; t < 256; t++) {
      const bool ground = TileFlags[t] & kTileBlocksGround, ships = TileFlags[t] & kTileBlocksShips;
      if (ground && ships) wall.push_back(t);
      if (!ground && ships) land.push_back(t);
      if (ground && !ships) water.push_back(t);
      if (!ground && !ships) open.push_back(t);
      if (TileKind[t] != 0) resource.push_back(t);
    }
    ASSERT_FALSE(wall.empty());
    ASSERT_FALSE(land.empty());
    ASSERT_FALSE(water.empty());
    ASSERT_FALSE(resource.empty());
  }

  // The tiles' list numbers, as the corner pass reads them: the first list
  // holding each tile.
  static std::vector<int16_t> TileLists() {
    std::vector<int16_t> list(256, -1);
    for (int l = KindPairCount * 16 - 1; l >= 0; l--)
      for (uint8_t tile : TransitionTiles[l]) list[tile] = static_cast<int16_t>(l);
    return list;
  }

  // Both derivations from the same tiles and the same tables before them;
  // the layers start empty, as a map start empties them.
  static void CheckBothAlike(const std::string& what) {
    EmptyLockLayers();
    const Tables before = Take();
    LockTerrain();
    BuildResourceCorners();
    SetWaterBorder();
    BuildRegionMap();
    CornersFromTiles();
    BuildMiniMap();
    const Tables got = Take();
    Put(before);
    plain::Derive(TileLists().data());
    ExpectSame(got, Take(), what);
  }

  std::vector<uint8_t> wall, land, water, open, resource;
};

TEST_F(TerrainPassTest, DrawnMapsDeriveAsCellByCell) {
  std::mt19937 rng(5);
  auto any = [&rng](const std::vector<uint8_t>& of) { return of.empty() ? uint8_t{0} : of[rng() % of.size()]; };
  // The tile of cell (x, y) for a map of each case.
  struct Case {
    const char* what;
    int w, h;
    std::function<uint8_t(int, int)> tile;
  };
  const std::vector<Case> cases = {
      {"one cell", 1, 1, [&](int, int) { return any(land); }},
      {"one row", 17, 1, [&](int x, int) { return x % 3 ? any(land) : any(water); }},
      {"one column", 1, 23, [&](int, int y) { return y % 4 ? any(water) : any(resource); }},
      {"two by two of resources", 2, 2, [&](int, int) { return any(resource); }},
      {"any tile anywhere", 37, 29, [&](int, int) { return static_cast<uint8_t>(rng()); }},
      {"resources everywhere", 40, 33, [&](int, int) { return any(resource); }},
      {"land and water halves", 30, 30, [&](int x, int) { return x <= 15 ? any(land) : any(water); }},
      {"open tiles among land and water", 31, 27,
       [&](int x, int y) { return (x + y) % 5 == 0 ? any(open) : x < y ? any(land) : any(water); }},
      // 32 by 32 lone cells, land and water in turn: the ids pass 254
      // several times, land's and water's.
      {"lone cells past every id", 64, 64,
       [&](int x, int y) { return x % 2 || y % 2 ? any(wall) : (x + y) % 4 ? any(water) : any(land); }},
      {"walls in stripes with gaps", 50, 41,
       [&](int x, int y) { return x % 6 == 0 && y % 9 ? any(wall) : rng() % 7 ? any(land) : any(resource); }},
      {"largest, any tile", kMaxMapSize, kMaxMapSize, [&](int, int) { return static_cast<uint8_t>(rng()); }},
      {"largest wide, few rows", kMaxMapSize, 3, [&](int, int) { return any(resource); }},
      {"largest tall, few columns", 2, kMaxMapSize,
       [&](int, int y) { return y % 2 ? any(resource) : any(water); }},
  };
  for (const Case& c : cases) {
    // Junk everywhere first: past the map's size it must not count, and
    // the corners past the map keep what they had.
    for (uint8_t& t : TileMap) t = static_cast<uint8_t>(rng());
    for (uint8_t& k : CornerMap) k = static_cast<uint8_t>(rng() % 8);
    for (uint8_t& p : MiniMap) p = static_cast<uint8_t>(rng());
    msx = c.w;
    msy = c.h;
    for (int x = 1; x <= msx; x++)
      for (int y = 1; y <= msy; y++) TileMap[(x - 1) * kMapSide + (y - 1)] = c.tile(x, y);
    RandIndex = static_cast<uint16_t>(rng() % kRandTableSize);
    CheckBothAlike(c.what);
  }
}

// A map start from each kit map, the largest of them after the smallest so
// that every table holds another map's values first.
TEST_F(TerrainPassTest, KitMapStartsDeriveAsCellByCell) {
  for (const char* map : {"wilds64.kv", "wide254.kv", "plains96.kv", "coast128.kv"}) {
    RandIndex = 77;
    ASSERT_TRUE(LoadMapaTerrain(map)) << map;
    const Tables got = Take();
    RandIndex = 77;
    plain::Derive(TileLists().data());
    ExpectSame(got, Take(), map);
  }
}

// A start takes the last start's tables when it derives them from the same
// tiles under the same tables: whatever changed between the two starts, and
// whatever the first game did to its tables, the second holds what a plain
// derivation gives.
TEST_F(TerrainPassTest, ASecondStartHoldsWhatItsOwnTilesGive) {
  const std::vector<uint8_t> kit = harness::ReadFile("wilds64.kv");
  constexpr size_t kFirstTile = 412;
  const uint8_t someTile = kit[kFirstTile + 64 * 30 + 30];
  struct Case {
    const char* what;
    std::function<void()> between;
  } cases[] = {
      {"nothing", [] {}},
      {"a tile of the file", [&] {
         std::vector<uint8_t> b = kit;
         b[kFirstTile + 64 * 20 + 7] = wall[0];
         harness::WriteFile("start.kv", b);
       }},
      {"the random position", [] { RandIndex = 4000; }},
      {"the random table past the position", [] {
         for (int i = 78; i < kRandTableSize; i++) RandTable[i] ^= 5;
       }},
      {"the flags of a tile on the map", [&] { TileFlags[someTile] ^= kTileBlocksGround; }},
      {"the kind of a tile on the map", [&] {
         TileKind[someTile] = 1;
         TileMask[someTile] = 15;
       }},
      {"a kind's full corner", [] { ResourceKind[1].CornerAmount = 7; }},
      {"another map between", [] { ASSERT_TRUE(LoadMapaTerrain("plains96.kv")); }},
      // More maps than the starts keep: the first is derived again, from
      // whichever tables the others left.
      {"many maps between", [&] {
         for (int n = 0; n < 12; n++) {
           std::vector<uint8_t> b = kit;
           b[kFirstTile + 64 * 10 + n] = wall[0];
           harness::WriteFile("other.kv", b);
           ASSERT_TRUE(LoadMapaTerrain("other.kv"));
           for (const char* map : {"plains96.kv", "coast128.kv"}) ASSERT_TRUE(LoadMapaTerrain(map));
         }
         RandIndex = 77;
       }},
      // Maps taken from the kept starts in turn, each one's tables over
      // another's.
      {"maps in turn", [&] {
         for (int n = 0; n < 3; n++)
           for (const char* map : {"plains96.kv", "start.kv", "coast128.kv", "wide254.kv"}) {
             ASSERT_TRUE(LoadMapaTerrain(map));
             for (const Named& t : Derived()) std::memset(t.at, n + 1, t.bytes);
           }
         RandIndex = 77;
       }},
      // The tables as a start leaves them but for the last byte of each,
      // far past this map's rows.
      {"the last byte of every table", [] {
         ASSERT_TRUE(LoadMapaTerrain("start.kv"));
         for (const Named& n : Derived()) static_cast<uint8_t*>(n.at)[n.bytes - 1] ^= 0x5A;
         RandIndex = 77;
       }},
  };
  for (const Case& c : cases) {
    harness::WriteFile("start.kv", kit);
    RandIndex = 77;
    ASSERT_TRUE(LoadMapaTerrain("start.kv")) << c.what;
    // What a game does to them, and more.
    for (const Named& n : Derived()) std::memset(n.at, 3, n.bytes);
    RandIndex = 77;
    c.between();
    const uint16_t before = RandIndex;
    ASSERT_TRUE(LoadMapaTerrain("start.kv")) << c.what;
    const Tables got = Take();
    RandIndex = before;
    plain::Derive(TileLists().data());
    ExpectSame(got, Take(), c.what);
  }
}

}  // namespace
