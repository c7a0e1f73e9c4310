/*
 * Creates ships and carries out their move, attack and step-aside orders on a grid of anchors two
 * cells apart. A request checks its conditions and puts an order in the unit's list; the matching
 * Link handler then does the work when the order runs. The handlers hold no path themselves: they
 * pass a goal to ShipGoTo or a single step to ShipMakeAsk. Blocked anchors are read from WMap and
 * WLock, and an attack keeps its target's slot and serial in the unit.
 */
#include "airsea/ships.h"

#include <algorithm>
#include <cstdlib>

#include "ai/city.h"
#include "ai/crowd.h"
#include "airsea/water.h"
#include "airsea/weapons.h"
#include "descriptions/monster_type.h"
#include "engine/random.h"
#include "map/layers.h"
#include "platform/platform.h"
#include "units/asks.h"
#include "units/create.h"
#include "units/move_orders.h"
#include "units/nation.h"
#include "units/orders.h"
#include "units/pathfind.h"
#include "units/target_search.h"
#include "units/unit.h"
#include "units/unit_step.h"

namespace {

// Order parameters by record offset.
constexpr int kAtX = 11, kAtY = 12;  // the move's goal
// Offset 11 is shared by three kinds of order, so its content has a meaning only together with
// OrderType.
constexpr int kAtTarget = 11;        // word: the attack's target
constexpr int kAtDir = 11;           // the step-aside's direction
constexpr int kSpiralRings = 29;
constexpr uint8_t kStrikeKind = 2;

// Every anchor a ship may go to or stand on lies on the map; the one rule
// for goals, spirals and steps aside.
bool AnchorInside(int x, int y) { return x >= 1 && x <= msx && y >= 1 && y <= msy; }
int CellIndex(int x, int y) { return y * kMapSide + x; }

// Compares addresses, so a copy of a nation gives -1, which CreateShip refuses.
int NationIndex(const Nation& n) {
  for (int i = 0; i < NumNations; i++)
    if (&Nations[i] == &n) return i;
  return -1;
}

// Looks at the head of the order list only; an order of this type waiting behind it gives false.
bool RunningType(const Unit& u, uint8_t type) {
  return u.LocalOrder != kNoOrder && OrderAt(u.LocalOrder).OrderType == type;
}

void StrikePose(Unit& u) {
  SetAnimSlot(u, kSlotWork, kStrikeKind, 0);
  StartAnim(u, kSlotWork);
}

// Whether grid step d from the ship's anchor stays on the map and is free in
// the layer.
bool StepFree(const Unit& u, int d, const uint8_t* layer) {
  // A step is two cells long: from (10, 10) a direction of (1, 0) tests (12, 10).
  const int x = u.x + 2 * StepDX[d & 7], y = u.y + 2 * StepDY[d & 7];
  return AnchorInside(x, y) && layer[CellIndex(x, y)] == 0;
}

// The step a ship asked to make way takes, or -1.
int ChooseStepAside(const Unit& u) {
  // WLock is tried first: straight ahead, then the other seven directions in one random turning
  // sense. With f = 2 and turn = -1 they come as 1, 0, 7, 6, 5, 4, 3. The + 8 keeps the sum from
  // going negative before the mask.
  const int f = u.Facing & 7;
  if (StepFree(u, f, WLock)) return f;
  const int r = GetRandom();
  const int turn = r < 16383 ? 1 : -1;
  for (int k = 1; k < 8; k++)
    if (StepFree(u, (f + turn * k + 8) & 7, WLock)) return (f + turn * k + 8) & 7;
  // Another ship's anchor may be left in the same tick.
  const int r2 = GetRandom();
  // Bit 0 of r2 picks the turning sense and bit 1 whether the search starts ahead or one step
  // over: f = 2 and r2 = 3 start at 3 and go upward.
  const int way = (r2 & 1) ? 1 : -1;
  int d = (f + way * ((r2 >> 1) & 1) + 8) & 7;
  for (int k = 0; k < 8; k++, d = (d + way + 8) & 7)
    if (StepFree(u, d, WMap)) return d;
  // The loop leaves d one step past the last direction tried. That direction is returned although
  // WMap blocks it; only a step off the map gives -1.
  d = (d - way + 8) & 7;  // the last one examined
  return AnchorInside(u.x + 2 * StepDX[d], u.y + 2 * StepDY[d]) ? d : -1;
}

}  // namespace

