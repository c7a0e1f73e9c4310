// The maps: the start-up map "map13h.mpf" and the editor maps (".kv", the
// MAPA format) of the map lists, each with eight start cells on free ground,
// a gold mine by each, start resources and some relief; the coast map and
// the smallest also have a sea with oil spots, the smallest objects and
// walls.
//
// Terrain is made at the corners, as the editor paints it: a smooth field
// gives each corner a band (water, desert, grass, forest) with neighbouring
// corners at most one band apart, so every cell shows one pair of kinds that
// may meet; rocks and scorched ground are laid only inside wide desert and
// grass. Each cell then takes a tile of its corner pattern.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/datakit/kit.h"
#include "tools/datakit/terrain_tiles.h"
#include "tools/datakit/types.h"

namespace datakit {
namespace {

struct Config {
  const char* name;
  int w, h;
  uint32_t seed;
  double water, desert, forest;  // band thresholds of the field
  double seaWest;                // how much the field falls towards the west edge
  double startCx;                // centre of the ring of start cells, as a share of the width
  int hills, oilSpots;
  int gold, wood, oil;           // start resources of every nation
  int mine = 3;                  // gold vertices along each side of a mine
  int ring = 0;                  // radius of the ring of start cells; 0: out to 16 cells from the edges
  int clear = 8;                 // corners round a start cell's (sx+2, sy+2) kept plain grass
  double mineShare = 0;          // 0: each mine beside its start cell; else on the ray from the ring's centre
                                 // through the start cell, at that share of the start cell's distance
  bool objects = false;          // units, buildings and walls placed on the map
};

struct Map {
  int w = 0, h = 0;
  std::vector<uint8_t> kind;     // corners, cy * (w + 1) + cx
  std::vector<uint8_t> tiles;    // column by column
  std::vector<int16_t> relief;   // corners, cy * (w + 1) + cx
  std::vector<uint8_t> oil;      // gx, gy per spot
  uint8_t start[8][2] = {};
  int32_t res[8][8] = {};

