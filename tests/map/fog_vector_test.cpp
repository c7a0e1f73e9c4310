// The fog's shading by vector instructions against the scalar walk: the
// same pixels for every kind of block and row, and over a whole view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/rlc.h"
#include "engine/screen.h"
#include "engine/this_machine.h"
#include "map/fog.h"
#include "map/fog_draw.h"
#include "map/layers.h"
#include "tests/harness/draw_target.h"

namespace {

using Image = harness::DrawTarget;

// Fog tables: rows that each change every colour differently; "plain" keeps
// the clear rows (up to 63) as they are and the dark ones (96 on) black, as
// the data kit's table does, the others break that at one end or both.
enum class Ends { kPlain, kMixed, kClearRowChanged, kDarkRowChanged };

void FillTable(Ends ends) {
  for (int r = 0; r < 160; r++)
    for (int p = 0; p < 256; p++) {
      uint8_t v = static_cast<uint8_t>(r * 7 + p * 3 + (r * p >> 5) + 1);
      if (ends != Ends::kMixed && r <= 63) v = static_cast<uint8_t>(p);
      if (ends != Ends::kMixed && r >= 96) v = 0;
      if (ends == Ends::kClearRowChanged && r == 63) v = static_cast<uint8_t>(p + 1);
      if (ends == Ends::kDarkRowChanged && r == 96) v = 1;
      DarkFog[r][p] = v;
    }
}

void FillPixels(std::vector<uint8_t>& px, int seed) {
  for (size_t i = 0; i < px.size(); i++) px[i] = static_cast<uint8_t>(i * 37 + i / 7 + seed * 11);
}

class FogVectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vector_ = RlcVectorBlits;
    if (!vector_) GTEST_SKIP() << "the processor lacks the vector instructions";
    msx = msy = 40;
    HalfView = 0;
    std::memset(FogMap, 0, sizeof FogMap);
    BuildFogLevels();
  }
  void TearDown() override { RlcVectorBlits = vector_; }
  // The image that draw leaves, drawn by the vector or the scalar path, over
  // the same pixels.
  template <class Draw>
  std::vector<uint8_t> Drawn(bool vectors, int w, int h, int seed, Draw draw) {
    Image im(w, h, 0);
    FillPixels(im.px, seed);
    RlcVectorBlits = vectors;
    draw();
    RlcVectorBlits = vector_;
    return im.px;
  }
  bool vector_ = false;
};

TEST_F(FogVectorTest, BlocksShadeAsTheScalarWalkDoes) {
  struct Corners {
    int tl, tr, bl, br;
  } cases[] = {
      {0, 10, 63, 40},      // clear
      {96, 158, 100, 159},  // black
      {70, 70, 70, 70},     {64, 64, 95, 95},    {95, 95, 64, 64},  // one level a row
      {5, 158, 5, 158},     {158, 5, 158, 5},    {5, 5, 158, 158},  // gradients both ways
      {0, 159, 159, 0},     {159, 0, 0, 159},    {0, 0, 159, 159},  // the table's ends
      {63, 96, 96, 63},     {62, 97, 64, 95},    {64, 65, 65, 64},  // about the plain ends' bounds
      {20, 60, 100, 150},   {150, 100, 60, 20},  {61, 62, 158, 160},
      {80, 81, 120, 121},   {-50, 100000, 1 << 30, 64},            // corners outside the table
  };
  for (Ends ends : {Ends::kPlain, Ends::kMixed, Ends::kClearRowChanged, Ends::kDarkRowChanged}) {
    FillTable(ends);
    for (int shift : {5, 4})
      for (const Corners& k : cases)
        for (int x : {1, 3}) {
          const int size = 1 << shift;
          auto draw = [&] {
            if (shift == 5)
              ShadeFogTile(x, 1, k.tl, k.tr, k.bl, k.br);
            else
              ShadeFogTileHalf(x, 1, k.tl, k.tr, k.bl, k.br);
          };
          const std::vector<uint8_t> scalar = Drawn(false, size + 2 * x, size + 2, x, draw);
          const std::vector<uint8_t> vector = Drawn(true, size + 2 * x, size + 2, x, draw);
          ASSERT_EQ(vector, scalar) << "table " << static_cast<int>(ends) << " size " << size << " at " << x
                                    << " corners " << k.tl << "," << k.tr << "," << k.bl << "," << k.br;
        }
  }
}

TEST_F(FogVectorTest, ViewShadesAsTheScalarWalkDoes) {
  // Fog of every degree: lit patches, their fading edges, unseen ground, in
  // both view sizes; unseen ground as a whole row of the first view's cells,
  // at the row's ends, inside it, and as a lone cell. The next two views
  // have corners outside the layer, to the left and above, and to the right
  // and below; the last is wider than 64 cells, with unseen ground across
  // its 64th.
  for (int y = 0; y <= 255; y++)
    for (int x = 0; x <= 255; x++) {
      const int v = ((x * 7 + y * 13) % 23) * 400 + ((x / 3 + y / 2) % 3 == 0 ? 6000 : 0);
      FogMap[y * 256 + x] = static_cast<uint16_t>(std::min(v, 16383));
    }
  struct Unseen {
    int x0, y0, x1, y1;
  } unseen[] = {{0, 14, 255, 15}, {26, 7, 255, 10}, {0, 11, 18, 12}, {20, 10, 24, 13}, {30, 7, 31, 8},
                {159, 39, 167, 41}};
  for (const Unseen& u : unseen)
    for (int y = u.y0; y <= u.y1; y++)
      for (int x = u.x0; x <= u.x1; x++) FogMap[y * 256 + x] = 0;
  struct View {
    int x, y, cols, rows;
  } views[] = {{17, 8, 20, 9}, {0, 0, 18, 3}, {240, 251, 16, 5}, {100, 40, 70, 2}};
  smapx = 5;
  smapy = 3;
  for (const View& view : views) {
    mapx = view.x;
    mapy = view.y;
    smaplx = view.cols;
    smaply = view.rows;
    for (Ends ends : {Ends::kPlain, Ends::kMixed}) {
      FillTable(ends);
      for (int half : {0, 1}) {
        HalfView = half;
        auto draw = [&] {
          if (half)
            ShowFogHalf();
          else
            ShowFog();
        };
        const int w = smapx + view.cols * 32 + 7, h = smapy + view.rows * 32 + 2;
        const std::vector<uint8_t> scalar = Drawn(false, w, h, 1, draw);
        const std::vector<uint8_t> vector = Drawn(true, w, h, 1, draw);
        ASSERT_EQ(vector, scalar) << "view at " << view.x << "," << view.y << " table " << static_cast<int>(ends)
                                  << (half ? " half view" : " full view");
        EXPECT_NE(scalar, Drawn(false, w, h, 1, [] {})) << "the fog shaded nothing";
      }
    }
  }
}

}  // namespace
