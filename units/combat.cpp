#include "units/combat.h"

#include <algorithm>

#include "ai/city.h"
#include "airsea/flyers.h"
#include "airsea/missiles.h"
#include "airsea/ships.h"
#include "airsea/spells.h"
#include "airsea/shots.h"
#include "airsea/weapons.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "engine/notices.h"
#include "map/layers.h"
#include "platform/platform.h"
#include "units/asks.h"
#include "units/nation.h"
#include "units/orders.h"
#include "units/pathfind.h"
#include "units/target_search.h"
#include "units/unit.h"
#include "units/unit_step.h"
#include "units/walls.h"

namespace {

// Order parameters by record offset.
constexpr int kAtTarget = 11;           // word: the target unit
constexpr int kAtX = 11, kAtY = 12;     // the target cell
constexpr int kAtFireWeapon = 13;       // FireAt's weapon
constexpr int kAtWithWeapon = 17;       // AttackWith's weapon
constexpr int kAtCycles = 13;           // word: the special launch's cycles
constexpr int kAtFired = 15;            // the special launch has fired

// Cycles of a special launch's animation per frame.
constexpr int kLaunchCyclesPerFrame = 16;
// The special missile's range while it is launched, and the wait after it.
constexpr uint16_t kSpecialRange = 250;
constexpr uint16_t kSpecialReload = 5000;
constexpr int kFlashSpell = 11;
// A shot placed at its target rather than flown there aims at no cell.
constexpr int kNoCell = 255;

constexpr uint8_t kStrikeKind = 2, kLaunchKind = 4;

bool Armed(const Unit& u) { return u.WeaponRec != kNoWeapon; }
bool Allied(const Unit& a, const Unit& b) { return (a.NMask & b.NMask) != 0; }

// The unit in slot oid, or null for a free slot or a number that names none.
Unit* SlotUnit(int oid) { return oid >= 0 && oid < kMaxUnits ? UnitTable[oid] : nullptr; }

// The submarine role names a ship type; a land unit never counts as one.
bool IsSubmarine(const Unit& t) {
  if (!t.IsShip || t.Owner >= NumNations) return false;
  uint16_t sub = Nations[t.Owner].RoleType[ROLE_SUBMARINE];
  return sub != NoRoleType && sub == t.NIndex;
}

// The cell of the target's footprint nearest to the unit, and its distance.
int Aim(const Unit& u, const Unit& t, int& ax, int& ay) {
  ax = std::clamp<int>(u.x, t.x, t.x + std::max<int>(t.SizeX, 1) - 1);
  ay = std::clamp<int>(u.y, t.y, t.y + std::max<int>(t.SizeY, 1) - 1);
  return std::max(std::abs(ax - u.x), std::abs(ay - u.y));
}

void StrikePose(Unit& u) {
  SetAnimSlot(u, kSlotWork, kStrikeKind, 0);
  StartAnim(u, kSlotWork);
}

// A melee blow at the aim cell.
void Strike(Unit& u, Unit& t, int ax, int ay, int basic, int piercing) {
  uint8_t dir = StepDir(ax - u.x, ay - u.y);
  if (ax != u.x || ay != u.y) u.Facing = dir;
  StrikePose(u);
  MakeDamage(t, basic, piercing, AttackerOf(u));
}

// Fires a weapon: from the unit's launch point when it flies there, else
// placed at (px, py) in 1/128 cell with no speed. A mobile unit turns to the
// launch and plays its striking animation.
void Launch(Unit& u, int weapon, int32_t px, int32_t py, int speed, int tx, int ty, uint16_t target) {
  if (weapon == kNoWeapon) return;
  int facing = ShootAt(weapon, px, py, speed, u.NMask, u.OID, tx, ty, target);
  if (!u.Mobile) return;
  u.Facing = static_cast<uint8_t>(facing & 7);
  StrikePose(u);
}

int32_t LaunchX(const Unit& u) { return (u.x * 32 + u.ShotDX) * 4; }
int32_t LaunchY(const Unit& u) { return (u.y * 32 + u.ShotDY) * 4; }

void FireFrom(Unit& u, const MonsterType& type, int weapon, int tx, int ty, uint16_t target) {
  Launch(u, weapon, LaunchX(u), LaunchY(u), type.ShotSpeed, tx, ty, target);
}

// The magic entry of additional weapon k: its range and whether it flies.
// A weapon with no spell slot has no range of its own.
struct SpellUse {
  uint16_t range = 0;
  bool flies = false;
};
SpellUse SpellOf(const Unit& u, const MonsterType& type, int k) {
  if (k < 0 || k >= 12 || type.SpellSlot[k] == MonsterType::NoSpellSlot || u.Owner >= NumNations) return {};
  const MagicEntry& m = Nations[u.Owner].MagicControl[type.SpellSlot[k]];
  return {m.Range, (m.Flags & MagicEntry::Flying) != 0};
}

int MoreWeapon(const MonsterType& type, int k) { return k >= 0 && k < 12 ? type.MoreWeapons[k] : kNoWeapon; }

// Weapon k of the type at a unit or cell: flown from the unit, or its child
// weapon placed on the cell.
void FireMoreWeapon(Unit& u, const MonsterType& type, int k, bool flies, int tx, int ty, uint16_t target,
                    int directX, int directY) {
  int weapon = MoreWeapon(type, k);
  if (flies) {
    FireFrom(u, type, weapon, tx, ty, target);
  } else {
    const Weapon* w = WeaponAt(weapon);
    if (w) Launch(u, w->Child, tx * 128 + 64, ty * 128 + 64, 0, directX, directY, kNoUnit);
  }
}

// Ends the handler's own order, when it is still the running one.
void EndOrder(Unit& u, uint16_t slot) {
  if (u.LocalOrder == slot) DropRunningOrder(u);
}

void Chase(Unit& u, int x, int y) {
  if (u.Mobile && !u.HoldGround) GoTo(u, static_cast<uint8_t>(x), static_cast<uint8_t>(y));
}

// The fear of a reloading computer unit: a step away from the target.
void StepBack(Unit& u, int ax, int ay) {
  int sx = (ax > u.x) - (ax < u.x), sy = (ay > u.y) - (ay < u.y);
  const int tries[3][2] = {{u.x - sx, u.y - sy}, {u.x - sx, u.y}, {u.x, u.y - sy}};
  for (const auto& c : tries)
    if (OnMap(c[0], c[1]) && LMap[c[1] * kMapSide + c[0]] == 0) {
      GoTo(u, static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]));
      return;
    }
}

