#include "units/orders.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "airsea/flyers.h"
#include "airsea/ships.h"
#include "airsea/transport.h"
#include "airsea/spells.h"
#include "engine/digest.h"
#include "platform/platform.h"
#include "units/asks.h"
#include "units/building.h"
#include "units/combat.h"
#include "units/harvest.h"
#include "units/motion.h"
#include "units/move_orders.h"
#include "units/formation.h"
#include "units/seawork.h"
#include "units/rally.h"
#include "units/walls.h"
#include "units/production.h"
#include "units/unit_step.h"
#include "units/upgrade.h"

Pool<Order, kOrderPoolSize> OrderPool;
Pool<PathBlock, kPathPoolSize> PathPool;

uint16_t DeferRing[kDeferRingSize];
uint16_t DeferHead, DeferTail;

// ---- The saved order ----

void EncodeOrder(const Order& o, uint8_t (&out)[kOrderBytes]) {
  for (uint8_t& b : out) b = 0;
  out[4] = o.priority;
  out[5] = o.OrderType;
  out[6] = o.defer;
  out[7] = o.DoLink;  // a 32-bit slot number below 28
  for (int i = 0; i < 8; i++) out[kOrderParamAt + i] = o.param[i];
}

bool DecodeOrder(const uint8_t (&in)[kOrderBytes], Order& o) {
  uint32_t handler = in[7] | in[8] << 8 | in[9] << 16 | static_cast<uint32_t>(in[10]) << 24;
  if (handler >= kOrderHandlerCount) return false;
  o.priority = in[4];
  o.OrderType = in[5];
  o.defer = in[6];
  o.DoLink = static_cast<uint8_t>(handler);
  for (int i = 0; i < 8; i++) o.param[i] = in[kOrderParamAt + i];
  return true;
}

// ---- The pools ----

namespace {

// The span of slots taken since the pool was last emptied: only records
// there can differ from an empty one (one pool of each record type).
template <typename Rec, int N>
struct TakenSpan {
  static inline int low = 0, high = N - 1;
};

// First fit from the cursor up, then from 0 up to the cursor. The record
// handed out is cleared, so nothing of its last owner leaks into it.
template <typename Rec, int N>
int TakeSlot(Pool<Rec, N>& p) {
  if (p.cursor >= N || p.cursor < 0) p.cursor = 0;
  int found = -1;
  for (int s = p.cursor; s < N && found < 0; s++)
    if (!p.used[s]) found = s;
  for (int s = 0; s < p.cursor && found < 0; s++)
    if (!p.used[s]) found = s;
  if (found < 0) return -1;
  p.used[found] = 1;
  p.cursor = found + 1;
  p.rec[found] = Rec{};
  using Span = TakenSpan<Rec, N>;
  Span::low = std::min(Span::low, found);
  Span::high = std::max(Span::high, found);
  return found;
}

template <typename Rec, int N>
bool ReleaseSlot(Pool<Rec, N>& p, int slot) {
  bool ours = slot >= 0 && slot < N && p.used[slot];
  GAME_ASSERT(ours);
  if (!ours) return false;
  p.used[slot] = 0;
  p.cursor = slot;
  return true;
}

// Every map, game and load empties the pools (the path pool alone is
// 4 MB): only the records of the slots taken since the last time can hold
// anything, the others are emptied already.
template <typename Rec, int N>
void ClearPool(Pool<Rec, N>& p) {
  using Span = TakenSpan<Rec, N>;
  if (Span::low <= Span::high) std::memset(p.used + Span::low, 0, Span::high - Span::low + 1);
  for (int s = Span::low; s <= Span::high; s++) p.rec[s] = Rec{};
  Span::low = N;
  Span::high = -1;
}

}  // namespace

uint16_t NewOrder() {
  int s = TakeSlot(OrderPool);
  return s < 0 ? kNoOrder : static_cast<uint16_t>(s);
}

void FreeOrder(Unit& u, uint16_t slot) {
  if (!ReleaseSlot(OrderPool, slot)) return;
  switch (OrderPool.rec[slot].OrderType) {
    case OT_Attack:
      u.AttackMode = false;
      u.EnemyID = 0xFFFF;
      u.EnemyDist = 5000;
      break;
    case OT_Formation:
      u.FormMove = false;
      break;
    default:
      break;
  }
}

void ClearOrderPool() { ClearPool(OrderPool); }

uint16_t NewPathBlock() {
  int s = TakeSlot(PathPool);
  return s < 0 ? kNoBlock : static_cast<uint16_t>(s);
}

void FreePathBlock(uint16_t slot) { ReleaseSlot(PathPool, slot); }

void ClearPathBlocks() {
  ClearPool(PathPool);
  PathPool.cursor = 0;
}

