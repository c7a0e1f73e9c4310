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
// Who dealt a hit: a unit by slot and serial, or nobody.
struct Attacker {
  uint16_t oid = 0xFFFF;
  uint16_t serial = 0;
};
// Damage to a unit (armour, the call to allies, the counter-attack, death);
// does nothing until combat is built.
void MakeDamage(Unit& v, int basic, int piercing, Attacker attacker = {});

// ---- Test support: which units the placeholders above were called for ----
namespace pending_units {
extern std::vector<uint16_t> Searches;  // OIDs, in call order
struct Damage {
  uint16_t victim;
  int basic, piercing;
  Attacker attacker;
};
extern std::vector<Damage> Damages;
}  // namespace pending_units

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

// ---- The oil spots ----
class DigestWriter;
void DigestOilSpotState(DigestWriter& w);
// Oil left in the spot of each 2x2 block, (y / 2) * 128 + x / 2; 0 none.
extern uint16_t ResMap[128 * 128];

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
