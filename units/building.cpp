#include "engine/notices.h"
#include "units/building.h"

#include <algorithm>
#include <cstdlib>

#include "descriptions/monster_type.h"
#include "engine/digest.h"
#include "map/layers.h"
#include "units/asks.h"
#include "units/create.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/orders.h"
#include "units/pathfind.h"
#include "units/seawork.h"
#include "units/unit.h"
#include "units/unit_step.h"


namespace {

constexpr int kAtBuilding = 11;  // order 89: the building's OID
constexpr uint8_t kFirstCoastTile = 29, kLastCoastTile = 50;
constexpr int kCoastTilesNeeded = 3;
constexpr int kRepairStep = 20;
constexpr int kPrioAlwaysPasses = 100;
constexpr uint8_t kAnimSite = 6, kAnimWork = 2;


int NationIndex(const Nation& n) {
  for (int i = 0; i < NumNations; i++)
    if (&Nations[i] == &n) return i;
  return -1;
}

MonsterType* TypeOf(Nation& nation, int typeIndex) {
  if (typeIndex < 0 || typeIndex >= nation.NMon || typeIndex >= MaxTypes) return nullptr;
  return nation.Mon[typeIndex];
}

bool IsBuildingType(const MonsterType& t) { return t.KindFlags & MonsterType::KF_BUILDING; }

// The side of a building's square footprint in every test and lock.
int Side(const MonsterType& t) { return std::max<int>(t.SizeX, 1); }

bool CoastPlace(int x, int y, int n) {
  int coast = 0;
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) {
      const int cx = x + i, cy = y + j, c = CellOf(cx, cy);
      if (UnitMap[c] != kNoUnit) return false;
      const uint8_t tile = TileMap[(cx - 1) * kMapSide + (cy - 1)];
      if (tile >= kFirstCoastTile && tile <= kLastCoastTile)
        coast++;
      else if (WLock[c] != 0)
        return false;
    }
  return coast >= kCoastTilesNeeded;
}

// An oil building covers its spot's 2 by 2 block and more: every cell of
// it must be free on the water, not only the spot's cell.
bool OilPlace(int x, int y, int n) {
  if (((x + 1) & 1) || ((y + 1) & 1)) return false;
  const int sx = (x + 1) / 2, sy = (y + 1) / 2;
  if (sx >= 128 || sy >= 128 || ResMap[sy * 128 + sx] == 0) return false;
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++)
      if (WLock[CellOf(x + i, y + j)] != 0) return false;
  return true;
}

// An open teleport pad is free ground but still the teleport's cell.
bool LandPlace(int x, int y, int n) {
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) {
      const int c = CellOf(x + i, y + j);
      if (LLock[c] != 0 || UnitMap[c] != kNoUnit) return false;
    }
  return true;
}

// Slots of one kind are paid together, so their sum must be in the stock.
bool Affordable(const Nation& nation, const MonsterType& t) {
  for (int k = 0; k < 4; k++) {
    const uint8_t kind = t.CostKind[k];
    if (kind == MonsterType::NoCost) continue;
    if (nation.NatNum >= 8 || kind >= kResKinds) return false;
    int64_t sum = 0;
    for (int m = 0; m < 4; m++)
      if (t.CostKind[m] == kind) sum += t.CostAmount[m];
    if (ResStock[nation.NatNum][kind] < sum) return false;
  }
  return true;
}

void PayCosts(const Nation& nation, const MonsterType& t) {
  for (int k = 0; k < 4; k++) {
    const uint8_t kind = t.CostKind[k];
    if (kind == MonsterType::NoCost || kind >= 8 || nation.NatNum >= NumNations) continue;
    ResStock[nation.NatNum][kind] = StockSum(ResStock[nation.NatNum][kind], -int64_t{t.CostAmount[k]});
  }
}

