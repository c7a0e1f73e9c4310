// Natural resources: "nres.dat", the stocks and the tax, and the resource
// corners of the map with the retiling as they run empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "engine/digest.h"
#include "engine/font.h"
#include "engine/rlc.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/this_machine.h"
#include "engine/random.h"
#include "map/layers.h"
#include "map/regions.h"
#include "map/terrain_paint.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"
#include "tests/harness/text_screen.h"
#include "tests/harness/unit_fixture.h"
#include "tools/datakit/tiles.h"
#include "tools/datakit/types.h"
#include "units/nation.h"
#include "units/nature_draw.h"
#include "units/seawork.h"

namespace {

namespace tiles = datakit::tiles;
constexpr uint8_t kGrassTile = 0, kRockTile = 12;
uint8_t GoldTile(int mask) { return static_cast<uint8_t>(tiles::kGoldFirst + mask - 1); }

// The kit's lock table and resource kinds over a small map of its tiles.
class NatureTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    LoadLockTable();
    plat::ClearMessageBoxLog();
    LoadNatureResources("nres.dat");
    ASSERT_TRUE(plat::MessageBoxLog().empty());
    unitfix::ResetUnits();
    unitfix::FillRandom();
  }

  // A w by h map of grass with the given tiles, loaded as a map reader
  // leaves it: locks, corners, regions.
  static void MakeMap(int w, int h, const std::vector<std::tuple<int, int, uint8_t>>& cells) {
    std::memset(TileMap, kGrassTile, sizeof TileMap);
    for (auto [x, y, t] : cells) TileAt(x, y) = t;
    EmptyLockLayers();
    std::fill(UnitMap, UnitMap + kMapCells, 0xFFFF);
    msx = w;
    msy = h;
    LockTerrain();
    BuildResourceCorners();
    BuildRegionMap();
  }
  static uint8_t& TileAt(int x, int y) { return TileMap[(x - 1) * kMapSide + (y - 1)]; }
  static uint8_t& Amount(int x, int y) { return CornerAmount[y * kMapSide + x]; }
  static uint8_t& Kind(int x, int y) { return CornerKind[y * kMapSide + x]; }
  static int Cell(int x, int y) { return y * kMapSide + x; }
};

TEST_F(NatureTest, KitFileGivesGoldAndWoodTheirTilesAndEveryNationItsStocks) {
  const ResKindRecord& gold = ResourceKind[kGold];
  EXPECT_EQ(gold.Defined, 1);
  EXPECT_STREQ(gold.Name, "Золото");
  EXPECT_EQ(gold.CornerAmount, 250);
  EXPECT_EQ(gold.LoadCapacity, 10);
  EXPECT_EQ(gold.DeliveryMultiplier, 10);
  EXPECT_EQ(gold.CarryIdleAnim, datakit::types::kAnimCarryGoldStand);
  EXPECT_EQ(gold.CarryMoveAnim, datakit::types::kAnimCarryGoldWalk);
  const ResKindRecord& wood = ResourceKind[kWood];
  EXPECT_EQ(wood.Defined, 1);
  EXPECT_STREQ(wood.Name, "Лес");
  EXPECT_EQ(wood.CarryIdleAnim, datakit::types::kAnimCarryWoodStand);
  EXPECT_EQ(wood.CarryMoveAnim, datakit::types::kAnimCarryWoodWalk);
  EXPECT_EQ(ResourceKind[kOil].Defined, 1);  // named only
  for (int m = 1; m < 16; m++) {
    EXPECT_EQ(TileKind[GoldTile(m)], kGold) << m;
    EXPECT_EQ(TileMask[GoldTile(m)], m) << m;
    const int woodTile = m == 15 ? tiles::kForest.first : tiles::kPairs[3].first + m - 1;
    EXPECT_EQ(TileKind[woodTile], kWood) << m;
    EXPECT_EQ(TileMask[woodTile], m) << m;
    EXPECT_EQ(wood.Tiles[m][0], woodTile);
    // Every tile with a resource corner keeps ground units out.
    EXPECT_TRUE(TileFlags[GoldTile(m)] & kTileBlocksGround);
    EXPECT_TRUE(TileFlags[woodTile] & kTileBlocksGround);
  }
  // An emptied cell is free ground.
  for (int j = 0; j < 4; j++) {
    EXPECT_FALSE(TileFlags[gold.Tiles[0][j]] & kTileBlocksGround);
    EXPECT_FALSE(TileFlags[wood.Tiles[0][j]] & kTileBlocksGround);
  }
  EXPECT_EQ(TileKind[kRockTile], 0);
  for (int n = 0; n < 8; n++) {
    EXPECT_EQ(ResStock[n][kGold], 5000);
    EXPECT_EQ(ResStock[n][kWood], 2000);
    EXPECT_EQ(ResStock[n][kOil], 0);
  }
}

