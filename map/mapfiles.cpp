#include "map/mapfiles.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "airsea/water.h"
#include "commands/selection.h"
#include "descriptions/monster_type.h"
#include "engine/files.h"
#include "engine/kept_reads.h"
#include "engine/notices.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/this_machine.h"
#include "map/layers.h"
#include "map/regions.h"
#include "map/relief.h"
#include "map/terrain_paint.h"
#include "platform/platform.h"
#include "units/building.h"
#include "units/create.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/seawork.h"
#include "units/rally.h"
#include "units/walls.h"
#include "units/unit.h"
#include "units/unit_step.h"

StartCell StartPos[8];
int32_t StartRes[8][8];
uint8_t MapaSpare[128];
uint8_t TilePics[256][kTileBytes];
uint8_t HalfTilePics[256][kHalfTileBytes];
uint8_t BackgroundPic[kBackgroundBytes];
uint8_t MiniMap[128 * 256];
uint8_t MiniMapValid;

namespace {

constexpr uint32_t kMpfMagic = 0x1B46504D;  // "MPF" and 27
constexpr size_t kMpfTiles = 20;
// No map file comes near this; a larger one is not taken into memory.
constexpr uint32_t kMaxMapFileBytes = 64u << 20;


// Little-endian fields of a file in memory; a read past the end yields 0 and
// clears ok, so nothing beyond the end is ever taken.
struct ByteReader {
  const std::vector<uint8_t>& b;
  size_t pos = 0;
  bool ok = true;

