#include "units/asks.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "engine/digest.h"
#include "engine/random.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "units/orders.h"
#include "units/pathfind.h"
#include "units/unit.h"
#include "units/unit_step.h"

const uint8_t DirTable[9] = {7, 6, 5, 0, 0, 4, 1, 2, 3};
const int8_t StepDX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int8_t StepDY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

Ask Asks[kMaxAsks];
int32_t NAsks = 0;
uint16_t AskStamp = 0;
uint16_t AskStampMap[256 * 256];
uint16_t AskLeaveMap[256 * 256];
uint8_t AskGrant[kMaxAsks];

uint8_t StepDir(int dx, int dy) {
  if (dx < -1 || dx > 1 || dy < -1 || dy > 1) return 0;
  return DirTable[(dx + 1) * 3 + (dy + 1)];
}

namespace {

constexpr uint8_t kStandSlot = 0, kWalkSlot = 1;

// Cells as the 16-bit index y * 256 + x; a neighbour of a cell at the edge
// of the layers wraps within them.
uint16_t CellIndex(int x, int y) { return static_cast<uint16_t>(y * kMapSide + x); }
uint16_t OwnCell(const Ask& a) { return CellIndex(a.x, a.y); }
uint16_t TargetCell(const Ask& a) { return CellIndex(a.x + a.dx, a.y + a.dy); }

int AskCount() { return std::clamp(NAsks, 0, kMaxAsks); }

// Ground units step one cell, ships two: an ask's step is its grid step
// times this.
int StepScale(bool ships) { return ships ? 2 : 1; }
uint8_t AskDir(const Ask& a, bool ships) { return StepDir(a.dx / StepScale(ships), a.dy / StepScale(ships)); }

// An ask still true when its tick's resolution starts: its unit is there,
// alive, on its layer, still on the ask's cell, and the step is one grid
// step. A null step is no move: carried out, it would take the unit off
// UnitMap.
bool AskHolds(const Ask& a, bool ships) {
  const Unit* u = UnitAt(a.unit & kAskUnitMask);
  if (!u || u->Dead || u->Aboard || (u->Layer == 1) != ships) return false;
  if (u->x != a.x || u->y != a.y) return false;
  const int s = StepScale(ships);
  if (a.dx % s != 0 || a.dy % s != 0) return false;
  if (a.dx < -s || a.dx > s || a.dy < -s || a.dy > s) return false;
  return a.dx != 0 || a.dy != 0;
}

// Refuses ask i and every ask granted to move into its cell, and those
// behind them: each stays where it stands. Links are cut as they are
// walked, so a ring of followers ends the walk too.
void Refuse(int i, uint8_t* lock) {
  lock[OwnCell(Asks[i])] = 1;
  for (uint16_t k = static_cast<uint16_t>(i); k != kAskNoLink && k < kMaxAsks;) {
    Ask& a = Asks[k];
    AskGrant[k] = kAskRefused;
    uint16_t next = a.link;
    a.link = kAskNoLink;
    lock[OwnCell(a)] = 1;
    k = next;
  }
}

// The resolver's two passes over a lock layer: every asker leaves its cell,
// then each target is taken in ask order; a cell being left may be followed
// into, but not swapped head-on. One for each layer, so that the step scale
// is a constant.
template <bool ships>
void Resolve(uint8_t* lock) {
  int n = AskCount();
  if (n == 0) return;
  if (AskStamp == 0) std::memset(AskStampMap, 0, sizeof AskStampMap);
  // A stamp of 0 would match every cell not stamped since the last clear,
  // so the wrap clears the map and starts again at 1.
  if (++AskStamp == 0) {
    std::memset(AskStampMap, 0, sizeof AskStampMap);
    AskStamp = 1;
  }

  // Every asker whose ask holds releases its own cell. The release writes
  // nothing the test of a later ask reads, so both go in one pass.
  for (int i = 0; i < n; i++) {
    const Ask& a = Asks[i];
    const bool holds = AskHolds(a, ships);
    AskGrant[i] = holds ? kAskGranted : kAskVoid;
    if (!holds) continue;
    uint16_t c = OwnCell(a);
    AskStampMap[c] = AskStamp;
    AskLeaveMap[c] = static_cast<uint16_t>(i * 8 + ((AskDir(a, ships) + 4) & 7));
    lock[c] = 0;
  }

  for (int i = 0; i < n; i++) {
    if (AskGrant[i] == kAskVoid) continue;
    const Ask& a = Asks[i];
    uint16_t t = TargetCell(a);
    if (lock[t] != 0) {
      Refuse(i, lock);
      continue;
    }
    if (AskStampMap[t] == AskStamp) {
      // t is being left: follow its leaver, unless the two would swap.
      uint16_t leave = AskLeaveMap[t];
      if (AskDir(a, ships) == (leave & 7)) {
        Refuse(i, lock);
        continue;
      }
      Asks[leave / 8].link = static_cast<uint16_t>(i);
    }
    lock[t] = 1;
  }
}

}  // namespace