// The site's record, as creation sets up a building.
void SetUpSite(Unit& u, Nation& nation, int owner, MonsterType& t, int typeIndex, int slot, int x, int y) {
  InitUnit(u, t);
  u.Owner = static_cast<uint8_t>(owner);
  u.NNum = nation.NatNum;
  u.OID = static_cast<uint16_t>(slot);
  u.NIndex = u.TypeRec = static_cast<uint16_t>(typeIndex);
  u.x = static_cast<uint8_t>(x);
  u.y = static_cast<uint8_t>(y);
  u.Layer = 0;
  u.CrowdLink = kNoLink;
  if (uint8_t* c = KindCounter(nation.NatNum, u.x, u.y, t.Kind)) ++*c;
  // The type's fields; below, a site neither moves nor works nor is a town,
  // and starts with little life.
  CopyTypeFields(u, t);
  u.IsShip = t.MoveFlags & MonsterType::MF_ONWATER;
  u.Ready = false;
  u.Facing = 0;
  for (AnimSlotEntry& s : u.AnimSlot) s = AnimSlotEntry{};
  SetAnimSlot(u, kSlotStand, kAnimSite, 0);
  StartAnim(u, kSlotStand);
  u.LocalOrder = kNoOrder;
  u.OrderPrio = 0;
  u.Motion = kNoBlock;
  u.MotionPos = 0;
  u.AnimTick = 0;
  u.AnimSpeed = kAnimKeepFrame;
  u.Countdown = 0;
  u.SubX = u.SubY = 0;
  u.IdleTicks = 100;
  u.Selected = u.Dead = false;
  u.NMask = nation.NatMask;
  u.EnemyID = kNoUnit;
  u.EnemyDist = 5000;
  u.Engaged = u.AttackMode = false;
  u.WorkTarget = kNoUnit;
  u.Mobile = u.Worker = u.IsTown = false;
  u.GroupLink = kNoGroup;
  u.FormLink = kNoLink;
  u.Life = 2;
  // A build time of 0 would divide by zero and leave a farm complete but
  // never counted: it takes one step.
  u.BuildTotal = std::max<uint8_t>(t.BuildTime, 1);
  u.BuildDone = 0;
}

// Whether the unit in the slot is still something the worker may work on.
Unit* WorkTarget(uint16_t oid, const Unit& worker) {
  Unit* b = UnitAt(oid);
  if (!b || b->Dead || !b->capBuilding || !(b->NMask & worker.NMask) || !NeedsWork(*b)) return nullptr;
  return b;
}

void EndBuilderOrder(Unit& u) {
  FreeMotion(u);
  DropRunningOrder(u);
  u.Engaged = false;
}

// The rim cell to walk to: the worker's position clamped into the ring
// round the footprint, or when that is blocked the free rim cell nearest
// to the worker (the first of the nearest in the rim's fixed order).
void RimAim(const Unit& u, const Unit& b, int& ax, int& ay) {
  const int bx = b.x, by = b.y, sx = b.SizeX, sy = b.SizeY;
  ax = std::clamp<int>(u.x, bx - 1, bx + sx);
  ay = std::clamp<int>(u.y, by - 1, by + sy);
  if (OnMap(ax, ay) && LMap[CellOf(ax, ay)] == 0) return;
  int best = 1000;
  auto consider = [&](int cx, int cy) {
    if (!OnMap(cx, cy) || LMap[CellOf(cx, cy)] != 0) return;
    const int d = u.CellDistance(static_cast<uint8_t>(cx), static_cast<uint8_t>(cy));
    if (d < best) {
      best = d;
      ax = cx;
      ay = cy;
    }
  };
  for (int cy = by - 1; cy <= by + sx - 1; cy++) consider(bx - 1, cy);
  for (int cy = by; cy <= by + sx; cy++) consider(bx + sx, cy);
  for (int cx = bx - 1; cx <= bx + sx - 1; cx++) consider(cx, by + sx);
  for (int cx = bx; cx <= bx + sx; cx++) consider(cx, by - 1);
}

}  // namespace

bool CanPlace(Nation& nation, int typeIndex, int x, int y) {
  const MonsterType* t = TypeOf(nation, typeIndex);
  if (!t || !IsBuildingType(*t)) return false;
  const int n = Side(*t);
  // The whole footprint on the map: cells past the border ring hold 0 in
  // the lock layers and would pass.
  if (x < 1 || y < 1 || x + n - 1 > msx || y + n - 1 > msy) return false;
  if (t->UnitFlags & MonsterType::UF_ONCOST) return CoastPlace(x, y, n);
  if (t->UnitFlags & MonsterType::UF_ONOIL) return OilPlace(x, y, n);
  return LandPlace(x, y, n);
}

int CreateBuilding(Nation& nation, int typeIndex, int x, int y, bool paid) {
  const int owner = NationIndex(nation);
  MonsterType* t = TypeOf(nation, typeIndex);
  // Everything that may refuse comes before the payment.
  if (owner < 0 || !t || !IsBuildingType(*t) || !CanPlace(nation, typeIndex, x, y)) return -1;
  const int slot = LowestFreeSlot();
  if (slot < 0) return -1;
  if (paid) {
    if (!Affordable(nation, *t)) return -1;
    PayCosts(nation, *t);
  }
  Unit& u = OpenSlot(slot);
  SetUpSite(u, nation, owner, *t, typeIndex, slot, x, y);
  ConstructionStep(u);
  u.capBuilding = true;
  u.MoveAnim = 1;
  u.IdleAnim = 0;
  LockGround(u);
  return slot;
}

