// Relief shading, the lit-tile cache and the relief brush.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/screen.h"
#include "map/fog.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "map/relief.h"
#include "map/relief_draw.h"
#include "tests/harness/draw_target.h"

namespace {

void SetHeight(int x, int y, int h) { HeightMap[y * 256 + x] = static_cast<int16_t>(h); }
int Height(int x, int y) { return HeightMap[y * 256 + x]; }

// Shading table rows that tell each other apart, the leading four too: row
// r turns colour p into r * 7 + p % 7.
void DistinguishableShadeRows() {
  for (int r = 0; r < 36; r++)
    for (int p = 0; p < 256; p++) DarkBShade[r][p] = static_cast<uint8_t>(r * 7 + p % 7);
}
int ShadeRowOf(uint8_t shaded) { return shaded / 7; }

class ReliefTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msx = msy = 20;
    std::memset(TileMap, 0, sizeof TileMap);
    AllocLitTileCache();
    ResetRelief();
    DistinguishableShadeRows();
  }
};

TEST_F(ReliefTest, ResetLightIsScaledToLength256) {
  EXPECT_EQ(LightDir[0], -59);
  EXPECT_EQ(LightDir[1], -178);
  EXPECT_EQ(LightDir[2], 178);
}

TEST_F(ReliefTest, FlatGroundHasLevelFive) {
  for (int y = 0; y <= msy; y++)
    for (int x = 0; x <= msx; x++) ASSERT_EQ(CornerShade(x, y), 5) << x << "," << y;
}

TEST_F(ReliefTest, SlopesAroundOneCorner) {
  // The corner (10, 10) between raised neighbours; the level follows from
  // the reset light (-59, -178, 178) worked by hand.
  struct Case {
    int nx, ny, h, level;
  } cases[] = {
      {11, 10, 64, 16},   // rising eastwards: h = 0, level 16
      {9, 10, 64, 1},     // rising westwards, towards the light: h = 253
      {10, 11, 64, 11},   // rising southwards: h = 7616 / 90 = 84
      {10, 9, 64, 6},     // rising northwards: h = 15168 / 90 = 168
      {11, 10, 1000, 27}, // a cliff eastwards: h = -166, q = 5
  };
  for (const Case& c : cases) {
    ResetRelief();
    SetHeight(c.nx, c.ny, c.h);
    EXPECT_EQ(CornerShade(10, 10), c.level) << c.nx << "," << c.ny << " raised " << c.h;
  }
}

TEST_F(ReliefTest, ExtremeHeightsStayInRange) {
  // Opposite neighbours at the ends of the 16-bit range: the squared
  // gradients pass 32 bits.
  const int16_t extremes[] = {32767, -32767, -32768};
  for (int16_t a : extremes)
    for (int16_t b : extremes) {
      ResetRelief();
      SetHeight(9, 10, a);
      SetHeight(11, 10, b);
      SetHeight(10, 9, b);
      SetHeight(10, 11, a);
      int level = CornerShade(10, 10);
      EXPECT_GE(level, 1) << a << " " << b;
      EXPECT_LE(level, 30) << a << " " << b;
    }
  // Worked by hand: the whole 16-bit span across the corner, towards and
  // away from the light, and on both axes at once.
  struct Case {
    int16_t w, e, n, s;
    int level;
  } cases[] = {
      {32767, -32768, 0, 0, 5},            // gx = -65535: h = 178
      {-32768, 32767, 0, 0, 28},           // gx = 65535: h = -177
      {32767, -32768, 32767, -32768, 6},   // n = 92680: h = 167
  };
  for (const Case& c : cases) {
    ResetRelief();
    SetHeight(9, 10, c.w);
    SetHeight(11, 10, c.e);
    SetHeight(10, 9, c.n);
    SetHeight(10, 11, c.s);
    EXPECT_EQ(CornerShade(10, 10), c.level) << c.w << " " << c.e << " " << c.n << " " << c.s;
  }
}

TEST_F(ReliefTest, HeightsOutsideTheMapAreClamped) {
  SetHeight(0, 0, 111);
  SetHeight(msx, msy, 222);
  SetHeight(msx, 3, 333);
  EXPECT_EQ(GetHeight(-1, 0), 111);
  EXPECT_EQ(GetHeight(-1000000, -1000000), 111);
  EXPECT_EQ(GetHeight(msx + 1, msy + 1), 222);
  EXPECT_EQ(GetHeight(1 << 30, 3), 333);
  // A corner at the map's edge reads its clamped neighbours.
  EXPECT_GE(CornerShade(msx, msy), 1);
}

