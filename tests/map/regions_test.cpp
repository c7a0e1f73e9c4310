// The region map of connected land and water areas, its patching when a
// cell becomes free, and the free-cell searches.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "map/layers.h"
#include "map/regions.h"
#include "units/nature.h"

namespace {

// A map drawn in text, one string per row: '.' free land, '~' free water,
// '#' blocked for both.
void DrawMap(const std::vector<std::string>& rows) {
  msy = static_cast<int>(rows.size());
  msx = static_cast<int>(rows[0].size());
  std::memset(LMap, 2, sizeof LMap);
  std::memset(WMap, 2, sizeof WMap);
  std::memset(LLock, 2, sizeof LLock);
  std::memset(CornerKind, 0, sizeof CornerKind);
  std::memset(CornerAmount, 0, sizeof CornerAmount);
  for (int y = 1; y <= msy; y++)
    for (int x = 1; x <= msx; x++) {
      const char c = rows[y - 1][x - 1];
      const int i = y * kMapSide + x;
      LMap[i] = LLock[i] = c == '.' ? 0 : 1;
      WMap[i] = c == '~' ? 0 : 1;
    }
}

// The ids as text: one character per cell, '-' for none, ids from 1 as
// '1'..'9', 'a'...
std::vector<std::string> Ids() {
  std::vector<std::string> out;
  for (int y = 1; y <= msy; y++) {
    std::string row;
    for (int x = 1; x <= msx; x++) {
      const uint8_t id = RegionMap[y * kMapSide + x];
      row += id == kNoRegion ? '-' : id < 10 ? static_cast<char>('0' + id) : static_cast<char>('a' + id - 10);
    }
    out.push_back(row);
  }
  return out;
}

TEST(RegionMap, AreasFromTextMaps) {
  struct Case {
    const char* what;
    std::vector<std::string> map, ids;
  } cases[] = {
      {"two lakes parted by one land cell, land round them one area",
       {".......",
        ".~~.~~.",
        "......."},
       {"1111111",
        "1221331",
        "1111111"}},
      {"cells touching at a corner are one area",
       {".#..",
        "#.##",
        "####",
        "..##"},
       {"1-11",
        "-1--",
        "----",
        "22--"}},
      {"land is numbered before water, whatever comes first",
       {"~~..",
        "~~.."},
       {"2211",
        "2211"}},
      {"the search runs down each column before the next one",
       {"#.#",
        "###",
        ".##"},
       {"-2-",
        "---",
        "1--"}},
      {"water and land touching diagonally: one sea, one land area",
       {"~#.#.",
        "#~#.#",
        "##~#.",
        "#####"},
       {"2-1-1",
        "-2-1-",
        "--2-1",
        "-----"}},
      {"a spiral: the flood turns down, left, up and right again",
       {".......",
        "######.",
        ".....#.",
        ".###.#.",
        ".#...#.",
        ".#####.",
        "......."},
       {"1111111",
        "------1",
        "11111-1",
        "1---1-1",
        "1-111-1",
        "1-----1",
        "1111111"}},
      {"teeth hanging from a row, each reached only through it",
       {".......",
        ".#.#.#.",
        ".#.#.#.",
        "##.#.##"},
       {"1111111",
        "1-1-1-1",
        "1-1-1-1",
        "--1-1--"}},
      {"a row's stretch joined below only past its ends, at a corner",
       {"#..#",
        ".##.",
        "####",
        ".#.#"},
       {"-11-",
        "1--1",
        "----",
        "2-3-"}},
  };
  for (const Case& c : cases) {
    DrawMap(c.map);
    BuildRegionMap();
    EXPECT_EQ(Ids(), c.ids) << c.what;
  }
}

TEST(RegionMap, PositionsOutsideTheGridHaveNoRegion) {
  DrawMap({"..", ".."});
  BuildRegionMap();
  EXPECT_EQ(RegionAt(1, 1), 1);
  EXPECT_EQ(RegionAt(0, 1), kNoRegion);  // the border ring
  for (auto [x, y] : {std::pair{-1, 1}, {1, -1}, {256, 1}, {1, 256}, {100000, 3}}) {
    EXPECT_EQ(RegionAt(x, y), kNoRegion) << x << "," << y;
    EXPECT_EQ(BlockRegionAt(x, y), kNoRegion) << x << "," << y;
  }
  UpdateBlockRegion(-1, 300);  // nothing to touch, nothing read
  MergeRegionsAt(0, 1);        // the ring is not the map's
  EXPECT_EQ(RegionAt(0, 1), kNoRegion);
}

TEST(RegionMap, MoreThan254AreasReuseIdsAndNeverTake255) {
  // 300 single free cells parted by rock.
  std::vector<std::string> rows(30, std::string(40, '#'));
  for (int k = 0; k < 300; k++) rows[(k % 15) * 2][(k / 15) * 2] = '.';
  DrawMap(rows);
  BuildRegionMap();
  int seen255 = 0, seen1 = 0;
  for (int y = 1; y <= msy; y++)
    for (int x = 1; x <= msx; x++) {
      const int i = y * kMapSide + x;
      if (LMap[i] != 0) continue;
      seen255 += RegionMap[i] == kNoRegion;
      seen1 += RegionMap[i] == 1;
    }
  EXPECT_EQ(seen255, 0);
  EXPECT_EQ(seen1, 2);  // the first and the 255th area
}

// Cells with something at a resource corner take the id of the last
// labelled neighbour in the order E, W, S, N, SW, NE, SE, NW.
TEST(RegionMap, BlockRegionTakesTheLastLabelledNeighbour) {
  DrawMap({"#####", "#####", "#####", "#####", "#####"});
  BuildRegionMap();
  auto cell = [](int x, int y) -> uint8_t& { return RegionMap[y * kMapSide + x]; };
  cell(2, 3) = 4;  // west of (3, 3)
  cell(2, 2) = 7;  // north-west
  UpdateBlockRegion(3, 3);
  EXPECT_EQ(BlockRegionAt(3, 3), kNoRegion) << "no resource corner";
  CornerAmount[4 * kMapSide + 4] = 5;  // its bottom-right corner
  UpdateBlockRegion(3, 3);
  EXPECT_EQ(BlockRegionAt(3, 3), 7);
  cell(2, 2) = kNoRegion;
  UpdateBlockRegion(3, 3);
  EXPECT_EQ(BlockRegionAt(3, 3), 4);
  cell(4, 2) = 9;  // north-east comes after west
  UpdateBlockRegion(3, 3);
  EXPECT_EQ(BlockRegionAt(3, 3), 9);
}

TEST(RegionMap, FreedCellTakesItsFirstLabelledNeighbourAndRenamesTheOthers) {
  DrawMap(std::vector<std::string>(9, std::string(9, '#')));
  BuildRegionMap();
  auto cell = [](int x, int y) -> uint8_t& { return RegionMap[y * kMapSide + x]; };
  // Area 5 north of (5, 5), area 3 south of it and far away.
  cell(5, 4) = cell(5, 3) = 5;
  cell(5, 6) = cell(4, 7) = cell(8, 8) = 3;
  BlockRegionMap[1 * kMapSide + 1] = 3;
  BlockRegionMap[2 * kMapSide + 8] = 5;
  LMap[5 * kMapSide + 5] = 0;
  MergeRegionsAt(5, 5);
  EXPECT_EQ(cell(5, 5), 5);
  for (auto [x, y] : {std::pair{5, 6}, {4, 7}, {8, 8}, {5, 3}}) EXPECT_EQ(cell(x, y), 5) << x << "," << y;
  EXPECT_EQ(BlockRegionAt(1, 1), 5) << "the grid of resource cells is renamed too";
  EXPECT_EQ(BlockRegionAt(8, 2), 5);

  // No labelled neighbour: the cell stays without an id.
  LMap[2 * kMapSide + 2] = 0;
  cell(1, 1) = cell(2, 1) = cell(3, 1) = kNoRegion;
  MergeRegionsAt(2, 2);
  EXPECT_EQ(cell(2, 2), kNoRegion);
}

// Freeing a rock between two land areas on a built map gives the same
// partition as building the map again.
TEST(RegionMap, MergingMatchesARebuild) {
  DrawMap({"..#..",
           "..#..",
           "..#.."});
  BuildRegionMap();
  ASSERT_EQ(Ids(), (std::vector<std::string>{"11-22", "11-22", "11-22"}));
  LMap[2 * kMapSide + 3] = 0;
  MergeRegionsAt(3, 2);
  // North of (3, 2) is rock; north-east is area 2, so area 1 becomes 2.
  EXPECT_EQ(Ids(), (std::vector<std::string>{"22-22", "22222", "22-22"}));
}

TEST(FreeCells, FindFreeLandWalksSquareRingsFromTheUpperLeftClockwise) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> freeCells;
    int limit;
    bool found;
    int x, y;
  } cases[] = {
      {"the cell itself when free", {{10, 10}}, 10, true, 10, 10},
      {"first ring: upper-left first", {{9, 9}, {11, 11}}, 10, true, 9, 9},
      {"first ring: the top row left to right", {{11, 9}, {10, 9}}, 10, true, 10, 9},
      {"first ring: the right column before the bottom row", {{11, 11}, {9, 11}}, 10, true, 11, 11},
      {"first ring: the bottom row right to left", {{9, 11}, {10, 11}}, 10, true, 10, 11},
      {"first ring: the left column last", {{9, 10}}, 10, true, 9, 10},
      {"an inner ring before an outer one", {{8, 8}, {9, 10}}, 10, true, 9, 10},
      {"the second ring from its upper-left", {{12, 12}, {8, 8}}, 10, true, 8, 8},
      {"rings of side below the limit only", {{8, 8}}, 4, false, 10, 10},
      {"a limit of 2 tests no ring", {{9, 9}}, 2, false, 10, 10},
  };
  for (const Case& c : cases) {
    DrawMap(std::vector<std::string>(30, std::string(30, '#')));
    for (auto [fx, fy] : c.freeCells) LLock[fy * kMapSide + fx] = 0;
    int x = 10, y = 10;
    EXPECT_EQ(FindFreeLand(x, y, c.limit), c.found) << c.what;
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(y, c.y) << c.what;
  }
}

