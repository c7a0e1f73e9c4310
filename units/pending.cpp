// Placeholders for work of this subsystem that is not built yet.
#include "units/pending.h"

#include "engine/pending.h"

Unit* UnitTable[kMaxUnits] = {};
uint16_t MaxObj = 0;
int MyUnitCount = 0, OtherUnitCount = 0;
void CountUnits() { pending::Call("CountUnits"); }

void ProcessUnit(Unit* unit) { pending::Call("ProcessUnit", std::to_string(unit->OID)); }
void ClearAsks() { pending::Call("ClearAsks"); }
void MoveUnits() { pending::Call("MoveUnits"); }
void ResetDeferRing() { pending::Call("ResetDeferRing"); }
void RunDeferredOrders() { pending::Call("RunDeferredOrders"); }

void UpdateFormGroup() { pending::Call("UpdateFormGroup"); }
void ProcessWalls() { pending::Call("ProcessWalls"); }
void LoadWallInfo(const char* file) { pending::Call("LoadWallInfo", file); }
void ClearRallyMarkers() { pending::Call("ClearRallyMarkers"); }
void AddRallyMarker(uint8_t x, uint8_t y) {
  pending::Call("AddRallyMarker", std::to_string(x) + "," + std::to_string(y));
}

uint8_t PlacingObject = 0;
void LoadNatureResources(const char* file) { pending::Call("LoadNatureResources", file); }
void LoadMonsterSprites(const char* file) { pending::Call("LoadMonsterSprites", file); }