// A drawing image in which a block is shaded.
using Image = harness::DrawTarget;

TEST_F(ReliefTest, FlatTileGoesThroughTableRowOne) {
  for (int i = 0; i < 1024; i++) TilePics[7][i] = static_cast<uint8_t>(i * 37);
  TileMap[(5 - 1) * 256 + (6 - 1)] = 7;
  const uint8_t* img = LitTile(5, 6);
  for (int i = 0; i < 1024; i++) {
    ASSERT_EQ(ShadeRowOf(img[i]), 5) << i;  // level 5: "darkb.grd" row 1
    ASSERT_EQ(img[i] % 7, TilePics[7][i] % 7) << i;
  }
}

TEST_F(ReliefTest, GradientSteps) {
  // Levels 1 at the left, 9 at the right: a quarter level per pixel, the
  // same on every row; the dither adds 0, 1/4 on even rows and 1/2, 0.7468
  // on odd rows for even and odd pixels.
  Image im(40, 34, 0);
  ShadeTile(4, 1, 1, 9, 1, 9);
  struct Case {
    int col, row, level;
  } cases[] = {
      {0, 0, 1},   // 1
      {1, 0, 1},   // 1.25 + .25
      {2, 0, 1},   // 1.5
      {3, 0, 2},   // 1.75 + .25
      {1, 1, 1},   // 1.25 + .7468
      {2, 1, 2},   // 1.5 + .5
      {3, 1, 2},   // 1.75 + .7468
      {31, 0, 9},  // 8.75 + .25
      {31, 31, 9}, // 8.75 + .7468
      {30, 30, 8}, // 8.5
  };
  for (const Case& c : cases) EXPECT_EQ(ShadeRowOf(im.At(4 + c.col, 1 + c.row)), c.level) << c.col << "," << c.row;
  // Nothing outside the block.
  for (int y = 0; y < 34; y++)
    for (int x = 0; x < 40; x++)
      if (x < 4 || x >= 36 || y < 1 || y >= 33) {
        ASSERT_EQ(im.At(x, y), 0) << x << "," << y;
      }
}

TEST_F(ReliefTest, GradientDownAndAcross) {
  // tl 2, tr 2, bl 2, br 18: the step grows by 16/1024 of a level per row,
  // so pixel (c, r) has level 2 + c * r / 64.
  Image im(32, 32, 0);
  ShadeTile(0, 0, 2, 2, 2, 18);
  EXPECT_EQ(ShadeRowOf(im.At(31, 0)), 2);
  EXPECT_EQ(ShadeRowOf(im.At(0, 31)), 2);  // 2 + .5
  EXPECT_EQ(ShadeRowOf(im.At(16, 16)), 6);
  EXPECT_EQ(ShadeRowOf(im.At(31, 31)), 17);  // 2 + 15.02 + .7468
  EXPECT_EQ(ShadeRowOf(im.At(30, 30)), 16);  // 2 + 14.06
}

TEST_F(ReliefTest, AllCornersDarkOrLight) {
  Image im(32, 32, 77);
  ShadeTile(0, 0, 0, -3, 0, 0);
  EXPECT_EQ(im.px, std::vector<uint8_t>(32 * 32, 77));
  ShadeTile(0, 0, 32, 40, 99, 32);
  EXPECT_EQ(im.px, std::vector<uint8_t>(32 * 32, 0));
}

TEST_F(ReliefTest, LevelsBeyondTheTableStayInIt) {
  // Mixed corners from far outside 0..35 read the table's first and last rows.
  Image im(32, 32, 3);
  ShadeTile(0, 0, -1000000, 2000000000, -7, 500);
  EXPECT_EQ(ShadeRowOf(im.At(0, 0)), 0);
  EXPECT_EQ(ShadeRowOf(im.At(31, 0)), 34);  // 35 - 35/32 + dither
  Image half(16, 16, 3);
  ShadeTileHalf(0, 0, 1 << 30, -(1 << 30), 40, 40);
  EXPECT_EQ(ShadeRowOf(half.At(0, 0)), 35);
}

