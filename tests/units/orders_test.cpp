// The order and block pools, the clearing of orders, the verb rule, the
// deferred ring and the saved order record.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "tests/harness/order_fixture.h"
#include "units/orders.h"

namespace {

using namespace fixture;

// Both pools share the taking rule; each row drives one of them.
struct PoolOps {
  // Printed with each check, so a failure tells which pool's row it came from.
  const char* name;
  int size;
  // Returns the lowest free slot at or above the cursor, going on from 0 after the last slot, or
  // 0xFFFF when the pool is full.
  uint16_t (*take)();
  void (*release)(uint16_t);
  // Points at the pool's own cursor, so a test can read where the next search starts and also move
  // it there by hand.
  int32_t* cursor;
  uint8_t* used;
  void (*dirty)(uint16_t);      // writes into a taken record
  bool (*isClear)(uint16_t);    // the record as a fresh one
};

// FreeOrder wants a unit besides the slot, since freeing an attack order resets state in its unit.
// The table's one-argument release passes this one, and no test reads it back.
Unit scratch;  // the owner of orders freed through the table

const PoolOps kPools[] = {
    {"orders", kOrderPoolSize, NewOrder, [](uint16_t s) { FreeOrder(scratch, s); }, &OrderPool.cursor, OrderPool.used,
     [](uint16_t s) {
       // Each field gets a value a fresh record does not have, so a field that the clearing
       // forgets makes isClear fail.
       Order& o = OrderAt(s);
       o.next = 7;
       o.priority = 16;
       o.OrderType = OT_Patrol;
       o.defer = 1;
       o.DoLink = H_PatrolLink;
       for (uint8_t& b : o.param) b = 0xAB;
     },
     [](uint16_t s) {
       // A fresh order links to kNoOrder and not to 0, because 0 is a valid slot: it is the first
       // one a reset pool hands out.
       const Order& o = OrderAt(s);
       bool params = true;
       for (uint8_t b : o.param) params = params && b == 0;
       return o.next == kNoOrder && o.priority == 0 && o.OrderType == 0 && o.defer == 0 && o.DoLink == 0 && params;
     }},
    {"blocks", kPathPoolSize, NewPathBlock, FreePathBlock, &PathPool.cursor, PathPool.used,
     [](uint16_t s) {
       PathBlock& b = BlockAt(s);
       for (uint8_t& c : b.code) c = 4;
       b.next = 3;
     },
     [](uint16_t s) {
       const PathBlock& b = BlockAt(s);
       bool code = true;
       for (uint8_t c : b.code) code = code && c == 0;
       return code && b.next == kNoBlock;
     }},
};

// After a reset the slots come out in order from 0. Freeing 1234 sets the cursor to 1234, so the
// next take finds that slot at once and moves the cursor to 1235. The refusal after it searches
// the whole pool and still leaves the cursor at 1235.
TEST(Pools, FullPoolRefusesAndOneFreeGivesBackExactlyThatSlot) {
  for (const PoolOps& p : kPools) {
    ResetOrderPools();
    for (int i = 0; i < p.size; i++) ASSERT_EQ(p.take(), i) << p.name;
    EXPECT_EQ(p.take(), 0xFFFF) << p.name;
    EXPECT_EQ(p.take(), 0xFFFF) << p.name << ": a refusal changes nothing";
    // Kept for the failure message of the last check, to show where the cursor stood before the
    // release.
    int cursor = *p.cursor;
    p.release(1234);
    EXPECT_EQ(*p.cursor, 1234) << p.name;
    EXPECT_EQ(p.take(), 1234) << p.name;
    EXPECT_EQ(p.take(), 0xFFFF) << p.name;
    EXPECT_EQ(*p.cursor, 1235) << p.name << " (was " << cursor << ")";
  }
}

// Slots 0 to 9 are in use when the cursor is put on the last slot. Taking that slot leaves the
// cursor at size, one past the end, and the next search has to go on from 0, which brings it to
// 10.
TEST(Pools, SearchRunsFromTheCursorAndWrapsAtTheEnd) {
  for (const PoolOps& p : kPools) {
    ResetOrderPools();
    for (int i = 0; i < 10; i++) p.take();
    *p.cursor = p.size - 1;
    EXPECT_EQ(p.take(), p.size - 1) << p.name;
    EXPECT_EQ(*p.cursor, p.size) << p.name;
    EXPECT_EQ(p.take(), 10) << p.name << ": wraps to 0, skips the used slots";
    // The later release wins the cursor: 8 is taken first, then the search passes 9 and 10, both
    // in use, and gives 11. Slot 4 stays free behind the cursor until a search wraps round.
    p.release(4);
    p.release(8);
    EXPECT_EQ(p.take(), 8) << p.name << ": the slot freed last comes first";
    EXPECT_EQ(p.take(), 11) << p.name << ": then upwards from it";
  }
}

TEST(Pools, ARecordIsClearWhenTakenAgain) {
  for (const PoolOps& p : kPools) {
    ResetOrderPools();
    uint16_t s = p.take();
    p.dirty(s);
    p.release(s);
    // The release left the cursor on s, so the same slot must come back. Without this the next
    // check could look at a record that was never written to.
    ASSERT_EQ(p.take(), s) << p.name;
    EXPECT_TRUE(p.isClear(s)) << p.name;
  }
}

// The reset empties the record of every slot used since the last one, a
// slot taken and freed again and the last slot of the pool among them, and
// a second reset in a row leaves them so.
TEST(Pools, ResetLeavesEveryRecordAsAFreshOne) {
  for (const PoolOps& p : kPools) {
    ResetOrderPools();
    std::vector<uint16_t> slots;
    // The set is slots 0, 1 and 2 plus the last one, reached by moving the cursor. Slot 1 is then
    // freed after being written to, so the reset meets it as a slot no longer in use.
    for (int i = 0; i < 3; i++) slots.push_back(p.take());
    *p.cursor = p.size - 1;
    slots.push_back(p.take());
    ASSERT_EQ(slots.back(), p.size - 1) << p.name;
    for (uint16_t s : slots) p.dirty(s);
    p.release(slots[1]);
    for (int reset = 0; reset < 2; reset++) {
      ResetOrderPools();
      int unclear = 0;
      // Counts over the whole pool, the untouched slots too, so a broken reset gives one failure
      // for each pass and not one for each slot.
      for (int s = 0; s < p.size; s++) unclear += !p.isClear(static_cast<uint16_t>(s));
      EXPECT_EQ(unclear, 0) << p.name << ", reset " << reset;
    }
  }
}

TEST(Pools, FreeingASlotNotInUseIsReportedAndIgnored) {
  for (const PoolOps& p : kPools) {
    ResetOrderPools();
    uint16_t a = p.take();
    uint16_t b = p.take();
    p.release(a);
    // The count is taken after the first, valid release, so the two bad ones below account for the
    // whole difference. Neither may move the cursor from a or touch b, which is still in use.
    int asserts = plat::AssertCount();
    p.release(a);                                // twice
    p.release(static_cast<uint16_t>(p.size));  // not a slot of the pool
    EXPECT_EQ(plat::AssertCount(), asserts + 2) << p.name;
    EXPECT_EQ(*p.cursor, a) << p.name;
    EXPECT_EQ(p.used[b], 1) << p.name;
  }
}

// The reset has to reach the units as well as the pools. A unit that kept its old LocalOrder or
// Motion would point at slots that are soon handed to another unit, and one that stayed Deferred
// could not be queued again.
TEST(Pools, ResetEmptiesBothPoolsTheRingAndTheCursors) {
  MakeMap(64, 64);
  MonsterType& type = MakeType({{1, 0, 0}});
  Unit& u = PlaceUnit(3, type);
  Push(u, OT_Move, H_MoveLink, 16);
  GiveProgram(u, 2);
  DeferOrder(3);
  ResetOrderPools();
  EXPECT_EQ(UsedOrders(), 0);
  EXPECT_EQ(UsedBlocks(), 0);
  EXPECT_EQ(OrderPool.cursor, 0);
  EXPECT_EQ(PathPool.cursor, 0);
  EXPECT_EQ(PopDeferred(), 0xFFFF);
  EXPECT_EQ(u.LocalOrder, kNoOrder) << "no link into the emptied pool";
  EXPECT_EQ(u.Motion, kNoBlock);
  EXPECT_FALSE(u.Deferred);
  EXPECT_EQ(NewOrder(), 0);
  EXPECT_EQ(NewPathBlock(), 0);
}

TEST(Orders, ClearingEndsTheAttackAndFormationStateAndFreesEverything) {
  ResetOrderPools();
  MakeMap(64, 64);
  MonsterType& type = MakeType({{1, 0, 0}});
  Unit& u = PlaceUnit(0, type);
  // The list is built from the bottom up: the attack is pushed last and runs, with the formation
  // and the move waiting below it. ClearOrders has to free all three and the three program blocks.
  Push(u, OT_Move, H_MoveLink, 0);
  Push(u, OT_Formation, H_FormMoveLink, 0);
  Push(u, OT_Attack, H_AttackObjLink, 16);
  u.AttackMode = u.FormMove = true;
  u.EnemyID = 42;
  u.EnemyDist = 3;
  GiveProgram(u, 3);
  ASSERT_EQ(UsedOrders(), 3);
  ASSERT_EQ(UsedBlocks(), 3);

  ClearOrders(u);
  EXPECT_EQ(u.LocalOrder, kNoOrder);
  EXPECT_EQ(u.Motion, kNoBlock);
  EXPECT_EQ(u.MotionPos, 0);
  EXPECT_FALSE(u.AttackMode);
  EXPECT_FALSE(u.FormMove);
  EXPECT_EQ(u.EnemyID, 0xFFFF);
  EXPECT_EQ(u.EnemyDist, 5000);
  EXPECT_EQ(u.OrderPrio, 16) << "the priority stays until the unit step sees the empty list";
  EXPECT_EQ(UsedOrders(), 0);
  EXPECT_EQ(UsedBlocks(), 0);
}

TEST(Orders, FreeingAnOrderOtherThanAnAttackLeavesTheTargetAlone) {
  ResetOrderPools();
  MakeMap(64, 64);
  MonsterType& type = MakeType({{1, 0, 0}});
  Unit& u = PlaceUnit(0, type);
  u.AttackMode = true;
  u.EnemyID = 42;
  u.EnemyDist = 3;
  // The attack lies under the fire order. Dropping the fire order must keep AttackMode and the
  // target, because the attack resumes with them. Dropping the attack itself resets both.
  Push(u, OT_Attack, H_AttackObjLink, 16);
  Push(u, OT_FireAt, H_FireAtLink, 16);
  DropRunningOrder(u);
  EXPECT_TRUE(u.AttackMode);
  EXPECT_EQ(u.EnemyID, 42);
  ASSERT_NE(u.LocalOrder, kNoOrder);
  EXPECT_EQ(OrderAt(u.LocalOrder).OrderType, OT_Attack) << "the older order resumes";
  DropRunningOrder(u);
  EXPECT_FALSE(u.AttackMode);
  EXPECT_EQ(u.EnemyID, 0xFFFF);
  EXPECT_EQ(u.LocalOrder, kNoOrder);
  DropRunningOrder(u);  // nothing left: nothing happens
  EXPECT_EQ(UsedOrders(), 0);
}

// One row per situation of the rule: the priorities against OrderPrio, the
// abilities a verb needs, and how the new order joins the list.
TEST(VerbRule, PrioritiesAbilitiesAndLinking) {
  // The running order and OrderPrio both start at running, and HoldGround starts set. A priority
  // equal to the running one is accepted. Attack needs Ready and then either a weapon or Mobile,
  // so a tower and an unarmed walker both pass. The last row shows that the comparison uses the
  // full value: 200 beats 100, though the 72 that is stored would not.
  struct Case {
    const char* what;
    int prio, running;
    bool mobile, ready, armed;
    VerbNeed need;
    VerbLink link;
    bool accepted, holdAfter;
  } cases[] = {
      {"below the running priority", 6, 16, true, true, true, VerbNeed::Mobile, VerbLink::Push, false, true},
      {"equal priority", 16, 16, true, true, true, VerbNeed::Mobile, VerbLink::Push, true, false},
      {"equal priority, replacing", 16, 16, true, true, true, VerbNeed::Mobile, VerbLink::Replace, true, false},
      {"above", 20, 16, true, true, true, VerbNeed::Mobile, VerbLink::Replace, true, false},
      {"15 keeps the hold", 15, 0, true, true, true, VerbNeed::Mobile, VerbLink::Push, true, true},
      {"20 refused still drops the hold", 20, 30, true, true, true, VerbNeed::Mobile, VerbLink::Push, false, false},
      {"a building refuses a move", 16, 0, false, true, true, VerbNeed::Mobile, VerbLink::Push, false, false},
      {"an attack needs Ready", 16, 0, true, false, true, VerbNeed::Attack, VerbLink::Push, false, false},
      {"an armed tower attacks", 16, 0, false, true, true, VerbNeed::Attack, VerbLink::Replace, true, false},
      {"an unarmed building does not", 16, 0, false, true, false, VerbNeed::Attack, VerbLink::Push, false, false},
      {"an unarmed walker fights in melee", 6, 0, true, true, false, VerbNeed::Attack, VerbLink::Push, true, true},
      {"no needs", 0, 0, false, false, false, VerbNeed::Nothing, VerbLink::Push, true, true},
      {"200 is stored as 72", 200, 100, true, true, true, VerbNeed::Mobile, VerbLink::Push, true, false},
  };
  MakeMap(64, 64);
  MonsterType& type = MakeType({{1, 0, 0}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts from empty pools, so the exact counts checked below belong to that row
    // alone.
    ResetOrderPools();
    Unit& u = PlaceUnit(0, type);
    u.Mobile = c.mobile;
    u.Ready = c.ready;
    u.WeaponRec = c.armed ? 2 : kNoWeapon;
    u.HoldGround = true;
    uint16_t old = Push(u, OT_Patrol, H_PatrolLink, c.running);
    // Two blocks let the checks tell the outcomes apart: a refused verb leaves both in use, an
    // accepted one frees both.
    GiveProgram(u, 2);

    // OpenVerb comes first and drops the hold for priorities of 16 and above, before GiveOrder
    // decides. That is why a refused 20 against a running 30 still ends with the hold gone.
    EXPECT_EQ(OpenVerb(u, c.prio), VerbRoute::Ground);
    uint16_t got = GiveOrder(u, c.prio, c.need, c.link, OT_Move, H_MoveLink);
    EXPECT_EQ(u.HoldGround, c.holdAfter);
    if (!c.accepted) {
      EXPECT_EQ(got, kNoOrder);
      EXPECT_EQ(u.LocalOrder, old);
      EXPECT_EQ(u.OrderPrio, c.running);
      EXPECT_NE(u.Motion, kNoBlock);
      EXPECT_EQ(UsedOrders(), 1);
      EXPECT_EQ(UsedBlocks(), 2);
      continue;
    }
    ASSERT_NE(got, kNoOrder);
    const Order& o = OrderAt(got);
    EXPECT_EQ(u.LocalOrder, got);
    // Seven bits of the priority are kept, in the unit and in the order alike: 200 & 0x7F is 72.
    EXPECT_EQ(u.OrderPrio, c.prio & 0x7F);
    EXPECT_EQ(o.priority, c.prio & 0x7F);
    EXPECT_EQ(o.OrderType, OT_Move);
    EXPECT_EQ(o.DoLink, H_MoveLink);
    EXPECT_EQ(o.defer, 0);
    EXPECT_EQ(u.Motion, kNoBlock) << "a pending program is dropped";
    EXPECT_EQ(UsedBlocks(), 0);
    if (c.link == VerbLink::Push) {
      EXPECT_EQ(o.next, old) << "the old orders resume after it";
      EXPECT_EQ(UsedOrders(), 2);
    } else {
      EXPECT_EQ(o.next, kNoOrder);
      EXPECT_EQ(OrderPool.used[old], 0) << "the old order went back to the pool";
      EXPECT_EQ(UsedOrders(), 1);
    }
  }
}

// The limit between 15 and 16 for the hold applies to aircraft as it does to ground units. A bare
// Unit is enough here, as no order is made.
TEST(VerbRule, ShipsAndAircraftGoToTheirOwnVariantsAfterTheHoldIsCleared) {
  struct Case {
    bool ship;
    uint8_t layer;
    int prio;
    VerbRoute route;
    bool holdAfter;
  } cases[] = {
      {true, 1, 16, VerbRoute::Ship, false},
      {false, 2, 16, VerbRoute::Air, false},
      {false, 2, 15, VerbRoute::Air, true},
      {false, 0, 16, VerbRoute::Ground, false},
  };
  for (const Case& c : cases) {
    Unit u;
    u.IsShip = c.ship;
    u.Layer = c.layer;
    u.HoldGround = true;
    EXPECT_EQ(OpenVerb(u, c.prio), c.route);
    EXPECT_EQ(u.HoldGround, c.holdAfter);
  }
}

TEST(VerbRule, AFullPoolLeavesTheUnitAsItWas) {
  ResetOrderPools();
  MakeMap(64, 64);
  MonsterType& type = MakeType({{1, 0, 0}});
  Unit& u = PlaceUnit(0, type);
  uint16_t old = Push(u, OT_Patrol, H_PatrolLink, 0);
  GiveProgram(u, 1);
  while (NewOrder() != kNoOrder) {
  }
  // The running order has priority 0 and the unit is allowed to move, so the full pool is the sole
  // ground for refusal. Replace must take the new slot before it gives up the old order, or a
  // refusal would cost the unit its order.
  for (VerbLink link : {VerbLink::Push, VerbLink::Replace}) {
    EXPECT_EQ(GiveOrder(u, 16, VerbNeed::Mobile, link, OT_Move, H_MoveLink), kNoOrder);
    EXPECT_EQ(u.LocalOrder, old);
    EXPECT_EQ(u.OrderPrio, 0);
    EXPECT_NE(u.Motion, kNoBlock);
    EXPECT_EQ(OrderPool.used[old], 1);
  }
  // The release puts the cursor on this slot, so the next order must get exactly this number.
  uint16_t freed = 20000;
  FreeOrder(scratch, freed);
  EXPECT_EQ(GiveOrder(u, 16, VerbNeed::Mobile, VerbLink::Push, OT_Move, H_MoveLink), freed);
}

TEST(DeferRing, EachUnitOnceAndAGoneUnitEndsThePass) {
  ResetOrderPools();
  MakeMap(64, 64);
  MonsterType& type = MakeType({{1, 0, 0}});
  Probe probe(H_MoveLink);
  for (uint16_t i = 0; i < 70; i++) {
    Unit& u = PlaceUnit(i, type);
    Push(u, OT_Move, H_MoveLink, 16);
  }
  // The Deferred flag guards against double entries. Popping a unit clears the flag, and from then
  // on it can be queued again.
  DeferOrder(0);
  DeferOrder(0);
  EXPECT_TRUE(UnitStore[0].Deferred);
  EXPECT_EQ(PopDeferred(), 0);
  EXPECT_FALSE(UnitStore[0].Deferred);
  EXPECT_EQ(PopDeferred(), 0xFFFF) << "the second call did not queue it again";

  // 70 is more than one pass takes: 60 run in the first, and the 10 left in the ring run in the
  // second.
  for (uint16_t i = 0; i < 70; i++) DeferOrder(i);
  RunDeferredOrders();
  EXPECT_EQ(probe.calls(), 60) << "at most 60 units a tick";
  RunDeferredOrders();
  EXPECT_EQ(probe.calls(), 70);

  // A unit with a program waits; a unit whose slot emptied ends the pass.
  GiveProgram(UnitStore[1], 1);
  for (uint16_t i = 0; i < 4; i++) DeferOrder(i);
  // The first pass calls the handler for unit 0, not for unit 1, and stops at unit 2, so unit 3
  // stays queued. The next pass starts with unit 3 and brings the count to 72.
  UnitTable[2] = nullptr;
  RunDeferredOrders();
  EXPECT_EQ(probe.calls(), 71) << "unit 0 ran, unit 1 has a program, unit 2 is gone";
  EXPECT_TRUE(UnitStore[3].Deferred);
  RunDeferredOrders();
  EXPECT_EQ(probe.calls(), 72);
}

TEST(DeferRing, AFullRingTakesNoMoreAndLosesNothing) {
  ResetOrderPools();
  MakeMap(64, 64);
  MonsterType& type = MakeType({{1, 0, 0}});
  for (int i = 0; i < kMaxUnits; i++) {
    PlaceUnit(static_cast<uint16_t>(i), type);
    DeferOrder(static_cast<uint16_t>(i));
  }
  // The unit that found no room must not carry the flag, or later calls would take it for queued
  // and skip it.
  EXPECT_FALSE(UnitStore[kMaxUnits - 1].Deferred) << "a ring of 8192 holds 8191";
  int n = 0;
  while (PopDeferred() != 0xFFFF) n++;
  EXPECT_EQ(n, kMaxUnits - 1);
}

// An order is saved with its handler's slot number, so moving an entry would make saved orders run
// a different handler. Order handlers fill the slots below kOrderHandlerCount and spell handlers
// the rest, and no slot has both.
TEST(HandlerTable, SlotsFollowTheSavedNumbering) {
  struct Case {
    int slot;
    const char* name;
  } cases[] = {{0, "BuilderLink"},          {5, "MoveLink"},         {6, "AttackObjLink"},
               {9, "StepAsideLink"},        {14, "TeleportLink"},    {17, "UpgradeLink"},
               {21, "BuildWallLink"},       {26, "LaunchSpecialLink"}, {27, "WanderLink"},
               {28, "ProcessFireRing"},     {37, "ProcessFlashRing"}};
  for (const Case& c : cases) EXPECT_STREQ(HandlerTable[c.slot].name, c.name) << c.slot;
  for (int s = 0; s < kHandlerCount; s++) {
    bool orderSlot = s < kOrderHandlerCount;
    EXPECT_EQ(HandlerTable[s].order != nullptr, orderSlot) << s;
    EXPECT_EQ(HandlerTable[s].spell != nullptr, !orderSlot) << s;
  }
}

TEST(SavedOrder, NineteenBytesWithTheHandlerAsItsSlot) {
  Order o;
  // The link is not saved: the first four golden bytes are 0 although next is 77 here.
  o.next = 77;
  o.priority = 16;
  o.OrderType = OT_Wander;
  o.defer = 0;
  o.DoLink = H_WanderLink;
  o.SetByte(11, 0x21);
  o.SetByte(12, 0x42);
  o.SetWord(15, 0xBEEF);
  uint8_t bytes[kOrderBytes];
  EncodeOrder(o, bytes);
  // Byte 4 is the priority, 5 the type, 6 defer, 7 to 10 the handler slot and 11 to 18 the
  // parameters. Numbers are stored low byte first, so 0xBEEF at 15 becomes 0xEF, 0xBE.
  const uint8_t golden[kOrderBytes] = {0, 0, 0, 0, 16, 103, 0, 27, 0, 0, 0, 0x21, 0x42, 0, 0, 0xEF, 0xBE, 0, 0};
  for (int i = 0; i < kOrderBytes; i++) EXPECT_EQ(bytes[i], golden[i]) << "byte " << i;

  Order back;
  ASSERT_TRUE(DecodeOrder(bytes, back));
  EXPECT_EQ(back.DoLink, H_WanderLink);
  EXPECT_EQ(back.Word(15), 0xBEEF);
  EXPECT_EQ(back.Byte(12), 0x42);

  // A handler number outside the 28 order handlers is refused as a whole.
  for (uint32_t bad : {28u, 37u, 0x100u, 0xFFFFFFFFu}) {
    uint8_t in[kOrderBytes];
    EncodeOrder(o, in);
    // All four bytes of the handler number are overwritten. 0x100 matters here: its low byte is 0,
    // a valid slot, so a decoder that looked at one byte would accept it.
    for (int i = 0; i < 4; i++) in[7 + i] = static_cast<uint8_t>(bad >> (8 * i));
    Order kept;
    // A marker to show that a refused record leaves the target order unchanged.
    kept.priority = 99;
    EXPECT_FALSE(DecodeOrder(in, kept)) << bad;
    EXPECT_EQ(kept.priority, 99);
  }
}

// Parameters are addressed by their offset in the saved record, 11 to 18, so offset 17 is
// param[6]. A word write at 18 is dropped whole, and offset 10 must not spill into DoLink. Reading
// a word at 18 gives the one byte that exists, 0x12, with a zero high byte.
TEST(SavedOrder, ParametersOutsideTheRecordAreNotTouched) {
  Order o;
  o.SetWord(17, 0x1234);
  EXPECT_EQ(o.param[6], 0x34);
  EXPECT_EQ(o.param[7], 0x12);
  o.SetWord(18, 0xFFFF);  // would run past +18
  o.SetByte(10, 1);
  o.SetByte(19, 1);
  EXPECT_EQ(o.param[7], 0x12);
  EXPECT_EQ(o.DoLink, 0);
  EXPECT_EQ(o.Byte(19), 0);
  EXPECT_EQ(o.Word(18), 0x12);
}

}  // namespace