void ClearOrders(Unit& u) {
  if (u.Motion != kNoBlock) FreeMotion(u);
  // A list never holds more orders than the pool; the bound keeps a damaged
  // list from looping.
  for (int n = 0; u.LocalOrder != kNoOrder && n < kOrderPoolSize; n++) {
    uint16_t head = u.LocalOrder;
    u.LocalOrder = OrderAt(head).next;
    FreeOrder(u, head);
  }
  u.LocalOrder = kNoOrder;
  u.AttackMode = false;
}

void DropRunningOrder(Unit& u) {
  if (u.LocalOrder == kNoOrder) return;
  uint16_t head = u.LocalOrder;
  u.LocalOrder = OrderAt(head).next;
  FreeOrder(u, head);
}

// ---- The verb rule ----

VerbRoute OpenVerb(Unit& u, int priority) {
  if (priority > kPrioHoldLimit) u.HoldGround = false;
  if (u.IsShip) return VerbRoute::Ship;
  if (u.Layer == 2) return VerbRoute::Air;
  return VerbRoute::Ground;
}

void InstallOrder(Unit& u, uint16_t slot, int priority, VerbLink link, uint8_t type, uint8_t handler) {
  Order& o = OrderAt(slot);
  o.priority = static_cast<uint8_t>(priority & 0x7F);
  o.OrderType = type;
  o.defer = 0;
  o.DoLink = handler;
  if (link == VerbLink::Replace) {
    ClearOrders(u);
    o.next = kNoOrder;
  } else {
    o.next = u.LocalOrder;
  }
  if (u.Motion != kNoBlock) FreeMotion(u);
  u.LocalOrder = slot;
  u.OrderPrio = static_cast<uint8_t>(priority & 0x7F);
}

uint16_t GiveOrder(Unit& u, int priority, VerbNeed need, VerbLink link, uint8_t type, uint8_t handler) {
  if (!VerbAccepts(u, priority, need)) return kNoOrder;
  uint16_t slot = NewOrder();
  if (slot == kNoOrder) return kNoOrder;
  InstallOrder(u, slot, priority, link, type, handler);
  return slot;
}

// ---- The deferred ring ----

void DeferOrder(uint16_t oid) {
  Unit* u = UnitAt(oid);
  if (!u || u->Deferred) return;
  uint16_t tail = static_cast<uint16_t>((DeferTail + 1) % kDeferRingSize);
  if (tail == DeferHead % kDeferRingSize) return;  // full: the unit tries again next cycle
  DeferRing[DeferTail % kDeferRingSize] = oid;
  DeferTail = tail;
  u->Deferred = true;
}

uint16_t PopDeferred() {
  if (DeferHead % kDeferRingSize == DeferTail % kDeferRingSize) return 0xFFFF;
  uint16_t oid = DeferRing[DeferHead % kDeferRingSize];
  DeferHead = static_cast<uint16_t>((DeferHead + 1) % kDeferRingSize);
  Unit* u = UnitAt(oid);
  if (!u) return 0xFFFF;
  u->Deferred = false;
  return oid;
}

void RunDeferredOrders() {
  int budget = 600;
  do {
    uint16_t oid = PopDeferred();
    budget -= 10;
    if (oid == 0xFFFF) break;
    Unit& u = *UnitTable[oid];
    if (u.Motion == kNoBlock && u.LocalOrder != kNoOrder) RunHandler(OrderAt(u.LocalOrder), u);
  } while (budget > 0);
}

void ResetDeferRing() { DeferHead = DeferTail = 0; }

void ResetOrderPools() {
  // A unit still standing keeps no link into the emptied pools.
  for (int i = 0; i < MaxObj && i < kMaxUnits; i++)
    if (Unit* u = UnitTable[i]) {
      u->LocalOrder = kNoOrder;
      u->Motion = kNoBlock;
      u->MotionPos = 0;
      u->Deferred = false;
    }
  ClearOrderPool();
  OrderPool.cursor = 0;
  ClearPathBlocks();
  ResetDeferRing();
}

namespace {

// Per opcode: the bytes it takes (an invalid one counted as one), with
// kStopsProgram set where the block's program ends there.
constexpr uint8_t kStopsProgram = 8;
constexpr auto kOpStep = [] {
  std::array<uint8_t, 256> step{};
  for (int op = 0; op < 256; op++) {
    const int length = MotionOpLength(static_cast<uint8_t>(op));
    const bool stops = length == 0 || op == MOP_End || op == MOP_Next;
    step[op] = static_cast<uint8_t>((length ? length : 1) | (stops ? kStopsProgram : 0));
  }
  return step;
}();

}  // namespace

