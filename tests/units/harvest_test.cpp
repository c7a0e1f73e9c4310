// Harvesting: the order and its refusals, the choice of a depot, a rally
// point's reaction, and workers gathering on a kit map, end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/harness/call_trace.h"
#include "engine/random.h"
#include "engine/sound.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "map/regions.h"
#include "tests/harness/harness.h"
#include "tests/harness/order_fixture.h"
#include "tests/harness/play_fixture.h"
#include "tests/harness/unit_fixture.h"
#include "tools/datakit/tiles.h"
#include "tools/datakit/types.h"
#include "units/create.h"
#include "units/harvest.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/orders.h"
#include "units/unit.h"

namespace {

// ---- The order, the depot choice and the rally reaction, on hand-made units ----

class HarvestOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    unitfix::MakeMap(64, 64);
    unitfix::ResetUnits();
    unitfix::FillRandom();
    ResetOrderPools();
    type = &fixture::MakeType({{2, 0, 0}, {4, 1, 0}, {3, 2, 0}});
    std::memset(CornerKind, 0, sizeof CornerKind);
    std::memset(CornerAmount, 0, sizeof CornerAmount);
    calls::StartRecording();
  }
  void TearDown() override { calls::Recording = false; }

  Unit& Worker(uint16_t oid, int x, int y) {
    Unit& u = fixture::PlaceUnit(oid, *type, static_cast<uint8_t>(x), static_cast<uint8_t>(y));
    u.Worker = true;
    u.WorkTarget = 0xFFFF;
    return u;
  }
  // A finished depot of the nation taking the kinds of the mask (bit 1
  // gold, bit 2 wood).
  Unit& Depot(uint16_t oid, int x, int y, uint8_t flags, uint8_t nation = 0) {
    Unit& d = fixture::PlaceUnit(oid, *type, static_cast<uint8_t>(x), static_cast<uint8_t>(y));
    d.capBuilding = true;
    d.Mobile = false;
    d.SizeX = d.SizeY = 3;
    d.DepotFlags = flags;
    NoteDepot(d);
    d.NNum = d.Owner = nation;
    return d;
  }
  static const Order& Running(const Unit& u) { return OrderAt(u.LocalOrder); }

  MonsterType* type = nullptr;
};

TEST_F(HarvestOrder, RefusalsAndTheOrdersParameters) {
  struct Case {
    const char* what;
    std::function<void(Unit&)> setup;
    int kind, priority;
    bool taken;
  } cases[] = {
      {"gold", [](Unit&) {}, kGold, 16, true},
      {"wood at priority 0", [](Unit&) {}, kWood, 0, true},
      {"no worker", [](Unit& u) { u.Worker = false; }, kGold, 16, false},
      {"a building", [](Unit& u) { u.capBuilding = true; }, kGold, 16, false},
      {"below the running priority", [](Unit& u) { u.OrderPrio = 17; }, kGold, 16, false},
      {"no kind", [](Unit&) {}, 0, 16, false},
      {"oil is the tankers'", [](Unit&) {}, kOil, 16, false},
      {"a kind from a bad command", [](Unit&) {}, 255, 16, false},
  };
  for (const Case& c : cases) {
    ResetOrderPools();
    Unit& u = Worker(1, 10, 10);
    c.setup(u);
    EXPECT_EQ(OrderHarvest(u, 20, 21, c.kind, c.priority), c.taken) << c.what;
    if (!c.taken) {
      EXPECT_EQ(u.LocalOrder, kNoOrder) << c.what;
      continue;
    }
    const Order& o = Running(u);
    EXPECT_EQ(o.OrderType, OT_Harvest);
    EXPECT_EQ(o.DoLink, H_HarvestLink);
    EXPECT_EQ(o.Byte(kHarvestAtX), 20);
    EXPECT_EQ(o.Byte(kHarvestAtY), 21);
    EXPECT_EQ(o.Byte(kHarvestKind), c.kind);
    EXPECT_EQ(u.OrderPrio, c.priority);
    EXPECT_EQ(u.Carried, c.kind);
    EXPECT_EQ(u.WorkState, 0);
  }
}