// Firing the main weapon at a cell, walking into range first.
void ShootCell(Unit& u, const MonsterType& type, int x, int y) {
  u.Engaged = true;
  int d = u.CellDistance(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
  u.EnemyDist = static_cast<uint16_t>(d);
  if (d >= type.Range || d <= type.DangerZone) {
    Chase(u, x, y);
    return;
  }
  if (u.Reload != 0) return;
  u.Reload = type.ShotReload;
  u.Sliding = false;
  FireFrom(u, type, u.WeaponRec, x, y, kNoUnit);
}

bool WallAt(int x, int y) { return OnMap(x, y) && FindWallCell(x, y) != nullptr; }

// The opening of the cell-shooting verbs; kNoOrder when refused.
uint16_t TakeShootOrder(Unit& u, int x, int y, int priority) {
  if (OpenVerb(u, priority) != VerbRoute::Ground) return kNoOrder;
  const MonsterType* type = u.Type();
  if (!OnMap(x, y) || !type || type->Range < 2 || !Armed(u)) return kNoOrder;
  if (!VerbAccepts(u, priority, VerbNeed::Attack)) return kNoOrder;
  uint16_t slot = NewOrder();
  if (slot == kNoOrder) return kNoOrder;
  OrderAt(slot).SetByte(kAtX, static_cast<uint8_t>(x));
  OrderAt(slot).SetByte(kAtY, static_cast<uint8_t>(y));
  return slot;
}

}  // namespace

bool CanAttack(const Unit* attacker, int oid) {
  const Unit* t = SlotUnit(oid);
  if (!attacker || !t || t->Aboard || Allied(*attacker, *t)) return false;
  const MonsterType* at = attacker->Type();
  uint8_t move = at ? at->MoveFlags : 0, fire = at ? at->FireFlags : 0;
  // The target's type lies in other records: read only when asked for.
  if (move & MonsterType::MF_LETTER_W) {
    if (t->IsShip) return true;
    const MonsterType* tt = t->Type();
    return tt && (tt->UnitFlags & MonsterType::UF_ONCOST);
  }
  if (t->Layer == 2) return fire & MonsterType::FF_LETTER_A;
  if (IsSubmarine(*t)) return move & MonsterType::MF_LETTER_U;
  if (t->IsShip) return move & MonsterType::MF_LETTER_S;
  return true;
}

