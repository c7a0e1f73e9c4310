// The computer opponent's building sites: the block scorers, the site
// search and its city area, the neighbour flags, idle workers, oil spots
// and ports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ai/city.h"
#include "ai/sites.h"
#include "engine/random.h"
#include "map/layers.h"
#include "map/regions.h"
#include "tests/harness/unit_fixture.h"
#include "units/orders.h"
#include "units/seawork.h"
#include "units/unit.h"

namespace {

class SitesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unitfix::MakeMap(64, 64);
    unitfix::ResetUnits();
    unitfix::FillRandom();
    ResetOrderPools();
    std::memset(InfluenceMap, 0, sizeof InfluenceMap);
    std::memset(ResMap, 0, sizeof ResMap);
  }
  // A block with an own building near it and the given influence.
  static void MarkBlock(int bx, int by, uint8_t influence, uint16_t flags = 0x01) {
    SetBlockFlags(0, bx * 4, by * 4, flags);
    InfluenceMap[by * 64 + bx] = influence;
  }
  // A unit of nation 0 and kind on the cell, in UnitMap and KindCount.
  static Unit& Worker(int slot, int x, int y, uint8_t kind = 0) {
    Unit& u = unitfix::PutUnit(slot, 0, x, y);
    u.UnitKind = kind;
    UnitMap[y * kMapSide + x] = u.OID;
    (*KindCounter(0, static_cast<uint8_t>(x), static_cast<uint8_t>(y), kind))++;
    return u;
  }
};

TEST_F(SitesTest, ScoreSiteNearAlignsToTheBlockAndRejects) {
  MarkBlock(5, 5, 7);
  MarkBlock(2, 5, 7);   // sx = 8: too near the map's left edge
  MarkBlock(14, 5, 7);  // 56 + 2 >= 64 - 8: too near its right edge
  MarkBlock(5, 8, 0);   // flags but no influence
  MarkBlock(8, 8, 0, 0x8000);  // the centre alone counts 1
  SetBlockFlags(0, 40, 20, 0);  // influence but no flags
  InfluenceMap[5 * 64 + 10] = 9;
  LMap[22 * kMapSide + 24] = 1;  // inside the ring of block (6, 5)
  MarkBlock(6, 5, 7);
  const struct {
    int x, y, w, h;
    int wantX, wantY, value;  // value -1: rejected
  } cases[] = {
      {21, 22, 2, 2, 20, 20, 7}, {20, 20, 3, 3, 20, 20, 7}, {23, 21, 1, 1, 21, 21, 7},
      {9, 21, 2, 2, 9, 21, -1},  {56, 20, 2, 2, 56, 20, -1}, {20, 32, 2, 2, 20, 32, -1},
      {33, 33, 2, 2, 32, 32, 1}, {40, 20, 2, 2, 40, 20, -1}, {25, 21, 2, 2, 25, 21, -1},
  };
  for (const auto& c : cases) {
    int x = c.x, y = c.y;
    const int score = ScoreSiteNear(x, y, c.w, c.h, 0);
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    if (c.value < 0) {
      EXPECT_EQ(score, -1);
      EXPECT_EQ(x, c.x);
      continue;
    }
    EXPECT_EQ(score >> 8, c.value);
    EXPECT_EQ(x, c.wantX);
    EXPECT_EQ(y, c.wantY);
  }
}

TEST_F(SitesTest, ScoreSiteEdgeTakesOnlyTheTownsEdge) {
  for (int bx = 4; bx <= 6; bx++)
    for (int by = 4; by <= 6; by++) InfluenceMap[by * 64 + bx] = 3;
  auto score = [](int x, int y) {
    const int s = ScoreSiteEdge(x, y, 1, 1, 0);
    return s;
  };
  EXPECT_EQ(score(20, 20), -1);  // the middle block: influence all round
  int x = 16, y = 20;
  const int edge = ScoreSiteEdge(x, y, 1, 1, 0);
  EXPECT_GE(edge, 101000);
  EXPECT_LE(edge, 101255);
  EXPECT_EQ(x, 17);
  EXPECT_EQ(y, 21);
  EXPECT_EQ(score(28, 20), -1);  // no influence
  InfluenceMap[1 * 64 + 1] = 3;
  EXPECT_EQ(score(4, 4), -1);  // block column 1
}

