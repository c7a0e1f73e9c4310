// Placeholders for work of this subsystem that is not built yet: the
// consistency checks, and the calls of the unit step and the handler table
// into the orders, searches and motion programs still to come.
#pragma once

#include <cstdint>
#include <vector>

#include "units/nation.h"

struct Unit;

// ---- Consistency checks ----
struct GuardArea;
// Registers a memory area that must not change after loading; returns its
// registry entry (none until the registry is built).
GuardArea* GuardMemory(const void* area, int bytes);

// ---- Motion programs ----
// Runs the unit's program until an opcode ends its cycle.
void ExecuteMotion(Unit& u);

// ---- Target search and walls ----
void SearchVictim(Unit& u);
void SeekWallNear(Unit& u);

// ---- Motion-program writers ----
// The block being written and the write position in it.
struct MotionWriter {
  uint16_t block = 0xFFFF;
  int32_t pos = 0;
};
extern MotionWriter MotionBuf;
void EmitRoom(int n);
void EmitStep(int dx, int dy);
void EmitAnim(int kind, int slot, int subKind);
void EmitStart(int slot);
void EmitDir(int dir);
void EmitEnd();

// ---- Move asks ----
void MakeAsk(uint16_t oid, uint8_t x, uint8_t y, int dx, int dy);
// The direction of a step, by (dx + 1) * 3 + (dy + 1), and the step of each
// direction.
extern const uint8_t DirTable[9];
extern const int8_t StepDX[8], StepDY[8];

// ---- Building and repair ----
bool BuildOrRepair(Unit& u, uint16_t building, int priority);

// ---- Test support: which units the placeholders above were called for ----
namespace pending_units {
extern std::vector<uint16_t> Motions, Searches, WallSeeks;  // OIDs, in call order
}  // namespace pending_units
// ---- Unit step, move asks, deferred orders ----
void ClearAsks();
void MoveUnits();

// ---- Formation group, walls, rally points ----
void UpdateFormGroup();
void ProcessWalls();
void LoadWallInfo(const char* file);
void ClearRallyMarkers();
void AddRallyMarker(uint8_t x, uint8_t y);

// ---- Buildings, resources, graphics ----
extern uint8_t PlacingObject;
void LoadNatureResources(const char* file);

// ---- Order handlers not built yet ----
void BuilderLink(Unit& u);
void ProductionLink(Unit& u);
void FormMoveLink(Unit& u);
void AttackObjLink(Unit& u);
void AttackWithLink(Unit& u);
void FireAtLink(Unit& u);
void StepAsideLink(Unit& u);
void HarvestLink(Unit& u);
void SeaBuildLink(Unit& u);
void OilHarvestLink(Unit& u);
void TeleportLink(Unit& u);
void UpgradeLink(Unit& u);
void BuildWallLink(Unit& u);
void DestroyWallLink(Unit& u);
void AttackPointLink(Unit& u);
void ShootWallLink(Unit& u);
void LaunchSpecialLink(Unit& u);
