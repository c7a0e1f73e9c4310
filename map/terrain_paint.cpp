#include "map/terrain_paint.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "engine/digest.h"
#include "engine/files.h"
#include "engine/random.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "map/regions.h"
#include "map/relief.h"
#include "platform/platform.h"
#include "units/create.h"
#include "units/nature.h"
#include "units/rally.h"
#include "units/walls.h"
#include "units/unit.h"

int TerrainKindCount;
uint8_t DefaultNeighbour[kMaxTerrainKinds];
int KindPairCount;
KindPair KindPairs[kMaxKindPairs];
std::vector<uint8_t> TransitionTiles[kMaxKindPairs * 16];
KindNeighbourList KindNeighbours[kMaxTerrainKinds];
uint8_t KindCompat[kMaxTerrainKinds][kMaxTerrainKinds];
uint8_t CornerMap[256 * 256];
int HillStep = 0;
int HillPen, PaintPen;
uint8_t PaintKind, HillMode, PaintMode, PickStartPos;

namespace {

constexpr uint8_t kCompatible = 255, kNoBridge = 254;
// The largest pen the brush takes; more would only reach past every map.
constexpr int kMaxPen = 256;
constexpr int kMaxRings = 5;

// The first list that holds each tile, -1 none.
int16_t TileList[256];

// "%d" reads over a text file, with the rest of a line skipped where the
// format says so.
struct NumberReader {
  const std::vector<uint8_t>& b;
  size_t pos = 0;

  bool Int(int& v) {
    while (pos < b.size() && (b[pos] == ' ' || (b[pos] >= '\t' && b[pos] <= '\r'))) pos++;
    bool negative = false;
    if (pos < b.size() && (b[pos] == '-' || b[pos] == '+')) negative = b[pos++] == '-';
    size_t start = pos;
    int64_t value = 0;
    while (pos < b.size() && b[pos] >= '0' && b[pos] <= '9') {
      value = std::min<int64_t>(value * 10 + (b[pos] - '0'), int64_t{1} << 40);
      pos++;
    }
    if (pos == start) return false;
    value = negative ? -value : value;
    // Far outside every field's range: refused like a bad value.
    v = static_cast<int>(std::clamp<int64_t>(value, -1000000, 1000000));
    return true;
  }
  void SkipLine() {
    while (pos < b.size() && b[pos] != '\n') pos++;
    if (pos < b.size()) pos++;
  }
};

// The tables as read, before they replace the current ones.
struct CompatTables {
  int kinds = 0;
  uint8_t neighbour[kMaxTerrainKinds] = {};
  int pairs = 0;
  KindPair pair[kMaxKindPairs];
  std::vector<uint8_t> lists[kMaxKindPairs * 16];
};

bool ParseTileCompat(const std::vector<uint8_t>& bytes, CompatTables& t) {
  NumberReader r{bytes};
  if (!r.Int(t.kinds) || t.kinds < 1 || t.kinds > kMaxTerrainKinds) return false;
  r.SkipLine();
  for (int k = 0; k < t.kinds; k++) {
    int v;
    if (!r.Int(v) || v < 0 || v >= t.kinds) return false;
    t.neighbour[k] = static_cast<uint8_t>(v);
  }
  r.SkipLine();
  if (!r.Int(t.pairs) || t.pairs < 0 || t.pairs > kMaxKindPairs) return false;
  r.SkipLine();
  int neighbours[kMaxTerrainKinds] = {};
  for (int p = 0; p < t.pairs; p++) {
    int a, b;
    if (!r.Int(a) || !r.Int(b) || a < 0 || a >= t.kinds || b < 0 || b >= t.kinds || a == b) return false;
    if (++neighbours[a] > kMaxKindNeighbours || ++neighbours[b] > kMaxKindNeighbours) return false;
    t.pair[p] = {static_cast<uint8_t>(a), static_cast<uint8_t>(b)};
    r.SkipLine();
    for (int m = 0; m < 16; m++) {
      int n;
      if (!r.Int(n) || n < 0 || n > kMaxTransitionTiles) return false;
      std::vector<uint8_t>& list = t.lists[p * 16 + m];
      for (int i = 0; i < n; i++) {
        int tile;
        if (!r.Int(tile) || tile < 0 || tile > 255) return false;
        list.push_back(static_cast<uint8_t>(tile));
      }
    }
    r.SkipLine();
  }
  return true;
}

void DeriveTables() {
  for (int k = 0; k < kMaxTerrainKinds; k++) {
    KindNeighbourList& n = KindNeighbours[k];
    n = {};
    if (k >= TerrainKindCount) continue;
    for (int p = 0; p < KindPairCount; p++) {
      if (KindPairs[p].a == k) n.kinds[n.count++] = KindPairs[p].b;
      if (KindPairs[p].b == k) n.kinds[n.count++] = KindPairs[p].a;
    }
  }
  auto isNeighbour = [](int k, int of) {
    const KindNeighbourList& n = KindNeighbours[of];
    return std::find(n.kinds, n.kinds + n.count, k) != n.kinds + n.count;
  };
  for (int i = 0; i < kMaxTerrainKinds; i++) {
    KindCompat[i][i] = kCompatible;
    for (int m = 0; m < i; m++) {
      uint8_t v = kNoBridge;
      if (isNeighbour(m, i)) {
        v = kCompatible;
      } else {
        const KindNeighbourList& n = KindNeighbours[i];
        for (int j = 0; j < n.count; j++)
          if (isNeighbour(n.kinds[j], m)) {
            v = n.kinds[j];
            break;
          }
      }
      KindCompat[i][m] = KindCompat[m][i] = v;
    }
  }
  std::fill(std::begin(TileList), std::end(TileList), -1);
  for (int l = KindPairCount * 16 - 1; l >= 0; l--)
    for (uint8_t tile : TransitionTiles[l]) TileList[tile] = static_cast<int16_t>(l);
}

uint8_t& Corner(int cx, int cy) { return CornerMap[cy * 256 + cx]; }

bool InMap(int x, int y) { return x >= 1 && x <= msx && y >= 1 && y <= msy; }

// One ring of the repair around the square of corners x-n..x+pen-1+n,
// y-n..y+pen-1+n; whether any group changed.
bool RepairRing(int x, int y, int pen, int n) {
  int a = x - 1 - n, b = y - 1 - n, s = pen + 2 * n;
  bool changed = false;
  changed |= FixCorner(a, b, 1, 1);
  changed |= FixCorner(a + s, b, 0, 1);
  changed |= FixCorner(a, b + s, 1, 0);
  changed |= FixCorner(a + s, b + s, 0, 0);
  for (int k = 1; k < s; k++) {
    changed |= FixCorner(a + k, b, 0, 1);
    changed |= FixCorner(a, b + k, 1, 0);
    changed |= FixCorner(a + k, b + s, 0, 0);
    changed |= FixCorner(a + s, b + k, 0, 0);
  }
  return changed;
}

}  // namespace