TEST_F(HarvestOrder, ALoadOfAnotherKindIsDroppedAndOneOfTheSameKept) {
  Unit& u = Worker(1, 10, 10);
  u.Carried = kGold;
  u.Charges = 7;
  u.WorkState = 1;
  ASSERT_TRUE(OrderHarvest(u, 20, 20, kGold, 16));
  EXPECT_EQ(u.Charges, 7);
  EXPECT_EQ(u.WorkState, 0);
  ASSERT_TRUE(OrderHarvest(u, 20, 20, kWood, 16));
  EXPECT_EQ(u.Charges, 0) << "seven gold do not become seven wood";
  // The orders were pushed in front of each other.
  EXPECT_EQ(OrderAt(Running(u).next).OrderType, OT_Harvest);
}

TEST_F(HarvestOrder, TheNearestLiveDepotOfTheNationForTheKind) {
  Unit& w = Worker(1, 30, 30);
  ASSERT_TRUE(OrderHarvest(w, 40, 40, kWood, 16));
  Depot(2, 20, 30, 2);        // gold only, 10 away
  Depot(3, 30, 42, 4);        // wood, 12 away
  Depot(4, 30, 17, 6);        // gold and wood, 13 away
  Depot(5, 33, 32, 4, 1);     // another nation's, 5 away
  Unit& dying = Depot(6, 31, 31, 4);
  dying.Dead = true;          // dying, 2 away
  EXPECT_EQ(FindDepot(w), 3);
  Depot(7, 18, 30, 4);        // 12 away as well: the first of equals stays
  EXPECT_EQ(FindDepot(w), 3);
  Unit& site = Depot(8, 36, 34, 4);
  site.BuildTotal = 10;       // still being built: it counts
  EXPECT_EQ(FindDepot(w), 8);
  OrderAt(w.LocalOrder).SetByte(kHarvestKind, kGold);
  EXPECT_EQ(FindDepot(w), 2);
  UnitTable[2] = nullptr;
  UnitTable[4] = nullptr;
  EXPECT_EQ(FindDepot(w), 0xFFFF);
}

TEST_F(HarvestOrder, DeliveryNextToAnyCellOfTheDepotAndNeverForAnEmptyLoad) {
  ResourceKind[kGold].LoadCapacity = 10;
  ResourceKind[kGold].DeliveryMultiplier = 10;
  ResourceKind[kGold].CarryIdleAnim = 9;
  ResourceKind[kGold].CarryMoveAnim = 10;
  ResStock[0][kGold] = 0;
  ResBonus[0][kGold] = 5;
  Nations[0].TaxPercent = 0;
  Depot(2, 20, 20, 2);  // cells 20..22 by 20..22
  Unit& w = Worker(1, 23, 24);
  ASSERT_TRUE(OrderHarvest(w, 40, 40, kGold, 16));
  w.WorkState = 1;
  w.Charges = 10;
  HarvestLink(w);  // finds the depot; two rows below its last one: walks
  EXPECT_EQ(w.WorkTarget, 2);
  EXPECT_EQ(ResStock[0][kGold], 0);
  EXPECT_EQ(w.IdleAnim, 9);
  EXPECT_EQ(w.MoveAnim, 10);
  FreeMotion(w);
  w.y = 23;  // diagonal to the depot's corner cell
  HarvestLink(w);
  EXPECT_EQ(ResStock[0][kGold], 10 * 10 + 5);
  EXPECT_EQ(w.Charges, 0);
  EXPECT_EQ(w.WorkState, 0);
  EXPECT_EQ(w.IdleAnim, 0);
  EXPECT_EQ(w.MoveAnim, 1);
  EXPECT_NE(w.LocalOrder, kNoOrder) << "the order stays for the next trip";

  // Carrying with nothing: no bonus either.
  w.WorkState = 1;
  HarvestLink(w);
  EXPECT_EQ(ResStock[0][kGold], 105);
}

TEST_F(HarvestOrder, WithoutADepotTheOrderEnds) {
  ResourceKind[kWood].LoadCapacity = 4;
  Unit& w = Worker(1, 10, 10);
  ASSERT_TRUE(OrderHarvest(w, 12, 10, kWood, 16));
  w.Engaged = true;
  w.Charges = 4;
  HarvestLink(w);
  EXPECT_EQ(w.LocalOrder, kNoOrder);
  EXPECT_FALSE(w.Engaged);
  EXPECT_EQ(w.WorkState, 1);

  // An order read back with a kind that lies on no tile ends too.
  ASSERT_TRUE(OrderHarvest(w, 12, 10, kWood, 16));
  OrderAt(w.LocalOrder).SetByte(kHarvestKind, 9);
  HarvestLink(w);
  EXPECT_EQ(w.LocalOrder, kNoOrder);
}

