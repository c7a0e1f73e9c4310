// Opening and closing unit slots: creation of ground units, the set-up that
// every creator shares, death and erasure. Creation and death keep the map
// layers, the nation's counters, KindCount and the pools consistent: what
// one takes, the other gives back.
#pragma once

#include <cstdint>

struct MonsterType;
struct Nation;
struct Unit;

// 0xFFFF at the start of every CreateUnit, then the new unit's OID.
extern uint16_t NewUnitID;

// Puts a new ground unit of the nation's type on cell (x, y); 1 when one was
// made (NewUnitID holds it), 0 otherwise with nothing changed. Water and
// flying types go to the ship and aircraft creators. A building type is made
// complete on its SizeX by SizeX square.
int CreateUnit(Nation& nation, int x, int y, int typeIndex);

// The per-unit counters and type flags every creator sets, and a change of
// type repeats; draws a new Serial.
void InitUnit(Unit& u, const MonsterType& type);

// Kills the unit: sound, orders freed, counters, passengers, a building's
// debris, a ground unit's corpse. Nothing for a unit already dead or whose
// slot is free.
void Die(Unit& u);

// Removes the unit at once, without sound, explosions or corpse (the map
// editor's repaint). Nothing for a unit already dead or whose slot is free.
void EraseUnit(Unit& u);

// Gives back what the unit holds: its cargo list, its waypoints and path
// target, its orders and its motion program.
void FreeUnitData(Unit& u);

// Empties the unit table when a new map comes (a new game, a load, a
// network start): what every unit holds goes back, the order and block
// pools and the deferred ring start afresh, and KindCount, the nations'
// unit and farm counts and the formation group are zeroed. Nothing of an
// earlier game stays, and every machine starts the next from the same state.
void ClearUnitTable();

// ---- Shared by every creator ----
// The fields a unit takes from its type (flags, sizes, life, weapon); a
// change of type repeats them. A type's zero size becomes 1.
void CopyTypeFields(Unit& u, MonsterType& type);
// The standing start that creation and a change of type give a unit, once
// its type is set: the animation slots emptied and slot 0's standing
// animation (kind 0) started, OrderPrio 0, AnimTick 0, AnimSpeed 10,
// Countdown 0, no slide, IdleTicks 100, not dead.
void StartStanding(Unit& u);
// The common set-up of a new unit in a slot just opened, as unit typeIndex
// of the nation on cell (x, y): NewUnitID, the birth sound, KindCount,
// InitUnit, the type's fields, a random Facing, animation slot 0 started, no
// orders. The layer, the map and the computer-nation marks are the caller's.
void OpenUnit(Unit& u, Nation& nation, MonsterType& type, int typeIndex, int x, int y);
// The lowest free slot, or -1 when all are taken.
int LowestFreeSlot();
// Takes the free slot: its record reset to the zeroed record (nothing of its
// last occupant survives), its UnitTable entry set, MaxObj raised over it.
Unit& OpenSlot(int slot);
// Side of the square a unit holds on the ground: a building's SizeX, one
// cell for any other unit.
int GroundSide(const Unit& u);
// Whether a unit of that side fits on the ground at (x, y): every cell on
// the map, free in UnitMap and LLock.
bool GroundFree(int x, int y, int side);
// Puts the unit on its ground cells: LLock (counted in CellLocks) and
// UnitMap; a building also blocks LMap, WLock and WMap.
void LockGround(Unit& u);