// Hand-written files: what each line does and when the reader gives up.
TEST_F(NatureTest, FileRulesAndItsWarnings) {
  const std::string tiles16 = [] {
    std::string s;
    for (int m = 0; m < 16; m++) s += std::to_string(200 + m) + " 1 2 3\n";
    return s;
  }();
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> warnings;
    int kind;          // a kind to look at
    uint8_t defined;   // whether it is defined afterwards
    int corner;        // its corner amount
    int goldStock;
  } cases[] = {
      {"a header kind and a record", "Gold 1 700\n[CELLS]\n[NEW] 1 5 6 90 8 3 9 10\n" + tiles16, {}, 1, 1, 90, 700},
      {"a header kind out of range is skipped", "Gold 9 700\nWood 2 10\n[CELLS]\n",
       {"NRES.DAT: resource kind 9 of Gold out of range 1..7; skipped"}, 2, 1, 0, 5000},
      {"a record of kind 0 is skipped, the next one read",
       "[CELLS]\n[NEW] 0 0 0 90 8 3 9 10\n" + tiles16 + "[NEW] 2 0 0 40 8 3 9 10\n" + tiles16,
       {"NRES.DAT: resource kind 0 out of range 1..7; record skipped"}, 2, 1, 40, 5000},
      {"a tile out of range drops its whole record",
       "[CELLS]\n[NEW] 1 0 0 90 8 3 9 10\n300 1 2 3\n" + tiles16.substr(tiles16.find('\n') + 1),
       {"NRES.DAT: tile 300 out of range 0..255; record of kind 1 skipped"}, 1, 0, 0, 5000},
      {"a missing number ends the load", "[CELLS]\n[NEW] 1 0 0 x 8 3 9 10\n" + tiles16 + "Wood 2 10\n",
       {"NRES.DAT: number expected after [NEW]"}, 1, 0, 0, 5000},
      {"a missing number in the header ends the load", "Gold 1 lots\nWood 2 10\n[CELLS]\n",
       {"NRES.DAT: number expected after Gold"}, 2, 0, 0, 5000},
      {"any other word after the cells ends the file quietly",
       "[CELLS]\n[END]\n[NEW] 1 0 0 90 8 3 9 10\n" + tiles16, {}, 1, 0, 0, 5000},
      {"the end of the file ends it", "Gold 1 1", {}, 1, 1, 0, 1},
  };
  for (const Case& c : cases) {
    harness::WriteFile(dir->File("test.dat"), c.text);
    plat::ClearMessageBoxLog();
    LoadNatureResources("test.dat");
    std::vector<std::string> warnings;
    for (const plat::BoxRecord& b : plat::MessageBoxLog()) {
      EXPECT_EQ(b.caption, "Nature loading failed...") << c.what;
      warnings.push_back(b.text);
    }
    EXPECT_EQ(warnings, c.warnings) << c.what;
    EXPECT_EQ(ResourceKind[c.kind].Defined, c.defined) << c.what;
    EXPECT_EQ(ResourceKind[c.kind].CornerAmount, c.corner) << c.what;
    EXPECT_EQ(ResStock[3][kGold], c.goldStock) << c.what;
  }
  // The first case's record in full.
  harness::WriteFile(dir->File("test.dat"), cases[0].text);
  LoadNatureResources("test.dat");
  const ResKindRecord& r = ResourceKind[1];
  EXPECT_EQ(r.Spare[0], 5);
  EXPECT_EQ(r.Spare[1], 6);
  EXPECT_EQ(r.LoadCapacity, 8);
  EXPECT_EQ(r.DeliveryMultiplier, 3);
  EXPECT_EQ(r.CarryIdleAnim, 9);
  EXPECT_EQ(r.CarryMoveAnim, 10);
  EXPECT_EQ(r.Tiles[7][0], 207);
  EXPECT_EQ(TileKind[207], 1);
  EXPECT_EQ(TileMask[207], 7);
  // Tiles listed under several masks end with the last one.
  EXPECT_EQ(TileMask[3], 15);
  EXPECT_EQ(TileKind[GoldTile(15)], 0) << "the earlier load's tiles are gone";
}

