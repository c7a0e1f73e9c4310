// Orders and the two fixed pools behind them.
//
// A unit's orders form a singly linked list from its LocalOrder; the head is
// the running order, whose handler the unit step calls once per animation
// cycle. Orders come from OrderPool, the blocks of motion programs from
// PathPool; both hand out slots by a rotating first-fit search, so the slot
// freed last is the one given out next. Links are slot indexes and a
// handler is its HandlerTable slot, so nothing here holds a pointer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "units/seawork.h"  // InsidePlatform
#include "units/unit.h"  // kNoOrder, kNoBlock

constexpr int kOrderPoolSize = 32768;
constexpr int kPathPoolSize = 16384;

// ---- Order types (what the order is about; the handler decides what runs) ----
enum : uint8_t {
  OT_Move = 2,
  OT_Attack = 3,
  OT_Production = 13,
  OT_Formation = 22,
  OT_FireAt = 33,
  OT_AttackWith = 34,  // also AttackPoint and ShootWall
  OT_SeaWork = 39,     // sea building and oil harvesting
  OT_Upgrade = 75,
  OT_StepAside = 77,
  OT_Patrol = 81,
  OT_BuildOrRepair = 89,
  OT_FlySeek = 92,
  OT_Teleport = 100,
  OT_Wander = 103,
  OT_Unload = 110,
  OT_GoOnBoard = 149,
  OT_LaunchSpecial = 200,
  OT_BuildWall = 227,
  OT_DestroyWall = 228,
  OT_Harvest = 238,
};
// Types above this one also run their handler while a motion program is
// still pending.
constexpr uint8_t kOrderTypeRunsWhileMoving = 127;

// ---- Priorities in use ----
constexpr int PrioPlayer = 16;   // a player's command
constexpr int PrioSearch = 6;    // the automatic target search
constexpr int PrioCounter = 1;   // striking back
constexpr int PrioHelp = 0;      // a call for help
constexpr int PrioIdle = 0;      // stepping aside, wandering, production, research
constexpr int PrioSpecial = 120;  // the special launch
// A verb above this priority clears HoldGround.
constexpr int kPrioHoldLimit = 15;

// ---- The order record ----
// The saved image is 19 bytes: +0 next (stored as 0), +4 priority, +5
// OrderType, +6 defer byte, +7 handler slot (32-bit), +11..+18 parameters.
// The parameters are addressed by those record offsets, as the order types
// describe them.
constexpr int kOrderBytes = 19;
constexpr int kOrderParamAt = 11;

struct Order {
  uint16_t next = kNoOrder;  // the next order of the list
  uint8_t priority = 0;     // 0..127
  uint8_t OrderType = 0;
  uint8_t defer = 0;        // non-zero: runs from the deferred ring
  uint8_t DoLink = 0;       // HandlerTable slot 0..27
  uint8_t param[8] = {};    // record bytes +11..+18

  // Parameter bytes and little-endian words by record offset (11..18; a
  // word at 11..17). An offset outside the parameters reads 0 and writes
  // nothing. Inline: the handlers read them every cycle.
  uint8_t Byte(int at) const {
    const int i = at - kOrderParamAt;
    return i >= 0 && i < 8 ? param[i] : 0;
  }
  uint16_t Word(int at) const { return static_cast<uint16_t>(Byte(at) | Byte(at + 1) << 8); }
  void SetByte(int at, uint8_t v) {
    const int i = at - kOrderParamAt;
    if (i >= 0 && i < 8) param[i] = v;
  }
  void SetWord(int at, uint16_t v) {
    if (at < kOrderParamAt || at + 1 >= kOrderParamAt + 8) return;
    SetByte(at, static_cast<uint8_t>(v));
    SetByte(at + 1, static_cast<uint8_t>(v >> 8));
  }
};

// The 19 saved bytes of an order (link 0, handler as its slot).
void EncodeOrder(const Order& o, uint8_t (&out)[kOrderBytes]);
// Reads a saved order; false (and o untouched) when its handler slot is not
// one of the 28 order handlers. The link is left for the caller to set.
bool DecodeOrder(const uint8_t (&in)[kOrderBytes], Order& o);

// ---- Motion-program blocks ----
constexpr int kPathCodeBytes = 252;
struct PathBlock {
  uint8_t code[kPathCodeBytes] = {};  // the program's bytes
  uint16_t next = kNoBlock;            // next block of the same program
};

// ---- The pools ----
template <typename Rec, int N>
struct Pool {
  Rec rec[N];
  uint8_t used[N];  // 1 used, 0 free
  int32_t cursor;   // where the next search starts