  bool Has(size_t n) const { return ok && n <= b.size() - pos; }
  bool Skip(size_t n) {
    if (!Has(n)) return ok = false;
    pos += n;
    return true;
  }
  uint32_t U8() {
    if (!Has(1)) return ok = false;
    return b[pos++];
  }
  uint32_t U16() {
    if (!Has(2)) return ok = false;
    uint32_t v = b[pos] | (b[pos + 1] << 8);
    pos += 2;
    return v;
  }
  uint32_t U32() {
    if (!Has(4)) return ok = false;
    uint32_t v = b[pos] | (b[pos + 1] << 8) | (b[pos + 2] << 16) | (static_cast<uint32_t>(b[pos + 3]) << 24);
    pos += 4;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
};

using le::Put8;
using le::Put16;
using le::Put32;

// The wall section: the walls, then the resources tail.
void PutWallSectionAndTail(std::vector<uint8_t>& b) {
  PutWallSection(b);
  char key[16] = " RESOURCES";
  b.insert(b.end(), key, key + sizeof key);
  for (auto* table : {&ResStock, &ResBonus})
    for (int n = 0; n < 8; n++)
      for (int k = 0; k < 8; k++) Put32(b, static_cast<uint32_t>((*table)[n][k]));
  Put16(b, MaxObj);
  Put16(b, 0);
}

// The last MAPA file read, its bytes and what ParseMapa made of them. A
// game start reads its map twice (terrain, then objects) and a player plays
// one map again and again: the same bytes are not parsed again.
struct MapaRead {
  std::vector<uint8_t> bytes;
  MapaFile file;
  bool ok = false;
};
KeptReads<MapaRead, 1> LastMapa;

// One memcmp: the element-wise comparison is traced byte by byte in the
// fuzz build.
bool SameBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// The tables a map start derives from the map's tiles alone: the lock
// layers, the resource corners and the regions.
struct TableSpan {
  void* at;
  size_t bytes;
};
constexpr TableSpan kTerrainTables[] = {
    {LLock, sizeof LLock},           {LMap, sizeof LMap},           {WLock, sizeof WLock},
    {WMap, sizeof WMap},             {CellLocks, sizeof CellLocks}, {CornerKind, sizeof CornerKind},
    {CornerAmount, sizeof CornerAmount}, {RegionMap, sizeof RegionMap}, {BlockRegionMap, sizeof BlockRegionMap}};

// Those tables as the last starts derived them, with everything they were
// derived from: the map's size and tiles, the tiles' flags, resource kinds
// and corners, each kind's full corner, the random table and the position
// in it. A start on the same tiles under the same tables (a player plays
// one map again and again, or a few maps in turn) takes a copy instead of
// going over every cell. Each table is kept up to its last chunk that
// differs from the table's last byte: past the map's rows a derivation
// leaves one fill value, and a small map's start copies a fraction of the
// tables.
constexpr size_t kTableChunk = 4096;
struct KeptTable {
  size_t bytes = 0;  // kept from the table's start; the rest is `fill`
  uint8_t fill = 0;
};
struct TerrainMemo {
  std::vector<uint8_t> from;
  std::vector<uint8_t> tables;
  KeptTable kept[std::size(kTerrainTables)];
  uint16_t randAfter = 0;
};
KeptReads<TerrainMemo, 8> KeptTerrain;
// The entry TerrainAsLast found for the tiles now on the map.
TerrainMemo* MatchedTerrain = nullptr;

// A run of one byte value, as long as the largest table, to compare with and
// copy from in one call each.
const uint8_t* FillRun(uint8_t v) {
  static std::vector<uint8_t> runs[256];
  std::vector<uint8_t>& run = runs[v];
  constexpr size_t kLongest = [] {
    size_t most = 0;
    for (const TableSpan& t : kTerrainTables) most = std::max(most, t.bytes);
    return most;
  }();
  if (run.empty()) run.assign(kLongest, v);
  return run.data();
}

// Where the bytes of `t` stop differing from `fill`, at a chunk's end.
size_t KeptEnd(const uint8_t* t, size_t bytes, uint8_t fill) {
  const uint8_t* run = FillRun(fill);
  size_t end = bytes;
  while (end > 0) {
    size_t from = end > kTableChunk ? end - kTableChunk : 0;
    if (std::memcmp(t + from, run, end - from) != 0) break;
    end = from;
  }
  return end;
}

void TerrainSources(std::vector<uint8_t>& out) {
  // The tiles first and the random table last: two maps' keys differ
  // mostly in their tiles, and the comparison stops there.
  const std::pair<const void*, size_t> tables[] = {
      {TileFlags, sizeof TileFlags}, {TileKind, sizeof TileKind}, {TileMask, sizeof TileMask},
      {&RandIndex, sizeof RandIndex}, {RandTable, sizeof RandTable}};
  size_t bytes = sizeof msx + sizeof msy + static_cast<size_t>(msx) * msy + std::size(ResourceKind);
  for (const auto& p : tables) bytes += p.second;
  out.resize(bytes);
  uint8_t* at = out.data();
  auto put = [&at](const void* from, size_t n) {
    std::memcpy(at, from, n);
    at += n;
  };
  put(&msx, sizeof msx);
  put(&msy, sizeof msy);
  // The map's tiles, a column at a time.
  for (int x = 0; x < msx; x++) put(&TileMap[x * kMapSide], static_cast<size_t>(msy));
  for (const ResKindRecord& r : ResourceKind) *at++ = r.CornerAmount;
  for (const auto& p : tables) put(p.first, p.second);
}

}  // namespace

// What the tables would be derived from now.
static std::vector<uint8_t> NowSources;

bool TerrainAsLast() {
  TerrainSources(NowSources);
  MatchedTerrain = KeptTerrain.Find([](const TerrainMemo& m) { return SameBytes(NowSources, m.from); });
  return MatchedTerrain != nullptr;
}

void DeriveTerrainTables(bool asLast) {
  std::vector<uint8_t>& sources = NowSources;
  if (asLast && MatchedTerrain) {
    TerrainMemo& m = *MatchedTerrain;
    KeptTerrain.Take(m);
    const uint8_t* at = m.tables.data();
    for (size_t n = 0; n < std::size(kTerrainTables); n++) {
      const TableSpan& t = kTerrainTables[n];
      const KeptTable& k = m.kept[n];
      auto* table = static_cast<uint8_t*>(t.at);
      std::memcpy(table, at, k.bytes);
      at += k.bytes;
      // The rest is mostly as the last game on this map left it: written
      // only when something there differs.
      const size_t rest = t.bytes - k.bytes;
      if (rest != 0 && std::memcmp(table + k.bytes, FillRun(k.fill), rest) != 0)
        std::memset(table + k.bytes, k.fill, rest);
    }
    RandIndex = m.randAfter;
    return;
  }
  LockTerrain();
  BuildResourceCorners();
  SetWaterBorder();
  BuildRegionMap();
  TerrainMemo& m = KeptTerrain.Room();
  m.from.swap(sources);
  size_t bytes = 0;
  for (size_t n = 0; n < std::size(kTerrainTables); n++) {
    const TableSpan& t = kTerrainTables[n];
    const auto* table = static_cast<const uint8_t*>(t.at);
    KeptTable& k = m.kept[n];
    k.fill = table[t.bytes - 1];
    k.bytes = KeptEnd(table, t.bytes, k.fill);
    bytes += k.bytes;
  }
  m.tables.resize(bytes);
  uint8_t* at = m.tables.data();
  for (size_t n = 0; n < std::size(kTerrainTables); n++) {
    std::memcpy(at, kTerrainTables[n].at, m.kept[n].bytes);
    at += m.kept[n].bytes;
  }
  m.randAfter = RandIndex;
  KeptTerrain.Keep(m);
}

namespace {

// Reads and checks a MAPA file; reports a refused one. The parse stays
// valid until the next read.
const MapaFile* ReadMapa(const char* name) {
  // Read into the room of the last read: a map file of a large map is
  // larger than what the allocator keeps, and each pass would have its
  // pages mapped and cleared again.
  static std::vector<uint8_t> bytes;
  if (!ReadWholeFile(name, bytes, kMaxMapFileBytes)) {
    MapLoadError("Can't load map file.");
    return nullptr;
  }
  MapaRead* c = LastMapa.Find([](const MapaRead& k) { return SameBytes(bytes, k.bytes); });
  if (c) {
    LastMapa.Take(*c);
  } else {
    c = &LastMapa.Room();
    c->ok = ParseMapa(bytes, c->file);
    c->bytes.swap(bytes);
    LastMapa.Keep(*c);
  }
  if (!c->ok) {
    MapLoadError("Incorrect map file format.");
    return nullptr;
  }
  return &c->file;
}

// The first steps of every map: no units, open lock layers, no unit on any
// cell, no building waiting to be placed.
// `clearLocks` false leaves the lock layers to a caller that writes them
// whole before anything reads them.
void ClearForNewMap(bool clearWMap, bool clearFog, bool clearLocks = true) {
  // Every game, load and network start comes through here: the last map's
  // units give back what they hold, and no selection names them any more.
  ClearUnitTable();
  ClearSelections();
  if (clearLocks) {
    std::memset(LLock, 0, sizeof LLock);
    std::memset(LMap, 0, sizeof LMap);
    std::memset(WLock, 0, sizeof WLock);
    std::memset(CellLocks, 0, sizeof CellLocks);
  }
  if (clearWMap) std::memset(WMap, 0, sizeof WMap);
  if (clearFog) std::memset(FogMap, 0, sizeof FogMap);
  if (Notify.MapCleared) Notify.MapCleared();
  // 0xFFFF in every cell: set as bytes.
  std::memset(UnitMap, 0xFF, sizeof UnitMap);
  std::memset(CorpseMap, 0xFF, sizeof CorpseMap);
  std::memset(AirMap, 0xFF, sizeof AirMap);
}

uint8_t& TileAt(int x, int y) { return TileMap[(x - 1) * kMapSide + (y - 1)]; }

// PlaceObject for a cell of the map: the objects pass's records were
// checked against the map as they were read.
void PlaceOnMap(Nation& n, int x, int y, int type);

// The object records of the last parse that reached them, and what they
// gave on a map of that size, a run of records at a time. A map edited or
// mutated elsewhere keeps its thousands of records byte for byte, and an
// edit changes a few of them: a run of records that comes again on a map of
// the same size is taken again, not read again.
constexpr size_t kObjectRun = 256;  // records
struct ObjectsMemo {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;
  std::vector<MapaObject> objects;
  std::vector<size_t> runEnd;  // where each run's objects end in `objects`
};
KeptReads<ObjectsMemo, 1> LastObjects;

// The records of `bytes` (`count` of them) that fit a w by h map, appended.
void ReadObjectRecords(const uint8_t* p, size_t count, int w, int h, std::vector<MapaObject>& out) {
  // A record's five bytes in one read, the first in the lowest byte: each
  // step of a pointer is a check of its own in the fuzz build.
  static_assert(std::endian::native == std::endian::little);
  for (size_t n = 0; n < count; n++) {
    uint64_t v = 0;
    std::memcpy(&v, p + n * mapa::kObjectBytes, mapa::kObjectBytes);
    const auto nation = static_cast<uint8_t>(v >> 16), x = static_cast<uint8_t>(v >> 24),
               y = static_cast<uint8_t>(v >> 32);
    // 1..w and 1..h, each in one comparison.
    if (nation < 8 && x - 1u < static_cast<unsigned>(w) && y - 1u < static_cast<unsigned>(h))
      out.push_back(MapaObject{static_cast<uint16_t>(v), nation, x, y});
  }
}

}  // namespace

void MapLoadError(const char* text) {
  plat::MessageBox(text, "Loading failed...", plat::MB_OK | plat::MB_ICONWARNING);
}

bool ParseMapa(const std::vector<uint8_t>& bytes, MapaFile& f) {
  ByteReader r{bytes};
  if (r.U32() != mapa::kMagic) return false;
  // The header's fields have fixed places: taken in one step once the file
  // is known to hold them all.
  constexpr size_t kHeaderBytes =
      sizeof MapaFile::spare + 2 * (sizeof MapaFile::start / sizeof(StartCell)) + 8 + sizeof MapaFile::res;
  if (!r.Has(kHeaderBytes)) return false;
  const uint8_t* at = bytes.data() + r.pos;
  std::memcpy(f.spare, at, sizeof f.spare);
  at += sizeof f.spare;
  for (StartCell& s : f.start) {
    s.x = at[0];
    s.y = at[1];
    at += 2;
  }
  auto i32 = [](const uint8_t* p) {
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
  };
  f.width = i32(at);
  f.height = i32(at + 4);
  at += 8;
  for (auto& nation : f.res)
    for (int32_t& amount : nation) {
      amount = i32(at);
      at += 4;
    }
  r.Skip(kHeaderBytes);
  if (!r.ok || !ValidMapSize(f.width, f.height)) return false;
  const int w = f.width, h = f.height;
  if (!r.Has(mapa::OilCountAt(w, h) + 4 - r.pos)) return false;
  f.tiles.assign(bytes.begin() + static_cast<std::ptrdiff_t>(r.pos),
                 bytes.begin() + static_cast<std::ptrdiff_t>(r.pos) + w * h);
  r.Skip(static_cast<size_t>(w) * h);
  f.relief.resize(static_cast<size_t>(w + 1) * (h + 1));
  // The file holds the whole relief (checked above): decoded in one pass.
  const uint8_t* relief = bytes.data() + r.pos;
  // Little-endian, as the file.
  static_assert(std::endian::native == std::endian::little);
  std::memcpy(f.relief.data(), relief, 2 * f.relief.size());
  r.Skip(2 * f.relief.size());

  int32_t spots = r.I32();
  // Room for the spots and, after them, the object count.
  if (!r.ok || spots < 0 || static_cast<size_t>(spots) > (bytes.size() - r.pos) / mapa::kOilSpotBytes) return false;
  // A record that cannot be used is skipped; only counts and lengths that
  // run past the file refuse it. Both counts are checked against the bytes
  // left, so their records are read straight from the file.
  f.oil.clear();
  f.oil.reserve(static_cast<size_t>(spots));
  const uint8_t* p = bytes.data() + r.pos;
  for (int32_t n = spots; n > 0; n--, p += mapa::kOilSpotBytes) {
    MapaOilSpot s;
    s.gx = p[0];
    s.gy = p[1];
    s.amount = static_cast<uint16_t>(p[2] | (p[3] << 8));
    if (s.gx < 128 && s.gy < 128) f.oil.push_back(s);  // the oil grid is 128 by 128
  }
  r.Skip(mapa::kOilSpotBytes * spots);
  int32_t objects = r.I32();
  if (!r.ok || objects < 0 || static_cast<size_t>(objects) > (bytes.size() - r.pos) / mapa::kObjectBytes)
    return false;
  p = bytes.data() + r.pos;
  const size_t count = static_cast<size_t>(objects);
  const ObjectsMemo* m = LastObjects.Find([w, h](const ObjectsMemo& k) { return k.width == w && k.height == h; });
  const size_t keptCount = m ? m->bytes.size() / mapa::kObjectBytes : 0;
  std::vector<size_t> runEnd;
  runEnd.reserve((count + kObjectRun - 1) / kObjectRun);
  f.objects.clear();
  for (size_t first = 0, run = 0; first < count; first += kObjectRun, run++) {
    const size_t records = std::min(kObjectRun, count - first);
    const size_t at = first * mapa::kObjectBytes, bytesOfRun = records * mapa::kObjectBytes;
    // The kept run of the same records, as many of them.
    if (m && first < keptCount && std::min(kObjectRun, keptCount - first) == records &&
        std::memcmp(m->bytes.data() + at, p + at, bytesOfRun) == 0) {
      const size_t from = run == 0 ? 0 : m->runEnd[run - 1];
      f.objects.insert(f.objects.end(), m->objects.begin() + static_cast<std::ptrdiff_t>(from),
                       m->objects.begin() + static_cast<std::ptrdiff_t>(m->runEnd[run]));
    } else {
      ReadObjectRecords(p + at, records, w, h, f.objects);
    }
    runEnd.push_back(f.objects.size());
  }
  ObjectsMemo& kept = LastObjects.Room();
  kept.bytes.assign(p, p + count * mapa::kObjectBytes);
  kept.width = w;
  kept.height = h;
  kept.objects = f.objects;
  kept.runEnd.swap(runEnd);
  LastObjects.Keep(kept);
  r.Skip(mapa::kObjectBytes * objects);
  f.wallAt = r.pos;
  if (!r.ok) return false;
  size_t pos = r.pos;
  f.wallsOk = ParseWallSection(bytes.data(), bytes.size(), pos, w, h, f.walls);
  return true;
}

bool LoadMPF(const char* name) {
  ClearForNewMap(true, false);
  std::vector<uint8_t> bytes;
  bool taken = false;
  if (!ReadWholeFile(name, bytes, kMaxMapFileBytes)) {
    MapLoadError("Can't load map file.");
  } else {
    ByteReader r{bytes};
    bool magicOk = r.U32() == kMpfMagic;
    // A wrong magic is reported and the file still read.
    if (!magicOk) MapLoadError("Incorrect map file format.");
    int32_t w = r.I32(), h = r.I32();
    r.Skip(8);
    if (r.ok && ValidMapSize(w, h) && r.Has(static_cast<size_t>(w) * h)) {
      msx = w;
      msy = h;
      for (int x = 1; x <= w; x++)
        for (int y = 1; y <= h; y++) TileAt(x, y) = bytes[kMpfTiles + static_cast<size_t>(x - 1) * h + (y - 1)];
      taken = true;
    } else if (magicOk) {
      MapLoadError("Incorrect map file format.");
    }
  }
  LockTerrain();

  // The screen takes the display mode's size; the view is laid out for the
  // mode, with a screen or without.
  if (Notify.ScreenFromMode) Notify.ScreenFromMode();
  smaplx = smaply = ModeHeight == 768 ? 22 : 17;
  smapx = ModeWidth - 32 * smaplx - 32;
  smapy = (ModeHeight - 32 * smaply) >> 1;
  mapx = mapy = 1;
  minix = miniy = 32;
  MiniMapValid = 0;

  BuildResourceCorners();
  InitWaterLocks();
  BuildRegionMap();
  CornersFromTiles();
  ResetRelief();
  return taken;
}

bool LoadMapaTerrain(const char* name) {
  const MapaFile* read = ReadMapa(name);
  if (!read) return false;
  const MapaFile& f = *read;
  ResetRelief();
  std::memcpy(MapaSpare, f.spare, sizeof MapaSpare);
  std::memcpy(StartPos, f.start, sizeof StartPos);
  msx = f.width;
  msy = f.height;
  std::memcpy(StartRes, f.res, sizeof StartRes);
  std::memcpy(ResStock, StartRes, sizeof ResStock);
  // No delivery bonus is earned yet: the last game's upgrades and towns
  // gave it.
  std::memset(ResBonus, 0, sizeof ResBonus);
  // A column of the file's tiles is a column of TileMap, a row of its
  // relief a row of HeightMap.
  for (int x = 1; x <= msx; x++) std::memcpy(&TileAt(x, 1), &f.tiles[static_cast<size_t>(x - 1) * msy], msy);
  for (int y = 0; y <= msy; y++)
    std::memcpy(&HeightMap[y * kMapSide], &f.relief[static_cast<size_t>(y) * (msx + 1)], 2 * (msx + 1));
  // The file's spots replace the last map's: none of those belong here.
  std::memset(ResMap, 0, sizeof ResMap);
  for (const MapaOilSpot& s : f.oil) ResMap[s.gy * 128 + s.gx] = s.amount;

  // Tables taken as the last start left them need no emptying first.
  const bool asLast = TerrainAsLast();
  ClearForNewMap(!asLast, true, !asLast);
  DeriveTerrainTables(asLast);
  CornersFromTiles();
  BuildMiniMap();
  return true;
}

bool LoadMapaObjects(const char* name) {
  const MapaFile* read = ReadMapa(name);
  if (!read) return false;
  const MapaFile& f = *read;
  if (f.width != msx || f.height != msy) {
    MapLoadError("Incorrect map file format.");
    return false;
  }
  std::memset(FogMap, 0x0A, sizeof FogMap);  // 0x0A0A in every cell
  for (const MapaObject& o : f.objects) PlaceOnMap(Nations[o.nation], o.x, o.y, o.type);
  // A damaged wall section loses the walls, not the map.
  if (f.wallsOk) {
    // The game takes a copy (the sets in use and the listed cells); the
    // parse keeps its own for the next start on this map.
    WallTable t = f.walls;
    ApplyWallTable(std::move(t));
  } else {
    ClearWalls();
    MapLoadError("Save file is corrupted.");
  }
  std::memset(FogMap, 0, sizeof FogMap);
  return true;
}

bool SaveMapa(const char* name) {
  // The name comes from the player's edit line, which a loaded save's title
  // fills: it names a file of the game's own directory, nowhere else.
  if (!IsBareFileName(name)) {
    plat::MessageBox("Can't save map file: a map's name holds no \"/\", \"\\\" or \"..\".", "Saving failed...",
                     plat::MB_OK | plat::MB_ICONWARNING);
    return false;
  }
  if (!ValidMapSize(msx, msy)) {
    plat::MessageBox("Can't save map file.", "Saving failed...", plat::MB_OK | plat::MB_ICONWARNING);
    return false;
  }
  std::vector<uint8_t> b;
  Put32(b, mapa::kMagic);
  b.insert(b.end(), MapaSpare, MapaSpare + sizeof MapaSpare);
  for (const StartCell& s : StartPos) {
    Put8(b, s.x);
    Put8(b, s.y);
  }
  Put32(b, static_cast<uint32_t>(msx));
  Put32(b, static_cast<uint32_t>(msy));
  for (auto& nation : StartRes)
    for (int32_t amount : nation) Put32(b, static_cast<uint32_t>(amount));
  for (int x = 1; x <= msx; x++)
    for (int y = 1; y <= msy; y++) Put8(b, TileAt(x, y));
  for (int y = 0; y <= msy; y++)
    for (int x = 0; x <= msx; x++) Put16(b, static_cast<uint16_t>(HeightMap[y * kMapSide + x]));

  uint32_t spots = 0;
  for (int gx = 0; gx < 128; gx++)
    for (int gy = 0; gy < 128; gy++) spots += ResMap[gy * 128 + gx] != 0;
  Put32(b, spots);
  for (int gx = 0; gx < 128; gx++)
    for (int gy = 0; gy < 128; gy++)
      if (uint16_t amount = ResMap[gy * 128 + gx]) {
        Put8(b, gx);
        Put8(b, gy);
        Put16(b, amount);
      }

  // A unit in its death animation is gone from the map: it is not stored.
  std::vector<const Unit*> units;
  for (const Unit* u : UnitTable)
    if (u && !u->Dead) units.push_back(u);
  Put32(b, static_cast<uint32_t>(units.size()));
  for (const Unit* u : units) {
    Put16(b, u->NIndex);
    Put8(b, u->NNum);
    Put8(b, u->x);
    Put8(b, u->y);
  }
  PutWallSectionAndTail(b);

  // Written beside the old map and put in its place only when whole: a full
  // disk leaves the old map as it was.
  const bool ok = plat::WriteFileReplacing(name ? name : "", b.data(), b.size());
  if (!ok) plat::MessageBox("Can't save map file.", "Saving failed...", plat::MB_OK | plat::MB_ICONWARNING);
  return ok;
}

void NewMap(int w, int h) {
  if (ValidMapSize(w, h)) {
    msx = w;
    msy = h;
  }
  ClearForNewMap(false, false);
  std::memset(TileMap, 0, sizeof TileMap);
  std::memset(HeightMap, 0, sizeof HeightMap);
  // A blank map has no oil; spots left from the last map would be saved
  // with it.
  std::memset(ResMap, 0, sizeof ResMap);
  LockTerrain();
  MiniMapValid = 0;
  BuildResourceCorners();
  InitWaterLocks();
  BuildRegionMap();
  CornersFromTiles();
  ResetRelief();
  RetileArea(0, 0, 256);
}

void PlaceObject(int nation, int x, int y, int type) {
  if (nation < 0 || nation >= 8 || x < 1 || x > msx || y < 1 || y > msy) return;
  PlaceOnMap(Nations[nation], x, y, type);
}

namespace {

void PlaceOnMap(Nation& n, int x, int y, int type) {
  if (type < 0 || type >= n.NMon || type >= static_cast<int>(std::size(n.Mon)) || !n.Mon[type]) return;
  const MonsterType& t = *n.Mon[type];
  if (!(t.KindFlags & MonsterType::KF_BUILDING)) {
    CreateUnit(n, x, y, type);
    return;
  }
  // A build time of 1 completes the building inside its creation, which
  // then counts a farm already; it must not count twice.
  int32_t farmsBefore = n.NFarms;
  int oid = CreateBuilding(n, type, x, y, false);  // placed, not paid for
  Unit* u = oid >= 0 && oid < kMaxUnits ? UnitTable[oid] : nullptr;
  if (!u) return;
  bool counted = n.NFarms != farmsBefore;
  StartAnim(*u, 0);
  u->AnimSpeed = 255;  // the frame stays
  u->Life = u->MaxLife;
  int frames = CurAnimFrames(*u);
  u->AnimFrame = static_cast<uint8_t>(frames > 0 ? frames - 1 : 0);
  if ((t.UnitFlags & MonsterType::UF_FARM) && !counted) n.NFarms++;
  u->Ready = true;
  u->BuildDone = u->BuildTotal;
}

}  // namespace

void BuildMiniMap() {
  // Each pixel keeps the colour of its block's last cell, as the rows drawn
  // from the top, each from the left, would leave it: that cell's colour is
  // taken once.
  if (ValidMapSize(msx, msy)) {
    uint8_t colour[256];
    for (int t = 0; t < 256; t++) colour[t] = TilePics[t][kMiniMapPixel];
    // Pixels of two full columns and rows of cells, eight by eight: the
    // cells of a pixel column's eight are read in two steps (every second
    // byte) and a pixel row's eight written in one.
    static_assert(std::endian::native == std::endian::little);
    const int blockColumns = msx / 2 / 8 * 8, blockRows = msy / 2 / 8 * 8;
    for (int px0 = 0; px0 < blockColumns; px0 += 8) {
      const uint8_t* tiles = &TileMap[(2 * px0 + 1) * kMapSide];
      for (int py0 = 0; py0 < blockRows; py0 += 8) {
        uint64_t half[8][2];
        for (int k = 0; k < 8; k++) std::memcpy(half[k], tiles + 2 * k * kMapSide + 2 * py0, sizeof half[k]);
        for (int r = 0; r < 8; r++) {
          const int shift = 16 * (r % 4) + 8, word = r / 4;
          uint64_t row = 0;
          for (int k = 0; k < 8; k++) row |= uint64_t{colour[(half[k][word] >> shift) & 0xFF]} << (8 * k);
          std::memcpy(&MiniMap[(py0 + r) * 256 + px0], &row, sizeof row);
        }
      }
    }
    for (int py = 0; py <= (msy - 1) / 2; py++) {
      const int y = std::min(2 * py + 2, msy);
      uint8_t* pixels = &MiniMap[py * 256];
      // Row y of the column-major tiles, a column apart.
      const uint8_t* row = &TileMap[y - 1];
      for (int px = py < blockRows ? blockColumns : 0; px <= (msx - 1) / 2; px++)
        pixels[px] = colour[row[(std::min(2 * px + 2, msx) - 1) * kMapSide]];
    }
  }
  MiniMapValid = 1;
}

void LoadTilePics() {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile("new_dark.bpx", bytes, sizeof TilePics) || bytes.empty()) {
    MapLoadError("Can't load tiles.");
    return;
  }
  std::memcpy(TilePics, bytes.data(), bytes.size());
  size_t tiles = (bytes.size() + kTileBytes - 1) / kTileBytes;
  for (size_t t = 0; t < tiles; t++)
    for (int r = 0; r < kHalfTileSide; r++)
      for (int c = 0; c < kHalfTileSide; c++)
        HalfTilePics[t][r * kHalfTileSide + c] = TilePics[t][2 * r * kTileSide + 2 * c];
}

void LoadBackground() {
  bool large = ModeWidth == 1024;
  const char* name = large ? "fon1024p.raw" : "fon.000";
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(name, bytes, sizeof BackgroundPic)) {
    MapLoadError(large ? "Can't load fon1024p.raw" : "Can't load fon.000");
    return;
  }
  if (!bytes.empty()) std::memcpy(BackgroundPic, bytes.data(), bytes.size());
}