TEST_F(NatureTest, LongNamesAreCutToTheirField) {
  harness::WriteFile(dir->File("test.dat"), std::string(40, 'G') + " 1 10\n[CELLS]\n");
  LoadNatureResources("test.dat");
  EXPECT_EQ(std::string(ResourceKind[1].Name), std::string(31, 'G'));
}

TEST_F(NatureTest, WithoutTheFileEveryNationHas5000GoldOnlyAndOneWarning) {
  ResStock[2][kWood] = ResBonus[2][kGold] = 77;
  ResMap[5] = 100;
  std::filesystem::remove(dir->File("nres.dat"));
  plat::ClearMessageBoxLog();
  const int asserts = plat::AssertCount();
  LoadNatureResources("nres.dat");
  ASSERT_EQ(plat::MessageBoxLog().size(), 1u);
  EXPECT_EQ(plat::MessageBoxLog()[0].text, "Could not find NRES.DAT");
  EXPECT_EQ(plat::MessageBoxLog()[0].caption, "Nature loading failed...");
  EXPECT_EQ(plat::AssertCount(), asserts + 1);
  for (int n = 0; n < 8; n++)
    for (int k = 0; k < kResKinds; k++) {
      EXPECT_EQ(ResStock[n][k], k == kGold ? 5000 : 0) << n << " " << k;
      EXPECT_EQ(ResBonus[n][k], 0);
    }
  EXPECT_EQ(ResMap[5], 0);
  for (const ResKindRecord& r : ResourceKind) EXPECT_EQ(r.Defined, 0);
  EXPECT_EQ(TileKind[GoldTile(15)], 0);
}

TEST_F(NatureTest, CornerAmountsComeFromTheKindLessADrawAndNeverWrap) {
  // Cells showing only their top-left corner: (2, 5) and (3, 1).
  ResourceKind[kGold].CornerAmount = 100;
  std::fill(std::begin(RandTable), std::end(RandTable), int16_t{0});
  RandTable[1] = 1;       // the first draw
  RandTable[2] = 31 + 64;  // the second: only its low five bits count
  RandIndex = 0;
  MakeMap(8, 8, {{2, 5, GoldTile(1)}, {3, 1, GoldTile(1)}, {8, 3, GoldTile(15)}, {5, 8, GoldTile(15)}});
  // Column by column: (2, 5) draws first.
  EXPECT_EQ(Amount(2, 5), 99);
  EXPECT_EQ(Amount(3, 1), 69);
  EXPECT_EQ(Kind(2, 5), kGold);
  EXPECT_EQ(RandIndex, 2) << "one draw per corner; the last column and row are not scanned";
  EXPECT_EQ(Amount(8, 3) + Amount(5, 8), 0);

  // A kind whose full amount is below the draw keeps at least 1.
  ResourceKind[kGold].CornerAmount = 10;
  for (int i = 0; i < kRandTableSize; i++) RandTable[i] = 31;
  BuildResourceCorners();
  EXPECT_EQ(Amount(2, 5), 1);
  EXPECT_EQ(Amount(3, 1), 1);

  // Every amount of the kit's corners lies within 32 of the full one.
  unitfix::FillRandom();
  ResourceKind[kGold].CornerAmount = 100;
  MakeMap(8, 8, {{4, 4, GoldTile(15)}});
  for (auto [x, y] : {std::pair{4, 4}, {5, 4}, {4, 5}, {5, 5}}) {
    EXPECT_GE(Amount(x, y), 69);
    EXPECT_LE(Amount(x, y), 100);
  }
}

