// Fog of war, its drawing, and the darkness tables the data kit writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/rlc.h"
#include "engine/screen.h"
#include "engine/this_machine.h"
#include "map/fog.h"
#include "map/fog_draw.h"
#include "map/layers.h"
#include "platform/platform.h"
#include "tests/harness/draw_target.h"
#include "tests/harness/harness.h"

namespace {

uint16_t& Fog(int x, int y) { return FogMap[y * 256 + x]; }

// A drawing image of the given size, the drawing pointed at it.
using Image = harness::DrawTarget;

class FogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msx = msy = 40;
    std::memset(FogMap, 0, sizeof FogMap);
    HalfView = 0;
    BuildFogLevels();
    // Row r of the fog table turns every colour into r.
    for (int r = 0; r < 160; r++) std::memset(DarkFog[r], r, 256);
  }
};

TEST_F(FogTest, LoneSeenCellAfterOneBlur) {
  Fog(10, 10) = 16383;
  DiffuseFog();
  EXPECT_EQ(Fog(10, 10), 1984);
  EXPECT_EQ(Fog(10, 9), 4032);  // updated before it, from its old value
  EXPECT_EQ(Fog(9, 10), 4032);
  // Updated after it, from the new values above and to the left:
  // (960 + 1984) / 4 and (1984 + 960) / 4 with the low bits cleared.
  EXPECT_EQ(Fog(11, 9), 960);
  EXPECT_EQ(Fog(11, 10), 704);
  EXPECT_EQ(Fog(10, 11), 704);
  EXPECT_EQ(Fog(9, 9), 0);
}

TEST_F(FogTest, BlurFadesToZeroAndKeepsSeenGround) {
  for (int y = 0; y <= 255; y++)
    for (int x = 0; x <= 255; x++) Fog(x, y) = 16383;
  DiffuseFog();
  EXPECT_EQ(Fog(20, 20), 16320);  // all neighbours seen: only the low bits go
  std::memset(FogMap, 0, sizeof FogMap);
  Fog(20, 20) = 16383;
  for (int i = 0; i < 50; i++) DiffuseFog();
  for (int y = 0; y <= 255; y++)
    for (int x = 0; x <= 255; x++) ASSERT_EQ(Fog(x, y), 0) << x << "," << y;
}

TEST_F(FogTest, BlurValuesPastFullSightDoNotWrap) {
  // Four neighbours of 0xFFFF sum past 16 bits.
  for (int y = 0; y <= 255; y++)
    for (int x = 0; x <= 255; x++) Fog(x, y) = 0xFFFF;
  DiffuseFog();
  EXPECT_EQ(Fog(20, 20), 0xFFC0);
}

TEST_F(FogTest, BlurEdgeRowsTakeTheBorder) {
  Fog(5, 0) = 16383;
  Fog(0, 7) = 16383;
  DiffuseFog();
  // Row 1 and column 1 first take the border's values, so their neighbours
  // blur from them: cell (5, 1) sees 16383 above and 4032 to its left.
  EXPECT_EQ(Fog(4, 1), 4032);
  EXPECT_EQ(Fog(5, 1), 5056);
  EXPECT_EQ(Fog(1, 6), 4032);
  EXPECT_EQ(Fog(1, 7), 5056);
}

// The blur cell by cell, in place, as the rule reads.
void ReferenceBlur() {
  const int w = msx, h = msy;
  for (int x = 1; x <= w + 1; x++) {
    Fog(x, 1) = Fog(x, 0);
    Fog(x, 254) = Fog(x, 255);
  }
  for (int y = 1; y <= h; y++) {
    Fog(1, y) = Fog(0, y);
    Fog(254, y) = Fog(255, y);
  }
  for (int y = 1; y <= h; y++)
    for (int x = 1; x <= w; x++)
      Fog(x, y) = static_cast<uint16_t>(((Fog(x, y - 1) + Fog(x, y + 1) + Fog(x + 1, y) + Fog(x - 1, y)) >> 2) & ~63);
}

