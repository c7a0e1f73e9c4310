// Building placement, creation as a construction site, construction and
// repair steps, and the workers' build-or-repair order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/call_trace.h"
#include "engine/sound.h"
#include "tests/units/building_fixture.h"
#include "tests/harness/harness.h"
#include "tests/harness/order_fixture.h"
#include "units/building.h"
#include "units/seawork.h"

namespace {

using namespace buildfix;
using unitfix::Cell;
using unitfix::PutTile;

// Checks building placement, site creation, construction, repair and the workers' order against a
// small world built afresh for each test. The engine state is global, so a table that changes
// stocks, locks or types calls world.Make() again for each row and sets up that row only
// afterwards. CreateBuilding makes a site and already does its first step. Further steps then come
// from ConstructionStep called directly, from BuilderLink on a worker that holds an order, and in
// the last test from GameTick, which runs the whole path from walking to completion.
class Buildings : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    world.Make();
  }
  // Every cell of the x0..x1 by y0..y1 rectangle.
  static void Fill(int x0, int y0, int x1, int y1, uint8_t tile) {
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++) PutTile(x, y, tile);
  }
  // Nation 0 is set up with pointers into this member's type table. A test that changes
  // world.types before creating a building therefore changes the costs, build time and life the
  // engine works with, and the next Make() undoes it.
  World world;
};

// The rows share one map, so the terrain painted for one row has to stay out of the footprints of
// the others.
TEST_F(Buildings, CanPlaceByKindOfSite) {
  struct Case {
    const char* what;
    int type, x, y;
    bool ok;
  };
  // Sea from column 20 on; a coast strip in column 20, rows 5..6 (two
  // tiles) and rows 10..12 (three tiles); a rock at (6, 6); an oil spot in
  // the block of (25, 25) and one at (31, 31) with a ship over it.
  Fill(20, 1, 40, 40, unitfix::kSea);
  // Painted after the sea, because a later tile replaces an earlier one. A dock at (20, 4) covers
  // rows 4 to 6 and meets two of these tiles; one at (20, 10) covers rows 10 to 12 and meets
  // three.
  for (int y : {5, 6, 10, 11, 12}) PutTile(20, y, kCoastTile);
  PutTile(6, 6, unitfix::kRock);
  // The oil map has one entry for two cells each way, 128 entries to a row: 26 / 2 = 13 gives
  // entry 13 * 128 + 13 = 1677. A rig at (25, 25) covers cells 25 to 27, so its middle cell is the
  // one that finds the oil. The rig at (27, 27) has its middle at 28, block 14, where the entry is
  // still 0.
  ResMap[(26 / 2) * 128 + 26 / 2] = 500;
  ResMap[(32 / 2) * 128 + 32 / 2] = 500;
  WLock[Cell(33, 33)] = 1;  // a ship's cell inside that rig's footprint, not the spot's
  // The sea fill covered these cells too. Without land here the farm at (39, 10), which covers
  // columns 39 and 40, would be refused for its ground and the row would tell nothing about the
  // map edge.
  Fill(39, 10, 40, 11, unitfix::kLand);  // land on the last column
  // The hall rows tell the square from the type's own size. At (4, 4) a 3 by 2 check would look at
  // rows 4 and 5 and accept, while the 3 by 3 square reaches row 6 and finds the rock at (6, 6).
  const Case cases[] = {
      {"land, free", kHall, 2, 2, true},
      {"land, a rock in the footprint", kHall, 5, 5, false},
      {"land, the 3 by 3 square of a 3 by 2 type", kHall, 4, 4, false},
      {"land, ending on the last column", kFarm, 39, 10, true},
      {"land, ending on the last row", kFarm, 10, 39, true},
      {"land, past the last column", kFarm, 40, 10, false},
      {"land, far past the ring, where the locks hold 0", kFarm, 100, 10, false},
      {"land, past the last row", kFarm, 10, 40, false},
      {"land, row 0", kFarm, 10, 0, false},
      {"coast, 2 coast tiles", kDock, 20, 4, false},
      {"coast, 3 coast tiles, the rest free water", kDock, 20, 10, true},
      {"coast, 3 coast tiles and a land cell", kDock, 18, 10, false},
      {"oil, odd cell on a spot", kRig, 25, 25, true},
      {"oil, even column", kRig, 26, 25, false},
      {"oil, even row", kRig, 25, 26, false},
      {"oil, no spot there", kRig, 27, 27, false},
      {"oil, a footprint cell taken on the water", kRig, 31, 31, false},
      {"a ground unit type", kWorker, 2, 2, false},
      {"a type index past the table", kTypes, 2, 2, false},
      {"a negative type index", -1, 2, 2, false},
  };
  for (const Case& c : cases) EXPECT_EQ(CanPlace(Nations[0], c.type, c.x, c.y), c.ok) << c.what;

  // A ship on a water cell of the footprint, or a unit on a coast cell,
  // refuses the dock.
  WLock[Cell(22, 11)] = 1;
  EXPECT_FALSE(CanPlace(Nations[0], kDock, 20, 10));
  // Lifting the lock has to make the site good again, which shows that the refusal came from this
  // one cell and not from the terrain.
  WLock[Cell(22, 11)] = 0;
  EXPECT_TRUE(CanPlace(Nations[0], kDock, 20, 10));
  // Only the map entry is written and no unit 300 exists, so an occupied entry is enough to refuse
  // the site.
  UnitMap[Cell(20, 11)] = 300;
  EXPECT_FALSE(CanPlace(Nations[0], kDock, 20, 10));
}

