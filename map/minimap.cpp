/*
 * Composes the minimap in the off-screen image and hatches map cells for building placement.
 * DrawMiniMap copies the cached terrain picture, then lays dots, fog, shots, the view frame and
 * the border over it, so the order of calls decides what stays visible. The hatch functions share
 * only the raw pixel access with it and work in view coordinates, with the cell size as the scale.
 */
#include "map/minimap.h"

#include <cstring>

#include "airsea/missiles_draw.h"
#include "engine/screen.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/fog.h"
#include "map/fog_draw.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "units/rally_draw.h"
#include "units/walls.h"
#include "units/unit.h"

const uint8_t NationDotColours[8] = {208, 212, 216, 220, 224, 228, 232, 173};

namespace {

// Does no clipping; callers keep x and y inside the image.
uint8_t* ImagePixel(int x, int y) { return DrawBase + static_cast<ptrdiff_t>(y) * ImagePitch + x; }

void DrawDots() {
  const int top = MaxObj < kMaxUnits ? MaxObj : kMaxUnits;
  for (int oid = 0; oid < top; oid++) {
    const Unit* u = UnitTable[oid];
    if (!u) continue;
    // Cells count from 1, so x 1 and 2 give column 0, and 3 and 4 give column 1.
    const uint8_t cx = static_cast<uint8_t>((u->x - 1) / 2), cy = static_cast<uint8_t>((u->y - 1) / 2);
    *ImagePixel(minix + cx, miniy + cy) = NationDotColours[u->NNum & 7];
  }
}

void DrawStartCross() {
  if (LocalNation < 0 || LocalNation >= 8) return;
  // The arms reach two pixels from the centre, so a start near the map's edge would otherwise draw
  // outside the minimap.
  SetClipWindow(minix, miniy, msx / 2, msy / 2, ImagePitch);
  const int sx = StartPos[LocalNation].x / 2, sy = StartPos[LocalNation].y / 2;
  HLine(minix + sx - 2, miniy + sy, minix + sx + 2, 255);
  VLine(minix + sx, miniy + sy - 2, miniy + sy + 2, 255);
  ResetClipWindow();
}

// Even rows and columns of the cell's block, straight into the image: the
// view's own clip keeps the cell inside the image already.
void Hatch(int x, int y, int cell, uint8_t colour) {
  if (x < mapx || x >= mapx + smaplx || y < mapy || y >= mapy + smaply) return;
  const int px = smapx + cell * (x - mapx), py = smapy + cell * (y - mapy);
  for (int r = 0; r < cell; r += 2) {
    uint8_t* row = ImagePixel(px, py + r);
    for (int c = 0; c < cell; c += 2) row[c] = colour;
  }
}

// Each cell is clipped by itself, so an area partly outside the view still shows its visible
// cells.
void HatchEvery(int x, int y, int w, int h, int cell, uint8_t colour) {
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++) Hatch(x + i, y + j, cell, colour);
}

}  // namespace

void DrawMiniMap() {
  if (!DrawBase || !ValidMapSize(msx, msy)) return;
  if (!MiniMapValid) BuildMiniMap();
  // The whole width, also when it is not a multiple of 8 cells.
  const int width = msx >> 1;
  // Rows of MiniMap lie 256 bytes apart whatever the map's width.
  for (int r = 0; r < msy >> 1; r++) std::memcpy(ImagePixel(minix, miniy + r), MiniMap + r * 256, width);
  DrawDots();
  if (EditorMode) DrawStartCross();
  // Comes after the dots and before the view frame, which therefore stays visible over fog.
  if (FogOn) MiniMapFog();
  DrawTrackedShots();
  FrameRect(minix + mapx / 2, miniy + mapy / 2, smaplx / 2, smaply / 2, 14);
  DrawRallyMarkersMini();
  // The border lies just outside the picture: with msx 128 the picture takes columns 0 to 63 and
  // the right line column 64.
  HLine(minix - 1, miniy - 1, minix + msx / 2, 15);
  HLine(minix - 1, miniy + msy / 2, minix + msx / 2, 15);
  VLine(minix - 1, miniy - 1, miniy + msy / 2, 15);
  VLine(minix + msx / 2, miniy, miniy + msy / 2, 15);
}

void HatchCell(int x, int y) { Hatch(x, y, 32, 10); }
void HatchCellOk(int x, int y) { Hatch(x, y, 32, 255); }
void HatchCellHalf(int x, int y) { Hatch(x, y, 16, 10); }
void HatchCellOkHalf(int x, int y) { Hatch(x, y, 16, 255); }
void HatchArea(int x, int y, int w, int h) { HatchEvery(x, y, w, h, 32, 10); }
void HatchAreaOk(int x, int y, int w, int h) { HatchEvery(x, y, w, h, 32, 255); }
void HatchAreaHalf(int x, int y, int w, int h) { HatchEvery(x, y, w, h, 16, 10); }
void HatchAreaOkHalf(int x, int y, int w, int h) { HatchEvery(x, y, w, h, 16, 255); }