void GrantAsk(Ask& a, Unit& u, bool ships) {
  uint8_t ox = a.x, oy = a.y;
  uint8_t nx = static_cast<uint8_t>(ox + a.dx), ny = static_cast<uint8_t>(oy + a.dy);
  uint16_t from = OwnCell(a), to = CellIndex(nx, ny);
  u.Facing = AskDir(a, ships);
  if (ships) {
    WMap[from] = 0;
  } else {
    DecCellLocks(ox, oy);
    LMap[from] = 0;
    IncCellLocks(nx, ny);
  }
  u.x = nx;
  u.y = ny;
  UnitMap[to] = u.OID;
  if (UnitMap[from] == u.OID) UnitMap[from] = kNoUnit;
  a.x = nx;
  a.y = ny;
  // The picture slides the step: one cell, or a ship's two.
  u.SubX = static_cast<int8_t>(-32 * a.dx);
  u.SubY = static_cast<int8_t>(-32 * a.dy);
  StartAnim(u, kWalkSlot);
  u.Sliding = true;
  u.IdleTicks = 0;
  if ((ox >> 2) != (nx >> 2) || (oy >> 2) != (ny >> 2)) {
    uint8_t* was = KindCounter(u.NNum, ox, oy, u.UnitKind);
    uint8_t* now = KindCounter(u.NNum, nx, ny, u.UnitKind);
    if (was && now) {
      --*was;
      ++*now;
    }
  }
}

namespace {

void Deny(const Ask& a, Unit& u) {
  u.IdleTicks = static_cast<uint8_t>(u.IdleTicks + 1);
  if (!(a.unit & kAskKeepGoing)) {
    uint16_t there = UnitMap[TargetCell(a)];
    Unit* blocker = there != kNoUnit ? UnitAt(there) : nullptr;
    if (blocker)
      StepAside(*blocker, u.Facing);  // u keeps its program and tries its next step
    else
      FreeMotion(u);  // an obstacle: the order handler plans again
  }
  SetAnimSlot(u, kStandSlot, u.IdleAnim, 0);
  StartAnim(u, kStandSlot);
  u.StepRefused = true;
}

}  // namespace

bool MakeAsk(uint16_t oid, int x, int y, int dx, int dy) {
  if (NAsks < 0 || NAsks >= kMaxAsks) return false;
  Unit* u = UnitAt(oid & kAskUnitMask);
  if (!u || u->AskMade) return false;
  u->AskMade = true;
  Ask& a = Asks[NAsks++];
  a.unit = oid;
  a.link = kAskNoLink;
  a.x = static_cast<uint8_t>(x);
  a.y = static_cast<uint8_t>(y);
  a.dx = static_cast<int8_t>(dx);
  a.dy = static_cast<int8_t>(dy);
  return true;
}

bool ShipMakeAsk(uint16_t oid, int x, int y, int dx, int dy) { return MakeAsk(oid, x, y, 2 * dx, 2 * dy); }

namespace {
// Whether a unit may hold AskMade without an ask in the list: the records
// of a load or a new game come with their own marks.
bool AskMarksUnlisted = true;
}  // namespace

void ClearAsks() {
  // Only MakeAsk sets AskMade, and it lists the ask: clearing the units the
  // list names clears them all, without a walk over every record. Emptying
  // the unit table (a load, a new game) leaves MaxObj at 0 and the next
  // clear walks the records again.
  if (AskMarksUnlisted || MaxObj == 0) {
    for (int i = 0; i < MaxObj && i < kMaxUnits; i++)
      if (Unit* u = UnitTable[i]) u->AskMade = false;
    AskMarksUnlisted = MaxObj == 0;
  } else {
    for (int i = 0, n = AskCount(); i < n; i++)
      if (Unit* u = UnitAt(Asks[i].unit & kAskUnitMask)) u->AskMade = false;
  }
  NAsks = 0;
#ifndef NDEBUG
  for (int i = 0; i < MaxObj && i < kMaxUnits; i++) assert(!UnitTable[i] || !UnitTable[i]->AskMade);
#endif
}

