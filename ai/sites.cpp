/*
 * Finds places and workers for the computer's cities by scanning the map in blocks, oil spots or
 * cells. City::FindBuildSite rebuilds the influence map, lets a scorer rate the blocks and takes
 * the best; the scorers read that map, so it must be built first. SetBlockFlags marks the
 * surroundings of a building, and ScoreSiteNear accepts only marked blocks. FindPortSite builds on
 * FindOilSite: the oil it finds fixes the region in which the port is sought.
 */
#include "ai/sites.h"

#include <algorithm>
#include <cstdlib>

#include "ai/city.h"
#include "engine/random.h"
#include "map/layers.h"
#include "map/regions.h"
#include "units/building.h"
#include "units/nation.h"
#include "units/orders.h"
#include "units/seawork.h"
#include "units/unit.h"

namespace {

constexpr int kBlocks = 64;  // 4x4-cell blocks per side
constexpr uint16_t kCentreFlag = 0x8000;
constexpr int kKindWorker = 0, kKindSeaWorker = 6;

constexpr int kWorkerRings = 32;
// A kind-1 site is scored as kind 0's this often out of 32768.
constexpr int kEdgeAsNear = 12000;

int Influence(int bx, int by) {
  // Outside the grid the influence is 0, so callers may ask for neighbours of border blocks
  // without checking.
  return bx >= 0 && bx < kBlocks && by >= 0 && by < kBlocks ? InfluenceMap[by * kBlocks + bx] : 0;
}

// The block's top-left cell, or one cell in for a building narrower than 2
// cells (a tower stands off its block's corner).
void AlignToBlock(int x, int y, int w, int& sx, int& sy) {
  // Clearing the low two bits rounds down to a multiple of 4: x = 14 gives 12, and 13 for a
  // building one cell wide.
  sx = x & ~3;
  sy = y & ~3;
  if (w < 2) {
    sx++;
    sy++;
  }
}

// Searches in growing square rings, so the result is nearest by blocks, not by exact cells; within
// a ring the first one met wins.
uint16_t FindIdle(int x, int y, uint8_t nation, int kind) {
  if (nation >= NumNations) return kNoUnit;
  const int bx = std::clamp(x >> 2, 0, kBlocks - 1), by = std::clamp(y >> 2, 0, kBlocks - 1);
  for (int r = 0; r < kWorkerRings; r++) {
    const int x0 = std::max(bx - r, 0), x1 = std::min(bx + r, kBlocks - 1);
    const int y0 = std::max(by - r, 0), y1 = std::min(by + r, kBlocks - 1);
    for (int i = x0; i <= x1; i++)
      for (int j = y0; j <= y1; j++) {
        if (i != x0 && i != x1 && j != y0 && j != y1) continue;
        const uint8_t* count = KindCounter(nation, static_cast<uint8_t>(i * 4), static_cast<uint8_t>(j * 4), kind);
        if (!count || *count == 0) continue;
        if (const uint16_t oid = FirstUnitInBlock(i, j, nation, kind); oid != kNoUnit) return oid;
      }
  }
  return kNoUnit;
}

}  // namespace

uint16_t FirstUnitInBlock(int bx, int by, uint8_t nation, int kind) {
  if (bx < 0 || bx >= kBlocks || by < 0 || by >= kBlocks) return kNoUnit;
  for (int cx = bx * 4; cx < bx * 4 + 4; cx++)
    for (int cy = by * 4; cy < by * 4 + 4; cy++) {
      const Unit* u = UnitAt(UnitMap[cy * kMapSide + cx]);
      if (!u || u->NNum != nation || u->UnitKind != kind) continue;
      // Only a build-or-repair order rules a unit out; one with another order is still returned.
      // OrderAt is reached only when there is an order to look up.
      if (u->LocalOrder == kNoOrder || OrderAt(u->LocalOrder).OrderType != OT_BuildOrRepair) return u->OID;
    }
  return kNoUnit;
}

namespace {

// An oil spot of the 2x2 grid with oil left whose water cell is free.
bool OilSpotFree(int gx, int gy) {
  if (gx < 1 || gx > msx >> 1 || gy < 2 || gy > msy >> 1) return false;
  // The bounds are tested before ResMap is read, as the caller's spiral runs past the map's edges.
  if (gx >= 128 || gy >= 128 || ResMap[gy * 128 + gx] == 0) return false;
  return WLock[2 * gy * kMapSide + 2 * gx] == 0;
}

}  // namespace

