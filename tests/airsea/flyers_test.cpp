// Aircraft: creation, the steering step, the grid, lifting and landing, the
// seeker and the rectangle selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "airsea/flyers.h"
#include "airsea/flyers_draw.h"
#include "airsea/spells.h"
#include "engine/digest.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "platform/platform.h"
#include "tests/harness/unit_fixture.h"
#include "units/create.h"
#include "units/orders.h"
#include "units/target_search.h"

namespace {

using namespace unitfix;

// Checks aircraft by building a small world of two nations, putting units into it through the
// game's own creation calls and then running either one steering step or whole ticks. Positions
// are fine units, 512 to a cell, and the flyer grid groups cells into blocks of four by four. The
// tests share the global unit table, order pools, grid and air map, so the fixture resets units
// and orders around them. Expected numbers are worked out by hand or compared with a second run or
// a plain reference computation.
constexpr uint8_t kPlaneKind = 6, kWalkerKind = 2, kBeastKind = 3;

// Grid indexes run row by row: cell (20, 20) lies in block (5, 5), since 20 / 4 = 5.
int Block(int bx, int by) { return by * kFlyGridSide + bx; }
int Cell(int x, int y) { return y * kMapSide + x; }
// Cell 1 has its centre at 1 * 512 + 256 = 768, cell 20 at 10496.
int32_t Centre(int c) { return c * 512 + 256; }

class Flyers : public ::testing::Test {
 protected:
  // The nations are given the addresses of these types, so a test that changes plane.LifeShotLost
  // or walker.UfoType after SetUp changes what the units see. The first number is the life a unit
  // of the type gets: a walker turned into a beast ends with 80.
  MonsterType plane = GroundType(100, kPlaneKind), walker = GroundType(50, kWalkerKind),
              ufo = GroundType(100, kPlaneKind), beast = GroundType(80, kBeastKind);
  void SetUp() override {
    MakeShotWorld(64, 64);
    BuildTrigTables();
    plane.MoveFlags |= MonsterType::MF_AIR;
    ufo.MoveFlags |= MonsterType::MF_AIR;
    ufo.SpecialFlags |= MonsterType::SF_UFO;
    walker.SpecialFlags |= MonsterType::SF_CANFLYUP | MonsterType::SF_UFOTRANSFORM;
    walker.UfoType = 3;
    // The place in the list is the type index the creation calls take: 0 plane, 1 walker, 2 ufo, 3
    // beast. That is why walker.UfoType = 3 means the beast. Nation 1 has only the first two.
    SetNation(0, {&plane, &walker, &ufo, &beast});
    SetNation(1, {&plane, &walker});
    GameTickNo = 1;
    // Seven is neither of the two nations the tests play with.
    LocalNation = 7;
  }
  void TearDown() override {
    ResetUnits();
    ResetOrderPools();
  }
  // Creates type 0 and returns the slot the creation left in NewUnitID. A refused creation fails
  // the test but does not stop it; the reference then names whatever unit was created last.
  Unit& Plane(int x, int y, int nation = 0) {
    EXPECT_TRUE(CreateFlyObject(Nations[nation], x, y, 0));
    return UnitStore[NewUnitID];
  }
  // Every live flyer listed once, in the block of its position; every entry
  // names a live flyer; the counts match the entries.
  void ExpectGridFollowsFlyers() {
    std::vector<int> listed(kMaxUnits, 0);
    for (int b = 0; b < kFlyGridSide * kFlyGridSide; b++) {
      int n = 0;
      for (uint16_t e : FlyGrid[b].Units) {
        if (e == 0xFFFF) continue;
        n++;
        // A fatal assertion leaves only this helper, not the test that called it, so long loops
        // look at HasFailure() themselves.
        ASSERT_LT(e, kMaxUnits);
        const Unit* u = UnitTable[e];
        ASSERT_TRUE(u && u->Layer == 2) << "entry " << e;
        // The block comes from the fine position through FlyBlockX and FlyBlockY, not from the
        // cell, because the two can disagree near a border.
        EXPECT_EQ(Block(FlyBlockX(u->FineX), FlyBlockY(u->FineY)), b) << "flyer " << e;
        listed[e]++;
      }
      EXPECT_EQ(FlyGrid[b].Count, n) << "block " << b;
    }
    // The first pass cannot see a flyer that is missing from the grid. Asking for exactly one
    // listing finds both a missing flyer and one left behind in its old block.
    for (int i = 0; i < MaxObj; i++) {
      if (!UnitTable[i] || UnitTable[i]->Layer != 2) continue;
      EXPECT_EQ(listed[i], 1) << "flyer " << i;
    }
  }
  // The flyers' part of a game tick.
  void Tick(int n = 1) {
    // The order matters: ClearAirMap starts the pose tables the step reads, and MarkAirMap writes
    // the positions the step has reached. The counter rises last, so from GameTickNo = 1 a
    // Tick(32) plays ticks 1 to 32.
    for (int k = 0; k < n; k++) {
      ClearAirMap();
      StepFlyers();
      MarkAirMap();
      GameTickNo++;
    }
  }
};

TEST_F(Flyers, CreationPutsAFlyerInItsBlockAndRefusesAFullOneOrABadType) {
  Unit& u = Plane(10, 9);
  EXPECT_EQ(u.Layer, 2);
  EXPECT_EQ(u.FineX, Centre(10));
  EXPECT_EQ(u.FlyDestY, Centre(9));
  // 3072 is six cells of 512.
  EXPECT_EQ(u.OrbitRadius, 3072);
  EXPECT_EQ(FlyGrid[Block(2, 2)].Count, 1);
  EXPECT_EQ(FlyGrid[Block(2, 2)].Units[0], u.OID);
  // A flyer leaves the ground maps alone: its cell is neither occupied nor locked for walkers.
  EXPECT_EQ(UnitMap[Cell(10, 9)], 0xFFFF);
  EXPECT_EQ(LLock[Cell(10, 9)], 0);
  EXPECT_EQ(Nations[0].NUnits, 1);
  EXPECT_EQ(*KindCounter(0, 10, 9, kPlaneKind), 1);
  // Fourteen more on cells 8..11 by 8..11, all in block (2, 2), bring it to 15, which is full.
  for (int i = 1; i < 15; i++) Plane(8 + i % 4, 8 + i / 4);
  // Taken before the refusals, to show that a refused creation uses up no slot and draws no random
  // number.
  const uint16_t maxObj = MaxObj, rand = RandIndex;
  EXPECT_FALSE(CreateFlyObject(Nations[0], 11, 11, 0)) << "a 16th flyer in the block";
  EXPECT_FALSE(CreateFlyObject(Nations[0], 20, 20, 4)) << "no such type";
  EXPECT_FALSE(CreateFlyObject(Nations[0], 20, 20, -1));
  EXPECT_FALSE(CreateFlyObject(Nations[0], 300, 20, 0)) << "off the grid";
  EXPECT_EQ(MaxObj, maxObj);
  EXPECT_EQ(RandIndex, rand);
  EXPECT_EQ(Nations[0].NUnits, 15);
  ExpectGridFollowsFlyers();
}

// Single steering steps from a prepared flyer at rest on cell (20, 20).
TEST_F(Flyers, SteeringSteps) {
  struct Case {
    const char* what;
    std::function<void(Unit&)> set;
    std::function<void(const Unit&)> check;
  };
  const Case cases[] = {
      {"tiny change and speed: stops dead", [](Unit& u) { u.FlySpeedX = 3, u.FlySpeedY = 4; },
       [](const Unit& u) {
         EXPECT_EQ(u.FlySpeedX, 0);
         EXPECT_EQ(u.FlySpeedY, 0);
         EXPECT_EQ(u.FineX, Centre(20));
       }},
      {"cruising north keeps its speed", [](Unit& u) { u.FlySpeedY = -200, u.FlyDestY = Centre(2); },
       [](const Unit& u) {
         EXPECT_EQ(u.FlySpeedY, -207);  // change (0, -32) less a speed eighth of -25
         EXPECT_EQ(u.FineY, Centre(20) - 207);
         // 207 >> 3 = 25: the height follows from the speed.
         EXPECT_EQ(u.Altitude, 207 >> 3);
         // 10496 - 207 = 10289, and 10289 >> 9 = 20, so the flyer has moved but is still in its
         // cell.
         EXPECT_EQ(u.y, (Centre(20) - 207) >> 9);
       }},
      {"the heading turns 5 toward the velocity",
       [](Unit& u) { u.Heading = 64, u.FlySpeedX = 100, u.FlyDestX = Centre(40); },
       [](const Unit& u) {
         EXPECT_EQ(u.Heading, 59);
         // (59 + 80) & 255 = 139, and 139 >> 5 = 4: the 256 headings fall into eight facings of 32
         // each.
         EXPECT_EQ(u.Facing, ((59 + 80) & 255) >> 5);
       }},
      {"and reaches it when nearer than 5",
       [](Unit& u) { u.Heading = 3, u.FlySpeedX = 100, u.FlyDestX = Centre(40); },
       [](const Unit& u) { EXPECT_EQ(u.Heading, 0); }},
      {"slow flyers keep their heading", [](Unit& u) { u.Heading = 64, u.FlySpeedX = 20; },
       [](const Unit& u) {
         EXPECT_EQ(u.Heading, 64);
         EXPECT_EQ(u.Altitude, 0);
       }},
      {"found off the low edges: back to cell 1",
       [](Unit& u) { u.FineX = 100, u.FineY = -3000, u.FlyDestX = u.FlyDestY = 768; },
       [](const Unit& u) {
         EXPECT_EQ(u.FineX, 768);
         EXPECT_EQ(u.FineY, 768);
         EXPECT_EQ(u.x, 1);
         EXPECT_EQ(u.y, 1);
       }},
      {"flying off the high edge: back to the last cell",
       [](Unit& u) { u.FineX = u.FlyDestX = 64 * 512 - 256, u.FlySpeedX = 2000; },
       [](const Unit& u) {
         EXPECT_EQ(u.FineX, 64 * 512 - 256);
         // An eighth of 2000 would be 250, yet the speed is expected to fall by 32 only. The
         // position is put back, the velocity is not.
         EXPECT_EQ(u.FlySpeedX, 2000 - 32) << "the velocity stays";
         EXPECT_EQ(u.x, 63);
       }},
  };
  for (const Case& c : cases) {
    ResetUnits();
    Unit& u = Plane(20, 20);
    c.set(u);
    // A position set off its block is listed where it now is.
    RemoveFromFlyCell(UnitStore[u.OID]);
    // Cell (20, 20) lies in this block. Emptying it drops the entry made at creation even when the
    // case has moved the flyer elsewhere, so nothing is left to push it.
    FlyGrid[Block(5, 5)] = FlyCell();
    MoveFlyObject(u);
    c.check(u);
    // HasFailure() covers the whole test, so the loop must stop at the first bad case, or later
    // ones would be named as well.
    if (HasFailure()) {
      ADD_FAILURE() << c.what;
      return;
    }
  }
}

TEST_F(Flyers, TwoAtOnePointPushAsIfOneStoodJustRightAndBelow) {
  Unit& a = Plane(20, 20);
  Unit& b = Plane(20, 20);
  int32_t px = 0, py = 0;
  // FlyRepulsion compares heights with this global, which has to be set before a direct call.
  MoverAltitude = a.Altitude;
  FlyGrid[Block(5, 5)].FlyRepulsion(a.FineX, a.FineY, px, py, a.OID);
  // -3 * 32 / 6 = -16 on both axes, up and to the left, away from the imagined place of the other
  // flyer.
  EXPECT_EQ(px, -3 * 32 / 6);
  EXPECT_EQ(py, -3 * 32 / 6);
  b.Altitude = 8;  // 8 or more above pushes nothing
  // px and py still hold -16 from the first call; the zeros show that the call sets them and does
  // not add to them.
  FlyGrid[Block(5, 5)].FlyRepulsion(a.FineX, a.FineY, px, py, a.OID);
  EXPECT_EQ(px, 0);
  EXPECT_EQ(py, 0);
}

TEST_F(Flyers, ACrowdFliesTheSameWhetherTheStepReadsTheKeptPosesOrTheRecords) {
  // The tick's step reads the flyers' poses from the tables ClearAirMap
  // starts; a step without them reads the records. Forty flyers meeting at
  // one point push each other all the way, in each scene's grid.
  struct Scene {
    const char* what;
    std::function<void()> set;
  };
  const Scene scenes[] = {
      {"as created", [] {}},
      {"one listed in another block too",
       [] {
         // Flyer 7 starts on cell (24, 10), in block (6, 2), so this lists it twice. Only flyers
         // 13 and 14 start in block (4, 3), on (16, 13) and (18, 13), which leaves an empty entry
         // to find.
         FlyCell& other = FlyGrid[Block(4, 3)];
         *std::find(other.Units, other.Units + kFlyCellRoom, 0xFFFF) = 7;
         other.Count++;
       }},
      // 65536 apart, as far as 16 bits cannot tell from next door.
      {"one set far off its block, its entry left behind", [] { UnitStore[5].FineX += 65536; }},
      {"altitudes beyond 16 bits",
       [] {
         UnitStore[0].Altitude = 29995;
         // Cut to 16 bits this height would read as 29997, between the other two and close enough
         // to push, while it is really far above them.
         UnitStore[1].Altitude = 29995 + 65536 + 2;
         UnitStore[2].Altitude = 29999;
       }},
      // Rows whose flyers cross blocks and widen their bounds in a step.
      {"thrown across the blocks at full speed",
       [] {
         // Speeds of -250, 0 or 250 across and -240 to 240 down, in 15 combinations.
         for (int i = 0; i < 40; i++) {
           UnitStore[i].FlySpeedX = (i % 3 - 1) * 250;
           UnitStore[i].FlySpeedY = (i % 5 - 2) * 120;
         }
       }},
      // Blocks at the grid's and the map's edges, short of a neighbour.
      {"crowding into the map's corners",
       [] {
         for (int i = 0; i < 40; i++) {
           // Even slots head for the top left corner and odd ones for the bottom right, at
           // starting speeds from 100 to 295 on each axis.
           UnitStore[i].FlyDestX = UnitStore[i].FlyDestY = Centre(i % 2 != 0 ? 63 : 0);
           UnitStore[i].FlySpeedX = UnitStore[i].FlySpeedY = (i % 2 != 0 ? 1 : -1) * (100 + i * 5);
         }
       }},
      {"entries of slots beyond the table and of a ground unit",
       [] {
         // The last entry of a block fills last, so these stray entries replace no flyer. The step
         // has to pass over them in both runs.
         FlyGrid[Block(5, 5)].Units[14] = 0x2100;
         FlyGrid[Block(6, 5)].Units[14] = 0xFFFE;
         UnitStore[9].Layer = 0;
       }},
  };
  // Plays one scene from the start and returns all that the two ways of reading must agree on.
  // Random index and tick are set back so that the runs differ only in kept.
  auto fly = [&](const Scene& scene, bool kept) {
    ResetUnits();
    RandIndex = 0;
    GameTickNo = 1;
    // Four rows of ten, two cells apart, sent to six neighbouring cells so that they crowd
    // together.
    for (int i = 0; i < 40; i++) {
      Unit& u = Plane(10 + (i % 10) * 2, 10 + (i / 10) * 3);
      FlyMoveTo(u, 30 + i % 3, 30 + i % 2, PrioPlayer);
    }
    scene.set();
    for (int t = 0; t < 150; t++) {
      if (kept) ClearAirMap();
      // Called slot by slot rather than through StepFlyers, so both runs move the flyers in the
      // same order and differ only in where poses are read.
      for (int i = 0; i < MaxObj; i++)
        if (UnitTable[i]) ProcessFlyObject(UnitTable[i]);
      if (kept) MarkAirMap();
      GameTickNo++;
    }
    std::vector<int32_t> at;
    for (int i = 0; i < MaxObj; i++)
      if (const Unit* u = UnitTable[i]) at.insert(at.end(), {u->FineX, u->FineY, u->FlySpeedX, u->FlySpeedY});
    // The places within a block are compared too, not only who is in it.
    for (const FlyCell& c : std::as_const(FlyGrid)) at.insert(at.end(), c.Units, c.Units + kFlyCellRoom);
    at.push_back(MoverAltitude);
    return at;
  };
  for (const Scene& scene : scenes) {
    const std::vector<int32_t> kept = fly(scene, true);
    EXPECT_EQ(kept, fly(scene, false)) << scene.what;
  }
}

// A debug build checks every row the push reads against the records: a
// pose changed behind the step's back is caught.
using FlyersDeathTest = Flyers;
TEST_F(FlyersDeathTest, APoseChangedBehindTheStepsBackIsCaught) {
#ifdef NDEBUG
  GTEST_SKIP() << "the check is the debug build's";
#else
  Unit& a = Plane(20, 20);
  Unit& b = Plane(21, 20);
  ClearAirMap();
  // This first step passes, as poses and records still agree; only the change below makes them
  // differ. Both flyers are in block (5, 5), so the step of a reads the row of b.
  ProcessFlyObject(&a);
  UnitStore[b.OID].FineX += 64;
  EXPECT_DEATH(ProcessFlyObject(&a), "");
  // The death happens in a child process, so this one still has the pass open and must close it
  // for the tests that follow.
  MarkAirMap();
#endif
}

TEST_F(Flyers, AFullBlockStopsAFlyerAtItsBorder) {
  Unit& u = Plane(23, 20);  // block (5, 5), next to (6, 5)
  for (int i = 0; i < 15; i++) Plane(24 + i % 4, 20 + i / 4).Altitude = 100;  // beyond the repulsion's reach
  ASSERT_EQ(FlyGrid[Block(6, 5)].Count, 15);
  // 12032 + 400 = 12432 is already in cell 24, yet FlyBlockX still gives block 5: a block's border
  // does not fall on the cell's border. A block must therefore not be worked out from u.x.
  u.FineX = Centre(23) + 400;  // 200 more would cross into block 6
  u.FlySpeedX = 200;
  u.FlyDestX = Centre(40);
  const int32_t x = u.FineX;
  MoveFlyObject(u);
  EXPECT_EQ(u.FineX, x);
  // Only the position is refused. The speed still grows toward the goal, so the flyer can enter
  // once there is room.
  EXPECT_GT(u.FlySpeedX, 200) << "it keeps pressing";
  EXPECT_EQ(FlyBlockX(u.FineX), 5);
  ExpectGridFollowsFlyers();
}

TEST_F(Flyers, TheGridAndKindCountFollowManyFlyersOverManyTicks) {
  for (int i = 0; i < 60; i++) {
    // Starts and goals stay within 2..59, clear of the edges of the 64-cell map.
    Unit& u = Plane(2 + (i * 7) % 58, 2 + (i * 13) % 58, i % 2);
    FlyMoveTo(u, 2 + (i * 29) % 58, 2 + (i * 31) % 58, PrioPlayer);
  }
  for (int t = 0; t < 400; t++) {
    Tick();
    // New goals every 40 ticks keep the flyers crossing blocks for the whole run.
    if (t % 40 == 0)
      for (int i = 0; i < 60; i++)
        if (UnitTable[i]) FlyMoveTo(*UnitTable[i], 2 + (i * 17 + t) % 58, 2 + (i * 11 + t) % 58, PrioPlayer);
    ExpectGridFollowsFlyers();
    if (HasFailure()) {
      ADD_FAILURE() << "tick " << t;
      return;
    }
  }
  // KindCount holds every flyer at its own block, whatever it crossed.
  int counted = 0;
  // Sums the plane counts of both nations over all 64 * 64 blocks; a crossing that forgot to lower
  // the old block or raise the new one would move the total off 60.
  for (int n = 0; n < 2; n++)
    for (int b = 0; b < 4096; b++) counted += KindCount[n * kKindCountPerNation + b * kUnitKinds + kPlaneKind];
  EXPECT_EQ(counted, 60);
  for (int i = 0; i < 60; i++) {
    const Unit& u = *UnitTable[i];
    // At least one, since several flyers may share a block.
    EXPECT_GE(*KindCounter(u.NNum, u.x, u.y, kPlaneKind), 1);
    EXPECT_NE(AirMap[Cell(u.x, u.y)], 0xFFFF);
  }
}

TEST_F(Flyers, TheAirMapMarksEveryFlyerHoweverItsSlotWasUsedBefore) {
  // Flyers and walkers in turn; flyers die and their slots go to walkers
  // and new flyers; a walker is lifted. After each tick AirMap holds each
  // flyer's cell, the last slot's where two share one.
  std::fill(AirMap, AirMap + kMapCells, 0xFFFF);
  // Hides the fixture's type of the same name and returns the slot of the new unit.
  auto walker = [](int x, int y) {
    EXPECT_EQ(CreateUnit(Nations[0], x, y, 1), 1);
    return NewUnitID;
  };
  // Created in turn into a fresh table, flyers get the even slots 0 to 38 and walkers the odd
  // ones.
  for (int i = 0; i < 20; i++) {
    FlyMoveTo(Plane(10 + i % 5 * 8, 10 + i / 5 * 8), 30, 30, PrioPlayer);
    walker(12 + i % 5 * 8, 12 + i / 5 * 8);
  }
  int reused = 0;
  for (int t = 0; t < 120; t++) {
    // The slots are 0, 6, 12 and so on to 36, then 2, 8, 14, 20 and 26: always even, so flyers die
    // at first. Nine ticks later a slot found free is filled, by a walker and a flyer in turn.
    if (t % 10 == 0) Die(UnitStore[(t / 10) * 6 % 40]);
    if (t % 10 == 9 && !UnitTable[(t / 10) * 6 % 40]) {
      reused++;
      if (t % 20 == 9)
        walker(4 + t / 10, 50);
      else
        FlyMoveTo(Plane(4 + t / 10, 40), 20, 20, PrioPlayer);
    }
    if (t == 30) {
      Unit& lifter = UnitStore[walker(50, 50)];
      // A lift costs a point every 32 ticks, so 60 points keep the walker up through the remaining
      // 90 ticks.
      lifter.Magic = 60;
      LiftObject(UnitStore[1], lifter.OID);
      ASSERT_EQ(UnitStore[1].Layer, 2);
    }
    Tick();
    // The expected map is built from the records in slot order, so on a shared cell the later slot
    // overwrites the earlier one.
    std::vector<uint16_t> marks(kMapCells, 0xFFFF);
    int flyers = 0;
    for (int i = 0; i < MaxObj; i++)
      if (const Unit* u = UnitTable[i]; u && u->Layer == 2 && !u->Dead) {
        marks[Cell(u->x, u->y)] = u->OID;
        flyers++;
      }
    // Without flyers two empty maps would match and prove nothing.
    ASSERT_GT(flyers, 5);
    ASSERT_TRUE(std::equal(marks.begin(), marks.end(), AirMap)) << "tick " << t;
  }
  // Makes sure that enough freed slots were filled again for the test to mean something.
  EXPECT_GT(reused, 5);
}

// A debug build checks the slots the air-map passes look at against the
// records: a unit made a flyer behind the step's back is caught.
TEST_F(FlyersDeathTest, AFlyerMadeBehindTheStepsBackIsCaught) {
#ifdef NDEBUG
  GTEST_SKIP() << "the check is the debug build's";
#else
  Plane(20, 20);
  ASSERT_EQ(CreateUnit(Nations[0], 30, 30, 1), 1);
  Unit& w = UnitStore[NewUnitID];
  // A normal tick passes with the walker on the ground; setting Layer directly, without
  // LiftObject, is what the next pass must notice.
  Tick();
  w.Layer = 2;
  EXPECT_DEATH(ClearAirMap(), "");
#endif
}

TEST_F(Flyers, AMoveOrderEndsFourCellsFromTheGoal) {
  Unit& u = Plane(10, 10);
  FlyMoveTo(u, 40, 10, PrioPlayer);
  ASSERT_NE(u.LocalOrder, kNoOrder);
  EXPECT_EQ(OrderAt(u.LocalOrder).OrderType, OT_Move);
  EXPECT_EQ(u.FlyDestX, Centre(40));
  FlyMoveTo(u, 5, 5, PrioSearch);  // a lower priority is refused
  EXPECT_EQ(u.FlyDestX, Centre(40));
  for (int t = 0; t < 600 && u.LocalOrder != kNoOrder; t++) Tick();
  EXPECT_EQ(u.LocalOrder, kNoOrder);
  // 2048 is four cells; the other 300 allow for the flight of the last step.
  EXPECT_LT(std::abs(u.FineX - Centre(40)), 2048 + 300);
  // The order has ended but the speed has not, so the flyer needs time to slow down.
  Tick(100);
  EXPECT_EQ(u.FlySpeedX, 0) << "with no order it stops where it is";
  EXPECT_EQ(u.FlySpeedY, 0);
}

TEST_F(Flyers, AnAttackerCirclesItsTargetAndPaysForItsShots) {
  Unit& u = Plane(10, 10);
  u.WeaponRec = 5;
  u.ReloadTime = 20;
  plane.LifeShotLost = 3;
  Unit& enemy = Plane(30, 10, 1);
  Unit& ally = Plane(12, 12);
  FlyAttackObj(u, ally.OID, PrioPlayer);
  EXPECT_EQ(u.LocalOrder, kNoOrder) << "no attack on an ally";
  const int reports = plat::AssertCount();
  FlyAttackObj(u, 0xFFFF, PrioPlayer);
  EXPECT_EQ(u.LocalOrder, kNoOrder);
  // A target number that names no unit is reported once and gives no order, where an ally is
  // refused in silence.
  EXPECT_EQ(plat::AssertCount(), reports + 1);
  FlyAttackObj(u, enemy.OID, PrioPlayer);
  ASSERT_NE(u.LocalOrder, kNoOrder);
  EXPECT_TRUE(u.Circling);
  EXPECT_EQ(u.EnemyID, enemy.OID);
  // Static, because the probe below captures nothing and could not reach an ordinary local. It is
  // cleared in case the test runs more than once in a process.
  static std::vector<std::pair<uint16_t, int>> hits;  // victim, piercing damage
  hits.clear();
  DamageProbe = [](const Unit& v, int, int piercing, Attacker) { hits.push_back({v.OID, piercing}); };
  int32_t nearest = 1 << 30;
  for (int t = 0; t < 400; t++) {
    Tick();
    // The first 200 ticks are the approach and are not measured. The distance is the sum of both
    // axes, and 1024 is two cells.
    if (t > 200) nearest = std::min(nearest, std::abs(u.FineX - enemy.FineX) + std::abs(u.FineY - enemy.FineY));
  }
  EXPECT_TRUE(u.Circling);
  EXPECT_GT(nearest, 1024) << "it keeps its distance";
  // Taken off before the fatal assertion, which would otherwise leave the test with the probe
  // still set.
  DamageProbe = nullptr;
  ASSERT_FALSE(hits.empty());
  // The first damage falls on the shooter itself: its own shot costs it the 3 points of
  // LifeShotLost.
  EXPECT_EQ(hits[0].first, u.OID);
  EXPECT_EQ(hits[0].second, 3);
  // An order remembers the serial as well as the slot, so a changed serial ends the attack
  // although the slot is still in use.
  enemy.Serial ^= 1;  // the slot holds another unit now
  Tick(30);
  EXPECT_EQ(u.LocalOrder, kNoOrder);
  EXPECT_FALSE(u.Circling);
}

TEST_F(Flyers, ALiftedUnitJumpsNorthAndLandsWhenItsLifterTires) {
  ASSERT_EQ(CreateUnit(Nations[0], 20, 20, 1), 1);
  Unit& w = UnitStore[NewUnitID];
  ASSERT_EQ(CreateUnit(Nations[0], 30, 30, 3), 1);
  Unit& lifter = UnitStore[NewUnitID];
  lifter.Magic = 9;
  LiftObject(lifter, lifter.OID);
  EXPECT_EQ(lifter.Layer, 0) << "a type that cannot fly up stays";
  w.Facing = 2;
  LiftObject(w, lifter.OID);
  EXPECT_EQ(w.Layer, 2);
  // A quarter of a cell a tick toward the north, whatever way the unit was facing.
  EXPECT_EQ(w.FlySpeedY, -128);
  // Facing 2 covers headings 64 to 95, and 2 * 32 + 16 = 80 is its middle.
  EXPECT_EQ(w.Heading, 2 * 32 + 16);
  EXPECT_EQ(UnitMap[Cell(20, 20)], 0xFFFF);
  EXPECT_EQ(LLock[Cell(20, 20)], 0);
  EXPECT_EQ(FlyGrid[Block(5, 5)].Count, 1);
  GameTickNo = 1;
  Tick(32);  // tick 32 costs the lifter its first point
  EXPECT_EQ(lifter.Magic, 8);
  EXPECT_EQ(w.Layer, 2);
  // Ticks 33 to 64; the second point goes at tick 64 and takes the magic from 8 to 7.
  Tick(32);
  EXPECT_EQ(lifter.Magic, 7);
  EXPECT_EQ(w.Layer, 0) << "below 8: it lands";
  // Landing has to undo the lift in full: the ground maps and the kind count hold the unit again
  // and no grid entry remains.
  EXPECT_EQ(UnitMap[Cell(w.x, w.y)], w.OID);
  EXPECT_EQ(LLock[Cell(w.x, w.y)], 1);
  EXPECT_EQ(*KindCounter(0, w.x, w.y, kWalkerKind), 1);
  ExpectGridFollowsFlyers();
  int listed = 0;
  for (const FlyCell& c : FlyGrid) listed += c.Count;
  EXPECT_EQ(listed, 0);
}

TEST_F(Flyers, ALandingOnALockedCellKillsAndADeadLifterLetsGo) {
  ASSERT_EQ(CreateUnit(Nations[0], 20, 20, 1), 1);
  Unit& w = UnitStore[NewUnitID];
  ASSERT_EQ(CreateUnit(Nations[0], 30, 30, 3), 1);
  Unit& lifter = UnitStore[NewUnitID];
  lifter.Magic = 100;
  LiftObject(w, lifter.OID);
  ASSERT_EQ(w.Layer, 2);
  lifter.Dead = true;
  // One tick is enough: a dead lifter lets go at once, whatever magic it has left.
  Tick();
  EXPECT_EQ(w.Layer, 0);
  EXPECT_FALSE(w.Dead);

  lifter.Dead = false;
  LiftObject(w, lifter.OID);
  ASSERT_EQ(w.Layer, 2);
  // The lifted unit no longer locks the cell under it, so another unit can be created there.
  ASSERT_EQ(CreateUnit(Nations[1], w.x, w.y, 1), 1) << "someone takes the cell";
  LandFlyObject(w);
  EXPECT_TRUE(w.Dead);
  // The table entry is gone, but w refers to the storage behind it, so its fields can still be
  // read.
  EXPECT_EQ(UnitTable[w.OID], nullptr);
  int listed = 0;
  for (const FlyCell& c : FlyGrid) listed += c.Count;
  EXPECT_EQ(listed, 0);
}

TEST_F(Flyers, ASeekerTransformsItsCatchThenRoamsAgain) {
  ASSERT_TRUE(CreateFlyObject(Nations[0], 10, 10, 2));
  Unit& s = UnitStore[NewUnitID];
  ASSERT_NE(s.LocalOrder, kNoOrder);
  EXPECT_EQ(OrderAt(s.LocalOrder).OrderType, OT_FlySeek);
  // The highest priority a byte can hold, which is why the player's move order below is refused.
  EXPECT_EQ(s.OrderPrio, 255);
  EXPECT_EQ(s.NMask, 255);
  FlyMoveTo(s, 3, 3, PrioPlayer);
  EXPECT_EQ(OrderAt(s.LocalOrder).OrderType, OT_FlySeek) << "no verb replaces the seek";

  ASSERT_EQ(CreateUnit(Nations[0], 30, 20, 1), 1);
  Unit& t = UnitStore[NewUnitID];
  ASSERT_TRUE(t.Transformable);
  // Called by hand, as Tick does not hand out targets. Clearing Transformable marks the unit as
  // taken, and word 14 of the seek order holds the target, 0xFFFF for none.
  AssignSeekers();
  EXPECT_FALSE(t.Transformable);
  EXPECT_EQ(OrderAt(s.LocalOrder).Word(14), t.OID);
  const uint16_t oldSerial = t.Serial;
  for (int k = 0; k < 2000 && t.NIndex != 3; k++) Tick();
  EXPECT_EQ(t.NIndex, 3);
  EXPECT_EQ(t.Life, 80);
  // The unit keeps its slot but gets a new serial, so orders aimed at the old unit no longer
  // match.
  EXPECT_NE(t.Serial, oldSerial);
  EXPECT_EQ(*KindCounter(0, t.x, t.y, kWalkerKind), 0) << "counted under its new kind";
  EXPECT_EQ(*KindCounter(0, t.x, t.y, kBeastKind), 1);
  // One flash ring, centred on the cell right and below the seeker's.
  int rings = 0;
  for (const SpellEffect& e : SpellEffects)
    if (e.Active && e.Handler == kFlashRingStep) {
      rings++;
      // Effects count 128 to a cell where flyers count 512, so the position is first turned into a
      // cell.
      EXPECT_EQ(e.CenterX, ((s.FineX >> 9) + 1) * 128);
    }
  EXPECT_EQ(rings, 1);
  Tick(20);
  EXPECT_EQ(OrderAt(s.LocalOrder).Word(14), 0xFFFF) << "the changed serial lets it go";
}

TEST_F(Flyers, TheSeekerRefusesWhatItCannotChange) {
  struct Case {
    const char* what;
    std::function<void(Unit&)> spoil;
  };
  const Case cases[] = {
      {"a type index the nation lacks", [this](Unit&) { walker.UfoType = 9; }},
      {"a loaded transport", [](Unit& t) { t.NCargo = 1; }},
      {"a target that died", [](Unit& t) { t.Dead = true; }},
      {"a target aboard", [](Unit& t) { t.Aboard = true; }},
  };
  for (const Case& c : cases) {
    MakeShotWorld(64, 64);
    ResetOrderPools();
    // The first case sets this to 9, and the fixture's types live on through the loop.
    walker.UfoType = 3;
    // The seeker starts right above the target, so distance cannot be what stops the change.
    ASSERT_TRUE(CreateFlyObject(Nations[0], 30, 20, 2));
    Unit& s = UnitStore[NewUnitID];
    ASSERT_EQ(CreateUnit(Nations[0], 30, 20, 1), 1);
    Unit& t = UnitStore[NewUnitID];
    c.spoil(t);
    // Set after the case has spoiled the unit, so that it is offered to the seeker and the refusal
    // must come from the later checks.
    t.Transformable = true;
    AssignSeekers();
    Tick(300);
    EXPECT_EQ(t.NIndex, 1) << c.what;
    EXPECT_EQ(OrderAt(s.LocalOrder).Word(14), 0xFFFF) << c.what;
    t.NCargo = 0;
  }
  ResetUnits();
  ASSERT_TRUE(CreateFlyObject(Nations[0], 30, 20, 2));
  Unit& s = UnitStore[NewUnitID];
  OrderAt(s.LocalOrder).SetWord(14, 9000);  // beyond the table: no target
  Tick(20);
  EXPECT_EQ(OrderAt(s.LocalOrder).Word(14), 0xFFFF);
}

TEST_F(Flyers, RectangleSelectionTakesFlyersWhoseBoxMeetsIt) {
  Unit& a = Plane(10, 10);  // box x 296..376, y 298..378 in map pixels
  Unit& b = Plane(10, 11);  // box y 330..410
  Unit& other = Plane(10, 11, 1);
  Plane(1, 1).Selected = true;  // already selected: never counted
  struct Case {
    const char* what;
    int x0, y0, x1, y1;
    uint16_t count;
  };
  // Edges count as inside: 376, 410 is the last corner of b's box and takes it, 377 is one pixel
  // past it. The map is 64 * 32 = 2048 pixels wide, so 2047 is its last pixel.
  const Case cases[] = {
      {"inside both boxes", 300, 340, 360, 360, 2},  // the other nation's is left out
      {"a box corner on the edge", 376, 410, 500, 500, 1},
      {"just beside", 377, 200, 500, 500, 0},
      {"reversed corners", 360, 360, 300, 340, 2},
      {"the whole map", 0, 0, 2047, 2047, 2},
  };
  // With a first argument of 0 the call only counts, and the missing lists are allowed. With 1, as
  // below, it marks the units and fills the lists.
  for (const Case& c : cases)
    EXPECT_EQ(SelectFlyObjects(0, c.x0, c.y0, c.x1, c.y1, nullptr, nullptr, 0), c.count) << c.what;
  EXPECT_FALSE(a.Selected || b.Selected) << "counting marks nothing";
  std::vector<uint16_t> oids, serials;
  EXPECT_EQ(SelectFlyObjects(1, 0, 0, 2047, 2047, &oids, &serials, 1), 1);
  EXPECT_EQ(oids, (std::vector<uint16_t>{other.OID}));
  EXPECT_EQ(serials, (std::vector<uint16_t>{other.Serial}));
  EXPECT_TRUE(other.Selected);
  auto onRow = [](const Unit& u, int v) { return u.y == v; };
  // Of nation 0's flyers only b is on row 11, the value passed on to the test function.
  EXPECT_EQ(SelectFlyObjectsIf(0, 0, 0, 2047, 2047, nullptr, nullptr, 0, onRow, 11), 1);
}

TEST_F(Flyers, TheDigestSeesTheGrid) {
  Plane(10, 10);
  const uint64_t before = StateDigest();
  FlyGrid[Block(9, 9)].Units[4] = 7;
  EXPECT_NE(StateDigest(), before);
  // Putting the entry back gives the old digest again, so the digest depends on the state alone
  // and not on how it came about.
  FlyGrid[Block(9, 9)].Units[4] = 0xFFFF;
  EXPECT_EQ(StateDigest(), before);
  // The count is changed without an entry, to show that it is digested on its own.
  FlyGrid[Block(2, 2)].Count++;
  EXPECT_NE(StateDigest(), before);
  FlyGrid[Block(2, 2)].Count--;
  MoverAltitude ^= 1;
  EXPECT_NE(StateDigest(), before);
}

// The flyers of a view are drawn lowest first, equals in the order found,
// whether their heights lie close together or far apart.
TEST(FlyerDrawOrder, IsByHeightLowestFirstEqualsInTheOrderFound) {
  uint32_t seed = 99;
  // A fixed seed repeats the same heights in every run; the shift drops the low bits, which vary
  // least in such a generator.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  auto random = [&](int n, int32_t low, uint32_t span) {
    std::vector<int32_t> h(static_cast<size_t>(n));
    for (int32_t& v : h) v = low + static_cast<int32_t>(next() % span);
    return h;
  };
  // The narrow random view draws 1024 heights from only 90 values, 40 to 129, so ties are certain.
  // The spans of 511 and 512 stand on either side of the limit up to which heights are counted.
  const struct {
    const char* name;
    std::vector<int32_t> heights;
  } cases[] = {
      {"none", {}},
      {"one", {7}},
      {"ties and below zero", {0, -3, 0, 5, -3, 5, 0}},
      {"the widest span counted", {0, 511, 0, 511, 255, 1}},
      {"one past it", {0, 512, 0, 512, 256, 1}},
      {"the extremes", {INT32_MAX, INT32_MIN, 0, INT32_MAX, INT32_MIN}},
      {"a full view close together", random(1024, 40, 90)},
      {"a full view far apart", random(1024, -100000, 200000)},
  };
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.heights.size());
    // Filled with -1, so a place the sort never wrote shows up as a difference.
    std::vector<int> expect(c.heights.size()), order(c.heights.size(), -1);
    for (int k = 0; k < n; k++) expect[static_cast<size_t>(k)] = k;
    // A stable sort keeps equal heights in the order found, which is the very rule being checked.
    std::stable_sort(expect.begin(), expect.end(), [&](int a, int b) { return c.heights[a] < c.heights[b]; });
    SortFlyersByHeight(c.heights.data(), order.data(), n);
    EXPECT_EQ(order, expect) << c.name;
  }
}

}  // namespace