TEST_F(HarvestOrder, CuttingFacesTheCellTakesFromItsCornersAndHoldsTheCell) {
  ResourceKind[kWood].LoadCapacity = 10;
  Unit& w = Worker(1, 10, 10);
  type->TreeSound = 42;
  // Wood at the outer corners of the cell east of the worker.
  for (auto [x, y] : {std::pair{12, 10}, {12, 11}}) {
    CornerKind[y * kMapSide + x] = kWood;
    CornerAmount[y * kMapSide + x] = 9;
  }
  ASSERT_TRUE(OrderHarvest(w, 12, 10, kWood, 16));
  calls::SoundRequests.clear();
  HarvestLink(w);
  EXPECT_EQ(w.Facing, 2) << "east";
  EXPECT_EQ(w.Charges, 2);
  EXPECT_EQ(CornerAmount[10 * kMapSide + 12], 8);
  EXPECT_EQ(LMap[10 * kMapSide + 10], 1);
  ASSERT_EQ(calls::SoundRequests.size(), 1u);
  EXPECT_EQ(calls::SoundRequests[0].id, 42);
  EXPECT_EQ(calls::SoundRequests[0].x, 10);
}

TEST_F(HarvestOrder, ARallyPointSendsWorkersToHarvestAndOthersToWalk) {
  CornerKind[20 * kMapSide + 21] = kWood;  // the top-right corner of cell (20, 20)
  CornerAmount[20 * kMapSide + 21] = 5;
  Unit& w = Worker(1, 10, 10);
  WorkerRightClick(w, 20, 20);
  ASSERT_NE(w.LocalOrder, kNoOrder);
  EXPECT_EQ(Running(w).OrderType, OT_Harvest);
  EXPECT_EQ(Running(w).Byte(kHarvestKind), kWood);
  EXPECT_EQ(w.OrderPrio, 16);
  Unit& w2 = Worker(2, 11, 10);
  WorkerRightClick(w2, 30, 30);
  EXPECT_EQ(Running(w2).OrderType, OT_Move);
  EXPECT_EQ(w2.OrderPrio, 16);
  Unit& soldier = fixture::PlaceUnit(3, *type, 12, 10);
  WorkerRightClick(soldier, 20, 20);
  EXPECT_EQ(Running(soldier).OrderType, OT_Move);
  EXPECT_EQ(soldier.OrderPrio, 0);
  Unit& building = Depot(4, 40, 40, 2);
  WorkerRightClick(building, 20, 20);
  EXPECT_EQ(building.LocalOrder, kNoOrder);
}

// ---- End to end: the kit's data, a kit map and its gold mine ----

class HarvestPlay : public play::PlayTest {
 protected:
  void SetUp() override {
    play::PlayTest::SetUp();
    StartGame("plains96.kv");
    sx = StartPos[0].x;
    sy = StartPos[0].y;
    // The kit lays a 2 by 2 mine beside each start: gold vertices from
    // (sx + 9, sy + 1) to (sx + 11, sy + 3).
    gx = sx + 9;
    gy = sy + 1;
    ASSERT_EQ(CornerKind[gy * kMapSide + gx], kGold);
    ASSERT_EQ(CornerKind[(gy + 2) * kMapSide + gx + 2], kGold);
    Nations[0].TaxStock = 0;
    ASSERT_EQ(Nations[0].TaxPercent, 3277);
  }