TEST_F(SitesTest, SetBlockFlagsAtTheFirstAndLastColumns) {
  SetBlockFlags(0, 4, 36, 0x8000);  // kept: flags are only added
  SetBlockFlags(0 * 4 + 2, 10 * 4 + 1, 0);
  SetBlockFlags(63 * 4 + 3, 10 * 4, 0);
  const struct {
    int bx, by;
    uint16_t flags;
  } want[] = {
      {0, 9, 0x10},          {1, 9, 0x20 | 0x8000}, {1, 10, 0x40},  {0, 11, 0x01},  {1, 11, 0x80},
      {2, 10, 0x800},        {0, 8, 0x400},         {0, 12, 0x100}, {62, 9, 0x08},  {63, 9, 0x10},
      {62, 10, 0x04},        {61, 10, 0x200},       {63, 11, 0x01}, {62, 11, 0x02}, {63, 8, 0x400},
      {63, 12, 0x100},       {0, 10, 0},            {63, 10, 0},    {2, 9, 0},      {61, 9, 0},
  };
  for (const auto& w : want) {
    EXPECT_EQ(BlockFlags(0, w.bx * 4, w.by * 4), w.flags) << w.bx << "," << w.by;
  }
  for (int b = 0; b < 64 * 64; b++) {
    const int bx = b % 64, by = b / 64;
    const bool listed = std::any_of(std::begin(want), std::end(want),
                                    [&](const auto& w) { return w.bx == bx && w.by == by; });
    if (!listed) {
      EXPECT_EQ(BlockFlags(0, bx * 4, by * 4), 0) << bx << "," << by;
    }
  }
  // The top row and the block two above it exist only inside the grid.
  SetBlockFlags(8, 2, 0);
  EXPECT_EQ(BlockFlags(0, 8, 4), 0x01);
  EXPECT_EQ(BlockFlags(0, 8, 8), 0x100);
}

TEST_F(SitesTest, FindBuildSiteTakesTheBestBlockOrWidensTheArea) {
  City& c = Cities[0];
  c.InitCity(30, 30, 0);  // centre block (7, 7), area (7, 7)-(9, 9)
  int x = 0, y = 0;
  ASSERT_TRUE(c.FindBuildSite(x, y, 2, 2, 0));
  EXPECT_EQ(x, 28);
  EXPECT_EQ(y, 28);
  EXPECT_EQ(c.AreaX0, 6);
  EXPECT_EQ(c.AreaY0, 6);
  EXPECT_EQ(c.AreaX1, 9);
  EXPECT_EQ(c.AreaY1, 9);

  std::memset(LMap, 1, sizeof LMap);
  for (int k = 0; k < 12; k++) EXPECT_FALSE(c.FindBuildSite(x, y, 2, 2, 0));
  EXPECT_EQ(c.AreaX0, 0);
  EXPECT_EQ(c.AreaY0, 0);
  EXPECT_EQ(c.AreaX1, 16);  // msx >> 2
  EXPECT_EQ(c.AreaY1, 16);
  EXPECT_FALSE(c.FindBuildSite(x, y, 2, 2, 5));
}

