// The move, patrol and wander orders: the choice of a free target, the
// arrival rules, the patrol's legs and the idle repairers' search.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/harness/call_trace.h"
#include "engine/random.h"
#include "engine/tick.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"
#include "tests/harness/order_fixture.h"
#include "tests/harness/unit_fixture.h"
#include "units/create.h"
#include "units/move_orders.h"
#include "units/orders.h"
#include "units/pathfind.h"

namespace {

using unitfix::kRock;
using unitfix::PutTile;

// A 64 by 64 land map, nation 0 with one walking type, empty pools.
class MoveOrders : public ::testing::Test {
 protected:
  void SetUp() override {
    unitfix::MakeMap(64, 64);
    unitfix::ResetUnits();
    unitfix::FillRandom();
    ResetOrderPools();
    type = &fixture::MakeType({{2, 0, 0}, {4, 1, 0}});
    calls::StartRecording();
  }
  void TearDown() override { calls::Recording = false; }

  Unit& Place(uint16_t oid, int x, int y) {
    return fixture::PlaceUnit(oid, *type, static_cast<uint8_t>(x), static_cast<uint8_t>(y));
  }
  static void Block(int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++) PutTile(x, y, kRock);
  }
  static const Order* Running(const Unit& u) { return u.LocalOrder == kNoOrder ? nullptr : &OrderAt(u.LocalOrder); }
  static std::pair<int, int> Target(const Unit& u) {
    const Order& o = OrderAt(u.LocalOrder);
    return {o.Byte(11), o.Byte(12)};
  }
  static int Orders(const Unit& u) {
    int n = 0;
    for (uint16_t o = u.LocalOrder; o != kNoOrder && n < 100; o = OrderAt(o).next) n++;
    return n;
  }

  MonsterType* type = nullptr;
};

// Where a move to a blocked cell goes: ring by ring, each ring's top row
// first, then its right column, bottom row and left column; only cells of
// the map count; with all 29 rings blocked the move keeps its own cell.
TEST_F(MoveOrders, ABlockedTargetGivesWayToTheFirstFreeCellOfTheRings) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> freeCells;  // cells left free in a block round the target
    int blockFrom, blockTo;                      // the blocked square, both axes; 0: none
    int tx, ty;                                  // as given
    int wantX, wantY;
  } cases[] = {
      {"a free target stays", {}, 0, 0, 30, 30, 30, 30},
      {"the ring's first cell", {{29, 29}, {31, 31}}, 20, 40, 30, 30, 29, 29},
      {"the right column before the bottom row", {{31, 30}, {31, 31}}, 20, 40, 30, 30, 31, 30},
      {"the bottom row runs leftwards", {{30, 31}, {31, 31}, {29, 30}}, 20, 40, 30, 30, 31, 31},
      {"the left column comes last", {{29, 30}, {29, 31}}, 20, 40, 30, 30, 29, 31},
      {"an inner ring before an outer one", {{28, 28}, {31, 30}}, 20, 40, 30, 30, 31, 30},
      {"29 rings full: the blocked cell itself", {}, 3, 61, 32, 32, 32, 32},
      {"the 29th ring's first cell", {{3, 3}}, 3, 61, 32, 32, 3, 3},
      {"off the map to the east: brought onto it", {}, 0, 0, 300, 10, 64, 10},
      {"off the map to the north-west", {}, 0, 0, -5, -7, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.blockTo) Block(c.blockFrom, c.blockFrom, c.blockTo, c.blockTo);
    for (auto [x, y] : c.freeCells) PutTile(x, y, unitfix::kLand);
    Unit& u = Place(1, 10, 50);
    MoveTo(u, c.tx, c.ty, 16);
    ASSERT_NE(Running(u), nullptr);
    EXPECT_EQ(Running(u)->OrderType, OT_Move);
    EXPECT_EQ(Target(u), std::make_pair(c.wantX, c.wantY));
  }
}