  // The record of a slot (taken modulo the pool's size).
  Rec& operator[](int slot) { return rec[static_cast<unsigned>(slot) % N]; }
  const Rec& operator[](int slot) const { return rec[static_cast<unsigned>(slot) % N]; }
};
extern Pool<Order, kOrderPoolSize> OrderPool;
extern Pool<PathBlock, kPathPoolSize> PathPool;

// A free order, marked used and cleared (next kNoOrder); kNoOrder when the
// pool is full.
uint16_t NewOrder();
// The record of a slot. Only for slots below kOrderPoolSize. Inline: every
// unit's cycle end reads its running order.
inline Order& OrderAt(uint16_t slot) { return OrderPool[slot]; }
// Marks the order free and puts the cursor on it; the caller has unlinked it
// first. Freeing an attack order ends the unit's attack state, freeing a
// formation order its formation move. A slot outside the pool, or one not in
// use, is reported and ignored.
void FreeOrder(Unit& u, uint16_t slot);
// Every order free and cleared; the cursor stays.
void ClearOrderPool();
// Replacing every order of a unit by a new one equal to its only order
// frees that slot and takes the same one again: the records and the used
// marks stay, only the cursor moves past it. True when the unit's list is
// exactly `same` (next, priority, type, defer byte, handler, parameters) and
// the cursor was moved; the caller then writes to the unit what the
// replacing would have. False changes nothing. Inline: an attacking ship's
// allies are asked for it every cycle, with most of `same` constant.
inline bool RetakeSoleOrder(const Unit& u, const Order& same) {
  const uint16_t s = u.LocalOrder;
  if (s >= kOrderPoolSize || !OrderPool.used[s]) return false;
  const Order& o = OrderPool.rec[s];
  if (o.next != kNoOrder || same.next != kNoOrder || o.priority != same.priority || o.OrderType != same.OrderType ||
      o.defer != same.defer || o.DoLink != same.DoLink || !std::equal(o.param, o.param + 8, same.param))
    return false;
  // What ReleaseSlot and then TakeSlot leave: the slot just freed is the
  // first free one from the cursor.
  OrderPool.cursor = s + 1;
  return true;
}

// Calls fn(slot, order) for each order of the unit's list from the head
// until fn answers false; a damaged list cannot hold the walk longer than
// the pool.
template <class U, class Fn>
void ForEachOrder(const U& u, Fn fn) {
  uint16_t slot = u.LocalOrder;
  for (int n = 0; slot < kOrderPoolSize && n < kOrderPoolSize; n++) {
    const Order& o = OrderAt(slot);
    if (!fn(slot, o)) return;
    slot = o.next;
  }
}

uint16_t NewPathBlock();
inline PathBlock& BlockAt(uint16_t slot) { return PathPool[slot]; }
void FreePathBlock(uint16_t slot);
// Every block free and cleared, the cursor at 0.
void ClearPathBlocks();

// Drops the unit's motion program and every order, and ends its attack
// state; OrderPrio stays.
void ClearOrders(Unit& u);
// Unlinks the running order and frees it (nothing when there is none).
void DropRunningOrder(Unit& u);

// ---- The verb rule ----
// Who carries a verb after its opening step.
enum class VerbRoute : uint8_t { Ground, Ship, Air };
// Opening of every verb: a priority above 15 clears HoldGround (also when
// the verb is then refused); ships and aircraft go to their own variants.
VerbRoute OpenVerb(Unit& u, int priority);
// OpenVerb, then a ship to its own variant of the verb and an aircraft to
// its own, each with the verb's arguments: true when one of them took the
// verb, false for a ground unit, whose verb goes on.
template <class... Args>
bool RouteVerb(Unit& u, int priority, void (*ship)(Unit&, Args...), void (*air)(Unit&, Args...),
               std::type_identity_t<Args>... args) {
  switch (OpenVerb(u, priority)) {
    case VerbRoute::Ship:
      ship(u, args...);
      return true;
    case VerbRoute::Air:
      air(u, args...);
      return true;
    case VerbRoute::Ground:
      break;
  }
  return false;
}

