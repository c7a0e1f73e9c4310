// Ships on the water grid: they stand on even cells (their anchor) and step
// two cells at a time, over their own lock layers WLock and WMap, with a
// step of their own and a resolution of their asks apart from the ground
// units'. Their paths are planned by the ground planner on the grid
// (ShipGoTo and its twins in units/pathfind.h).
#pragma once

#include <cstdint>

struct Unit;

// Builds WLock and WMap from the tiles after a map is loaded or made: 1
// under tiles that keep ships out, 2 on the border, two cells deep on the
// right and at the bottom.
void InitWaterLocks();
// Its border alone: after LockTerrain, which already set the tiles' 1s.
void SetWaterBorder();
// Lights a fog cell for a ship (the map's last column and row stay dark).
void ShipRevealCell(int x, int y);
// One tick of a ship; nothing for units of another layer.
void ProcessShip(Unit* unit);
// Resolves this tick's ship asks and carries them out.
void MoveShips();

// The neighbour scratch: WMap of the eight grid neighbours (two cells away)
// in direction order, twice; Save keeps WMap then WLock for Restore.
extern uint8_t ShipNeighbourBuf[16];
void ShipGetNeighbours(int x, int y);
void ShipSaveNeighbours(int x, int y);
void ShipRestoreNeighbours(int x, int y);
// Blocks, in WLock and WMap, the three grid neighbours beyond each edge of
// the zone x0..x1 by y0..y1 that (x, y) stands on.
void ShipWallZone(int x, int y, int x0, int y0, int x1, int y1);
