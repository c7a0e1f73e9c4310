#include "units/nature.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "descriptions/desc_lang.h"
#include "engine/digest.h"
#include "engine/random.h"
#include "map/layers.h"
#include "map/regions.h"
#include "map/relief.h"
#include "map/terrain_paint.h"
#include "platform/platform.h"
#include "units/nation.h"
#include "units/seawork.h"
#include "units/unit.h"

ResKindRecord ResourceKind[kResKinds];
int32_t ResStock[8][kResKinds];
int32_t ResBonus[8][kResKinds];
uint8_t TileKind[256];
uint8_t TileMask[256];
uint8_t CornerKind[256 * 256];
uint8_t CornerAmount[256 * 256];

namespace {

constexpr const char* kNatureCaption = "Nature loading failed...";

bool InGrid(int x, int y) { return x >= 0 && x < kMapSide && y >= 0 && y < kMapSide; }
int Vertex(int x, int y) { return y * kMapSide + x; }

void Warn(const std::string& text) {
  plat::MessageBox(text.c_str(), kNatureCaption, plat::MB_OK | plat::MB_ICONWARNING);
}

// A number of the file; a missing one is reported and ends the load.
bool Number(DescFile& f, int32_t& v, const char* after) {
  if (f.ReadNumber(v)) return true;
  Warn(std::string("NRES.DAT: number expected after ") + after);
  return false;
}

// One "[NEW]" record, read whole before anything of it is applied; false
// when the load must end.
bool ReadRecord(DescFile& f) {
  int32_t head[8];
  for (int32_t& v : head)
    if (!Number(f, v, "[NEW]")) return false;
  int32_t tiles[16][4];
  for (auto& line : tiles)
    for (int32_t& t : line)
      if (!Number(f, t, "[NEW]")) return false;
  const int32_t kind = head[0];
  if (kind < 1 || kind >= kResKinds) {
    Warn("NRES.DAT: resource kind " + std::to_string(kind) + " out of range 1..7; record skipped");
    return true;
  }
  for (auto& line : tiles)
    for (int32_t t : line)
      if (t < 0 || t > 255) {
        Warn("NRES.DAT: tile " + std::to_string(t) + " out of range 0..255; record of kind " +
             std::to_string(kind) + " skipped");
        return true;
      }
  auto byte = [](int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
  ResKindRecord& r = ResourceKind[kind];
  r.Spare[0] = byte(head[1]);
  r.Spare[1] = byte(head[2]);
  r.CornerAmount = byte(head[3]);
  r.LoadCapacity = byte(head[4]);
  r.DeliveryMultiplier = head[5];
  r.CarryIdleAnim = byte(head[6]);
  r.CarryMoveAnim = byte(head[7]);
  for (int m = 0; m < 16; m++)
    for (int j = 0; j < 4; j++) {
      const int t = tiles[m][j];
      r.Tiles[m][j] = t;
      TileKind[t] = static_cast<uint8_t>(kind);
      TileMask[t] = static_cast<uint8_t>(m);
    }
  r.Defined = 1;
  return true;
}

// The corners of cell (x, y) that its tile shows, one draw per corner set.
void CornersFromTile(int x, int y) {
  const uint8_t tile = TileMap[(x - 1) * kMapSide + (y - 1)];
  const uint8_t kind = TileKind[tile];
  if (kind == 0 || kind >= kResKinds) return;
  const int full = ResourceKind[kind].CornerAmount;
  const int at[4] = {Vertex(x, y), Vertex(x + 1, y), Vertex(x, y + 1), Vertex(x + 1, y + 1)};
  for (int c = 0; c < 4; c++) {
    if (!(TileMask[tile] & (1 << c))) continue;
    const int amount = full - (GetRandom() & 31);
    CornerKind[at[c]] = kind;
    // A kind whose full amount is below 32 would wrap to a huge one.
    CornerAmount[at[c]] = static_cast<uint8_t>(std::max(amount, 1));
  }
}

bool CornerHas(int x, int y, uint8_t kind) { return InGrid(x, y) && CornerKind[Vertex(x, y)] == kind; }

}  // namespace

uint8_t CornerAmountAt(int x, int y) { return InGrid(x, y) ? CornerAmount[Vertex(x, y)] : 0; }

void LoadNatureResources(const char* file) {
  std::memset(ResMap, 0, sizeof ResMap);
  std::memset(ResStock, 0, sizeof ResStock);
  std::memset(ResBonus, 0, sizeof ResBonus);
  for (auto& stock : ResStock) stock[kGold] = kDefaultGold;
  for (ResKindRecord& r : ResourceKind) r = ResKindRecord{};
  std::memset(TileKind, 0, sizeof TileKind);
  std::memset(TileMask, 0, sizeof TileMask);

  DescFile f;
  if (!f.Open(file)) {
    Warn("Could not find NRES.DAT");
    plat::AssertReport("0", "Nature", 57);
    return;
  }
  char word[WordSize];
  // Header: a name, its kind and every nation's start amount, until "[CELLS]".
  while (f.ReadWord(word) && std::strcmp(word, "[CELLS]") != 0) {
    int32_t kind = 0, start = 0;
    if (!Number(f, kind, word) || !Number(f, start, word)) return;
    if (kind < 1 || kind >= kResKinds) {
      Warn("NRES.DAT: resource kind " + std::to_string(kind) + " of " + word + " out of range 1..7; skipped");
      continue;
    }
    ResKindRecord& r = ResourceKind[kind];
    // The field holds 31 characters and the terminator.
    std::memset(r.Name, 0, sizeof r.Name);
    std::memcpy(r.Name, word, std::min(std::strlen(word), sizeof r.Name - 1));
    r.Defined = 1;
    for (auto& stock : ResStock) stock[kind] = start;
  }
  while (f.ReadWord(word) && std::strcmp(word, "[NEW]") == 0)
    if (!ReadRecord(f)) return;
}

void BuildResourceCorners() {
  std::memset(CornerKind, 0, sizeof CornerKind);
  std::memset(CornerAmount, 0, sizeof CornerAmount);
  if (!ValidMapSize(msx, msy)) return;
  // Column by column, each from the top: the draws from the shared table
  // must come in one order on every machine. The last column and row are
  // not scanned.
  // Most cells hold no resource: a tile's kind, corners and full amount are
  // looked up once a map.
  struct Shown {
    uint8_t kind, mask, full;
  } shown[256];
  for (int t = 0; t < 256; t++) {
    const uint8_t kind = TileKind[t] < kResKinds ? TileKind[t] : 0;
    shown[t] = {kind, kind ? TileMask[t] : uint8_t{0}, ResourceKind[kind].CornerAmount};
  }
  for (int x = 1; x <= msx - 1; x++) {
    const uint8_t* column = &TileMap[(x - 1) * kMapSide];
    for (int y = 1; y <= msy - 1; y++) {
      const Shown s = shown[column[y - 1]];
      if (!s.kind) continue;
      // As CornersFromTile, its corners in the same order.
      const int v = Vertex(x, y);
      const int at[4] = {v, v + 1, v + kMapSide, v + kMapSide + 1};
      for (int c = 0; c < 4; c++) {
        if (!(s.mask & (1 << c))) continue;
        const int amount = s.full - (GetRandom() & 31);
        CornerKind[at[c]] = s.kind;
        CornerAmount[at[c]] = static_cast<uint8_t>(std::max(amount, 1));
      }
    }
  }
}

void RetileCornersAt(int x, int y) {
  if (!(1 < x && x < msx && 1 < y && y < msy)) return;
  for (int v : {Vertex(x, y), Vertex(x + 1, y), Vertex(x, y + 1), Vertex(x + 1, y + 1)}) {
    CornerKind[v] = 0;
    CornerAmount[v] = 0;
  }
  CornersFromTile(x, y);
}

int32_t Nation::AddResource(uint8_t kind, int32_t amount) {
  if (NatNum >= 8 || kind >= kResKinds) return 0;
  if (kind == kGold) TaxStock = StockSum(TaxStock, (static_cast<int64_t>(amount) * TaxPercent) >> 15);
  return ResStock[NatNum][kind] = StockSum(ResStock[NatNum][kind], amount);
}

bool HaveResource(uint8_t nation, uint8_t kind, uint16_t amount) {
  if (kind == kNoResKind) return true;
  if (nation >= 8 || kind >= kResKinds) return false;
  return ResStock[nation][kind] >= amount;
}

uint8_t GetResourceCornerAt(int x, int y) {
  const int order[4][2] = {{x, y}, {x, y + 1}, {x + 1, y}, {x + 1, y + 1}};
  for (const auto& v : order)
    if (CornerAmountAt(v[0], v[1])) return CornerKind[Vertex(v[0], v[1])];
  return 0;
}

int HarvestCell(int x, int y) {
  const uint8_t k = GetResourceCornerAt(x, y);
  if (k == 0) return 0;
  int taken = 0;
  taken += TakeFromCorner(x, y, k);
  taken += TakeFromCorner(x, y + 1, k);
  taken += TakeFromCorner(x + 1, y, k);
  taken += TakeFromCorner(x + 1, y + 1, k);
  return taken;
}

bool TakeFromCorner(int x, int y, uint8_t kind) {
  if (!InGrid(x, y)) return false;
  const int v = Vertex(x, y);
  if (CornerAmount[v] == 0) return false;
  if (--CornerAmount[v] == 0) {
    if (x > 1 && y > 1) RetileCell(x - 1, y - 1, kind);
    if (x > 1) RetileCell(x - 1, y, kind);
    if (y > 1) RetileCell(x, y - 1, kind);
    RetileCell(x, y, kind);
    CornerKind[v] = 0;
    // The editor's terrain model: the vertex is the bottom-right corner of
    // cell (x - 1, y - 1) there. An emptied mine leaves kind 1, any other
    // resource kind 0.
    if (x >= 1 && y >= 1) CornerMap[Vertex(x - 1, y - 1)] = kind == kGold ? 1 : 0;
  }
  return true;
}

void RetileCell(int x, int y, uint8_t kind) {
  if (x < 1 || x > msx || y < 1 || y > msy || kind == 0 || kind >= kResKinds) return;
  const int mask = (CornerAmountAt(x, y) ? 1 : 0) | (CornerAmountAt(x + 1, y) ? 2 : 0) |
                   (CornerAmountAt(x, y + 1) ? 4 : 0) | (CornerAmountAt(x + 1, y + 1) ? 8 : 0);
  const int choice = ResourceKind[kind].Tiles[mask][GetRandom() & 3];
  uint8_t& tileRef = TileMap[(x - 1) * kMapSide + (y - 1)];
  // A neighbour that shows no resource (rock, water, plain ground next to a
  // mine) keeps its tile and its locks.
  if (TileKind[tileRef] == 0 || TileMask[tileRef] == 0) return;
  const int cell = y * kMapSide + x;
  if (mask == 0) {
    const Unit* on = UnitAt(UnitMap[cell]);
    if (!on) {
      if (LLock[cell] != 0) DecCellLocks(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
      LLock[cell] = 0;
    }
    if (!on || !on->capBuilding) LMap[cell] = 0;
    if (LMap[cell] == 0) MergeRegionsAt(x, y);
  }
  const uint8_t tile = static_cast<uint8_t>(choice);
  if (tile != tileRef) {
    tileRef = tile;
    InvalidateLitTile(x, y);
  }
}

namespace {

// The vertices of one ring edge, n of them from (vx, vy) a step (dx, dy)
// apart, in that order: true at the first of the kind that take accepts.
// A failed search walks thousands of vertices, every tick for a worker whose
// resource is gone, so the edge is read straight from the grid.
template <class Take>
bool ScanEdge(int vx, int vy, int dx, int dy, int n, uint8_t kind, Take take) {
  for (; n > 0 && !InGrid(vx, vy); n--) vx += dx, vy += dy;
  while (n > 0 && !InGrid(vx + (n - 1) * dx, vy + (n - 1) * dy)) n--;
  if (n <= 0) return false;
  const int first = Vertex(vx, vy);
  if (dx == 1) {
    const uint8_t* row = CornerKind + first;
    const uint8_t* end = row + n;
    for (const uint8_t* p = row; p < end; p++) {
      p = static_cast<const uint8_t*>(std::memchr(p, kind, static_cast<size_t>(end - p)));
      if (!p) return false;
      if (take(vx + static_cast<int>(p - row), vy)) return true;
    }
    return false;
  }
  const int step = dy * kMapSide + dx;
  for (int k = 0, v = first; k < n; k++, v += step)
    if (CornerKind[v] == kind && take(vx + k * dx, vy + k * dy)) return true;
  return false;
}

}  // namespace

bool FindNearestResource(int& x, int& y, uint8_t rings, uint8_t kind, uint8_t region) {
  if (x == 0 || y == 0) return false;
  const int ox = x, oy = y;
  // The cell of the four round the vertex on the origin's side, moved to
  // a free neighbour of it.
  auto approach = [&](int cx, int cy) {
    int ax = ox < cx ? cx - 1 : cx, ay = oy < cy ? cy - 1 : cy;
    if (BlockRegionAt(ax, ay) != region || !FreeNeighbour(ax, ay)) return false;
    x = ax;
    y = ay;
    return true;
  };
  int x0 = x, y0 = y, x1 = x + 1, y1 = y + 1;
  for (int ring = 0; ring <= rings; ring++) {
    // The top edge left to right, the right one downwards, the bottom one
    // right to left, the left one upwards, each short of the next corner.
    if (ScanEdge(x0, y0, 1, 0, x1 - x0, kind, approach) || ScanEdge(x1, y0, 0, 1, y1 - y0, kind, approach) ||
        ScanEdge(x1, y1, -1, 0, x1 - x0, kind, approach) || ScanEdge(x0, y1, 0, -1, y1 - y0, kind, approach))
      return true;
    const bool grows = x0 > 1 || y0 > 1 || x1 < msx || y1 < msy;
    if (!grows) break;
    if (x0 > 1) x0--;
    if (y0 > 1) y0--;
    if (x1 < msx) x1++;
    if (y1 < msy) y1++;
  }
  return false;
}

bool AdjacentCorner(int& x, int& y, uint8_t kind) {
  const struct {
    int vx0, vy0, vx1, vy1, cx, cy;
  } probes[4] = {
      {x, y - 1, x + 1, y - 1, x, y - 1},          // north
      {x + 2, y, x + 2, y + 1, x + 1, y},          // east
      {x - 1, y, x - 1, y + 1, x - 1, y},          // west
      {x, y + 2, x + 1, y + 2, x, y + 1},          // south
  };
  for (const auto& p : probes)
    if (CornerHas(p.vx0, p.vy0, kind) || CornerHas(p.vx1, p.vy1, kind)) {
      x = p.cx;
      y = p.cy;
      return true;
    }
  x = 255;
  return false;
}

void DigestNatureState(DigestWriter& w) {
  for (const auto& stock : ResStock) w.Array(stock, kResKinds);
  for (const auto& bonus : ResBonus) w.Array(bonus, kResKinds);
  w.Array(CornerKind, sizeof CornerKind);
  w.Array(CornerAmount, sizeof CornerAmount);
}