// What the unit must be able to do.
enum class VerbNeed : uint8_t { Nothing, Mobile, Attack };  // Attack: Ready, and Mobile or armed
// Whether the new order replaces every order or goes in front of them.
enum class VerbLink : uint8_t { Push, Replace };
// Whether the unit can obey at all, by the priority and the needs (a unit
// aboard a transport obeys nothing); changes nothing. Inline: every request
// to a unit asks it.
inline bool VerbAccepts(const Unit& u, int priority, VerbNeed need) {
  // A passenger and a tanker loading inside its platform stand in no layer
  // of the map: nothing may send them off before they are out.
  if (priority < u.OrderPrio || u.Aboard || InsidePlatform(u)) return false;
  switch (need) {
    case VerbNeed::Mobile:
      return u.Mobile;
    case VerbNeed::Attack:
      return u.Ready && (u.Mobile || u.WeaponRec != kNoWeapon);
    case VerbNeed::Nothing:
      break;
  }
  return true;
}
// The end of the rule, for an order already taken: replaces every order or
// goes in front of them, drops a pending motion program, becomes
// LocalOrder and sets OrderPrio to priority & 0x7F. Writes the order's link,
// priority, type and handler (defer byte 0).
void InstallOrder(Unit& u, uint16_t slot, int priority, VerbLink link, uint8_t type, uint8_t handler);
// The whole rule after OpenVerb: refuses a priority below OrderPrio and a
// unit that cannot obey; takes a new order (refused when the pool is full); replaces
// or pushes; drops a pending motion program; the order becomes LocalOrder
// and OrderPrio its priority & 0x7F. The order holds priority, type,
// handler and defer byte 0; the verb writes the parameters. Returns the
// order's slot, or kNoOrder when refused (the unit unchanged but for
// HoldGround).
uint16_t GiveOrder(Unit& u, int priority, VerbNeed need, VerbLink link, uint8_t type, uint8_t handler);

// ---- The deferred ring ----
constexpr int kDeferRingSize = 8192;
extern uint16_t DeferRing[kDeferRingSize];
extern uint16_t DeferHead, DeferTail;

// Puts the unit in the ring unless it is already there; a full ring takes
// no one (the unit asks again at its next cycle's end).
void DeferOrder(uint16_t oid);
// The next unit of the ring, 0xFFFF when the ring is empty or the entry's
// slot holds no unit any more.
uint16_t PopDeferred();
// Runs the handlers of up to 60 deferred units; once per tick.
void RunDeferredOrders();
void ResetDeferRing();

// Empties both pools (cursors at 0) and the ring: every game start, load and
// network start, before any unit takes an order. Units still in the table
// are left with no orders, no program and out of the ring.
void ResetOrderPools();

// The two pools (cursor, which slots are used, every used record) and the
// deferred ring (its ends and the units waiting in it) into the state
// digest. A free record is left out: it is cleared when it is taken; so is
// a block's code past the opcode that ends it, which never runs.
class DigestWriter;
void DigestOrderState(DigestWriter& w);

// ---- The handlers ----
// An order handler runs with the unit whose running order it serves; a
// spell handler with the slot of its spell effect.
using OrderHandler = void (*)(Unit& u);
using SpellHandler = void (*)(int slot);

enum HandlerSlot : uint8_t {
  H_BuilderLink,
  H_ProductionLink,
  H_FlyMoveLink,
  H_FlyAttackObjLink,
  H_FormMoveLink,
  H_MoveLink,
  H_AttackObjLink,
  H_AttackWithLink,
  H_FireAtLink,
  H_StepAsideLink,
  H_PatrolLink,
  H_HarvestLink,
  H_SeaBuildLink,
  H_OilHarvestLink,
  H_TeleportLink,
  H_GoOnBoardLink,
  H_UnloadLink,
  H_UpgradeLink,
  H_ShipMoveLink,
  H_ShipAttackObjLink,
  H_ShipStepAsideLink,
  H_BuildWallLink,
  H_DestroyWallLink,
  H_AttackPointLink,
  H_ShootWallLink,
  H_FlySeekLink,
  H_LaunchSpecialLink,
  H_WanderLink,
  // the spell handlers follow
  H_ProcessFireRing,
  H_ProcessFireRain,
  H_ProcessGlassRain,
  H_ProcessBoostRing,
  H_ProcessWeakenRing,
  H_ProcessFireShield,
  H_ProcessFarSight,
  H_ProcessLiftRing,
  H_ProcessNuclearBlast,
  H_ProcessFlashRing,
};
constexpr int kOrderHandlerCount = 28;
constexpr int SWPCOUNT = 10;
constexpr int kHandlerCount = kOrderHandlerCount + SWPCOUNT;

// One slot: an order handler in slots 0..27, a spell handler in 28..37.
struct HandlerEntry {
  const char* name;
  OrderHandler order;
  SpellHandler spell;
};
// The numbering is what save files store. Not const, so that tests can put
// probes into a slot.
extern HandlerEntry HandlerTable[kHandlerCount];

// Runs the order's handler with the unit; a slot that is no order handler
// runs nothing.
void RunHandler(const Order& o, Unit& u);