TEST_F(Buildings, ARefusedCreationCostsNothing) {
  struct Case {
    const char* what;
    int type, x, y;
    bool fillTable, poor;
  };
  PutTile(11, 11, unitfix::kRock);
  const Case cases[] = {
      {"type index past the table", kTypes, 5, 5, false, false},
      {"a negative type index", -5, 5, 5, false, false},
      {"not a building", kWorker, 5, 5, false, false},
      {"cannot stand there", kFarm, 10, 10, false, false},
      {"no free slot", kFarm, 5, 5, true, false},
      {"cannot pay", kFarm, 5, 5, false, true},
  };
  for (const Case& c : cases) {
    world.Make();
    // Make() lays new ground, so the rock is put back for each row. The farm at (10, 10) covers
    // cells 10 and 11 both ways and so includes it.
    PutTile(11, 11, unitfix::kRock);
    // A null entry marks a free slot. With every entry pointing at its store, creation finds none,
    // although the site and the stocks are good.
    if (c.fillTable)
      for (int i = 0; i < kMaxUnits; i++) UnitTable[i] = &UnitStore[i];
    // One less than the farm's 250 wood, with gold in plenty. Gold is the first cost slot, so this
    // row would catch a creation that takes the gold before it finds the wood short.
    if (c.poor) ResStock[0][2] = 249;
    const int gold = ResStock[0][1], wood = ResStock[0][2];
    const uint16_t maxObj = MaxObj;
    EXPECT_EQ(CreateBuilding(Nations[0], c.type, c.x, c.y), -1) << c.what;
    EXPECT_EQ(ResStock[0][1], gold) << c.what;
    EXPECT_EQ(ResStock[0][2], wood) << c.what;
    EXPECT_EQ(MaxObj, maxObj) << c.what;
    EXPECT_EQ(UnitMap[Cell(5, 5)], kNoUnit) << c.what;
  }
}

// A cost line of the nation file may add a second slot of a kind already
// paid: the slots of one kind are paid together, and no stock goes below 0.
TEST_F(Buildings, SlotsOfOneKindArePaidTogether) {
  struct Case {
    const char* what;
    int32_t gold, wood;  // the stocks
    bool built;
    int32_t goldAfter, woodAfter;
  };
  // The farm costs 300 gold, 100 wood and another 300 gold. A stock of 500 or 599 covers each gold
  // slot taken alone but not the sum of 600, so a check made slot by slot would accept it. At
  // exactly 600 the gold ends at 0 and the wood at 1000 - 100 = 900.
  const Case cases[] = {
      {"300 and 300 gold from 500", 500, 1000, false, 500, 1000},
      {"from 599", 599, 1000, false, 599, 1000},
      {"from exactly 600", 600, 1000, true, 0, 900},
      {"the gold is there, the wood short", 5000, 99, false, 5000, 99},
  };
  for (const Case& c : cases) {
    world.Make();
    MonsterType& farm = world.types[kFarm];
    World::SetCosts(farm, 300, 100);
    // This has to follow SetCosts, which resets all four slots to NoCost before it fills the first
    // two.
    farm.CostKind[2] = 1;
    farm.CostAmount[2] = 300;
    ResStock[0][1] = c.gold;
    ResStock[0][2] = c.wood;
    EXPECT_EQ(CreateBuilding(Nations[0], kFarm, 5, 5) >= 0, c.built) << c.what;
    EXPECT_EQ(ResStock[0][1], c.goldAfter) << c.what;
    EXPECT_EQ(ResStock[0][2], c.woodAfter) << c.what;
  }
}

