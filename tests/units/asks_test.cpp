// Move asks: the resolution of a tick's asks on a tiny grid, void asks, the
// limits of MakeAsk, stepping aside and its choice of direction.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "tests/units/ask_fixture.h"
#include "units/create.h"

namespace {

using fixture::UsedBlocks;

class MoveAsks : public ::testing::Test {
 protected:
  void SetUp() override { askfix::World(12, 12); }
};

// Whether the unit's current animation is the one of that slot.
bool Playing(const Unit& u, int slot) {
  bool mirrored = false;
  int32_t anim = u.AnimSlot[slot].Anim;
  return anim != kNoAnim &&
         u.CurAnim == static_cast<int32_t>(FacingEntry(static_cast<uint32_t>(anim), u.Facing, mirrored));
}

constexpr int N = 0, NE = 1, E = 2, SE = 3, S = 4, SW = 5, W = 6, NW = 7;

// Every row: units standing on the grid, their asks posted in list order,
// then MoveUnits. Granted units move by their step, refused ones stay.
TEST_F(MoveAsks, ResolverTable) {
  struct Placed {
    int x, y;
    uint8_t idle = 0;  // cycles stood still
    bool program = true;
    uint8_t facing = N;
  };
  struct Asked {
    int unit, dir;
    bool formation = false;
  };
  struct Case {
    const char* what;
    std::vector<Placed> units;
    std::vector<Asked> asks;
    std::vector<std::pair<int, int>> rocks;
    const char* grants;    // per ask: G granted, R refused
    const char* programs;  // per unit afterwards: P its program, - none
    const char* pushed;    // per unit: S asked to step aside, - not
    int warmup = 0;        // resolutions run before this one
  } cases[] = {
      {"a column of five walking north, asks in any order",
       {{5, 8}, {5, 7}, {5, 6}, {5, 5}, {5, 4}},
       {{2, N}, {0, N}, {4, N}, {1, N}, {3, N}},
       {},
       "GGGGG",
       "PPPPP",
       "-----"},
      {"two units swapping are both refused", {{5, 5}, {6, 5}}, {{0, E}, {1, W}}, {}, "RR", "PP", "--"},
      {"four units turning about a square",
       {{5, 5}, {6, 5}, {6, 6}, {5, 6}},
       {{0, E}, {1, S}, {2, W}, {3, N}},
       {},
       "GGGG",
       "PPPP",
       "----"},
      {"three units turning into the free fourth cell",
       {{5, 5}, {6, 5}, {6, 6}},
       {{0, E}, {1, S}, {2, W}},
       {},
       "GGG",
       "PPP",
       "---"},
      {"two units wanting one free cell: the first ask wins", {{5, 5}, {7, 5}}, {{1, W}, {0, E}}, {}, "GR", "PP", "--"},
      {"the followers of a refused leader are refused, granted first or not",
       {{5, 4}, {5, 5}, {5, 6}},
       {{2, N}, {1, N}, {0, N}},
       {{5, 3}},
       "RRR",
       "-PP",
       "---"},
      {"a refusal by terrain drops the program", {{5, 5}}, {{0, E}}, {{6, 5}}, "R", "-", "-"},
      {"an idle blocker is asked to step aside", {{5, 5, 0, true, E}, {6, 5, 3}}, {{0, E}}, {}, "R", "P-", "-S"},
      {"a blocker idle for two cycles is not", {{5, 5}, {6, 5, 2}}, {{0, E}}, {}, "R", "PP", "--"},
      {"a blocker that cannot move is not", {{5, 5}, {6, 5, 3}}, {{0, E}}, {}, "R", "PP", "--"},
      {"a formation ask pushes no blocker", {{5, 5}, {6, 5, 3}}, {{0, E, true}}, {}, "R", "PP", "--"},
      {"a formation ask refused by terrain keeps its program", {{5, 5}}, {{0, E, true}}, {{6, 5}}, "R", "P", "-"},
      {"the resolution that wraps the stamp", {{5, 8}, {5, 7}}, {{0, N}, {1, N}}, {}, "GG", "PP", "--", 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    for (auto [x, y] : c.rocks) askfix::Rock(x, y);
    std::vector<Unit*> units;
    for (size_t i = 0; i < c.units.size(); i++) {
      const Placed& p = c.units[i];
      Unit& u = askfix::Stand(static_cast<uint16_t>(i), p.x, p.y, p.idle);
      u.Facing = p.facing;
      if (p.program) askfix::GiveWalk(u);
      units.push_back(&u);
    }
    if (std::string(c.what) == "a blocker that cannot move is not") units[1]->Mobile = false;
    // Resolutions of an ask that holds no more: each counts, none stamps a cell.
    for (int i = 0; i < c.warmup; i++) {
      NAsks = 1;
      Asks[0] = {kMaxUnits - 1, kAskNoLink, 1, 1, 0, 1};
      ResolveAsks();
    }
    NAsks = 0;

    std::vector<std::pair<int, int>> cells;
    std::vector<uint8_t> idle;
    for (Unit* u : units) {
      cells.push_back({u->x, u->y});
      idle.push_back(u->IdleTicks);
    }
    for (const Asked& a : c.asks) {
      Unit& u = *units[a.unit];
      ASSERT_TRUE(MakeAsk(static_cast<uint16_t>(u.OID | (a.formation ? kAskKeepGoing : 0)), u.x, u.y, StepDX[a.dir],
                          StepDY[a.dir]));
    }
    MoveUnits();

    for (size_t i = 0; i < c.asks.size(); i++) {
      const Asked& a = c.asks[i];
      Unit& u = *units[a.unit];
      auto [x0, y0] = cells[a.unit];
      bool granted = c.grants[i] == 'G';
      SCOPED_TRACE("ask " + std::to_string(i));
      EXPECT_EQ(AskGrant[i], granted ? kAskGranted : kAskRefused);
      if (granted) {
        EXPECT_EQ(u.x, x0 + StepDX[a.dir]);
        EXPECT_EQ(u.y, y0 + StepDY[a.dir]);
        EXPECT_EQ(u.Facing, a.dir);
        EXPECT_EQ(u.SubX, -32 * StepDX[a.dir]);
        EXPECT_EQ(u.SubY, -32 * StepDY[a.dir]);
        EXPECT_TRUE(u.Sliding);
        EXPECT_EQ(u.IdleTicks, 0);
        EXPECT_TRUE(Playing(u, 1)) << "walking";
        EXPECT_EQ(Asks[i].x, u.x) << "the ask holds the new cell";
      } else {
        EXPECT_EQ(u.x, x0);
        EXPECT_EQ(u.y, y0);
        EXPECT_TRUE(u.StepRefused);
        EXPECT_EQ(u.IdleTicks, idle[a.unit] + 1);
        EXPECT_TRUE(Playing(u, 0)) << "standing";
      }
    }
    int programs = 0;
    for (size_t i = 0; i < units.size(); i++) {
      SCOPED_TRACE("unit " + std::to_string(i));
      Unit& u = *units[i];
      EXPECT_EQ(u.Motion != kNoBlock, c.programs[i] == 'P');
      programs += c.programs[i] == 'P';
      bool pushed = u.LocalOrder != kNoOrder && OrderAt(u.LocalOrder).OrderType == OT_StepAside;
      EXPECT_EQ(pushed, c.pushed[i] == 'S');
      if (pushed) {
        const Order& o = OrderAt(u.LocalOrder);
        EXPECT_EQ(o.DoLink, H_StepAsideLink);
        EXPECT_EQ(o.priority, 0);
        EXPECT_EQ(o.Byte(kOrderParamAt), units[0]->Facing) << "the asker's facing";
        EXPECT_EQ(u.OrderPrio, 0);
      }
    }
    EXPECT_EQ(UsedBlocks(), programs) << "a dropped program is back in the pool";
    askfix::ExpectWorldConsistent();
    if (c.warmup) {
      EXPECT_EQ(AskStamp, 1);
    }
  }
}

// An ask that no longer holds when the resolution starts is void: its unit
// neither moves nor counts a refusal, and keeps its cell, so a unit
// following it is refused.
TEST_F(MoveAsks, AnAskThatNoLongerHoldsIsVoid) {
  struct Case {
    const char* what;
    void (*spoil)(Unit& u, Ask& a);
  } cases[] = {
      {"the unit is gone", [](Unit& u, Ask&) { UnitTable[u.OID] = nullptr; }},
      {"the unit is dying", [](Unit& u, Ask&) { u.Dead = true; }},
      {"the unit is aboard", [](Unit& u, Ask&) { u.Aboard = true; }},
      {"the unit stands elsewhere", [](Unit&, Ask& a) { a.y = 9; }},
      {"a step of two cells", [](Unit&, Ask& a) { a.dy = -2; }},
      {"a step of minus two across", [](Unit&, Ask& a) { a.dx = -2; }},
      {"no step at all", [](Unit&, Ask& a) { a.dy = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Unit& lead = askfix::Stand(0, 5, 5);
    Unit& next = askfix::Stand(1, 5, 6);
    askfix::GiveWalk(lead);
    askfix::GiveWalk(next);
    ASSERT_TRUE(MakeAsk(0, 5, 5, 0, -1));
    ASSERT_TRUE(MakeAsk(1, 5, 6, 0, -1));
    c.spoil(lead, Asks[0]);
    int asserts = plat::AssertCount();
    MoveUnits();
    EXPECT_EQ(AskGrant[0], kAskVoid);
    EXPECT_EQ(AskGrant[1], kAskRefused);
    EXPECT_EQ(lead.x, 5);
    EXPECT_EQ(lead.y, 5);
    EXPECT_EQ(lead.IdleTicks, 0);
    EXPECT_FALSE(lead.StepRefused);
    EXPECT_NE(lead.Motion, kNoBlock);
    EXPECT_EQ(LLock[unitfix::Cell(5, 5)], 1) << "the cell stays taken";
    EXPECT_EQ(UnitMap[unitfix::Cell(5, 5)], 0);
    EXPECT_EQ(next.y, 6);
    EXPECT_EQ(plat::AssertCount(), asserts);
  }
}

TEST_F(MoveAsks, MakeAskRefusesASecondAskAndAFullList) {
  Unit& u = askfix::Stand(0, 5, 5);
  Unit& v = askfix::Stand(1, 7, 7);
  EXPECT_TRUE(MakeAsk(0, 5, 5, 1, 0));
  EXPECT_TRUE(u.AskMade);
  EXPECT_FALSE(MakeAsk(0, 5, 5, 0, 1)) << "one ask per unit and tick";
  EXPECT_FALSE(MakeAsk(0 | kAskKeepGoing, 5, 5, 0, 1)) << "whatever its flag";
  EXPECT_FALSE(MakeAsk(5, 2, 2, 0, 1)) << "an empty slot";
  ASSERT_EQ(NAsks, 1);
  EXPECT_EQ(Asks[0].dx, 1);
  EXPECT_EQ(Asks[0].link, kAskNoLink);

  NAsks = kMaxAsks;
  EXPECT_FALSE(MakeAsk(1, 7, 7, 1, 0)) << "the list is full";
  EXPECT_FALSE(v.AskMade);

  ClearAsks();
  EXPECT_EQ(NAsks, 0);
  EXPECT_FALSE(u.AskMade);
  EXPECT_TRUE(MakeAsk(0, 5, 5, 0, 1)) << "asks again in the next tick";
}

TEST_F(MoveAsks, ClearAsksClearsTheMarksOfRecordsPutBackAfterTheTableWasEmptied) {
  Unit& u = askfix::Stand(0, 5, 5);
  ASSERT_TRUE(MakeAsk(0, 5, 5, 1, 0));
  ClearAsks();
  EXPECT_FALSE(u.AskMade);
  // A load empties the table and puts back records marked by an ask no
  // list holds any more: a save taken after the ships' asks of its tick.
  ClearUnitTable();
  Unit& loaded = askfix::Stand(3, 7, 7);
  loaded.AskMade = true;
  ClearAsks();
  EXPECT_FALSE(loaded.AskMade);
  EXPECT_TRUE(MakeAsk(3, 7, 7, 1, 0)) << "it asks again in the next tick";
  ClearAsks();
  EXPECT_FALSE(loaded.AskMade);
}

// The whole way through the unit step: a walker refused by an idle unit
// pushes it aside, the idle unit leaves in its next cycle, and the walker
// follows it into the cell it leaves.
TEST_F(MoveAsks, AnIdleBlockerStepsAsideAndTheWalkGoesOn) {
  Unit& walker = askfix::Stand(0, 5, 5);
  Unit& idle = askfix::Stand(1, 6, 5, 100);
  idle.Facing = S;
  ASSERT_TRUE(BeginMotion(walker));
  EmitStep(1, 0);
  EmitStep(1, 0);
  EmitEnd();

  askfix::Tick();
  EXPECT_EQ(walker.x, 5);
  EXPECT_TRUE(walker.StepRefused);
  ASSERT_NE(idle.LocalOrder, kNoOrder);
  EXPECT_EQ(OrderAt(idle.LocalOrder).OrderType, OT_StepAside);

  askfix::Tick();
  EXPECT_EQ(idle.x, 6);
  EXPECT_EQ(idle.y, 6) << "stepped aside by its own facing";
  EXPECT_EQ(idle.LocalOrder, kNoOrder) << "the order went with the step";
  EXPECT_EQ(walker.x, 6) << "its next step, from where it stood";
  EXPECT_EQ(walker.y, 5);
  askfix::Tick();
  EXPECT_EQ(walker.Motion, kNoBlock);
  EXPECT_EQ(UsedBlocks(), 0);
  EXPECT_EQ(fixture::UsedOrders(), 0);
  askfix::ExpectWorldConsistent();
}

// The direction the step-aside handler asks for, from the unit's own
// facing: free in LLock first (clockwise or anticlockwise by the tick),
// then free in LMap by a random turn, then the last direction tried.
TEST_F(MoveAsks, StepAsideLinkDirections) {
  enum Block : char { kFree = '.', kUnit = 'u', kRock = 'r' };
  struct Case {
    const char* what;
    int x, y;
    uint8_t facing;
    const char* around;  // what stands in directions 0..7
    int tick;            // GameTickNo & 3
    int16_t draw;        // the random number, when one is drawn
    int expected;        // direction asked for; -1 none
    bool draws;
  } cases[] = {
      {"its own facing when free", 6, 6, E, "........", 0, 0, E, false},
      {"taken: clockwise on ticks 0 and 1", 6, 6, E, "..uu....", 1, 0, S, false},
      {"taken: anticlockwise on ticks 2 and 3", 6, 6, E, ".uu.....", 2, 0, N, false},
      {"clockwise keeps off the last column", 11, 6, NE, ".u......", 0, 0, S, false},
      {"anticlockwise may go there", 11, 6, SE, "...u....", 3, 0, E, false},
      {"all taken, odd draw: clockwise from one past", 6, 6, N, "urruuuuu", 0, 3, SE, true},
      {"all taken, odd draw with bit 1 clear: from the facing", 6, 6, N, "uuuuuuuu", 0, 1, N, true},
      {"all taken, even draw: anticlockwise from one before", 6, 6, N, "uuuuuurr", 0, 2, SW, true},
      {"all rock: the last direction tried", 6, 6, N, "rrrrrrrr", 0, 1, NW, true},
      {"all rock, even draw: the last one anticlockwise", 6, 6, N, "rrrrrrrr", 2, 0, NE, true},
      {"the last one tried off the map: no step", 12, 12, SE, "rrrrrrrr", 0, 1, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Unit& u = askfix::Stand(0, c.x, c.y, 100);
    u.Facing = c.facing;
    for (int d = 0; d < 8; d++) {
      int nx = c.x + StepDX[d], ny = c.y + StepDY[d];
      if (nx < 1 || nx > msx || ny < 1 || ny > msy) continue;  // the ring
      if (c.around[d] == kUnit) askfix::Stand(static_cast<uint16_t>(1 + d), nx, ny);
      if (c.around[d] == kRock) askfix::Rock(nx, ny);
    }
    uint16_t move = fixture::Push(u, OT_Move, H_MoveLink, 16);
    StepAside(u, W);
    ASSERT_EQ(OrderAt(u.LocalOrder).OrderType, OT_StepAside);
    EXPECT_EQ(u.OrderPrio, 16) << "stepping aside leaves the priority";
    askfix::GiveWalk(u);
    GameTickNo = c.tick;
    RandTable[1] = c.draw;
    RandIndex = 0;

    StepAsideLink(u);

    EXPECT_EQ(u.LocalOrder, move) << "the step-aside order is done";
    EXPECT_EQ(u.Motion, kNoBlock);
    EXPECT_EQ(RandIndex, c.draws ? 1 : 0);
    if (c.expected < 0) {
      EXPECT_EQ(NAsks, 0);
      continue;
    }
    ASSERT_EQ(NAsks, 1);
    EXPECT_EQ(Asks[0].unit, 0);
    EXPECT_EQ(Asks[0].x, c.x);
    EXPECT_EQ(Asks[0].y, c.y);
    EXPECT_EQ(StepDir(Asks[0].dx, Asks[0].dy), c.expected);
    EXPECT_EQ(u.AnimSlot[1].Kind, u.MoveAnim);
  }
}

TEST(Directions, TablesAgree) {
  for (int d = 0; d < 8; d++) EXPECT_EQ(StepDir(StepDX[d], StepDY[d]), d);
  EXPECT_EQ(StepDir(0, 0), 0);
  EXPECT_EQ(StepDir(2, 0), 0);
  EXPECT_EQ(StepDX[SW], -1);
  EXPECT_EQ(StepDY[SW], 1);
}

}  // namespace