// The rings look only at cells of the map: beyond the border ring the
// layers hold 0, and on the widest map a column left of the first wraps, as
// a byte, onto the last.
TEST_F(MoveOrders, TheRingSearchNeverLeavesTheMap) {
  {
    SCOPED_TRACE("past the east edge");
    Block(60, 6, 64, 14);
    Unit& u = Place(1, 10, 50);
    MoveTo(u, 64, 10, 16);
    ASSERT_NE(Running(u), nullptr);
    EXPECT_EQ(Target(u), std::make_pair(59, 5)) << "the fifth ring's top row starts on the map";
  }
  {
    SCOPED_TRACE("west of the first column on a 254 by 254 map");
    unitfix::MakeMap(254, 254);
    Block(1, 6, 4, 14);
    Unit& u = Place(1, 100, 100);
    MoveTo(u, 1, 10, 16);
    ASSERT_NE(Running(u), nullptr);
    EXPECT_EQ(Target(u), std::make_pair(5, 6)) << "not column 254 of the third ring";
  }
}

// A move that cannot find a free cell is given for the blocked one and
// given again by its handler every cycle; the unit stays where it is.
TEST_F(MoveOrders, AMoveToAnEnclosedCellIsReissuedEachCycle) {
  Block(3, 3, 61, 61);
  PutTile(10, 62, unitfix::kLand);
  Unit& u = Place(1, 10, 62);
  MoveTo(u, 32, 32, 16);
  for (int cycle = 0; cycle < 3; cycle++) {
    uint16_t before = u.LocalOrder;
    MoveLink(u);
    ASSERT_NE(Running(u), nullptr);
    EXPECT_NE(u.LocalOrder, before) << "a new order in place of the old";
    EXPECT_EQ(Target(u), std::make_pair(32, 32));
    EXPECT_EQ(fixture::UsedOrders(), 1);
    EXPECT_EQ(u.Motion, kNoBlock);
  }
}

