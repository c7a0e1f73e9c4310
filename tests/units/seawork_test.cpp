// Sea building and oil: the two verbs, the build trips, the tanker's
// rounds through the platform and the coast building, and the oil spots.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "airsea/ships.h"
#include "airsea/water.h"
#include "commands/cmdbuf.h"
#include "commands/executor.h"
#include "commands/selection.h"
#include "units/combat.h"
#include "engine/tick.h"
#include "platform/platform.h"
#include "tests/units/building_fixture.h"
#include "tests/harness/harness.h"
#include "units/seawork.h"

namespace {

using namespace buildfix;
using unitfix::Cell;
using unitfix::PutTile;

// Land in columns 1..15; coast tiles in column 16, rows 10..12; sea from
// column 17 on. The dock stands on the coast, the rig on the spot of the
// block of (26, 16).
class SeaWork : public harness::GameTest {
 protected:
  // The tests with a case table call this again for each case, so everything a case alters in the
  // world has to be set up here.
  void SetUp() override {
    harness::GameTest::SetUp();
    world.Make();
    for (int y = 1; y <= 40; y++)
      for (int x = 16; x <= 40; x++) PutTile(x, y, x == 16 && y >= 10 && y <= 12 ? kCoastTile : unitfix::kSea);
    // Follows the tile loop because the water locks are worked out from the tiles; a test that
    // lays more coast later has to call it again.
    InitWaterLocks();
    world.types[kRig].MoveFlags |= MonsterType::MF_ONWATER;
    // Short enough to count by hand: a new site starts at 1 step, four visits of 2 steps bring it
    // to 9, and the fifth completes it.
    world.types[kRig].BuildTime = 10;
    world.types[kShip].BuildFlags |= MonsterType::BF_CANBUILD;
    Nations[0].RoleType[ROLE_OILBASE] = kRig;
    // ResMap has one entry per 2 by 2 block, 128 blocks to a row, so cell (26, 16) is entry 8 *
    // 128 + 13 = 1037.
    ResMap[(16 / 2) * 128 + 26 / 2] = 60000;
    // Taken last, so that TearDown compares only the reports raised after the world was ready.
    asserts = plat::AssertCount();
  }
  void TearDown() override {
    EXPECT_EQ(plat::AssertCount(), asserts) << "no consistency report";
    harness::GameTest::TearDown();
  }
  // A sea worker of nation 0 standing on the even water cell (x, y).
  static Unit& Ship(int x, int y, int nation = 0) {
    const int slot = LowestFreeSlot();
    Unit& u = unitfix::PutUnit(slot, nation, x, y);
    const MonsterType& t = *Nations[0].Mon[kShip];
    u.TypeRec = u.NIndex = kShip;
    u.UnitKind = t.Kind;
    u.Layer = 1;
    u.IsShip = u.Worker = u.Mobile = u.Ready = true;
    u.NoSearchVictim = true;
    u.Life = u.MaxLife = t.Life;
    u.WorkTarget = kNoUnit;
    u.EnemyID = kNoUnit;
    u.MoveAnim = 1;
    SetAnimSlot(u, kSlotStand, 0, 0);
    StartAnim(u, kSlotStand);
    u.AnimSpeed = 10;
    // The grid entry, the water lock and the kind count together put the ship on the map. The
    // tanker tests check all three, so a ship missing one of them would fail there or upset the
    // counts.
    UnitMap[Cell(x, y)] = u.OID;
    WLock[Cell(x, y)] = 1;
    ++*KindCounter(nation, static_cast<uint8_t>(x), static_cast<uint8_t>(y), u.UnitKind);
    return u;
  }
  static Unit& Dock() { return World::Complete(kDock, 16, 10); }
  // The corner (25, 15) gives a footprint of 25..27 by 15..17, with the oil spot's cell (26, 16)
  // in the middle. If placing fails, the failure is recorded and slot 0 is returned, only so that
  // the reference has something to bind to.
  static Unit& RigSite() {
    const int oid = CreateBuilding(Nations[0], kRig, 25, 15);
    EXPECT_GE(oid, 0);
    return UnitStore[oid < 0 ? 0 : oid];
  }
  // Finishes the site by calling the construction step directly, so it needs neither a ship nor
  // game ticks.
  static Unit& Rig() {
    Unit& r = RigSite();
    while (r.BuildDone < r.BuildTotal) ConstructionStep(r);
    return r;
  }
  // A tanker of the platform from the even water cell (x, y), once it is
  // inside, loading.
  static Unit& LoadingTanker(Unit& rig, int x, int y) {
    Unit& s = Ship(x, y);
    EXPECT_TRUE(OrderOilHarvest(s, rig.OID, PrioPlayer));
    // WorkState 2 means the tanker is inside. RunUntil gives up after its tick limit, so the check
    // after it reports a tanker that did not arrive.
    RunUntil([&] { return s.WorkState == 2; });
    EXPECT_EQ(s.WorkState, 2) << "inside";
    return s;
  }
  // Turns "no order" into a null pointer, so a test can assert on it and OrderAt is not indexed
  // with kNoOrder.
  static const Order* Running(const Unit& u) { return u.LocalOrder == kNoOrder ? nullptr : &OrderAt(u.LocalOrder); }
  // Ticks until the condition holds (at most n); the ticks it took.
  static int RunUntil(const std::function<bool()>& done, int n = 30000) {
    int t = 0;
    // The condition runs before each tick, so one that already holds takes 0 ticks, and a lambda
    // that gathers data sees the state between all ticks. Once n ticks are used up it is not asked
    // again, so callers must check the outcome themselves.
    for (; t < n && !done(); t++) GameTick();
    return t;
  }
  // Counters lie in runs of kUnitKinds; stepping by that length picks this kind's counter from
  // each run of nation 0's part. The sum therefore does not depend on where the ships are.
  static int ShipsOfKind(int kind) {
    int n = 0;
    for (int i = 0; i < kKindCountPerNation; i += kUnitKinds) n += KindCount[i + kind];
    return n;
  }

