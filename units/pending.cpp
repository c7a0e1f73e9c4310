// Placeholders for work of this subsystem that is not built yet.
#include "units/pending.h"

uint16_t MaxObj;
int32_t ResStock[8][8];
int32_t ResBonus[8][8];
uint16_t ResMap[128 * 128];
uint8_t PlacingObject;

void ClearUnitTable() { MaxObj = 0; }
bool UnitInSlot(int, UnitSlotView&) { return false; }
void EraseUnit(int) {}

const MonsterType* NationType(int, int) { return nullptr; }
int32_t NationFarms(int) { return 0; }
void AddNationFarm(int) {}

int CreateUnit(int, int, int, int) { return 0; }
int CreateBuilding(int, int, int, int) { return -1; }
void FinishBuilding(int) {}

void BuildResourceCorners() {}
void RetileCornersAt(int, int) {}

bool IsWallGround(int) { return true; }
void DamageWall(int, int, int) {}
