#include "commands/pick.h"

#include "airsea/flyers.h"
#include "map/layers.h"
#include "units/unit.h"

namespace {

// Flyer blocks bx0..bx1 (outer) by by0..by1; blocks of index 0 are never
// looked at. The index in the first slot whose flyer is hit.
template <class Hit>
uint16_t ScanFlyers(int bx0, int bx1, int by0, int by1, Hit hit) {
  for (int bx = bx0; bx <= bx1; bx++) {
    if (bx <= 0 || bx >= kFlyGridSide) continue;
    for (int by = by0; by <= by1; by++) {
      if (by <= 0 || by >= kFlyGridSide) continue;
      const FlyCell& cell = FlyGrid[by * kFlyGridSide + bx];
      if (cell.Count == 0) continue;
      for (uint16_t oid : cell.Units) {
        const Unit* u = UnitAt(oid);
        if (u && u->Layer == 2 && hit(*u)) return oid;
      }
    }
  }
  return kNoUnit;
}

// Cells x0..x1 (outer) by y0..y1 of UnitMap that lie on the 256-wide layer.
// The first entry that names a unit and passes the test.
template <class Hit>
uint16_t ScanCells(int x0, int x1, int y0, int y1, Hit hit) {
  for (int x = x0; x <= x1; x++) {
    if (x < 0 || x >= kMapSide) continue;
    for (int y = y0; y <= y1; y++) {
      if (y < 0 || y >= kMapSide) continue;
      uint16_t oid = UnitMap[y * kMapSide + x];
      if (oid != kNoUnit && hit(oid)) return oid;
    }
  }
  return kNoUnit;
}

// The point in the unit's box, widened by grow pixels on every side.
bool InUnitBox(const Unit& u, int grow, int px, int py) {
  int bx, by, size;
  GetUnitRect(u, bx, by, size);
  return PointInBox(bx - grow, by - grow, bx + size - 1 + grow, by + size - 1 + grow, px, py);
}

bool ValidNation(int nation) { return nation >= 0 && nation < 8; }

}  // namespace

bool PointInBox(int x0, int y0, int x1, int y1, int px, int py) {
  return x0 <= px && px <= x1 && y0 <= py && py <= y1;
}

uint16_t PickUnitAt(int px, int py) {
  int bx = px / 128, by = py / 128;
  uint16_t hit = ScanFlyers(bx - 1, bx, by - 1, by, [&](const Unit& u) {
    int cx = u.FineX / 16, cy = u.FineY / 16;
    return PointInBox(cx - 60, cy - 50, cx + 60, cy + 70, px, py);
  });
  if (hit != kNoUnit) return hit;
  int cx = px / 32, cy = py / 32;
  return ScanCells(cx - 1, cx, cy - 1, cy, [](uint16_t) { return true; });
}

uint16_t PickEnemyAt(int px, int py, int nation) {
  if (!ValidNation(nation)) return kNoUnit;
  const uint8_t bit = static_cast<uint8_t>(1 << nation);
  int bx = px / 128, by = py / 128;
  uint16_t hit = ScanFlyers(bx - 1, bx + 1, by - 1, by + 1,
                            [&](const Unit& u) { return !(u.NMask & bit) && InUnitBox(u, 0, px, py); });
  if (hit != kNoUnit) return hit;
  int cx = px / 32, cy = py / 32;
  return ScanCells(cx - 1, cx + 1, cy - 1, cy + 1, [&](uint16_t oid) {
    const Unit* u = UnitAt(oid);
    return u && !(u->NMask & bit) && InUnitBox(*u, 4, px, py);
  });
}

uint16_t PickOwnAt(int px, int py, int nation) {
  if (!ValidNation(nation)) return kNoUnit;
  int bx = px / 128, by = py / 128;
  uint16_t hit = ScanFlyers(bx - 1, bx + 1, by - 1, by + 1,
                            [&](const Unit& u) { return u.NNum == nation && InUnitBox(u, 4, px, py); });
  if (hit != kNoUnit) return hit;
  int cx = px / 32, cy = py / 32;
  return ScanCells(cx - 1, cx + 1, cy - 1, cy + 1, [&](uint16_t oid) {
    const Unit* u = UnitAt(oid);
    return u && u->NNum == nation && InUnitBox(*u, 0, px, py);
  });
}