bool NearestFreeAnchor(int& gx, int& gy) {
  for (int i = 1; i <= kSpiralRings; i++) {
    // Ring i lies 2i cells out, and each side takes 2i anchors, leaving its end corner to the next
    // side, so none is tried twice. Ring 1 has 8 anchors and starts at (gx - 2, gy - 2). The goal
    // itself is not tested.
    const int h = 2 * i;
    // Top rightward, right downward, bottom leftward, left upward.
    const int start[4][2] = {{gx - h, gy - h}, {gx + h, gy - h}, {gx + h, gy + h}, {gx - h, gy + h}};
    const int step[4][2] = {{2, 0}, {0, 2}, {-2, 0}, {0, -2}};
    for (int s = 0; s < 4; s++)
      for (int k = 0; k < 2 * i; k++) {
        const int x = start[s][0] + step[s][0] * k, y = start[s][1] + step[s][1] * k;
        // The map test must come first, as it keeps the index into WMap within the map.
        if (AnchorInside(x, y) && WMap[CellIndex(x, y)] == 0) {
          gx = x;
          gy = y;
          return true;
        }
      }
  }
  return false;
}

bool CreateShip(Nation& nation, int x, int y, int typeIndex) {
  // Reset before the checks, so a refused call does not leave an earlier unit's number here.
  NewUnitID = kNoUnit;
  // Clears the low bit: 13 becomes 12, and 1 becomes 0, which AnchorInside then refuses.
  const int ax = x & 254, ay = y & 254;
  if (NationIndex(nation) < 0 || typeIndex < 0 || typeIndex >= nation.NMon || typeIndex >= MaxTypes) return false;
  MonsterType* type = nation.Mon[typeIndex];
  if (!type || !AnchorInside(ax, ay)) return false;
  const int c = CellIndex(ax, ay);
  if (UnitMap[c] != kNoUnit || WLock[c] != 0) return false;
  const int slot = LowestFreeSlot();
  if (slot < 0) return false;

  // Every refusal lies above this point, so nothing has to be undone once the slot is opened.
  Unit& u = OpenSlot(slot);
  OpenUnit(u, nation, *type, typeIndex, ax, ay);
  u.Layer = 1;
  u.IsShip = true;
  // A ship marks its anchor in UnitMap and WLock only.
  UnitMap[c] = u.OID;
  WLock[c] = 1;
  nation.NUnits++;
  return true;
}

void ShipMoveTo(Unit& u, int x, int y, int priority) {
  if (!VerbAccepts(u, priority, VerbNeed::Mobile) || msx < 2 || msy < 2) return;
  // The bounds are the first and last even anchors, so msx = 159 allows 2 to 158. The test for msx
  // < 2 above keeps the bounds in order, which clamp requires.
  int gx = std::clamp(x & 254, 2, msx & 254), gy = std::clamp(y & 254, 2, msy & 254);
  if (WMap[CellIndex(gx, gy)] != 0) NearestFreeAnchor(gx, gy);

  if (gx == u.x && gy == u.y) {
    if (u.ArriveTries == 0 && RunningType(u, OT_Move)) DropRunningOrder(u);
    FreeMotion(u);
    return;
  }
  const uint16_t slot = NewOrder();
  if (slot == kNoOrder) return;
  u.ArriveTries = 5;
  // A new goal given during a move keeps the idle count; only a ship that was not moving starts
  // again from 0.
  if (!RunningType(u, OT_Move)) u.IdleTicks = 0;
  Order& o = OrderAt(slot);
  o.SetByte(kAtX, static_cast<uint8_t>(gx));
  o.SetByte(kAtY, static_cast<uint8_t>(gy));
  InstallOrder(u, slot, priority, VerbLink::Replace, OT_Move, H_ShipMoveLink);
}

