// "nres.dat": the resource kinds with their names and start stocks, then
// gold and wood with their corner amounts, loads and the tiles of every
// corner mask, on the tile numbering of tiles.h. Oil is named only: it lies
// in oil spots, not on tiles.
#include <string>

#include "tools/datakit/kit.h"
#include "tools/datakit/tiles.h"
#include "tools/datakit/types.h"

namespace datakit {
namespace {

struct KindDef {
  int kind;
  int cornerAmount, capacity, multiplier, idleAnim, moveAnim;
  // The tiles of corner mask m (four each).
  void (*tilesOf)(int m, int out[4]);
};

void GoldTiles(int m, int out[4]) {
  for (int j = 0; j < 4; j++) out[j] = m == 0 ? tiles::kMineGround.first + j : tiles::kGoldFirst + m - 1;
}

// The forest's corner mask is the grass / forest pair's.
void WoodTiles(int m, int out[4]) {
  for (int j = 0; j < 4; j++)
    out[j] = m == 0 ? tiles::kGrass.first + j : m == 15 ? tiles::kForest.first + j : tiles::kPairs[3].first + m - 1;
}

constexpr KindDef kKinds[] = {
    {1, 250, 10, 10, types::kAnimCarryGoldStand, types::kAnimCarryGoldWalk, GoldTiles},
    {2, 100, 10, 10, types::kAnimCarryWoodStand, types::kAnimCarryWoodWalk, WoodTiles},
};

void WriteNature(const std::string& dir) {
  static_assert(tiles::kPairs[3].a == tiles::kGrassKind && tiles::kPairs[3].b == tiles::kForestKind);
  std::string s;
  s += "Золото 1 5000\r\n";
  s += "Лес 2 2000\r\n";
  s += "Нефть 3 0\r\n";
  s += "[CELLS]\r\n";
  for (const KindDef& k : kKinds) {
    s += "[NEW] " + std::to_string(k.kind) + " 0 0 " + std::to_string(k.cornerAmount) + " " +
         std::to_string(k.capacity) + " " + std::to_string(k.multiplier) + " " + std::to_string(k.idleAnim) + " " +
         std::to_string(k.moveAnim) + "\r\n";
    for (int m = 0; m < 16; m++) {
      int t[4];
      k.tilesOf(m, t);
      s += std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[2]) + " " +
           std::to_string(t[3]) + "\r\n";
    }
  }
  WriteText(dir, "nres.dat", s);
}
Register reg("nature", WriteNature);

}  // namespace
}  // namespace datakit