bool LoadTileCompat(const char* file) {
  // The table is a few kilobytes; a file past this is not one.
  constexpr uint32_t kMaxBytes = 1u << 20;
  std::vector<uint8_t> bytes;
  FileHandle f = FileOpenRead(file);
  bool opened = f != InvalidFile && FileError() == 0;
  bool fits = false;
  if (opened) {
    uint32_t size = FileSize(f);
    fits = size <= kMaxBytes;
    if (fits && size) {
      bytes.resize(size);
      bytes.resize(FileRead(f, bytes.data(), size));
    }
    opened = FileError() == 0;
    FileClose(f);
  }
  CompatTables t;
  bool ok = opened && fits && ParseTileCompat(bytes, t);
  if (!ok) MapLoadError((std::string(opened ? "Incorrect " : "Can't load ") + (file ? file : "")).c_str());
  if (!ok) t = CompatTables{};  // no kinds, no pairs: painting changes nothing
  TerrainKindCount = t.kinds;
  std::memcpy(DefaultNeighbour, t.neighbour, sizeof DefaultNeighbour);
  KindPairCount = t.pairs;
  std::copy(std::begin(t.pair), std::end(t.pair), KindPairs);
  for (int l = 0; l < kMaxKindPairs * 16; l++) TransitionTiles[l] = std::move(t.lists[l]);
  DeriveTables();
  return ok;
}