TEST_F(Buildings, ASiteIsPaidLockedAndShowsItsFirstStage) {
  const int oid = CreateBuilding(Nations[0], kFarm, 5, 6);
  ASSERT_EQ(oid, 0);
  const Unit& b = UnitStore[oid];
  EXPECT_EQ(ResStock[0][1], 100000 - 500);
  EXPECT_EQ(ResStock[0][2], 100000 - 250);
  EXPECT_EQ(MaxObj, 1);
  EXPECT_TRUE(b.capBuilding);
  EXPECT_FALSE(b.Ready || b.Mobile || b.Worker || b.IsTown || b.Dead);
  EXPECT_EQ(b.BuildTotal, 4);
  // Creation does the first of the four steps itself, so the site starts with 400 / 4 = 100 life
  // and shows frame 1 * (5 - 1) / 4 = 1.
  EXPECT_EQ(b.BuildDone, 1);
  EXPECT_EQ(b.Life, 400 / 4);
  EXPECT_EQ(b.MaxLife, 400);
  EXPECT_EQ(b.AnimFrame, 1 * (kSiteFrames - 1) / 4);
  EXPECT_EQ(b.AnimSpeed, 255);
  EXPECT_EQ(b.AnimSlot[0].Kind, 6);
  EXPECT_EQ(b.Facing, 0);
  EXPECT_EQ(b.EnemyID, kNoUnit);
  EXPECT_EQ(b.NMask, 1);
  EXPECT_EQ(b.LocalOrder, kNoOrder);
  EXPECT_EQ(Nations[0].NUnits, 0);
  EXPECT_EQ(Nations[0].NFarms, 0);
  EXPECT_EQ(unitfix::KindAt(0, 5, 6, 3), 1);
  for (int y = 6; y <= 7; y++)
    for (int x = 5; x <= 6; x++) {
      const int c = Cell(x, y);
      EXPECT_EQ(UnitMap[c], oid) << x << "," << y;
      EXPECT_TRUE(LLock[c] == 1 && LMap[c] == 1 && WLock[c] == 1 && WMap[c] == 1) << x << "," << y;
    }
  EXPECT_EQ(UnitMap[Cell(7, 6)], kNoUnit);
  EXPECT_TRUE(unitfix::LockCountsFollowLocks());

  // A 3 by 2 type stands on its 3 by 3 square.
  const int hall = CreateBuilding(Nations[0], kHall, 10, 10);
  ASSERT_GE(hall, 0);
  // The hall at (10, 10) is two rows high by its type, yet row 12, the third, carries its index as
  // well. SizeY keeps the type's value, so code that clears or scans the footprint can't go by
  // SizeY alone.
  EXPECT_EQ(UnitMap[Cell(12, 12)], hall);
  EXPECT_EQ(UnitStore[hall].SizeY, 2);
}

TEST_F(Buildings, PlacingObjectPaysNothing) {
  ResStock[0][1] = ResStock[0][2] = 0;
  EXPECT_GE(CreateBuilding(Nations[0], kFarm, 5, 5, false), 0);
  EXPECT_EQ(ResStock[0][1], 0);
  EXPECT_EQ(ResStock[0][2], 0);
}