TEST_F(FogTest, BlurOfSparseSightMatchesTheCellByCellRule) {
  // Seen patches among unseen ground: a lone cell past the map's last
  // column, lone cells, small values that blur to 0 at once, patches at the
  // map's edges and the border's columns and rows, values past full sight,
  // and once every cell at random up to the largest value; on maps whose
  // width is and is not a multiple of eight. By the vector rows where the
  // processor has them, and by the others.
  const bool vector = RlcVectorBlits;
  for (bool vectors : {false, vector}) {
    RlcVectorBlits = vectors;
    for (int side : {254, 61, 40, 9, 1}) {
      uint32_t seed = 12345;
      auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
      msx = msy = side;
      std::memset(FogMap, 0, sizeof FogMap);
      std::vector<uint16_t> expect;
      for (int step = 0; step < 40; step++) {
        if (step == 28)
          for (int i = 0; i < kMapCells; i++)
            FogMap[i] = next() % 3 == 0 ? 0xFFFF : static_cast<uint16_t>(next());
        if (step == 0)
          Fog(side + 1, side / 2 + 1) = 16383;  // seen past the map's last column only
        else if (step % 8 == 0)
          for (int k = 0; k < 30; k++) {
            const int x = static_cast<int>(next() % 256), y = static_cast<int>(next() % 256);
            const uint16_t values[] = {16383, 1, 63, 64, 0xFFFF, 0x0A0A, 5000};
            const uint16_t v = values[next() % 7];
            const int size = static_cast<int>(next() % 5);
            for (int dy = 0; dy < size; dy++)
              for (int dx = 0; dx < size; dx++)
                if (x + dx < 256 && y + dy < 256) Fog(x + dx, y + dy) = v;
          }
        if (step == 16) {
          for (int y = 0; y < 256; y++) Fog(0, y) = 16383;  // the left border seen
          Fog(side, side) = 16383;                          // the last cell
        }
        expect.assign(FogMap, FogMap + kMapCells);
        std::swap_ranges(expect.begin(), expect.end(), FogMap);
        ReferenceBlur();
        std::swap_ranges(expect.begin(), expect.end(), FogMap);
        DiffuseFog();
        for (int i = 0; i < kMapCells; i++)
          ASSERT_EQ(FogMap[i], expect[i]) << "side " << side << " step " << step << " cell " << i % 256 << ","
                                          << i / 256 << (vectors ? " by vectors" : "");
      }
    }
  }
  RlcVectorBlits = vector;
}

TEST_F(FogTest, FogLevelTable) {
  struct Case {
    int v, level;
  } cases[] = {
      {16383, 5}, {3096, 5}, {3095, 5}, {2132, 63}, {2131, 64}, {1610, 95},
      {1609, 96}, {596, 158}, {595, 158}, {0, 158},  {-100000, 158},
  };
  for (const Case& c : cases) EXPECT_EQ(FogLevel(c.v), c.level) << c.v;
  EXPECT_EQ(FogLevels[0], 5);
  EXPECT_EQ(FogLevels[2500], 158);
  EXPECT_EQ(FogLevels[2501], 158);
  EXPECT_EQ(FogLevels[8191], 158);
  EXPECT_EQ(FogLevels[1250], 5 + 76);
}

TEST_F(FogTest, ShadeFogTileClearAndBlack) {
  Image im(32, 32, 200);
  ShadeFogTile(0, 0, 63, 0, 5, 63);
  EXPECT_EQ(im.px, std::vector<uint8_t>(32 * 32, 200));
  ShadeFogTile(0, 0, 96, 158, 100, 96);
  EXPECT_EQ(im.px, std::vector<uint8_t>(32 * 32, 0));
}

