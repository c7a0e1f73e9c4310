// The map files: MPF (the bare tile map loaded at start-up) and MAPA (the
// editor's ".kv" maps with start cells, start resources, relief, oil spots,
// objects and walls), blank maps, object placement, the tile pictures, the
// background picture and the minimap picture.
//
// Every reader takes the whole file into memory and checks it against its
// own size and the layers before it changes anything; a file that fails is
// reported in the map loaders' box and leaves the current map as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "units/walls.h"

struct StartCell {
  uint8_t x = 0, y = 0;
};

// The start cell of each nation.
extern StartCell StartPos[8];
// Nation by resource kind: what each nation starts with.
extern int32_t StartRes[8][8];
// Carried through MAPA files unchanged.
extern uint8_t MapaSpare[128];

constexpr int kTileSide = 32, kTileBytes = kTileSide * kTileSide;
constexpr int kHalfTileSide = 16, kHalfTileBytes = kHalfTileSide * kHalfTileSide;
// The pixel of a tile picture that gives its minimap colour (row 1, column 1).
constexpr int kMiniMapPixel = 33;
// Tile pictures, rows of 32 bytes top to bottom, and their half-size twins
// (pixel (r, c) of the half picture is pixel (2r, 2c) of the full one).
extern uint8_t TilePics[256][kTileBytes];
extern uint8_t HalfTilePics[256][kHalfTileBytes];
// One screen-sized picture, rows packed.
constexpr int kBackgroundBytes = 1024 * 768;
extern uint8_t BackgroundPic[kBackgroundBytes];
// One pixel per 2x2 cells: cell (x, y) at ((y - 1) / 2) * 256 + (x - 1) / 2.
extern uint8_t MiniMap[128 * 256];
// MiniMap matches TileMap.
extern uint8_t MiniMapValid;

// The warning box of the map loaders: "Loading failed...", OK.
void MapLoadError(const char* text);

// Reads an MPF file and makes it the current map; resets the view. A wrong
// magic is reported and the file still read; a file that cannot be read, or
// whose size or tiles do not fit, is reported and its map is not taken.
bool LoadMPF(const char* name);
// The two passes over a MAPA file: the terrain (after the caller cleared the
// game state), then, once the nations are loaded, the objects and walls.
// false: the file was refused (and reported); nothing changed. The objects
// pass refuses a file whose map size is not the current map's, so it never
// reads objects at the offsets of another map.
bool LoadMapaTerrain(const char* name);
// Whether the tables derived from the tiles now in TileMap (msx by msy)
// alone would be those one of the last few derivations left: the size, the
// tiles, the program's tile and resource tables and the random table and
// its place all as they were then (a player plays one map, or a few maps in
// turn, or loads the saves of one map, again and again).
bool TerrainAsLast();
// LockTerrain, BuildResourceCorners, the water border and BuildRegionMap on
// emptied layers or, when `asLast` (TerrainAsLast just before), a copy of
// what they left that time, which writes every byte of those tables.
void DeriveTerrainTables(bool asLast);
bool LoadMapaObjects(const char* name);
// Writes the current map as a MAPA file; a failed write is reported and
// gives false.
bool SaveMapa(const char* name);
// A blank map of w by h cells, every cell a tile drawn for plain ground. A
// size the layers cannot hold keeps the current one.
void NewMap(int w, int h);
// One unit, or one finished building, of the nation's type on a cell.
void PlaceObject(int nation, int x, int y, int type);
// MiniMap from TileMap; sets MiniMapValid.
void BuildMiniMap();
// Start-up loaders: "new_dark.bpx" (1024 bytes per tile, no header) and the
// background of the display mode.
void LoadTilePics();
void LoadBackground();

// The MAPA layout, shared by the reader, the writer and their callers.
namespace mapa {
constexpr uint32_t kMagic = 0x4150414D;  // "MAPA"
constexpr size_t kSpare = 4, kStart = 132, kWidth = 148, kHeight = 152, kRes = 156, kTiles = 412;
constexpr size_t ReliefAt(int w, int h) { return kTiles + static_cast<size_t>(w) * h; }
constexpr size_t OilCountAt(int w, int h) { return ReliefAt(w, h) + 2 * static_cast<size_t>(w + 1) * (h + 1); }
// The objects section, found from the oil-spot count alone.
constexpr size_t ObjectCountAt(int w, int h, int oilSpots) {
  return OilCountAt(w, h) + 4 + 4 * static_cast<size_t>(oilSpots);
}
constexpr size_t kOilSpotBytes = 4, kObjectBytes = 5;
}  // namespace mapa

// A MAPA file as read and checked, before anything is applied.
struct MapaOilSpot {
  uint8_t gx = 0, gy = 0;  // x / 2, y / 2 of the spot's block
  uint16_t amount = 0;
};
struct MapaObject {
  uint16_t type = 0;  // type index within its nation
  uint8_t nation = 0, x = 0, y = 0;
};
struct MapaFile {
  uint8_t spare[128] = {};
  StartCell start[8] = {};
  int32_t width = 0, height = 0;
  int32_t res[8][8] = {};
  std::vector<uint8_t> tiles;     // column by column, as in the file
  std::vector<int16_t> relief;    // rows 0..h of corners 0..w
  std::vector<MapaOilSpot> oil;
  std::vector<MapaObject> objects;
  size_t wallAt = 0;     // where the "WALL" section starts
  bool wallsOk = false;  // the wall section is whole and sound
  WallTable walls;
};
// Reads a whole MAPA file: false when its structure is damaged (a size the
// layers cannot hold, a count or length that runs past the file; out then
// holds part of it). Oil spots outside the oil grid and objects of no
// nation or off the map are skipped; a damaged wall section only clears
// wallsOk.
bool ParseMapa(const std::vector<uint8_t>& bytes, MapaFile& out);
