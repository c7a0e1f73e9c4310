// Ships: their creation on the water grid and their three orders, a move
// to an anchor, an attack on a unit and a step aside for a ship that is
// blocked by them. The ground verbs hand ships to these (CreateUnit,
// MoveTo, AttackObj, AttackWith); the handlers run from the ship step.
#pragma once

#include <cstdint>

struct Nation;
struct Unit;

// Puts a ship of the nation's type on the anchor (x & 254, y & 254); true
// when one was made (NewUnitID holds it), false with nothing changed when
// the anchor is off the map, taken or locked, the type is unknown or the
// table is full.
bool CreateShip(Nation& nation, int x, int y, int typeIndex);

// Order 2 to the nearest free anchor of (x, y), brought onto the map (29
// rings of the two-cell grid are searched when the goal itself is
// blocked); replaces every order. A goal on the ship's own anchor ends a
// finished move instead.
void ShipMoveTo(Unit& u, int x, int y, int priority);
void ShipMoveLink(Unit& u);

// Order 3 against unit oid, replacing every order; the orders are cleared
// already when a missing, dead or allied target refuses the request.
void ShipAttackObj(Unit& u, int oid, int priority);
void ShipAttackObjLink(Unit& u);

// Order 77 in front of the orders of a ship that has idled three cycles or
// more (dir: the asker's facing, kept in the order); one call of its
// handler asks one grid step away, ahead when free, else sideways.
void ShipStepAside(Unit& u, uint8_t dir);
void ShipStepAsideLink(Unit& u);

// The nearest anchor on the map with WMap 0 around the even goal (gx, gy),
// ring by ring up to 29 (each ring top, right, bottom, left); false with
// the goal unchanged when there is none.
bool NearestFreeAnchor(int& gx, int& gy);
