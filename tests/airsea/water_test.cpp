// Ships on the water grid: the water layers, the ship asks and their
// resolution, the ship step, and paths on the two-cell grid.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/harness/call_trace.h"
#include "airsea/water.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"
#include "tests/harness/order_fixture.h"
#include "tests/harness/unit_fixture.h"
#include "units/asks.h"
#include "units/motion.h"
#include "units/orders.h"
#include "units/pathfind.h"

namespace {

using unitfix::kRock;
using unitfix::kSea;

// Builds open water with Sea, blocks cells with Land and puts ships on anchors with Ship. The
// tests then run the ask cycle in a fixed order: ClearAsks empties the queue, ShipMakeAsk or a
// path call queues steps, and MoveShips grants or refuses them. Ships stand on even cells and move
// two cells at a time.
class Water : public harness::GameTest {
 protected:
  MonsterType* type = nullptr;
  void SetUp() override {
    harness::GameTest::SetUp();
    Sea(40, 30);
    unitfix::ResetUnits();
    unitfix::FillRandom();
    ResetOrderPools();
    ClearAsks();
    type = &fixture::MakeType({{2, 0, 0}, {4, 1, 0}});
    calls::StartRecording();
  }
  void TearDown() override {
    // The recording flag is shared, so left on it would carry over into the next test.
    calls::Recording = false;
    harness::GameTest::TearDown();
  }
  // A w by h map of open water with its water layers.
  static void Sea(int w, int h) {
    // The tiles must be in place first, because the lock layers are derived from them.
    unitfix::MakeMap(w, h);
    for (int x = 1; x <= w; x++)
      for (int y = 1; y <= h; y++) unitfix::SetTile(x, y, kSea);
    EmptyLockLayers();
    LockTerrain();
    InitWaterLocks();
  }
  // Blocks the cells from (x0, y0) to (x1, y1), corners included. The layers were already built by
  // Sea, so WLock and WMap are written here along with the tile; call it after Sea, which starts
  // the map afresh.
  static void Land(int x0, int y0, int x1, int y1) {
    for (int x = x0; x <= x1; x++)
      for (int y = y0; y <= y1; y++) {
        unitfix::SetTile(x, y, kRock);
        WLock[y * kMapSide + x] = WMap[y * kMapSide + x] = 1;
      }
  }
  // The anchor is locked in WLock but not in WMap, so a living ship blocks others while WMap still
  // shows open water under it.
  Unit& Ship(uint16_t oid, int x, int y) {
    Unit& u = fixture::PlaceUnit(oid, *type, static_cast<uint8_t>(x), static_cast<uint8_t>(y));
    u.Layer = 1;
    u.IsShip = true;
    UnitMap[y * kMapSide + x] = oid;
    WLock[y * kMapSide + x] = 1;
    u.MoveAnim = 1;
    u.IdleAnim = 0;
    return u;
  }
  static uint8_t W(int x, int y) { return WLock[y * kMapSide + x]; }
};

TEST_F(Water, TheWaterLayersCoverTheMapWithATwoCellRing) {
  struct Case {
    int w, h;
  };
  for (const Case c : {Case{30, 20}, Case{20, 31}, Case{254, 254}}) {
    Sea(c.w, c.h);
    unitfix::SetTile(3, 4, kRock);
    // Zeroed so that the values checked below can come only from InitWaterLocks and not from the
    // earlier Sea call.
    std::memset(WLock, 0, sizeof WLock);
    std::memset(WMap, 0, sizeof WMap);
    InitWaterLocks();
    EXPECT_EQ(W(3, 4), 1) << c.w;
    EXPECT_EQ(WMap[4 * kMapSide + 3], 1) << c.w;
    EXPECT_EQ(W(4, 4), 0) << c.w;
    EXPECT_EQ(W(c.w, c.h), 0) << c.w;
    for (int y = 0; y <= c.h + 1; y++) {
      EXPECT_EQ(W(0, y), 2) << c.w << " row " << y;
      EXPECT_EQ(W(c.w + 1, y), 2) << c.w;
      // On the map 254 wide, column w + 2 is 256, which would index column 0 of the next row.
      if (c.w + 2 < kMapSide) {
        EXPECT_EQ(W(c.w + 2, y), 2) << c.w;
      }
    }
    for (int x = 0; x <= c.w; x++) {
      EXPECT_EQ(W(x, 0), 2) << c.w;
      EXPECT_EQ(W(x, c.h + 1), 2) << c.w;
      EXPECT_EQ(WLock[(c.h + 2) * kMapSide + x], 2) << c.w;  // row 256 on the largest map: the spare row
    }
  }
}

// Each case: ships on anchors with the grid steps they ask, and which are
// granted.
TEST_F(Water, ShipAsksAreResolvedOnTheTwoCellGrid) {
  // dx and dy count grid steps of two cells, while x and y are cells.
  struct ShipAsk {
    int x, y, dx, dy;
    bool granted;
  };
  // The order of the ships is the order of their asks. In the claimant case both want (12, 12),
  // from (10, 10) and (14, 10), and the earlier ask gets it.
  struct Case {
    const char* what;
    std::vector<ShipAsk> ships;
  } cases[] = {
      {"a free step", {{10, 10, 1, 0, true}}},
      {"a head-on swap is refused on both sides", {{10, 10, 1, 0, false}, {12, 10, -1, 0, false}}},
      {"a follower into the anchor being left", {{12, 10, 1, 0, true}, {10, 10, 1, 0, true}}},
      {"the follower of a refused leader", {{20, 10, 1, 0, false}, {18, 10, 1, 0, false}}},
      {"the first claimant wins", {{10, 10, 1, 1, true}, {14, 10, -1, 1, false}}},
      {"land in the way", {{6, 6, 0, -1, false}}},
  };
  for (const Case& c : cases) {
    Sea(40, 30);
    Land(22, 10, 22, 10);  // past the leader of the refused pair
    Land(6, 4, 6, 4);
    unitfix::ResetUnits();
    ClearAsks();
    std::vector<Unit*> us;
    for (size_t i = 0; i < c.ships.size(); i++) {
      const ShipAsk& a = c.ships[i];
      us.push_back(&Ship(static_cast<uint16_t>(i + 1), a.x, a.y));
    }
    for (size_t i = 0; i < c.ships.size(); i++) {
      const ShipAsk& a = c.ships[i];
      // Making an ask succeeds even for a step that will be refused; the decision falls in
      // MoveShips.
      ASSERT_TRUE(ShipMakeAsk(us[i]->OID, a.x, a.y, a.dx, a.dy)) << c.what;
    }
    MoveShips();
    for (size_t i = 0; i < c.ships.size(); i++) {
      const ShipAsk& a = c.ships[i];
      const Unit& u = *us[i];
      const int wx = a.granted ? a.x + 2 * a.dx : a.x, wy = a.granted ? a.y + 2 * a.dy : a.y;
      EXPECT_EQ(std::pair(int(u.x), int(u.y)), std::pair(wx, wy)) << c.what << ", ship " << i;
      EXPECT_EQ(UnitMap[wy * kMapSide + wx], u.OID) << c.what;
      EXPECT_EQ(W(wx, wy), 1) << c.what << ": the anchor it stands on is locked";
      if (a.granted) {
        // The unit's cell changes at once while its sprite starts from the old anchor. SubX counts
        // 32 to a cell, so a step with dx = 1 starts at -64, two cells back.
        EXPECT_EQ(u.SubX, -64 * a.dx) << c.what;
        EXPECT_TRUE(u.Sliding) << c.what;
      } else {
        EXPECT_TRUE(u.StepRefused) << c.what;
      }
    }
  }
}

TEST_F(Water, TheSharedStampWrapsToOneWithAClearMap) {
  Unit& u = Ship(1, 10, 10);
  // The last value before the wrap. The restarted stamp is 1, which would match old marks of 1, so
  // the map has to be cleared along with it.
  AskStamp = 65535;
  AskStampMap[10 * kMapSide + 14] = 1;  // left from long ago: must not read as being left now
  ClearAsks();
  ShipMakeAsk(u.OID, 10, 10, 1, 0);
  MoveShips();
  EXPECT_EQ(AskStamp, 1);
  EXPECT_EQ(u.x, 12);
  EXPECT_EQ(AskStampMap[10 * kMapSide + 14], 0);
}

TEST_F(Water, AFreeNeighbourIsAStepAtOnceWithoutAProgram) {
  Unit& u = Ship(1, 10, 10);
  ClearAsks();
  ShipLinePath(u, 31, 17);  // rounded to (30, 16)
  EXPECT_EQ(u.Motion, kNoBlock);
  ASSERT_EQ(NAsks, 1);
  // The queued ask is in cells, so one diagonal grid step reads (2, 2).
  EXPECT_EQ(std::pair(int(Asks[0].dx), int(Asks[0].dy)), std::pair(2, 2));
  EXPECT_EQ(fixture::UsedBlocks(), 0);
  // Its own anchor: nothing.
  ClearAsks();
  // (11, 11) rounds down to (10, 10), where the ship already stands.
  ShipLinePath(u, 11, 11);
  EXPECT_EQ(NAsks, 0);
}

TEST_F(Water, ABlockedShipAsksTheBlockerToStepAsideFromItsSecondRefusal) {
  Unit& u = Ship(1, 10, 10);
  Unit& blocker = Ship(2, 12, 10);
  blocker.IdleTicks = 3;  // idle long enough to make way
  for (int cycle = 1; cycle <= 3; cycle++) {
    calls::StartRecording();
    ClearAsks();
    ShipMakeAsk(u.OID, 10, 10, 1, 0);
    MoveShips();
    // The order carries the asking ship's facing in byte 11.
    const bool asked = blocker.LocalOrder != kNoOrder && OrderAt(blocker.LocalOrder).OrderType == OT_StepAside &&
                       OrderAt(blocker.LocalOrder).Byte(11) == u.Facing;
    EXPECT_EQ(asked, cycle >= 2) << "cycle " << cycle;
    EXPECT_EQ(fixture::UsedOrders(), cycle >= 2 ? 1 : 0) << "one step-aside order, not one per refusal";
    EXPECT_EQ(u.IdleTicks, cycle);
  }
  // Into land, not a ship: the program is dropped so the order plans again.
  Land(10, 8, 10, 8);
  // Without a program to begin with, the kNoBlock check below would prove nothing.
  fixture::GiveProgram(u, 1);
  ClearAsks();
  ShipMakeAsk(u.OID, 10, 10, 0, -1);
  MoveShips();
  EXPECT_EQ(u.Motion, kNoBlock);
}

TEST_F(Water, AShipCrossesTheSeaRoundAnIslandOnEvenCells) {
  // The island covers the anchors at x = 16 and 18 on row 12, so the straight way from (4, 12) to
  // (30, 12) is closed.
  Land(15, 4, 18, 22);
  Unit& u = Ship(1, 4, 12);
  std::set<std::pair<int, int>> stood;
  int arrived = -1;
  for (int t = 0; t < 3000 && arrived < 0; t++) {
    ClearAsks();
    GameTickNo++;
    // The order's part: plan whenever the ship stands without a program.
    if (u.Motion == kNoBlock && u.AnimTick == 0) ShipGoTo(u, 30, 12);
    // ProcessShip may queue an ask that MoveShips settles in the same tick, so ClearAsks has to
    // come before both.
    ProcessShip(&u);
    MoveShips();
    stood.insert({u.x, u.y});
    if (u.x == 30 && u.y == 12) arrived = t;
  }
  EXPECT_GE(arrived, 0) << "at " << int(u.x) << "," << int(u.y);
  for (auto [x, y] : stood) {
    EXPECT_EQ(x % 2, 0) << x << "," << y;
    EXPECT_EQ(y % 2, 0) << x << "," << y;
    EXPECT_EQ(WMap[y * kMapSide + x], 0) << x << "," << y;
  }
  EXPECT_EQ(UnitMap[12 * kMapSide + 30], u.OID);
  EXPECT_EQ(UnitMap[12 * kMapSide + 4], kNoUnit);
  EXPECT_EQ(plat::AssertCount(), 0);
}

TEST_F(Water, ADeadShipClearsItsAnchorAfterItsLastCycle) {
  Unit& u = Ship(1, 10, 10);
  u.Dead = true;
  u.AnimSpeed = 1;
  CorpseMap[10 * kMapSide + 10] = u.OID;
  WMap[10 * kMapSide + 10] = 1;
  // The loop stops once the slot is empty, so ProcessShip is not called on a removed unit; 500
  // ticks bound a failure.
  for (int t = 0; t < 500 && UnitTable[1]; t++) ProcessShip(&u);
  EXPECT_EQ(UnitTable[1], nullptr);
  EXPECT_EQ(W(10, 10), 0);
  EXPECT_EQ(WMap[10 * kMapSide + 10], 0);
  EXPECT_EQ(CorpseMap[10 * kMapSide + 10], 0xFFFF);
  // Units of other layers are not ships' business.
  Unit& g = fixture::PlaceUnit(2, *type, 5, 5);
  const uint8_t tick = g.AnimTick;
  ProcessShip(&g);
  EXPECT_EQ(g.AnimTick, tick);
}

TEST_F(Water, ShipNeighboursAndTheZoneWall) {
  Land(12, 8, 12, 8);  // the NE neighbour of (10, 10)
  ShipGetNeighbours(10, 10);
  EXPECT_EQ(ShipNeighbourBuf[1], 1);
  // Index 9 repeats index 1, eight places on, so the circle of neighbours can be read past its
  // end.
  EXPECT_EQ(ShipNeighbourBuf[9], 1);
  EXPECT_EQ(ShipNeighbourBuf[0], 0);
  // Saved before the wall goes up, so that the restore can tell real land from temporary locks.
  ShipSaveNeighbours(10, 10);
  // The zone runs from (10, 6) to (20, 10). Neighbours at x = 8 or y = 12 lie outside and get
  // locked, while (10, 8) is inside and stays open.
  ShipWallZone(10, 10, 10, 6, 20, 10);  // on the west and the south edge
  for (auto [x, y] : {std::pair{8, 8}, {8, 10}, {8, 12}, {10, 12}, {12, 12}}) EXPECT_EQ(W(x, y), 1) << x << "," << y;
  EXPECT_EQ(W(10, 8), 0);
  ShipRestoreNeighbours(10, 10);
  EXPECT_EQ(W(8, 10), 0);
  // Land before the wall, so it is still locked after the restore.
  EXPECT_EQ(W(12, 8), 1);
}

}  // namespace
