// Placeholders for unit work that is not built yet.
#pragma once

#include <cstdint>

// ---- Unit record and unit table (only what the game tick reads) ----
struct Unit {
  uint16_t OID = 0;
  uint8_t Selected : 1 = 0;
  uint8_t DestX = 0, DestY = 0;
  uint8_t NNum = 0;
};
constexpr int kMaxUnits = 8192;
extern Unit* UnitTable[kMaxUnits];
extern uint16_t MaxObj;
extern int MyUnitCount, OtherUnitCount;
void CountUnits();

// ---- Unit step, move asks, deferred orders ----
void ProcessUnit(Unit* unit);
void ClearAsks();
void MoveUnits();
void ResetDeferRing();
void RunDeferredOrders();

// ---- Formation group, walls, rally points ----
void UpdateFormGroup();
void ProcessWalls();
void LoadWallInfo(const char* file);
void ClearRallyMarkers();
void AddRallyMarker(uint8_t x, uint8_t y);

// ---- Buildings, resources, graphics ----
extern uint8_t PlacingObject;
void LoadNatureResources(const char* file);
void LoadMonsterSprites(const char* file);