int ScoreSiteNear(int& x, int& y, int w, int h, uint8_t nation) {
  int sx, sy;
  AlignToBlock(x, y, w, sx, sy);
  if (sx <= 8 || sy <= 8 || sx + w >= msx - 8 || sy + h >= msy - 8) return -1;
  const uint16_t flags = BlockFlags(nation, sx, sy);
  if (flags == 0) return -1;
  // The centre flag adds 1, so a centre block with zero influence still passes the next test.
  const int v = Influence(sx >> 2, sy >> 2) + ((flags & kCentreFlag) ? 1 : 0);
  if (v == 0) return -1;
  // One cell more on every side must be free, which leaves a gap round the building.
  if (!IsAreaFree(sx - 1, sy - 1, w + 2, h + 2)) return -1;
  x = sx;
  y = sy;
  // The draw of 0 to 15 only breaks ties: v = 3 gives 768 to 783, and v = 4 starts at 1024.
  return v * 256 + (GetRandom() & 15);
}

int ScoreSiteEdge(int& x, int& y, int w, int h, uint8_t) {
  const int bx = x >> 2, by = y >> 2;
  if (bx < 2 || by < 2) return -1;
  int sx, sy;
  AlignToBlock(x, y, w, sx, sy);
  if (sx <= 0 || sy <= 0 || sx + w >= msx || sy + h >= msy) return -1;
  if (!IsAreaFree(sx - 1, sy - 1, w + 2, h + 2)) return -1;
  // Past the last block column there is no town: that side is an edge.
  if (Influence(bx, by) == 0) return -1;
  // A block with influence on all four sides is inside the town; an edge needs at least one side
  // without.
  if (Influence(bx, by - 1) && Influence(bx + 1, by) && Influence(bx, by + 1) && Influence(bx - 1, by)) return -1;
  x = sx;
  y = sy;
  // All edge blocks score alike apart from the draw, so the choice among them is random.
  return 101000 + (GetRandom() & 255);
}

bool City::FindBuildSite(int& x, int& y, int w, int h, int kind) {
  if (kind < 0 || kind >= 5) return false;
  BuildInfluence(NationNo);
  SiteScorer scorer = Scorers[kind];
  // Sends about 37 percent of the kind-1 searches to the first scorer; other kinds draw nothing
  // here.
  if (kind == 1 && GetRandom() < kEdgeAsNear) scorer = Scorers[0];
  // Both scorers turn down, before any draw, a block without influence
  // (the near one unless it holds the town's centre): most blocks are such
  // and are passed over here without the call.
  const bool near = scorer == ScoreSiteNear, known = near || scorer == ScoreSiteEdge;
  auto mayScore = [&](int i, int j) {
    return Influence(i, j) != 0 || (near && (BlockFlags(NationNo, i * 4, j * 4) & kCentreFlag));
  };
  int best = -1, bestX = 0, bestY = 0;
  if (scorer)
    for (int i = 0; i < kBlocks; i++)
      for (int j = 0; j < kBlocks - 1; j++) {
        if (known && !mayScore(i, j)) continue;
        int cx = i * 4, cy = j * 4;
        // The scorer may shift cx and cy to the building's actual corner, so they are read back
        // only after the call.
        const int score = scorer(cx, cy, w, h, NationNo);
        if (score > best) {
          best = score;
          bestX = cx;
          bestY = cy;
        }
      }
  // Also reached when the kind has no scorer, since best is then still -1.
  if (best < 0) {
    // Nothing near the town: look a little farther next time.
    if (AreaX0 > 0) AreaX0--;
    if (AreaY0 > 0) AreaY0--;
    if (AreaX1 < msx >> 2) AreaX1++;
    if (AreaY1 < msy >> 2) AreaY1++;
    return false;
  }
  x = bestX;
  y = bestY;
  const int bx = x >> 2, by = y >> 2;
  // Widens the city's area where needed, so that the new site's block lies strictly inside it: a
  // site in block 5 moves an AreaX0 of 5 to 4.
  if (AreaX0 >= bx) AreaX0 = bx - 1;
  if (AreaY0 >= by) AreaY0 = by - 1;
  if (bx >= AreaX1) AreaX1 = bx + 1;
  if (by >= AreaY1) AreaY1 = by + 1;
  return true;
}