// The search passes over the blocks its scorers would turn down: towns of
// a few buildings, one without any (its centre block alone scores), the
// centre away from the town, rocks on the sites; every kind and size finds
// the site, widens the area and draws as scoring every block does.
TEST_F(SitesTest, FindBuildSiteFindsWhatScoringEveryBlockFinds) {
  const SiteScorer nearEvery = [](int& x, int& y, int w, int h, uint8_t n) { return ScoreSiteNear(x, y, w, h, n); };
  const SiteScorer edgeEvery = [](int& x, int& y, int w, int h, uint8_t n) { return ScoreSiteEdge(x, y, w, h, n); };
  uint32_t seed = 12345;
  auto next = [&](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
  };
  for (int town = 0; town < 24; town++) {
    unitfix::MakeMap(128, 128);
    unitfix::ResetUnits();
    City& c = Cities[0];
    c.InitCity(16 + next(96), 16 + next(96), 0);
    const int buildings = town % 6;
    const int tx = 12 + next(100), ty = 12 + next(100);
    for (int b = 0; b < buildings; b++) {
      const int x = std::clamp(tx + next(25) - 12, 1, 126), y = std::clamp(ty + next(25) - 12, 1, 126);
      Unit& u = unitfix::PutUnit(1 + b, 0, x, y);
      u.UnitKind = static_cast<uint8_t>(3 + next(2));
      SetBlockFlags(x, y, 0);
    }
    for (int r = 0; r < 400; r++) LMap[(1 + next(126)) * kMapSide + 1 + next(126)] = 1;
    for (int kind = 0; kind < 5; kind++)
      for (int size = 1; size <= 3; size++) {
        SCOPED_TRACE(testing::Message() << "town " << town << " kind " << kind << " size " << size);
        City fast = c, every = c;
        for (SiteScorer& s : every.Scorers) s = s == ScoreSiteNear ? nearEvery : edgeEvery;
        const uint16_t drawsFrom = static_cast<uint16_t>(next(kRandTableSize));
        int fx = 0, fy = 0, ex = 0, ey = 0;
        RandIndex = drawsFrom;
        const bool found = fast.FindBuildSite(fx, fy, size, size, kind);
        const uint16_t fastDraws = RandIndex;
        RandIndex = drawsFrom;
        EXPECT_EQ(found, every.FindBuildSite(ex, ey, size, size, kind));
        EXPECT_EQ(fastDraws, RandIndex);
        EXPECT_EQ(fx, ex);
        EXPECT_EQ(fy, ey);
        EXPECT_EQ(fast.AreaX0, every.AreaX0);
        EXPECT_EQ(fast.AreaY0, every.AreaY0);
        EXPECT_EQ(fast.AreaX1, every.AreaX1);
        EXPECT_EQ(fast.AreaY1, every.AreaY1);
      }
  }
}

TEST_F(SitesTest, FindIdleWorkerTakesTheNearestRingAndSkipsBuilders) {
  Worker(1, 40, 40);                 // three blocks away
  Unit& builder = Worker(2, 22, 21);  // one block away, building
  builder.LocalOrder = NewOrder();
  OrderAt(builder.LocalOrder).OrderType = 89;
  Worker(3, 30, 30, 2);  // a warrior is no worker
  Worker(4, 26, 20, 6);  // a sea worker
  EXPECT_EQ(FindIdleWorker(18, 18, 0), 1);
  EXPECT_EQ(FindIdleWorker(18, 18, 1), kNoUnit);
  EXPECT_EQ(FindIdleSeaWorker(18, 18, 0), 4);
  OrderAt(builder.LocalOrder).OrderType = 3;
  EXPECT_EQ(FindIdleWorker(18, 18, 0), 2);
  // 32 rings at most, clamped to the grid.
  EXPECT_EQ(FindIdleWorker(150, 150, 0), 1);
  EXPECT_EQ(FindIdleWorker(255, 255, 0), kNoUnit);
}

TEST_F(SitesTest, FindOilSiteSkipsASpotUnderAShip) {
  std::memset(WLock, 0, sizeof WLock);
  ResMap[10 * 128 + 10] = 500;  // the start spot
  ResMap[10 * 128 + 12] = 500;  // two grid steps away
  WLock[20 * kMapSide + 20] = 1;  // a ship on the start spot's cell
  int x = 20, y = 20;
  ASSERT_TRUE(FindOilSite(x, y, 8));
  EXPECT_EQ(x, 23);
  EXPECT_EQ(y, 19);
  x = 20, y = 20;
  EXPECT_FALSE(FindOilSite(x, y, 4));  // ring side 2 only
  EXPECT_EQ(x, 20);
  // Spots outside the map's oil grid are never read.
  ResMap[1 * 128 + 1] = 500;
  x = 2, y = 2;
  EXPECT_FALSE(FindOilSite(x, y, 3));
  x = 0, y = 0;
  ASSERT_TRUE(FindOilSite(x, y, 300));
  EXPECT_EQ(x, 23);
}

}  // namespace
