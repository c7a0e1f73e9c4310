/*
 * Runs a worker's harvesting as a two-state cycle driven by its running order. OrderHarvest stores
 * the place and kind in a new order, and HarvestLink then calls Gather while WorkState is 0 and
 * Carry otherwise. Gather fills Charges and picks a depot for WorkTarget; Carry walks there,
 * credits the nation and sets WorkState back to 0. Both end the order when FindDepot finds no
 * depot. FindDepot scans a bit list of slots, built when first needed, extended by NoteDepot and
 * rebuilt after RelistDepots.
 */
#include "units/harvest.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "descriptions/monster_type.h"
#include "engine/notices.h"
#include "map/layers.h"
#include "map/regions.h"
#include "platform/platform.h"
#include "units/asks.h"
#include "units/move_orders.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/orders.h"
#include "units/pathfind.h"
#include "units/unit.h"
#include "units/unit_step.h"

namespace {

constexpr uint16_t kNoDepot = 0xFFFF;
constexpr int kNearResource = 10;  // |dx| + |dy| under which the worker looks round itself
constexpr uint8_t kSearchRings = 120;

bool Harvestable(int kind) { return kind == kGold || kind == kWood; }

// The running order of a harvesting worker, or null.
Order* HarvestOrder(Unit& u) {
  if (u.LocalOrder == kNoOrder) return nullptr;
  Order& o = OrderAt(u.LocalOrder);
  return o.OrderType == OT_Harvest ? &o : nullptr;
}

// The order is over: no depot takes the kind.
void EndHarvest(Unit& u) {
  DropRunningOrder(u);
  u.Engaged = false;
}

// Whether slot oid holds a live depot of the nation for the kind.
const Unit* Depot(uint16_t oid, uint8_t nation, int kind) {
  const Unit* d = UnitAt(oid);
  if (!d || d->Dead || d->NNum != nation || kind >= 8 || !(d->DepotFlags & (1 << kind))) return nullptr;
  return d;
}

void Walk(Unit& u, int x, int y) { LinePath(u, static_cast<uint8_t>(x), static_cast<uint8_t>(y)); }

void Gather(Unit& u, Order& o, int kind) {
  const ResKindRecord& res = ResourceKind[kind];
  // The load is tested before any cutting, so it can end above LoadCapacity: with a capacity of 10
  // and 9 carried, a cut of 3 leaves 12, and the next call turns to the depots.
  if (u.Charges >= res.LoadCapacity) {
    u.WorkState = 1;
    u.WorkTarget = FindDepot(u);
    if (u.WorkTarget == kNoDepot) EndHarvest(u);
    return;
  }
  const int tx = o.Byte(kHarvestAtX), ty = o.Byte(kHarvestAtY);
  // An offset of (4, 5) sums to 9 and goes on to look for a corner; (5, 5) sums to 10 and keeps
  // walking.
  if (std::abs(tx - u.x) + std::abs(ty - u.y) >= kNearResource) {
    if (u.Motion == kNoBlock) Walk(u, tx, ty);
    return;
  }
  int cx = u.x, cy = u.y;
  if (AdjacentCorner(cx, cy, static_cast<uint8_t>(kind))) {
    SetAnimSlot(u, kSlotStand, u.IdleAnim, 0);
    // The offset to the corner picks the entry: (1, 0) gives 2 * 3 + 1 = 7. An entry above 7 is no
    // facing and becomes 0.
    const uint8_t facing = DirTable[(cx - u.x + 1) * 3 + (cy - u.y + 1)];
    u.Facing = facing > 7 ? 0 : facing;
    SetAnimSlot(u, kSlotWork, 2, 0);
    StartAnim(u, kSlotWork);
    u.Sliding = false;
    // The sum stops at 255 instead of wrapping in the byte: 250 + 10 gives 255.
    u.Charges = static_cast<uint8_t>(std::min(255, u.Charges + HarvestCell(cx, cy)));
    if (const MonsterType* t = u.Type()) PlayWorkSound(u.x, u.y, kind == kGold ? t->GoldSound : t->TreeSound);
    // Blocks the cell the worker stands on, so that ChooseMoveTarget passes over it for other
    // moves.
    LMap[u.y * kMapSide + u.x] = 1;
    return;
  }
  if (LLock[ty * kMapSide + tx] != 0) {
    // The resource there is gone: the nearest one of the kind this worker
    // can reach.
    int fx = u.x, fy = u.y;
    if (FindNearestResource(fx, fy, kSearchRings, static_cast<uint8_t>(kind), RegionAt(u.x, u.y))) {
      o.SetByte(kHarvestAtX, static_cast<uint8_t>(fx));
      o.SetByte(kHarvestAtY, static_cast<uint8_t>(fy));
      // Drops the program that leads to the old place before the new walk is planned.
      FreeMotion(u);
      Walk(u, fx, fy);
    }
    return;
  }
  if (u.Motion == kNoBlock) Walk(u, tx, ty);
}

void Carry(Unit& u, int kind) {
  if (u.Charges == 0) u.WorkState = 0;
  if (u.WorkTarget == kNoDepot) {
    u.WorkTarget = FindDepot(u);
    if (u.WorkTarget == kNoDepot) {
      EndHarvest(u);
      return;
    }
  }
  // Gone, dying, or the slot taken by another unit since.
  const Unit* depot = Depot(u.WorkTarget, u.NNum, kind);
  // A load is kept, and the next call picks another depot for it.
  if (!depot) {
    u.WorkTarget = kNoDepot;
    return;
  }
  const int bx = depot->x, by = depot->y;
  // The depot's cell nearest the worker: with x = 10 and SizeX 4 it covers 10..13, so a worker at
  // 20 aims for 13. A size of 0 counts as one cell.
  const int cx = std::clamp<int>(u.x, bx, bx + std::max<int>(depot->SizeX, 1) - 1);
  const int cy = std::clamp<int>(u.y, by, by + std::max<int>(depot->SizeY, 1) - 1);
  const ResKindRecord& res = ResourceKind[kind];
  u.IdleAnim = static_cast<uint8_t>(res.CarryIdleAnim);
  u.MoveAnim = static_cast<uint8_t>(res.CarryMoveAnim);
  if (std::max(std::abs(cx - u.x), std::abs(cy - u.y)) < 2) {
    // An empty load brings nothing, not even the bonus.
    if (u.Charges != 0 && u.NNum < NumNations) {
      // Worked out in 64 bits and clamped, so a large multiplier or bonus cannot overflow: 20
      // charges at 5 each with a bonus of 10 deliver 110.
      const int64_t amount = static_cast<int64_t>(u.Charges) * res.DeliveryMultiplier + ResBonus[u.NNum][kind];
      Nations[u.NNum].AddResource(static_cast<uint8_t>(kind),
                                  static_cast<int32_t>(std::clamp<int64_t>(amount, INT32_MIN, INT32_MAX)));
    }
    u.Charges = 0;
    u.WorkState = 0;
    u.IdleAnim = 0;
    u.MoveAnim = 1;
    return;
  }
  if (u.Motion == kNoBlock) Walk(u, cx, cy);
}

}  // namespace

