// Placeholders for work of this subsystem that is not built yet.
#include "airsea/pending.h"

#include <string>

#include "engine/pending.h"
#include "units/pending.h"
#include "units/unit.h"

namespace pending_airsea {
std::vector<Created> Creations;
}  // namespace pending_airsea

namespace {
int NationNumber(const Nation& n) {
  for (int i = 0; i < 8; i++)
    if (&Nations[i] == &n) return i;
  return -1;
}
}  // namespace

using pending::Args;

bool CreateShip(Nation& nation, int x, int y, int typeIndex) {
  if (pending::Recording) pending_airsea::Creations.push_back({'S', NationNumber(nation), x, y, typeIndex});
  return false;
}

void ShipAttackObj(Unit& u, int oid, int priority) { pending::Call("ShipAttackObj", Args({u.OID, oid, priority})); }

void ShipMoveTo(Unit& u, int x, int y, int priority) {
  pending::Call("ShipMoveTo", Args({u.OID, x, y, priority}));
}

void ShipStepAside(Unit& u, uint8_t dir) {
  if (pending::Recording) pending::Call("ShipStepAside", std::to_string(u.OID) + "," + std::to_string(dir));
}

void GoOnBoardLink(Unit&) {}
void UnloadLink(Unit&) {}
void ShipMoveLink(Unit&) {}
void ShipAttackObjLink(Unit&) {}
void ShipStepAsideLink(Unit&) {}

bool GoOnBoard(Unit& u, int transport, int p) { return pending::Call("GoOnBoard", Args({u.OID, transport, p})) != 0; }
bool UnloadAt(Unit& u, int x, int y) { return pending::Call("UnloadAt", Args({u.OID, x, y})) != 0; }
