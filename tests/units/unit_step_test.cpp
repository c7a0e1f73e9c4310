// The unit step: the animation clock against the handler calls, the death
// hold, the timers, the smoke, the lighting and the animation slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "commands/executor.h"
#include "engine/random.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "tests/harness/order_fixture.h"

namespace {

using namespace fixture;

class UnitStep : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetOrderPools();
    MakeMap(64, 64);
    GameTickNo = 0;
    LocalNation = 0;
    RandIndex = 0;
    std::fill(std::begin(RandTable), std::end(RandTable), int16_t{30000});
    ClearCalls();
  }
};

// Calls of the running order's handler against the clock. A frame lasts
// AnimSpeed / 2 + 1 ticks until the first cycle ends; the cycle's end starts
// the standing animation afresh, whose frames last one tick; 255 ends a
// cycle every tick and never moves the frame.
TEST_F(UnitStep, AnimationClockAgainstHandlerCalls) {
  struct Case {
    const char* what;
    uint8_t speed, frames, startFrame;
    int ticks, firstCall, calls;
  } cases[] = {
      {"speed 1, two frames", 1, 2, 0, 20, 2, 10},
      {"speed 10, two frames", 10, 2, 0, 20, 12, 5},
      {"speed 10, one frame: a new unit", 10, 1, 0, 10, 6, 5},
      {"speed 250", 250, 2, 0, 260, 252, 5},
      {"speed 255", 255, 3, 1, 20, 1, 20},
      {"no frames at all", 1, 0, 0, 20, 1, 20},
      {"no frames, speed 10", 10, 0, 0, 10, 6, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    MonsterType& type = MakeType({{c.frames, 0, 0}});
    Unit& u = PlaceUnit(1, type);
    u.AnimSpeed = c.speed;
    u.AnimFrame = c.startFrame;
    Probe probe(H_MoveLink);
    Push(u, OT_Move, H_MoveLink, 16);
    int highest = 0;
    for (int t = 0; t < c.ticks; t++) {
      Step(u, 1);
      highest = std::max<int>(highest, u.AnimFrame);
      if (c.speed == 255) {
        ASSERT_EQ(u.AnimFrame, c.startFrame);
      }
    }
    ASSERT_EQ(probe.calls(), c.calls);
    EXPECT_EQ(probe.ticks().front(), c.firstCall);
    if (c.speed != 255) {
      EXPECT_EQ(highest, std::max(c.frames - 1, 0)) << "the frame stays inside the animation";
    }
  }
}

// What one cycle's end runs: with a program pending, the handler of a type
// above 127 first and then the program unless that handler dropped it;
// without one, the handler; without an order, the idle order of a unit set
// to work on its own.
TEST_F(UnitStep, ACycleEndRunsTheProgramOrTheHandler) {
  struct Case {
    const char* what;
    int type;  // -1: no order
    bool program, autoWork, handlerDropsProgram;
    int handler, motion, wander;
  } cases[] = {
      {"a move waits for its program", OT_Move, true, false, false, 0, 1, 0},
      {"127 is not privileged", 127, true, false, false, 0, 1, 0},
      {"128 is", 128, true, false, false, 1, 1, 0},
      {"a launch runs beside its program", OT_LaunchSpecial, true, false, false, 1, 1, 0},
      {"a handler that drops the program", OT_Harvest, true, false, true, 1, 0, 0},
      {"no program: the handler", OT_Move, false, false, false, 1, 0, 0},
      {"idle and set to work", -1, false, true, false, 0, 0, 1},
      {"idle", -1, false, false, false, 0, 0, 0},
      {"a program and no order", -1, true, true, false, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    MonsterType& type = MakeType({{1, 0, 0}});
    type.MenuFlags = MonsterType::MNF_CANREPAIR;
    Unit& u = PlaceUnit(1, type);
    u.AnimSpeed = 1;
    u.AutoWork = c.autoWork;
    u.Engaged = true;
    Probe probe(H_HarvestLink, c.handlerDropsProgram ? FreeMotion : nullptr);
    if (c.type >= 0) Push(u, static_cast<uint8_t>(c.type), H_HarvestLink, 16);
    if (c.program) {
      // Starts the standing animation: the program stays, one opcode on.
      GiveProgram(u, 1);
      BlockAt(u.Motion).code[0] = 8;
    }
    Step(u, 1);
    EXPECT_EQ(probe.calls(), c.handler);
    EXPECT_EQ(u.Motion != kNoBlock && u.MotionPos == 2, c.motion == 1) << "the program ran";
    bool wanders = u.LocalOrder != kNoOrder && OrderAt(u.LocalOrder).OrderType == OT_Wander;
    EXPECT_EQ(wanders, c.wander == 1);
    EXPECT_EQ(u.Engaged, c.program) << "cleared only on the way to a handler";
    if (c.type < 0) {
      EXPECT_EQ(u.OrderPrio, 0);
    }
  }
}

TEST_F(UnitStep, ADeferredOrderWaitsForTheRing) {
  MonsterType& type = MakeType({{1, 0, 0}});
  Unit& u = PlaceUnit(1, type);
  u.AnimSpeed = 1;
  Probe probe(H_MoveLink);
  uint16_t o = Push(u, OT_Move, H_MoveLink, 16);
  OrderAt(o).defer = 1;
  Step(u, 1);
  EXPECT_EQ(probe.calls(), 0);
  EXPECT_TRUE(u.Deferred);
  RunDeferredOrders();
  EXPECT_EQ(probe.calls(), 1);
  EXPECT_FALSE(u.Deferred);
}

TEST_F(UnitStep, AnIdleUnitLosesItsPriorityAtTheCycleEnd) {
  MonsterType& type = MakeType({{3, 0, 0}});
  Unit& u = PlaceUnit(1, type);
  u.AnimSpeed = 1;
  Push(u, OT_Move, H_MoveLink, 16);
  DropRunningOrder(u);
  u.SubX = -32;
  u.StepWanted = true;
  u.IdleTicks = 255;
  Step(u, 2);
  EXPECT_EQ(u.OrderPrio, 16) << "not before the cycle ends";
  Step(u, 1);
  EXPECT_EQ(u.OrderPrio, 0);
  EXPECT_EQ(u.AnimFrame, 0);
  EXPECT_EQ(u.SubX, 0);
  EXPECT_FALSE(u.StepWanted);
  EXPECT_EQ(u.IdleTicks, 0) << "a byte that wraps";
}

// A dead unit plays its death animation, holds the last frame for 126 more
// ticks and then gives up its slot, its corpse cell and any order it still
// held; it never runs a handler.
TEST_F(UnitStep, CorpseTimingAndTheFreedSlot) {
  struct Case {
    const char* what;
    uint8_t frames;
    bool otherCorpse, heldOrder;
  } cases[] = {
      {"four frames", 4, false, false},
      {"one frame", 1, false, false},
      {"a later corpse on the cell stays", 4, true, false},
      {"an order given while dying goes back", 3, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    MonsterType& type = MakeType({{2, 0, 0}, {c.frames, 3, 0}});
    Unit& u = PlaceUnit(5, type, 20, 21);
    uint16_t& corpse = CorpseMap[21 * 256 + 20];
    Probe probe(H_MoveLink);
    // As death leaves a ground unit.
    SetAnimSlot(u, kSlotDie, 3, 0);
    StartAnim(u, kSlotDie);
    u.Dead = true;
    corpse = c.otherCorpse ? 9 : 5;
    if (c.heldOrder) Push(u, OT_Move, H_MoveLink, 16);

    int freedAt = 0;
    for (int t = 1; t <= 400 && !freedAt; t++) {
      Step(u, 1);
      if (!UnitTable[5]) freedAt = t;
      if (t == c.frames + 125) {
        EXPECT_EQ(u.AnimFrame, c.frames - 1) << "the last frame is held";
        EXPECT_NE(UnitTable[5], nullptr);
      }
    }
    EXPECT_EQ(freedAt, c.frames + 126);
    EXPECT_EQ(corpse, c.otherCorpse ? 9 : 0xFFFF);
    EXPECT_EQ(probe.calls(), 0);
    EXPECT_EQ(UsedOrders(), 0);
    EXPECT_EQ(u.LocalOrder, kNoOrder);
  }
}

// At the end of a cycle Life 0 is death; Life 1 ends a unit that is not a
// building with one draw below 1024, so that it dies a cycle later.
TEST_F(UnitStep, TheLastHitPointFadesForUnitsNotForBuildings) {
  struct Case {
    bool building;
    uint16_t life;
    int16_t draw;
    uint16_t lifeAfter;
    bool dead;
    int draws;
  } cases[] = {
      {false, 1, 1023, 0, false, 1}, {false, 1, 1024, 1, false, 1}, {true, 1, 0, 1, false, 0},
      {false, 0, 0, 0, true, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    MonsterType& type = MakeType({{1, 0, 0}, {2, 3, 0}}, 1);
    Unit& u = PlaceUnit(1, type);
    u.AnimSpeed = 1;
    u.Life = c.life;
    u.capBuilding = c.building;
    RandTable[1] = c.draw;
    Probe probe(H_MoveLink);
    Push(u, OT_Move, H_MoveLink, 16);
    Step(u, 1);
    EXPECT_EQ(u.Life, c.lifeAfter) << c.building << " " << c.life << " " << c.draw;
    EXPECT_EQ(u.Dead, c.dead);
    EXPECT_EQ(probe.calls(), c.dead ? 0 : 1);
    EXPECT_EQ(RandIndex, c.draws);
  }
}

// The search is seen by its attack on an enemy standing beside the unit.
TEST_F(UnitStep, DyingUnitsSearchForNothing) {
  struct Case {
    bool noSearch, seekWalls, dead;
    bool attacks;
    size_t wallSeeks;
  } cases[] = {
      {false, false, false, true, 0}, {true, false, false, false, 0}, {false, true, false, true, 1},
      {true, true, false, false, 1},  {false, true, true, false, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    MonsterType& type = MakeType({{1, 0, 0}});
    Unit& u = PlaceUnit(1, type);
    Unit& enemy = PlaceUnit(2, type, 11, 10);
    u.NMask = 1;
    enemy.NMask = 2;
    enemy.NoSearchVictim = true;
    UnitMap[10 * 256 + 11] = 2;
    std::fill(std::begin(PresenceMap), std::end(PresenceMap), 0);
    PresenceMap[(10 / 4) * kPresenceSide + 10 / 4] = 3;
    u.NoSearchVictim = c.noSearch;
    u.SeekWalls = c.seekWalls;
    u.Dead = c.dead;
    const uint16_t start = RandIndex;
    Step(u, 1);
    EXPECT_EQ(u.AttackMode, c.attacks) << c.noSearch << c.seekWalls << c.dead;
    // With no wall about, a look for walls makes its eight tries of two draws.
    EXPECT_EQ(static_cast<size_t>(RandIndex - start), 16 * c.wallSeeks) << c.noSearch << c.seekWalls << c.dead;
  }
}

TEST_F(UnitStep, TimersOverSixteenTicks) {
  struct Case {
    const char* what;
    void (*set)(Unit&);
    bool (*check)(const Unit&);
  } cases[] = {
      {"magic every 8 ticks up to its maximum", [](Unit& u) { u.MaxMagic = 3, u.Magic = 1; },
       [](const Unit& u) { return u.Magic == 3; }},
      {"magic stops at the maximum", [](Unit& u) { u.MaxMagic = 2, u.Magic = 2; },
       [](const Unit& u) { return u.Magic == 2; }},
      {"regeneration every 4 ticks", [](Unit& u) { u.Regenerates = true, u.Life = 50; },
       [](const Unit& u) { return u.Life == 54; }},
      {"regeneration stops at MaxLife", [](Unit& u) { u.Regenerates = true, u.Life = 99; },
       [](const Unit& u) { return u.Life == 100; }},
      {"damage factor comes back", [](Unit& u) { u.DamageFactor = 32, u.FactorTimer = 10; },
       [](const Unit& u) { return u.DamageFactor == 16 && u.FactorTimer == 0; }},
      {"damage factor still raised", [](Unit& u) { u.DamageFactor = 32, u.FactorTimer = 17; },
       [](const Unit& u) { return u.DamageFactor == 32 && u.FactorTimer == 1; }},
      {"reload counts down", [](Unit& u) { u.Reload = 20; }, [](const Unit& u) { return u.Reload == 4; }},
      {"a defender recharges", [](Unit& u) { u.Defender = true, u.Reload = 10; },
       [](const Unit& u) { return u.Charges == 1 && u.Reload == 2995; }},
      {"at most 20 charges", [](Unit& u) { u.Defender = true, u.Charges = 20; },
       [](const Unit& u) { return u.Charges == 20 && u.Reload == 2985; }},
  };
  for (const Case& c : cases) {
    SetUp();
    MonsterType& type = MakeType({{1, 0, 0}});
    Unit& u = PlaceUnit(1, type);
    c.set(u);
    Step(u, 16);
    EXPECT_TRUE(c.check(u)) << c.what;
  }
}

TEST_F(UnitStep, OnlyGroundUnitsNotAboardAreStepped) {
  MonsterType& type = MakeType({{1, 0, 0}});
  for (int which = 0; which < 3; which++) {
    Unit& u = PlaceUnit(1, type);
    u.Layer = which == 0 ? 1 : which == 1 ? 2 : 0;
    u.Aboard = which == 2;
    u.Reload = 5;
    Step(u, 3);
    EXPECT_EQ(u.Reload, 5) << which;
    EXPECT_EQ(FogMap[10 * 256 + 10], 0) << which;
  }
}

// The smoke's draws from the shared table: a burning unit draws once, a
// finished building below half its type's life twice plus two per puff; a
// footprint wider than the offset table has rows keeps to its last row.
// The unit's step draws the same (it asks for smoke only of a burning unit
// or a building).
TEST_F(UnitStep, DamageSmokeDraws) {
  struct Case {
    const char* what;
    bool burning, building;
    uint8_t done, total;
    uint16_t life;
    uint8_t sizeX;
    int draws;
  } cases[] = {
      // Every puff draws its size too (the fixture's smoke weapons are none,
      // so no shot draws its serial).
      {"burning", true, false, 0, 0, 100, 1, 2},
      {"burning building", true, true, 5, 5, 10, 3, 2},
      {"damaged building", false, true, 5, 5, 49, 3, 8},
      {"half its life is not below half", false, true, 5, 5, 50, 3, 0},
      {"under construction", false, true, 4, 5, 10, 3, 0},
      {"a unit", false, false, 0, 0, 10, 1, 0},
      {"twelve cells wide", false, true, 5, 5, 10, 12, 8},
      {"no width", false, true, 5, 5, 10, 0, 8},
  };
  for (const Case& c : cases)
    for (const bool stepped : {false, true}) {
      SetUp();
      std::fill(std::begin(RandTable), std::end(RandTable), int16_t{0});
      for (int r = 0; r < 64; r++)
        for (int j = 0; j < 256; j++) ModTable[r][j] = static_cast<uint8_t>(j % (r + 1));
      MonsterType& type = MakeType({{1, 0, 0}}, 100);
      Unit& u = PlaceUnit(1, type);
      u.Burning = c.burning;
      u.capBuilding = c.building;
      u.BuildDone = c.done;
      u.BuildTotal = c.total;
      u.Life = c.life;
      u.SizeX = u.SizeY = c.sizeX;
      if (stepped)
        Step(u, 1);  // a frame that does not end the cycle, nobody to search
      else
        SpawnDamageSmoke(u);
      EXPECT_EQ(RandIndex, c.draws) << c.what << (stepped ? ", stepped" : "");
    }
}

using Cells = std::set<std::pair<int, int>>;

Cells LitCells() {
  Cells lit;
  for (int y = 0; y < 256; y++)
    for (int x = 0; x < 256; x++)
      if (FogMap[y * 256 + x] == 0x3FFF) lit.insert({x, y});
  return lit;
}

TEST_F(UnitStep, CellsLitByEachLightingMode) {
  struct Case {
    const char* what;
    int mapSize;
    uint8_t mode, range, sizeX, sizeY, x, y, nation;
    Cells lit;
  } cases[] = {
      {"own cell", 64, 0, 9, 1, 1, 20, 20, 0, {{20, 20}}},
      {"footprint", 64, 0, 9, 2, 3, 20, 20, 0, {{20, 20}, {21, 20}, {20, 21}, {21, 21}, {20, 22}, {21, 22}}},
      {"centre and axes", 64, 1, 5, 1, 1, 20, 20, 0, {{20, 20}, {25, 20}, {15, 20}, {20, 25}, {20, 15}}},
      {"centre of a 3x3 building", 64, 1, 4, 3, 3, 20, 20, 0, {{21, 21}, {25, 21}, {17, 21}, {21, 25}, {21, 17}}},
      {"nine points", 64, 2, 8, 1, 1, 20, 20, 0,
       {{20, 20}, {28, 20}, {12, 20}, {20, 28}, {20, 12}, {26, 26}, {14, 14}, {26, 14}, {14, 26}}},
      {"points off the map are not lit", 254, 2, 8, 1, 1, 3, 3, 0, {{3, 3}, {11, 3}, {3, 11}, {9, 9}}},
      {"the last column and row stay dark", 30, 1, 5, 1, 1, 25, 25, 0, {{25, 25}, {20, 25}, {25, 20}}},
      {"another mode lights nothing", 64, 3, 5, 1, 1, 20, 20, 0, {}},
      {"another nation's unit", 64, 1, 5, 1, 1, 20, 20, 3, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    MakeMap(c.mapSize, c.mapSize);
    MonsterType& type = MakeType({{1, 0, 0}});
    Unit& u = PlaceUnit(1, type, c.x, c.y);
    u.LightMode = c.mode;
    u.LightRange = c.range;
    u.SizeX = c.sizeX;
    u.SizeY = c.sizeY;
    u.NNum = c.nation;
    Step(u, 1);
    EXPECT_EQ(LitCells(), c.lit) << c.what;
  }
}

TEST_F(UnitStep, SetAnimSlotFallbacks) {
  // The type's list: (0,0), (1,0), (1,5), (2,0).
  struct Case {
    int kind;
    uint16_t sub;
    int anim;  // index into the collection, -1 none
    uint16_t kindAfter, subAfter;
  } cases[] = {
      {1, 5, 2, 1, 5},  // the exact pair
      {1, 7, 1, 1, 7},  // the first of its kind, with the sub-kind asked for
      {2, 3, 3, 2, 3},
      {9, 0, 0, 0, 0},  // a kind the type lacks: the first entry
      {0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    MonsterType& type = MakeType({{1, 0, 0}, {2, 1, 0}, {3, 1, 5}, {4, 2, 0}});
    Unit& u = PlaceUnit(1, type);
    SetAnimSlot(u, kSlotWork, c.kind, c.sub);
    const AnimSlotEntry& s = u.AnimSlot[kSlotWork];
    EXPECT_EQ(s.Anim, AnimAt(c.anim)) << c.kind << "," << c.sub;
    EXPECT_EQ(s.Kind, c.kindAfter);
    EXPECT_EQ(s.SubKind, c.subAfter);
  }

  // A slot that holds the pair keeps its animation.
  MonsterType& type = MakeType({{1, 0, 0}, {2, 1, 0}, {3, 1, 7}});
  Unit& u = PlaceUnit(1, type);
  u.AnimSlot[kSlotWalk] = {AnimAt(1), 1, 7};
  SetAnimSlot(u, kSlotWalk, 1, 7);
  EXPECT_EQ(u.AnimSlot[kSlotWalk].Anim, AnimAt(1));

  // No animations, or a list beyond the table: no animation, no frames.
  for (int broken = 0; broken < 2; broken++) {
    MonsterType& t = MakeType(broken ? std::vector<Anim>{{2, 0, 0}} : std::vector<Anim>{});
    if (broken) t.Anims = 64;
    Unit& v = PlaceUnit(2, t);
    SetAnimSlot(v, kSlotWalk, 1, 0);
    EXPECT_EQ(v.AnimSlot[kSlotWalk].Anim, kNoAnim) << broken;
    StartAnim(v, kSlotWalk);
    EXPECT_EQ(v.CurAnim, kNoAnim);
    EXPECT_EQ(CurAnimFrames(v), 0);
    v.AnimSpeed = 1;
    Step(v, 3);
    EXPECT_EQ(v.AnimFrame, 0);
  }
}

TEST_F(UnitStep, StartAnimPicksTheDirectionEntryByFacing) {
  const int entry[8] = {0, 1, 2, 3, 4, 3, 2, 1};
  for (uint8_t f = 0; f < 8; f++) {
    SetUp();
    MonsterType& type = MakeType({{1, 0, 0}, {5, 1, 0}});
    Unit& u = PlaceUnit(1, type);
    SetAnimSlot(u, kSlotWalk, 1, 0);
    u.Facing = f;
    u.AnimFrame = 3;
    u.AnimTick = 7;
    u.AnimSpeed = 10;
    StartAnim(u, kSlotWalk);
    EXPECT_EQ(u.CurAnim, AnimAt(1) + 8 * entry[f]) << int(f);
    EXPECT_EQ(u.Mirrored, f >= 5) << int(f);
    EXPECT_EQ(u.AnimFrame, 0);
    EXPECT_EQ(u.AnimTick, 0);
    EXPECT_EQ(u.AnimSpeed, 1);
    EXPECT_EQ(CurAnimFrames(u), 5);
  }
}

TEST_F(UnitStep, FreeMotionReturnsTheWholeChain) {
  MonsterType& type = MakeType({{1, 0, 0}});
  Unit& u = PlaceUnit(1, type);
  GiveProgram(u, 3);
  u.MotionPos = 17;
  uint16_t other = NewPathBlock();
  FreeMotion(u);
  EXPECT_EQ(u.Motion, kNoBlock);
  EXPECT_EQ(u.MotionPos, 0);
  EXPECT_EQ(UsedBlocks(), 1);
  EXPECT_EQ(PathPool.used[other], 1);

  // Without a program there is nothing to return; the position still goes.
  u.MotionPos = 9;
  FreeMotion(u);
  EXPECT_EQ(u.Motion, kNoBlock);
  EXPECT_EQ(u.MotionPos, 0);
  EXPECT_EQ(UsedBlocks(), 1);
}

}  // namespace