TEST_F(NatureTest, CellCornersAndTheNeighbourProbes) {
  MakeMap(12, 12, {});
  // Cell (5, 5): top-right holds wood, bottom-left gold.
  Kind(6, 5) = kWood, Amount(6, 5) = 3;
  Kind(5, 6) = kGold, Amount(5, 6) = 3;
  EXPECT_EQ(GetResourceCornerAt(5, 5), kGold) << "bottom-left is tested before top-right";
  Amount(5, 6) = 0;
  EXPECT_EQ(GetResourceCornerAt(5, 5), kWood) << "an empty corner does not count";
  EXPECT_EQ(GetResourceCornerAt(300, -4), 0);

  // A worker on (5, 5) looks at the outer corners of its neighbours in the
  // order north, east, west, south.
  std::memset(CornerKind, 0, sizeof CornerKind);
  struct Probe {
    int vx, vy, cx, cy;
  } probes[] = {{5, 4, 5, 4}, {6, 4, 5, 4}, {7, 5, 6, 5}, {7, 6, 6, 5},
                {4, 5, 4, 5}, {4, 6, 4, 5}, {5, 7, 5, 6}, {6, 7, 5, 6}};
  for (const Probe& p : probes) {
    std::memset(CornerKind, 0, sizeof CornerKind);
    Kind(p.vx, p.vy) = kWood;
    Kind(5, 5) = kWood;  // the worker's own corners are not outer ones
    int x = 5, y = 5;
    EXPECT_TRUE(AdjacentCorner(x, y, kWood)) << p.vx << "," << p.vy;
    EXPECT_EQ(x, p.cx);
    EXPECT_EQ(y, p.cy);
  }
  std::memset(CornerKind, 0, sizeof CornerKind);
  Kind(4, 6) = kWood;  // west
  Kind(7, 5) = kWood;  // east comes first
  int x = 5, y = 5;
  EXPECT_TRUE(AdjacentCorner(x, y, kWood));
  EXPECT_EQ(x, 6);
  EXPECT_FALSE(AdjacentCorner(x = 5, y = 5, kGold));
  EXPECT_EQ(x, 255);
}

