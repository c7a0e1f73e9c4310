// The map store: fixed 256-wide layers that every subsystem reads, the tile
// lock table, the lock layers with their border ring and block counters,
// and the small services on them. The view on the map is this machine's
// (engine/this_machine.h).
//
// A cell is (x, y), x = 1..msx, y = 1..msy. Every layer but TileMap is
// row-major: cell (x, y) at y * 256 + x. TileMap is column-major: cell
// (x, y) at (x - 1) * 256 + (y - 1). Column 0, row 0, column msx + 1 and
// row msy + 1 form the border ring, which holds 2 in the four lock layers
// and exists there only; nothing inside the map writes 2, so the ring stops
// every search and step at the edge.
#pragma once

#include <cstdint>

constexpr int kMapSide = 256;
constexpr int kMapCells = kMapSide * kMapSide;
constexpr int kMaxMapSize = 254;  // the ring must fit the 256-wide layers

// The map's width and height in cells.
extern int msx, msy;

// Index of cell (x, y) in the row-major layers.
inline int CellOf(int x, int y) { return y * kMapSide + x; }
// True for a cell of the map, not of its border ring.
inline bool OnMap(int x, int y) { return x >= 1 && x <= msx && y >= 1 && y <= msy; }

// Rings of even cells round the box (x0, y0)-(x1, y1), at most `rings`:
// the left side, the right, the top and the bottom, then the box two cells
// wider on each side not yet near the map's edge. True at the first cell
// `take(x, y)` accepts.
template <typename Take>
bool FindInEvenRings(int x0, int y0, int x1, int y1, int rings, Take take) {
  for (int ring = 0; ring < rings; ring++) {
    for (int y = y0; y <= y1; y += 2)
      if (take(x0, y)) return true;
    for (int y = y0; y <= y1; y += 2)
      if (take(x1, y)) return true;
    for (int x = x0 + 2; x < x1; x += 2)
      if (take(x, y0)) return true;
    for (int x = x0 + 2; x < x1; x += 2)
      if (take(x, y1)) return true;
    if (x0 > 2) x0 -= 2;
    if (y0 > 2) y0 -= 2;
    if (x1 < msx - 2) x1 += 2;
    if (y1 < msy - 2) y1 += 2;
  }
  return false;
}

// Tile number of each cell (column-major, see above).
extern uint8_t TileMap[kMapCells];
// Relief height of each tile corner: corner (x, y), the bottom-right corner
// of cell (x, y), at y * 256 + x; 257 rows.
extern int16_t HeightMap[257 * kMapSide];
// OID of the ground unit, building or ship on a cell; 0xFFFF none.
extern uint16_t UnitMap[kMapCells];
// OID of the flying unit over a cell; 0xFFFF none.
extern uint16_t AirMap[kMapCells];
// OID of the dead unit lying on a cell; 0xFFFF none.
extern uint16_t CorpseMap[kMapCells];
// Visibility: 0x3FFF where a unit sees now, fading towards 0.
extern uint16_t FogMap[kMapCells];
// Ground occupancy: 0 free, 1 taken, 2 border ring.
extern uint8_t LLock[kMapCells];
// Ground obstacles for paths and area tests: 0 free, 1 blocked, 2 ring.
extern uint8_t LMap[kMapCells];
// The water twins of LLock and LMap, for ships. Their border ring is two
// cells deep on the right and at the bottom (ships stand on even cells and
// step two), so they have one spare row past the 256 of the other layers.
constexpr int kWaterCells = kMapCells + kMapSide;
extern uint8_t WLock[kWaterCells];
extern uint8_t WMap[kWaterCells];
// Per 4x4 block, (y / 4) * 64 + x / 4: cells whose LLock is not 0 (a byte
// counter that wraps).
extern uint8_t CellLocks[64 * 64];

constexpr uint8_t kTileBlocksGround = 1, kTileBlocksShips = 2;
// Lock bits of each tile number, from "lock.dat".
extern uint8_t TileFlags[256];

// Whether a map of w by h cells fits the layers with its border ring; every
// reader of a map refuses one that does not.
bool ValidMapSize(int w, int h);

// Reads "lock.dat" into TileFlags (at most 256 bytes). A missing or short
// file is reported and leaves TileFlags as it was.
void LoadLockTable();

// Locks the terrain of the current map after its tiles are in and the lock
// layers and CellLocks were cleared: LLock/LMap where the tile blocks ground
// units, WLock/WMap where it blocks ships, each LLock set counted in
// CellLocks; then 2 on the border ring in all four layers, each ring cell
// counted as it is set (so (0, 0) and (0, msy + 1) count twice). Does
// nothing for a map size that ValidMapSize refuses.
void LockTerrain();
// Empties the four lock layers and CellLocks, as a map start does before
// LockTerrain.
void EmptyLockLayers();

// Add 1 to, or take 1 from, the CellLocks counter of the block of (x, y).
void IncCellLocks(uint8_t x, uint8_t y);
void DecCellLocks(uint8_t x, uint8_t y);

// Recomputes the lock layers of the w by h cells from (x0, y0) from their
// tiles and clears their UnitMap. Only cells of the map are touched.
void RelockArea(int x0, int y0, int w, int h);

// x1 <= px <= x2 and y1 <= py <= y2.
bool InRect(int x1, int y1, int x2, int y2, int px, int py);

// What GetUnitRect reads of a unit, so that the map store needs nothing of
// the unit record; AnimFrames is the frame count of the current animation
// (the first byte of its entry), 0 when it has none.
struct UnitPose {
  uint8_t x = 0, y = 0;
  int8_t SubX = 0, SubY = 0;
  bool Sliding = false;
  uint8_t AnimFrame = 0, AnimFrames = 0;
  uint8_t Facing = 0;
  bool IsShip = false, capBuilding = false;
  uint8_t Layer = 0;
  int32_t FineX = 0, FineY = 0, Altitude = 0;
  uint8_t SizeX = 1;
};

// The square box, in map pixels, that a unit occupies on screen.
void GetUnitRect(const UnitPose& unit, int& left, int& top, int& size);
struct Unit;
void GetUnitRect(const Unit& unit, int& left, int& top, int& size);

class DigestWriter;
// The map's size and every layer the simulation writes into the state
// digest; the fog stays out, being this machine's own.
void DigestMapState(DigestWriter& w);