TEST_F(FogTest, ShadeFogTileInterpolatesWithoutDither) {
  Image im(34, 33, 200);
  ShadeFogTile(1, 1, 60, 92, 60, 92);  // one level per pixel across
  for (int r = 0; r < 32; r++)
    for (int c = 0; c < 32; c++) ASSERT_EQ(im.At(1 + c, 1 + r), 60 + c) << c << "," << r;
  EXPECT_EQ(im.At(0, 0), 200);
  EXPECT_EQ(im.At(33, 32), 200);
  // Corners from outside the table read its first and last rows.
  ShadeFogTile(1, 1, -50, 100000, 1 << 30, 64);
  EXPECT_EQ(im.At(1, 1), 0);
  EXPECT_EQ(im.At(1, 32), 154);  // 159 * 31 / 32
}

TEST_F(FogTest, ShadedCellsFollowTheirCornersPixelByPixel) {
  // Tables whose rows each change every colour differently, over an image
  // of many colours: every pixel must take its own row and colour. The
  // second keeps the clear rows as they are and the darkest black, as the
  // kit's table does (the drawing leaves out those pixels' lookups); the
  // last two do so but for row 63 or row 96.
  enum Ends { kMixed, kPlain, kClearRowChanged, kDarkRowChanged };
  for (Ends ends : {kMixed, kPlain, kClearRowChanged, kDarkRowChanged}) {
    for (int r = 0; r < 160; r++)
      for (int p = 0; p < 256; p++) {
        uint8_t v = static_cast<uint8_t>(r * 7 + p * 3 + (r * p >> 5));
        if (ends != kMixed && r <= 63) v = static_cast<uint8_t>(p);
        if (ends != kMixed && r >= 96) v = 0;
        if (ends == kClearRowChanged && r == 63) v = static_cast<uint8_t>(p + 1);
        if (ends == kDarkRowChanged && r == 96) v = 1;
        DarkFog[r][p] = v;
      }
    struct Corners {
      int tl, tr, bl, br;
    } cases[] = {
        {70, 70, 70, 70},   {64, 64, 90, 90},   {90, 90, 64, 64},   {70, 80, 70, 80},   {63, 96, 96, 63},
        {5, 158, 158, 158}, {158, 5, 60, 120},  {64, 65, 65, 64},   {95, 95, 95, 96},   {0, 200, -5, 159},
        {100, 63, 100, 63}, {61, 62, 158, 160}, {80, 81, 120, 121}, {150, 20, 20, 150},
    };
    for (int shift : {5, 4}) {
      const int size = 1 << shift;
      for (const Corners& k : cases) {
        Image im(size + 2, size + 2, 0);
        for (size_t i = 0; i < im.px.size(); i++) im.px[i] = static_cast<uint8_t>(i * 37 + i / 7);
        const std::vector<uint8_t> before = im.px;
        if (shift == 5)
          ShadeFogTile(1, 1, k.tl, k.tr, k.bl, k.br);
        else
          ShadeFogTileHalf(1, 1, k.tl, k.tr, k.bl, k.br);
        auto level = [](int v) { return std::clamp(v, 0, 159) * 65536; };
        const bool clear = k.tl <= 63 && k.tr <= 63 && k.bl <= 63 && k.br <= 63;
        const bool black = k.tl >= 96 && k.tr >= 96 && k.bl >= 96 && k.br >= 96;
        for (int r = -1; r <= size; r++)
          for (int c = -1; c <= size; c++) {
            const size_t at = static_cast<size_t>(r + 1) * (size + 2) + (c + 1);
            int want = before[at];
            if (r >= 0 && c >= 0 && r < size && c < size && !clear) {
              // Down the left edge and along the row, in steps of whole
              // fractions of the corners' difference.
              const int rowStep = ((level(k.tr) - level(k.tl)) >> shift) +
                                  r * ((level(k.br) + level(k.tl) - level(k.tr) - level(k.bl)) >> (2 * shift));
              const int v = level(k.tl) + r * ((level(k.bl) - level(k.tl)) >> shift) + c * rowStep;
              want = black ? 0 : DarkFog[v >> 16][before[at]];
            }
            ASSERT_EQ(im.px[at], want) << "table " << ends << " size " << size << " corners " << k.tl << "," << k.tr
                                       << "," << k.bl << "," << k.br << " pixel " << c << "," << r;
          }
      }
    }
  }
}

