// Terrain painting in the map editor. The editor paints terrain kinds, not
// tiles: CornerMap holds a kind at every tile corner, a tile shows the
// transition between at most two kinds that may meet, and "tcomp.txt" says
// which tiles draw which corner pattern. Painting sets a square of corners,
// repairs the corner groups around it ring by ring and gives every touched
// cell a random tile of its pattern.
//
// Corner (cx, cy), cx = 0..msx, cy = 0..msy, is the bottom-right corner of
// cell (cx, cy); cell (x, y) has the corners (x-1, y-1), (x, y-1), (x-1, y)
// and (x, y) as its corners 0..3 (top-left, top-right, bottom-left,
// bottom-right).
#pragma once

#include <cstdint>
#include <vector>

constexpr int kMaxTerrainKinds = 8, kMaxKindPairs = 16, kMaxKindNeighbours = 7;
// The longest transition list "tcomp.txt" may give.
constexpr int kMaxTransitionTiles = 256;

// From "tcomp.txt": the kinds, the kind preferred next to each, and the
// pairs of kinds that may meet in one tile.
extern int TerrainKindCount;
extern uint8_t DefaultNeighbour[kMaxTerrainKinds];
struct KindPair {
  uint8_t a = 0, b = 0;
};
extern int KindPairCount;
extern KindPair KindPairs[kMaxKindPairs];
// List pair * 16 + mask: the tiles whose corners show the pattern mask of
// the pair, bit i set meaning corner i has kind b, clear kind a.
extern std::vector<uint8_t> TransitionTiles[kMaxKindPairs * 16];
// Derived: the kinds each kind is paired with, and for two kinds 255 when
// they may meet, else a kind paired with both (to put between them), else
// 254.
struct KindNeighbourList {
  int count = 0;
  uint8_t kinds[kMaxKindNeighbours] = {};
};
extern KindNeighbourList KindNeighbours[kMaxTerrainKinds];
extern uint8_t KindCompat[kMaxTerrainKinds][kMaxTerrainKinds];

// The kind of every tile corner: corner (cx, cy) at cy * 256 + cx.
extern uint8_t CornerMap[256 * 256];

// The editor's brushes.
extern int HillPen, PaintPen;
extern int HillStep;  // the relief key step: 1 raise, -1 lower, 0 none
extern uint8_t PaintKind, HillMode, PaintMode, PickStartPos;

// Reads the transition table ("tcomp.txt") and derives the neighbour and
// compatibility tables. A missing or malformed file is reported and loads
// no pairs (every cell then keeps its tile when retiled); returns whether
// the file was taken.
bool LoadTileCompat(const char* file = "tcomp.txt");
// CornerMap from TileMap.
void CornersFromTiles();
// The brush: a pen by pen square of corners from (x, y) gets the kind, the
// groups around it are repaired (at most 5 rings) and the touched cells
// retiled. A kind the table does not know paints nothing.
void PaintTerrain(int x, int y, int pen, int kind);
// Repairs the corner group (x..x+1, y..y+1) around its source corner
// (x+sx, y+sy); whether it changed a corner.
bool FixCorner(int x, int y, int sx, int sy);
// Tiles for cells (x0..x0+n, y0..y0+n) from their corners, with every layer
// brought up to date.
void RetileArea(int x0, int y0, int n);
// The editor's coast repair.
void FixCoastCell(int x, int y);
void FixCoast();

class DigestWriter;
// The corner map into the state digest.
void DigestCornerState(DigestWriter& w);
