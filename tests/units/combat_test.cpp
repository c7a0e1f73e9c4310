// The combat orders: which requests an attacker takes, where it aims, when
// it strikes, shoots, steps back or closes in, and the one-shot, lasting and
// special orders.
#include <gtest/gtest.h>

#include "tests/harness/call_trace.h"
#include "airsea/spells.h"

#include <functional>
#include <string>

#include "engine/digest.h"
#include "platform/platform.h"
#include "tests/harness/combat_fixture.h"

namespace {

using combatfix::Battle;
using combatfix::Fired;

// Checks the combat orders in two halves: what a request such as AttackObj, AttackWith or
// LaunchSpecial changes on the unit, and what the order's handler does when it runs. Most tests
// call the handler by hand for exact single steps; those about timing go through Tick(). Results
// are read from the unit's fields, its order chain, the recorded shots and the recorded sounds.
// The types and nations are shared state, so each table row calls SetUp() first and changes types,
// units and reload only after it.
class Combat : public Battle {};

// The acceptance rule of AttackObj. The attacker stands at (2, 10) and was
// given a move at priority `running` (or attacks unit 3, four cells away, at
// priority 6); the request names unit 2 at distance d.
TEST_F(Combat, AttackObjAcceptance) {
  struct Case {
    const char* what;
    int d, priority;
    bool attacking;
    // Runs after the unit has its first order and just before the request under test, so it can
    // spoil one condition while everything else stays acceptable.
    std::function<void(Unit& attacker, Unit& target)> shape;
    bool taken;
  } cases[] = {
      {"a player's order at 60 cells", 60, 16, false, nullptr, true},
      {"the search beyond the chase limit", 51, 6, false, nullptr, false},
      {"the search at the chase limit", 50, 6, false, nullptr, true},
      {"a call for help beyond its radius", 13, 0, false, nullptr, false},
      {"a call for help within its radius", 12, 0, false, nullptr, true},
      {"below the running priority", 3, 6, false, [](Unit& a, Unit&) { a.OrderPrio = 7; }, false},
      {"an ally", 3, 16, false, [](Unit& a, Unit& t) { t.NMask = a.NMask | 4; }, false},
      {"a dying target", 3, 16, false, [](Unit&, Unit& t) { t.Dead = true; }, false},
      {"a passenger", 3, 16, false, [](Unit&, Unit& t) { t.Aboard = true; }, false},
      {"an attacker not ready", 3, 16, false, [](Unit& a, Unit&) { a.Ready = false; }, false},
      {"an unarmed building", 3, 16, false, [](Unit& a, Unit&) { a.Mobile = false; }, false},
      {"an armed building", 3, 16, false,
       [](Unit& a, Unit&) {
         a.Mobile = false;
         // Index 0 is a real weapon. Armed means anything other than kNoWeapon, so a test for a
         // nonzero index would wrongly turn this building down.
         a.WeaponRec = 0;
       },
       true},
      {"attacking: a farther target at 6 leaves the nearer one", 9, 6, true, nullptr, false},
      {"attacking: a farther target at 8 takes over", 9, 8, true, nullptr, true},
      {"attacking: a nearer target at 6 takes over", 3, 6, true, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Unit& a = Put(1, 0, 2, 10);
    // On the same row as the first unit, so the distance is exactly d. Unit 3 at (6, 10) is 4
    // cells away, which makes d = 3 nearer and d = 9 farther than the running target.
    Unit& t = Put(2, 1, 2 + c.d, 10);
    Put(3, 1, 6, 10);
    if (c.attacking) {
      AttackObj(a, 3, 6);
      ASSERT_TRUE(a.AttackMode);
    } else {
      fixture::Push(a, OT_Move, H_MoveLink, 0);
    }
    if (c.shape) c.shape(a, t);
    const uint16_t before = a.LocalOrder;
    AttackObj(a, 2, c.priority);
    // A refused request leaves EnemyID at its earlier value, which is 3 in the rows already
    // attacking, so comparing with 2 covers both kinds of row.
    EXPECT_EQ(a.EnemyID == 2, c.taken);
    if (!c.taken) {
      EXPECT_EQ(a.LocalOrder, before) << "the orders stay as they were";
      continue;
    }
    EXPECT_TRUE(a.AttackMode && a.Engaged);
    EXPECT_EQ(a.EnemySerial, t.Serial);
    EXPECT_EQ(a.EnemyDist, c.d);
    // An accepted attack replaces the move given above instead of queuing before it.
    EXPECT_EQ(Orders(a), 1);
    ASSERT_NE(Running(a), nullptr);
    EXPECT_EQ(Running(a)->OrderType, OT_Attack);
    if (c.attacking) {
      EXPECT_EQ(a.LocalOrder, before) << "a switch keeps the order";
      // The unit keeps the 6 of its first attack even in the row that switches at priority 8, so
      // the switch doesn't raise the bar for later requests.
      EXPECT_EQ(a.OrderPrio, 6);
    } else {
      EXPECT_EQ(Running(a)->Word(11), 2);
      EXPECT_EQ(Running(a)->DoLink, H_AttackObjLink);
      EXPECT_EQ(a.OrderPrio, c.priority);
    }
  }
}

// A request below the running priority is refused on every route, the
// ship's and the flyer's too, and changes nothing; one above the hold limit
// still ends the hold; one at the running priority is taken.
TEST_F(Combat, AttackObjBelowTheRunningPriorityChangesNothingButTheHold) {
  struct Case {
    const char* what;
    bool ship, flyer;
    int running, priority;
    bool taken, holds;
  } cases[] = {
      {"on foot, below", false, false, 7, 6, false, true},
      {"on foot, at it", false, false, 6, 6, true, true},
      {"on foot, below but above the hold limit", false, false, 20, 16, false, false},
      {"a ship, below", true, false, 1, 0, false, true},
      {"a ship, at it", true, false, 1, 1, true, true},
      {"a ship, below but above the hold limit", true, false, 17, 16, false, false},
      {"a flyer, below", false, true, 7, 6, false, true},
      {"a flyer, at it", false, true, 6, 6, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Unit& a = Put(1, 0, 2, 10);
    Put(2, 1, 5, 10);
    a.IsShip = c.ship;
    if (c.flyer) a.Layer = 2;
    // Set in every row, so that holds tells whether the request ended it. Requests at 0, 1 and 6
    // leave it; those at 16 end it, even when the attack itself is refused.
    a.HoldGround = true;
    fixture::Push(a, OT_Move, H_MoveLink, c.running);
    a.OrderPrio = static_cast<uint8_t>(c.running);
    // Taken after the whole setup, so any difference comes from AttackObj alone. It isn't compared
    // in rows where the hold ends, since that is a change of its own.
    const uint64_t before = StateDigest();
    AttackObj(a, 2, c.priority);
    EXPECT_EQ(a.EnemyID == 2, c.taken);
    EXPECT_EQ(a.HoldGround, c.holds);
    if (!c.taken && c.holds) EXPECT_EQ(StateDigest(), before) << "nothing changed";
  }
}

// The distance rule is the ground attack's: a ship or a flyer called for
// help from beyond the radius, or sent by the search past the chase limit,
// takes its own attack all the same; a soldier does not.
TEST_F(Combat, OnlyAGroundUnitTurnsDownATargetTooFar) {
  struct Case {
    const char* what;
    bool ship, flyer;
    int d, priority;
    bool taken;
  } cases[] = {
      {"a soldier called from beyond the radius", false, false, 13, PrioHelp, false},
      {"a ship called from beyond the radius", true, false, 13, PrioHelp, true},
      {"a flyer called from beyond the radius", false, true, 13, PrioHelp, true},
      {"a soldier searching past the chase limit", false, false, 51, PrioSearch, false},
      {"a ship searching past the chase limit", true, false, 51, PrioSearch, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Unit& a = Put(1, 0, 2, 10);
    Put(2, 1, 2 + c.d, 10);
    a.IsShip = c.ship;
    // A flyer is known by its layer and a ship by its own flag, so no separate types are needed to
    // reach the three routes.
    if (c.flyer) a.Layer = 2;
    AttackObj(a, 2, c.priority);
    EXPECT_EQ(a.EnemyID == 2, c.taken);
  }
}

// Which targets the weapon letters allow.
TEST_F(Combat, CanAttackByTheWeaponLetters) {
  struct Case {
    const char* what;
    uint8_t move, fire;
    std::function<void(Unit& target, MonsterType& type)> shape;
    bool may;
  } cases[] = {
      {"a foot soldier", 0, 0, nullptr, true},
      {"W against a foot soldier", MonsterType::MF_LETTER_W, 0, nullptr, false},
      {"W against a ship", MonsterType::MF_LETTER_W, 0, [](Unit& t, MonsterType&) { t.IsShip = true; }, true},
      {"W against an [ONCOST] type", MonsterType::MF_LETTER_W, 0,
       [](Unit&, MonsterType& ty) { ty.UnitFlags |= MonsterType::UF_ONCOST; }, true},
      {"a flyer without A", 0, 0, [](Unit& t, MonsterType&) { t.Layer = 2; }, false},
      {"a flyer with A", 0, MonsterType::FF_LETTER_A, [](Unit& t, MonsterType&) { t.Layer = 2; }, true},
      {"a ship without S", 0, 0, [](Unit& t, MonsterType&) { t.IsShip = true; }, false},
      {"a ship with S", MonsterType::MF_LETTER_S, 0, [](Unit& t, MonsterType&) { t.IsShip = true; }, true},
      {"the submarine with S only", MonsterType::MF_LETTER_S, 0,
       [](Unit& t, MonsterType&) {
         t.IsShip = true;
         // Makes type 0 the submarine of nation 1, the target's nation. The ship then no longer
         // counts as an ordinary one: S alone stops being enough and U is required.
         Nations[1].RoleType[ROLE_SUBMARINE] = 0;
       },
       false},
      {"the submarine with U", MonsterType::MF_LETTER_U, 0,
       [](Unit& t, MonsterType&) {
         t.IsShip = true;
         Nations[1].RoleType[ROLE_SUBMARINE] = 0;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Unit& a = Put(1, 0, 10, 10);
    Unit& t = Put(2, 1, 12, 10);
    // The letters go on type 0, which the first unit has; the row's shape gets type 1, the
    // target's. The two must stay apart, or a flag meant for the target would arm the other side.
    types[0].MoveFlags = c.move;
    types[0].FireFlags = c.fire;
    if (c.shape) c.shape(t, types[1]);
    EXPECT_EQ(CanAttack(&a, 2), c.may);
  }
  // The last row left changed letters and a submarine role behind, which would blur the checks
  // that follow.
  SetUp();
  Unit& a = Put(1, 0, 10, 10);
  EXPECT_FALSE(CanAttack(nullptr, 1));
  EXPECT_FALSE(CanAttack(&a, 5)) << "an empty slot";
  // Indices outside the unit table, below and above, have to be refused before they are used to
  // look anything up.
  EXPECT_FALSE(CanAttack(&a, 0xFFFF));
  EXPECT_FALSE(CanAttack(&a, -1));
  EXPECT_FALSE(CanAttack(&a, 9000));
}

TEST_F(Combat, AttackObjHandsShipsAndFlyersOnAndReportsAnEmptyPool) {
  Unit& ship = Put(1, 0, 10, 10);
  Unit& flyer = Put(2, 0, 11, 10);
  Put(3, 1, 14, 10);
  ship.IsShip = true;
  ship.HoldGround = flyer.HoldGround = true;
  flyer.Layer = 2;
  // The ship is asked at 16 and the flyer at 6, which is why only the ship loses its hold below.
  AttackObj(ship, 3, 16);
  AttackObj(flyer, 3, 6);
  ASSERT_NE(ship.LocalOrder, kNoOrder);
  EXPECT_EQ(OrderAt(ship.LocalOrder).DoLink, H_ShipAttackObjLink);
  ASSERT_NE(flyer.LocalOrder, kNoOrder) << "the flyer takes its own attack";
  EXPECT_EQ(OrderAt(flyer.LocalOrder).OrderType, OT_Attack);
  EXPECT_EQ(flyer.EnemyID, 3);
  EXPECT_TRUE(flyer.Circling);
  EXPECT_FALSE(flyer.AttackMode) << "not the ground attack";
  EXPECT_FALSE(ship.HoldGround) << "a player's order ends the hold";
  EXPECT_TRUE(flyer.HoldGround);

  Unit& a = Put(4, 0, 12, 10);
  // Takes every remaining order. The next request then passes all its tests and fails at the
  // allocation, where it has to report once and leave neither AttackMode nor an order behind.
  while (NewOrder() != kNoOrder) {
  }
  const int reports = plat::AssertCount();
  AttackObj(a, 3, 16);
  EXPECT_EQ(plat::AssertCount(), reports + 1);
  EXPECT_FALSE(a.AttackMode);
  EXPECT_EQ(a.LocalOrder, kNoOrder);
}

// The strike with an additional weapon goes to the ship's or the flyer's
// own attack; the verbs that fire at a cell refuse them.
TEST_F(Combat, AttackWithHandsShipsAndFlyersOnAndTheCellVerbsRefuseThem) {
  // A range of 6 keeps AttackPoint's refusal of ranges below 2 out of the way, so the refusals
  // further down are due to the unit being a ship or a flyer.
  types[0].Range = 6;
  types[0].NMoreWeapons = 1;
  types[0].MainWeapon = 0;
  Unit& ship = Put(1, 0, 10, 10);
  Unit& flyer = Put(2, 0, 11, 10);
  Put(3, 1, 14, 10);
  ship.IsShip = true;
  flyer.Layer = 2;
  flyer.HoldGround = true;
  AttackWith(ship, 3, 0, 16);
  AttackWith(flyer, 3, 0, 6);
  ASSERT_NE(ship.LocalOrder, kNoOrder);
  EXPECT_EQ(OrderAt(ship.LocalOrder).DoLink, H_ShipAttackObjLink);
  ASSERT_NE(flyer.LocalOrder, kNoOrder) << "the flyer takes its own attack";
  EXPECT_EQ(OrderAt(flyer.LocalOrder).DoLink, H_FlyAttackObjLink);
  EXPECT_EQ(flyer.EnemyID, 3);
  EXPECT_TRUE(flyer.HoldGround);
  for (Unit* u : {&ship, &flyer}) {
    // Both units already run an attack, so an unchanged first order shows that none of the three
    // verbs queued or replaced anything.
    const uint16_t before = u->LocalOrder;
    FireAt(*u, 14, 10, 0, 16);
    AttackPoint(*u, 14, 10, 16);
    ShootWall(*u, 14, 10, 16);
    EXPECT_EQ(u->LocalOrder, before);
    EXPECT_FALSE(u->HoldGround) << "a player's order ends the hold all the same";
  }
  EXPECT_TRUE(calls::Trace.empty());
}

// The aim cell is the footprint cell nearest to the attacker: it walks
// until that cell is next to it, then strikes it.
TEST_F(Combat, AimingAtAThreeByThreeFootprint) {
  // The hall covers 20 to 22 both ways, and each coordinate of the aim cell is the unit's own,
  // limited to that range. From (23, 25) it is (22, 22), 1 column and 3 rows off, and the larger
  // of the two gives the distance 3.
  struct Case {
    int x, y;
    int dist;
    bool strikes;
    uint8_t facing;
  } cases[] = {
      {25, 21, 3, false, 0},  // aims at (22, 21)
      {23, 25, 3, false, 0},  // aims at (22, 22)
      {23, 21, 1, true, 6},   // west, at (22, 21)
      {19, 19, 1, true, 3},   // south-east, at the corner (20, 20)
      {21, 23, 1, true, 0},   // north, at (21, 22)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    SetUp();
    types[0].BasicDamage = 10;
    types[0].HitSound = 42;
    Unit& hall = PutBuilding(2, 1, 20, 20, 3, 3);
    Unit& a = Put(1, 0, c.x, c.y);
    a.ReloadTime = 9;
    AttackObj(a, 2, 16);
    calls::StartRecording();
    AttackObjLink(a);
    EXPECT_EQ(a.EnemyDist, c.dist);
    EXPECT_EQ(hall.Life, c.strikes ? 90 : 100);
    if (c.strikes) {
      EXPECT_EQ(a.Facing, c.facing);
      EXPECT_EQ(a.Reload, 9);
      EXPECT_EQ(a.AnimSlot[kSlotWork].Kind, combatfix::kStrikeKind);
      ASSERT_EQ(calls::SoundRequests.size(), 1u);
      EXPECT_EQ(calls::SoundRequests[0].rule, 'W');
      // The sound comes from the hall's own position, not from the aim cell: the unit at (23, 21)
      // strikes (22, 21), yet x is 20.
      EXPECT_EQ(calls::SoundRequests[0].x, 20);
      EXPECT_EQ(calls::SoundRequests[0].id, 42);
    } else {
      EXPECT_EQ(NAsks, 1) << "a step towards the aim cell";
    }
  }
}

TEST_F(Combat, MeleeDamageFollowsTheDamageFactor) {
  types[0].BasicDamage = 8;
  types[0].PiercingDamage = 2;
  Unit& a = Put(1, 0, 10, 10);
  Unit& t = Put(2, 1, 11, 10);
  t.NoAnswer = true;
  a.DamageFactor = 32;
  AttackObj(a, 2, 16);
  AttackObjLink(a);
  // A factor of 32 doubles both kinds of damage, 8 to 16 and 2 to 4, so 80 life is left.
  EXPECT_EQ(t.Life, 100 - 16 - 4);
  EXPECT_FALSE(a.Sliding);
}

// A ranged unit shoots from its launch point while the target is farther
// than its minimum distance and nearer than its range, once per reload.
TEST_F(Combat, RangedAttackShootsInItsBand) {
  struct Case {
    int tx;
    uint16_t reload;
    bool fires;
  } cases[] = {{15, 0, true}, {12, 0, true}, {16, 0, false}, {15, 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tx) + " reload " + std::to_string(c.reload));
    SetUp();
    types[0].Range = 6;
    types[0].DangerZone = 1;
    types[0].ShotSpeed = 12;
    types[0].ShotReload = 20;
    types[0].MainWeapon = 3;
    Unit& a = Put(1, 0, 10, 10);
    a.ShotDX = 16;
    a.ShotDY = -8;
    Put(2, 1, c.tx, 10);
    AttackObj(a, 2, 16);
    // Set after the request and before the handler, so the handler is what meets it. A call that
    // doesn't fire has to leave it as it is; the handler does no counting down.
    a.Reload = c.reload;
    calls::StartRecording();
    AttackObjLink(a);
    ASSERT_EQ(Fired().size(), c.fires ? 1u : 0u);
    if (!c.fires) {
      EXPECT_EQ(a.Reload, c.reload);
      continue;
    }
    const combatfix::Fire s = Fired()[0];
    EXPECT_EQ(s.weapon, 3);
    // Shot positions are in quarter pixels and a cell is 32 pixels: (320 + 16) * 4 = 1344 here and
    // (320 - 8) * 4 = 1248 for y. The launch offsets are thus in pixels.
    EXPECT_EQ(s.x, (10 * 32 + 16) * 4);
    EXPECT_EQ(s.y, (10 * 32 - 8) * 4);
    EXPECT_EQ(s.speed, 12);
    EXPECT_EQ(s.mask, 1);
    EXPECT_EQ(s.shooter, 1);
    EXPECT_EQ(s.tx, c.tx);
    EXPECT_EQ(s.ty, 10);
    EXPECT_EQ(s.target, 2);
    EXPECT_EQ(a.Reload, 20);
    EXPECT_EQ(a.Facing, 2) << "turned to the launch";
  }
}

// A ranged unit whose target stands inside its minimum distance closes in
// and strikes in melee, without a shot.
TEST_F(Combat, ARangedUnitInsideItsDangerZoneClosesAndStrikes) {
  types[0].Range = 8;
  // The target is 2 cells away, and a shot needs more than the minimum distance, so the unit can't
  // fire from where it stands.
  types[0].DangerZone = 2;
  types[0].BasicDamage = 4;  // no share spared at any tick phase
  types[0].MainWeapon = 1;
  Unit& a = Put(1, 0, 10, 10);
  Unit& t = Put(2, 1, 12, 10);
  t.NoSearchVictim = t.NoAnswer = true;
  AttackObj(a, 2, 16);
  calls::StartRecording();
  // Stops at the first loss of life, so the check for 96 sees a single blow of 4. The 40 ticks
  // leave time for the step and the strike.
  for (int i = 0; i < 40 && t.Life == 100; i++) Tick();
  EXPECT_EQ(t.Life, 96);
  EXPECT_EQ(a.x, 11) << "stepped next to its target";
  EXPECT_TRUE(Fired().empty());
}

// A reloading computer unit of a [FEAR] type steps back between blows.
TEST_F(Combat, FearStepsAwayWhileReloading) {
  struct Case {
    const char* what;
    int tx, ty;
    std::function<void(Unit&)> shape;
    int dx, dy;  // the step asked; 0, 0 none
  } cases[] = {
      {"diagonally away", 11, 11, nullptr, -1, -1},
      {"straight away", 11, 10, nullptr, -1, 0},
      {"the diagonal blocked", 11, 11, [](Unit&) { LMap[unitfix::Cell(9, 9)] = 1; }, -1, 0},
      {"both blocked", 11, 11,
       [](Unit&) {
         // The target is at (11, 11), so away is (9, 9) first, then the column step to (9, 10),
         // then the row step to (10, 9). With the first two taken, the third is left.
         LMap[unitfix::Cell(9, 9)] = 1;
         LMap[unitfix::Cell(9, 10)] = 1;
       },
       0, -1},
      {"a human player's unit stands", 11, 11, [](Unit& a) { a.AIUnit = false; }, 0, 0},
      {"holding its ground", 11, 11, [](Unit& a) { a.HoldGround = true; }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    types[0].SpecialFlags |= MonsterType::SF_FEAR;
    Unit& a = Put(1, 0, 10, 10);
    Unit& t = Put(2, 1, c.tx, c.ty);
    a.AIUnit = true;
    AttackObj(a, 2, 6);
    // Without a running reload the unit would strike its neighbour instead of stepping back. It is
    // set after the request, and before the shape, which may then take away a single condition.
    a.Reload = 5;
    if (c.shape) c.shape(a);
    AttackObjLink(a);
    EXPECT_EQ(t.Life, 100);
    // Where the unit was sent (the first planning step of GoTo).
    if (c.dx == 0 && c.dy == 0) {
      // No planned path has a destination of 0, since cells count from 1, so 0 means GoTo was
      // never asked.
      EXPECT_TRUE(a.PathDestX == 0 && a.PathDestY == 0) << "never sent away";
      continue;
    }
    EXPECT_EQ(a.PathDestX, 10 + c.dx);
    EXPECT_EQ(a.PathDestY, 10 + c.dy);
  }
}

TEST_F(Combat, AnAttackEndsWithItsTarget) {
  struct Case {
    const char* what;
    // Applied after the order was accepted, so the handler itself has to notice. A slot taken
    // again is told by its serial: the unit keeps the one it saw when it took the target, and the
    // index alone would still look valid.
    std::function<void(Unit& t)> end;
  } cases[] = {
      {"dying", [](Unit& t) { t.Dead = true; }},
      {"its slot freed", [](Unit& t) { UnitTable[t.OID] = nullptr; }},
      {"its slot taken by another unit", [](Unit& t) { t.Serial++; }},
      {"become an ally", [](Unit& t) { t.NMask |= 1; }},
      {"gone aboard a transport", [](Unit& t) { t.Aboard = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Unit& a = Put(1, 0, 10, 10);
    Unit& t = Put(2, 1, 15, 10);
    AttackObj(a, 2, 16);
    c.end(t);
    AttackObjLink(a);
    EXPECT_EQ(a.LocalOrder, kNoOrder);
    EXPECT_FALSE(a.AttackMode || a.Engaged);
    EXPECT_EQ(a.EnemyID, kNoUnit);
    // The distance goes back to a value beyond any range, and the order below returns to the pool,
    // so nothing of the finished attack is left to influence the next one.
    EXPECT_EQ(a.EnemyDist, 5000);
    EXPECT_EQ(fixture::UsedOrders(), 0);
  }
}

// The additional weapons: one strike, flown from the unit or placed on the
// target, by the range of the weapon's magic entry.
class OneShot : public Battle {
 protected:
  void SetUp() override {
    Battle::SetUp();
    // Two additional weapons, so index 2 is the first invalid one. The tests use index 1: weapon
    // 7, whose range of 6 comes from entry 4 of the nation's magic table through the spell slot.
    types[0].NMoreWeapons = 2;
    types[0].MoreWeapons[1] = 7;
    types[0].SpellSlot[1] = 4;
    types[0].ShotSpeed = 9;
    types[0].DangerZone = 1;
    types[0].MainWeapon = 0;
    Nations[0].MagicControl[4] = {6, 0, MagicEntry::Enabled | MagicEntry::Flying};
  }
};

TEST_F(OneShot, AttackWithRefusals) {
  struct Case {
    const char* what;
    int k, priority;
    std::function<void(Unit& a, Unit& t)> shape;
    bool taken;
  } cases[] = {
      {"taken", 1, 16, nullptr, true},
      {"no such weapon", 2, 16, nullptr, false},
      {"a negative weapon", -1, 16, nullptr, false},
      {"below the running priority", 1, 6, [](Unit& a, Unit&) { a.OrderPrio = 10; }, false},
      {"attacking takes any priority", 1, 0,
       [](Unit& a, Unit&) {
         a.OrderPrio = 10;
         // With AttackMode set, a request at 0 passes a running 10. The rule differs from
         // AttackObj's, where an attacking unit still compares priorities.
         a.AttackMode = true;
       },
       true},
      {"an ally", 1, 16, [](Unit& a, Unit& t) { t.NMask = a.NMask; }, false},
      {"a dying target", 1, 16, [](Unit&, Unit& t) { t.Dead = true; }, false},
      {"a passenger", 1, 16, [](Unit&, Unit& t) { t.Aboard = true; }, false},
      {"unarmed building", 1, 16,
       [](Unit& a, Unit&) {
         a.Mobile = false;
         // The additional weapon asked for exists, but a building without a main weapon is refused
         // all the same.
         a.WeaponRec = kNoWeapon;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Unit& a = Put(1, 0, 10, 10);
    Unit& t = Put(2, 1, 14, 10);
    const uint16_t older = fixture::Push(a, OT_Move, H_MoveLink, 0);
    if (c.shape) c.shape(a, t);
    AttackWith(a, 2, c.k, c.priority);
    if (!c.taken) {
      EXPECT_EQ(a.LocalOrder, older);
      continue;
    }
    // The strike queues before the move, so the unit goes back to it afterwards; AttackObj throws
    // the earlier orders away.
    ASSERT_EQ(Orders(a), 2) << "in front of the other orders";
    EXPECT_EQ(Running(a)->OrderType, OT_AttackWith);
    EXPECT_EQ(Running(a)->Word(11), 2);
    EXPECT_EQ(Running(a)->Byte(17), 1);
    EXPECT_EQ(a.OrderPrio, c.priority);
    EXPECT_EQ(a.EnemyID, kNoUnit) << "the attack state is not touched";
  }
}

TEST_F(OneShot, AttackWithFiresOnceOrDropsItsOrderWhileReloading) {
  struct Case {
    const char* what;
    uint16_t reload;
    uint8_t flags;
    size_t shots;
  } cases[] = {
      {"flown from the unit", 0, MagicEntry::Flying, 1},
      {"placed on the target", 0, 0, 1},
      {"reloading: the chance is lost", 3, MagicEntry::Flying, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // Replaces the whole flag byte, so Enabled is off in every row. The strike doesn't ask for it;
    // Flying alone decides how the shot starts.
    Nations[0].MagicControl[4].Flags = c.flags;
    Unit& a = Put(1, 0, 10, 10);
    Put(2, 1, 14, 12);
    a.ReloadTime = 11;
    a.Reload = c.reload;
    const uint16_t older = fixture::Push(a, OT_Move, H_MoveLink, 0);
    AttackWith(a, 2, 1, 16);
    Weapons[7].Child = 8;
    calls::StartRecording();
    AttackWithLink(a);
    EXPECT_EQ(a.LocalOrder, older) << "the strike's order is gone";
    ASSERT_EQ(Fired().size(), c.shots);
    if (c.shots == 0) {
      EXPECT_EQ(a.Reload, c.reload);
      continue;
    }
    EXPECT_EQ(a.Reload, 11);
    const combatfix::Fire s = Fired()[0];
    if (c.flags & MagicEntry::Flying) {
      EXPECT_EQ(s.weapon, 7);
      EXPECT_EQ(s.x, 10 * 128);
      EXPECT_EQ(s.speed, 9);
      EXPECT_EQ(s.tx, 14);
      EXPECT_EQ(s.ty, 12);
      EXPECT_EQ(s.target, 2);
    } else {
      EXPECT_EQ(s.weapon, 8) << "the weapon's child";
      // The middle of the target's cell: 14 * 128 + 64 = 1856, and 12 * 128 + 64 = 1600 for y. The
      // shot starts where it is meant to act, so it needs neither speed nor a target.
      EXPECT_EQ(s.x, 14 * 128 + 64);
      EXPECT_EQ(s.y, 12 * 128 + 64);
      EXPECT_EQ(s.speed, 0);
      EXPECT_EQ(s.tx, 255);
      EXPECT_EQ(s.target, kNoUnit);
    }
  }
}

// A weapon with no spell slot has no range: never entry 255 of the table.
// Its order walks up to the target and strikes in melee, and stays.
TEST_F(OneShot, AWeaponWithoutASpellSlotStrikesInMelee) {
  types[0].SpellSlot[1] = MonsterType::NoSpellSlot;
  // A trap for a lookup that uses the no-slot mark as an index: this entry's range of 50 would
  // cover the 4 cells to the target and a shot would be recorded.
  Nations[0].MagicControl[255] = {50, 0, MagicEntry::Enabled | MagicEntry::Flying};
  types[0].BasicDamage = 5;
  Unit& a = Put(1, 0, 10, 10);
  Unit& t = Put(2, 1, 14, 10);
  AttackWith(a, 2, 1, 16);
  calls::StartRecording();
  AttackWithLink(a);
  EXPECT_TRUE(Fired().empty());
  EXPECT_EQ(Orders(a), 1);
  // Moved by hand to save the walk. The next call measures the distance afresh, finds 1 and
  // strikes.
  a.x = 13;  // now next to it
  AttackWithLink(a);
  EXPECT_EQ(t.Life, 95);
  EXPECT_EQ(Orders(a), 1) << "a melee blow keeps the order";
}

TEST_F(OneShot, FireAtACell) {
  Unit& a = Put(1, 0, 10, 10);
  FireAt(a, 0, 10, 1, 16);
  // Each request fails on one thing: column 0, row 65, and weapon 2 where only 0 and 1 exist.
  FireAt(a, 10, 65, 1, 16);
  FireAt(a, 14, 10, 2, 16);
  EXPECT_EQ(a.LocalOrder, kNoOrder) << "off the map, or no such weapon";

  a.Reload = 7;  // neither tested nor set
  FireAt(a, 20, 10, 1, 16);
  ASSERT_NE(Running(a), nullptr);
  EXPECT_EQ(Running(a)->OrderType, OT_FireAt);
  calls::StartRecording();
  FireAtLink(a);
  EXPECT_TRUE(Fired().empty()) << "out of range: it walks";
  EXPECT_EQ(a.PathDestX, 20);
  // Brings the distance from 10 down to 5, inside the weapon's range of 6.
  a.x = 15;
  FireAtLink(a);
  ASSERT_EQ(Fired().size(), 1u);
  EXPECT_EQ(Fired()[0].tx, 20);
  EXPECT_EQ(Fired()[0].target, kNoUnit);
  EXPECT_EQ(a.Reload, 7);
  EXPECT_EQ(a.LocalOrder, kNoOrder);
}

// Firing at a cell or a wall lasts: the unit shoots whenever it has
// reloaded, until another order replaces it.
TEST_F(Combat, AttackPointKeepsFiring) {
  types[0].Range = 6;
  types[0].ShotReload = 3;
  types[0].MainWeapon = 2;
  {
    Unit& a = Put(1, 0, 10, 10);
    a.WeaponRec = kNoWeapon;
    AttackPoint(a, 14, 10, 16);
    EXPECT_EQ(a.LocalOrder, kNoOrder) << "unarmed";
    a.WeaponRec = 2;
    AttackPoint(a, 14, 0, 16);
    EXPECT_EQ(a.LocalOrder, kNoOrder) << "off the map";
    types[0].Range = 1;
    AttackPoint(a, 14, 10, 16);
    EXPECT_EQ(a.LocalOrder, kNoOrder) << "a range below 2";
  }
  // A new battle drops the changed range and the first unit, so the type's values are set again.
  // The block above keeps its own a apart from the one declared next.
  SetUp();
  types[0].Range = 6;
  types[0].ShotReload = 3;
  Unit& a = Put(1, 0, 10, 10);
  a.WeaponRec = 2;
  fixture::Push(a, OT_Move, H_MoveLink, 0);
  fixture::Push(a, OT_Move, H_MoveLink, 0);
  AttackPoint(a, 14, 10, 16);
  // Both moves are gone. A lasting order doesn't end by itself, so anything queued behind it would
  // never get its turn.
  ASSERT_EQ(Orders(a), 1) << "every order replaced";
  EXPECT_EQ(Running(a)->OrderType, OT_AttackWith);
  calls::StartRecording();
  for (int i = 0; i < 12; i++) Tick();
  // The first cycle ends at tick 6; then a reload of 3 against a striking
  // cycle of 2 ticks and standing ones of 1: shots at ticks 6, 9 and 12.
  EXPECT_EQ(Fired().size(), 3u);
  EXPECT_EQ(Orders(a), 1);
  for (const combatfix::Fire& s : Fired()) {
    EXPECT_EQ(s.weapon, 2);
    EXPECT_EQ(s.tx, 14);
    EXPECT_EQ(s.target, kNoUnit);
  }
}

TEST_F(Combat, ShootWallFollowsTheWall) {
  types[0].Range = 8;
  types[0].MainWeapon = 0;
  // Pairs of x and y: two wall pieces side by side, at (15, 10) and (16, 10). CreateWallSet
  // returns the index of the new set, 0 here and 1 for the corner below.
  const uint8_t line[] = {15, 10, 16, 10};
  ASSERT_EQ(CreateWallSet(0, 1, 2, line), 0);
  auto knockDown = [](int x, int y) {
    // Damage of a full life brings the piece to its end, and ProcessWalls then takes it off the
    // map, so the next handler call sees the gap.
    DamageWall(x, y, kWallMaxLife);
    ProcessWalls();
  };
  Unit& a = Put(1, 0, 10, 10);
  // There is no wall at (17, 10) itself. The request is taken anyway, and the handler shifts it to
  // a neighbouring piece.
  ShootWall(a, 17, 10, 16);
  ASSERT_NE(Running(a), nullptr);
  calls::StartRecording();
  ShootWallLink(a);
  EXPECT_EQ(Running(a)->Byte(11), 16) << "moved west along the wall";
  knockDown(16, 10);
  // The first shot started a reload, which would otherwise hold back the second.
  a.Reload = 0;
  ShootWallLink(a);
  EXPECT_EQ(Running(a)->Byte(11), 15);
  ASSERT_EQ(Fired().size(), 2u);
  EXPECT_EQ(Fired()[0].tx, 16);
  EXPECT_EQ(Fired()[1].tx, 15);
  knockDown(15, 10);
  ShootWallLink(a);
  EXPECT_EQ(a.LocalOrder, kNoOrder) << "no wall left there";

  // West, north, east, south: north wins over east.
  const uint8_t corner[] = {31, 20, 30, 19};
  ASSERT_EQ(CreateWallSet(0, 1, 2, corner), 1);
  ShootWall(a, 30, 20, 16);
  ShootWallLink(a);
  ASSERT_NE(Running(a), nullptr);
  EXPECT_EQ(Running(a)->Byte(11), 30);
  EXPECT_EQ(Running(a)->Byte(12), 19);
}

TEST_F(Combat, TheSpecialLaunch) {
  types[0].MainWeapon = 5;
  types[0].ShotSpeed = 4;
  // The target is 30 cells away, far past this range, and the launch goes ahead all the same.
  types[0].Range = 3;
  Unit& a = Put(1, 0, 10, 10);
  LaunchSpecial(a, 40, 40);
  EXPECT_EQ(a.LocalOrder, kNoOrder) << "not a [NUCLEAR] type";
  types[0].SpecialFlags |= MonsterType::SF_NUCLEAR;
  a.Reload = 1;
  LaunchSpecial(a, 40, 40);
  EXPECT_EQ(a.LocalOrder, kNoOrder) << "still reloading";
  a.Reload = 0;
  LaunchSpecial(a, 40, 0);
  EXPECT_EQ(a.LocalOrder, kNoOrder) << "off the map";

  // Higher than the 120 the launch runs at. Any priority test would refuse the request here;
  // instead the running move is thrown away.
  a.OrderPrio = 127;
  fixture::Push(a, OT_Move, H_MoveLink, 127);
  LaunchSpecial(a, 40, 41);
  ASSERT_EQ(Orders(a), 1);
  EXPECT_EQ(Running(a)->OrderType, OT_LaunchSpecial);
  EXPECT_EQ(a.OrderPrio, 120) << "no priority test";
  EXPECT_EQ(a.AnimSlot[kSlotWalk].Kind, combatfix::kLaunchKind);

  calls::StartRecording();
  int handlerCalls = 0;
  // The limit of 100 keeps a launch that never happens from hanging the test.
  while (a.LocalOrder != kNoOrder && handlerCalls < 100) {
    LaunchSpecialLink(a);
    handlerCalls++;
  }
  // A frame per 16 cycles up to the last of 3 frames (cycles 0..32), then
  // the flag, then the launch.
  EXPECT_EQ(handlerCalls, 35);
  // The flash ring at the launcher's lower-right neighbour.
  int flashes = 0;
  // Effect positions use 128 units to a cell, so 11 * 128 = 1408 is cell 11, one right and one
  // down from the launcher at (10, 10).
  for (const SpellEffect& s : SpellEffects)
    if (s.Active && s.Handler == kFlashRingStep && s.CenterX == 11 * 128 && s.CenterY == 11 * 128) flashes++;
  EXPECT_EQ(flashes, 1);
  ASSERT_EQ(Fired().size(), 1u);
  EXPECT_EQ(Fired()[0].weapon, 5);
  EXPECT_EQ(Fired()[0].tx, 40);
  EXPECT_EQ(Fired()[0].ty, 41);
  EXPECT_EQ(Fired()[0].target, 1) << "the launcher itself";
  EXPECT_EQ(NTrackedShots, 1) << "the missile is tracked";
  EXPECT_EQ(TrackedShots[0].Slot, 0);
  EXPECT_EQ(types[0].Range, 3) << "the type keeps its range";
  EXPECT_EQ(a.Reload, 5000);
  EXPECT_EQ(a.AnimSlot[kSlotStand].Kind, 0);
}

// In play the unit step makes the standing animation current (one frame
// here) before every call of the launch's handler; the missile still waits
// for the three frames of the launch animation: 35 calls, as by hand.
TEST_F(Combat, TheSpecialLaunchInTheUnitStepWaitsForTheLaunchFrames) {
  types[0].MainWeapon = 5;
  types[0].ShotSpeed = 4;
  types[0].SpecialFlags |= MonsterType::SF_NUCLEAR;
  Unit& a = Put(1, 0, 10, 10);
  LaunchSpecial(a, 40, 41);
  ASSERT_NE(Running(a), nullptr);
  int counted = 0, ticks = 0;
  for (; a.LocalOrder != kNoOrder && ticks < 300; ticks++) {
    Tick();
    // Read after each tick, as long as the order exists. The launching call removes the order, so
    // the last value kept is the one from the call before it, 34.
    if (const Order* o = Running(a)) counted = o->Word(13);
  }
  EXPECT_EQ(a.LocalOrder, kNoOrder) << "no launch in " << ticks << " ticks";
  EXPECT_EQ(counted, 34) << "the call after the 34th launches";
  EXPECT_EQ(Fired().size(), 1u);
  EXPECT_EQ(NTrackedShots, 1);
}

}  // namespace