// AttackObj past its cheap refusals. Out of line: most requests end before
// it, and they need not save the registers its body uses.
[[gnu::noinline]] void AttackObjPast(Unit& u, int oid, int priority) {
  if (!CanAttack(&u, oid)) return;
  if (RouteVerb(u, priority, ShipAttackObj, FlyAttackObj, oid, priority)) return;
  if (!VerbAccepts(u, priority, VerbNeed::Attack)) return;
  Unit* t = SlotUnit(oid);
  if (!t || t->Dead) return;
  int d = u.CellDistance(t->x, t->y);
  if (AttackTooFar(u, d, priority)) return;

  u.Engaged = true;
  if (!u.AttackMode) {
    ClearOrders(u);
    uint16_t slot = NewOrder();
    if (slot == kNoOrder) {
      plat::AssertReport("Or1", "Nation", 1143);
      return;
    }
    OrderAt(slot).SetWord(kAtTarget, static_cast<uint16_t>(oid));
    InstallOrder(u, slot, priority, VerbLink::Replace, OT_Attack, H_AttackObjLink);
    u.AttackMode = true;
  }
  // An attacking unit keeps its order, which follows the new target.
  u.EnemyID = static_cast<uint16_t>(oid);
  u.EnemySerial = t->Serial;
  u.EnemyDist = static_cast<uint16_t>(d);
  if (Crowd* crowd = CrowdAt(u.CrowdLink)) CrowdAddEnemy(*crowd, static_cast<uint16_t>(oid));
}

void AttackObjLink(Unit& u) {
  if (u.LocalOrder == kNoOrder) return;
  Unit* t = SlotUnit(u.EnemyID);
  const MonsterType* type = u.Type();
  if (!t || !Fightable(*t) || Allied(u, *t) || t->Serial != u.EnemySerial || !type) {
    FreeMotion(u);
    DropRunningOrder(u);
    u.Engaged = false;
    return;
  }
  u.Engaged = true;
  int ax, ay;
  int d = Aim(u, *t, ax, ay);
  u.EnemyDist = static_cast<uint16_t>(d);

  if (d < 2 && u.Mobile && u.Reload == 0) {
    Strike(u, *t, ax, ay, type->BasicDamage * u.DamageFactor >> 4, type->PiercingDamage * u.DamageFactor >> 4);
    PlayWarSound(t->x, t->y, static_cast<int16_t>(type->HitSound));
    u.Sliding = false;
    u.Reload = u.ReloadTime;
    return;
  }
  if (u.Reload != 0 && u.AIUnit && (type->SpecialFlags & MonsterType::SF_FEAR) && u.Mobile && !u.HoldGround) {
    StepBack(u, ax, ay);
    return;
  }
  if (d < type->Range && d > type->DangerZone) {
    if (Armed(u) && u.Reload == 0) {
      u.Sliding = false;
      u.Reload = type->ShotReload;
      FireFrom(u, *type, u.WeaponRec, t->x, t->y, t->OID);
    }
    return;
  }
  // Too far, or closer than the weapon can shoot: closer, into melee.
  if (u.Mobile && !u.HoldGround) LinePath(u, static_cast<uint8_t>(ax), static_cast<uint8_t>(ay));
}

void AttackWith(Unit& u, int oid, int k, int priority) {
  if (RouteVerb(u, priority, ShipAttackObj, FlyAttackObj, oid, priority)) return;
  const MonsterType* type = u.Type();
  if (!type || k < 0 || k >= type->NMoreWeapons || k >= 12) return;
  // An attacking unit takes a strike with another weapon at any priority.
  if (priority < u.OrderPrio && !u.AttackMode) return;
  if (!u.Ready || !(u.Mobile || Armed(u))) return;
  Unit* t = SlotUnit(oid);
  if (!t || !Fightable(*t) || Allied(u, *t)) return;
  uint16_t slot = NewOrder();
  if (slot == kNoOrder) return;
  OrderAt(slot).SetWord(kAtTarget, static_cast<uint16_t>(oid));
  OrderAt(slot).SetByte(kAtWithWeapon, static_cast<uint8_t>(k));
  InstallOrder(u, slot, priority, VerbLink::Push, OT_AttackWith, H_AttackWithLink);
}

