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

// ---- The attack verb of ships ----
void ShipAttackObj(Unit& u, int oid, int priority);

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


// ---- Order handlers of aircraft, ships and transports ----
void GoOnBoardLink(Unit& u);
void UnloadLink(Unit& u);
void ShipMoveLink(Unit& u);
void ShipAttackObjLink(Unit& u);
void ShipStepAsideLink(Unit& u);



// ---- Verbs of flyers and transports (the command executor's calls) ----
bool GoOnBoard(Unit& u, int transport, int priority);
bool UnloadAt(Unit& u, int x, int y);