  uint8_t& Kind(int cx, int cy) { return kind[static_cast<size_t>(cy) * (w + 1) + cx]; }
  uint8_t& Tile(int x, int y) { return tiles[static_cast<size_t>(x - 1) * h + (y - 1)]; }
};

[[noreturn]] void Fail(const char* what, const char* map) {
  std::fprintf(stderr, "datakit maps: %s in %s\n", what, map);
  std::exit(1);
}

double Lattice(uint32_t seed, int x, int y) {
  uint32_t v = seed ^ (static_cast<uint32_t>(x) * 374761393u) ^ (static_cast<uint32_t>(y) * 668265263u);
  v = (v ^ (v >> 13)) * 1274126177u;
  v ^= v >> 16;
  return (v & 0xFFFF) / 65535.0;
}

double Smooth(uint32_t seed, double x, double y) {
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  double fx = x - x0, fy = y - y0;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  double a = Lattice(seed, x0, y0), b = Lattice(seed, x0 + 1, y0);
  double c = Lattice(seed, x0, y0 + 1), d = Lattice(seed, x0 + 1, y0 + 1);
  return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

// Three octaves, 0..1.
double Field(uint32_t seed, double x, double y, double scale) {
  return (Smooth(seed, x / scale, y / scale) * 4 + Smooth(seed + 1, x * 2 / scale, y * 2 / scale) * 2 +
          Smooth(seed + 2, x * 4 / scale, y * 4 / scale)) /
         7;
}

constexpr int kWaterBand = 0, kDesertBand = 1, kGrassBand = 2, kForestBand = 3;
constexpr uint8_t kBandKind[4] = {tiles::kWaterKind, tiles::kDesertKind, tiles::kGrassKind, tiles::kForestKind};
// Start cell (sx, sy): the corners within Config::clear of (sx+2, sy+2)
// are plain grass (at 8, the block sx-3..sx+7 by sy-3..sy+7 is free ground).
// The gold mine beside start cell (sx, sy): 3 by 3 vertices of gold from
// (sx + kMineDX, sy + kMineDY), so 2 by 2 cells full of gold and a ring of
// cells with gold at some corners; every cell round a gold vertex shows it.
// The mine lies on desert ground (cells one wider all round), and a ring of
// grass corners parts the desert from the field.
constexpr int kMineDX = 9, kMineDY = 1;
// In corner numbering (corner c is the right edge of cell c) the mine's
// centre is corner (sx + kMineDX, sy + kMineDY); desert and grass reach so
// far from it.
constexpr int kMineDesert = 3, kMineClear = 4;

// The mine's centre corner of a start cell: beside it, or, on a map too
// small for that, straight out from the ring's centre beyond it.
std::pair<int, int> MineOf(const Config& cfg, int w, int h, const uint8_t s[2]) {
  if (cfg.mineShare <= 0) return {s[0] + kMineDX, s[1] + kMineDY};
  const double cx = cfg.startCx * w, cy = h / 2.0;
  return {static_cast<int>(std::lround(cx + (s[0] + 2 - cx) * cfg.mineShare)),
          static_cast<int>(std::lround(cy + (s[1] + 2 - cy) * cfg.mineShare))};
}

Map Build(const Config& cfg) {
  Map m;
  m.w = cfg.w;
  m.h = cfg.h;
  const int cw = m.w + 1, ch = m.h + 1;
  m.kind.assign(static_cast<size_t>(cw) * ch, 0);
  m.tiles.assign(static_cast<size_t>(m.w) * m.h, 0);
  m.relief.assign(static_cast<size_t>(cw) * ch, 0);
  const double scale = 14 + m.w / 12.0;

  // Start cells on an ellipse around the map.
  for (int n = 0; n < 8; n++) {
    double a = n * 3.14159265358979 / 4 + 0.3;
    const double rx = cfg.ring ? cfg.ring : m.w * (1 - cfg.startCx) - 16, ry = cfg.ring ? cfg.ring : m.h / 2.0 - 16;
    double cx = cfg.startCx * m.w + std::cos(a) * rx;
    double cy = m.h / 2.0 + std::sin(a) * ry;
    m.start[n][0] = static_cast<uint8_t>(cx - 2);
    m.start[n][1] = static_cast<uint8_t>(cy - 2);
  }
  std::vector<uint8_t> clear(m.kind.size(), 0);
  for (auto& s : m.start)
    for (int cy = s[1] + 2 - cfg.clear; cy <= s[1] + 2 + cfg.clear; cy++)
      for (int cx = s[0] + 2 - cfg.clear; cx <= s[0] + 2 + cfg.clear; cx++)
        if (cx >= 0 && cx < cw && cy >= 0 && cy < ch) clear[static_cast<size_t>(cy) * cw + cx] = 1;
  const int wider = cfg.mine - 3;  // a larger mine reaches further right and down
  for (auto& s : m.start) {
    const int gx = MineOf(cfg, m.w, m.h, s).first, gy = MineOf(cfg, m.w, m.h, s).second;
    if (gx - kMineClear < 0 || gy - kMineClear < 0 || gx + kMineClear + wider >= cw || gy + kMineClear + wider >= ch)
      Fail("a gold mine off the map", cfg.name);
    for (int cy = gy - kMineClear; cy <= gy + kMineClear + wider; cy++)
      for (int cx = gx - kMineClear; cx <= gx + kMineClear + wider; cx++) clear[static_cast<size_t>(cy) * cw + cx] = 1;
  }

  std::vector<int> band(m.kind.size());
  for (int cy = 0; cy < ch; cy++)
    for (int cx = 0; cx < cw; cx++) {
      double v = Field(cfg.seed, cx, cy, scale) - cfg.seaWest * std::max(0.0, 0.35 - static_cast<double>(cx) / m.w);
      int b = v < cfg.water ? kWaterBand : v < cfg.desert ? kDesertBand : v < cfg.forest ? kGrassBand : kForestBand;
      size_t i = static_cast<size_t>(cy) * cw + cx;
      band[i] = clear[i] ? kGrassBand : b;
    }
  // Lower every corner to at most one band above each of its eight
  // neighbours, so that no cell mixes kinds two bands apart.
  auto at = [&](int cx, int cy) -> int& { return band[static_cast<size_t>(cy) * cw + cx]; };
  for (int cy = 0; cy < ch; cy++)
    for (int cx = 0; cx < cw; cx++)
      for (auto [dx, dy] : {std::pair{-1, -1}, {0, -1}, {1, -1}, {-1, 0}})
        if (cx + dx >= 0 && cx + dx < cw && cy + dy >= 0) at(cx, cy) = std::min(at(cx, cy), at(cx + dx, cy + dy) + 1);
  for (int cy = ch - 1; cy >= 0; cy--)
    for (int cx = cw - 1; cx >= 0; cx--)
      for (auto [dx, dy] : {std::pair{1, 1}, {0, 1}, {-1, 1}, {1, 0}})
        if (cx + dx >= 0 && cx + dx < cw && cy + dy < ch) at(cx, cy) = std::min(at(cx, cy), at(cx + dx, cy + dy) + 1);

  for (int cy = 0; cy < ch; cy++)
    for (int cx = 0; cx < cw; cx++) {
      int b = at(cx, cy);
      uint8_t k = kBandKind[b];
      bool wide = true;  // every corner around is of the same band
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
          if (cx + dx < 0 || cx + dx >= cw || cy + dy < 0 || cy + dy >= ch || at(cx + dx, cy + dy) != b) wide = false;
      if (wide && !clear[static_cast<size_t>(cy) * cw + cx]) {
        double r = Field(cfg.seed + 17, cx, cy, scale / 2);
        if (b == kDesertBand && r > 0.62) k = tiles::kRocksKind;
        if (b == kGrassBand && r < 0.25) k = tiles::kScorchedKind;
      }
      m.Kind(cx, cy) = k;
    }
  for (auto& s : m.start) {
    const int gx = MineOf(cfg, m.w, m.h, s).first, gy = MineOf(cfg, m.w, m.h, s).second;
    for (int cy = gy - kMineDesert; cy <= gy + kMineDesert + wider; cy++)
      for (int cx = gx - kMineDesert; cx <= gx + kMineDesert + wider; cx++) m.Kind(cx, cy) = tiles::kDesertKind;
  }

  Lcg gen(cfg.seed * 31u + 7u);
  for (int x = 1; x <= m.w; x++)
    for (int y = 1; y <= m.h; y++) {
      const uint8_t c[4] = {m.Kind(x - 1, y - 1), m.Kind(x, y - 1), m.Kind(x - 1, y), m.Kind(x, y)};
      int list = terrain::ListFor(c);
      if (list < 0) Fail("a cell whose corners no pair joins", cfg.name);
      std::vector<int> tiles = terrain::List(list / 16, list % 16);
      m.Tile(x, y) = static_cast<uint8_t>(tiles[gen.Next() % tiles.size()]);
    }
  for (auto& s : m.start) {
    const int gx = MineOf(cfg, m.w, m.h, s).first, gy = MineOf(cfg, m.w, m.h, s).second;
    const int last = cfg.mine - 1;
    auto gold = [&](int vx, int vy) { return vx >= gx && vx <= gx + last && vy >= gy && vy <= gy + last; };
    for (int y = gy - 1; y <= gy + last; y++)
      for (int x = gx - 1; x <= gx + last; x++) {
        const int mask = gold(x, y) | gold(x + 1, y) << 1 | gold(x, y + 1) << 2 | gold(x + 1, y + 1) << 3;
        m.Tile(x, y) = static_cast<uint8_t>(tiles::kGoldFirst + mask - 1);
      }
  }

  // Oil on open sea, spots at least 6 blocks apart.
  for (int gy = 2; gy < m.h / 2 - 1 && static_cast<int>(m.oil.size()) / 2 < cfg.oilSpots; gy++)
    for (int gx = 2; gx < m.w / 2 - 1 && static_cast<int>(m.oil.size()) / 2 < cfg.oilSpots; gx++) {
      bool sea = true;
      for (int cy = 2 * gy - 3; cy <= 2 * gy + 2; cy++)
        for (int cx = 2 * gx - 3; cx <= 2 * gx + 2; cx++) sea = sea && m.Kind(cx, cy) == tiles::kWaterKind;
      for (size_t i = 0; sea && i < m.oil.size(); i += 2)
        if (std::abs(m.oil[i] - gx) < 6 && std::abs(m.oil[i + 1] - gy) < 6) sea = false;
      if (sea) {
        m.oil.push_back(static_cast<uint8_t>(gx));
        m.oil.push_back(static_cast<uint8_t>(gy));
      }
    }
  if (static_cast<int>(m.oil.size()) / 2 < cfg.oilSpots) Fail("too little open sea for the oil spots", cfg.name);

  Lcg hills(cfg.seed + 99u);
  for (int i = 0; i < cfg.hills; i++) {
    int hx = static_cast<int>(hills.Next() % static_cast<uint32_t>(m.w)), hy = static_cast<int>(hills.Next() % static_cast<uint32_t>(m.h));
    int height = 40 + static_cast<int>(hills.Next() % 57), r = 4 + static_cast<int>(hills.Next() % 5);
    for (int cy = std::max(0, hy - 2 * r); cy <= std::min(m.h, hy + 2 * r); cy++)
      for (int cx = std::max(0, hx - 2 * r); cx <= std::min(m.w, hx + 2 * r); cx++) {
        double d2 = (cx - hx) * (cx - hx) + (cy - hy) * (cy - hy);
        m.relief[static_cast<size_t>(cy) * cw + cx] += static_cast<int16_t>(height * std::exp(-d2 / (r * r)));
      }
  }
  for (auto& nation : m.res) {
    nation[1] = cfg.gold;
    nation[2] = cfg.wood;
    nation[3] = cfg.oil;
  }
  return m;
}

void WriteMpf(const std::string& dir, const Config& cfg) {
  Map m = Build(cfg);
  std::vector<uint8_t> b;
  Put32(b, 0x1B46504D);
  Put32(b, static_cast<uint32_t>(m.w));
  Put32(b, static_cast<uint32_t>(m.h));
  Put32(b, 0);
  Put32(b, 0);
  b.insert(b.end(), m.tiles.begin(), m.tiles.end());
  WriteBytes(dir, cfg.name, b);
}

// A wall line as the game stores it: one set of a nation, its cells top to
// bottom in one column, complete or foundations to raise.
struct KitWall {
  int slot, nation, x, y, cells;
  bool complete;
};

// Beside the first two start cells: a finished farm each, a second worker
// for nation 0, and a wall line (nation 0's standing, nation 1's only laid
// out). No fighters: the start cells of so small a map lie in each other's
// sight. Every cell lies in the start cell's plain grass, behind it, clear
// of the first unit and of the town's place (the city stands at sx+4, sy+4).
std::vector<KitWall> ObjectsOf(const Map& m, std::vector<std::array<int, 4>>& objects) {
  using namespace types;
  std::vector<KitWall> walls;
  for (int n = 0; n < 2; n++) {
    const int sx = m.start[n][0], sy = m.start[n][1];
    objects.push_back({kFarm, n, sx - 2, sy - 2});
    if (n == 0) objects.push_back({kWorker, n, sx + 1, sy - 2});
    walls.push_back({n, n, sx - 2, sy + 1, 3, n == 0});
  }
  return walls;
}

// The tile the game draws on a wall cell: a line's ends join one neighbour.
int WallCellTile(const KitWall& w, int k) {
  const int mask = (k + 1 < w.cells ? 1 : 0) | (k > 0 ? 4 : 0);  // a neighbour below, above
  return tiles::WallTile(1, w.complete ? 0 : 2, mask);
}

// The objects section and the "WALL" section (an empty wall table when
// there are no walls).
void PutObjectsAndWalls(std::vector<uint8_t>& b, const std::vector<std::array<int, 4>>& objects,
                        const std::vector<KitWall>& walls) {
  Put32(b, static_cast<uint32_t>(objects.size()));
  for (const auto& [type, nation, x, y] : objects) {
    Put16(b, static_cast<unsigned>(type));
    Put8(b, static_cast<unsigned>(nation));
    Put8(b, static_cast<unsigned>(x));
    Put8(b, static_cast<unsigned>(y));
  }
  for (char c : std::string("WALL")) Put8(b, static_cast<unsigned char>(c));
  Put32(b, 1024);
  Put32(b, static_cast<uint32_t>(walls.size()));
  std::vector<std::pair<int, int>> setMap, cellMap;  // cell (y * 256 + x), value
  for (const KitWall& w : walls) {
    Put32(b, static_cast<uint32_t>(w.slot));
    Put32(b, static_cast<uint32_t>(w.cells));
    Put8(b, static_cast<unsigned>(w.nation));
    Put8(b, 0);  // the wall tool's kind
    Put32(b, static_cast<uint32_t>(w.slot));
    for (int k = 0; k < w.cells; k++) {
      const int y = w.y + k;
      const int state = w.complete ? 0 : 2;
      const int tile = WallCellTile(w, k);
      const int life = w.complete ? 16000 : 1;
      const int free = 8 - (k > 0) - (k + 1 < w.cells);
      Put8(b, static_cast<unsigned>(w.x));
      Put8(b, static_cast<unsigned>(y));
      Put16(b, static_cast<unsigned>(state));
      Put16(b, static_cast<unsigned>(tile));
      Put16(b, static_cast<unsigned>(life));
      Put16(b, 16000);   // full strength
      Put16(b, 0xFFFF);  // no worker
      Put8(b, 0);        // not kept
      Put8(b, static_cast<unsigned>(w.complete ? 0 : free));  // room to work from while it needs work
      Put8(b, static_cast<unsigned>(free));
      Put16(b, 0);  // no activity
      setMap.push_back({y * 256 + w.x, w.slot});
      cellMap.push_back({y * 256 + w.x, k});
    }
  }
  for (auto* grid : {&setMap, &cellMap}) {
    std::sort(grid->begin(), grid->end());
    Put16(b, static_cast<uint32_t>(grid->size()));
    Put16(b, 0xFFFF);
    for (auto [cell, value] : *grid) {
      Put16(b, static_cast<uint32_t>(cell));
      Put16(b, static_cast<uint32_t>(value));
    }
  }
}

void WriteMapa(const std::string& dir, const Config& cfg) {
  Map m = Build(cfg);
  std::vector<std::array<int, 4>> objects;
  std::vector<KitWall> walls;
  if (cfg.objects) walls = ObjectsOf(m, objects);
  for (const KitWall& w : walls)
    for (int k = 0; k < w.cells; k++) m.Tile(w.x, w.y + k) = static_cast<uint8_t>(WallCellTile(w, k));
  std::vector<uint8_t> b;
  Put32(b, 0x4150414D);  // "MAPA"
  b.insert(b.end(), 128, 0);
  for (auto& s : m.start) {
    Put8(b, s[0]);
    Put8(b, s[1]);
  }
  Put32(b, static_cast<uint32_t>(m.w));
  Put32(b, static_cast<uint32_t>(m.h));
  for (auto& nation : m.res)
    for (int32_t amount : nation) Put32(b, static_cast<uint32_t>(amount));
  b.insert(b.end(), m.tiles.begin(), m.tiles.end());
  for (int16_t v : m.relief) Put16(b, static_cast<uint16_t>(v));
  // Oil spots by x / 2, then y / 2.
  std::vector<std::pair<int, int>> spots;
  for (size_t i = 0; i < m.oil.size(); i += 2) spots.push_back({m.oil[i], m.oil[i + 1]});
  std::sort(spots.begin(), spots.end());
  Put32(b, static_cast<uint32_t>(spots.size()));
  for (auto [gx, gy] : spots) {
    Put8(b, static_cast<unsigned>(gx));
    Put8(b, static_cast<unsigned>(gy));
    Put16(b, 60000);
  }
  PutObjectsAndWalls(b, objects, walls);
  std::string key = " RESOURCES";
  key.resize(16, '\0');
  b.insert(b.end(), key.begin(), key.end());
  for (auto& nation : m.res)
    for (int32_t amount : nation) Put32(b, static_cast<uint32_t>(amount));
  b.insert(b.end(), 256, 0);  // no bonuses
  Put16(b, 0);
  Put16(b, 0);
  WriteBytes(dir, cfg.name, b);
}

//                          name           w    h    seed  water desert forest sea   ring hills oil  gold  wood oil
constexpr Config kStartMap{"map13h.mpf",   96,  96,  13,   0.22, 0.34, 0.66, 0.0,  0.5, 0,    0,   0,    0,   0};
// Every stock allows for a town centre (1200 gold, 800 wood) and the farm
// the computer lays before it: a nation starts with its one worker.
constexpr Config kMaps[] = {
    {"plains96.kv",   96,  96,  101,  0.20, 0.33, 0.69, 0.0,  0.5, 6,    0,   3200, 1800, 0},
    {"coast128.kv",  128, 128, 202,  0.30, 0.40, 0.68, 0.9,  0.6, 10,   8,   3200, 2300, 1000},
    // A wide map is played long: its mines are larger. Its towns stand in
    // the middle, each in a raid's reach of its neighbours (the raiders of
    // the computer go no farther than their chase), with the wilds all
    // round to grow into.
    {"wide254.kv",   254, 254, 303,  0.24, 0.36, 0.66, 0.3,  0.5, 30,   6,   6200, 3800, 2000, 7, 60},
    // The smallest map with something in every section of the file on
    // which the computer still builds its towns (it keeps 8 cells from the
    // edges): a sea with oil in the west, every kind of ground, relief, the
    // mines outside the ring of start cells, and objects and walls by the
    // first two. Its stock is one on which two computer nations come to a
    // result: their towns stand so close that raids can leave both with
    // too little gold to go on.
    {"wilds64.kv",    64,  64, 421,  0.30, 0.40, 0.62, 1.2,  0.5, 3,    1,   3400, 1800, 1000, 3, 11, 5, 1.55, true},
};

void WriteMaps(const std::string& dir) {
  WriteMpf(dir, kStartMap);
  for (const Config& c : kMaps) WriteMapa(dir, c);
}
Register reg("maps", WriteMaps);

}  // namespace
}  // namespace datakit
