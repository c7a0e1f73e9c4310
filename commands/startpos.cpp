#include "commands/startpos.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "engine/digest.h"
#include "engine/random.h"
#include "map/layers.h"

int RandStartX[8], RandStartY[8];

namespace {

constexpr int kStartBlock = 16;     // a start needs this square free of locks
constexpr int kStartSpacing = 25;   // |dx| + |dy| to every nation placed before
constexpr int kStartTries = 4096;   // random draws before the map is scanned

bool BlockFree(int x, int y) {
  for (int dy = 0; dy < kStartBlock; dy++)
    for (int dx = 0; dx < kStartBlock; dx++)
      if (LLock[(y + dy) * kMapSide + x + dx]) return false;
  return true;
}

bool FarFromOthers(int x, int y) {
  for (int n = 0; n < 8; n++)
    if (RandStartX[n] != -1 && std::abs(x - RandStartX[n]) + std::abs(y - RandStartY[n]) < kStartSpacing) return false;
  return true;
}

}  // namespace

void ClearStartPos() {
  std::fill(std::begin(RandStartX), std::end(RandStartX), -1);
  std::fill(std::begin(RandStartY), std::end(RandStartY), -1);
}

void RandomStartPos(int& x, int& y) {
  const int spanX = std::max(msx - kStartBlock, 0), spanY = std::max(msy - kStartBlock, 0);
  for (int tries = 0; tries < kStartTries; tries++) {
    const int r1 = GetRandom() & 0x7FFF;
    const int r2 = GetRandom() & 0x7FFF;
    x = r1 * spanX / 32768;
    y = r2 * spanY / 32768;
    if (FarFromOthers(x, y) && BlockFree(x, y)) return;
  }
  // A crowded map: the first cell that fits both rules, else one that is at
  // least free, else the map's first cell.
  for (int pass = 0; pass < 2; pass++)
    for (y = 0; y < spanY; y++)
      for (x = 0; x < spanX; x++)
        if ((pass == 1 || FarFromOthers(x, y)) && BlockFree(x, y)) return;
  x = y = 1;
}

void DigestStartPosState(DigestWriter& w) {
  for (int n = 0; n < 8; n++) {
    w.I32(RandStartX[n]);
    w.I32(RandStartY[n]);
  }
}