  Unit& Make(int type, int x, int y) {
    EXPECT_EQ(CreateUnit(Nations[0], x, y, type), 1) << type << " at " << x << "," << y;
    return *UnitTable[NewUnitID];
  }
  // Ticks until the predicate holds, at most n.
  bool RunUntil(const std::function<bool()>& done, int n) {
    for (int i = 0; i < n; i++) {
      GameTick();
      if (done()) return true;
    }
    return false;
  }
  int MineLeft() const {
    int sum = 0;
    for (int y = gy; y <= gy + 2; y++)
      for (int x = gx; x <= gx + 2; x++) sum += CornerAmount[y * kMapSide + x];
    return sum;
  }
  static bool Touches(const Unit& w, const Unit& depot) {
    const int cx = std::clamp<int>(w.x, depot.x, depot.x + depot.SizeX - 1);
    const int cy = std::clamp<int>(w.y, depot.y, depot.y + depot.SizeY - 1);
    return std::max(std::abs(cx - w.x), std::abs(cy - w.y)) < 2;
  }

  int sx = 0, sy = 0, gx = 0, gy = 0;
};

TEST_F(HarvestPlay, TripsFromTheMineRaiseStockAndTaxAndEmptyItsCorners) {
  using namespace datakit::types;
  // A keep: the nation's city step gives every load of gold the bonus of
  // a finished first town hall, 15.
  Unit& hall = Make(kKeep, sx, sy);
  ASSERT_TRUE(hall.capBuilding);
  ASSERT_EQ(hall.DepotFlags, 6);
  Unit& w = Make(kWorker, sx + 5, sy + 5);
  ASSERT_TRUE(w.Worker);
  // Little left at the vertices of the mine's west column, so that they run
  // out within the trips.
  for (int y = gy; y <= gy + 2; y++) CornerAmount[y * kMapSide + gx] = 3;
  const uint8_t westCell = TileMap[(gx - 2) * kMapSide + (gy - 1)];  // cell (gx - 1, gy)
  ASSERT_TRUE(OrderHarvest(w, gx, gy, kGold, 16));

  int trips = 0, gold = ResStock[0][kGold], tax = Nations[0].TaxStock, left = MineLeft();
  for (; trips < 4; trips++) {
    int load = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
          if (w.WorkState == 1) load = w.Charges;
          return ResStock[0][kGold] != gold;
        },
        6000))
        << "trip " << trips;
    ASSERT_GE(load, 10) << trips;
    EXPECT_TRUE(Touches(w, hall)) << trips;
    const int delivered = load * 10 + 15;
    EXPECT_EQ(ResStock[0][kGold] - gold, delivered) << trips;
    EXPECT_EQ(Nations[0].TaxStock - tax, delivered * 3277 >> 15) << trips;
    EXPECT_EQ(left - MineLeft(), load) << "every unit carried came from a corner";
    gold = ResStock[0][kGold];
    tax = Nations[0].TaxStock;
    left = MineLeft();
  }
  // The west column's vertices ran out: their cells show less gold, and the
  // ring cell west of the mine, with nothing left, is free ground.
  for (int y = gy; y <= gy + 2; y++) EXPECT_EQ(CornerAmount[y * kMapSide + gx], 0) << y;
  EXPECT_NE(TileMap[(gx - 2) * kMapSide + (gy - 1)], westCell);
  EXPECT_EQ(LLock[gy * kMapSide + gx - 1], 0);
  EXPECT_EQ(TileMap[(gx - 1) * kMapSide + (gy - 1)], datakit::tiles::kGoldFirst + 15 - 1 - 1 - 4)
      << "cell (gx, gy) keeps gold at its right-hand corners only";
  EXPECT_EQ(RegionAt(gx - 1, gy), RegionAt(w.x, w.y));

  // A look at the worker at the mine, without the fog.
  FogOn = 0;
  mapx = std::max(1, sx - 4);
  mapy = std::max(1, sy - 6);
  FirstFrame();
  CopyToScreen();
  const std::filesystem::path out = std::filesystem::path(GAME_FAIL_PNG_DIR).parent_path() / "test-artifacts";
  std::filesystem::create_directories(out);
  EXPECT_TRUE(harness::WriteScreenPng((out / "harvest_e2e.png").string()));
}