void ResolveAsks() { Resolve<false>(LLock); }
void ShipResolveAsks() { Resolve<true>(WLock); }

void MoveUnits() {
  ResolveAsks();
  int n = AskCount();
  for (int i = 0; i < n; i++) {
    if (AskGrant[i] == kAskVoid) continue;
    Ask& a = Asks[i];
    Unit* u = UnitAt(a.unit & kAskUnitMask);
    if (!u) continue;
    if (AskGrant[i] == kAskGranted)
      GrantAsk(a, *u, false);
    else
      Deny(a, *u);
  }
}

void StepAside(Unit& b, uint8_t dir) {
  if (!b.Mobile || b.IdleTicks < 3) return;
  if (b.LocalOrder != kNoOrder && OrderAt(b.LocalOrder).OrderType == OT_StepAside) return;
  uint16_t slot = NewOrder();
  if (slot == kNoOrder) return;
  Order& o = OrderAt(slot);
  o.next = b.LocalOrder;
  o.priority = 0;
  o.OrderType = OT_StepAside;
  o.defer = 0;
  o.DoLink = H_StepAsideLink;
  o.SetByte(kOrderParamAt, dir);
  b.LocalOrder = slot;
  FreeMotion(b);
}

void StepAsideLink(Unit& u) {
  FreeMotion(u);
  DropRunningOrder(u);
  int x0 = u.x, y0 = u.y;
  if (u.Confined) {
    SaveNeighbours(x0, y0);
    WallZone(x0, y0, u.ZoneX0, u.ZoneY0, u.ZoneX1, u.ZoneY1);
  }

  auto toward = [&](int dir) { return CellIndex(x0 + StepDX[dir], y0 + StepDY[dir]); };
  // The clockwise searches keep off the map's last column and row.
  auto clockwiseBounds = [&](int dir) {
    int cx = x0 + StepDX[dir], cy = y0 + StepDY[dir];
    return cx >= 0 && cx <= msx - 1 && cy >= 1 && cy <= msy - 1;
  };

  int d = u.Facing & 7, chosen = -1;
  if (LLock[toward(d)] == 0) {
    chosen = d;
  } else if ((GameTickNo & 3) < 2) {
    for (int i = 1; i <= 8 && chosen < 0; i++) {
      int k = (d + i) & 7;
      if (LLock[toward(k)] == 0 && clockwiseBounds(k)) chosen = k;
    }
  } else {
    for (int i = 1; i <= 8 && chosen < 0; i++) {
      int k = (d - i) & 7;
      if (LLock[toward(k)] == 0) chosen = k;
    }
  }

  // No free cell: one without obstacles, where a unit may stand that may
  // step aside in turn.
  if (chosen < 0) {
    int r = GetRandom();
    bool clockwise = r & 1;
    int start = clockwise ? d + ((r >> 1) & 1) : d - ((r >> 1) & 1);
    int last = -1;
    for (int i = 0; i < 8 && chosen < 0; i++) {
      int k = (clockwise ? start + i : start - i) & 7;
      last = k;
      if (LMap[toward(k)] == 0 && (!clockwise || clockwiseBounds(k))) chosen = k;
    }
    if (chosen < 0) {
      int cx = x0 + StepDX[last], cy = y0 + StepDY[last];
      if (cx >= 0 && cx <= msx - 1 && cy >= 0 && cy <= msy - 1) chosen = last;
    }
  }

  if (chosen >= 0) {
    SetAnimSlot(u, kStandSlot, u.IdleAnim, 0);
    SetAnimSlot(u, kWalkSlot, u.MoveAnim, 0);
    MakeAsk(u.OID, x0, y0, StepDX[chosen], StepDY[chosen]);
  }
  if (u.Confined) RestoreNeighbours(x0, y0);
}

void DigestAskState(DigestWriter& w) {
  w.I32(NAsks);
  for (int i = 0; i < NAsks && i < kMaxAsks; i++) {
    const Ask& a = Asks[i];
    w.U16(a.unit);
    w.U16(a.link);
    w.U8(a.x);
    w.U8(a.y);
    w.I8(a.dx);
    w.I8(a.dy);
  }
}