TEST_F(FogTest, HalfViewLeavesFullSizeCellsAndShadesHalfOnes) {
  HalfView = 1;
  Image im(32, 32, 200);
  ShadeFogTile(0, 0, 158, 158, 158, 158);
  EXPECT_EQ(im.At(0, 0), 200);
  ShadeFogTileHalf(0, 0, 60, 92, 60, 92);  // two levels per pixel
  EXPECT_EQ(im.At(0, 0), 60);
  EXPECT_EQ(im.At(15, 15), 90);
  EXPECT_EQ(im.At(16, 0), 200);
}

TEST_F(FogTest, ShowFogTakesCornersFromTheCellAndItsUpperLeftNeighbours) {
  smapx = 8;
  smapy = 4;
  smaplx = smaply = 2;
  mapx = 5;
  mapy = 7;
  Image im(8 + 64, 4 + 64, 200);
  // Everything seen except cell (6, 8), the view's bottom-right cell.
  for (int y = 0; y <= 255; y++)
    for (int x = 0; x <= 255; x++) Fog(x, y) = 16383;
  Fog(6, 8) = 0;
  ShowFog();
  // Cell (6, 8) darkens towards its bottom-right corner: level 5 + 153 times
  // 31 * 31 / 1024.
  EXPECT_EQ(im.At(8 + 32, 4 + 32), 5);
  EXPECT_EQ(im.At(8 + 63, 4 + 63), 5 + 153 * 961 / 1024);
  EXPECT_EQ(im.At(8 + 48, 4 + 63), 5 + 153 * 16 * 31 / 1024);
  // The other three cells have all corners seen.
  EXPECT_EQ(im.At(8 + 31, 4 + 31), 200);
  EXPECT_EQ(im.At(8, 4 + 63), 200);
}

TEST_F(FogTest, ShowFogHalfUsesSixteenPixelCells) {
  smapx = smapy = 0;
  smaplx = smaply = 2;
  mapx = mapy = 1;
  Image im(32, 32, 200);
  for (int y = 0; y <= 255; y++)
    for (int x = 0; x <= 255; x++) Fog(x, y) = 0;
  HalfView = 1;
  ShowFogHalf();
  EXPECT_EQ(im.px, std::vector<uint8_t>(32 * 32, 0));
}

TEST_F(FogTest, RevealCellBounds) {
  struct Case {
    int x, y;
    bool revealed;
  } cases[] = {
      {1, 1, true},   {39, 39, true},  {40, 5, false},  {5, 40, false},
      {0, 5, false},  {5, 0, false},   {-1, 5, false},  {300, 300, false},
  };
  for (const Case& c : cases) {
    std::memset(FogMap, 0, sizeof FogMap);
    RevealCell(c.x, c.y);
    bool any = false;
    for (uint16_t v : FogMap) any |= v != 0;
    EXPECT_EQ(any, c.revealed) << c.x << "," << c.y;
    if (c.revealed) {
      EXPECT_EQ(Fog(c.x, c.y), 16383);
    }
  }
}