void ShipMoveLink(Unit& u) {
  if (u.LocalOrder == kNoOrder) return;
  const Order& o = OrderAt(u.LocalOrder);
  const uint8_t gx = o.Byte(kAtX), gy = o.Byte(kAtY);
  // A goal off the map (read back from a file) is chosen again like a
  // blocked one.
  if (!AnchorInside(gx, gy) || WMap[CellIndex(gx, gy)] != 0) {
    // MoveTo can replace the order that o refers to, so o must not be used after this call.
    MoveTo(u, gx, gy, o.priority);
    return;
  }
  if (u.x == gx && u.y == gy) {
    // Once ShipGoTo has been called the count is 0, and arrival ends the order at once. A ship
    // already on its goal uses up the count from ShipMoveTo first: 5 lasts five calls.
    if (u.ArriveTries != 0) u.ArriveTries--;
    if (u.ArriveTries == 0 && RunningType(u, OT_Move)) DropRunningOrder(u);
    FreeMotion(u);
    return;
  }
  FreeMotion(u);
  ShipGoTo(u, gx, gy);
  u.ArriveTries = 0;
}

void ShipAttackObj(Unit& u, int oid, int priority) {
  if (!VerbAccepts(u, priority, VerbNeed::Attack)) return;
  Unit* t = oid >= 0 && oid < kMaxUnits ? UnitTable[oid] : nullptr;
  // An attacking ship's allies are called against its target every cycle:
  // most of them run that very order already, and giving it again only
  // frees and retakes its slot.
  if (t && Fightable(*t) && !(t->NMask & u.NMask)) {
    Order again;
    again.priority = static_cast<uint8_t>(priority & 0x7F);
    again.OrderType = OT_Attack;
    again.DoLink = H_ShipAttackObjLink;
    again.SetWord(kAtTarget, static_cast<uint16_t>(oid));
    // This path returns before ClearOrders and InstallOrder, so the enemy, the priority and the
    // attack mode are brought up to date here.
    if (RetakeSoleOrder(u, again)) {
      if (u.Motion != kNoBlock) FreeMotion(u);
      u.Engaged = true;
      u.EnemyDist = u.CellDistance(t->x, t->y);
      u.EnemyID = static_cast<uint16_t>(oid);
      u.EnemySerial = t->Serial;
      u.OrderPrio = again.priority;
      u.AttackMode = true;
      if (Crowd* crowd = CrowdAt(u.CrowdLink)) CrowdAddEnemy(*crowd, static_cast<uint16_t>(oid));
      return;
    }
  }
  ClearOrders(u);
  if (!t || !Fightable(*t)) return;
  u.Engaged = true;
  u.EnemyDist = u.CellDistance(t->x, t->y);
  if (t->NMask & u.NMask) return;
  const uint16_t slot = NewOrder();
  if (slot == kNoOrder) {
    plat::AssertReport("Or1", "Nation", 1143);
    return;
  }
  OrderAt(slot).SetWord(kAtTarget, static_cast<uint16_t>(oid));
  u.EnemyID = static_cast<uint16_t>(oid);
  u.EnemySerial = t->Serial;
  InstallOrder(u, slot, priority, VerbLink::Replace, OT_Attack, H_ShipAttackObjLink);
  u.AttackMode = true;
  if (Crowd* crowd = CrowdAt(u.CrowdLink)) CrowdAddEnemy(*crowd, static_cast<uint16_t>(oid));
}