void CornersFromTiles() {
  if (!ValidMapSize(msx, msy)) return;
  // The corners each tile shows, 0 for a tile of no list: top left, top
  // right, bottom left, bottom right.
  uint8_t shown[4][256];
  for (int t = 0; t < 256; t++) {
    const int list = TileList[t];
    for (int i = 0; i < 4; i++) {
      if (list < 0) {
        shown[i][t] = 0;
        continue;
      }
      const KindPair& p = KindPairs[list / 16];
      shown[i][t] = ((list % 16) >> i) & 1 ? p.b : p.a;
    }
  }
  // Every cell gives its four corners, column by column and each column
  // from the top, so a corner keeps what the last cell to touch it gave: the
  // cell below and right of it, on the map's last row the one right of it,
  // in its last column the one below it, and at the far corner the map's
  // last cell. Each corner is written once, from that cell.
  const int w = msx, h = msy;
  // Eight columns of corners at a time, eight rows at a time: a column's
  // eight tiles are read and a row's eight corners written in one step each,
  // the first in the word's lowest byte. The map's last column of corners
  // takes other corners of its tiles: it is left to the cell by cell pass.
  static_assert(std::endian::native == std::endian::little);
  const uint8_t* top = shown[0];
  int cx0 = 0;
  for (; cx0 + 8 <= w; cx0 += 8) {
    const uint8_t* tiles = &TileMap[cx0 * kMapSide];
    int cy = 0;
    for (; cy + 8 <= h; cy += 8) {
      auto word = [&](int k) {
        uint64_t v;
        std::memcpy(&v, tiles + k * kMapSide + cy, sizeof v);
        return v;
      };
      const uint64_t t0 = word(0), t1 = word(1), t2 = word(2), t3 = word(3), t4 = word(4), t5 = word(5),
                     t6 = word(6), t7 = word(7);
      for (int r = 0; r < 64; r += 8) {
        auto at = [&](uint64_t t, int k) { return uint64_t{top[(t >> r) & 0xFF]} << (8 * k); };
        const uint64_t row = at(t0, 0) | at(t1, 1) | at(t2, 2) | at(t3, 3) | at(t4, 4) | at(t5, 5) | at(t6, 6) | at(t7, 7);
        std::memcpy(&CornerMap[(cy + r / 8) * 256 + cx0], &row, sizeof row);
      }
    }
    for (; cy < h; cy++)
      for (int k = 0; k < 8; k++) CornerMap[cy * 256 + cx0 + k] = top[tiles[k * kMapSide + cy]];
    for (int k = 0; k < 8; k++) CornerMap[h * 256 + cx0 + k] = shown[2][tiles[k * kMapSide + h - 1]];
  }
  for (int cx = cx0; cx <= w; cx++) {
    const bool last = cx == w;
    const uint8_t* column = &TileMap[(last ? w - 1 : cx) * kMapSide];
    const uint8_t* above = shown[last ? 1 : 0];
    const uint8_t* bottom = shown[last ? 3 : 2];
    for (int cy = 0; cy < h; cy++) CornerMap[cy * 256 + cx] = above[column[cy]];
    CornerMap[h * 256 + cx] = bottom[column[h - 1]];
  }
}

bool FixCorner(int x, int y, int sx, int sy) {
  if (x < 0 || x > msx - 1 || y < 0 || y > msy - 1) return false;
  const uint8_t b = Corner(x + sx, y + sy) & 7;
  const uint8_t pref = DefaultNeighbour[b];
  const int order[3][2] = {{0, 1}, {1, 0}, {1, 1}};
  uint8_t* other[3];
  for (int k = 0; k < 3; k++)
    other[k] = &Corner(x + ((sx + order[k][0]) & 1), y + ((sy + order[k][1]) & 1));

  int besides = -1;
  bool valid = true;
  for (uint8_t* c : other) {
    if (*c == b) continue;
    if (besides >= 0 && besides != *c) valid = false;
    besides = *c;
    if (KindCompat[b][*c & 7] != kCompatible) valid = false;
  }
  if (valid) return false;

  // Corners of the source's own kind stay as they are and take no part in
  // the choice: counted in, they made f the source's kind whenever no
  // corner of its default neighbour came first, and a brush square cut by
  // the map's edge then spread its kind along the edge ring after ring,
  // leaving cells whose corners no tile shows.
  int e = 0, f = -1;
  for (uint8_t* corner : other) {
    if (*corner == b) continue;
    uint8_t c = *corner & 7, v = KindCompat[b][c];
    if (v == kCompatible && c == pref) {
      e = 5;
      f = c;
    } else if (v == kCompatible && e < 5) {
      e = 4;
      f = c;
    } else if (v == kNoBridge && e < 1) {
      e = 1;
      f = pref;
    } else if (v == pref && e < 4) {
      e = 3;
      f = v;
    } else if (e < 3) {
      e = 2;
      f = pref;
    }
  }
  if (f < 0) f = pref;
  if (f == kNoBridge) {
    plat::AssertReport("goodm!=254", "MapEdit", __LINE__);
    return false;
  }
  bool changed = false;
  for (uint8_t* c : other)
    if (*c != b) {
      *c = static_cast<uint8_t>(f);
      changed = true;
    }
  return changed;
}

void PaintTerrain(int x, int y, int pen, int kind) {
  // A kind the table does not know has no tiles to show it.
  if (kind < 0 || kind >= TerrainKindCount || pen < 1 || pen > kMaxPen) return;
  for (int cx = std::max(x, 0); cx <= std::min(x + pen - 1, msx); cx++)
    for (int cy = std::max(y, 0); cy <= std::min(y + pen - 1, msy); cy++) Corner(cx, cy) = static_cast<uint8_t>(kind);
  int rings = 0;
  bool changed = true;
  while (rings < kMaxRings && changed) {
    changed = RepairRing(x, y, pen, rings);
    rings++;
  }
  // Ring n changes corners up to n + 1 beyond the square. When the repair
  // stopped at the ring limit with that ring still changing, its corners
  // reach one ring further than a repair that ran out of changes.
  const int reach = changed ? rings + 1 : rings;
  RetileArea(x + 1 - reach, y + 1 - reach, pen + 2 * reach - 2);
}

