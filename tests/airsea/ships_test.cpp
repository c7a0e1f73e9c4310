// Ships and transports: creation on the water grid, the move, attack and
// step-aside orders, boarding and unloading.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/harness/call_trace.h"
#include "airsea/ships.h"
#include "airsea/transport.h"
#include "airsea/water.h"
#include "units/unit_step.h"
#include "engine/digest.h"
#include "engine/random.h"
#include "map/layers.h"
#include "map/regions.h"
#include "tests/harness/harness.h"
#include "tests/harness/order_fixture.h"
#include "tests/harness/unit_fixture.h"
#include "units/asks.h"
#include "units/combat.h"
#include "units/create.h"
#include "units/move_orders.h"
#include "units/orders.h"
#include "units/target_search.h"
#include "tests/harness/fresh_state.h"

namespace {

using unitfix::Cell;
using unitfix::kLand;
using unitfix::kSea;

constexpr int kShip = 0, kSoldier = 1;
constexpr uint8_t kShipKind = 5, kSoldierKind = 2;

// A 40 by 30 map: land in columns 1..10, open sea east of it. Nation 0 has
// a transport type and a soldier type; nation 1 the soldier.
class Ships : public harness::GameTest {
 protected:
  MonsterType* ship = nullptr;
  MonsterType soldier;
  void SetUp() override {
    harness::GameTest::SetUp();
    unitfix::MakeMap(40, 30);
    for (int x = 1; x <= 40; x++)
      for (int y = 1; y <= 30; y++) unitfix::SetTile(x, y, x <= 10 ? kLand : kSea);
    EmptyLockLayers();
    LockTerrain();
    InitWaterLocks();
    BuildRegionMap();
    unitfix::ResetUnits();
    unitfix::FillRandom();
    unitfix::ClearLogs();
    ClearAsks();
    ship = &fixture::MakeType({{2, 0, 0}, {4, 1, 0}});
    ship->MoveFlags |= MonsterType::MF_ONWATER | MonsterType::MF_TRANSPORT;
    ship->Kind = kShipKind;
    ship->Range = 6;
    ship->DangerZone = 2;
    ship->BasicDamage = 10;
    ship->DelayTime = 9;
    ship->ShotReload = 16;
    ship->MainWeapon = 0;
    soldier = unitfix::GroundType(50, kSoldierKind);
    fresh::Lend(Nations[0].Mon[kSoldier], &soldier);
    Nations[0].NMon = 2;
    Nations[0].NatNum = 0;
    Nations[0].NatMask = 1;
    unitfix::SetNation(1, {ship, &soldier});
  }
  void TearDown() override {
    calls::Recording = false;
    harness::GameTest::TearDown();
  }
  Unit& Make(int type, int x, int y, int nation = 0) {
    EXPECT_EQ(CreateUnit(Nations[nation], x, y, type), 1) << x << "," << y;
    return UnitStore[NewUnitID];
  }
  static const Order* Running(const Unit& u) { return u.LocalOrder == kNoOrder ? nullptr : &OrderAt(u.LocalOrder); }
  // Whether the unit set off towards somewhere: a program, an ask, or a
  // planned destination that the next cycle walks to.
  static bool Moving(const Unit& u) {
    return u.Motion != kNoBlock || NAsks > 0 || u.PathDestX != 0 || u.PathDestY != 0;
  }
  // A soldier of nation 1 on any cell, water too.
  Unit& Enemy(int x, int y) {
    if (LLock[Cell(x, y)] != 0) DecCellLocks(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
    LLock[Cell(x, y)] = 0;
    return Make(kSoldier, x, y, 1);
  }
  // Soldiers of nation 0 on the whole map, by KindCount.
  static int Soldiers() {
    int n = 0;
    for (int by = 0; by < 64; by++)
      for (int bx = 0; bx < 64; bx++) n += *KindCounter(0, static_cast<uint8_t>(bx * 4), static_cast<uint8_t>(by * 4), kSoldierKind);
    return n;
  }
};

TEST_F(Ships, AShipIsMadeOnItsEvenAnchorInTheWaterLayersOnly) {
  Unit& s = Make(kShip, 21, 13);
  EXPECT_EQ(s.x, 20);
  EXPECT_EQ(s.y, 12);
  EXPECT_EQ(s.Layer, 1);
  EXPECT_TRUE(s.IsShip);
  EXPECT_TRUE(s.IsTransport);
  EXPECT_EQ(s.NCargo, 0);
  EXPECT_EQ(UnitMap[Cell(20, 12)], s.OID);
  EXPECT_EQ(WLock[Cell(20, 12)], 1);
  EXPECT_EQ(WMap[Cell(20, 12)], 0);
  EXPECT_EQ(LLock[Cell(20, 12)], 1) << "the sea's own lock, nothing added";
  EXPECT_EQ(unitfix::KindAt(0, 20, 12, kShipKind), 1);
  EXPECT_EQ(Nations[0].NUnits, 1);

  struct Case {
    const char* what;
    int x, y, type;
  } refused[] = {
      {"the anchor is taken", 21, 12, kShip},
      {"the anchor is land", 8, 8, kShip},
      {"the anchor is off the map", 60, 12, kShip},
      {"an unknown type", 24, 12, 7},
  };
  for (const Case& c : refused) {
    const uint16_t before = RandIndex;
    EXPECT_FALSE(CreateShip(Nations[0], c.x, c.y, c.type)) << c.what;
    EXPECT_EQ(NewUnitID, kNoUnit) << c.what;
    EXPECT_EQ(RandIndex, before) << c.what;
  }
  EXPECT_EQ(Nations[0].NUnits, 1);
  EXPECT_EQ(UnitTable[1], nullptr);
}

// A blocked goal gives way to the first free anchor of the spiral: ring by
// ring, each ring's top, right, bottom and left side in turn.
TEST_F(Ships, ABlockedGoalGoesToTheSpiralsFirstFreeAnchor) {
  struct Case {
    const char* what;
    int gx, gy;
    std::vector<std::pair<int, int>> free;
    int wx, wy;
  } cases[] = {
      {"top before right", 20, 10, {{22, 10}, {20, 8}}, 20, 8},
      {"right before bottom", 20, 10, {{20, 12}, {22, 10}}, 22, 10},
      {"bottom before left", 20, 10, {{18, 10}, {20, 12}}, 20, 12},
      {"the left side last", 20, 10, {{18, 10}}, 18, 10},
      {"the second ring's first anchor", 20, 10, {{24, 14}, {16, 6}}, 16, 6},
      {"none: the goal stays", 20, 10, {}, 20, 10},
      {"rings off the map are skipped", 12, 2, {{14, 2}}, 14, 2},
      {"a goal beyond the map is brought onto it", 200, 200, {{40, 30}}, 40, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    for (int y = 1; y <= 30; y++)
      for (int x = 11; x <= 40; x++) WMap[Cell(x, y)] = 1;
    for (auto [x, y] : c.free) WMap[Cell(x, y)] = 0;
    Unit& s = Make(kShip, 30, 24);
    WMap[Cell(30, 24)] = 1;
    ShipMoveTo(s, c.gx, c.gy, PrioPlayer);
    ASSERT_NE(Running(s), nullptr);
    EXPECT_EQ(Running(s)->OrderType, OT_Move);
    EXPECT_EQ(Running(s)->Byte(11), c.wx);
    EXPECT_EQ(Running(s)->Byte(12), c.wy);
    EXPECT_EQ(s.ArriveTries, 5);
  }
}

TEST_F(Ships, AMoveToTheOwnAnchorGivesNoOrderAndAMoveEndsAtItsGoal) {
  Unit& s = Make(kShip, 30, 20);
  MoveTo(s, 31, 21, PrioPlayer);
  EXPECT_EQ(s.LocalOrder, kNoOrder);
  EXPECT_EQ(fixture::UsedOrders(), 0);

  s.OrderPrio = 20;
  MoveTo(s, 20, 20, PrioPlayer);
  EXPECT_EQ(s.LocalOrder, kNoOrder) << "below the running priority";
  s.OrderPrio = 0;

  MoveTo(s, 24, 20, PrioPlayer);
  ASSERT_NE(Running(s), nullptr);
  ShipMoveLink(s);
  EXPECT_TRUE(Moving(s));
  EXPECT_EQ(s.ArriveTries, 0);
  // Arrived: the order ends.
  FreeMotion(s);
  WLock[Cell(30, 20)] = 0;
  UnitMap[Cell(30, 20)] = kNoUnit;
  s.x = 24;
  ShipMoveLink(s);
  EXPECT_EQ(s.LocalOrder, kNoOrder);
  EXPECT_EQ(fixture::UsedOrders(), 0);
}

// Each case: the target's distance east of the ship, the hold, and what the
// handler does: a blow, a shot or a chase.
TEST_F(Ships, AnAttackStrikesFiresOrChasesByTheDistance) {
  struct Case {
    const char* what;
    int d;
    bool hold;
    bool struck, fired, chased;
  } cases[] = {
      {"melee next to it", 1, false, true, false, false},
      {"fire inside the band", 4, false, false, true, false},
      {"fire at the band's far end", 5, false, false, true, false},
      {"inside the minimum range: chase", 2, false, false, false, true},
      {"out of range: chase", 9, false, false, false, true},
      {"out of range and holding: nothing", 9, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Unit& s = Make(kShip, 20, 10);
    Unit& t = Enemy(20 + c.d, 10);
    // The target stands on water only for the test; it is a unit like any.
    s.HoldGround = c.hold;
    ShipAttackObj(s, t.OID, PrioIdle + 1);
    ASSERT_NE(Running(s), nullptr);
    EXPECT_EQ(Running(s)->OrderType, OT_Attack);
    EXPECT_EQ(s.EnemyID, t.OID);
    EXPECT_TRUE(s.AttackMode);
    ShipAttackObjLink(s);
    EXPECT_EQ(t.Life < 50, c.struck);
    EXPECT_EQ(unitfix::LiveShots().size(), c.fired ? 1u : 0u);
    EXPECT_EQ(Moving(s), c.chased);
    EXPECT_EQ(s.Reload, c.struck ? 9 : c.fired ? 16 : 0);
    EXPECT_EQ(s.EnemyDist, c.d);
  }
}

// An attack given again to a ship that runs one already (the allies' alarm
// does it every cycle) must leave every pool and record as the attack given
// to a ship whose orders were dropped first. Each case: how the ship stands
// before, and the target and priority of the second attack.
TEST_F(Ships, AnAttackGivenAgainLeavesWhatOneGivenAfreshLeaves) {
  struct Case {
    const char* what;
    bool moving, stepAside, otherTarget;
    int priority;
  } cases[] = {
      {"the same attack, standing", false, false, false, 1},
      {"the same attack, with a motion program", true, false, false, 1},
      {"a step aside waiting above it", false, true, false, 1},
      {"another target", false, false, true, 1},
      {"a higher priority", false, false, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint64_t digests[2] = {};
    int cursors[2] = {};
    for (int fresh = 0; fresh < 2; fresh++) {
      SetUp();
      Unit& other = Make(kShip, 30, 20);
      Unit& s = Make(kShip, 20, 10);
      Unit& t = Enemy(24, 10);
      Unit& t2 = Enemy(20, 14);
      // The cursor elsewhere: an order below the attack's, freed after it.
      MoveTo(other, 34, 24, PrioPlayer);
      ShipAttackObj(s, t.OID, 1);
      if (c.moving) {
        // A program of two blocks in hand, as a chase leaves it.
        s.Motion = NewPathBlock();
        BlockAt(s.Motion).next = NewPathBlock();
      }
      if (c.stepAside) {
        s.IdleTicks = 3;
        ShipStepAside(s, 2);
        ASSERT_EQ(Running(s)->OrderType, OT_StepAside);
      }
      ClearOrders(other);
      if (fresh) ClearOrders(s);
      ShipAttackObj(s, (c.otherTarget ? t2 : t).OID, c.priority);
      ASSERT_NE(Running(s), nullptr);
      EXPECT_EQ(Running(s)->OrderType, OT_Attack);
      digests[fresh] = StateDigest();
      cursors[fresh] = OrderPool.cursor;
    }
    EXPECT_EQ(cursors[0], cursors[1]);
    EXPECT_EQ(digests[0], digests[1]);
  }
}

TEST_F(Ships, ARefusedAttackLeavesTheShipWithoutOrders) {
  struct Case {
    const char* what;
    void (*spoil)(Unit& target);
    bool engaged;
  } cases[] = {
      {"a dead target", [](Unit& t) { t.Dead = true; }, false},
      {"a passenger", [](Unit& t) { t.Aboard = true; }, false},
      {"an allied target", [](Unit& t) { t.NMask = 1; }, true},
      {"an empty slot", [](Unit& t) { UnitTable[t.OID] = nullptr; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Unit& s = Make(kShip, 20, 10);
    Unit& t = Enemy(5, 10);
    MoveTo(s, 30, 20, PrioPlayer);
    ASSERT_NE(s.LocalOrder, kNoOrder);
    c.spoil(t);
    ShipAttackObj(s, t.OID, PrioPlayer);
    EXPECT_EQ(s.LocalOrder, kNoOrder);
    EXPECT_EQ(fixture::UsedOrders(), 0);
    EXPECT_EQ(s.Engaged, c.engaged);
  }
  Unit& s = Make(kShip, 30, 10);
  ShipAttackObj(s, 9000, PrioPlayer);
  ShipAttackObj(s, -1, PrioPlayer);
  EXPECT_EQ(s.LocalOrder, kNoOrder);
  // A target gone since: the order ends.
  Unit& t = Enemy(5, 12);
  ShipAttackObj(s, t.OID, PrioPlayer);
  t.Serial++;
  ShipAttackObjLink(s);
  EXPECT_EQ(s.LocalOrder, kNoOrder);
  EXPECT_FALSE(s.Engaged);
}

// Each case: which anchors around the ship (facing east) are taken, and the
// grid step it asks.
TEST_F(Ships, AShipStepsAsideAheadWhenFreeElseSideways) {
  struct Case {
    const char* what;
    int idle;
    std::vector<std::pair<int, int>> taken;
    bool asks;
    int dx, dy;
  } cases[] = {
      {"straight ahead", 3, {}, true, 2, 0},
      {"ahead taken: the first turn the draw gives", 3, {{22, 10}}, true, 2, 2},
      {"not idle long enough", 2, {}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Unit& s = Make(kShip, 20, 10);
    s.Facing = 2;
    for (auto [x, y] : c.taken) WLock[Cell(x, y)] = 1;
    MoveTo(s, 30, 20, PrioPlayer);
    s.IdleTicks = static_cast<uint8_t>(c.idle);
    const uint16_t move = s.LocalOrder;
    ShipStepAside(s, 6);
    ShipStepAside(s, 6);  // a second request while the first is pending adds nothing
    ASSERT_NE(Running(s), nullptr);
    EXPECT_EQ(Running(s)->OrderType == OT_StepAside, c.asks);
    if (!c.asks) continue;
    EXPECT_EQ(Running(s)->Byte(11), 6);
    EXPECT_EQ(Running(s)->next, move) << "the move stays behind it";
    EXPECT_EQ(s.OrderPrio, PrioPlayer);
    RandIndex = 0;
    ClearAsks();
    ShipStepAsideLink(s);
    EXPECT_EQ(s.LocalOrder, move);
    ASSERT_EQ(NAsks, 1);
    EXPECT_EQ(Asks[0].dx, c.dx);
    EXPECT_EQ(Asks[0].dy, c.dy);
  }
}

TEST_F(Ships, AShipAtTheMapsEdgeNeverStepsOffIt) {
  unitfix::MakeMap(40, 30);
  for (int x = 1; x <= 40; x++)
    for (int y = 1; y <= 30; y++) unitfix::SetTile(x, y, kSea);
  std::memset(WLock, 0, sizeof WLock);
  std::memset(WMap, 0, sizeof WMap);
  InitWaterLocks();
  // Every anchor around the corner ship is taken but the ones off the map,
  // whose layers read 0 beyond the ring.
  Unit& s = Make(kShip, 40, 30);
  for (int d = 0; d < 8; d++) {
    const int x = 40 + 2 * StepDX[d], y = 30 + 2 * StepDY[d];
    if (x <= 40 && y <= 30) WLock[Cell(x, y)] = WMap[Cell(x, y)] = 1;
    if (x > 40 || y > 30) WLock[Cell(x, y)] = WMap[Cell(x, y)] = 0;
  }
  for (int facing = 0; facing < 8; facing++) {
    s.Facing = static_cast<uint8_t>(facing);
    for (int draw = 0; draw < 4; draw++) {
      RandIndex = static_cast<uint16_t>(draw);
      ClearAsks();
      s.AskMade = false;
      s.IdleTicks = 3;
      ShipStepAside(s, 0);
      ShipStepAsideLink(s);
      for (int i = 0; i < NAsks; i++) {
        EXPECT_LE(s.x + Asks[i].dx, 40) << facing;
        EXPECT_LE(s.y + Asks[i].dy, 30) << facing;
      }
    }
  }
}

// ---- Transports ----

TEST_F(Ships, PassengersBoardAndLeaveLastInFirstOut) {
  Unit& t = Make(kShip, 12, 10);
  EXPECT_TRUE(HasShoreCellNear(t, RegionAt(9, 10)));
  std::vector<uint16_t> riders;
  for (int k = 0; k < 3; k++) {
    Unit& p = Make(kSoldier, 10, 10);
    ASSERT_TRUE(GoOnBoard(p, t.OID, PrioPlayer));
    ASSERT_NE(Running(p), nullptr);
    EXPECT_EQ(Running(p)->OrderType, OT_GoOnBoard);
    GoOnBoardLink(p);
    EXPECT_TRUE(p.Aboard);
    EXPECT_EQ(p.LocalOrder, kNoOrder);
    EXPECT_EQ(UnitMap[Cell(10, 10)], kNoUnit);
    EXPECT_EQ(LLock[Cell(10, 10)], 0);
    riders.push_back(p.OID);
  }
  EXPECT_EQ(t.NCargo, 3);
  EXPECT_EQ(std::vector<uint16_t>(t.Cargo.begin(), t.Cargo.begin() + 3), riders);
  EXPECT_EQ(Soldiers(), 0);
  EXPECT_TRUE(unitfix::LockCountsFollowLocks());
  EXPECT_EQ(Nations[0].NUnits, 4) << "passengers still count";

  // A passenger obeys nothing, and cannot board again.
  Unit& first = UnitStore[riders[0]];
  MoveTo(first, 5, 5, PrioPlayer);
  EXPECT_EQ(first.LocalOrder, kNoOrder);
  EXPECT_FALSE(GoOnBoard(first, t.OID, PrioPlayer));

  EXPECT_FALSE(UnloadAt(t, 70, 10)) << "off the map";
  LLock[Cell(8, 10)] = 1;
  EXPECT_FALSE(UnloadAt(t, 8, 10)) << "a locked cell";
  LLock[Cell(8, 10)] = 0;
  ASSERT_TRUE(UnloadAt(t, 8, 10));
  EXPECT_EQ(Running(t)->OrderType, OT_Unload);
  UnloadLink(t);
  EXPECT_EQ(t.NCargo, 0);
  EXPECT_EQ(t.LocalOrder, kNoOrder);
  EXPECT_EQ(t.Cargo[0], 0);
  // The last aboard takes the first cell found.
  EXPECT_EQ(UnitStore[riders[2]].x, 10);
  EXPECT_EQ(UnitStore[riders[2]].y, 8);
  for (uint16_t id : riders) {
    const Unit& p = UnitStore[id];
    EXPECT_FALSE(p.Aboard);
    EXPECT_LE(p.x, 10) << "on land";
    EXPECT_EQ(UnitMap[Cell(p.x, p.y)], id);
    EXPECT_EQ(LLock[Cell(p.x, p.y)], 1);
  }
  EXPECT_EQ(Soldiers(), 3);
  EXPECT_TRUE(unitfix::LockCountsFollowLocks());
  EXPECT_FALSE(UnloadAt(t, 8, 10)) << "nobody left aboard";
}

// A unit that boards leaves its attackers as a dead one would: their
// orders end, no new one is taken, and a blow or shot still aimed at it
// costs it nothing. Put ashore, it is a target again.
TEST_F(Ships, APassengerIsNoTarget) {
  Unit& t = Make(kShip, 12, 10);
  Unit& p = Make(kSoldier, 10, 10);
  Unit& soldier = Enemy(9, 10);
  Unit& ship = Make(kShip, 16, 10, 1);
  AttackObj(soldier, p.OID, PrioPlayer);
  AttackObj(ship, p.OID, PrioPlayer);
  ASSERT_TRUE(soldier.AttackMode && ship.AttackMode);

  ASSERT_TRUE(GoOnBoard(p, t.OID, PrioPlayer));
  GoOnBoardLink(p);
  ASSERT_TRUE(p.Aboard);
  const uint16_t life = p.Life;
  AttackObjLink(soldier);
  ShipAttackObjLink(ship);
  for (const Unit* a : {&soldier, &ship}) {
    EXPECT_EQ(a->LocalOrder, kNoOrder);
    EXPECT_FALSE(a->AttackMode || a->Engaged);
  }
  AttackObj(soldier, p.OID, PrioPlayer);
  AttackObj(ship, p.OID, PrioPlayer);
  EXPECT_EQ(soldier.LocalOrder, kNoOrder);
  EXPECT_EQ(ship.LocalOrder, kNoOrder);
  EXPECT_EQ(fixture::UsedOrders(), 0);
  MakeDamage(p, 100, 100, AttackerOf(soldier));
  EXPECT_EQ(p.Life, life);
  EXPECT_FALSE(p.Burning);

  ASSERT_TRUE(UnloadAt(t, 8, 10));
  UnloadLink(t);
  ASSERT_FALSE(p.Aboard);
  AttackObj(soldier, p.OID, PrioPlayer);
  EXPECT_TRUE(soldier.AttackMode);
}

// Three soldiers aboard a transport that took them at (12, 10), then moved
// (its anchor marks only) to (x, y).
void Loaded(Unit& t, int x, int y, std::vector<uint16_t>& riders) {
  for (int k = 0; k < 3; k++) {
    ASSERT_EQ(CreateUnit(Nations[0], 10, 10 + k, kSoldier), 1);
    Unit& p = UnitStore[NewUnitID];
    ASSERT_TRUE(GoOnBoard(p, t.OID, PrioPlayer));
    for (int i = 0; i < 20 && !p.Aboard; i++) {
      GoOnBoardLink(p);
      // The walk to the boarding cell, at once.
      if (!p.Aboard && p.Motion != kNoBlock) {
        FreeMotion(p);
        UnitMap[Cell(p.x, p.y)] = kNoUnit;
        p.y = 10;
        UnitMap[Cell(p.x, p.y)] = p.OID;
      }
    }
    ASSERT_TRUE(p.Aboard);
    riders.push_back(p.OID);
  }
  UnitMap[Cell(t.x, t.y)] = kNoUnit;
  WLock[Cell(t.x, t.y)] = 0;
  t.x = static_cast<uint8_t>(x);
  t.y = static_cast<uint8_t>(y);
  UnitMap[Cell(x, y)] = t.OID;
  WLock[Cell(x, y)] = 1;
}

// The ships' part of the tick, n times.
void Sail(int n) {
  for (int i = 0; i < n; i++) {
    GameTickNo++;
    ClearAsks();
    for (int k = 0; k < MaxObj; k++) ProcessShip(UnitTable[k]);
    MoveShips();
  }
  ClearAsks();
}

TEST_F(Ships, AnUnloadOrderCrossesTheSeaToTheTargetsShore) {
  // A far shore: land again from column 35.
  for (int x = 35; x <= 40; x++)
    for (int y = 1; y <= 30; y++) unitfix::PutTile(x, y, kLand);
  BuildRegionMap();
  struct Case {
    const char* what;
    int x, y;    // where the loaded transport lies
    int tx, ty;  // the target on the far shore
  };
  const Case cases[] = {
      {"from beside the near coast", 12, 10, 37, 4},
      {"from the open sea", 22, 20, 37, 26},
  };
  for (const Case& c : cases) {
    Unit& t = Make(kShip, 12, 10);
    std::vector<uint16_t> riders;
    Loaded(t, c.x, c.y, riders);
    ASSERT_TRUE(UnloadAt(t, c.tx, c.ty)) << c.what;
    const uint16_t order = t.LocalOrder;
    for (int i = 0; i < 4000 && t.LocalOrder == order; i++) Sail(1);
    EXPECT_NE(t.LocalOrder, order) << c.what << ": the order never ended";
    EXPECT_EQ(t.NCargo, 0) << c.what;
    EXPECT_GE(t.x, 32) << c.what << ": by the far shore";
    EXPECT_LE(std::abs(t.y - c.ty), 4) << c.what;
    for (uint16_t id : riders) {
      const Unit& p = UnitStore[id];
      EXPECT_FALSE(p.Aboard) << c.what;
      EXPECT_GE(p.x, 35) << c.what << ": on the target's shore";
      EXPECT_EQ(UnitMap[Cell(p.x, p.y)], id) << c.what;
    }
    EXPECT_TRUE(unitfix::LockCountsFollowLocks()) << c.what;
  }
}

TEST_F(Ships, AnUnloadWithNoWaterNearerTheTargetEndsWithEveryoneAboard) {
  // The transport's water is its own 2 by 2 block walled by rocks in the
  // open sea, far from any shore: none of it lies nearer the target.
  for (int x = 19; x <= 22; x++)
    for (int y = 7; y <= 10; y++)
      if (x == 19 || x == 22 || y == 7 || y == 10) unitfix::PutTile(x, y, unitfix::kRock);
  for (int x = 35; x <= 40; x++)
    for (int y = 1; y <= 30; y++) unitfix::PutTile(x, y, kLand);
  BuildRegionMap();
  Unit& t = Make(kShip, 12, 10);
  std::vector<uint16_t> riders;
  Loaded(t, 20, 8, riders);
  ASSERT_NE(RegionAt(20, 8), RegionAt(30, 8)) << "a pool of its own";
  ASSERT_TRUE(UnloadAt(t, 37, 4));
  for (int i = 0; i < 200 && t.LocalOrder != kNoOrder; i++) Sail(1);
  EXPECT_EQ(t.LocalOrder, kNoOrder) << "the order ends";
  EXPECT_EQ(t.NCargo, 3);
  EXPECT_EQ(std::vector<uint16_t>(t.Cargo.begin(), t.Cargo.begin() + 3), riders);
  for (uint16_t id : riders) EXPECT_TRUE(UnitStore[id].Aboard);
  EXPECT_EQ(Soldiers(), 0);
  EXPECT_EQ(Nations[0].NUnits, 4) << "nobody lost";
}

// The fixed words of the two orders, as saves keep them.
TEST_F(Ships, TheBoardingAndUnloadingOrdersCarryTheirFixedWords) {
  Unit& t = Make(kShip, 12, 10);
  Unit& p = Make(kSoldier, 10, 10);
  ASSERT_TRUE(GoOnBoard(p, t.OID, PrioPlayer));
  const Order& board = *Running(p);
  EXPECT_EQ(board.Word(11), t.OID);
  EXPECT_EQ(board.Word(13), t.Serial);
  EXPECT_EQ(board.Word(15), 30000);
  GoOnBoardLink(p);
  ASSERT_TRUE(p.Aboard);
  ASSERT_TRUE(UnloadAt(t, 8, 10));
  const Order& unload = *Running(t);
  EXPECT_EQ(unload.Byte(11), 8);
  EXPECT_EQ(unload.Byte(12), 10);
  EXPECT_EQ(unload.Word(13), 30000);
  EXPECT_EQ(unload.Word(15), 0);
  EXPECT_EQ(unload.priority, PrioPlayer);
}

TEST_F(Ships, BoardingIsRefusedForAFullForeignDeadOrWrongTransport) {
  Unit& t = Make(kShip, 12, 10);
  Unit& p = Make(kSoldier, 10, 10);
  t.NCargo = 18;
  EXPECT_FALSE(GoOnBoard(p, t.OID, PrioPlayer)) << "the 19th";
  t.NCargo = 17;
  ASSERT_TRUE(GoOnBoard(p, t.OID, PrioPlayer));
  t.NCargo = 18;  // filled up meanwhile
  GoOnBoardLink(p);
  EXPECT_FALSE(p.Aboard);
  EXPECT_EQ(p.LocalOrder, kNoOrder);
  EXPECT_EQ(t.NCargo, 18);
  t.NCargo = 0;

  Unit& foreign = Enemy(9, 12);
  EXPECT_FALSE(GoOnBoard(foreign, t.OID, PrioPlayer));
  Unit& other = Make(kSoldier, 8, 12);
  EXPECT_FALSE(GoOnBoard(p, other.OID, PrioPlayer)) << "not a transport";
  EXPECT_FALSE(GoOnBoard(p, 9000, PrioPlayer));
  EXPECT_FALSE(GoOnBoard(t, t.OID, PrioPlayer)) << "a ship";

  ASSERT_TRUE(GoOnBoard(p, t.OID, PrioPlayer));
  t.Dead = true;
  GoOnBoardLink(p);
  EXPECT_FALSE(p.Aboard) << "a dying transport takes no one";
  EXPECT_EQ(p.LocalOrder, kNoOrder);
  EXPECT_FALSE(GoOnBoard(p, t.OID, PrioPlayer));
  t.NCargo = 1;
  EXPECT_FALSE(UnloadAt(t, 8, 10));
}

TEST_F(Ships, AFarTransportIsCalledOverUnlessBoundNearer) {
  Unit& t = Make(kShip, 30, 10);
  Unit& p = Make(kSoldier, 10, 10);
  ASSERT_TRUE(GoOnBoard(p, t.OID, PrioPlayer));
  GoOnBoardLink(p);
  ASSERT_NE(Running(t), nullptr);
  EXPECT_EQ(Running(t)->OrderType, OT_Move);
  EXPECT_EQ(Running(t)->priority, PrioPlayer);
  EXPECT_LE(Running(t)->Byte(11), 12) << "to the water next to the passenger";
  const uint16_t call = t.LocalOrder;
  GoOnBoardLink(p);
  EXPECT_EQ(t.LocalOrder, call) << "already heading nearer";
  EXPECT_FALSE(p.Aboard);

  // Near a shore: the passenger walks to the boarding cell.
  Unit& q = Make(kSoldier, 4, 20);
  Unit& t2 = Make(kShip, 12, 20);
  ASSERT_TRUE(GoOnBoard(q, t2.OID, PrioPlayer));
  ClearAsks();
  GoOnBoardLink(q);
  EXPECT_TRUE(Moving(q));
  EXPECT_EQ(t2.LocalOrder, kNoOrder);
}

TEST_F(Ships, ATransportDyingWithThreePassengersFreesFourSlots) {
  Unit& t = Make(kShip, 12, 10);
  for (int k = 0; k < 3; k++) {
    Unit& p = Make(kSoldier, 10, 10);
    ASSERT_TRUE(GoOnBoard(p, t.OID, PrioPlayer));
    GoOnBoardLink(p);
    ASSERT_TRUE(p.Aboard);
  }
  Die(t);
  EXPECT_EQ(t.NCargo, 0);
  for (uint16_t c : t.Cargo) EXPECT_EQ(c, 0);
  for (int i = 0; i < 200 && UnitTable[t.OID]; i++) ProcessShip(&t);
  for (int i = 0; i < 4; i++) EXPECT_EQ(UnitTable[i], nullptr) << i;
  EXPECT_EQ(Nations[0].NUnits, 0);
  EXPECT_EQ(WLock[Cell(12, 10)], 0);
  EXPECT_EQ(UnitMap[Cell(12, 10)], kNoUnit);
  for (int i = 0; i < 4; i++) EXPECT_EQ(CreateUnit(Nations[0], 2 + i, 2, kSoldier), 1);
  EXPECT_EQ(MaxObj, 4);
}

}  // namespace
