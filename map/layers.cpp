/*
 * Keeps the map's layers as plain global arrays and fills the ground and water lock layers from
 * the tile numbers through the flag table. The flags have to be loaded and the lock layers emptied
 * before the whole map is locked; after that, areas are recomputed piecemeal, with the block
 * counters kept in step. The same store also works out a unit's box in map pixels and feeds the
 * simulation's layers to the state digest.
 */
#include "map/layers.h"

#include <algorithm>
#include <cstring>

#include "engine/digest.h"
#include "engine/files.h"
#include "platform/platform.h"
#include "units/unit.h"

int msx, msy;
uint8_t TileMap[kMapCells];
int16_t HeightMap[257 * kMapSide];
uint16_t UnitMap[kMapCells];
uint16_t AirMap[kMapCells];
uint16_t CorpseMap[kMapCells];
uint16_t FogMap[kMapCells];
uint8_t LLock[kMapCells];
uint8_t LMap[kMapCells];
uint8_t WLock[kWaterCells];
uint8_t WMap[kWaterCells];
uint8_t CellLocks[64 * 64];
uint8_t TileFlags[256];

namespace {

// Only for 1 <= x, y <= 256.
uint8_t CellTile(int x, int y) { return TileMap[(x - 1) * kMapSide + (y - 1)]; }

void SetRing(int x, int y) {
  int i = y * kMapSide + x;
  LLock[i] = LMap[i] = WLock[i] = WMap[i] = 2;
  IncCellLocks(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
}

}  // namespace

// At the limit of 254 the ring's far column and row are 255, the last that a 256-wide row and the
// uint8_t coordinates of IncCellLocks can hold.
bool ValidMapSize(int w, int h) { return w >= 1 && w <= kMaxMapSize && h >= 1 && h <= kMaxMapSize; }

void LoadLockTable() {
  uint8_t buf[256];
  // Stays 0 when the open fails, so the one length check below catches a missing file as well as a
  // short one.
  uint32_t got = 0;
  FileHandle f = FileOpenRead("lock.dat");
  if (FileError() == 0) {
    got = FileRead(f, buf, sizeof buf);
    FileClose(f);
  }
  // A cut table would leave the tiles past its end blocking nothing.
  if (got != sizeof buf) {
    plat::MessageBox("Can't load locking.", "Loading failed...", plat::MB_OK | plat::MB_ICONWARNING);
    return;
  }
  std::memcpy(TileFlags, buf, sizeof buf);
}

void EmptyLockLayers() {
  std::memset(LLock, 0, sizeof LLock);
  std::memset(LMap, 0, sizeof LMap);
  std::memset(WLock, 0, sizeof WLock);
  std::memset(WMap, 0, sizeof WMap);
  std::memset(CellLocks, 0, sizeof CellLocks);
}

void LockTerrain() {
  if (!ValidMapSize(msx, msy)) return;
  for (int x = 1; x <= msx; x++) {
    const uint8_t* column = &TileMap[(x - 1) * kMapSide];
    for (int y = 1; y <= msy; y++) {
      uint8_t t = TileFlags[column[y - 1]];
      // The tiles and the locks are indexed differently: cell (3, 2) has its tile at 2 * 256 + 1 =
      // 513 and its locks at 2 * 256 + 3 = 515.
      int i = y * kMapSide + x;
      if (t & kTileBlocksGround) {
        LLock[i] = 1;
        IncCellLocks(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
        LMap[i] = 1;
      }
      if (t & kTileBlocksShips) WLock[i] = WMap[i] = 1;
    }
  }
  for (int y = 0; y <= msy + 1; y++) {
    SetRing(0, y);
    SetRing(msx + 1, y);
  }
  for (int x = 0; x <= msx; x++) {
    SetRing(x, 0);
    SetRing(x, msy + 1);
  }
}

// Cell (5, 9) falls in block (1, 2), counter 2 * 64 + 1 = 129.
void IncCellLocks(uint8_t x, uint8_t y) { CellLocks[(y >> 2) * 64 + (x >> 2)]++; }
void DecCellLocks(uint8_t x, uint8_t y) { CellLocks[(y >> 2) * 64 + (x >> 2)]--; }

// The ends are summed in 64 bits so that a large x0 + w cannot overflow. From x0 = -2 with w = 5
// the columns done are 1 and 2; a width or height of 0 or less does nothing.
void RelockArea(int x0, int y0, int w, int h) {
  // Clipped to the map: the ring keeps its 2 and no layer is indexed
  // outside, whatever footprint a caller hands in.
  int64_t right = std::min<int64_t>(static_cast<int64_t>(x0) + w - 1, std::min(msx, kMaxMapSize));
  int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y0) + h - 1, std::min(msy, kMaxMapSize));
  for (int64_t x = std::max(x0, 1); x <= right; x++)
    for (int64_t y = std::max(y0, 1); y <= bottom; y++) {
      uint8_t t = TileFlags[CellTile(static_cast<int>(x), static_cast<int>(y))];
      int i = static_cast<int>(y * kMapSide + x);
      if (t & kTileBlocksGround) {
        // The counter moves only when the cell passes between free and taken; relocking a cell
        // already taken must not count it twice.
        if (LLock[i] == 0) IncCellLocks(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
        LLock[i] = LMap[i] = 1;
      } else {
        if (LLock[i] != 0) DecCellLocks(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
        LLock[i] = LMap[i] = 0;
      }
      WLock[i] = WMap[i] = (t & kTileBlocksShips) ? 1 : 0;
      UnitMap[i] = 0xFFFF;
    }
}

bool InRect(int x1, int y1, int x2, int y2, int px, int py) { return x1 <= px && px <= x2 && y1 <= py && py <= y2; }

namespace {
// Both tables are indexed by facing: 0 is up, 2 right, 4 down and 6 left, with the diagonals
// between.
constexpr int kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// How far the sprite has slid towards the cell it entered, in pixels, for a
// cell of s pixels and a step d.
int Slide(const UnitPose& u, int s, int d) {
  // Leaving here for short animations also keeps a frame count of 0 out of the division below.
  // Frame 3 of 8 in a 32-pixel cell with d = -1 gives 3 * 32 * -1 / 8 = -12.
  if (!u.Sliding || u.AnimFrames <= 3) return 0;
  return u.AnimFrame * s * d / u.AnimFrames;
}
}  // namespace

void GetUnitRect(const UnitPose& u, int& left, int& top, int& size) {
  int dx = kStepX[u.Facing & 7], dy = kStepY[u.Facing & 7];
  if (u.IsShip) {
    // The 64-pixel box is centred on a 32-pixel cell: at x = 10 without offsets it runs from 304
    // to 368, round the cell's 320 to 352.
    left = 32 * u.x + u.SubX - 16 + Slide(u, 64, dx);
    top = 32 * u.y + u.SubY - 16 + Slide(u, 64, dy);
    if (u.capBuilding) {
      left += 32;
      top += 32;
    }
    size = 64;
  } else if (u.Layer == 2) {
    // The fine position is in sixteenths of a pixel: a FineX of 1600 is pixel 100, so the box
    // starts at 68. Altitude lifts it up the screen.
    left = (u.FineX >> 4) - 32;
    top = (u.FineY >> 4) - 22 - u.Altitude;
    size = 64;
  } else {
    left = 32 * u.x + u.SubX + Slide(u, 32, dx);
    top = 32 * u.y + u.SubY + Slide(u, 32, dy);
    size = 32 * u.SizeX;
  }
}

// Copies the fields the other overload reads; one left out would silently keep its UnitPose
// default.
void GetUnitRect(const Unit& unit, int& left, int& top, int& size) {
  UnitPose p;
  p.x = unit.x;
  p.y = unit.y;
  p.SubX = unit.SubX;
  p.SubY = unit.SubY;
  p.Sliding = unit.Sliding;
  p.AnimFrame = unit.AnimFrame;
  p.AnimFrames = static_cast<uint8_t>(CurAnimFrames(unit));
  p.Facing = unit.Facing;
  p.IsShip = unit.IsShip;
  p.capBuilding = unit.capBuilding;
  p.Layer = unit.Layer;
  p.FineX = unit.FineX;
  p.FineY = unit.FineY;
  p.Altitude = unit.Altitude;
  p.SizeX = unit.SizeX;
  GetUnitRect(p, left, top, size);
}

void DigestMapState(DigestWriter& w) {
  w.I32(msx);
  w.I32(msy);
  // The map's tiles alone: nothing reads those past its edges, which keep
  // what a larger map of an earlier game left there.
  if (ValidMapSize(msx, msy))
    for (int r = 0; r < msx; r++) w.Array(TileMap + r * kMapSide, static_cast<size_t>(msy));
  // From here the layers go in whole, so what lies beyond the map's edges counts too.
  w.Array(HeightMap, 257 * kMapSide);
  w.Array(UnitMap, kMapCells);
  w.Array(AirMap, kMapCells);
  w.Array(CorpseMap, kMapCells);
  w.Array(LLock, kMapCells);
  w.Array(LMap, kMapCells);
  w.Array(WLock, kWaterCells);
  w.Array(WMap, kWaterCells);
  w.Array(CellLocks, 64 * 64);
}