TEST(FreeCells, FindFreeLandNeverTakesRowOneOrCellsOffTheMap) {
  DrawMap(std::vector<std::string>(10, std::string(10, '#')));
  // From (5, 2) the only free neighbour lies in row 1: that ring fails.
  LLock[1 * kMapSide + 5] = 0;
  int x = 5, y = 2;
  EXPECT_FALSE(FindFreeLand(x, y, 4));
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 2);
  LLock[4 * kMapSide + 7] = 0;  // on the second ring
  EXPECT_TRUE(FindFreeLand(x, y, 6));
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 4);

  // Ring cells past the map's edge are never taken, even when free in the
  // layer, and rings reaching past the layers read nothing there.
  LLock[5 * kMapSide + 0] = 0;
  x = 1, y = 5;
  EXPECT_FALSE(FindFreeLand(x, y, 3));
  msx = msy = 254;
  x = 254, y = 254;
  LLock[254 * kMapSide + 254] = 1;
  LLock[255 * kMapSide + 255] = 0;
  EXPECT_FALSE(FindFreeLand(x, y, 20));
  // Rings reaching past the top-left read nothing there either.
  x = 3, y = 3;
  EXPECT_TRUE(FindFreeLand(x, y, 20));
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 4);
}

TEST(FreeCells, FreeNeighbourTriesNorthEastSouthWestThenTheDiagonals) {
  const std::pair<int, int> order[8] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
  for (int first = 0; first < 8; first++) {
    DrawMap(std::vector<std::string>(9, std::string(9, '#')));
    for (int k = first; k < 8; k++) LLock[(5 + order[k].second) * kMapSide + 5 + order[k].first] = 0;
    int x = 5, y = 5;
    ASSERT_TRUE(FreeNeighbour(x, y)) << first;
    EXPECT_EQ(x, 5 + order[first].first) << first;
    EXPECT_EQ(y, 5 + order[first].second) << first;
  }
  DrawMap(std::vector<std::string>(9, std::string(9, '#')));
  int x = 5, y = 5;
  EXPECT_FALSE(FreeNeighbour(x, y));
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5);
}