void DigestOrderState(DigestWriter& w) {
  w.I32(OrderPool.cursor);
  w.Array(OrderPool.used, kOrderPoolSize);
  for (int s = 0; s < kOrderPoolSize; s++) {
    if (!OrderPool.used[s]) continue;
    const Order& o = OrderPool.rec[s];
    uint8_t* p = w.Reserve(14);
    p[0] = static_cast<uint8_t>(o.next);
    p[1] = static_cast<uint8_t>(o.next >> 8);
    p[2] = o.priority;
    p[3] = o.OrderType;
    p[4] = o.defer;
    p[5] = o.DoLink;
    std::memcpy(p + 6, o.param, 8);
    w.Advance(14);
  }
  w.I32(PathPool.cursor);
  w.Array(PathPool.used, kPathPoolSize);
  for (int s = 0; s < kPathPoolSize; s++) {
    if (!PathPool.used[s]) continue;
    // Only the program steers: its opcodes up to the one that ends the
    // block (the end, the chaining, or one the interpreter refuses). What
    // lies past it is never run, and leaving it out spares reading most of
    // every block.
    const PathBlock& b = PathPool.rec[s];
    int end = 0;
    for (uint8_t step = 0; !(step & kStopsProgram) && end < kPathCodeBytes;) {
      step = kOpStep[b.code[end]];
      end += step & 7;
    }
    end = std::min(end, kPathCodeBytes);
    // Packed in place: a fixed-size copy of the short programs most blocks
    // hold is cheaper than one of the exact length.
    uint8_t* p = w.Reserve(1 + kPathCodeBytes);
    p[0] = static_cast<uint8_t>(end);
    if (end <= 32)
      std::memcpy(p + 1, b.code, 32);
    else
      std::memcpy(p + 1, b.code, end);
    w.Advance(1 + end);
    w.U16(b.next);
  }
  w.U16(DeferHead);
  w.U16(DeferTail);
  for (int i = DeferHead % kDeferRingSize; i != DeferTail % kDeferRingSize; i = (i + 1) % kDeferRingSize)
    w.U16(DeferRing[i]);
}

// ---- The handlers ----

HandlerEntry HandlerTable[kHandlerCount] = {
    {"BuilderLink", BuilderLink, nullptr},
    {"ProductionLink", ProductionLink, nullptr},
    {"FlyMoveLink", FlyMoveLink, nullptr},
    {"FlyAttackObjLink", FlyAttackObjLink, nullptr},
    {"FormMoveLink", FormMoveLink, nullptr},
    {"MoveLink", MoveLink, nullptr},
    {"AttackObjLink", AttackObjLink, nullptr},
    {"AttackWithLink", AttackWithLink, nullptr},
    {"FireAtLink", FireAtLink, nullptr},
    {"StepAsideLink", StepAsideLink, nullptr},
    {"PatrolLink", PatrolLink, nullptr},
    {"HarvestLink", HarvestLink, nullptr},
    {"SeaBuildLink", SeaBuildLink, nullptr},
    {"OilHarvestLink", OilHarvestLink, nullptr},
    {"TeleportLink", TeleportLink, nullptr},
    {"GoOnBoardLink", GoOnBoardLink, nullptr},
    {"UnloadLink", UnloadLink, nullptr},
    {"UpgradeLink", UpgradeLink, nullptr},
    {"ShipMoveLink", ShipMoveLink, nullptr},
    {"ShipAttackObjLink", ShipAttackObjLink, nullptr},
    {"ShipStepAsideLink", ShipStepAsideLink, nullptr},
    {"BuildWallLink", BuildWallLink, nullptr},
    {"DestroyWallLink", DestroyWallLink, nullptr},
    {"AttackPointLink", AttackPointLink, nullptr},
    {"ShootWallLink", ShootWallLink, nullptr},
    {"FlySeekLink", FlySeekLink, nullptr},
    {"LaunchSpecialLink", LaunchSpecialLink, nullptr},
    {"WanderLink", WanderLink, nullptr},
    {"ProcessFireRing", nullptr, ProcessFireRing},
    {"ProcessFireRain", nullptr, ProcessFireRain},
    {"ProcessGlassRain", nullptr, ProcessGlassRain},
    {"ProcessBoostRing", nullptr, ProcessBoostRing},
    {"ProcessWeakenRing", nullptr, ProcessWeakenRing},
    {"ProcessFireShield", nullptr, ProcessFireShield},
    {"ProcessFarSight", nullptr, ProcessFarSight},
    {"ProcessLiftRing", nullptr, ProcessLiftRing},
    {"ProcessNuclearBlast", nullptr, ProcessNuclearBlast},
    {"ProcessFlashRing", nullptr, ProcessFlashRing},
};

void RunHandler(const Order& o, Unit& u) {
  if (o.DoLink >= kOrderHandlerCount) return;
  OrderHandler h = HandlerTable[o.DoLink].order;
  if (h) h(u);
}