// Taking the centre vertex of a 2 by 2 mine retiles the four cells round it;
// the last unit of a lone cell frees it and joins the land on both sides.
TEST_F(NatureTest, EmptiedCornersRetileTheirCellsAndFreeThem) {
  MakeMap(10, 8, {{4, 3, GoldTile(15)}, {5, 3, GoldTile(15)}, {4, 4, GoldTile(15)}, {5, 4, GoldTile(15)}});
  Amount(5, 4) = 2;
  const uint16_t before = RandIndex;
  EXPECT_TRUE(TakeFromCorner(5, 4, kGold));
  EXPECT_EQ(Amount(5, 4), 1);
  EXPECT_EQ(RandIndex, before) << "no retiling while something is left";
  EXPECT_TRUE(TakeFromCorner(5, 4, kGold));
  EXPECT_FALSE(TakeFromCorner(5, 4, kGold));
  EXPECT_EQ(Kind(5, 4), 0);
  EXPECT_EQ(TileAt(4, 3), GoldTile(7)) << "lost its bottom-right corner";
  EXPECT_EQ(TileAt(5, 3), GoldTile(11)) << "lost its bottom-left corner";
  EXPECT_EQ(TileAt(4, 4), GoldTile(13)) << "lost its top-right corner";
  EXPECT_EQ(TileAt(5, 4), GoldTile(14)) << "lost its top-left corner";
  EXPECT_EQ(RandIndex, before + 4) << "one draw per retiled cell";
  EXPECT_EQ(CornerMap[3 * kMapSide + 4], 1) << "the editor sees the ground a mine leaves";
  EXPECT_EQ(LLock[Cell(4, 3)], 1);

  // A lone mine cell in a wall of rock between two land areas.
  std::vector<std::tuple<int, int, uint8_t>> cells;
  for (int y = 1; y <= 5; y++) cells.push_back({4, y, y == 3 ? GoldTile(15) : kRockTile});
  MakeMap(7, 5, cells);
  ASSERT_EQ(RegionAt(1, 1), 1);
  ASSERT_EQ(RegionAt(7, 1), 2);
  EXPECT_EQ(BlockRegionAt(4, 3), 1) << "north-west, the last neighbour of the order";
  for (auto [x, y] : {std::pair{4, 3}, {5, 3}, {4, 4}, {5, 4}}) Amount(x, y) = 1;
  const uint8_t locks = CellLocks[0 * 64 + 1];
  EXPECT_EQ(HarvestCell(4, 3), 4);
  EXPECT_EQ(HarvestCell(4, 3), 0);
  EXPECT_FALSE(TileFlags[TileAt(4, 3)] & kTileBlocksGround);
  EXPECT_EQ(TileKind[TileAt(4, 3)] == kGold && TileMask[TileAt(4, 3)] == 0, true);
  EXPECT_EQ(LLock[Cell(4, 3)], 0);
  EXPECT_EQ(LMap[Cell(4, 3)], 0);
  EXPECT_EQ(CellLocks[0 * 64 + 1], locks - 1);
  for (int x = 1; x <= 7; x++)
    for (int y = 1; y <= 5; y++)
      if (LMap[Cell(x, y)] == 0) {
        EXPECT_EQ(RegionAt(x, y), RegionAt(1, 1)) << x << "," << y;
      }
  EXPECT_EQ(BlockRegionAt(4, 3), kNoRegion);
  // The rock and the grass round the mine keep their tiles and locks.
  EXPECT_EQ(TileAt(4, 2), kRockTile);
  EXPECT_EQ(TileAt(4, 4), kRockTile);
  EXPECT_EQ(LLock[Cell(4, 4)], 1);
  EXPECT_EQ(TileAt(3, 3), kGrassTile);
}

TEST_F(NatureTest, AnEmptiedCellUnderAUnitKeepsItsLockAndCountsOnlyRealChanges) {
  MakeMap(8, 8, {{4, 4, GoldTile(15)}});
  for (auto [x, y] : {std::pair{4, 4}, {5, 4}, {4, 5}, {5, 5}}) Amount(x, y) = 1;
  MonsterType type = unitfix::GroundType(10, 2);
  unitfix::SetNation(0, {&type});
  Unit& u = UnitStore[3];
  u = Unit{};
  u.OID = 3;
  u.x = u.y = 4;
  UnitTable[3] = &u;
  MaxObj = 4;
  UnitMap[Cell(4, 4)] = 3;
  const uint8_t locks = CellLocks[1 * 64 + 1];
  EXPECT_EQ(HarvestCell(4, 4), 4);
  EXPECT_EQ(LLock[Cell(4, 4)], 1) << "the unit still stands there";
  EXPECT_EQ(LMap[Cell(4, 4)], 0);
  EXPECT_EQ(CellLocks[1 * 64 + 1], locks);

  // A cell already free in LLock is not counted down again.
  MakeMap(8, 8, {{4, 4, GoldTile(15)}});
  for (auto [x, y] : {std::pair{4, 4}, {5, 4}, {4, 5}, {5, 5}}) Amount(x, y) = 1;
  LLock[Cell(4, 4)] = 0;
  DecCellLocks(4, 4);
  const uint8_t freed = CellLocks[1 * 64 + 1];
  EXPECT_EQ(HarvestCell(4, 4), 4);
  EXPECT_EQ(CellLocks[1 * 64 + 1], freed);
}

