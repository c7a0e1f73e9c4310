// Stand-ins for work of this subsystem that is not built yet.
#pragma once

#include <cstdint>
#include <vector>

#include "descriptions/monster_type.h"

// ---- The unit record and table (until the unit record is built) ----
constexpr uint32_t NoAnim = 0xFFFFFFFF;  // an animation slot or CurAnim without animation
struct AnimSlotRec {
  uint32_t anim = NoAnim;  // byte offset of the animation record in the owner's GacTable
  uint16_t kind = 0, subKind = 0;
};

struct Unit {
  MonsterType* TypeRec = nullptr;
  uint16_t OID = 0;
  uint16_t MaxMagic = 0, Magic = 0;
  uint8_t DamageFactor = 16;
  uint16_t FactorTimer = 0;
  uint8_t SizeX = 1, SizeY = 1;
  uint16_t Life = 0, MaxLife = 0;
  uint8_t x = 0, y = 0;
  uint16_t Reload = 0;
  uint8_t IdleTicks = 0;
  uint8_t BuildTotal = 0, BuildDone = 0;
  uint8_t NNum = 0;
  int8_t SubX = 0, SubY = 0;
  uint16_t EnemyDist = 5000, EnemyID = 0xFFFF;
  uint8_t Charges = 0;
  uint8_t LightMode = 0, LightRange = 0;
  uint8_t Facing = 0, AnimFrame = 0, AnimTick = 0, AnimSpeed = 10;
  uint8_t IdleAnim = 0, MoveAnim = 1;
  uint8_t Layer = 0;
  uint32_t CurAnim = NoAnim;  // byte offset of the direction entry in the owner's GacTable
  uint16_t LocalOrder = 0xFFFF;
  uint8_t OrderPrio = 0;
  uint16_t Motion = 0xFFFF;
  int32_t MotionPos = 0;
  AnimSlotRec AnimSlot[5];
  int16_t WeaponRec = -1;
  bool Mirrored = false, Deferred = false, Dead = false, Sliding = false, StepWanted = false;
  bool Engaged = false, AttackMode = false, FormMove = false, capBuilding = false, Mobile = false;
  bool Ready = false, NoSearchVictim = false, IsShip = false, HoldGround = false, Aboard = false;
  bool Burning = false, Regenerates = false, SeekWalls = false, Defender = false, AutoWork = false;
};

constexpr int kUnitSlots = 8192;
extern Unit UnitStore[kUnitSlots];
extern Unit* UnitTable[kUnitSlots];
extern uint16_t MaxObj;

// ---- The nation record and the graphics tables (until they are built) ----
struct Nation {
  std::vector<uint8_t> GacTable;  // the animation records, 64 bytes each
  std::vector<uint8_t> GmcTable;  // the animation list entries, 8 bytes each
};
extern Nation Nations[8];
extern uint8_t ModTable[64][256];

// ---- Creation and death ----
void Die(Unit& u);

// ---- Motion programs ----
// Runs the unit's program until an opcode ends its cycle.
void ExecuteMotion(Unit& u);

// ---- Target search and walls ----
void SearchVictim(Unit& u);
void SeekWallNear(Unit& u);

// ---- Movement orders ----
void Wander(Unit& u);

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
