// Placeholders for work of this subsystem that is not built yet: the ship
// creator and the spells.
#pragma once

#include <cstdint>
#include <vector>

struct Nation;
struct Unit;

// The ship creator; true when a unit was made.
bool CreateShip(Nation& nation, int x, int y, int typeIndex);


// The move verb of ships.
void ShipMoveTo(Unit& u, int x, int y, int priority);

// ---- Spells ----
// Casts spell `type` at cell (x, y) for the caster (an OID, 0xFFFF none).
void CastSpell(int type, int nation, int x, int y, uint16_t caster);
// Ends every running spell (all 64 slots inactive).
void ClearSpellEffects();

// ---- Test support: what the placeholders were asked ----
namespace pending_airsea {
struct Created {
  char kind;  // 'S' ship
  int nation, x, y, typeIndex;
};
extern std::vector<Created> Creations;
}  // namespace pending_airsea
// Placeholders for air, sea, weapon and spell work that is not built yet.
#pragma once

#include <cstdint>
#include <vector>

struct Unit;

// ---- Ships ----
// Asks a ship blocking another's way to step aside (dir: the asker's facing).
void ShipStepAside(Unit& u, uint8_t dir);

void RunSpells();

// ---- Order handlers of aircraft, ships and transports ----
void GoOnBoardLink(Unit& u);
void UnloadLink(Unit& u);
void ShipMoveLink(Unit& u);
void ShipAttackObjLink(Unit& u);
void ShipStepAsideLink(Unit& u);

// ---- Per-tick spell handlers, called with the spell effect's slot ----
void ProcessFireRing(int slot);
void ProcessFireRain(int slot);
void ProcessGlassRain(int slot);
void ProcessBoostRing(int slot);
void ProcessWeakenRing(int slot);
void ProcessFireShield(int slot);
void ProcessFarSight(int slot);
void ProcessLiftRing(int slot);
void ProcessNuclearBlast(int slot);
void ProcessFlashRing(int slot);


// ---- Verbs of flyers and transports (the command executor's calls) ----
bool GoOnBoard(Unit& u, int transport, int priority);
bool UnloadAt(Unit& u, int x, int y);

