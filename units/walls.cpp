#include "units/walls.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/cmdbuf.h"
#include "commands/session.h"
#include "descriptions/monster_type.h"
#include "engine/digest.h"
#include "engine/files.h"
#include "engine/random.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "map/relief.h"
#include "platform/platform.h"
#include "units/asks.h"
#include "units/combat.h"
#include "units/orders.h"
#include "units/pathfind.h"
#include "units/unit.h"
#include "units/unit_step.h"

std::vector<WallSet> WallSystem(kWallTableStep);
uint16_t WallSetMap[256 * 256];
uint16_t WallCellMap[256 * 256];
int WallTiles[2][3][16];
namespace {
// No wall on either map: every byte 0xFF, set as bytes (every map start and
// every damaged wall section empties them).
static_assert(kNoWall == 0xFFFF);
void EmptyWallMaps() {
  std::memset(WallSetMap, 0xFF, sizeof WallSetMap);
  std::memset(WallCellMap, 0xFF, sizeof WallCellMap);
}
// n free sets. Those already free are left as they are and the others
// emptied in place: made and unmade again, a table's thousand sets took
// longer than the rest of a map's objects.
void EmptyWallTable(size_t n) {
  if (WallSystem.size() > n) WallSystem.resize(n);
  for (WallSet& s : WallSystem)
    if (s.Count != 0 || s.Cells.capacity() != 0 || s.Nation != 0 || s.Kind != 0 || s.Index != 0) s = WallSet{};
  WallSystem.resize(n);
}
// Both maps hold no wall from the start.
const bool kMapsEmpty = [] {
  EmptyWallMaps();
  return true;
}();
}  // namespace

const WallCellField WallCellLayout[11] = {
    {1, &WallCell::x, nullptr},        {1, &WallCell::y, nullptr},       {2, nullptr, &WallCell::state},
    {2, nullptr, &WallCell::tile},     {2, nullptr, &WallCell::life},    {2, nullptr, &WallCell::maxLife},
    {2, nullptr, &WallCell::worker},   {1, &WallCell::busy, nullptr},    {1, &WallCell::workFree, nullptr},
    {1, &WallCell::free, nullptr},     {2, nullptr, &WallCell::activity},
};