TEST_F(ReliefTest, HalfTileShading) {
  // Half the size, twice the step: levels 1 to 9 over 16 pixels.
  Image im(16, 16, 0);
  ShadeTileHalf(0, 0, 1, 9, 1, 9);
  EXPECT_EQ(ShadeRowOf(im.At(1, 0)), 1);   // 1.5 + .25
  EXPECT_EQ(ShadeRowOf(im.At(3, 0)), 2);   // 2.5 + .25
  EXPECT_EQ(ShadeRowOf(im.At(1, 1)), 2);   // 1.5 + .7468
  EXPECT_EQ(ShadeRowOf(im.At(15, 15)), 9); // 8.5 + .7468
}

TEST_F(ReliefTest, LitTileHalfUsesHalfPictures) {
  for (int i = 0; i < 256; i++) HalfTilePics[3][i] = static_cast<uint8_t>(i);
  TileMap[(2 - 1) * 256 + (2 - 1)] = 3;
  FlushLitTileCache();
  const uint8_t* img = LitTileHalf(2, 2);
  EXPECT_EQ(img, LitTileCache);
  EXPECT_EQ(LitSlotOf[2 * 256 + 2], 0);
  for (int i = 0; i < 256; i++) ASSERT_EQ(img[i], 5 * 7 + i % 7) << i;
  EXPECT_EQ(LitTileHalf(2, 2), img);
  EXPECT_EQ(LitMisses, 0);  // only full-size misses are counted
}

TEST_F(ReliefTest, RaiseCornerInvalidatesItsFourCells) {
  for (int y = 1; y <= 8; y++)
    for (int x = 1; x <= 8; x++) LitTile(x, y);
  RaiseCorner(3, 4, 10);
  EXPECT_EQ(Height(3, 4), 10);
  for (int y = 1; y <= 8; y++)
    for (int x = 1; x <= 8; x++) {
      bool dropped = (x == 3 || x == 4) && (y == 4 || y == 5);
      EXPECT_EQ(LitSlotOf[y * 256 + x] == 0xFFFF, dropped) << x << "," << y;
    }
  // The four cells are shaded anew from the raised corner.
  int misses = LitMisses;
  LitTile(3, 4);
  EXPECT_EQ(LitMisses, misses + 1);
}

TEST_F(ReliefTest, RaiseCornerOffTheMapIsIgnored) {
  std::vector<int16_t> before(HeightMap, HeightMap + 257 * 256);
  const int corners[][2] = {{-1, 0}, {0, -1}, {msx + 1, 0}, {0, msy + 1}, {255, 255}, {100000, 3}};
  for (auto& c : corners) RaiseCorner(c[0], c[1], 50);
  EXPECT_EQ(std::vector<int16_t>(HeightMap, HeightMap + 257 * 256), before);
  RaiseCorner(msx, msy, 50);
  EXPECT_EQ(Height(msx, msy), 50);
}

TEST_F(ReliefTest, RaiseCornerSaturates) {
  SetHeight(5, 5, 32700);
  RaiseCorner(5, 5, 100);
  EXPECT_EQ(Height(5, 5), 32767);
  SetHeight(5, 5, -32700);
  RaiseCorner(5, 5, -100);
  EXPECT_EQ(Height(5, 5), -32768);
}

TEST_F(ReliefTest, InvalidateLitTileIgnoresCellsOffTheMap) {
  LitTile(msx, msy);
  InvalidateLitTile(msx + 1, msy);
  InvalidateLitTile(0, 0);
  InvalidateLitTile(-5, 70000);
  EXPECT_NE(LitSlotOf[msy * 256 + msx], 0xFFFF);
  InvalidateLitTile(msx, msy);
  EXPECT_EQ(LitSlotOf[msy * 256 + msx], 0xFFFF);
}