// Marks the eight blocks round the building's block and the four that lie two away in a straight
// line; its own block gets no bit. Each bit tells on which side the building lies: for block (10,
// 5), block (9, 4) gets 0x08 and (12, 5) gets 0x800.
void SetBlockFlags(int x, int y, uint8_t nation) {
  if (nation >= NumNations || x < 0 || x >= kMapSide || y < 0 || y >= kMapSide) return;
  const int bx = x >> 2, by = y >> 2;
  auto add = [&](int i, int j, uint16_t bit) {
    // The bit is added to those already there, so marks from other buildings survive.
    SetBlockFlags(nation, i * 4, j * 4, static_cast<uint16_t>(BlockFlags(nation, i * 4, j * 4) | bit));
  };
  if (by > 0) {
    if (bx > 0) add(bx - 1, by - 1, 0x08);
    add(bx, by - 1, 0x10);
    if (bx < kBlocks - 1) add(bx + 1, by - 1, 0x20);
  }
  if (bx > 0) add(bx - 1, by, 0x04);
  if (bx < kBlocks - 1) add(bx + 1, by, 0x40);
  if (by < kBlocks - 1) {
    add(bx, by + 1, 0x01);
    if (bx > 0) add(bx - 1, by + 1, 0x02);
    if (bx < kBlocks - 1) add(bx + 1, by + 1, 0x80);
  }
  if (bx > 1) add(bx - 2, by, 0x200);
  if (bx < kBlocks - 2) add(bx + 2, by, 0x800);
  if (by > 1) add(bx, by - 2, 0x400);
  if (by < kBlocks - 2) add(bx, by + 2, 0x100);
}

uint16_t FindIdleWorker(int x, int y, uint8_t nation) { return FindIdle(x, y, nation, kKindWorker); }
uint16_t FindIdleSeaWorker(int x, int y, uint8_t nation) { return FindIdle(x, y, nation, kKindSeaWorker); }

bool FindOilSite(int& x, int& y, int radius) {
  const int gx = x >> 1, gy = y >> 1;
  auto found = [&](int sx, int sy) {
    if (!OilSpotFree(sx, sy)) return false;
    // Turns a grid spot into the cell just up and left of its own: spot (10, 8) gives (19, 15).
    x = 2 * sx - 1;
    y = 2 * sy - 1;
    return true;
  };
  if (found(gx, gy)) return true;
  // Walks each ring clockwise from its top-left corner, four sides of 2r steps. A grid step is two
  // cells, so radius is in cells: 128 reaches r = 63, or 126 cells.
  for (int r = 1, side = 2; side < radius; r++, side += 2) {
    int sx = gx - r, sy = gy - r;
    for (int k = 0; k < side; k++, sx++)
      if (found(sx, sy)) return true;
    for (int k = 0; k < side; k++, sy++)
      if (found(sx, sy)) return true;
    for (int k = 0; k < side; k++, sx--)
      if (found(sx, sy)) return true;
    for (int k = 0; k < side; k++, sy--)
      if (found(sx, sy)) return true;
  }
  return false;
}

bool FindPortSite(uint8_t nation, int& x, int& y) {
  if (nation >= NumNations) return false;
  const int a = NationStats[nation].MeanX, b = NationStats[nation].MeanY;
  int ox = a, oy = b;
  if (!FindOilSite(ox, oy, 128)) return false;
  const uint8_t region = RegionAt(ox, oy);
  Nation& n = Nations[nation];
  const int port = n.RoleType[ROLE_PORT];
  int best = 1000000, bestX = 0, bestY = 0;
  for (int cy = 3; cy < msy - 4; cy++)
    for (int cx = 3; cx < msx - 4; cx++) {
      if (RegionMap[cy * kMapSide + cx] != region) continue;
      const int m = std::abs(cx - ox) + std::abs(cy - oy);
      // Distance to the oil plus distance to the town. With oil at (41, 31) and the town at (61,
      // 31), every cell between them on that row costs 20.
      const int d = m + std::abs(cx - a) + std::abs(cy - b);
      // CanPlace is asked only for cells that would win. The port stays more than 8 cells from the
      // oil, and the corner tested is the same one returned below.
      if (d < best && m > 8 && CanPlace(n, port, cx - 1, cy - 1)) {
        best = d;
        bestX = cx;
        bestY = cy;
      }
    }
  if (best == 1000000) return false;
  x = bestX - 1;
  y = bestY - 1;
  return true;
}
