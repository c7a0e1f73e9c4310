// Placeholders for work of this subsystem that is not built yet.
#include "airsea/pending.h"

#include "engine/pending.h"
#include "units/pending.h"

uint8_t FlyerShadowMode = 0;
void ClearAirMap() { pending::Call("ClearAirMap"); }
void ProcessFlyObject(Unit* unit) { pending::Call("ProcessFlyObject", std::to_string(unit->OID)); }
void MarkAirMap() { pending::Call("MarkAirMap"); }
void AssignSeekers() { pending::Call("AssignSeekers"); }

void ProcessShip(Unit* unit) { pending::Call("ProcessShip", std::to_string(unit->OID)); }
void MoveShips() { pending::Call("MoveShips"); }

void InitWeapons() { pending::Call("InitWeapons"); }
void FreeShotPool() { pending::Call("FreeShotPool"); }
void InterceptShots() { pending::Call("InterceptShots"); }
void RunSpells() { pending::Call("RunSpells"); }
