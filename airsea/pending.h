// Placeholders for work of this subsystem that is not built yet: ships'
// creation, orders and stepping aside, and transports.
#pragma once

#include <cstdint>
#include <vector>

struct Nation;
struct Unit;

// The ship creator; true when a unit was made.
bool CreateShip(Nation& nation, int x, int y, int typeIndex);

// The move and attack verbs of ships.
void ShipMoveTo(Unit& u, int x, int y, int priority);
void ShipAttackObj(Unit& u, int oid, int priority);

// Asks a ship blocking another's way to step aside (dir: the asker's facing).
void ShipStepAside(Unit& u, uint8_t dir);

// ---- Order handlers of ships and transports ----
void GoOnBoardLink(Unit& u);
void UnloadLink(Unit& u);
void ShipMoveLink(Unit& u);
void ShipAttackObjLink(Unit& u);
void ShipStepAsideLink(Unit& u);

// ---- Verbs of transports (the command executor's calls) ----
bool GoOnBoard(Unit& u, int transport, int priority);
bool UnloadAt(Unit& u, int x, int y);

// ---- Test support: what the placeholders were asked ----
namespace pending_airsea {
struct Created {
  char kind;  // 'S' ship
  int nation, x, y, typeIndex;
};
extern std::vector<Created> Creations;
}  // namespace pending_airsea