TEST_F(NatureTest, NearestResourceWalksRingsOfVerticesAndNeedsTheWorkersRegion) {
  // A forest cell at (10, 6) (all four corners wood) north of a worker on
  // (10, 10); a second one at (14, 10) farther round the rings.
  MakeMap(24, 20, {{10, 6, tiles::kForest.first}, {16, 10, tiles::kForest.first}});
  const uint8_t land = RegionAt(10, 10);
  int x = 10, y = 10;
  ASSERT_TRUE(FindNearestResource(x, y, 120, kWood, land));
  // Vertex (10, 7) is met first (ring 3's top edge, left to right); of the
  // cells round it the one on the worker's side is (10, 7), whose first free
  // neighbour (north is the forest) is east of it.
  EXPECT_EQ(x, 11);
  EXPECT_EQ(y, 7);

  // Not within the rings, or not reachable from the worker's region.
  x = 10, y = 10;
  EXPECT_FALSE(FindNearestResource(x, y, 1, kWood, land));
  x = 10, y = 10;
  EXPECT_FALSE(FindNearestResource(x, y, 120, kWood, static_cast<uint8_t>(land + 1)));
  x = 10, y = 10;
  EXPECT_FALSE(FindNearestResource(x, y, 120, kGold, land));
  x = 0, y = 10;
  EXPECT_FALSE(FindNearestResource(x, y, 120, kWood, land));
}

TEST_F(NatureTest, NearestResourceTakesTheEdgesOfARingInTheirOrder) {
  // Two forest cells met in the same ring of a worker on (50, 50), on the
  // two edges named: the one walked first wins, and the worker is sent to
  // its side. Last, a search from the last column of a map of the widest
  // kind (a click there), whose rings grow only westwards, for the land west
  // of the forest.
  struct Case {
    const char* edges;
    int mapW, wx, wy, rx;  // rx: the column whose region is searched
    std::vector<std::tuple<int, int, uint8_t>> forests;
    int dx, dy;  // the side the worker is sent to
  } cases[] = {
      {"top before right", 100, 50, 50, 50, {{54, 50, 0}, {50, 46, 0}}, 0, -1},
      {"right before bottom", 100, 50, 50, 50, {{50, 54, 0}, {54, 50, 0}}, 1, 0},
      {"bottom before left", 100, 50, 50, 50, {{46, 50, 0}, {50, 54, 0}}, 0, 1},
      {"left, the last edge", 100, 50, 50, 50, {{46, 50, 0}}, -1, 0},
      {"from the last column", kMaxMapSize, kMaxMapSize, 100, 236, {{245, 100, 0}}, -1, 0},
  };
  for (Case& c : cases) {
    for (auto& f : c.forests) std::get<2>(f) = tiles::kForest.first;
    MakeMap(c.mapW, 120, c.forests);
    int x = c.wx, y = c.wy;
    ASSERT_TRUE(FindNearestResource(x, y, 120, kWood, RegionAt(c.rx, c.wy))) << c.edges;
    EXPECT_GT((x - c.wx) * c.dx + (y - c.wy) * c.dy, 1) << c.edges << ": sent to " << x << "," << y;
  }
}

