// Placeholders for air, sea, weapon and spell work that is not built yet.
#pragma once

#include <cstdint>

struct Unit;

// ---- Flying units ----
extern uint8_t FlyerShadowMode;
void ClearAirMap();
void ProcessFlyObject(Unit* unit);
void MarkAirMap();
void AssignSeekers();

// ---- Ships ----
void ProcessShip(Unit* unit);
void MoveShips();

// ---- Weapons, projectiles, tracked missiles, spells ----
void InitWeapons();
void FreeShotPool();
void InterceptShots();
void RunSpells();
