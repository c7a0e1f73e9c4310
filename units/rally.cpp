#include "units/rally.h"

#include "airsea/weapons.h"
#include "descriptions/monster_type.h"
#include "map/layers.h"
#include "units/asks.h"
#include "units/orders.h"
#include "units/target_search.h"
#include "units/unit.h"

RallyMarkerList RallyMarkers;

namespace {

bool InFootprint(const Unit& u, int x, int y) {
  return x >= u.x && x < u.x + u.SizeX && y >= u.y && y < u.y + u.SizeY;
}

// A pad cell the teleport may open and reset: on the map and one of its own
// cells (a footprint smaller than the pad leaves the rest to its neighbours).
bool OwnPadCell(const Unit& t, int x, int y) {
  return x >= 1 && x <= msx && y >= 1 && y <= msy && InFootprint(t, x, y);
}

void OpenCell(int x, int y) {
  const int cell = y * kMapSide + x;
  if (LLock[cell] != 0) DecCellLocks(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
  LLock[cell] = 0;
  LMap[cell] = 0;
}

// The first free map cell of the square growing right and down from (dx,
// dy): the smaller square first, then the smaller row, then the smaller
// column.
bool FindLanding(int dx, int dy, int& nx, int& ny) {
  for (int l = 1; l <= kLandingSide; l++)
    for (int b = 0; b < l; b++)
      for (int a = 0; a < l; a++) {
        const int x = dx + a, y = dy + b;
        if (x < 1 || x > msx || y < 1 || y > msy || LLock[y * kMapSide + x] != 0) continue;
        nx = x;
        ny = y;
        return true;
      }
  return false;
}

void Teleport(Unit& t, Unit& v, int cx, int cy) {
  MakeDamage(t, 0, kTeleportPiercing);
  int nx = 0, ny = 0;
  // Nowhere free to land: the unit stays on the pad and tries again next
  // cycle (the teleport has paid for the try).
  if (!FindLanding(t.DestX, t.DestY, nx, ny)) return;
  ClearOrders(v);
  // An ask it posted from the pad this tick must not move it from there.
  for (int k = 0; k < NAsks && k < kMaxAsks; k++)
    if ((Asks[k].unit & kAskUnitMask) == v.OID) Asks[k].dx = Asks[k].dy = 0;
  uint8_t* was = KindCounter(v.NNum, static_cast<uint8_t>(cx), static_cast<uint8_t>(cy), v.UnitKind);
  uint8_t* now = KindCounter(v.NNum, static_cast<uint8_t>(nx), static_cast<uint8_t>(ny), v.UnitKind);
  v.x = static_cast<uint8_t>(nx);
  v.y = static_cast<uint8_t>(ny);
  const int to = ny * kMapSide + nx;
  UnitMap[to] = v.OID;
  LLock[to] = 1;
  IncCellLocks(static_cast<uint8_t>(nx), static_cast<uint8_t>(ny));
  UnitMap[cy * kMapSide + cx] = kNoUnit;
  if (was && now && was != now) {
    --*was;
    ++*now;
  }
  LaunchShotDir(kTeleportFlashWeapon, cx * 128, cy * 128, 0, 0, 255, kNoUnit);
}

}  // namespace

void SetDestination(Unit& u, int x, int y) {
  const MonsterType* type = u.Type();
  if (!u.Ready || !type || !(type->MenuFlags & MonsterType::MNF_CANSETDEST)) return;
  if (u.x < 1 || u.x > msx || u.y < 1 || u.y > msy) return;
  if (x < 1 || x > msx || y < 1 || y > msy) return;
  if (InFootprint(u, x, y)) {
    u.DestX = u.DestY = 0;
    u.Teleporting = false;
    return;
  }
  u.DestX = static_cast<uint8_t>(x);
  u.DestY = static_cast<uint8_t>(y);
  if (!u.Teleport) return;
  u.Teleporting = true;
  if (u.LocalOrder != kNoOrder) return;
  for (int i = 1; i <= kPadColumns; i++)
    for (int j = 1; j <= kPadRows; j++) {
      const int cx = u.x + i, cy = u.y + j;
      if (OwnPadCell(u, cx, cy) && UnitMap[cy * kMapSide + cx] == u.OID) OpenCell(cx, cy);
    }
  const uint16_t slot = NewOrder();
  if (slot == kNoOrder) return;
  Order& o = OrderAt(slot);
  o.next = kNoOrder;
  o.priority = 0;
  o.OrderType = OT_Teleport;
  o.defer = 0;
  o.DoLink = H_TeleportLink;
  u.LocalOrder = slot;
}

void TeleportLink(Unit& t) {
  if (!t.Teleporting) return;
  for (int i = 1; i <= kPadColumns; i++)
    for (int j = 1; j <= kPadRows; j++) {
      const int cx = t.x + i, cy = t.y + j;
      if (!OwnPadCell(t, cx, cy)) continue;
      const int cell = cy * kMapSide + cx;
      const uint16_t id = UnitMap[cell];
      Unit* v = id == t.OID ? nullptr : UnitAt(id);
      if (v && !v->capBuilding) Teleport(t, *v, cx, cy);
      // A unit left on the pad (no landing found) keeps its cell, and so
      // does anything else standing there: only the teleport's own or
      // emptied cells are taken back.
      const Unit* w = UnitAt(UnitMap[cell]);
      if (!w || w == &t) {
        UnitMap[cell] = t.OID;
        OpenCell(cx, cy);
      }
    }
}

bool OnOwnPad(const Unit& t, int x, int y) {
  const int i = x - t.x, j = y - t.y;
  return i >= 1 && i <= kPadColumns && j >= 1 && j <= kPadRows && InFootprint(t, x, y);
}

bool PadOpen(const Unit& t, const Order* orders, int count) {
  if (!t.Teleport || t.Dead) return false;
  for (int k = 0; k < count; k++)
    if (orders[k].OrderType == OT_Teleport && orders[k].DoLink == H_TeleportLink) return true;
  return false;
}

void ClearRallyMarkers() { RallyMarkers.count = 0; }

void AddRallyMarker(uint8_t x, uint8_t y) {
  if (RallyMarkers.count < 0 || RallyMarkers.count >= kMaxRallyMarkers) return;
  RallyMarkers.x[RallyMarkers.count] = x;
  RallyMarkers.y[RallyMarkers.count] = y;
  RallyMarkers.count++;
}