// The verb's refusals and hand-overs.
TEST_F(MoveOrders, MoveRefusalsAndHandOvers) {
  struct Case {
    const char* what;
    int priority, running;  // running: OrderPrio
    bool mobile, ship, air, hold;
    bool ordered, holdAfter;
    const char* handedTo;
  } cases[] = {
      {"a player's move", 16, 0, true, false, false, true, true, false, nullptr},
      {"priority 15 keeps the hold", 15, 0, true, false, false, true, true, true, nullptr},
      {"below the running priority", 6, 16, true, false, false, false, false, false, nullptr},
      {"refused yet the hold is gone", 20, 30, true, false, false, true, false, false, nullptr},
      {"equal priority", 16, 16, true, false, false, false, true, false, nullptr},
      {"a building", 16, 0, false, false, false, false, false, false, nullptr},
      {"a ship: its own move order", 16, 0, true, true, false, false, true, false, nullptr},
      {"an aircraft flies its own move", 16, 0, true, false, true, false, true, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Unit& u = Place(1, 10, 10);
    u.Mobile = c.mobile;
    u.IsShip = c.ship;
    u.Layer = c.air ? 2 : 0;
    u.HoldGround = c.hold;
    u.OrderPrio = static_cast<uint8_t>(c.running);
    MoveTo(u, 40, 40, c.priority);
    EXPECT_EQ(Running(u) != nullptr, c.ordered);
    if (c.ship && Running(u)) EXPECT_EQ(Running(u)->DoLink, H_ShipMoveLink);
    EXPECT_EQ(u.HoldGround, c.holdAfter);
    std::vector<std::string> want;
    if (c.handedTo) want.push_back(c.handedTo);
    EXPECT_EQ(calls::Trace, want);
    if (c.air && Running(u)) {
      EXPECT_EQ(Running(u)->DoLink, H_FlyMoveLink);
      EXPECT_EQ(u.FlyDestX, 40 * 512 + 256);
    }
  }
}

// A move replaces every order; the idle count restarts unless the unit was
// already walking, and a unit without orders keeps it too.
TEST_F(MoveOrders, AMoveReplacesEveryOrder) {
  struct Case {
    const char* what;
    int before;  // -1 none, else the running order's type
    int idleAfter;
  } cases[] = {
      {"no orders", -1, 7},
      {"a new destination for a walking unit", OT_Move, 7},
      {"an attack", OT_Attack, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Unit& u = Place(1, 10, 10);
    if (c.before >= 0) {
      fixture::Push(u, OT_Patrol, H_PatrolLink, 0);
      fixture::Push(u, static_cast<uint8_t>(c.before), H_MoveLink, 0);
    }
    fixture::GiveProgram(u, 2);
    u.IdleTicks = 7;
    MoveTo(u, 40, 41, 16);
    ASSERT_NE(Running(u), nullptr);
    EXPECT_EQ(Orders(u), 1);
    EXPECT_EQ(fixture::UsedOrders(), 1);
    EXPECT_EQ(fixture::UsedBlocks(), 0) << "the program is dropped";
    EXPECT_EQ(Running(u)->priority, 16);
    EXPECT_EQ(Running(u)->DoLink, H_MoveLink);
    EXPECT_EQ(u.OrderPrio, 16);
    EXPECT_EQ(u.ArriveTries, 5);
    EXPECT_EQ(u.IdleTicks, c.idleAfter);
  }
}

// Arrival: a unit that walked ends its move in the first cycle it stands on
// the target; one that stood on the target before walking waits out five
// cycles; a move to the unit's own cell makes no order and ends a move
// whose arrival tries are spent.
TEST_F(MoveOrders, Arrival) {
  {
    SCOPED_TRACE("walked");
    Unit& u = Place(1, 10, 10);
    MoveTo(u, 11, 10, 16);
    MoveLink(u);  // plans: a step or a program
    EXPECT_EQ(u.ArriveTries, 0);
    ASSERT_NE(Running(u), nullptr);
    u.x = 11;  // the step granted
    fixture::GiveProgram(u, 1);
    MoveLink(u);
    EXPECT_EQ(Running(u), nullptr);
    EXPECT_EQ(u.Motion, kNoBlock);
    EXPECT_EQ(fixture::UsedOrders(), 0);
  }
  {
    SCOPED_TRACE("there before walking");
    SetUp();
    Unit& u = Place(1, 10, 10);
    MoveTo(u, 11, 10, 16);
    u.x = 11;  // pushed onto it before its first cycle
    for (int cycle = 1; cycle <= 5; cycle++) {
      MoveLink(u);
      EXPECT_EQ(u.ArriveTries, 5 - cycle);
      EXPECT_EQ(Running(u) != nullptr, cycle < 5) << "cycle " << cycle;
    }
  }
  struct Case {
    const char* what;
    int tries;
    bool moveStays;
  } cases[] = {
      {"own cell, tries spent", 0, false},
      {"own cell, still waiting", 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Unit& u = Place(1, 10, 10);
    MoveTo(u, 20, 20, 16);
    fixture::GiveProgram(u, 1);
    u.ArriveTries = static_cast<uint8_t>(c.tries);
    uint16_t move = u.LocalOrder;
    MoveTo(u, 10, 10, 16);
    EXPECT_EQ(u.LocalOrder == move, c.moveStays);
    EXPECT_EQ(u.Motion, kNoBlock);
    EXPECT_EQ(u.ArriveTries, c.tries) << "a move to its own cell sets nothing";
  }
  {
    SCOPED_TRACE("own cell, no order");
    SetUp();
    Unit& u = Place(1, 10, 10);
    MoveTo(u, 10, 10, 16);
    EXPECT_EQ(Running(u), nullptr);
    EXPECT_EQ(fixture::UsedOrders(), 0);
  }
}

// A target that became blocked is chosen again, and so is one off the map
// (an order read back from a file): the order is replaced by one for the
// nearest free cell of the map.
TEST_F(MoveOrders, ATargetThatBecameBlockedOrLiesOffTheMapIsChosenAgain) {
  struct Case {
    const char* what;
    int x, y;
    bool rock;
    std::pair<int, int> want;
  } cases[] = {
      {"built over", 30, 30, true, {29, 29}},
      {"beyond the east edge", 200, 30, false, {64, 30}},
      {"on the border ring", 0, 30, false, {1, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Unit& u = Place(1, 10, 10);
    MoveTo(u, 30, 30, 16);
    OrderAt(u.LocalOrder).SetByte(11, static_cast<uint8_t>(c.x));
    OrderAt(u.LocalOrder).SetByte(12, static_cast<uint8_t>(c.y));
    if (c.rock) PutTile(c.x, c.y, kRock);
    MoveLink(u);
    ASSERT_NE(Running(u), nullptr);
    EXPECT_EQ(Target(u), c.want);
    EXPECT_EQ(Running(u)->priority, 16);
    EXPECT_EQ(fixture::UsedOrders(), 1);
  }
}

// The patrol order yields to nothing below its priority; once its handler
// has run, each leg is a move at priority 0 with the patrol behind it, and
// any order replaces both.
TEST_F(MoveOrders, APatrolYieldsToAnyOrderAfterItsFirstLeg) {
  Unit& u = Place(1, 10, 10);
  Patrol(u, 10, 10, 20, 10, 16);
  ASSERT_NE(Running(u), nullptr);
  EXPECT_EQ(Running(u)->OrderType, OT_Patrol);
  EXPECT_EQ(u.OrderPrio, 16);
  MoveTo(u, 5, 5, 6);
  EXPECT_EQ(Running(u)->OrderType, OT_Patrol) << "refused below the patrol's priority";

  PatrolLink(u);
  ASSERT_EQ(Orders(u), 2);
  EXPECT_EQ(Running(u)->OrderType, OT_Move);
  EXPECT_EQ(Target(u), std::make_pair(20, 10));
  EXPECT_EQ(u.OrderPrio, 0);
  const Order& next = OrderAt(Running(u)->next);
  EXPECT_EQ(next.OrderType, OT_Patrol);
  EXPECT_EQ(next.priority, 0);
  EXPECT_EQ(next.DoLink, H_PatrolLink);
  EXPECT_EQ(next.Byte(15), 0) << "the next leg heads back";

  // The far end reached: the patrol turns round.
  u.x = 20;
  u.ArriveTries = 0;
  MoveLink(u);
  ASSERT_EQ(Running(u)->OrderType, OT_Patrol);
  PatrolLink(u);
  EXPECT_EQ(Target(u), std::make_pair(10, 10));
  EXPECT_EQ(OrderAt(Running(u)->next).Byte(15), 1);

  MoveTo(u, 5, 5, 0);
  EXPECT_EQ(Orders(u), 1);
  EXPECT_EQ(Target(u), std::make_pair(5, 5));
  EXPECT_EQ(fixture::UsedOrders(), 1) << "the patrol is gone with its leg";
}

TEST_F(MoveOrders, PatrolRefusalsAndItsEnd) {
  struct Case {
    const char* what;
    int priority, running;
    bool ready, mobile;
    bool ordered;
  } cases[] = {
      {"accepted", 16, 16, true, true, true},
      {"below the running priority", 6, 16, true, true, false},
      {"a priority byte: 256 is 0", 256, 1, true, true, false},
      {"not ready", 16, 0, false, true, false},
      {"a building", 16, 0, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Unit& u = Place(1, 10, 10);
    u.OrderPrio = static_cast<uint8_t>(c.running);
    u.Ready = c.ready;
    u.Mobile = c.mobile;
    u.HoldGround = true;
    fixture::Push(u, OT_Attack, H_AttackObjLink, c.running);
    Patrol(u, 10, 10, 20, 10, c.priority);
    EXPECT_EQ(Running(u)->OrderType == OT_Patrol, c.ordered);
    EXPECT_EQ(Orders(u), c.ordered ? 2 : 1) << "pushed in front";
    EXPECT_TRUE(u.HoldGround) << "a patrol keeps the hold";
  }
  {
    SCOPED_TRACE("the far end is the unit's own cell");
    SetUp();
    Unit& u = Place(1, 20, 10);
    Patrol(u, 10, 10, 20, 10, 16);
    PatrolLink(u);
    EXPECT_EQ(Running(u), nullptr);
    EXPECT_EQ(fixture::UsedOrders(), 0);
  }
}

// The idle order: only for types that can repair; home is where it became
// idle; a program still pending plays on.
TEST_F(MoveOrders, WanderIsForRepairersAndKeepsTheProgram) {
  for (bool repairs : {false, true}) {
    SCOPED_TRACE(repairs ? "repairer" : "no repairer");
    SetUp();
    type->MenuFlags = repairs ? MonsterType::MNF_CANREPAIR : 0;
    Unit& u = Place(1, 12, 13);
    u.OrderPrio = 9;
    fixture::GiveProgram(u, 1);
    uint16_t program = u.Motion;
    Wander(u);
    EXPECT_EQ(u.Motion, program);
    if (!repairs) {
      EXPECT_EQ(Running(u), nullptr);
      EXPECT_EQ(u.OrderPrio, 9);
      continue;
    }
    ASSERT_NE(Running(u), nullptr);
    EXPECT_EQ(Running(u)->OrderType, OT_Wander);
    EXPECT_EQ(Running(u)->DoLink, H_WanderLink);
    EXPECT_EQ(Running(u)->priority, 0);
    EXPECT_EQ(Target(u), std::make_pair(12, 13));
    EXPECT_EQ(u.OrderPrio, 0);
  }
}

// The idle repairer's search. The random table is laid so that each try
// draws a column and a row offset in turn.
TEST_F(MoveOrders, TheIdleRepairersSearch) {
  // Offsets of a draw: (r & 15) - 8.
  auto draw = [](int offset) { return static_cast<int16_t>(32 + offset + 8); };
  struct Case {
    const char* what;
    std::vector<int16_t> draws;  // from RandIndex 0 on
    bool autoWork;
    int buildingAt;   // 0: none; 1: at (+3, -2) from the worker
    bool teleport, full;
    bool homeAway;
    std::vector<std::string> calls;  // the build order it took: "build(building,priority)"
    int drawn;        // numbers taken from the table
    bool wanderStays;
    bool goesHome;
  } cases[] = {
      {"switched off work", {}, false, 0, false, false, false, {}, 0, false, false},
      {"a damaged building in the square",
       {draw(5), draw(5), draw(3), draw(-2)}, true, 1, false, false, false, {"build(2,16)"}, 4, false,
       false},
      {"a damaged teleport ends the search",
       {draw(3), draw(-2), draw(3), draw(-2)}, true, 1, true, false, false, {}, 2, true, false},
      {"a building at full life is no work",
       {draw(3), draw(-2), draw(3), draw(-2), draw(3), draw(-2), draw(3), draw(-2), 30000}, true, 1, false, true,
       false, {}, 9, true, false},
      {"nothing found, a low draw, home away", {draw(0), draw(0), draw(0), draw(0), draw(0), draw(0), draw(0),
                                                draw(0), 3999},
       true, 0, false, false, true, {}, 9, false, true},
      {"nothing found, a high draw", {draw(0), draw(0), draw(0), draw(0), draw(0), draw(0), draw(0), draw(0), 4000},
       true, 0, false, false, true, {}, 9, true, false},
      {"nothing found, at home", {draw(0), draw(0), draw(0), draw(0), draw(0), draw(0), draw(0), draw(0), 0}, true,
       0, false, false, false, {}, 9, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    type->MenuFlags = MonsterType::MNF_CANREPAIR;
    for (int i = 0; i < static_cast<int>(c.draws.size()); i++) RandTable[i + 1] = c.draws[i];
    RandIndex = 0;
    Unit& u = Place(1, 30, 30);
    u.Worker = true;
    u.NMask = 1;
    Wander(u);
    if (c.homeAway) u.x = 33;
    u.AutoWork = c.autoWork;
    if (c.buildingAt) {
      Unit& b = Place(2, u.x + 3, u.y - 2);
      b.NMask = 1;
      b.capBuilding = true;
      b.Mobile = false;
      b.Teleport = c.teleport;
      b.Life = c.full ? b.MaxLife : b.MaxLife - 1;
      UnitMap[b.y * 256 + b.x] = 2;
    }
    calls::StartRecording();
    WanderLink(u);
    std::vector<std::string> calls;
    if (Running(u) && Running(u)->OrderType == OT_BuildOrRepair)
      calls.push_back("build(" + std::to_string(Running(u)->Word(11)) + "," + std::to_string(Running(u)->priority) + ")");
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(RandIndex, c.drawn);
    EXPECT_EQ(Running(u) && Running(u)->OrderType == OT_Wander, c.wanderStays);
    bool home = Running(u) && Running(u)->OrderType == OT_Move && Target(u) == std::make_pair(30, 30);
    EXPECT_EQ(home, c.goesHome);
    if (c.goesHome) {
      EXPECT_EQ(Running(u)->priority, 0);
      EXPECT_EQ(Orders(u), 1);
    }
  }
}

// The square is worked out in full integers: on the widest map a worker at
// the west edge does not look at the east edge.
TEST_F(MoveOrders, TheRepairersSquareStaysOnTheMap) {
  unitfix::MakeMap(254, 254);
  type->MenuFlags = MonsterType::MNF_CANREPAIR;
  Unit& u = Place(1, 2, 30);
  Wander(u);
  u.AutoWork = true;
  Unit& b = Place(2, 250, 30);
  b.capBuilding = true;
  b.Life = b.MaxLife - 1;
  UnitMap[30 * 256 + 250] = 2;
  const int16_t west = 32, level = 32 + 8;  // offsets -8 and 0
  const int16_t draws[] = {west, level, west, level, west, level, west, level, 30000};
  for (int i = 0; i < 9; i++) RandTable[i + 1] = draws[i];
  RandIndex = 0;
  calls::StartRecording();
  WanderLink(u);
  EXPECT_EQ(RandIndex, 9);
  EXPECT_TRUE(calls::Trace.empty());
}

// The whole game tick, headless: a unit ordered across a 64 by 64 map
// round a long wall, past a rocky patch and a lake. Its first cycle ends
// after the creation's slow frames (6 ticks each); from then on every cycle
// lasts as long as the animation it starts: the walking one after a granted
// step, the standing one otherwise. The walk takes 53 steps, each one
// column east (no cell is wasted), and six cycles without a step: the
// plan round the wall, the fresh plan at its waypoint, the writing of the
// walk round the wall's top, that walk's first and last standing cycles
// and its end. So the unit arrives on tick 6S + 6S + 52F.
class Journey : public harness::GameTest {};

TEST_F(Journey, AUnitCrossesTheMapInTheTimeItsAnimationsGive) {
  struct Case {
    uint8_t stand, walk;  // frames
  } cases[] = {{2, 4}, {1, 8}, {3, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE("standing " + std::to_string(c.stand) + ", walking " + std::to_string(c.walk));
    unitfix::MakeMap(64, 64);
    unitfix::ResetUnits();
    unitfix::FillRandom();
    ResetOrderPools();
    GameTickNo = 0;
    fixture::MakeType({{c.stand, 0, 0}, {c.walk, 1, 0}});
    for (int y = 18; y <= 46; y++) PutTile(30, y, kRock);
    for (int x = 40; x <= 44; x++)
      for (int y = 10; y <= 14; y++) PutTile(x, y, kRock);
    for (int x = 12; x <= 17; x++)
      for (int y = 48; y <= 54; y++) PutTile(x, y, unitfix::kSea);
    ASSERT_EQ(CreateUnit(Nations[0], 5, 32, 0), 1);
    Unit& u = UnitStore[NewUnitID];
    MoveTo(u, 58, 32, 16);

    int steps = 0, arrived = -1, ended = -1;
    bool eastEachStep = true;
    for (int t = 0; t < 1000 && ended < 0; t++) {
      uint8_t x = u.x, y = u.y;
      GameTick();
      if (u.x != x || u.y != y) {
        steps++;
        eastEachStep = eastEachStep && u.x == x + 1;
        if (u.x == 58 && u.y == 32) arrived = GameTickNo;
      }
      if (u.LocalOrder == kNoOrder) ended = GameTickNo;
    }
    int S = c.stand, F = c.walk;
    EXPECT_EQ(arrived, 6 * S + 6 * S + 52 * F);
    EXPECT_EQ(steps, 53);
    EXPECT_TRUE(eastEachStep);
    EXPECT_EQ(ended, arrived + F) << "the move ends in the first cycle on the target";
    EXPECT_EQ(u.Motion, kNoBlock);
    EXPECT_EQ(fixture::UsedOrders(), 0);
    EXPECT_EQ(fixture::UsedBlocks(), 0);
    EXPECT_EQ(UnitMap[32 * 256 + 58], u.OID);
    EXPECT_EQ(LLock[32 * 256 + 58], 1);
    EXPECT_EQ(LLock[32 * 256 + 5], 0);
    EXPECT_TRUE(unitfix::LockCountsFollowLocks());
  }
  EXPECT_EQ(plat::AssertCount(), 0) << "the ask check reports nothing";
}

}  // namespace