// The construction stages of sites of every length and life, up to the
// complete building and a farm counted once.
TEST_F(Buildings, ConstructionStepsCompleteEverySite) {
  struct Case {
    const char* what;
    uint8_t buildTime;
    uint16_t life;
    std::vector<int> lives;  // after creation, then after each further step
  };
  // The lives match life * done / total rounded down, but at least 1. With life 2 over four steps
  // that is 0 raised to 1, then 1, 1 and 2; with life 1 over three steps, 0 and 0 raised to 1,
  // then 1.
  const Case cases[] = {
      {"four steps", 4, 400, {100, 200, 300, 400}},
      {"build time 1 completes inside creation", 1, 400, {400}},
      {"build time 0 takes one step", 0, 400, {400}},
      {"life 2: the site starts at its maximum and still completes", 4, 2, {1, 1, 1, 2}},
      {"life 1: never below 1", 3, 1, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    world.Make();
    // Set after Make(), which resets the types, and before the creation, which already uses both
    // values for the first step.
    world.types[kFarm].BuildTime = c.buildTime;
    world.types[kFarm].Life = c.life;
    const int oid = CreateBuilding(Nations[0], kFarm, 5, 5);
    ASSERT_GE(oid, 0) << c.what;
    Unit& b = UnitStore[oid];
    std::vector<int> lives = {b.Life};
    // The limit of 10 turns a site that never completes into a failed comparison instead of an
    // endless loop. With build time 0 or 1 the body doesn't run at all, and the list holds just
    // the life after creation.
    for (int i = 0; i < 10 && NeedsWork(b); i++) {
      ConstructionStep(b);
      lives.push_back(b.Life);
    }
    EXPECT_EQ(lives, c.lives) << c.what;
    EXPECT_TRUE(b.Ready) << c.what;
    EXPECT_EQ(b.BuildDone, b.BuildTotal) << c.what;
    EXPECT_EQ(b.AnimFrame, kSiteFrames - 1) << c.what;
    EXPECT_EQ(Nations[0].NFarms, 1) << c.what;
  }
}

TEST_F(Buildings, RepairAddsTwentyUpToTheMaximumAndNeverCountsAFarmAgain) {
  Unit& b = World::Complete(kFarm, 5, 5);
  ASSERT_EQ(Nations[0].NFarms, 1);
  struct Case {
    int before, after;
  } cases[] = {{300, 320}, {395, 400}, {399, 400}};
  for (const Case& c : cases) {
    b.Life = static_cast<uint16_t>(c.before);
    // Cleared so that the check below shows the repair step itself putting back the last
    // construction frame.
    b.AnimFrame = 0;
    ConstructionStep(b);
    EXPECT_EQ(b.Life, c.after) << c.before;
    EXPECT_EQ(b.AnimFrame, kSiteFrames - 1) << c.before;
    EXPECT_TRUE(b.Ready);
  }
  ConstructionStep(b);  // full: nothing
  EXPECT_EQ(b.Life, 400);
  EXPECT_EQ(Nations[0].NFarms, 1);

  // A unit that is no building takes no steps.
  Unit& w = World::Make(kWorker, 20, 20);
  w.Life = 10;
  ConstructionStep(w);
  EXPECT_EQ(w.Life, 10);
}

TEST_F(Buildings, BuildOrRepairAcceptsOnlyWorkersOnWork) {
  struct Case {
    const char* what;
    int priority, running;     // the verb's priority, the worker's OrderPrio
    bool notWorker, isBuilding, ship, emptyPool;
    int target;                // 0 the site, 1 a full complete building, 2 empty slot, 3 a worker
    bool dead, otherAlliance, fullSite;
    bool ok;
  };
  const Case cases[] = {
      {"a site", 16, 0, false, false, false, false, 0, false, false, false, true},
      {"an equal priority", 16, 16, false, false, false, false, 0, false, false, false, true},
      {"a lower priority", 6, 16, false, false, false, false, 0, false, false, false, false},
      {"100 passes any running order", 100, 120, false, false, false, false, 0, false, false, false, true},
      {"99 does not", 99, 120, false, false, false, false, 0, false, false, false, false},
      {"not a worker", 16, 0, true, false, false, false, 0, false, false, false, false},
      {"a worker that is a building", 16, 0, false, true, false, false, 0, false, false, false, false},
      {"a complete building at full life", 16, 0, false, false, false, false, 1, false, false, false, false},
      {"an empty slot", 16, 0, false, false, false, false, 2, false, false, false, false},
      {"not a building", 16, 0, false, false, false, false, 3, false, false, false, false},
      {"a dead building", 16, 0, false, false, false, false, 0, true, false, false, false},
      {"another alliance's", 16, 0, false, false, false, false, 0, false, true, false, false},
      {"a site at its full life is still work", 16, 0, false, false, false, false, 0, false, false, true, true},
      {"the order pool is empty", 16, 0, false, false, false, true, 0, false, false, false, false},
  };
  for (const Case& c : cases) {
    world.Make();
    Unit& w = World::Make(kWorker, 20, 20);
    const uint16_t site = static_cast<uint16_t>(CreateBuilding(Nations[0], kFarm, 5, 5));
    const uint16_t full = World::Complete(kFarm, 10, 5).OID;
    Unit& other = World::Make(kWorker, 25, 25);
    Unit& s = UnitStore[site];
    s.Dead = c.dead;
    if (c.otherAlliance) s.NMask = 2;
    if (c.fullSite) s.Life = s.MaxLife;
    // In the order of the target field: 900 is a slot this test leaves empty, and the last entry
    // is a live unit that is no building.
    const uint16_t targets[] = {site, full, 900, other.OID};
    w.Worker = !c.notWorker;
    w.capBuilding = c.isBuilding;
    w.OrderPrio = static_cast<uint8_t>(c.running);
    // A refused request has to leave this order in front; an accepted one has to queue before it.
    // The program given next serves the same purpose for Motion, which only an accepted request
    // clears.
    const uint16_t earlier = fixture::Push(w, OT_Move, H_MoveLink, c.running);
    fixture::GiveProgram(w, 1);
    // Emptied only after the earlier order has taken its entry, so the one allocation that can
    // fail is the one BuildOrRepair makes.
    if (c.emptyPool)
      while (NewOrder() != kNoOrder) {
      }
    const bool ok = BuildOrRepair(w, targets[c.target], c.priority);
    EXPECT_EQ(ok, c.ok) << c.what;
    if (!ok) {
      EXPECT_EQ(w.LocalOrder, earlier) << c.what;
      EXPECT_NE(w.Motion, kNoBlock) << c.what;
      continue;
    }
    const Order& o = OrderAt(w.LocalOrder);
    EXPECT_EQ(o.OrderType, OT_BuildOrRepair) << c.what;
    EXPECT_EQ(o.DoLink, H_BuilderLink) << c.what;
    EXPECT_EQ(o.Word(11), site) << c.what;
    EXPECT_EQ(o.priority, c.priority) << c.what;
    EXPECT_EQ(o.next, earlier) << c.what << ": the earlier order waits behind it";
    EXPECT_EQ(w.OrderPrio, c.priority) << c.what;
    EXPECT_EQ(w.Motion, kNoBlock) << c.what;
    EXPECT_TRUE(w.Engaged) << c.what;
  }
}

// A worker next to the building: facing it, the working animation, the
// sound, one step, its cell marked; a finished building ends the order.
TEST_F(Buildings, AWorkerTouchingTheSiteWorksOnIt) {
  world.types[kFarm].BuildTime = 5;  // the fourth worker's step completes it
  const int oid = CreateBuilding(Nations[0], kFarm, 10, 10);
  Unit& b = UnitStore[oid];
  // The farm covers (10, 10) to (11, 11). Facings count clockwise from north in eighths: from (9,
  // 9) it lies south-east, 3; from (12, 10) west, 6; from (11, 12) north, 0; from (9, 12)
  // north-east, 1.
  struct Case {
    int x, y;
    uint8_t facing;
  } cases[] = {{9, 9, 3}, {12, 10, 6}, {11, 12, 0}, {9, 12, 1}};
  for (const Case& c : cases) {
    Unit& w = World::Make(kWorker, c.x, c.y);
    ASSERT_TRUE(BuildOrRepair(w, oid, 16));
    w.Sliding = true;
    const int done = b.BuildDone;
    calls::SoundRequests.clear();
    BuilderLink(w);
    EXPECT_EQ(w.Facing, c.facing) << c.x << "," << c.y;
    EXPECT_EQ(w.AnimSlot[2].Kind, 2);
    EXPECT_EQ(CurAnimFrames(w), kWorkFrames);
    EXPECT_FALSE(w.Sliding);
    EXPECT_EQ(LMap[Cell(c.x, c.y)], 1);
    EXPECT_EQ(b.BuildDone, done + 1);
    ASSERT_EQ(calls::SoundRequests.size(), 1u);
    EXPECT_EQ(calls::SoundRequests[0].rule, 'K');
    EXPECT_EQ(calls::SoundRequests[0].id, kChop);
    // Only the last row gets here. The step that completes the farm leaves the order in place, and
    // the next call finds nothing to do and ends it.
    if (b.Ready) {
      BuilderLink(w);
      EXPECT_EQ(w.LocalOrder, kNoOrder) << "a complete building at full life ends the order";
      EXPECT_FALSE(w.Engaged);
    }
    LMap[Cell(c.x, c.y)] = 0;
    Die(w);
  }
  EXPECT_TRUE(b.Ready);
}

TEST_F(Buildings, TheOrderEndsWhenItsBuildingIsGone) {
  const int oid = CreateBuilding(Nations[0], kFarm, 10, 10);
  Unit& w = World::Make(kWorker, 20, 20);
  ASSERT_TRUE(BuildOrRepair(w, oid, 16));
  Die(UnitStore[oid]);
  // The slot taken again by a ground unit: no building to work on.
  World::Make(kWorker, 30, 30);
  // The check depends on the new worker getting the very slot the farm had. The order then names a
  // live unit by a valid index, and BuilderLink has to notice that it is no building.
  ASSERT_EQ(NewUnitID, oid);
  fixture::GiveProgram(w, 1);
  BuilderLink(w);
  EXPECT_EQ(w.LocalOrder, kNoOrder);
  EXPECT_EQ(w.Motion, kNoBlock);
  EXPECT_FALSE(w.Engaged);
  EXPECT_EQ(fixture::UsedOrders(), 0);
}

// Driven by the game tick: a worker walks round a wall to the site's rim
// and builds it; two workers build twice as fast as one.
TEST_F(Buildings, WorkersWalkToTheRimAndTwoBuildTwiceAsFast) {
  world.types[kFarm].BuildTime = 200;
  const int oid = CreateBuilding(Nations[0], kFarm, 20, 20);
  Unit& b = UnitStore[oid];
  Fill(15, 15, 15, 26, unitfix::kRock);  // a wall between the worker and the site
  Unit& w = World::Make(kWorker, 8, 21);
  ASSERT_TRUE(BuildOrRepair(w, oid, 16));
  int t = 0;
  // The site starts with one step done, so the loop ends at the first step a worker adds.
  for (; t < 2000 && b.BuildDone == 1; t++) GameTick();
  ASSERT_GT(b.BuildDone, 1) << "the worker never reached the site";
  EXPECT_LE(std::max(std::abs(w.x - 20), std::abs(w.y - 21)), 1) << "works from the rim";
  EXPECT_EQ(w.x, 19);

  // One cycle of the working animation per step.
  auto stepsIn = [&](int ticks) {
    const int before = b.BuildDone;
    for (int i = 0; i < ticks; i++) GameTick();
    return b.BuildDone - before;
  };
  const int alone = stepsIn(60);
  // Diagonally next to the farm's corner cell (21, 21), so it can start without walking and the
  // count below isn't spoiled by travel.
  Unit& second = World::Make(kWorker, 22, 22);
  ASSERT_TRUE(BuildOrRepair(second, oid, 16));
  for (int i = 0; i < 30; i++) GameTick();  // past its standing cycle
  const int together = stepsIn(60);
  // Without this, two workers who do nothing would pass the comparison, as 0 is near 2 * 0. The
  // tolerance of 1 allows for an animation cycle cut by either end of the 60 ticks.
  EXPECT_GT(alone, 5);
  EXPECT_NEAR(together, 2 * alone, 1);

  for (t = 0; t < 2000 && !b.Ready; t++) GameTick();
  EXPECT_TRUE(b.Ready);
  EXPECT_EQ(b.Life, b.MaxLife);
  EXPECT_EQ(Nations[0].NFarms, 1);
  // Each worker drops its order in its own handler after the farm is complete, so both need some
  // ticks to get there.
  for (int i = 0; i < 20; i++) GameTick();
  EXPECT_EQ(w.LocalOrder, kNoOrder);
  EXPECT_EQ(second.LocalOrder, kNoOrder);
}

}  // namespace
