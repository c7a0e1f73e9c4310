#include "airsea/transport.h"

#include "map/layers.h"
#include "map/regions.h"
#include "units/move_orders.h"
#include "units/orders.h"
#include "units/pathfind.h"
#include "units/unit.h"
#include "units/unit_step.h"

namespace {

// Order parameters by record offset.
constexpr int kAtTransport = 11, kAtSerial = 13;  // words: the transport boarded
constexpr int kAtX = 11, kAtY = 12;               // the unloading cell
// Fixed words both orders carry: nothing reads them, saves keep them.
constexpr int kAtBoardMark = 15, kAtUnloadMark = 13, kAtUnloadZero = 15;
constexpr uint16_t kOrderMark = 30000;
constexpr int kRingsAround = 3;
constexpr int kUnloadReach = 10;

int CellIndex(int x, int y) { return y * kMapSide + x; }

bool LiveTransport(const Unit* t) { return t && t->IsShip && t->IsTransport && !t->Dead && UnitAt(t->OID) == t; }

// The order goes in front of the others; OrderPrio stays. A pending motion
// program goes, so the new order acts at the next cycle.
void PushOrder(Unit& u, uint16_t slot, int priority, uint8_t type, uint8_t handler) {
  Order& o = OrderAt(slot);
  o.priority = static_cast<uint8_t>(priority & 0x7F);
  o.OrderType = type;
  o.defer = 0;
  o.DoLink = handler;
  o.next = u.LocalOrder;
  u.LocalOrder = slot;
  FreeMotion(u);
}

void Board(Unit& t, Unit& u) {
  t.Cargo[t.NCargo] = u.OID;
  t.NCargo++;
  const int c = CellIndex(u.x, u.y);
  UnitMap[c] = kNoUnit;
  if (LLock[c] != 0) DecCellLocks(u.x, u.y);
  LLock[c] = LMap[c] = 0;
  if (uint8_t* k = KindCounter(u.NNum, u.x, u.y, u.UnitKind)) --*k;
  u.Aboard = true;
  ClearOrders(u);
}

void PutAshore(Unit& p, int x, int y) {
  p.x = static_cast<uint8_t>(x);
  p.y = static_cast<uint8_t>(y);
  p.Aboard = false;
  const int c = CellIndex(x, y);
  if (LLock[c] == 0) IncCellLocks(p.x, p.y);
  LLock[c] = 1;
  UnitMap[c] = p.OID;
  if (uint8_t* k = KindCounter(p.NNum, p.x, p.y, p.UnitKind)) ++*k;
  ClearOrders(p);
}

// The free anchor of the transport's own water nearest the target along
// the line back to the transport: the target's own even cell first, then
// two cells at a time toward the transport. The transport's anchor ends the
// walk and is taken by neither search (it locks it itself).
bool FreeWaterNextToTarget(const Unit& s, int& x, int& y) {
  const uint8_t area = RegionAt(s.x, s.y);
  const int tx = x, ty = y;
  if (FindFreeWaterToward(x, y, area, tx, ty)) return true;
  return FindFreeWaterToward(x, y, area, s.x, s.y);
}

}  // namespace

bool IsFreeRegionCell(int x, int y, uint8_t region) {
  return OnMap(x, y) && LMap[CellIndex(x, y)] == 0 && RegionMap[CellIndex(x, y)] == region;
}

bool HasShoreCellNear(const Unit& t, uint8_t region) {
  static constexpr int8_t kPoints[8][2] = {{3, 0}, {0, 3}, {-3, 0}, {0, -3}, {2, 2}, {-2, -2}, {2, -2}, {-2, 2}};
  for (const auto& p : kPoints)
    if (IsFreeRegionCell(t.x + p[0], t.y + p[1], region)) return true;
  return false;
}

bool FindShoreCell(const Unit& t, const Unit& u, int& x, int& y) {
  const uint8_t key = RegionAt(u.x, u.y);
  for (int i = 1; i <= kRingsAround; i++) {
    int best = -1;
    auto look = [&](int cx, int cy) {
      if (!IsFreeRegionCell(cx, cy, key)) return;
      const int d = u.CellDistance(static_cast<uint8_t>(cx), static_cast<uint8_t>(cy));
      if (best < 0 || d < best) {
        best = d;
        x = cx;
        y = cy;
      }
    };
    for (int k = -i; k <= i; k++) look(t.x - i, t.y + k);
    for (int k = -i; k <= i; k++) look(t.x + i, t.y + k);
    for (int k = -i + 1; k <= i - 1; k++) look(t.x + k, t.y - i);
    for (int k = -i + 1; k <= i - 1; k++) look(t.x + k, t.y + i);
    if (best >= 0) return true;
  }
  return false;
}