TEST_F(FogTest, MiniMapFogLooksAtTheTopLeftCellOfEachBlock) {
  msx = msy = 8;
  minix = 3;
  miniy = 2;
  Image im(10, 8, 77);
  for (int y = 1; y <= 8; y++)
    for (int x = 1; x <= 8; x++) Fog(x, y) = 513;
  Fog(1, 1) = 512;   // block (0, 0): black
  Fog(4, 4) = 0;     // bottom-right cell of block (1, 1): not looked at
  Fog(5, 3) = 100;   // top-left cell of block (2, 1): black
  MiniMapFog();
  EXPECT_EQ(im.At(3, 2), 0);
  EXPECT_EQ(im.At(4, 3), 77);
  EXPECT_EQ(im.At(5, 3), 0);
  int black = 0;
  for (uint8_t p : im.px) black += p == 0;
  EXPECT_EQ(black, 2);
}

// The data kit's tables, read by the game.
class GrdTablesTest : public harness::GameTest {};

TEST_F(GrdTablesTest, KitTablesLoadQuietlyAndDarken) {
  plat::ClearMessageBoxLog();
  LoadGrdTables();
  EXPECT_TRUE(plat::MessageBoxLog().empty());
  std::vector<uint8_t> palFile = harness::ReadFile(dir->File("darkw.pal"));
  ASSERT_EQ(palFile.size(), 768u);
  auto light = [&](int c) { return palFile[c * 3] * 3 + palFile[c * 3 + 1] * 6 + palFile[c * 3 + 2]; };
  for (int p = 0; p < 256; p++) {
    ASSERT_EQ(DarkB[0][p], p);
    for (int r = 0; r < 4; r++) ASSERT_EQ(DarkBShade[r][p], p);
    for (int r = 0; r <= 63; r++) ASSERT_EQ(DarkFog[r][p], p) << r;
  }
  // Deeper rows never lighten a colour.
  struct Table {
    const char* name;
    const uint8_t* rows;
    int count;
  } tables[] = {{"darkb", &DarkB[0][0], 32},
                {"darkw", &DarkW[0][0], 32},
                {"003xr", &Dark003xr[0][0], 32},
                {"003xr1", &Dark003xr1[0][0], 32},
                {"darkfog", &DarkFog[0][0], 160}};
  for (const Table& t : tables) {
    for (int p = 0; p < 256; p++) {
      ASSERT_EQ(t.rows[p], p) << t.name;
      for (int r = 1; r < t.count; r++)
        ASSERT_LE(light(t.rows[r * 256 + p]), light(t.rows[(r - 1) * 256 + p])) << t.name << " " << r << " " << p;
    }
  }
  // Terrain shaded at the flat ground's row is darker than in full light.
  EXPECT_LT(light(DarkB[1][40]), light(40));
  EXPECT_EQ(DarkFog[159][40], 0);
}

TEST_F(GrdTablesTest, MissingOrShortTableIsReportedByName) {
  const char* files[] = {"darkb.grd", "darkw.grd", "003xr.grd", "003xr1.grd", "darkfog.grd"};
  for (const char* name : files) {
    LoadGrdTables();
    const uint8_t keptB = DarkB[5][100], keptFog = DarkFog[100][100];
    std::filesystem::remove(dir->File(name));
    plat::ClearMessageBoxLog();
    LoadGrdTables();
    ASSERT_EQ(plat::MessageBoxLog().size(), 1u) << name;
    EXPECT_EQ(plat::MessageBoxLog()[0].text, std::string("Can't load ") + name);
    EXPECT_EQ(plat::MessageBoxLog()[0].caption, "Loading failed...");
    // A short file is as bad as none.
    harness::WriteFile(dir->File(name), std::vector<uint8_t>(1000, 9));
    plat::ClearMessageBoxLog();
    LoadGrdTables();
    ASSERT_EQ(plat::MessageBoxLog().size(), 1u) << name;
    EXPECT_EQ(plat::MessageBoxLog()[0].text, std::string("Can't load ") + name);
    EXPECT_EQ(DarkB[5][100], keptB);
    EXPECT_EQ(DarkFog[100][100], keptFog);
    harness::WriteFile(dir->File(name), harness::ReadFile(harness::DataPath() + "/" + name));
  }
}

}  // namespace