namespace {

constexpr int kOrderSetAt = 11;  // the order's wall set number
constexpr uint16_t kPreviewMark = 1956;
constexpr int kWallTileLimit = 256;  // tiles are bytes of TileMap

uint8_t& Tile(int x, int y) { return TileMap[(x - 1) * kMapSide + (y - 1)]; }
bool UnitOn(int cell) { return UnitAt(UnitMap[cell]) != nullptr; }

void SetTile(int x, int y, int tile) {
  Tile(x, y) = static_cast<uint8_t>(tile);
  InvalidateLitTile(x, y);
}

// Locks a wall cell; the block counter follows only a real change.
void LockCell(int x, int y) {
  const int c = CellOf(x, y);
  if (LLock[c] == 0) {
    LLock[c] = 1;
    IncCellLocks(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
  }
  LMap[c] = 1;
}

void UnlockCell(int x, int y) {
  const int c = CellOf(x, y);
  if (LLock[c] != 0) {
    LLock[c] = 0;
    DecCellLocks(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
  }
  LMap[c] = 0;
}

// The 4-neighbour mask of cells for which `wall` holds (bit 0 below, 1
// right, 2 above, 3 left).
template <typename F>
int NeighbourMask(int x, int y, F wall) {
  return (wall(x, y + 1) ? 1 : 0) | (wall(x + 1, y) ? 2 : 0) | (wall(x, y - 1) ? 4 : 0) | (wall(x - 1, y) ? 8 : 0);
}
bool SetAtCell(int x, int y, int set) {
  return x >= 0 && x < kMapSide && y >= 0 && y < kMapSide && WallSetMap[CellOf(x, y)] == set;
}
bool AnyWallAt(int x, int y) { return x >= 0 && x < kMapSide && y >= 0 && y < kMapSide && WallSetMap[CellOf(x, y)] != kNoWall; }

// The tile of a table for a state; a removed cell has none.
int TileOf(int table, uint16_t state, int mask) {
  if (state > kWallFoundation) return 0;
  return WallTiles[table & 1][state][mask & 15];
}

int FreeAround(int x, int y) {
  int free = 0;
  for (int dy = -1; dy <= 1; dy++)
    for (int dx = -1; dx <= 1; dx++)
      if ((dx || dy) && LLock[CellOf(x + dx, y + dy)] == 0) free++;
  return free;
}

void CountFree(WallCell& c) {
  const int free = FreeAround(c.x, c.y);
  c.free = static_cast<uint8_t>(free);
  c.workFree = static_cast<uint8_t>(c.life < c.maxLife ? free : 0);
}

void UpdateWallTiles(WallSet& s) {
  for (int k = 0; k < s.Count; k++) {
    WallCell& c = s.Cells[k];
    if (c.state == kWallRemoved) continue;
    const int mask = NeighbourMask(c.x, c.y, [&](int x, int y) { return SetAtCell(x, y, s.Index); });
    c.tile = static_cast<uint16_t>(TileOf(1, c.state, mask));
    if (c.life > 0 && c.tile != Tile(c.x, c.y)) SetTile(c.x, c.y, c.tile);
  }
}

// The cell of the set at (x, y), or -1.
int CellIndexAt(const WallSet& s, int x, int y) {
  if (x < 0 || x >= kMapSide || y < 0 || y >= kMapSide || WallSetMap[CellOf(x, y)] != s.Index) return -1;
  const int k = WallCellMap[CellOf(x, y)];
  return k < s.Count ? k : -1;
}

// The cell a worker (build) or a wrecker takes next: a neighbouring cell of
// the set first, else the nearest one that has room to work from, preferring
// those not kept by another worker. -1 none.
int PickCell(WallSet& s, int x, int y, uint16_t worker, bool build) {
  static const int8_t kOrder[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  int pick = -1;
  for (const auto& d : kOrder) {
    const int k = CellIndexAt(s, x + d[0], y + d[1]);
    if (k >= 0 && (!build || s.Cells[k].life < s.Cells[k].maxLife)) {
      pick = k;
      break;
    }
  }
  for (int pass = 0; pass < 2 && pick < 0; pass++) {
    int best = 1000;
    for (int k = 0; k < s.Count; k++) {
      const WallCell& c = s.Cells[k];
      if (c.state == kWallRemoved || (build ? c.workFree : c.free) == 0) continue;
      if (pass == 0 && c.busy != 0 && c.worker != worker) continue;
      const int d = std::abs(c.x - x) + std::abs(c.y - y);
      if (d < best) {
        best = d;
        pick = k;
      }
    }
  }
  if (pick >= 0) {
    WallCell& c = s.Cells[pick];
    c.worker = worker;
    c.busy = static_cast<uint8_t>(std::min(255, c.busy + 5));
  }
  return pick;
}

// A free cell next to (x, y), tried N, E, S, W, NE, SE, SW, NW.
bool FreeNeighbour(int& x, int& y) {
  static const int8_t kOrder[8][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
  for (const auto& d : kOrder)
    if (LLock[CellOf(x + d[0], y + d[1])] == 0) {
      x += d[0];
      y += d[1];
      return true;
    }
  return false;
}

bool GiveWallOrder(Unit& u, int set, int priority, uint8_t type, uint8_t handler) {
  const uint16_t slot = NewOrder();
  if (slot == kNoOrder) return false;
  OrderAt(slot).SetWord(kOrderSetAt, static_cast<uint16_t>(set));
  InstallOrder(u, slot, priority, VerbLink::Push, type, handler);
  u.Engaged = true;
  return true;
}

void WallLink(Unit& u, bool build) {
  if (u.LocalOrder == kNoOrder) return;
  WallSet* s = WallSetAt(OrderAt(u.LocalOrder).Word(kOrderSetAt));
  const int k = s ? PickCell(*s, u.x, u.y, u.OID, build) : -1;
  if (k < 0) {
    FreeMotion(u);
    DropRunningOrder(u);
    u.Engaged = false;
    return;
  }
  const WallCell& c = s->Cells[k];
  u.Engaged = true;
  LMap[CellOf(u.x, u.y)] = 0;
  const int dx = c.x - u.x, dy = c.y - u.y;
  if (std::max(std::abs(dx), std::abs(dy)) > 1) {
    int fx = c.x, fy = c.y;
    if (u.Motion == kNoBlock && FreeNeighbour(fx, fy)) LinePath(u, static_cast<uint8_t>(fx), static_cast<uint8_t>(fy));
    return;
  }
  FreeMotion(u);
  u.Facing = DirTable[(dx + 1) * 3 + (dy + 1)];
  SetAnimSlot(u, 2, 2, 0);
  StartAnim(u, 2);
  if (build)
    RepairWallCell(c.x, c.y, u.NNum, kWallWorkStrength, u.OID);
  else
    DamageWall(c.x, c.y, kWallWorkStrength);
  u.Sliding = false;
  LMap[CellOf(u.x, u.y)] = 1;
}

// ---- "info.dat" ----

// "info.dat" is a few hundred bytes; more is not read.
constexpr uint32_t kInfoLimit = 1 << 20;

// Whitespace-separated words and integers, as formatted reads take them.
struct Words {
  const std::string& s;
  size_t pos = 0;
  std::string Next() {
    while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) pos++;
    const size_t start = pos;
    while (pos < s.size() && !std::isspace(static_cast<unsigned char>(s[pos]))) pos++;
    return s.substr(start, pos - start);
  }
  bool Word() { return !Next().empty(); }
  // A tile number: an integer 0..255.
  bool TileNumber(int& v) {
    const std::string w = Next();
    char* end = nullptr;
    const long n = std::strtol(w.c_str(), &end, 10);
    if (w.empty() || *end != 0 || n < 0 || n >= kWallTileLimit) return false;
    v = static_cast<int>(n);
    return true;
  }
};

// ---- The section's bytes ----

using le::Put8;
using le::Put16;
using le::Put32;

struct Reader {
  const uint8_t* data;
  size_t size, pos;
  bool ok = true;
  uint32_t Take(int width) {
    if (!ok || pos > size || size - pos < static_cast<size_t>(width)) return ok = false;
    uint32_t v = 0;
    for (int i = 0; i < width; i++) v |= static_cast<uint32_t>(data[pos + i]) << (8 * i);
    pos += width;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(Take(4)); }
};

// Kept as the section lists it: a map and a save are read twice each, and
// a section lists a few cells of the 65536.
bool ReadSparse(Reader& r, WallGrid& grid) {
  const uint32_t differing = r.Take(2);
  grid.fill = static_cast<uint16_t>(r.Take(2));
  grid.listed.clear();
  if (!r.ok || r.size - r.pos < 4 * static_cast<size_t>(differing)) return false;
  grid.listed.resize(differing);
  for (auto& [at, value] : grid.listed) {
    at = static_cast<uint16_t>(r.Take(2));
    value = static_cast<uint16_t>(r.Take(2));
  }
  return r.ok;
}

// Lays a grid over a whole map.
void LayGrid(const WallGrid& grid, uint16_t* map) {
  if (grid.fill == kNoWall)
    std::memset(map, 0xFF, kMapCells * sizeof *map);
  else
    std::fill(map, map + kMapCells, grid.fill);
  for (const auto& [at, value] : grid.listed) map[at] = value;
}

// Two whole maps for a parse's checks, holding no wall between parses: a
// parse lays its grids there and takes back only what it laid.
struct ScratchMaps {
  uint16_t set[kMapCells], cell[kMapCells];
  ScratchMaps() {
    std::memset(set, 0xFF, sizeof set);
    std::memset(cell, 0xFF, sizeof cell);
  }
};
ScratchMaps& Scratch() {
  static ScratchMaps* maps = new ScratchMaps;  // 256 KB: not on the stack, never freed
  return *maps;
}
class LaidGrids {
 public:
  LaidGrids(const WallGrid& set, const WallGrid& cell) : set_(set), cell_(cell) {
    Lay(set_, Scratch().set);
    Lay(cell_, Scratch().cell);
  }
  ~LaidGrids() {
    TakeBack(set_, Scratch().set);
    TakeBack(cell_, Scratch().cell);
  }
  LaidGrids(const LaidGrids&) = delete;
  LaidGrids& operator=(const LaidGrids&) = delete;

 private:
  // The usual fill is the one the scratch holds already.
  static void Lay(const WallGrid& grid, uint16_t* map) {
    if (grid.fill != kNoWall) std::fill(map, map + kMapCells, grid.fill);
    for (const auto& [at, value] : grid.listed) map[at] = value;
  }
  static void TakeBack(const WallGrid& grid, uint16_t* map) {
    if (grid.fill != kNoWall) {
      std::memset(map, 0xFF, kMapCells * sizeof *map);
      return;
    }
    for (const auto& entry : grid.listed) map[entry.first] = kNoWall;
  }
  const WallGrid& set_;
  const WallGrid& cell_;
};

bool ValidCell(const WallCell& c, int w, int h) {
  if (c.x < 1 || c.x > w || c.y < 1 || c.y > h) return false;
  if (c.state > kWallFoundation && c.state != kWallRemoved) return false;
  return c.life <= c.maxLife;
}

}  // namespace

// ---- The table ----

void ClearWalls() {
  EmptyWallTable(kWallTableStep);
  EmptyWallMaps();
}

void LoadWallInfo(const char* file) {
  EmptyWallMaps();
  std::vector<uint8_t> bytes;
  bool ok = ReadWholeFile(file, bytes, kInfoLimit);
  const std::string text(bytes.begin(), bytes.end());
  int tiles[2][3][16];
  Words in{text};
  for (int t = 0; t < 2 && ok; t++) {
    ok = in.Word();
    for (int s = 0; s < 3 && ok; s++)
      for (int m = 0; m < 16 && ok; m++) ok = in.TileNumber(tiles[t][s][m]);
  }
  // The last line's eight numbers mean nothing to the game; a file cut there
  // still has its tiles.
  if (!ok) {
    plat::MessageBox((std::string("Can't load ") + file + ".").c_str(), "Loading failed...",
                     plat::MB_OK | plat::MB_ICONWARNING);
    return;
  }
  std::memcpy(WallTiles, tiles, sizeof tiles);
}

int WallSystemSize() { return static_cast<int>(WallSystem.size()); }

WallSet* WallSetAt(int set) {
  if (set < 0 || set >= WallSystemSize() || WallSystem[set].Count <= 0) return nullptr;
  return &WallSystem[set];
}

bool IsWallGround(int tile) { return tile == 0 || tile == 1 || (tile >= 162 && tile <= 192 && tile != 177); }

WallCell* FindWallCell(int x, int y) {
  if (x < 0 || x >= kMapSide || y < 0 || y >= kMapSide) return nullptr;
  WallSet* s = WallSetAt(WallSetMap[CellOf(x, y)]);
  if (!s) return nullptr;
  const int k = WallCellMap[CellOf(x, y)];
  if (k >= s->Count || s->Cells[k].x != x || s->Cells[k].y != y) return nullptr;
  return &s->Cells[k];
}

int CreateWallSet(int kind, int nation, int count, const uint8_t* cellsXY) {
  if (kind < 0 || kind > 1 || nation < 0 || nation > 7 || count <= 0 || !cellsXY) return -1;
  // Only cells a drag could take: on the map, free ground, no wall yet, once.
  std::vector<WallCell> cells;
  for (int i = 0; i < count; i++) {
    const int x = cellsXY[2 * i], y = cellsXY[2 * i + 1];
    if (!OnMap(x, y) || LMap[CellOf(x, y)] != 0 || !IsWallGround(Tile(x, y)) || WallSetMap[CellOf(x, y)] != kNoWall)
      continue;
    if (std::any_of(cells.begin(), cells.end(), [&](const WallCell& c) { return c.x == x && c.y == y; })) continue;
    WallCell c;
    c.x = static_cast<uint8_t>(x);
    c.y = static_cast<uint8_t>(y);
    c.state = kWallFoundation;
    c.life = 1;
    c.maxLife = kWallMaxLife;
    c.worker = 0xFFFF;
    c.activity = 1;
    cells.push_back(c);
  }
  if (cells.empty()) return -1;
  int set = 0;
  while (set < WallSystemSize() && WallSystem[set].Count != 0) set++;
  if (set == WallSystemSize()) {
    if (set >= kMaxWallSets) return -1;
    WallSystem.resize(std::min<size_t>(WallSystem.size() + kWallTableStep, kMaxWallSets));
  }
  WallSet& s = WallSystem[set];
  s.Count = static_cast<int32_t>(cells.size());
  s.Cells = std::move(cells);
  s.Nation = static_cast<uint8_t>(nation);
  s.Kind = static_cast<uint8_t>(kind);
  s.Index = set;
  for (int k = 0; k < s.Count; k++) {
    const WallCell& c = s.Cells[k];
    WallSetMap[CellOf(c.x, c.y)] = static_cast<uint16_t>(set);
    WallCellMap[CellOf(c.x, c.y)] = static_cast<uint16_t>(k);
    if (!UnitOn(CellOf(c.x, c.y))) LockCell(c.x, c.y);
  }
  // The work counts at once: the workers sent with the command pick their
  // cells before the next wall pass.
  for (WallCell& c : s.Cells) CountFree(c);
  UpdateWallTiles(s);
  for (const WallCell& c : s.Cells) SetTile(c.x, c.y, c.tile);
  return set;
}

void ProcessWalls() {
  for (WallSet& s : WallSystem) {
    if (s.Count <= 0) continue;
    for (WallCell& c : s.Cells) {
      if (c.state == kWallRemoved) continue;
      const int at = CellOf(c.x, c.y);
      if (s.Nation == LocalNation) FogMap[at] = 10000;
      Unit* on = UnitAt(UnitMap[at]);
      if (on)
        StepAside(*on, 0);
      else if (c.life > 0)
        LockCell(c.x, c.y);
      CountFree(c);
      if (c.busy > 0) c.busy--;
      if (c.busy == 0) c.worker = 0xFFFF;
      if (c.life == 0) {
        WallSetMap[at] = kNoWall;
        // A unit standing there keeps its own lock.
        if (!on) UnlockCell(c.x, c.y);
        c.state = kWallRemoved;
      }
    }
    UpdateWallTiles(s);
  }
}

void DamageWall(int x, int y, int damage) {
  WallCell* c = FindWallCell(x, y);
  if (!c || c->state == kWallRemoved) return;
  damage = std::max(damage, 0);
  c->activity = static_cast<uint16_t>(c->activity + damage);
  c->life = static_cast<uint16_t>(std::max(0, c->life - damage));
  if (c->state == kWallComplete && c->life <= c->maxLife / 2) c->state = kWallHalfBuilt;
  if (c->life == 0) {
    c->tile = static_cast<uint16_t>(GetRandom() & 1);
    SetTile(x, y, c->tile);
  }
}

void RepairWallCell(int x, int y, int nation, int strength, uint16_t worker) {
  WallCell* c = FindWallCell(x, y);
  if (!c || c->state == kWallRemoved) return;
  const WallSet& s = WallSystem[WallSetMap[CellOf(x, y)]];
  if (s.Nation != nation) return;
  const int g = EditorMode ? 8000 : std::clamp(strength, 0, 4095) * 16;
  c->activity = static_cast<uint16_t>(c->activity + g);
  c->worker = worker;
  c->busy = 20;
  c->life = static_cast<uint16_t>(std::min<int>(c->life + g, c->maxLife));
  if (c->state == kWallHalfBuilt && c->life >= c->maxLife) c->state = kWallComplete;
  if (c->state == kWallFoundation && c->life >= c->maxLife / 2) c->state = kWallHalfBuilt;
  c->tile = static_cast<uint16_t>(TileOf(s.Kind, c->state, NeighbourMask(x, y, AnyWallAt)));
  if (c->life > 0) SetTile(x, y, c->tile);
}

// ---- The orders ----

bool BuildWall(Unit& u, int set, int priority) {
  if (!WallSetAt(set) || priority < u.OrderPrio || !u.Worker || u.capBuilding || u.IsShip || u.Layer == 2)
    return false;
  return GiveWallOrder(u, set, priority, OT_BuildWall, H_BuildWallLink);
}

bool DestroyWall(Unit& u, int set, int priority) {
  const MonsterType* t = u.Type();
  if (!WallSetAt(set) || priority < u.OrderPrio || !t || t->Range > 1 || u.capBuilding || u.IsShip || u.Layer == 2)
    return false;
  return GiveWallOrder(u, set, priority, OT_DestroyWall, H_DestroyWallLink);
}

void BuildWallLink(Unit& u) { WallLink(u, true); }
void DestroyWallLink(Unit& u) { WallLink(u, false); }

void SeekWallNear(Unit& u) {
  for (int i = 0; i < 8; i++) {
    const int r1 = GetRandom();
    const int r2 = GetRandom();
    const int x = u.x + (r1 & 31) - 16, y = u.y + (r2 & 31) - 16;
    if (x < 1 || x > msx - 1 || y < 1 || y > msy - 1) continue;
    // A wrecker leaves its own nation's walls alone.
    const WallSet* s = WallSetAt(WallSetMap[CellOf(x, y)]);
    if (!s || s->Nation == u.NNum) continue;
    ShootWall(u, x, y, 128);
    return;
  }
}

// ---- The wall tool ----

int MaxDragCells() {
  const int room = NPlayers > 1 ? kFrameCmdBytes : kCmdBufSize;
  return (room - 6) / 2;  // opcode, nation, kind, owner, count, then the pairs
}

void AddDragCell(WallSet& d, int x, int y) {
  if (!OnMap(x, y) || LMap[CellOf(x, y)] != 0 || !IsWallGround(Tile(x, y))) return;
  auto again = std::find_if(d.Cells.begin(), d.Cells.end(), [&](const WallCell& c) { return c.x == x && c.y == y; });
  if (again != d.Cells.end()) {
    d.Cells.erase(again + 1, d.Cells.end());
  } else if (d.Count < MaxDragCells()) {
    WallCell c;
    c.x = static_cast<uint8_t>(x);
    c.y = static_cast<uint8_t>(y);
    c.state = kWallFoundation;
    c.life = 1;
    d.Cells.push_back(c);
  }
  d.Count = static_cast<int32_t>(d.Cells.size());
  // The preview: complete tiles joined to the drag's own cells. The marks
  // go back at once, so the wall maps are as they were.
  std::vector<uint16_t> kept;
  for (const WallCell& c : d.Cells) {
    kept.push_back(WallSetMap[CellOf(c.x, c.y)]);
    WallSetMap[CellOf(c.x, c.y)] = kPreviewMark;
  }
  for (WallCell& c : d.Cells)
    c.tile = static_cast<uint16_t>(TileOf(1, kWallComplete, NeighbourMask(c.x, c.y, [](int px, int py) {
                                              return SetAtCell(px, py, kPreviewMark);
                                            })));
  for (size_t k = 0; k < d.Cells.size(); k++) WallSetMap[CellOf(d.Cells[k].x, d.Cells[k].y)] = kept[k];
}

// ---- The section ----

void PutWallSection(std::vector<uint8_t>& b) {
  Put32(b, kWallTag);
  Put32(b, static_cast<uint32_t>(WallSystem.size()));
  uint32_t used = 0;
  for (const WallSet& s : WallSystem) used += s.Count > 0;
  Put32(b, used);
  for (size_t slot = 0; slot < WallSystem.size(); slot++) {
    const WallSet& s = WallSystem[slot];
    if (s.Count <= 0) continue;
    Put32(b, static_cast<uint32_t>(slot));
    Put32(b, static_cast<uint32_t>(s.Count));
    Put8(b, s.Nation);
    Put8(b, s.Kind);
    Put32(b, static_cast<uint32_t>(s.Index));
    for (const WallCell& c : s.Cells)
      for (const WallCellField& f : WallCellLayout) {
        if (f.width == 1)
          Put8(b, c.*f.byte);
        else
          Put16(b, c.*f.word);
      }
  }
  // Walls stand inside the ring only, but a section read with another fill
  // may have set nearly every cell of the cell map: its fill is then cell
  // 0's value, so that the count (16 bits) always holds the rest.
  for (const uint16_t* grid : {WallSetMap, WallCellMap})
    if (!le::PutSparse(b, kNoWall, grid, kMapCells)) le::PutSparse(b, grid[0], grid, kMapCells);
}

bool ParseWallSection(const uint8_t* data, size_t size, size_t& pos, int w, int h, WallTable& out) {
  Reader r{data, size, pos};
  if (r.Take(4) != kWallTag) return false;
  const int32_t capacity = r.I32(), used = r.I32();
  if (!r.ok || capacity < 0 || capacity > kMaxWallSets || used < 0 || used > capacity) return false;
  out.capacity = capacity;
  out.sets.clear();
  int64_t last = -1;
  for (int32_t i = 0; i < used; i++) {
    const int32_t slot = r.I32(), count = r.I32();
    if (!r.ok || slot <= last || slot >= capacity || count <= 0 ||
        static_cast<size_t>(count) > (r.size - r.pos) / kWallCellBytes)
      return false;
    last = slot;
    WallSet& s = out.sets.emplace_back();
    s.Nation = static_cast<uint8_t>(r.Take(1));
    s.Kind = static_cast<uint8_t>(r.Take(1));
    r.I32();  // its own index: the slot it is read into
    s.Index = slot;
    if (s.Nation > 7 || s.Kind > 1) return false;
    s.Cells.resize(static_cast<size_t>(count));
    for (WallCell& c : s.Cells) {
      for (const WallCellField& f : WallCellLayout) {
        if (f.width == 1)
          c.*f.byte = static_cast<uint8_t>(r.Take(1));
        else
          c.*f.word = static_cast<uint16_t>(r.Take(2));
      }
      if (!ValidCell(c, w, h)) return false;
    }
    s.Count = count;
  }
  if (!r.ok || !ReadSparse(r, out.setMap) || !ReadSparse(r, out.cellMap)) return false;
  const LaidGrids laid(out.setMap, out.cellMap);
  const uint16_t* setMap = Scratch().set;
  const uint16_t* cellMap = Scratch().cell;
  // The set in use at a slot, or null.
  auto setAt = [&](uint16_t slot) -> const WallSet* {
    auto it = std::lower_bound(out.sets.begin(), out.sets.end(), slot,
                               [](const WallSet& s, int at) { return s.Index < at; });
    return it != out.sets.end() && it->Index == slot ? &*it : nullptr;
  };
  // Every walled map cell names a standing cell of its set that lies there:
  // only the cells the set map lists can be walled unless its fill walls
  // them all, so only those are looked at.
  auto namesItsCell = [&](int i) {
    const uint16_t set = setMap[i];
    if (set == kNoWall) return true;
    const WallSet* s = setAt(set);
    if (!s || cellMap[i] >= s->Count) return false;
    const WallCell& c = s->Cells[cellMap[i]];
    return CellOf(c.x, c.y) == i && c.state != kWallRemoved;
  };
  if (out.setMap.fill == kNoWall) {
    for (const auto& entry : out.setMap.listed)
      if (!namesItsCell(entry.first)) return false;
  } else {
    for (int i = 0; i < kMapCells; i++)
      if (!namesItsCell(i)) return false;
  }
  // and every standing cell is named there.
  for (const WallSet& s : out.sets)
    for (int k = 0; k < s.Count; k++) {
      const WallCell& c = s.Cells[k];
      const int at = CellOf(c.x, c.y);
      if (c.state != kWallRemoved && (setMap[at] != s.Index || cellMap[at] != k)) return false;
    }
  pos = r.pos;
  return true;
}

void ApplyWallTable(WallTable&& t) {
  EmptyWallTable(static_cast<size_t>(t.capacity));
  for (WallSet& s : t.sets)
    if (s.Index >= 0 && s.Index < t.capacity) WallSystem[s.Index] = std::move(s);
  LayGrid(t.setMap, WallSetMap);
  LayGrid(t.cellMap, WallCellMap);
}


void DigestWallState(DigestWriter& w) {
  w.U32(static_cast<uint32_t>(WallSystem.size()));
  for (const WallSet& s : WallSystem) {
    if (s.Count <= 0) continue;
    w.I32(s.Index);
    w.I32(s.Count);
    w.U8(s.Nation);
    w.U8(s.Kind);
    for (const WallCell& c : s.Cells)
      for (const WallCellField& f : WallCellLayout) {
        if (f.width == 1)
          w.U8(c.*f.byte);
        else
          w.U16(c.*f.word);
      }
  }
  w.Array(WallSetMap, kMapCells);
  w.Array(WallCellMap, kMapCells);
}