bool GoOnBoard(Unit& u, int transport, int priority) {
  if (u.Layer != 0 || u.capBuilding || u.Aboard || u.Dead) return false;
  Unit* t = transport >= 0 && transport < kMaxUnits ? UnitTable[transport] : nullptr;
  if (!LiveTransport(t) || t == &u || t->NNum != u.NNum || t->NCargo >= kCargoRoom) return false;
  const uint16_t slot = NewOrder();
  if (slot == kNoOrder) return false;
  OrderAt(slot).SetWord(kAtTransport, static_cast<uint16_t>(transport));
  OrderAt(slot).SetWord(kAtSerial, t->Serial);
  OrderAt(slot).SetWord(kAtBoardMark, kOrderMark);
  PushOrder(u, slot, priority, OT_GoOnBoard, H_GoOnBoardLink);
  return true;
}

void GoOnBoardLink(Unit& u) {
  if (u.LocalOrder == kNoOrder) return;
  const Order& o = OrderAt(u.LocalOrder);
  const uint16_t id = o.Word(kAtTransport);
  Unit* t = id < kMaxUnits ? UnitTable[id] : nullptr;
  if (!LiveTransport(t) || t->Serial != o.Word(kAtSerial) || t->NCargo >= kCargoRoom || u.Aboard) {
    DropRunningOrder(u);
    return;
  }
  const uint8_t key = RegionAt(u.x, u.y);
  if (!HasShoreCellNear(*t, key)) {
    // A transport already bound for somewhere nearer than the passenger
    // is left to get there.
    if (t->LocalOrder != kNoOrder) {
      const Order& to = OrderAt(t->LocalOrder);
      if (to.OrderType == OT_Move && t->CellDistance(to.Byte(kAtX), to.Byte(kAtY)) < t->CellDistance(u.x, u.y)) return;
    }
    MoveTo(*t, u.x, u.y, PrioPlayer);
    return;
  }
  int x = 0, y = 0;
  if (!FindShoreCell(*t, u, x, y)) return;
  if (x == u.x && y == u.y)
    Board(*t, u);
  else if (u.Motion == kNoBlock)
    GoTo(u, static_cast<uint8_t>(x), static_cast<uint8_t>(y));
}

bool UnloadAt(Unit& u, int x, int y) {
  if (!LiveTransport(&u) || u.NCargo == 0 || !OnMap(x, y) || LLock[CellIndex(x, y)] != 0) return false;
  const uint16_t slot = NewOrder();
  if (slot == kNoOrder) return false;
  OrderAt(slot).SetByte(kAtX, static_cast<uint8_t>(x));
  OrderAt(slot).SetByte(kAtY, static_cast<uint8_t>(y));
  OrderAt(slot).SetWord(kAtUnloadMark, kOrderMark);
  OrderAt(slot).SetWord(kAtUnloadZero, 0);
  PushOrder(u, slot, PrioPlayer, OT_Unload, H_UnloadLink);
  return true;
}

void UnloadLink(Unit& s) {
  if (s.LocalOrder == kNoOrder) return;
  Order& o = OrderAt(s.LocalOrder);
  WMap[CellIndex(s.x, s.y)] = 0;
  int tx = o.Byte(kAtX), ty = o.Byte(kAtY);
  // Where the transport can get no nearer to the target than it stands, it
  // unloads there if it can, and otherwise gives the order up.
  bool nearest = false;
  if (!OnMap(tx, ty) || WMap[CellIndex(tx, ty)] != 0) {
    int wx = tx, wy = ty;
    if (OnMap(tx, ty) && FreeWaterNextToTarget(s, wx, wy)) {
      tx = wx;
      ty = wy;
    } else {
      tx = s.x;
      ty = s.y;
      nearest = true;
    }
    o.SetByte(kAtX, static_cast<uint8_t>(tx));
    o.SetByte(kAtY, static_cast<uint8_t>(ty));
  }
  if (s.x == tx && s.y == ty) {
    int fx = s.x, fy = s.y;
    if (FindFreeLand(fx, fy, kUnloadReach)) {
      const int present = s.NCargo;
      for (int k = 0; k < present && s.NCargo > 0 && s.NCargo <= kCargoRoom; k++) {
        fx = s.x;
        fy = s.y;
        if (!FindFreeLand(fx, fy, kUnloadReach)) continue;
        s.NCargo--;
        const uint16_t id = s.Cargo[s.NCargo];
        s.Cargo[s.NCargo] = 0;
        Unit* p = id < kMaxUnits ? UnitTable[id] : nullptr;
        if (p && p != &s && p->Aboard) PutAshore(*p, fx, fy);
      }
      DropRunningOrder(s);
      return;
    }
    // No shore to put them on, and none nearer to reach: they stay aboard.
    if (nearest) {
      DropRunningOrder(s);
      return;
    }
  }
  ShipGoTo(s, static_cast<uint8_t>(tx), static_cast<uint8_t>(ty));
}