void AttackWithLink(Unit& u) {
  if (u.LocalOrder == kNoOrder) return;
  const uint16_t slot = u.LocalOrder;
  const Order& o = OrderAt(slot);
  const int k = o.Byte(kAtWithWeapon);
  Unit* t = SlotUnit(o.Word(kAtTarget));
  const MonsterType* type = u.Type();
  u.Engaged = true;
  if (!t || !Fightable(*t) || Allied(u, *t) || !type) {
    FreeMotion(u);
    DropRunningOrder(u);
    u.Engaged = false;
    return;
  }
  int ax, ay;
  int d = Aim(u, *t, ax, ay);
  u.EnemyDist = static_cast<uint16_t>(d);
  const SpellUse m = SpellOf(u, *type, k);

  if (d < 2 && u.Mobile && u.Reload == 0) {
    Strike(u, *t, ax, ay, type->BasicDamage, type->PiercingDamage);
    u.Sliding = false;
    u.Reload = u.ReloadTime;
    return;
  }
  if (d < m.range && d > type->DangerZone) {
    // One strike at most: a unit still reloading loses its chance.
    if (Armed(u) && u.Reload == 0) {
      u.Sliding = false;
      u.Reload = u.ReloadTime;
      FireMoreWeapon(u, *type, k, m.flies, t->x, t->y, t->OID, kNoCell, kNoCell);
    }
    EndOrder(u, slot);
    return;
  }
  Chase(u, ax, ay);
}

void FireAt(Unit& u, int x, int y, int k, int priority) {
  if (OpenVerb(u, priority) != VerbRoute::Ground) return;
  const MonsterType* type = u.Type();
  if (!OnMap(x, y) || !type || k < 0 || k >= type->NMoreWeapons || k >= 12) return;
  if (!VerbAccepts(u, priority, VerbNeed::Attack)) return;
  uint16_t slot = NewOrder();
  if (slot == kNoOrder) return;
  Order& o = OrderAt(slot);
  o.SetByte(kAtX, static_cast<uint8_t>(x));
  o.SetByte(kAtY, static_cast<uint8_t>(y));
  o.SetByte(kAtFireWeapon, static_cast<uint8_t>(k));
  InstallOrder(u, slot, priority, VerbLink::Push, OT_FireAt, H_FireAtLink);
}

