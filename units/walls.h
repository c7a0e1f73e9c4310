// Walls: lines of cells drawn with the wall tool, sent as a wall command and
// kept as one WallSet each in the growing table WallSystem. Cells start as
// foundations of 1 hit point; workers raise them, melee units and shots
// tear them down. Every tick the wall system keeps the cells' locks, fog,
// work bookkeeping and tiles up to date. The tiles come from "info.dat".
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct Unit;
class DigestWriter;

// Cell states.
enum : uint16_t { kWallComplete = 0, kWallHalfBuilt = 1, kWallFoundation = 2, kWallRemoved = 32 };
constexpr uint16_t kWallMaxLife = 16000;
constexpr uint16_t kNoWall = 0xFFFF;
// The table starts with this many free sets and grows by as many; set
// numbers stay below 0xFFFF, the maps' "none".
constexpr int kWallTableStep = 1024;
constexpr int kMaxWallSets = 0xFFFF;
// The strength of one work or demolition cycle (4000 hit points of work).
constexpr int kWallWorkStrength = 250;

struct WallCell {
  uint8_t x = 0, y = 0;
  uint16_t state = kWallFoundation;
  uint16_t tile = 0;
  uint16_t life = 0, maxLife = 0;
  uint16_t worker = 0xFFFF;  // OID; 0xFFFF none
  uint8_t busy = 0;          // ticks the worker keeps it
  uint8_t workFree = 0;      // free neighbours while it needs work, else 0
  uint8_t free = 0;          // free neighbours
  uint16_t activity = 0;     // raised by damage and repair

  bool operator==(const WallCell&) const = default;
};
// A set with Count 0 is free.
struct WallSet {
  int32_t Count = 0;
  std::vector<WallCell> Cells;
  uint8_t Nation = 0, Kind = 0;
  int32_t Index = 0;  // its own slot in WallSystem

  bool operator==(const WallSet&) const = default;
};

extern std::vector<WallSet> WallSystem;
// The wall set, and the cell within it, of each map cell (y * 256 + x);
// kNoWall none.
extern uint16_t WallSetMap[256 * 256];
extern uint16_t WallCellMap[256 * 256];
// Tile of each table (the wall kind), state (0 complete, 1 half built, 2
// foundation) and mask of wall neighbours (bit 0 below, 1 right, 2 above,
// 3 left).
extern int WallTiles[2][3][16];

// Reads the tile tables; both wall maps emptied.
void LoadWallInfo(const char* file);
// An empty table of 1024 free sets, empty maps.
void ClearWalls();
// Entries of WallSystem (the wall command's check of a set number).
int WallSystemSize();
// The set, if the number names one in use; else null.
WallSet* WallSetAt(int set);
// Whether a wall may stand on a tile.
bool IsWallGround(int tile);
// The wall cell standing at (x, y), or null.
WallCell* FindWallCell(int x, int y);

// A new set from a wall command: kind 0 or 1, owner nation 0..7 and count
// cells as x, y pairs. Cells off the map, repeated, already walled or not
// free ground are left out. Returns the set's number, or -1 (no cell left,
// the table full).
int CreateWallSet(int kind, int nation, int count, const uint8_t* cellsXY);
// Once per tick: locks, fog, work counts, removals, tiles.
void ProcessWalls();
// Damage to the wall cell at (x, y); at 0 hit points it turns to ground and
// the next tick removes it.
void DamageWall(int x, int y, int damage);
// Work on the nation's wall cell at (x, y) (strength x 16 hit points).
void RepairWallCell(int x, int y, int nation, int strength, uint16_t worker);

// The two wall orders: refused (false) by priority, by a unit that cannot
// do the work, or by a set number that names no wall.
bool BuildWall(Unit& u, int set, int priority);
bool DestroyWall(Unit& u, int set, int priority);
void BuildWallLink(Unit& u);
void DestroyWallLink(Unit& u);
// A [WALLKILLER] unit's look for another nation's wall near it.
void SeekWallNear(Unit& u);

// ---- The wall tool ----
// (Its drag is this machine's: engine/this_machine.h.) The cell joins the
// drag, or the drag goes back to it when it holds the cell already; every
// cell's preview tile follows.
void AddDragCell(WallSet& drag, int x, int y);
// The longest drag whose command fits one frame's commands.
int MaxDragCells();

// ---- The "WALL" section of map and save files ----
// From the tag through the two wall maps:
//   "WALL", capacity (i32), sets in use n (i32),
//   n x [slot (i32), cell count c (i32), nation (u8), kind (u8), own index
//        (i32), c x WallCellLayout],
//   Sparse(WallSetMap, 0xFFFF), Sparse(WallCellMap, 0xFFFF)
// where Sparse is u16 count, u16 default, count x (u16 index, u16 value).
constexpr uint32_t kWallTag = 0x4C4C4157;  // "WALL"
constexpr size_t kWallCellBytes = 17;
struct WallCellField {
  uint8_t width;  // 1 or 2
  uint8_t WallCell::*byte;
  uint16_t WallCell::*word;
};
extern const WallCellField WallCellLayout[11];

// A wall map as a section gives it: every cell holds fill, then each listed
// (cell, value) in turn overwrites its cell.
struct WallGrid {
  uint16_t fill = kNoWall;
  std::vector<std::pair<uint16_t, uint16_t>> listed;
};
// The sets in use only, by rising slot (each set's Index); the table has
// capacity entries, the others free.
struct WallTable {
  int32_t capacity = 0;
  std::vector<WallSet> sets;
  WallGrid setMap, cellMap;
};
// Appends the section of the present walls.
void PutWallSection(std::vector<uint8_t>& out);
// Reads a section at data[pos] for a w by h map into out and moves pos past
// it; false when it is damaged (out of the file, a count, slot, kind,
// nation, cell or state out of range, maps naming no such cell).
bool ParseWallSection(const uint8_t* data, size_t size, size_t& pos, int w, int h, WallTable& out);
// Makes a read table the present walls.
void ApplyWallTable(WallTable&& table);

// The table, every set's cells and the two maps into the state digest.
void DigestWallState(DigestWriter& w);
