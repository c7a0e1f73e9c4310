// Placeholders for work of this subsystem that is not built yet: the
// consistency checks, and the calls of the unit step and the handler table
// into the orders and searches still to come.
#pragma once

#include <cstdint>
#include <vector>

#include "units/nation.h"

struct Unit;

// ---- Walls ----
void SeekWallNear(Unit& u);

// ---- Test support: what the placeholders above were asked ----
namespace pending_units {
extern std::vector<uint16_t> WallSeeks;  // OIDs, in call order
struct WallHit {
  int x, y, damage;
};
extern std::vector<WallHit> WallHits;
}  // namespace pending_units
// ---- Formation group, walls, rally points ----
void ProcessWalls();
void LoadWallInfo(const char* file);
void ClearRallyMarkers();
void AddRallyMarker(uint8_t x, uint8_t y);
// The rally markers on the minimap.
void DrawRallyMarkersMini();

// ---- Order handlers not built yet ----
void SeaBuildLink(Unit& u);
void OilHarvestLink(Unit& u);
void TeleportLink(Unit& u);
void UpgradeLink(Unit& u);
void BuildWallLink(Unit& u);
void DestroyWallLink(Unit& u);

// ---- The oil spots ----
class DigestWriter;
void DigestOilSpotState(DigestWriter& w);
// Oil left in the spot of each 2x2 block, (y / 2) * 128 + x / 2; 0 none.
extern uint16_t ResMap[128 * 128];

void DrawOilSpots();


// ---- Rally markers ----
void DrawRallyMarkers();

// ---- Walls ----
struct WallSet {
  int32_t Count = 0;
  uint8_t Nation = 0, Kind = 0;
};
// The wall set of each cell, y * 256 + x; 0xFFFF none.
extern uint16_t WallSetMap[256 * 256];
// The wall table, in use while its capacity is not 0.
extern WallSet* WallSystem;
extern int32_t WallCapacity;
// The wall tool: the wall being drawn and whether the tool takes the clicks.
extern WallSet WallDrag;
extern uint8_t WallToolArmed;
// Arms the wall tool: the next clicks draw a wall.
void ArmWallTool();
void DragWall(int x, int y);
void DrawWallSet(WallSet& set);
// Whether a wall may stand on a tile; damage to the wall cell at (x, y).
bool IsWallGround(int tile);
void DamageWall(int x, int y, int damage);

// ---- Verbs of the orders still to come (the command executor's calls) ----
// Research.
void StartUpgrade(Unit& u, int upgrade);
// Oil and rally points.
bool OrderOilHarvest(Unit& u, int platform, int priority);
// A ship worker's build or repair of a sea building.
bool OrderSeaBuild(Unit& u, int building, int priority);
// A unit sent to (x, y) by a building's rally point: a worker harvests a
// resource there, any unit but a building walks.
void SetDestination(Unit& u, int x, int y);
// Walls: the entries of WallSystem; a new set from a wall command's kind,
// owner and cells (x, y pairs), giving its index; the two wall orders.
int WallSystemSize();
int CreateWallSet(int kind, int nation, int count, const uint8_t* cellsXY);
bool BuildWall(Unit& u, int set, int priority);
bool DestroyWall(Unit& u, int set, int priority);