TEST_F(ReliefTest, RingReusesSlotZeroAfterAllSlotsFilled) {
  msx = msy = 254;
  for (int i = 0; i < 1024; i++) TilePics[1][i] = 1;
  std::vector<std::pair<int, int>> cells;
  for (int y = 1; y <= 254 && static_cast<int>(cells.size()) <= LitTileCount; y++)
    for (int x = 1; x <= 254 && static_cast<int>(cells.size()) <= LitTileCount; x++) cells.push_back({x, y});
  for (int i = 0; i < LitTileCount; i++) LitTile(cells[i].first, cells[i].second);
  EXPECT_EQ(LitMisses, LitTileCount);
  EXPECT_EQ(LitRing, 0);
  auto [x0, y0] = cells[0];
  EXPECT_EQ(LitSlotOf[y0 * 256 + x0], 0);
  // The next miss takes slot 0 over from the first cell.
  auto [xn, yn] = cells[LitTileCount];
  TileMap[(xn - 1) * 256 + (yn - 1)] = 1;
  EXPECT_EQ(LitTile(xn, yn), LitTileCache);
  EXPECT_EQ(LitSlotOf[y0 * 256 + x0], 0xFFFF);
  EXPECT_EQ(LitTileCache[0], 5 * 7 + 1);
  // Drawn again, the first cell is a miss and gets its own picture back.
  const uint8_t* again = LitTile(x0, y0);
  EXPECT_EQ(again, LitTileCache + 1024);
  EXPECT_EQ(again[0], 5 * 7 + 0);
  EXPECT_EQ(LitMisses, LitTileCount + 2);
}

TEST_F(ReliefTest, FlushKeepsOwnersClearForgetsThem) {
  LitTile(4, 4);
  FlushLitTileCache();
  EXPECT_EQ(LitSlotOf[4 * 256 + 4], 0xFFFF);
  EXPECT_EQ(LitOwnerX[0], 4);
  EXPECT_EQ(LitRing, 0);
  LitTile(4, 4);
  ClearLitTileCache();
  EXPECT_EQ(LitOwnerX[0], 0);
  EXPECT_EQ(LitSlotOf[4 * 256 + 4], 0xFFFF);
}

TEST_F(ReliefTest, HalfViewSlotIsNoFullSizeSlot) {
  // The half view's ring runs past the full-size slots; a full-size lookup
  // of such a slot makes the image anew inside the cache.
  LitRing = LitTileCount + 5;
  LitTileHalf(6, 6);
  ASSERT_EQ(LitSlotOf[6 * 256 + 6], LitTileCount + 5);
  const uint8_t* img = LitTile(6, 6);
  EXPECT_GE(img, LitTileCache);
  EXPECT_LT(img, LitTileCache + static_cast<size_t>(LitTileCount) * 1024);
}

TEST_F(ReliefTest, CellsOutsideTheTablesAreNotCached) {
  for (auto [x, y] : {std::pair{0, 5}, {5, 0}, {256, 5}, {-3, -3}}) {
    const uint8_t* img = LitTile(x, y);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img[0], 0);
    EXPECT_EQ(LitTileHalf(x, y)[255], 0);
  }
  EXPECT_EQ(LitMisses, 0);
  EXPECT_EQ(LitRing, 0);
}

TEST_F(ReliefTest, RaiseHillBell) {
  RaiseHill(10, 10, 100, 2);
  EXPECT_EQ(Height(10, 10), 100);
  EXPECT_EQ(Height(11, 10), 77);  // 100 e^(-1/4)
  EXPECT_EQ(Height(10, 9), 77);
  EXPECT_EQ(Height(12, 12), 13);  // 100 e^(-2)
  EXPECT_EQ(Height(6, 6), 0);     // 100 e^(-8) truncates to 0
  EXPECT_EQ(Height(14, 10), 0);   // outside the brush
  EXPECT_EQ(Height(10, 14), 0);
  RaiseHill(10, 10, -45, 2);
  EXPECT_EQ(Height(10, 10), 55);
  EXPECT_EQ(Height(11, 10), 77 - 35);  // -45 e^(-1/4) truncates towards zero
}

TEST_F(ReliefTest, RaiseHillAtTheEdgeAndOddRadii) {
  RaiseHill(0, 0, 100, 2);
  EXPECT_EQ(Height(0, 0), 100);
  EXPECT_EQ(Height(1, 1), 60);  // 100 e^(-1/2)
  std::vector<int16_t> before(HeightMap, HeightMap + 257 * 256);
  RaiseHill(5, 5, 100, 0);
  RaiseHill(5, 5, 100, -3);
  EXPECT_EQ(std::vector<int16_t>(HeightMap, HeightMap + 257 * 256), before);
  RaiseHill(5, 5, 100, 1 << 30);  // a plateau over the whole map
  EXPECT_EQ(Height(5, 5), 100);
  EXPECT_EQ(Height(msx, msy), 99);
  EXPECT_EQ(Height(msx + 1, 0), 0);
}

}  // namespace
