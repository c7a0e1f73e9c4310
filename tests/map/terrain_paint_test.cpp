// Terrain painting: the transition table and its checks, the brush with its
// ring repair, retiling and the coast repair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/random.h"
#include "engine/settings.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "map/terrain_paint.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"
#include "tests/harness/unit_fixture.h"
#include "units/create.h"
#include "units/unit.h"

namespace {

using harness::GameTest;

constexpr int kGrass = 0, kDesert = 1, kForest = 2, kWater = 3, kRocks = 4, kScorched = 5;

uint8_t Corner(int cx, int cy) { return CornerMap[cy * 256 + cx]; }
uint8_t Tile(int x, int y) { return TileMap[(x - 1) * 256 + (y - 1)]; }

// A chain of eight kinds, each paired with the next only; each prefers the
// kind below it. List (pair p, mask m) holds the one tile 16 p + m.
std::string ChainTable() {
  std::string s = "8\n1 0 1 2 3 4 5 6\n7\n";
  for (int p = 0; p < 7; p++) {
    s += std::to_string(p) + " " + std::to_string(p + 1) + "\n";
    for (int m = 0; m < 16; m++) s += "1 " + std::to_string(16 * p + m) + "\n";
  }
  return s;
}

class TerrainPaintTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    LoadLockTable();
    LoadTilePics();
    ASSERT_TRUE(LoadRandomTable());
  }
  void UseTable(const std::string& text) { harness::WriteFile(dir->File("tcomp.txt"), text); }
  static std::vector<uint8_t> Corners() { return std::vector<uint8_t>(CornerMap, CornerMap + sizeof CornerMap); }
  static std::string LastBox() {
    const auto& log = plat::MessageBoxLog();
    return log.empty() ? std::string() : log.back().text;
  }
};

TEST_F(TerrainPaintTest, KitTableDerivesNeighboursAndBridges) {
  ASSERT_TRUE(LoadTileCompat());
  EXPECT_TRUE(plat::MessageBoxLog().empty());
  EXPECT_EQ(TerrainKindCount, 6);
  EXPECT_EQ(KindPairCount, 5);
  EXPECT_EQ(KindNeighbours[kGrass].count, 3);  // desert, forest, scorched
  EXPECT_EQ(KindNeighbours[kWater].count, 1);
  struct Case {
    int a, b, compat;
  } cases[] = {
      {kGrass, kGrass, 255},   {kGrass, kDesert, 255},  {kDesert, kWater, 255},  {kWater, kGrass, kDesert},
      {kForest, kDesert, kGrass}, {kRocks, kGrass, kDesert}, {kForest, kWater, 254}, {kScorched, kRocks, 254},
      {kWater, kRocks, kDesert}, {6, 7, 254},           {6, 6, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KindCompat[c.a][c.b], c.compat) << c.a << "," << c.b;
    EXPECT_EQ(KindCompat[c.b][c.a], c.compat) << c.b << "," << c.a;
  }
}

