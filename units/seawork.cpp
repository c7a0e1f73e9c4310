#include "units/seawork.h"

#include <algorithm>
#include <cstdlib>

#include "descriptions/monster_type.h"
#include "engine/digest.h"
#include "map/layers.h"
#include "units/building.h"
#include "units/create.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/orders.h"
#include "units/pathfind.h"
#include "units/unit.h"
#include "units/unit_step.h"

uint16_t ResMap[128 * 128];

namespace {

constexpr uint16_t kNoDepot = 0xFFFF;
constexpr int kBuildReach = 2;   // Chebyshev distance to a site's centre to work on it
constexpr int kDepotReach = 3;   // to a depot's centre to unload
constexpr int kPlatformReach = 2;
constexpr int kLoadTicks = 100;  // the platform's countdown while a tanker loads
constexpr int kExitRings = 32;
constexpr uint8_t kAnimLoading = 4;

enum : uint8_t { kGoingToWork = 0, kGoingToDepot = 1, kInside = 2 };


// The running sea order of the handler's kind, or null.
Order* SeaOrder(Unit& u, uint8_t handler) {
  if (u.LocalOrder == kNoOrder) return nullptr;
  Order& o = OrderAt(u.LocalOrder);
  return o.OrderType == OT_SeaWork && o.DoLink == handler ? &o : nullptr;
}

// The order's target while it is still the unit it was given, alive.
Unit* Target(const Order& o) {
  Unit* b = LiveUnit(o.Word(kSeaTargetAt), o.Word(kSeaSerialAt));
  return b && !b->Dead && b->capBuilding ? b : nullptr;
}

void EndSeaOrder(Unit& u) {
  DropRunningOrder(u);
  u.Engaged = false;
}

bool IsPlatformOf(const Unit& u, const Unit& b) {
  const MonsterType* t = b.Type();
  return b.NNum == u.NNum && b.BuildDone >= b.BuildTotal && t && (t->UnitFlags & MonsterType::UF_ONOIL);
}

// Takes the order for a sea worker and a water building the test accepts.
bool GiveSeaOrder(Unit& u, int target, int priority, uint8_t handler, bool (*fits)(const Unit&, const Unit&)) {
  if (target < 0 || target >= kMaxUnits) return false;
  const Unit* b = UnitAt(static_cast<uint16_t>(target));
  if (!b || b->Dead || !b->capBuilding || !b->IsShip || !fits(u, *b)) return false;
  if (!u.Worker || u.capBuilding) return false;
  const uint16_t slot = GiveOrder(u, priority, VerbNeed::Nothing, VerbLink::Push, OT_SeaWork, handler);
  if (slot == kNoOrder) return false;
  u.WorkState = kGoingToWork;
  OrderAt(slot).SetWord(kSeaTargetAt, static_cast<uint16_t>(target));
  OrderAt(slot).SetWord(kSeaSerialAt, b->Serial);
  return true;
}

// Of the four cells two steps from (cx, cy) (above, below, left, right),
// the free water cell nearest the ship; (cx, cy) itself when none is free.
void HeadFor(Unit& u, int cx, int cy) {
  static constexpr int kDX[4] = {0, 0, -2, 2}, kDY[4] = {-2, 2, 0, 0};
  int ax = cx, ay = cy, best = 1000;
  for (int k = 0; k < 4; k++) {
    const int x = cx + kDX[k], y = cy + kDY[k];
    if (!OnMap(x, y) || WLock[CellOf(x, y)] != 0) continue;
    const int d = u.CellDistance(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
    if (d < best) {
      best = d;
      ax = x;
      ay = y;
    }
  }
  FreeMotion(u);
  ShipGoTo(u, static_cast<uint8_t>(std::clamp(ax, 0, 255)), static_cast<uint8_t>(std::clamp(ay, 0, 255)));
}

void HeadForBuilding(Unit& u, const Unit& b) { HeadFor(u, b.x + 1, b.y + 1); }
void HeadForDepot(Unit& u, const Unit& d) { HeadFor(u, (d.x + 1) & ~1, (d.y + 1) & ~1); }

// The ship's depot, found again when it has none; null (and the order
// ended) when the nation has no coast building, null with the depot
// forgotten for this cycle when it has gone.
const Unit* Depot(Unit& u) {
  if (u.WorkTarget == kNoDepot) {
    u.WorkTarget = FindCoastDepot(u);
    if (u.WorkTarget == kNoDepot) {
      EndSeaOrder(u);
      return nullptr;
    }
  }
  const Unit* d = UnitAt(u.WorkTarget);
  const MonsterType* t = d ? d->Type() : nullptr;
  if (!d || d->Dead || d->NNum != u.NNum || !t || !(t->UnitFlags & MonsterType::UF_ONCOST)) {
    u.WorkTarget = kNoDepot;
    return nullptr;
  }
  return d;
}

// A trip to the depot: true once the ship is close enough to it.
bool AtDepot(Unit& u) {
  const Unit* d = Depot(u);
  if (!d) return false;
  u.IdleAnim = 0;
  u.MoveAnim = 1;
  if (u.CellDistance(static_cast<uint8_t>(d->x + 1), static_cast<uint8_t>(d->y + 1)) <= kDepotReach) return true;
  HeadForDepot(u, *d);
  return false;
}

void FinishBuilding(Unit& u, const Unit& b) {
  EndSeaOrder(u);
  if (u.Owner < NumNations && b.TypeRec == Nations[u.Owner].RoleType[ROLE_OILBASE])
    OrderOilHarvest(u, b.OID, PrioPlayer);
}

void MoveKindCount(const Unit& u, int fromX, int fromY) {
  uint8_t* was = KindCounter(u.NNum, static_cast<uint8_t>(fromX), static_cast<uint8_t>(fromY), u.UnitKind);
  uint8_t* now = KindCounter(u.NNum, u.x, u.y, u.UnitKind);
  if (was && now && was != now) {
    --*was;
    ++*now;
  }
}

// The tanker leaves the water grid for the platform's cell, and comes
// back onto a free even cell: what one takes, the other gives back.
void Enter(Unit& u, Unit& p) {
  const int c = CellOf(u.x, u.y);
  if (UnitMap[c] == u.OID) {
    UnitMap[c] = kNoUnit;
    WLock[c] = WMap[c] = 0;
  }
  FreeMotion(u);
  const int fromX = u.x, fromY = u.y;
  u.x = p.x;
  u.y = p.y;
  MoveKindCount(u, fromX, fromY);
}

void Leave(Unit& u, int x, int y) {
  const int fromX = u.x, fromY = u.y;
  u.x = static_cast<uint8_t>(x);
  u.y = static_cast<uint8_t>(y);
  MoveKindCount(u, fromX, fromY);
  const int c = CellOf(x, y);
  UnitMap[c] = u.OID;
  WLock[c] = WMap[c] = 1;
}

// A free even water cell in rings round the platform, at most 32 rings.
bool ExitCell(const Unit& p, int& fx, int& fy) {
  const int x0 = ((p.x + 1) & ~1) - 2, y0 = ((p.y + 1) & ~1) - 2;
  const int x1 = x0 + 4, y1 = y0 + 4;
  auto take = [&](int x, int y) {
    const int c = CellOf(x, y);
    if (!OnMap(x, y) || WLock[c] != 0 || UnitMap[c] != kNoUnit) return false;
    fx = x, fy = y;
    return true;
  };
  return FindInEvenRings(x0, y0, x1, y1, kExitRings, take);
}

void StartPlatformAnim(Unit& p, uint8_t kind) {
  p.IdleAnim = kind;
  SetAnimSlot(p, kSlotStand, kind, 0);
  StartAnim(p, kSlotStand);
}

void Inside(Unit& u, Unit* p) {
  if (!p || p->Life == 0) {
    // Gone with the platform. The tanker is off the grid: its death leaves
    // every cell as it is and no wreck, as a passenger's.
    EndSeaOrder(u);
    Die(u);
    if (u.OID < kMaxUnits && UnitTable[u.OID] == &u) {
      const int c = CellOf(u.x, u.y);
      if (CorpseMap[c] == u.OID) CorpseMap[c] = kNoUnit;
      UnitTable[u.OID] = nullptr;
    }
    return;
  }
  if (p->Countdown > 0) {
    p->Countdown--;
    return;
  }
  int x = 0, y = 0;
  // No free cell round the platform: the tanker stays inside and tries
  // again next cycle.
  if (!ExitCell(*p, x, y)) return;
  p->Ready = true;
  StartPlatformAnim(*p, 0);
  Leave(u, x, y);
  u.WorkTarget = FindCoastDepot(u);
  u.WorkState = kGoingToDepot;
}

}  // namespace

bool OrderSeaBuild(Unit& u, int building, int priority) {
  return GiveSeaOrder(u, building, priority, H_SeaBuildLink,
                      [](const Unit& ship, const Unit& b) { return (b.NMask & ship.NMask) != 0; });
}

bool OrderOilHarvest(Unit& u, int platform, int priority) {
  return GiveSeaOrder(u, platform, priority, H_OilHarvestLink, IsPlatformOf);
}

uint16_t FindCoastDepot(const Unit& u) {
  uint16_t best = kNoDepot;
  int bestDistance = 0;
  for (int i = 0; i < MaxObj && i < kMaxUnits; i++) {
    const Unit* d = UnitTable[i];
    const MonsterType* t = d ? d->Type() : nullptr;
    if (!d || d->Dead || d->NNum != u.NNum || !t || !(t->UnitFlags & MonsterType::UF_ONCOST)) continue;
    const int distance = u.CellDistance(d->x, d->y);
    if (best == kNoDepot || distance < bestDistance) {
      best = static_cast<uint16_t>(i);
      bestDistance = distance;
    }
  }
  return best;
}

void SeaBuildLink(Unit& u) {
  Order* o = SeaOrder(u, H_SeaBuildLink);
  if (!o) return;
  Unit* b = Target(*o);
  if (!b) {
    EndSeaOrder(u);
    return;
  }
  if (u.WorkState == kGoingToWork) {
    if (!NeedsWork(*b)) {
      FinishBuilding(u, *b);
      return;
    }
    if (u.CellDistance(static_cast<uint8_t>(b->x + 1), static_cast<uint8_t>(b->y + 1)) <= kBuildReach) {
      ConstructionStep(*b);
      ConstructionStep(*b);
      if (!NeedsWork(*b))
        FinishBuilding(u, *b);
      else
        u.WorkState = kGoingToDepot;
      return;
    }
    HeadForBuilding(u, *b);
    return;
  }
  if (AtDepot(u)) u.WorkState = kGoingToWork;
}

bool InsidePlatform(const Unit& u, const Order* running) {
  return running && running->OrderType == OT_SeaWork && running->DoLink == H_OilHarvestLink &&
         u.WorkState == kInside;
}

bool InsidePlatform(const Unit& u) {
  // The unit's own state first: every verb asks, and the order record is
  // seldom at hand.
  return u.WorkState == kInside && u.LocalOrder < kOrderPoolSize && InsidePlatform(u, &OrderAt(u.LocalOrder));
}

void OilHarvestLink(Unit& u) {
  Order* o = SeaOrder(u, H_OilHarvestLink);
  if (!o) return;
  Unit* p = Target(*o);
  if (InsidePlatform(u, o)) {
    Inside(u, p);
    return;
  }
  if (!p) {
    EndSeaOrder(u);
    return;
  }
  if (u.WorkState == kGoingToWork) {
    if (!p->Ready || u.CellDistance(static_cast<uint8_t>(p->x + 1), static_cast<uint8_t>(p->y + 1)) > kPlatformReach) {
      HeadForBuilding(u, *p);
      return;
    }
    StartPlatformAnim(*p, kAnimLoading);
    Enter(u, *p);
    p->Ready = false;
    p->Countdown = kLoadTicks;
    u.WorkState = kInside;
    return;
  }
  if (AtDepot(u)) {
    u.WorkState = kGoingToWork;
    if (u.NNum < NumNations) ResStock[u.NNum][kOil] = StockSum(ResStock[u.NNum][kOil], kOilPerTrip);
  }
}

void DigestOilSpotState(DigestWriter& w) { w.Array(ResMap, 128 * 128); }