TEST(FreeCells, FindFreeWaterTowardStepsTwoCellsOverEvenCells) {
  DrawMap({"~~~~~~~~~~~~",
           "~~~~~~~~~~~~",
           "~~~~~~~~~~~~",
           "~~~~~~~~~~~~",
           "~~~~~~~~~~~~",
           "~~~~~~~~~~~~",
           "~~~~~~~~~~~~",
           "~~~~~~~~~~~~",
           "~~~~~~~~~~~~",
           "~~~~~~~~~~~~"});
  BuildRegionMap();
  const uint8_t sea = RegionAt(2, 2);
  std::memset(WLock, 1, sizeof WLock);
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> freeCells;
    int x, y, tx, ty;
    uint8_t id;
    bool found;
    int wantX, wantY;
  } cases[] = {
      {"the first free cell on the way (the start not tested)", {{2, 2}, {6, 6}, {8, 8}}, 3, 3, 9, 9, sea, true, 6, 6},
      {"diagonal, then straight once an axis is reached", {{8, 6}}, 2, 2, 10, 6, sea, true, 8, 6},
      {"off the diagonal nothing is tested", {{6, 4}}, 2, 2, 8, 8, sea, false, 2, 2},
      {"another area does not count", {{4, 4}}, 2, 2, 8, 8, static_cast<uint8_t>(sea + 1), false, 2, 2},
      {"nothing free up to the target", {}, 2, 2, 8, 8, sea, false, 2, 2},
      {"the start alone when it is the target", {{4, 4}}, 5, 5, 4, 4, sea, true, 4, 4},
      {"the start as the target, taken", {{6, 6}}, 5, 5, 4, 4, sea, false, 5, 5},
  };
  for (const Case& c : cases) {
    std::memset(WLock, 1, sizeof WLock);
    for (auto [fx, fy] : c.freeCells) WLock[fy * kMapSide + fx] = 0;
    int x = c.x, y = c.y;
    EXPECT_EQ(FindFreeWaterToward(x, y, c.id, c.tx, c.ty), c.found) << c.what;
    EXPECT_EQ(x, c.wantX) << c.what;
    EXPECT_EQ(y, c.wantY) << c.what;
  }
}

}  // namespace