TEST_F(TerrainPaintTest, BadTableWarnsAndLoadsNoPairs) {
  const std::string list16 = [] {
    std::string s;
    for (int m = 0; m < 16; m++) s += "1 5\n";
    return s;
  }();
  struct Case {
    const char* name;
    std::string text;  // empty: no file
    const char* box;
  } cases[] = {
      {"missing", "", "Can't load tcomp.txt"},
      {"nine kinds", "9\n0 0 0 0 0 0 0 0 0\n0\n", "Incorrect tcomp.txt"},
      {"no kinds", "0\n\n0\n", "Incorrect tcomp.txt"},
      {"neighbour out of range", "2\n1 2\n0\n", "Incorrect tcomp.txt"},
      {"seventeen pairs", "2\n1 0\n17\n", "Incorrect tcomp.txt"},
      {"pair kind out of range", "2\n1 0\n1\n0 2\n" + list16, "Incorrect tcomp.txt"},
      {"pair of one kind", "2\n1 0\n1\n1 1\n" + list16, "Incorrect tcomp.txt"},
      {"tile 256", "2\n1 0\n1\n0 1\n1 256\n" + list16, "Incorrect tcomp.txt"},
      {"negative count", "2\n1 0\n1\n0 1\n-1\n" + list16, "Incorrect tcomp.txt"},
      {"count past the list", "2\n1 0\n1\n0 1\n9000 1\n", "Incorrect tcomp.txt"},
      {"cut inside the lists", "2\n1 0\n1\n0 1\n1 5\n1 5\n", "Incorrect tcomp.txt"},
      {"word for a number", "2\n1 zero\n0\n", "Incorrect tcomp.txt"},
      {"eight neighbours of one kind", [&] {
         std::string s = "2\n1 0\n8\n";
         for (int p = 0; p < 8; p++) s += "0 1\n" + list16;
         return s;
       }(), "Incorrect tcomp.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(LoadTileCompat());  // a good table first, to see it replaced
    std::filesystem::remove(dir->File("tcomp.txt"));
    if (!c.text.empty()) UseTable(c.text);
    plat::ClearMessageBoxLog();
    EXPECT_FALSE(LoadTileCompat());
    ASSERT_EQ(plat::MessageBoxLog().size(), 1u);
    EXPECT_EQ(LastBox(), c.box);
    EXPECT_EQ(plat::MessageBoxLog().back().caption, "Loading failed...");
    EXPECT_EQ(KindPairCount, 0);
    EXPECT_EQ(TerrainKindCount, 0);
    harness::WriteFile(dir->File("tcomp.txt"), harness::ReadFile(harness::DataPath() + "/tcomp.txt"));
  }
  // Without pairs a retiled cell keeps its tile and draws nothing.
  std::filesystem::remove(dir->File("tcomp.txt"));
  LoadTileCompat();
  msx = msy = 8;
  std::memset(TileMap, 6, sizeof TileMap);
  uint16_t draws = RandIndex;
  NewMap(8, 8);
  EXPECT_EQ(RandIndex, draws);
  EXPECT_EQ(Tile(4, 4), 0);
  PaintTerrain(3, 3, 2, kWater);
  EXPECT_EQ(Corner(3, 3), 0);
  EXPECT_EQ(RandIndex, draws);
}

// The tables stand as the file gives them; numbers may spread over lines
// and the rest of a line is skipped where the format says.
TEST_F(TerrainPaintTest, TableNumbersMaySpreadOverLines) {
  std::string s = "2 two kinds\n1\n0 and their neighbours\n1 pair\n0 1 the pair\n";
  for (int m = 0; m < 15; m++) s += std::to_string(m == 3 ? 2 : 1) + "\n" + std::to_string(20 + m) + (m == 3 ? " 99" : "") + "\n";
  s += "0 and an empty last list\n";
  UseTable(s);
  ASSERT_TRUE(LoadTileCompat());
  EXPECT_EQ(DefaultNeighbour[0], 1);
  EXPECT_EQ(TransitionTiles[3], (std::vector<uint8_t>{23, 99}));
  EXPECT_TRUE(TransitionTiles[15].empty());
}

TEST_F(TerrainPaintTest, TileInNoListGivesGrassCorners) {
  ASSERT_TRUE(LoadTileCompat());
  msx = msy = 4;
  std::memset(TileMap, 8, sizeof TileMap);  // water everywhere
  TileMap[(2 - 1) * 256 + (2 - 1)] = 200;   // a tile no list names
  std::memset(CornerMap, 9, sizeof CornerMap);
  CornersFromTiles();
  // The last cell to write a corner wins (columns outer, rows inner): cell
  // (2, 2) is the last of corner (1, 1); its other corners go to later cells.
  EXPECT_EQ(Corner(1, 1), kGrass);
  EXPECT_EQ(Corner(2, 2), kWater);
  EXPECT_EQ(Corner(1, 2), kWater);
  EXPECT_EQ(Corner(0, 0), kWater);
}

// An empty list keeps the cell's tile, but the draw is still made.
TEST_F(TerrainPaintTest, EmptyListKeepsTheTileAndStillDraws) {
  std::string s = "2\n1 0\n1\n0 1\n";
  for (int m = 0; m < 16; m++) s += m == 15 ? "0\n" : "1 " + std::to_string(m == 0 ? 0 : 40 + m) + "\n";
  UseTable(s);
  ASSERT_TRUE(LoadTileCompat());
  NewMap(12, 12);
  uint16_t draws = RandIndex;
  PaintTerrain(2, 2, 3, 1);  // kinds 0 and 1 may meet: no repair
  EXPECT_EQ(RandIndex - draws, 16);
  for (int x = 3; x <= 4; x++)
    for (int y = 3; y <= 4; y++) EXPECT_EQ(Tile(x, y), 0) << "all four corners kind 1: empty list";
  EXPECT_EQ(Tile(2, 2), 40 + 8);  // only corner 3 (bottom-right) of kind 1
  EXPECT_EQ(Tile(5, 5), 40 + 1);
}

// Cells painted on a blank map, their expected corners around the stroke,
// and how many cells were retiled (one draw each).
TEST_F(TerrainPaintTest, BrushRepairsRingByRing) {
  struct Case {
    const char* name;
    std::string table;  // empty: the kit's
    int size;
    std::function<void()> paint;
    std::function<int(int cx, int cy)> expect;  // expected kind of a corner
    int draws;
  } cases[] = {
      {"same kind retiles the four cells of the corner", "", 32, [] { PaintTerrain(8, 8, 1, kGrass); },
       [](int, int) { return kGrass; }, 4},
      {"an incompatible kind gets a ring of its default neighbour", "", 32, [] { PaintTerrain(8, 8, 1, kWater); },
       [](int cx, int cy) {
         int d = std::max(std::abs(cx - 8), std::abs(cy - 8));
         return d == 0 ? kWater : d == 1 ? kDesert : kGrass;
       },
       16},
      {"two bridges for water on forest", "", 32,
       [] {
         for (int y = 0; y <= 32; y++)
           for (int x = 0; x <= 32; x++) CornerMap[y * 256 + x] = kForest;
         PaintTerrain(10, 10, 2, kWater);
       },
       [](int cx, int cy) {
         int d = std::max({10 - cx, cx - 11, 10 - cy, cy - 11, 0});
         return d == 0 ? kWater : d == 1 ? kDesert : d == 2 ? kGrass : kForest;
       },
       // two rings changed, the third found nothing: cells 8..14
       49},
      {"a square over the map's corner bridges along the edges too", "", 16,
       [] {
         for (int y = 0; y <= 16; y++)
           for (int x = 0; x <= 16; x++) CornerMap[y * 256 + x] = kWater;
         PaintTerrain(-1, -3, 9, kRocks);
       },
       [](int cx, int cy) {
         int d = std::max({-1 - cx, cx - 7, -3 - cy, cy - 5, 0});
         return d == 0 ? kRocks : d == 1 ? kDesert : kWater;
       },
       // one ring changed: cells -2..9 by -4..7, of which 1..9 by 1..7 lie on the map
       63},
      {"pen 9 stops after 5 rings", ChainTable(), 48, [] { PaintTerrain(20, 20, 9, 7); },
       [](int cx, int cy) {
         int d = std::max({20 - cx, cx - 28, 20 - cy, cy - 28, 0});
         return d <= 5 ? 7 - d : 0;
       },
       18 * 18},
      {"FixCoast on a map without water", "", 32, [] { FixCoast(); }, [](int, int) { return kGrass; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.table.empty()) {
      harness::WriteFile(dir->File("tcomp.txt"), harness::ReadFile(harness::DataPath() + "/tcomp.txt"));
    } else {
      UseTable(c.table);
    }
    ASSERT_TRUE(LoadTileCompat());
    NewMap(c.size, c.size);
    std::vector<uint8_t> tilesBefore(TileMap, TileMap + sizeof TileMap);
    uint16_t draws = RandIndex;
    c.paint();
    EXPECT_EQ(static_cast<uint16_t>(RandIndex - draws), c.draws);
    int wrong = 0;
    for (int cy = 0; cy <= c.size; cy++)
      for (int cx = 0; cx <= c.size; cx++) wrong += Corner(cx, cy) != c.expect(cx, cy);
    EXPECT_EQ(wrong, 0);
    if (c.draws == 0) {
      EXPECT_TRUE(std::equal(tilesBefore.begin(), tilesBefore.end(), TileMap));
    }
  }
}

// The repair's last ring still changes corners: the cells beyond it that
// share those corners get tiles that show them, with no seam left.
TEST_F(TerrainPaintTest, ALastRingThatStillChangesIsRetiledToo) {
  UseTable(ChainTable());
  ASSERT_TRUE(LoadTileCompat());
  NewMap(48, 48);
  uint16_t draws = RandIndex;
  PaintTerrain(20, 20, 9, 6);  // rings give 5, 4, 3, 2, 1; the 1s meet the 0s
  for (int cy = 0; cy <= 48; cy++)
    for (int cx = 0; cx <= 48; cx++) {
      int d = std::max({20 - cx, cx - 28, 20 - cy, cy - 28, 0});
      ASSERT_EQ(Corner(cx, cy), d <= 5 ? 6 - d : 0) << cx << "," << cy;
    }
  // Cells 15..34 on each side: the painted square, five rings and the cells
  // outside the fifth.
  EXPECT_EQ(static_cast<uint16_t>(RandIndex - draws), 20 * 20);
  const std::vector<uint8_t> painted = Corners();
  CornersFromTiles();
  EXPECT_EQ(Corners(), painted);
}

// The layers of the painted cells follow their new tiles.
TEST_F(TerrainPaintTest, RetiledCellsAreRelocked) {
  ASSERT_TRUE(LoadTileCompat());
  NewMap(20, 20);
  PaintTerrain(5, 5, 4, kWater);
  int blockWater = 0;
  for (int x = 6; x <= 8; x++)
    for (int y = 6; y <= 8; y++) {
      int i = y * 256 + x;
      ASSERT_GE(Tile(x, y), 8);
      ASSERT_LE(Tile(x, y), 11);
      EXPECT_EQ(WLock[i], 0);
      EXPECT_EQ(WMap[i], 0);
      EXPECT_EQ(LLock[i], 1);
      blockWater += LLock[i];
    }
  EXPECT_EQ(blockWater, 9);
  EXPECT_EQ(LLock[3 * 256 + 3], 0);
  EXPECT_EQ(WLock[3 * 256 + 3], 1);
  EXPECT_EQ(MiniMap[((7 - 1) / 2) * 256 + (7 - 1) / 2], TilePics[Tile(7, 7)][33]);
  // Painting grass back frees the ground again.
  PaintTerrain(5, 5, 4, kGrass);
  for (int x = 6; x <= 8; x++)
    for (int y = 6; y <= 8; y++) EXPECT_EQ(LLock[y * 256 + x], 0);
}

// A unit on a retiled cell is taken off and put back on its cell; one on
// ground that now blocks it is gone.
TEST_F(TerrainPaintTest, RetilingUnderAUnitPutsItBack) {
  ASSERT_TRUE(LoadTileCompat());
  MonsterType peon = unitfix::GroundType(30, 1);
  unitfix::SetNation(2, {&peon});
  unitfix::ResetUnits();
  NewMap(20, 20);
  ASSERT_EQ(CreateUnit(Nations[2], 6, 6, 0), 1);
  ASSERT_EQ(CreateUnit(Nations[2], 12, 12, 0), 1);
  PaintTerrain(6, 6, 1, kDesert);  // desert is free ground
  const Unit* u = UnitAt(UnitMap[6 * 256 + 6]);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->NNum, 2);
  EXPECT_EQ(u->x, 6);
  EXPECT_EQ(LLock[6 * 256 + 6], 1);
  EXPECT_EQ(Nations[2].NUnits, 2);
  PaintTerrain(11, 11, 2, kRocks);  // rocks block the cell
  EXPECT_EQ(UnitMap[12 * 256 + 12], 0xFFFF);
  EXPECT_EQ(Nations[2].NUnits, 1);
  EXPECT_EQ(LLock[12 * 256 + 12], 1);
}

// A square lake of corners 4..9: the coast cells two cells from its open
// water lose their water corners, so only the lake's four corner corners
// and its inside stay water.
TEST_F(TerrainPaintTest, FixCoastErodesTheLakeRim) {
  ASSERT_TRUE(LoadTileCompat());
  NewMap(16, 16);
  PaintTerrain(4, 4, 6, kWater);
  FixCoast();
  int wrong = 0;
  for (int cy = 0; cy <= 16; cy++)
    for (int cx = 0; cx <= 16; cx++) {
      bool inside = cx >= 5 && cx <= 8 && cy >= 5 && cy <= 8;
      bool cornerOfLake = (cx == 4 || cx == 9) && (cy == 4 || cy == 9);
      bool shore = cx >= 3 && cx <= 10 && cy >= 3 && cy <= 10;
      int want = inside || cornerOfLake ? kWater : shore ? kDesert : kGrass;
      wrong += Corner(cx, cy) != want;
    }
  EXPECT_EQ(wrong, 0);
  // The corners read back from the tiles agree.
  std::vector<uint8_t> painted = Corners();
  CornersFromTiles();
  EXPECT_TRUE(painted == Corners());
}

// Random strokes keep every cell a pattern that a tile shows: the corners
// read back from the retiled tiles are CornerMap itself.
TEST_F(TerrainPaintTest, RandomStrokesKeepCornersAndTilesInStep) {
  ASSERT_TRUE(LoadTileCompat());
  std::mt19937 gen(12345);
  for (int round = 0; round < 4; round++) {
    NewMap(16, 16);
    for (int stroke = 0; stroke < 150; stroke++) {
      int pen = 1 + static_cast<int>(gen() % 9), kind = static_cast<int>(gen() % 6);
      int x = static_cast<int>(gen() % 22) - 4, y = static_cast<int>(gen() % 22) - 4;
      PaintTerrain(x, y, pen, kind);
      std::vector<uint8_t> painted = Corners();
      CornersFromTiles();
      int wrong = 0;
      for (int cy = 0; cy <= 16; cy++)
        for (int cx = 0; cx <= 16; cx++) wrong += painted[cy * 256 + cx] != Corner(cx, cy);
      ASSERT_EQ(wrong, 0) << "round " << round << " stroke " << stroke << ": pen " << pen << " kind " << kind
                          << " at " << x << "," << y;
    }
    // The lock counters followed every relock.
    for (int by = 0; by < 64; by++)
      for (int bx = 0; bx < 64; bx++) {
        int n = 0;
        for (int y = 4 * by; y < 4 * by + 4; y++)
          for (int x = 4 * bx; x < 4 * bx + 4; x++) n += LLock[y * 256 + x] != 0;
        if (bx == 0 && (by == 0 || by == 17 / 4)) n++;  // (0, 0) and (0, msy + 1) count twice
        ASSERT_EQ(CellLocks[by * 64 + bx], n) << bx << "," << by;
      }
  }
}

}  // namespace
