// Placeholders for work of this subsystem that is not built yet.
#include "airsea/pending.h"

void SpawnSmoke(int, int) {}

void FlyMoveLink(Unit&) {}
void FlyAttackObjLink(Unit&) {}
void GoOnBoardLink(Unit&) {}
void UnloadLink(Unit&) {}
void ShipMoveLink(Unit&) {}
void ShipAttackObjLink(Unit&) {}
void ShipStepAsideLink(Unit&) {}
void FlySeekLink(Unit&) {}

void ProcessFireRing(int) {}
void ProcessFireRain(int) {}
void ProcessGlassRain(int) {}
void ProcessBoostRing(int) {}
void ProcessWeakenRing(int) {}
void ProcessFireShield(int) {}
void ProcessFarSight(int) {}
void ProcessLiftRing(int) {}
void ProcessNuclearBlast(int) {}
void ProcessFlashRing(int) {}