void RetileArea(int x0, int y0, int n) {
  if (!ValidMapSize(msx, msy)) return;
  for (int cx = std::max(x0, 1); cx <= std::min(x0 + n, msx); cx++)
    for (int cy = std::max(y0, 1); cy <= std::min(y0 + n, msy); cy++) {
      const uint8_t c[4] = {Corner(cx - 1, cy - 1), Corner(cx, cy - 1), Corner(cx - 1, cy), Corner(cx, cy)};
      uint8_t other = DefaultNeighbour[c[0] & 7];
      int mask = 1;
      for (int i = 1; i < 4; i++) {
        if (c[i] != c[0]) other = c[i];
        else mask |= 1 << i;
      }
      const std::vector<uint8_t>* list = nullptr;
      for (int p = 0; p < KindPairCount && !list; p++) {
        if (KindPairs[p].a == other && KindPairs[p].b == c[0]) list = &TransitionTiles[p * 16 + mask];
        else if (KindPairs[p].a == c[0] && KindPairs[p].b == other) list = &TransitionTiles[p * 16 + 15 - mask];
      }
      const int cell = cy * kMapSide + cx;
      uint8_t& tileRef = TileMap[(cx - 1) * kMapSide + (cy - 1)];
      // A pattern with no pair, or an empty list, keeps the cell's tile.
      uint8_t tile = tileRef;
      if (list) {
        uint32_t r = static_cast<uint16_t>(GetRandom()) & 0x7FFF;
        if (!list->empty()) tile = (*list)[(r * list->size()) >> 15];
      }
      if (!IsWallGround(tile)) DamageWall(cx, cy, 30000);
      tileRef = tile;
      RetileCornersAt(cx, cy);
      UpdateBlockRegion(cx, cy);
      MiniMap[((cy - 1) / 2) * 256 + (cx - 1) / 2] = TilePics[tile][kMiniMapPixel];

      // A unit on the cell is taken off and put back once the cell is
      // relocked: a building comes back finished.
      struct {
        int nation, x, y, type;
      } removed{};
      Unit* unit = UnitAt(UnitMap[cell]);
      bool hadUnit = unit && !unit->Dead;
      if (hadUnit) {
        removed = {unit->NNum, unit->x, unit->y, unit->NIndex};
        EraseUnit(*unit);
      }

      const uint8_t flags = TileFlags[tile];
      if (flags & kTileBlocksGround) {
        if (LLock[cell] == 0) IncCellLocks(static_cast<uint8_t>(cx), static_cast<uint8_t>(cy));
        LLock[cell] = LMap[cell] = 1;
      } else {
        if (LLock[cell] != 0) DecCellLocks(static_cast<uint8_t>(cx), static_cast<uint8_t>(cy));
        LLock[cell] = LMap[cell] = 0;
        MergeRegionsAt(cx, cy);
      }
      WLock[cell] = WMap[cell] = (flags & kTileBlocksShips) ? 1 : 0;

      if (hadUnit) PlaceObject(removed.nation, removed.x, removed.y, removed.type);
      InvalidateLitTile(cx, cy);
    }
}

void FixCoastCell(int x, int y) {
  if (!InMap(x, y)) return;
  if (Corner(x - 1, y - 1) == 3 && Corner(x, y - 1) == 3 && Corner(x - 1, y) == 3 && Corner(x, y) == 3) return;
  const int corners[4][2] = {{x - 1, y - 1}, {x - 1, y}, {x, y - 1}, {x, y}};
  for (const auto& c : corners)
    if (Corner(c[0], c[1]) == 3) PaintTerrain(c[0], c[1], 1, 1);
}

void FixCoast() {
  for (int i = 0; i < msx / 2; i++)
    for (int j = 0; j < msy / 2; j++) {
      if (WMap[(2 * j) * kMapSide + 2 * i] != 0) continue;
      FixCoastCell(2 * i + 2, 2 * j);
      FixCoastCell(2 * i - 2, 2 * j);
      FixCoastCell(2 * i, 2 * j + 2);
      FixCoastCell(2 * i, 2 * j - 2);
    }
}

void DigestCornerState(DigestWriter& w) {
  // The corners of the map's cells alone, as the tiles give them (past its
  // edges they are what a larger map of an earlier game left).
  if (!ValidMapSize(msx, msy)) return;
  for (int y = 0; y <= msy; y++) w.Array(CornerMap + y * 256, static_cast<size_t>(msx) + 1);
}