// FindDepot reads only the slots listed as depots. Depots made, erased, their
// slots taken by other units, and a record made a depot behind the list's
// back and relisted: the depot found is always the one the records name.
TEST_F(HarvestPlay, TheListedDepotsFollowTheRecords) {
  using namespace datakit::types;
  Unit& w = Make(kWorker, sx + 2, sy + 11);
  ASSERT_TRUE(OrderHarvest(w, sx + 2, sy + 12, kWood, 16));
  auto nearest = [&] {
    uint16_t best = 0xFFFF;
    int bestDistance = 0;
    for (int i = 0; i < MaxObj; i++) {
      const Unit* d = UnitTable[i];
      if (!d || !(d->DepotFlags & (1 << kWood)) || d->Dead || d->NNum != w.NNum) continue;
      const int distance = std::abs(d->x - w.x) + std::abs(d->y - w.y);
      if (best == 0xFFFF || distance < bestDistance) best = static_cast<uint16_t>(i), bestDistance = distance;
    }
    return best;
  };
  const uint16_t mill = Make(kLumberMill, sx + 5, sy - 2).OID;
  EXPECT_EQ(FindDepot(w), mill);
  Unit& hall = Make(kTownCentre, sx - 3, sy + 3);
  const uint16_t hallSlot = hall.OID;
  EXPECT_EQ(FindDepot(w), hallSlot) << "made after the list was built";
  EraseUnit(hall);
  ASSERT_EQ(UnitTable[hallSlot], nullptr);
  EXPECT_EQ(FindDepot(w), mill);
  // The lowest free slot is the hall's: a worker there is no depot.
  Unit& other = Make(kWorker, sx - 3, sy + 3);
  ASSERT_EQ(other.OID, hallSlot);
  EXPECT_EQ(FindDepot(w), mill);
  EXPECT_EQ(nearest(), mill);
  other.DepotFlags = 4;
  RelistDepots();
  EXPECT_EQ(FindDepot(w), hallSlot);
  EXPECT_EQ(nearest(), hallSlot);
}

TEST_F(HarvestPlay, WoodGoesPastAGoldOnlyDepotToOneThatTakesIt) {
  using namespace datakit::types;
  // A forest cell in the clear ground south of the start, a hall next to it
  // that takes only gold, a lumber mill farther away.
  const int fx = sx + 2, fy = sy + 9;
  TileMap[(fx - 1) * kMapSide + (fy - 1)] = datakit::tiles::kForest.first;
  RelockArea(fx, fy, 1, 1);
  RetileCornersAt(fx, fy);
  BuildRegionMap();
  ASSERT_EQ(CornerKind[fy * kMapSide + fx], kWood);
  Unit& hall = Make(kTownCentre, sx - 3, sy + 3);
  hall.DepotFlags = 2;
  Unit& mill = Make(kLumberMill, sx + 5, sy - 2);
  ASSERT_EQ(mill.DepotFlags, 4);
  Unit& w = Make(kWorker, fx, fy + 2);
  const int gold = ResStock[0][kGold], wood = ResStock[0][kWood];
  ASSERT_TRUE(OrderHarvest(w, fx, fy, kWood, 16));
  int load = 0;
  ASSERT_TRUE(RunUntil(
      [&] {
        if (w.WorkState == 1) {
          load = w.Charges;
          EXPECT_NE(w.WorkTarget, hall.OID);
        }
        return ResStock[0][kWood] != wood;
      },
      8000));
  EXPECT_EQ(ResStock[0][kWood] - wood, load * 10 + 15) << "with the finished mill's bonus";
  EXPECT_EQ(ResStock[0][kGold], gold);
  EXPECT_TRUE(Touches(w, mill));
  EXPECT_FALSE(Touches(w, hall));
}

TEST_F(HarvestPlay, ADepotDestroyedOnTheWayIsReplacedByTheNextNearest) {
  using namespace datakit::types;
  Unit& near = Make(kTownCentre, sx, sy);
  Unit& far = Make(kTownCentre, sx - 2, sy + 6);
  Unit& w = Make(kWorker, sx + 6, sy + 6);
  ASSERT_TRUE(OrderHarvest(w, gx, gy, kGold, 16));
  ASSERT_TRUE(RunUntil([&] { return w.WorkState == 1 && w.WorkTarget == near.OID; }, 6000));
  const uint16_t farId = far.OID;
  Die(near);
  const int gold = ResStock[0][kGold];
  ASSERT_TRUE(RunUntil([&] { return ResStock[0][kGold] != gold; }, 6000));
  EXPECT_EQ(w.WorkTarget, farId);
  EXPECT_TRUE(Touches(w, far));
}

}  // namespace
