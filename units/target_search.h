// How a ground unit finds enemies by itself, and what a hit does: armour,
// the call to the victim's allies and city, the alarm, the counter-attack
// and death.
#pragma once

#include <cstdint>

#include "units/unit.h"  // kNoUnit

// Every tick of a unit that may search: the nearest foreign unit within the
// unit's range in its own 4 by 4 block, else in a few random blocks around,
// is attacked at priority 6. Nothing for a fleeing unit.
void SearchVictim(Unit& u);

// The unit of block (bx, by) nearest to cell (x, y), at a distance below
// range (and below 500), that shares no bit with mask; 0xFFFF none. The
// ground scan reads UnitMap column by column, the air scan the block's
// flyer-grid entries.
uint16_t ScanBlockGround(int bx, int by, int x, int y, int range, uint8_t mask);
uint16_t ScanBlockAir(int bx, int by, int x, int y, int range, uint8_t mask);

// Bit i set for each of the 16 cells of UnitMap from `cells` on that holds
// an entry (a number of no unit too: the caller looks it up).
uint32_t TakenCells(const uint16_t* cells);

// Who dealt a hit: a unit by slot and serial (the hit may land after the
// shooter is gone and its slot reused), or nobody (spells, fire).
struct Attacker {
  uint16_t oid = kNoUnit;
  uint16_t serial = 0;
};
inline Attacker AttackerOf(const Unit& u) { return {u.OID, u.Serial}; }

// The one place hit points are lost: basic damage less the victim's armour
// (and a tick-phase share of the rest), plus piercing damage. Calls the
// victim's allies and city, sounds the alarm, makes the victim strike back
// or die. An attacker whose slot no longer holds it counts as gone: nobody
// is called against the slot's new occupant.
void MakeDamage(Unit& v, int basic, int piercing, Attacker attacker = {});
// Shown every hit, as MakeDamage is given it, before it is dealt; null in
// play. The tests of the code that deals damage watch through it.
extern void (*DamageProbe)(const Unit& v, int basic, int piercing, Attacker attacker);

// Asks every allied unit within 6 cells of the victim (the victim too) to
// attack attackerOID at priority 0.
void AlertAllies(Unit& v, uint16_t attackerOID);
