// Placeholders for work of this subsystem that is not built yet: the nation
// record and its graphics tables, and the calls of the unit step and the
// handler table into Parts of later orders.
#pragma once

#include <cstdint>
#include <vector>

struct City;
struct MonsterType;
struct Unit;

// ---- Nation record (only the fields the unit code reads) ----
struct Nation {
  int32_t NMon = 0;
  MonsterType* Mon[2048] = {};
  City* CityLink = nullptr;
  int32_t NUnits = 0;
  int32_t NFarms = 0;
  uint16_t BuildingDieSound = 0xFFFF;
  uint16_t UnitDieSound = 0xFFFF;
  uint8_t NatNum = 0;
  std::vector<uint8_t> GacTable;  // the collection's animation records
  std::vector<uint8_t> GmcTable;  // the collection's animation list entries
  uint8_t NatMask = 0;
};
extern Nation Nations[8];

// ---- Graphics tables ----
// Row r, column j holds j mod (r + 1).
extern uint8_t ModTable[64][256];

// ---- Motion programs ----
// Runs the unit's program until an opcode ends its cycle.
void ExecuteMotion(Unit& u);

// ---- Target search and walls ----
void SearchVictim(Unit& u);
void SeekWallNear(Unit& u);

// ---- Movement orders ----
void Wander(Unit& u);

// ---- Test support: which units the placeholders above were called for ----
namespace pending_units {
extern std::vector<uint16_t> Motions, Searches, WallSeeks, Wanders;  // OIDs, in call order
}  // namespace pending_units

// ---- Order handlers not built yet ----
void BuilderLink(Unit& u);
void ProductionLink(Unit& u);
void FormMoveLink(Unit& u);
void MoveLink(Unit& u);
void AttackObjLink(Unit& u);
void AttackWithLink(Unit& u);
void FireAtLink(Unit& u);
void StepAsideLink(Unit& u);
void PatrolLink(Unit& u);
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
void WanderLink(Unit& u);
