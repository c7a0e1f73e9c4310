// Stand-ins for work of this subsystem that is not built yet.
#pragma once

struct Unit;

// ---- Smoke, 1/128 cell positions ----
void SpawnSmoke(int x, int y);

// ---- Order handlers of aircraft, ships and transports ----
void FlyMoveLink(Unit& u);
void FlyAttackObjLink(Unit& u);
void GoOnBoardLink(Unit& u);
void UnloadLink(Unit& u);
void ShipMoveLink(Unit& u);
void ShipAttackObjLink(Unit& u);
void ShipStepAsideLink(Unit& u);
void FlySeekLink(Unit& u);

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
