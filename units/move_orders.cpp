#include "units/move_orders.h"

#include <algorithm>

#include "airsea/flyers.h"
#include "airsea/ships.h"
#include "descriptions/monster_type.h"
#include "engine/random.h"
#include "map/layers.h"
#include "units/building.h"
#include "units/orders.h"
#include "units/pathfind.h"
#include "units/unit.h"
#include "units/unit_step.h"

namespace {

// Order parameters by record offset.
constexpr int kAtX = 11, kAtY = 12;                          // move target, wander home
constexpr int kAtX1 = 11, kAtY1 = 12, kAtX2 = 13, kAtY2 = 14;  // patrol ends
constexpr int kAtLeg = 15;                                    // 1: heading for the second end

inline bool FreeOnMap(int x, int y) { return OnMap(x, y) && LMap[CellOf(x, y)] == 0; }

// Onto the map's cells; a map without cells still gives cell 1.
int ClampX(int x) { return std::max(1, std::min(x, msx)); }
int ClampY(int y) { return std::max(1, std::min(y, msy)); }

// Cycles a unit that already stood on its target waits there before its
// move ends.
constexpr uint8_t kArriveTries = 5;
// Rings round a blocked target searched for a free cell.
constexpr int kTargetRings = 29;

// The cell a move to (x, y) heads for: (x, y) brought onto the map, or when
// LMap blocks it the first free map cell of the rings round it, or (x, y)
// itself when all of them are blocked.
void ChooseMoveTarget(int& x, int& y) {
  x = ClampX(x);
  y = ClampY(y);
  if (LMap[CellOf(x, y)] == 0) return;
  auto take = [&](int cx, int cy) {
    if (!FreeOnMap(cx, cy)) return false;
    x = cx, y = cy;
    return true;
  };
  for (int i = 1; i <= kTargetRings; i++) {
    // Four runs of 2i cells: the top row rightwards, the right column
    // downwards, the bottom row leftwards, the left column upwards.
    for (int k = 0; k < 2 * i; k++)
      if (take(x - i + k, y - i)) return;
    for (int k = 0; k < 2 * i; k++)
      if (take(x + i, y - i + k)) return;
    for (int k = 0; k < 2 * i; k++)
      if (take(x + i - k, y + i)) return;
    for (int k = 0; k < 2 * i; k++)
      if (take(x - i, y + i - k)) return;
  }
}

}  // namespace

void MoveTo(Unit& u, int x, int y, int priority) {
  if (RouteVerb(u, priority, ShipMoveTo, FlyMoveTo, x, y, priority)) return;
  if (!VerbAccepts(u, priority, VerbNeed::Mobile)) return;
  ChooseMoveTarget(x, y);

  if (x == u.x && y == u.y) {
    // A walk that reached its end stops here; one still waiting out its
    // arrival tries goes on waiting.
    if (u.LocalOrder != kNoOrder && u.ArriveTries == 0 && OrderAt(u.LocalOrder).OrderType == OT_Move)
      DropRunningOrder(u);
    FreeMotion(u);
    return;
  }

  u.ArriveTries = kArriveTries;
  uint16_t slot = NewOrder();
  if (slot == kNoOrder) return;
  // A unit already walking keeps its idle count across a new destination.
  if (u.LocalOrder != kNoOrder && OrderAt(u.LocalOrder).OrderType != OT_Move) u.IdleTicks = 0;
  Order& o = OrderAt(slot);
  o.SetByte(kAtX, static_cast<uint8_t>(x));
  o.SetByte(kAtY, static_cast<uint8_t>(y));
  InstallOrder(u, slot, priority, VerbLink::Replace, OT_Move, H_MoveLink);
}

void MoveLink(Unit& u) {
  if (u.LocalOrder == kNoOrder) return;
  const Order& o = OrderAt(u.LocalOrder);
  uint8_t x = o.Byte(kAtX), y = o.Byte(kAtY);
  // A target off the map (an order read back from a file) is chosen again
  // like a blocked one.
  if (!OnMap(x, y) || LMap[CellOf(x, y)] != 0) {
    MoveTo(u, x, y, o.priority);
    return;
  }
  if (u.x == x && u.y == y) {
    if (u.ArriveTries != 0) u.ArriveTries--;
    if (u.ArriveTries == 0) DropRunningOrder(u);
    FreeMotion(u);
    return;
  }
  FreeMotion(u);
  GoTo(u, x, y);
  u.ArriveTries = 0;
}