  World world;
  int asserts = 0;
};

// Each case prepares its target after the ship exists, so it can spoil either side: the target's
// state or the ship's own fitness. A refused order must leave the ship with no order at all.
TEST_F(SeaWork, TheVerbsTakeOnlyFitTargetsAndHoldThemBySerial) {
  struct Case {
    const char* what;
    bool oil;
    std::function<int(Unit& ship)> target;  // set up the target, its OID
    bool accepted;
  };
  const Case cases[] = {
      {"build: an own site", false, [](Unit&) { return RigSite().OID; }, true},
      {"build: an allied site", false,
       [](Unit& s) {
         Unit& r = RigSite();
         // 0x06 and 0x03 share the bit 0x02, and one common bit is enough to count as allied.
         r.NMask = 0x06;
         s.NMask = 0x03;
         return r.OID;
       },
       true},
      {"build: another alliance's", false,
       [](Unit&) {
         Unit& r = RigSite();
         r.NMask = 0x04;
         return r.OID;
       },
       false},
      {"build: a land building", false, [](Unit&) { return World::Complete(kHall, 2, 2).OID; }, false},
      {"build: a dying building", false,
       [](Unit&) {
         Unit& r = RigSite();
         r.Dead = true;
         return r.OID;
       },
       false},
      {"build: an empty slot", false, [](Unit&) { return 500; }, false},
      {"build: past the table", false, [](Unit&) { return kMaxUnits; }, false},
      {"build: a ship is no building", false, [](Unit&) { return Ship(30, 30).OID; }, false},
      {"oil: an own finished platform", true, [](Unit&) { return Rig().OID; }, true},
      {"oil: an unfinished one", true, [](Unit&) { return RigSite().OID; }, false},
      {"oil: an ally's", true,
       [](Unit& s) {
         Unit& r = Rig();
         // Same mask but another nation: an ally's site may be built, yet oil is harvested only
         // from the nation's own platform.
         r.NNum = 1;
         r.NMask = s.NMask = 0x03;
         return r.OID;
       },
       false},
      {"oil: a water building that is no platform", true,
       [](Unit&) {
         Unit& d = Dock();
         // Flagged like a water building, so that the refusal has to come from its type not being
         // the platform's.
         d.IsShip = true;
         return d.OID;
       },
       false},
      {"a ship that cannot build", true,
       [](Unit& s) {
         s.Worker = false;
         return Rig().OID;
       },
       false},
      {"below the ship's priority", true,
       [](Unit& s) {
         // The target is fit here; only the higher priority the ship already holds makes it
         // refuse.
         s.OrderPrio = 17;
         return Rig().OID;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh world per case, since the cases put their platform on the same cells and change
    // masks and flags.
    SetUp();
    Unit& s = Ship(20, 20);
    const int target = c.target(s);
    const bool got = c.oil ? OrderOilHarvest(s, target, PrioPlayer) : OrderSeaBuild(s, target, PrioPlayer);
    EXPECT_EQ(got, c.accepted);
    const Order* o = Running(s);
    if (!c.accepted) {
      EXPECT_EQ(o, nullptr);
      continue;
    }
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->OrderType, OT_SeaWork);
    EXPECT_EQ(o->DoLink, c.oil ? H_OilHarvestLink : H_SeaBuildLink);
    EXPECT_EQ(o->Word(kSeaTargetAt), target);
    // Slots are reused, so the slot number alone could later name a different unit; the serial
    // tells them apart.
    EXPECT_EQ(o->Word(kSeaSerialAt), UnitStore[target].Serial);
    EXPECT_EQ(s.OrderPrio, PrioPlayer);
    // State 0 is where the rounds begin; in the tests below, 1 marks a visit to the building site
    // and 2 loading inside the platform.
    EXPECT_EQ(s.WorkState, 0);
  }
}

TEST_F(SeaWork, BuildOrRepairSendsShipWorkersToTheSeaVerb) {
  Unit& s = Ship(20, 20);
  Unit& r = RigSite();
  EXPECT_TRUE(BuildOrRepair(s, r.OID, 120));
  ASSERT_NE(Running(s), nullptr);
  EXPECT_EQ(Running(s)->DoLink, H_SeaBuildLink);
}

TEST_F(SeaWork, FindCoastDepotTakesTheNearestOwnCoastBuilding) {
  Unit& s = Ship(30, 12);
  EXPECT_EQ(FindCoastDepot(s), kNoUnit);
  Unit& far = Dock();
  PutTile(16, 30, kCoastTile);
  PutTile(16, 31, kCoastTile);
  PutTile(16, 32, kCoastTile);
  InitWaterLocks();
  Unit& near = World::Complete(kDock, 16, 30);
  // Both docks are 14 columns away, so the rows decide: 2 to the near one, 18 to the far one.
  // Changing the coordinate alone will do, as no tick runs in this test.
  s.y = 28;
  EXPECT_EQ(FindCoastDepot(s), near.OID);
  near.NNum = 1;
  EXPECT_EQ(FindCoastDepot(s), far.OID) << "another nation's does not count";
  near.NNum = 0;
  near.Dead = true;
  EXPECT_EQ(FindCoastDepot(s), far.OID) << "nor a dying one";
}

TEST_F(SeaWork, EachTripAddsTwoStepsAndTheFinishedPlatformGetsItsTanker) {
  // The trips need a coast building to return to; without one the order would end.
  Dock();
  Unit& s = Ship(30, 20);
  Unit& r = RigSite();
  ASSERT_EQ(r.BuildDone, 1);
  ASSERT_TRUE(OrderSeaBuild(s, r.OID, PrioPlayer));
  std::vector<int> visits;
  int trips = 0;
  uint8_t state = s.WorkState;
  RunUntil([&] {
    // Compares with the state seen before the last tick, to catch each change once. Entering 1
    // records BuildDone with that visit's two steps already in it, hence 3 first and not 1; going
    // from 1 back to 0 counts a trip. The fifth visit finishes the platform and the order changes
    // over, so state 1 is not seen again and no fifth entry appears.
    if (s.WorkState != state) {
      if (s.WorkState == 1) visits.push_back(r.BuildDone);
      if (state == 1 && s.WorkState == 0) trips++;
      state = s.WorkState;
    }
    return r.BuildDone == r.BuildTotal;
  });
  EXPECT_EQ(visits, (std::vector<int>{3, 5, 7, 9}));
  EXPECT_EQ(trips, 4) << "the fifth visit completes it";
  EXPECT_TRUE(r.Ready);
  ASSERT_NE(Running(s), nullptr);
  EXPECT_EQ(Running(s)->DoLink, H_OilHarvestLink) << "the sea worker becomes the tanker";
  EXPECT_EQ(Running(s)->priority, PrioPlayer);
}

TEST_F(SeaWork, ATankerDeliversTenOilPerTripForever) {
  Dock();
  Unit& r = Rig();
  Unit& s = Ship(30, 20);
  ResMap[(16 / 2) * 128 + 26 / 2] = 3;  // the spot's amount does not matter
  ResStock[0][kOil] = 0;
  ASSERT_TRUE(OrderOilHarvest(s, r.OID, PrioPlayer));
  // Taken while the tanker is still outside: it leaves the grid when it goes in, but must stay in
  // the nation's count throughout.
  const int kinds = ShipsOfKind(s.UnitKind);
  bool wasInside = false, sawLoading = false;
  std::vector<int> stocks;
  RunUntil([&] {
    if (s.WorkState == 2 && !wasInside) {
      // Inside: off the grid, on the platform's cell, the platform busy.
      EXPECT_EQ(s.x, r.x);
      EXPECT_EQ(s.y, r.y);
      EXPECT_FALSE(r.Ready);
      EXPECT_EQ(r.IdleAnim, 4);
      for (int i = 0; i < kMapCells; i++) EXPECT_NE(UnitMap[i], s.OID);
      EXPECT_EQ(ShipsOfKind(s.UnitKind), kinds);
      sawLoading = true;
    }
    if (s.WorkState != 2 && wasInside) {
      EXPECT_EQ(UnitMap[Cell(s.x, s.y)], s.OID) << "back on the grid";
      EXPECT_EQ(WLock[Cell(s.x, s.y)], 1);
      // Ships stand on even cells only, so the way out must pick one, though the platform's corner
      // (25, 15) is odd.
      EXPECT_EQ(s.x % 2, 0);
      EXPECT_EQ(s.y % 2, 0);
      EXPECT_TRUE(r.Ready);
      EXPECT_EQ(r.IdleAnim, 0);
      EXPECT_EQ(ShipsOfKind(s.UnitKind), kinds);
    }
    wasInside = s.WorkState == 2;
    if (stocks.empty() || ResStock[0][kOil] != stocks.back()) stocks.push_back(ResStock[0][kOil]);
    // The starting stock is the first entry, so four entries mean three deliveries.
    return stocks.size() == 4;
  });
  EXPECT_TRUE(sawLoading);
  EXPECT_EQ(stocks, (std::vector<int>{0, 10, 20, 30}));
  EXPECT_EQ(ResMap[(16 / 2) * 128 + 26 / 2], 3) << "the spot never runs dry";
}

// A tanker loading inside its platform stands in no layer of the map: like a
// passenger it takes no order until it is out, neither a verb of its own
// nation's (a call for help among them) nor a player's command, which would
// have sent it off from the platform's cell and left the platform busy for
// ever.
TEST_F(SeaWork, ATankerLoadingTakesNoOrderUntilItIsOut) {
  Dock();
  Unit& r = Rig();
  Unit& s = LoadingTanker(r, 30, 20);
  const uint16_t order = s.LocalOrder;
  // The player's commands act on the nation's selection, so the tanker has to be selected, with
  // its serial, for the last two entries to reach it.
  SelUnits[0] = {s.OID};
  SelSerials[0] = {s.Serial};
  SelCount[0] = 1;
  const std::vector<std::pair<const char*, std::function<void()>>> orders = {
      {"a move", [&] { ShipMoveTo(s, 36, 30, PrioSpecial); }},
      {"an attack", [&] { AttackObj(s, r.OID, PrioSpecial); }},
      {"another oil order", [&] { EXPECT_FALSE(OrderOilHarvest(s, r.OID, PrioSpecial)); }},
      {"a build order", [&] { EXPECT_FALSE(OrderSeaBuild(s, r.OID, PrioSpecial)); }},
      {"the move command", [] { CmdGroupMove(0, 36, 30); ExecuteCommands(); }},
      {"the stop command", [] { CmdStop(0); ExecuteCommands(); }},
  };
  for (const auto& [what, give] : orders) {
    give();
    EXPECT_EQ(s.LocalOrder, order) << what;
    EXPECT_EQ(s.WorkState, 2) << what;
  }
  // Out, it obeys again.
  RunUntil([&] { return s.WorkState != 2; });
  ASSERT_NE(s.WorkState, 2);
  EXPECT_TRUE(r.Ready) << "the platform free for the next round";
  // The same stop command that was refused inside now works, which shows the earlier refusal was
  // not due to a bad selection.
  CmdStop(0);
  ExecuteCommands();
  EXPECT_EQ(s.LocalOrder, kNoOrder);
}

TEST_F(SeaWork, WithoutACoastBuildingTheOrdersEnd) {
  struct Case {
    const char* what;
    bool oil;
  };
  for (const Case& c : {Case{"sea building", false}, Case{"oil", true}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    Unit& d = Dock();
    Unit& s = Ship(26, 20);
    Unit& r = c.oil ? Rig() : RigSite();
    ASSERT_TRUE(c.oil ? OrderOilHarvest(s, r.OID, PrioPlayer) : OrderSeaBuild(s, r.OID, PrioPlayer));
    // The only coast building goes while the ship is at work.
    RunUntil([&] { return s.WorkState == (c.oil ? 2 : 1); });
    Die(d);
    RunUntil([&] { return s.LocalOrder == kNoOrder; }, 20000);
    EXPECT_EQ(s.LocalOrder, kNoOrder);
    EXPECT_FALSE(s.Dead);
    EXPECT_EQ(UnitMap[Cell(s.x, s.y)], s.OID);
  }
}

TEST_F(SeaWork, ATankerInsideDiesWithItsPlatformAndTouchesNoCell) {
  struct Case {
    const char* what;
    std::function<void(Unit& rig)> end;
    bool gone;  // the platform's cells are free water again
  };
  const Case cases[] = {
      {"destroyed", [](Unit& r) { Die(r); }, true},
      {"its slot taken by another unit",
       [](Unit& r) {
         // Copied before the erase, so that the new unit can be put into the very same slot.
         const uint16_t oid = r.OID;
         EraseUnit(r);
         Unit& other = unitfix::PutUnit(oid, 0, 5, 5);
         // The newcomer is a building too, so that flag alone does not tell it from the platform.
         other.capBuilding = true;
       },
       true},
      {"life 0", [](Unit& r) { r.Life = 0; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Dock();
    Unit& r = Rig();
    Unit& s = LoadingTanker(r, 26, 20);
    // Position and slot are copied because the platform's record may be erased or taken over by
    // the case.
    const int x = r.x, y = r.y;
    const uint16_t oid = s.OID;
    c.end(r);
    // Something new locks the platform's water meanwhile.
    if (c.gone) WLock[Cell(x, y)] = 7;
    RunUntil([&] { return UnitTable[oid] != &s; }, 5000);
    EXPECT_NE(UnitTable[oid], &s) << "the tanker is gone, with no wreck";
    if (c.gone) EXPECT_EQ(WLock[Cell(x, y)], 7) << "the tanker's death leaves the cell alone";
    EXPECT_EQ(CorpseMap[Cell(x, y)], kNoUnit);
    EXPECT_EQ(ShipsOfKind(s.UnitKind), 0);
  }
}

TEST_F(SeaWork, APlatformsDeathGivesItsCellsBackToTheWater) {
  Unit& r = Rig();
  EXPECT_EQ(WLock[Cell(26, 16)], 1);
  Die(r);
  // The whole 3 by 3 footprint is checked, not just the middle cell tested before the death.
  for (int y = 15; y <= 17; y++)
    for (int x = 25; x <= 27; x++) {
      EXPECT_EQ(WLock[Cell(x, y)], 0) << x << "," << y;
      EXPECT_EQ(LLock[Cell(x, y)], 1) << x << "," << y << ": water keeps land units out";
      EXPECT_EQ(UnitMap[Cell(x, y)], kNoUnit);
    }
  EXPECT_TRUE(unitfix::LockCountsFollowLocks());
}

}  // namespace