void ShipAttackObjLink(Unit& u) {
  if (u.LocalOrder == kNoOrder) return;
  // The target comes from EnemyID, not from the order's word. The serial is compared too, because
  // another unit may have taken the slot since.
  Unit* t = u.EnemyID < kMaxUnits ? UnitTable[u.EnemyID] : nullptr;
  const MonsterType* type = u.Type();
  if (!t || !Fightable(*t) || t->Serial != u.EnemySerial || !type) {
    FreeMotion(u);
    DropRunningOrder(u);
    u.Engaged = false;
    return;
  }
  u.Engaged = true;
  if (!u.NeedNoHelp) AlertAllies(u, t->OID);
  // Clamping the ship's position into the target's footprint gives the nearest cell: for a target
  // at x 14 with SizeX 3, a ship at 10 aims at 14 and one at 20 at 16. A size of 0 counts as 1.
  const int ax = std::clamp<int>(u.x, t->x, t->x + std::max<int>(t->SizeX, 1) - 1);
  const int ay = std::clamp<int>(u.y, t->y, t->y + std::max<int>(t->SizeY, 1) - 1);
  const int d = std::max(std::abs(ax - u.x), std::abs(ay - u.y));
  u.EnemyDist = static_cast<uint16_t>(d);

  if (d < 2 && u.Mobile && u.Reload == 0) {
    u.Facing = StepDir(ax - u.x, ay - u.y);
    StrikePose(u);
    MakeDamage(*t, type->BasicDamage, type->PiercingDamage, AttackerOf(u));
    u.Sliding = false;
    u.Reload = u.ReloadTime;
    return;
  }
  // Both bounds are exclusive: Range 10 and DangerZone 3 fire at distances 4 to 9. Within them the
  // ship stays put even while reloading.
  if (d < type->Range && d > type->DangerZone) {
    if (u.WeaponRec != kNoWeapon && u.Reload == 0) {
      u.Sliding = false;
      u.Reload = type->ShotReload;
      if (u.Mobile) StrikePose(u);
      // Launch positions are in 1/128 cell: x = 10 with ShotDX = 16 gives 1344, which is 10.5
      // cells.
      const uint8_t facing = ShootAt(u.WeaponRec, (u.x * 32 + u.ShotDX) * 4, (u.y * 32 + u.ShotDY) * 4, type->ShotSpeed,
                                     u.NMask, u.OID, t->x, t->y, t->OID);
      if (u.Mobile) u.Facing = facing & 7;
    }
    return;
  }
  // Reached from too far and from too near alike, so a ship inside DangerZone also heads for the
  // target.
  if (u.Mobile && !u.HoldGround) ShipGoTo(u, static_cast<uint8_t>(ax), static_cast<uint8_t>(ay));
}

void ShipStepAside(Unit& u, uint8_t dir) {
  if (!u.Mobile || u.IdleTicks < 3 || RunningType(u, OT_StepAside)) return;
  const uint16_t slot = NewOrder();
  if (slot == kNoOrder) return;
  Order& o = OrderAt(slot);
  o.priority = 0;
  o.OrderType = OT_StepAside;
  o.defer = 0;
  o.DoLink = H_ShipStepAsideLink;
  o.SetByte(kAtDir, dir);
  // Linked in by hand at the head, so the ship's earlier orders stay in the list behind it.
  o.next = u.LocalOrder;
  u.LocalOrder = slot;
  FreeMotion(u);
}

void ShipStepAsideLink(Unit& u) {
  FreeMotion(u);
  // Dropped before a step is chosen, so the order ends after one call even when no direction is
  // found.
  if (RunningType(u, OT_StepAside)) DropRunningOrder(u);
  if (u.Confined) {
    // The save here and the restore at the end enclose the choice and the ask; a return added
    // between them would skip the restore.
    ShipSaveNeighbours(u.x, u.y);
    ShipWallZone(u.x, u.y, u.ZoneX0, u.ZoneY0, u.ZoneX1, u.ZoneY1);
  }
  const int d = ChooseStepAside(u);
  if (d >= 0) {
    SetAnimSlot(u, kSlotStand, u.IdleAnim, 0);
    SetAnimSlot(u, kSlotWalk, u.MoveAnim, 0);
    ShipMakeAsk(u.OID, u.x, u.y, StepDX[d], StepDY[d]);
  }
  if (u.Confined) ShipRestoreNeighbours(u.x, u.y);
}