void Patrol(Unit& u, int x1, int y1, int x2, int y2, int priority) {
  if (static_cast<uint8_t>(priority) < u.OrderPrio || !u.Ready || !u.Mobile) return;
  uint16_t slot = NewOrder();
  if (slot == kNoOrder) return;
  Order& o = OrderAt(slot);
  o.SetByte(kAtX1, static_cast<uint8_t>(ClampX(x1)));
  o.SetByte(kAtY1, static_cast<uint8_t>(ClampY(y1)));
  o.SetByte(kAtX2, static_cast<uint8_t>(ClampX(x2)));
  o.SetByte(kAtY2, static_cast<uint8_t>(ClampY(y2)));
  o.SetByte(kAtLeg, 1);
  InstallOrder(u, slot, priority, VerbLink::Push, OT_Patrol, H_PatrolLink);
}

void PatrolLink(Unit& u) {
  if (u.LocalOrder == kNoOrder) return;
  const Order& o = OrderAt(u.LocalOrder);
  uint8_t x1 = o.Byte(kAtX1), y1 = o.Byte(kAtY1), x2 = o.Byte(kAtX2), y2 = o.Byte(kAtY2);
  bool second = o.Byte(kAtLeg) == 1;
  ClearOrders(u);
  u.OrderPrio = 0;
  if (second)
    MoveTo(u, x2, y2, 0);
  else
    MoveTo(u, x1, y1, 0);
  if (u.LocalOrder == kNoOrder) return;
  uint16_t slot = NewOrder();
  if (slot == kNoOrder) return;
  Order& next = OrderAt(slot);
  next.next = kNoOrder;
  next.priority = 0;
  next.OrderType = OT_Patrol;
  next.defer = 0;
  next.DoLink = H_PatrolLink;
  next.SetByte(kAtX1, x1);
  next.SetByte(kAtY1, y1);
  next.SetByte(kAtX2, x2);
  next.SetByte(kAtY2, y2);
  next.SetByte(kAtLeg, second ? 0 : 1);
  OrderAt(u.LocalOrder).next = slot;
}

void Wander(Unit& u) {
  const MonsterType* t = u.Type();
  if (!t || !(t->MenuFlags & MonsterType::MNF_CANREPAIR)) return;
  uint16_t slot = NewOrder();
  if (slot == kNoOrder) return;
  Order& o = OrderAt(slot);
  o.priority = 0;
  o.OrderType = OT_Wander;
  o.defer = 0;
  o.DoLink = H_WanderLink;
  o.SetByte(kAtX, u.x);
  o.SetByte(kAtY, u.y);
  // In front of the orders; a program still pending plays on.
  o.next = u.LocalOrder;
  u.LocalOrder = slot;
  u.OrderPrio = 0;
}

void WanderLink(Unit& u) {
  if (u.LocalOrder == kNoOrder) return;
  if (!u.AutoWork) {
    DropRunningOrder(u);
    return;
  }
  const Order& o = OrderAt(u.LocalOrder);
  uint8_t homeX = o.Byte(kAtX), homeY = o.Byte(kAtY);
  for (int t = 0; t < 4; t++) {
    int r1 = GetRandom();
    int r2 = GetRandom();
    int x = u.x + (r1 & 15) - 8, y = u.y + (r2 & 15) - 8;
    if (x < 2 || x > msx - 1 || y < 2 || y > msy - 1) continue;
    Unit* b = UnitAt(UnitMap[CellOf(x, y)]);
    if (!b || !b->capBuilding || b->Life >= b->MaxLife) continue;
    if (!b->Teleport) BuildOrRepair(u, b->OID, PrioPlayer);
    return;
  }
  int r = GetRandom();
  if (r < 4000 && (u.x != homeX || u.y != homeY)) MoveTo(u, homeX, homeY, 0);
}