bool OrderHarvest(Unit& u, int x, int y, int kind, int priority) {
  if (!u.Worker || u.capBuilding || !Harvestable(kind)) return false;
  const uint16_t slot = GiveOrder(u, priority, VerbNeed::Nothing, VerbLink::Push, OT_Harvest, H_HarvestLink);
  if (slot == kNoOrder) return false;
  // A load of another kind does not become this one.
  if (u.Carried != kind) u.Charges = 0;
  u.Carried = static_cast<uint8_t>(kind);
  // Even a worker that keeps a full load starts in Gather, which then looks for a depot at once.
  u.WorkState = 0;
  Order& o = OrderAt(slot);
  o.SetByte(kHarvestAtX, static_cast<uint8_t>(x));
  o.SetByte(kHarvestAtY, static_cast<uint8_t>(y));
  o.SetByte(kHarvestKind, static_cast<uint8_t>(kind));
  return true;
}

namespace {

// One bit a slot, in slot order.
uint64_t DepotSlots[kMaxUnits / 64];
bool DepotsListed = false;

[[maybe_unused]] bool Listed(int slot) { return (DepotSlots[slot / 64] >> (slot % 64)) & 1; }
void List(int slot) { DepotSlots[slot / 64] |= uint64_t{1} << (slot % 64); }

void ListDepots() {
  std::memset(DepotSlots, 0, sizeof DepotSlots);
  for (int i = 0; i < MaxObj && i < kMaxUnits; i++)
    if (const Unit* d = UnitTable[i]; d && d->DepotFlags != 0) List(i);
  DepotsListed = true;
}

}  // namespace

