// Placeholders for work of this subsystem that is not built yet: the
// consistency checks, and the calls of the unit step and the handler table
// into the orders and searches still to come.
#pragma once

#include <cstdint>
#include <vector>

#include "units/nation.h"

struct Unit;

// ---- Target search and walls ----
void SearchVictim(Unit& u);
// Damage dealt to a unit (an attacker, or none).
void MakeDamage(Unit& victim, int basic, int piercing, Unit* attacker);

// ---- Test support: which units the placeholders above were called for ----
namespace pending_units {
extern std::vector<uint16_t> Searches;  // OIDs, in call order
}  // namespace pending_units
// ---- Resources, graphics ----
void LoadNatureResources(const char* file);

// ---- Order handlers not built yet ----
void AttackObjLink(Unit& u);
void AttackWithLink(Unit& u);
void FireAtLink(Unit& u);
void HarvestLink(Unit& u);
void SeaBuildLink(Unit& u);
void OilHarvestLink(Unit& u);
void UpgradeLink(Unit& u);
void AttackPointLink(Unit& u);
void ShootWallLink(Unit& u);
void LaunchSpecialLink(Unit& u);

// ---- Resources (nation by resource kind) and the oil spots ----
class DigestWriter;
// The stocks, bonuses, oil spots and resource corners into the state digest.
void DigestStockState(DigestWriter& w);
extern int32_t ResStock[8][8];
extern int32_t ResBonus[8][8];
// Oil left in the spot of each 2x2 block, (y / 2) * 128 + x / 2; 0 none.
extern uint16_t ResMap[128 * 128];
// The resource corners of the whole map, and of one retiled cell.
void BuildResourceCorners();
void RetileCornersAt(int x, int y);

// Whether the nation holds at least the amount of the resource kind; an
// empty cost slot (kind 255) always does.
bool HaveResource(uint8_t nation, uint8_t kind, uint16_t amount);

// The resource corners: vertex (x, y) is the top-left corner of cell (x, y).
extern uint8_t CornerKind[256 * 256];
extern uint8_t CornerAmount[256 * 256];
// The kind of the first corner of the cell that still holds something; 0 none.
uint8_t GetResourceCornerAt(int x, int y);
void DrawResourcePanel();
void DrawOilSpots();


// ---- Verbs of the orders still to come (the command executor's calls) ----
// Combat.
void AttackObj(Unit& u, int oid, int priority);
void AttackWith(Unit& u, int oid, int k, int priority);
void FireAt(Unit& u, int x, int y, int k, int priority);
void AttackPoint(Unit& u, int x, int y, int priority);
void ShootWall(Unit& u, int x, int y, int priority);
void LaunchSpecial(Unit& u, int x, int y);
// Research.
void StartUpgrade(Unit& u, int upgrade);
// Harvesting and rally points.
bool OrderHarvest(Unit& u, int x, int y, int kind, int priority);
bool OrderOilHarvest(Unit& u, int platform, int priority);
// A ship worker's build or repair of a sea building.
bool OrderSeaBuild(Unit& u, int building, int priority);
// A unit sent to (x, y) by a building's rally point: a worker harvests a
// resource there, any unit but a building walks.
void WorkerRightClick(Unit& u, int x, int y);