void FireAtLink(Unit& u) {
  if (u.LocalOrder == kNoOrder) return;
  const uint16_t slot = u.LocalOrder;
  const Order& o = OrderAt(slot);
  const int x = o.Byte(kAtX), y = o.Byte(kAtY), k = o.Byte(kAtFireWeapon);
  const MonsterType* type = u.Type();
  u.Engaged = true;
  // A target cell off the map (an order read back from a file) is given up.
  if (!type || !OnMap(x, y)) {
    DropRunningOrder(u);
    return;
  }
  int d = u.CellDistance(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
  u.EnemyDist = static_cast<uint16_t>(d);
  const SpellUse m = SpellOf(u, *type, k);
  if (d < m.range && d > type->DangerZone && k < type->NMoreWeapons) {
    u.Sliding = false;
    FireMoreWeapon(u, *type, k, m.flies, x, y, kNoUnit, x, y);
    EndOrder(u, slot);
    return;
  }
  Chase(u, x, y);
}

void AttackPoint(Unit& u, int x, int y, int priority) {
  uint16_t slot = TakeShootOrder(u, x, y, priority);
  if (slot != kNoOrder) InstallOrder(u, slot, priority, VerbLink::Replace, OT_AttackWith, H_AttackPointLink);
}

void ShootWall(Unit& u, int x, int y, int priority) {
  uint16_t slot = TakeShootOrder(u, x, y, priority);
  if (slot != kNoOrder) InstallOrder(u, slot, priority, VerbLink::Replace, OT_AttackWith, H_ShootWallLink);
}

void AttackPointLink(Unit& u) {
  if (u.LocalOrder == kNoOrder) return;
  const Order& o = OrderAt(u.LocalOrder);
  const int x = o.Byte(kAtX), y = o.Byte(kAtY);
  const MonsterType* type = u.Type();
  if (!type || !OnMap(x, y)) {
    u.Engaged = true;
    DropRunningOrder(u);
    return;
  }
  ShootCell(u, *type, x, y);
}

void ShootWallLink(Unit& u) {
  if (u.LocalOrder == kNoOrder) return;
  Order& o = OrderAt(u.LocalOrder);
  int x = o.Byte(kAtX), y = o.Byte(kAtY);
  u.Engaged = true;
  // A wall cell gone: the shooting moves along the wall, west, north, east
  // or south.
  if (!WallAt(x, y)) {
    const int around[4][2] = {{x - 1, y}, {x, y - 1}, {x + 1, y}, {x, y + 1}};
    for (const auto& c : around)
      if (WallAt(c[0], c[1])) {
        x = c[0];
        y = c[1];
        break;
      }
  }
  const MonsterType* type = u.Type();
  if (!WallAt(x, y) || !type) {
    ClearOrders(u);
    return;
  }
  o.SetByte(kAtX, static_cast<uint8_t>(x));
  o.SetByte(kAtY, static_cast<uint8_t>(y));
  ShootCell(u, *type, x, y);
}

void LaunchSpecial(Unit& u, int x, int y) {
  const MonsterType* type = u.Type();
  if (u.Reload != 0 || !type || !(type->SpecialFlags & MonsterType::SF_NUCLEAR) || !OnMap(x, y)) return;
  ClearOrders(u);
  uint16_t slot = NewOrder();
  if (slot == kNoOrder) return;
  Order& o = OrderAt(slot);
  o.SetByte(kAtX, static_cast<uint8_t>(x));
  o.SetByte(kAtY, static_cast<uint8_t>(y));
  o.SetWord(kAtCycles, 0);
  o.SetByte(kAtFired, 0);
  InstallOrder(u, slot, PrioSpecial, VerbLink::Replace, OT_LaunchSpecial, H_LaunchSpecialLink);
  SetAnimSlot(u, kSlotWalk, kLaunchKind, 0);
  StartAnim(u, kSlotWalk);
}

void LaunchSpecialLink(Unit& u) {
  if (u.LocalOrder == kNoOrder) return;
  Order& o = OrderAt(u.LocalOrder);
  const uint16_t cycles = o.Word(kAtCycles);
  o.SetWord(kAtCycles, static_cast<uint16_t>(cycles + 1));
  // The launch animation plays a frame per 16 cycles; the missile leaves in
  // the cycle after its last frame. The unit step puts the frame back to 0
  // at every cycle's end, so the frame reached is the one the count gave in
  // the cycle before, not the unit's AnimFrame; and it has made the standing
  // animation current by then, so the frames are the launch animation's.
  if (o.Byte(kAtFired) == 0) {
    const int reached = cycles == 0 ? 0 : (cycles - 1) / kLaunchCyclesPerFrame;
    if (reached < SlotAnimFrames(u, kSlotWalk) - 1)
      u.AnimFrame = static_cast<uint8_t>(cycles / kLaunchCyclesPerFrame);
    else
      o.SetByte(kAtFired, 1);
    return;
  }
  MonsterType* type = u.Type();
  if (!type) {
    ClearOrders(u);
    return;
  }
  const int tx = o.Byte(kAtX), ty = o.Byte(kAtY);
  CastSpell(kFlashSpell, u.NNum, u.x + 1, u.y + 1, kNoUnit);
  // The missile flies further than the type shoots; the type keeps its own
  // range afterwards.
  const uint16_t range = type->Range;
  type->Range = kSpecialRange;
  ShootAt(u.WeaponRec, LaunchX(u), LaunchY(u), type->ShotSpeed, u.NMask, u.OID, tx, ty, u.OID);
  if (LastShot != -1) TrackShot(LastShot);
  type->Range = range;
  ClearOrders(u);
  SetAnimSlot(u, kSlotStand, 0, 0);
  StartAnim(u, kSlotStand);
  u.Reload = kSpecialReload;
}