void NoteDepot(const Unit& u) {
  // The slot is the record's index in UnitStore; a record outside that array has none and is
  // skipped.
  if (&u >= UnitStore && &u < UnitStore + kMaxUnits) List(static_cast<int>(&u - UnitStore));
}

void RelistDepots() { DepotsListed = false; }

uint16_t FindDepot(const Unit& u) {
  if (u.LocalOrder == kNoOrder) return kNoDepot;
  // The order's type is not checked here, so the caller must have a harvest order running.
  const int kind = OrderAt(u.LocalOrder).Byte(kHarvestKind) & 31;
  if (kind >= 8) return kNoDepot;
  const uint8_t flag = static_cast<uint8_t>(1 << kind);
  if (!DepotsListed) ListDepots();
#ifndef NDEBUG
  for (int i = 0; i < MaxObj && i < kMaxUnits; i++) assert(!UnitTable[i] || !UnitTable[i]->DepotFlags || Listed(i));
#endif
  uint16_t best = kNoDepot;
  int bestDistance = 0;
  const int end = std::min<int>(MaxObj, kMaxUnits);
  for (int w = 0; w * 64 < end; w++)
    for (uint64_t bits = DepotSlots[w]; bits != 0; bits &= bits - 1) {
      const int i = w * 64 + std::countr_zero(bits);
      // Bits come lowest first, so once one is past the end the rest of the word is too.
      if (i >= end) break;
      const Unit* d = UnitTable[i];
      if (!d || !(d->DepotFlags & flag) || d->Dead || d->NNum != u.NNum) continue;
      const int distance = std::abs(d->x - u.x) + std::abs(d->y - u.y);
      if (best == kNoDepot || distance < bestDistance) {
        best = static_cast<uint16_t>(i);
        bestDistance = distance;
      }
    }
  return best;
}

void HarvestLink(Unit& u) {
  if (u.AskMade) plat::AssertReport("!OBJ->AskMade", "Nature", 493);
  Order* o = HarvestOrder(u);
  if (!o) return;
  // Only gold and wood lie on tiles; an order read back with another kind
  // has nothing to do.
  const int kind = o->Byte(kHarvestKind);
  if (!Harvestable(kind)) {
    EndHarvest(u);
    return;
  }
  if (u.WorkState == 0)
    Gather(u, *o, kind);
  else
    Carry(u, kind);
}

void WorkerRightClick(Unit& u, int x, int y) {
  if (u.capBuilding) return;
  if (!u.Worker) {
    MoveTo(u, x, y, PrioIdle);
    return;
  }
  // A kind of 0 means there is nothing to harvest, and the worker only walks.
  if (const uint8_t kind = GetResourceCornerAt(x, y))
    OrderHarvest(u, x, y, kind, PrioPlayer);
  else
    MoveTo(u, x, y, PrioPlayer);
}
