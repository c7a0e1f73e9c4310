// The terrain pictures and tables: "new_dark.bpx" (256 tile pictures of
// 32x32, 1024 bytes each, no header), "tcomp.txt" (the transition lists that
// match them) and the backgrounds "fon1024p.raw" (1024x768) and "fon.000"
// (800x600).
//
// A tile is drawn as four quadrants, each in the kind of its corner, so a
// picture shows its corner pattern. Pixel 33 carries the minimap colour: the
// kind most of its corners show.
#include <string>

#include "tools/datakit/kit.h"
#include "tools/datakit/palette.h"
#include "tools/datakit/terrain_tiles.h"

namespace datakit {
namespace {

using tiles::Kind;
using tiles::WallShape;

constexpr int kSide = 32, kTileBytes = kSide * kSide;

// The base shade and the spread of each kind's texture within its ramp.
struct Look {
  uint8_t first;
  int spread;
};
Look LookOf(int kind) {
  switch (kind) {
    case tiles::kGrassKind: return {pal::kGrass + 13, 6};
    case tiles::kDesertKind: return {pal::kEarth + 20, 5};
    case tiles::kForestKind: return {pal::kForest + 6, 8};
    case tiles::kWaterKind: return {pal::kWater + 12, 4};
    case tiles::kRocksKind: return {pal::kRock + 10, 12};
    default: return {pal::kEarth + 2, 5};  // scorched
  }
}

uint8_t Pixel(int kind, int r, int c, Lcg& gen) {
  Look l = LookOf(kind);
  int v = l.first + static_cast<int>(gen.Next() % static_cast<uint32_t>(l.spread));
  switch (kind) {
    case tiles::kWaterKind:
      if ((r + 2 * c / 5) % 8 == 0) v += 6;  // wave crests
      break;
    case tiles::kForestKind:
      if (((r / 4) + (c / 4)) % 2 == 0 && (r % 4) + (c % 4) < 3) v = pal::kForest + 1;  // tree crowns
      break;
    case tiles::kRocksKind:
      if ((r * 7 + c * 3) % 11 == 0) v = pal::kRock + 3;  // cracks
      break;
    default:
      break;
  }
  return static_cast<uint8_t>(v);
}

void DrawCorners(uint8_t* px, const Kind c[4], int tile) {
  Lcg gen(0x7117u + 977u * static_cast<uint32_t>(tile));
  for (int r = 0; r < kSide; r++)
    for (int col = 0; col < kSide; col++) px[r * kSide + col] = Pixel(c[(r >= 16) * 2 + (col >= 16)], r, col, gen);
  int count[terrain::kKindCount] = {};
  for (int i = 0; i < 4; i++) count[c[i]]++;
  int best = c[3];
  for (int k = 0; k < terrain::kKindCount; k++)
    if (count[k] > count[best]) best = k;
  px[33] = LookOf(best).first;
}

// A gold mine on grass: nuggets in the quadrants of the corners that hold
// gold.
void DrawGold(uint8_t* px, int tile) {
  const Kind grass[4] = {tiles::kGrassKind, tiles::kGrassKind, tiles::kGrassKind, tiles::kGrassKind};
  DrawCorners(px, grass, tile);
  int mask = tile - tiles::kGoldFirst + 1;
  for (int q = 0; q < 4; q++) {
    if (!((mask >> q) & 1)) continue;
    int r0 = (q / 2) * 16, c0 = (q % 2) * 16;
    for (int r = 3; r < 13; r++)
      for (int c = 3; c < 13; c++) {
        int dr = r - 8, dc = c - 8, d = dr * dr + dc * dc;
        if (d < 20) px[(r0 + r) * kSide + c0 + c] = static_cast<uint8_t>(pal::kEarth + 27 + (r + c) % 4);
        else if (d < 28) px[(r0 + r) * kSide + c0 + c] = pal::kEarth + 4;
      }
  }
  px[33] = pal::kEarth + 30;
}

// A wall piece on grass: stone blocks along its shape; a half-built piece
// has its top rows missing, a foundation only the outline of its blocks.
void DrawWall(uint8_t* px, int tile, int table, int state, WallShape shape) {
  const Kind grass[4] = {tiles::kGrassKind, tiles::kGrassKind, tiles::kGrassKind, tiles::kGrassKind};
  DrawCorners(px, grass, tile);
  const bool across = shape == tiles::kWallAcross || shape == tiles::kWallJoint;
  const bool down = shape == tiles::kWallDown || shape == tiles::kWallJoint;
  const uint8_t stone = static_cast<uint8_t>(pal::kRock + (table ? 10 : 18)), mortar = pal::kRock + 4;
  for (int r = 0; r < kSide; r++)
    for (int c = 0; c < kSide; c++) {
      const bool inPost = r >= 8 && r < 24 && c >= 8 && c < 24;
      const bool inAcross = across && r >= 9 && r < 23, inDown = down && c >= 9 && c < 23;
      if (!inPost && !inAcross && !inDown) continue;
      const bool joint = r % 6 == 0 || (c + (r / 6) * 4) % 8 == 0;
      if (state == 2 && !joint) continue;
      if (state == 1 && r < 16 && !inDown) continue;
      px[r * kSide + c] = joint ? mortar : stone;
    }
  px[33] = stone;
}

void WriteTilePictures(const std::string& dir) {
  std::vector<uint8_t> bytes(256 * kTileBytes, 0);
  for (int t = 0; t < 256; t++) {
    uint8_t* px = &bytes[t * kTileBytes];
    Kind c[4];
    if (tiles::Corners(t, c)) DrawCorners(px, c, t);
    else if (t >= tiles::kGoldFirst && t < tiles::kGoldFirst + 15) DrawGold(px, t);
  }
  for (int table = 0; table < 2; table++)
    for (int state = 0; state < 3; state++)
      for (int shape = 0; shape < 4; shape++) {
        const int t = (table ? tiles::kWalls1 : tiles::kWalls0).first + 4 * state + shape;
        DrawWall(&bytes[t * kTileBytes], t, table, state, static_cast<WallShape>(shape));
      }
  WriteBytes(dir, "new_dark.bpx", bytes);
}

const char* const kKindNames[terrain::kKindCount] = {"grass", "desert", "forest", "water", "rocks", "scorched"};

void WriteTileCompat(const std::string& dir) {
  std::string s;
  s += std::to_string(terrain::kKindCount) + " kinds: grass desert forest water rocks scorched\r\n";
  for (int k = 0; k < terrain::kKindCount; k++) s += std::to_string(terrain::kDefaultNeighbour[k]) + " ";
  s += " the kind put next to each\r\n";
  s += std::to_string(terrain::kPairCount) + " pairs\r\n";
  for (int p = 0; p < terrain::kPairCount; p++) {
    const tiles::Pair& pair = terrain::kPairs[p];
    s += std::to_string(pair.a) + " " + std::to_string(pair.b) + " " + kKindNames[pair.a] + " / " +
         kKindNames[pair.b] + "\r\n";
    for (int m = 0; m < 16; m++) {
      std::vector<int> list = terrain::List(p, m);
      s += std::to_string(list.size());
      for (int t : list) s += " " + std::to_string(t);
      s += "\r\n";
    }
  }
  WriteText(dir, "tcomp.txt", s);
}

// A dark framed field with a soft diagonal pattern in the interface colours.
std::vector<uint8_t> Background(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h);
  const int span = pal::kUiLast - pal::kUiFirst + 1;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int v = ((x + y) / 24 + (x > y ? x - y : y - x) / 48) % 4;
      bool frame = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
      px[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(pal::kUiFirst + (frame ? span - 1 : v));
    }
  return px;
}

void WriteBackgrounds(const std::string& dir) {
  WriteBytes(dir, "fon1024p.raw", Background(1024, 768));
  WriteBytes(dir, "fon.000", Background(800, 600));
}

// "info.dat": a name, then each state's 16 masks, for both wall tables; a
// last line of eight numbers the game reads and does not use.
void WriteWallInfo(const std::string& dir) {
  std::string s;
  for (int table = 0; table < 2; table++) {
    s += table ? "towers\r\n" : "walls\r\n";
    for (int state = 0; state < 3; state++) {
      for (int mask = 0; mask < 16; mask++) s += std::to_string(tiles::WallTile(table, state, mask)) + (mask < 15 ? " " : "");
      s += "\r\n";
    }
  }
  s += "spare\r\n0 0 0 0 0 0 0 0\r\n";
  WriteText(dir, "info.dat", s);
}

void WriteTerrain(const std::string& dir) {
  WriteTilePictures(dir);
  WriteWallInfo(dir);
  WriteTileCompat(dir);
  WriteBackgrounds(dir);
}
Register reg("terrain", WriteTerrain);

}  // namespace
}  // namespace datakit