TEST_F(NatureTest, DeliveriesRaiseTheStockAndPutTaxAsideFromGold) {
  Nation& nat = Nations[2];
  nat.NatNum = 2;
  nat.TaxPercent = 16384;
  nat.TaxStock = 0;
  ResStock[2][kGold] = 1000;
  EXPECT_EQ(nat.AddResource(kGold, 100), 1100);
  EXPECT_EQ(nat.TaxStock, 50);
  EXPECT_EQ(nat.AddResource(kWood, 100), ResStock[2][kWood]);
  EXPECT_EQ(nat.TaxStock, 50) << "only gold is taxed";
  // Large deliveries do not overflow the product.
  nat.TaxPercent = 32767;
  nat.AddResource(kGold, 1000000);
  EXPECT_EQ(nat.TaxStock, 50 + 999969);
  EXPECT_EQ(nat.AddResource(9, 5), 0) << "no such kind";

  EXPECT_TRUE(HaveResource(2, kGold, 1100));
  EXPECT_FALSE(HaveResource(2, kOil, 1));
  ResStock[5][kGold] = 0;
  EXPECT_TRUE(HaveResource(5, kNoResKind, 65535)) << "an empty cost slot";
  EXPECT_FALSE(HaveResource(8, kGold, 0));
  EXPECT_FALSE(HaveResource(2, 9, 0));
}

// Gold and wood of the local nation, one line each from the view's top at
// 200 pixels from the screen's right edge; oil is not listed.
TEST_F(NatureTest, ResourcePanelListsTheLocalNationsGoldAndWood) {
  textscreen::Open();
  if (HasFatalFailure()) return;
  const auto image = textscreen::Image;
  const auto clear = textscreen::Clear;
  smapy = 20;
  LocalNation = 3;
  ResStock[3][kGold] = 1234;
  ResStock[3][kWood] = 56;
  ResStock[3][kOil] = 789;
  clear();
  DrawResourcePanel();
  const std::vector<uint8_t> panel = image();
  clear();
  DrawFontText(824, 20, "Золото : 1234", &Font16dr1);
  DrawFontText(824, 36, "Лес : 56", &Font16dr1);
  EXPECT_EQ(panel, image());
  EXPECT_NE(panel, std::vector<uint8_t>(panel.size(), 0));

  // Kept for a look at the lines.
  const std::filesystem::path out = std::filesystem::path(GAME_FAIL_PNG_DIR).parent_path() / "test-artifacts";
  std::filesystem::create_directories(out);
  uint8_t grey[256][3];
  for (int c = 0; c < 256; c++) grey[c][0] = grey[c][1] = grey[c][2] = c ? 255 : 0;
  EXPECT_TRUE(harness::WritePng((out / "resource_panel.png").string(), DrawBase + 10 * ImagePitch + 800, 224, 50,
                                ImagePitch, grey));

  // A kind the file did not define takes no line.
  ResourceKind[kGold].Defined = 0;
  clear();
  DrawResourcePanel();
  const std::vector<uint8_t> woodOnly = image();
  clear();
  DrawFontText(824, 20, "Лес : 56", &Font16dr1);
  EXPECT_EQ(woodOnly, image());
}

TEST_F(NatureTest, StocksCornersAndRegionsAreInTheDigest) {
  MakeMap(10, 10, {{4, 4, GoldTile(15)}});
  struct Change {
    const char* what;
    std::function<void()> apply;
  } changes[] = {
      {"a stock", [] { ResStock[7][kWood]++; }},
      {"a bonus", [] { ResBonus[0][kGold]++; }},
      {"a tax stock", [] { Nations[6].TaxStock++; }},
      {"a corner's amount", [] { CornerAmount[4 * kMapSide + 4]--; }},
      {"a corner's kind", [] { CornerKind[9 * kMapSide + 9] = kWood; }},
      {"a region id", [] { RegionMap[2 * kMapSide + 2]++; }},
      {"a resource cell's region", [] { BlockRegionMap[4 * kMapSide + 4]++; }},
  };
  for (const Change& c : changes) {
    const uint64_t before = StateDigest();
    c.apply();
    EXPECT_NE(StateDigest(), before) << c.what;
  }
}

}  // namespace