namespace {

bool Researching(const Unit& b) {
  bool found = false;
  ForEachOrder(b, [&](uint16_t, const Order& o) {
    found = o.OrderType == OT_Upgrade;
    return !found;
  });
  return found;
}

}  // namespace

bool NeedsWork(const Unit& b) { return b.BuildDone < b.BuildTotal || b.Life < b.MaxLife; }

void ConstructionStep(Unit& b) {
  const MonsterType* t = b.Type();
  if (!b.capBuilding || !t || !NeedsWork(b)) return;
  StartAnim(b, kSlotStand);
  b.AnimSpeed = kAnimKeepFrame;
  const int frames = CurAnimFrames(b);
  if (b.BuildDone < b.BuildTotal) {
    b.BuildDone++;
    // At least 1: a site of little life must not die of its own stages.
    b.Life = static_cast<uint16_t>(std::max<int>(1, b.BuildDone * b.MaxLife / b.BuildTotal));
    b.AnimFrame = static_cast<uint8_t>(frames > 1 ? b.BuildDone * (frames - 1) / b.BuildTotal : 0);
    if (b.BuildDone == b.BuildTotal) {
      if (!b.Ready && (t->UnitFlags & MonsterType::UF_FARM) && b.Owner < NumNations) Nations[b.Owner].NFarms++;
      b.Ready = true;
    }
    return;
  }
  b.Life = static_cast<uint16_t>(std::min<int>(b.Life + kRepairStep, b.MaxLife));
  b.AnimFrame = static_cast<uint8_t>(frames > 1 ? frames - 1 : 0);
  // A building busy with research stays busy: an order taken now would run
  // on top of the research, and a conversion ending among them frees every
  // order the building holds.
  b.Ready = !Researching(b);
}

bool BuildOrRepair(Unit& u, int building, int priority) {
  if (u.IsShip) return OrderSeaBuild(u, building, priority);
  if (priority < u.OrderPrio && priority < kPrioAlwaysPasses) return false;
  if (!u.Worker || u.capBuilding) return false;
  if (building < 0 || building >= kMaxUnits || !WorkTarget(static_cast<uint16_t>(building), u)) return false;
  const uint16_t slot = NewOrder();
  if (slot == kNoOrder) return false;
  OrderAt(slot).SetWord(kAtBuilding, static_cast<uint16_t>(building));
  InstallOrder(u, slot, priority, VerbLink::Push, OT_BuildOrRepair, H_BuilderLink);
  u.Engaged = true;
  return true;
}

void BuilderLink(Unit& u) {
  if (u.LocalOrder == kNoOrder) return;
  u.Engaged = true;
  Unit* b = WorkTarget(OrderAt(u.LocalOrder).Word(kAtBuilding), u);
  if (!b) {
    EndBuilderOrder(u);
    return;
  }
  const int here = CellOf(u.x, u.y);
  LMap[here] = 0;
  const int nx = std::clamp<int>(u.x, b->x, b->x + b->SizeX - 1);
  const int ny = std::clamp<int>(u.y, b->y, b->y + b->SizeY - 1);
  const int dx = nx - u.x, dy = ny - u.y;
  if (std::max(std::abs(dx), std::abs(dy)) < 2) {
    u.Facing = DirTable[(dx + 1) * 3 + (dy + 1)];
    SetAnimSlot(u, kSlotWork, kAnimWork, 0);
    const MonsterType* t = u.Type();
    PlayWorkSound(u.x, u.y, t ? static_cast<int16_t>(t->TreeSound) : -1);
    StartAnim(u, kSlotWork);
    ConstructionStep(*b);
    LMap[here] = 1;
    u.Sliding = false;
    return;
  }
  int ax = 0, ay = 0;
  RimAim(u, *b, ax, ay);
  FreeMotion(u);
  GoTo(u, static_cast<uint8_t>(ax), static_cast<uint8_t>(ay));
}

// A byte that is always 0, where the editor's placement flag stood: the
// digest keeps its layout, and the logs written before still compare.
void DigestBuildingState(DigestWriter& w) { w.U8(0); }
