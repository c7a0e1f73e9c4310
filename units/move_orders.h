// The movement verbs and their handlers: a move to a cell, a patrol back
// and forth between two cells, and the idle order of units set to work on
// their own, which repair damaged buildings nearby or drift back home.
#pragma once

#include <cstdint>

struct Unit;

// Sends the unit to (x, y), replacing every order. The cell is brought onto
// the map; a blocked cell gives way to the nearest free one ring by ring.
// Ships and aircraft go to their own move verbs.
void MoveTo(Unit& u, int x, int y, int priority);
// The handler of a move order.
void MoveLink(Unit& u);

// Walks the unit from where it stands to (x2, y2), then back to (x1, y1),
// and so on; the order goes in front of the unit's orders. Every leg after
// the first runs at priority 0.
void Patrol(Unit& u, int x1, int y1, int x2, int y2, int priority);
void PatrolLink(Unit& u);

// The idle order of an AutoWork unit that can repair: its current cell is
// its home.
void Wander(Unit& u);
void WanderLink(Unit& u);
