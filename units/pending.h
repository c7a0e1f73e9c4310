// Placeholders for work of this subsystem that is not built yet: the unit
// table, the nations' unit types, creation and removal of units, resources
// and walls. Each does nothing or answers "none".
#pragma once

#include <cstdint>

#include "descriptions/monster_type.h"

// One more than the highest unit slot taken since the map was loaded.
extern uint16_t MaxObj;
// Nation by resource kind: what each nation holds, and its bonuses.
extern int32_t ResStock[8][8];
extern int32_t ResBonus[8][8];
// Oil left in the spot of each 2x2 block, (y / 2) * 128 + x / 2; 0 none.
extern uint16_t ResMap[128 * 128];
// Set while the editor's object placement creates a building: no costs.
extern uint8_t PlacingObject;

// Empties the unit table: MaxObj 0, every slot free.
void ClearUnitTable();

// What the map files read of a unit slot.
struct UnitSlotView {
  uint16_t NIndex = 0;  // type index within its nation
  uint8_t NNum = 0;     // nation
  uint8_t x = 0, y = 0;
  bool Dead = false;    // dying: its death animation plays
};
// Whether slot oid holds a unit; fills what the map files need of it.
bool UnitInSlot(int oid, UnitSlotView& out);
// Removes the unit at once, without sound, explosions or corpse.
void EraseUnit(int oid);

// The nation's unit type of that index; null past its type count.
const MonsterType* NationType(int nation, int type);
// The nation's completed farms.
int32_t NationFarms(int nation);
void AddNationFarm(int nation);

// A ground unit of the nation's type on a cell: 1 when one was created.
int CreateUnit(int nation, int x, int y, int type);
// A building site of the nation's type with its top-left at (x, y): the
// new building's slot, or -1.
int CreateBuilding(int nation, int type, int x, int y);
// Completes a building at once: its standing frame, full hit points,
// every construction step done, ready.
void FinishBuilding(int oid);

// The resource corners of the whole map, and of one retiled cell.
void BuildResourceCorners();
void RetileCornersAt(int x, int y);

// Whether a wall may stand on a tile; damage to the wall cell at (x, y).
bool IsWallGround(int tile);
void DamageWall(int x, int y, int damage);
