// The combat verbs and their handlers: a unit or building attacks a unit
// with its main weapon or in melee, strikes once with one of its type's
// additional weapons, fires one of them at a cell, keeps shooting at a cell
// or a wall, or launches its special missile.
//
// Players give these orders at priority 16; the target search attacks at 6,
// a struck unit strikes back at 1 and allies called for help answer at 0.
// Every verb refuses silently and leaves the unit as it was.
#pragma once

#include <cstdint>

#include "descriptions/nation_file.h"  // HELP_REQUEST_RADIUS
#include "units/orders.h"             // the priorities
#include "units/unit.h"

// Furthest a unit chases a target that no player ordered it to attack.
constexpr int ChaseLimit = 50;
// A priority from which a request for a farther target still switches an
// attacking unit to it.
constexpr int kPrioSwitchFarther = 8;

// The distance rule of a ground unit's attack on a target d cells away:
// the nearer target stays; helpers come only from close by; only a player
// sends a unit beyond the chase limit.
inline bool AttackTooFar(const Unit& u, int d, int priority) {
  return (u.AttackMode && d > u.EnemyDist && priority < kPrioSwitchFarther) ||
         (priority == PrioHelp && d > HELP_REQUEST_RADIUS) || (priority < PrioPlayer && d > ChaseLimit);
}

// Whether the attacker may attack unit oid at all: a live slot, no shared
// alliance bit, and the weapon letters the target asks for (W only ships
// and [ONCOST] types, A aircraft, U the nation's submarine, S ships).
bool CanAttack(const Unit* attacker, int oid);

// AttackObj past its cheap refusals; only AttackObj and AttackObjAt call it.
void AttackObjPast(Unit& u, int oid, int priority);
// Up to the hold limit opening the verb changes nothing and every test of
// the request is free of effects, so the cheap ones come first, in the
// caller (most requests are the searches', the calls for help and the
// squads', and most end here, before the types are read): below the unit's
// order priority every route refuses it, and a unit on the ground a target
// too far. distance() gives the target's distance, or -1 for no target.
template <class Distance>
inline bool AttackRefusedEarly(const Unit& u, int priority, Distance distance) {
  if (priority > kPrioHoldLimit) return false;
  if (priority < u.OrderPrio) return true;
  if (u.IsShip || u.Layer == 2) return false;
  const int d = distance();
  return d < 0 || AttackTooFar(u, d, priority);
}
// Attacks unit oid with the main weapon or in melee. A unit already
// attacking only switches its target (keeping its order); otherwise every
// order is replaced. Ships and aircraft go to their own verbs.
inline void AttackObj(Unit& u, int oid, int priority) {
  const auto distance = [&] {
    const Unit* t = oid >= 0 && oid < kMaxUnits ? UnitTable[oid] : nullptr;
    return t ? u.CellDistance(t->x, t->y) : -1;
  };
  if (!AttackRefusedEarly(u, priority, distance)) AttackObjPast(u, oid, priority);
}
// AttackObj for a caller that has measured the target already: d is
// u.CellDistance to the unit in slot oid, which holds one.
inline void AttackObjAt(Unit& u, int oid, int d, int priority) {
  if (!AttackRefusedEarly(u, priority, [d] { return d; })) AttackObjPast(u, oid, priority);
}
// Strikes unit oid once with additional weapon k; the order goes in front.
void AttackWith(Unit& u, int oid, int k, int priority);
// Fires additional weapon k once at cell (x, y); the order goes in front.
void FireAt(Unit& u, int x, int y, int k, int priority);
// Keeps firing the main weapon at cell (x, y), or at the wall there.
void AttackPoint(Unit& u, int x, int y, int priority);
void ShootWall(Unit& u, int x, int y, int priority);
// Launches the special missile of a [NUCLEAR] type at cell (x, y).
void LaunchSpecial(Unit& u, int x, int y);

void AttackObjLink(Unit& u);
void AttackWithLink(Unit& u);
void FireAtLink(Unit& u);
void AttackPointLink(Unit& u);
void ShootWallLink(Unit& u);
void LaunchSpecialLink(Unit& u);
