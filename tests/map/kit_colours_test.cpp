// The kit's game palette as the player reads it: the colours the program
// draws its overlays with must be told apart from each other and from every
// terrain tile the kit draws, and the placement hatch must say what the help
// text says it says.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "map/mapfiles.h"
#include "map/minimap.h"
#include "tests/harness/harness.h"
#include "tools/datakit/palette.h"

namespace {

namespace pal = datakit::pal;

struct Rgb {
  int r, g, b;
};

double Distance(Rgb a, Rgb b) { return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b)); }

class KitColours : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    const std::vector<uint8_t> file = harness::ReadFile("darkw.pal");
    ASSERT_EQ(file.size(), 768u);
    for (int c = 0; c < 256; c++) colour[c] = {file[3 * c], file[3 * c + 1], file[3 * c + 2]};
    LoadTilePics();
    for (int t = 0; t < 256; t++) {
      long sum[3] = {};
      bool drawn = false;
      for (int p = 0; p < kTileBytes; p++) {
        const Rgb c = colour[TilePics[t][p]];
        sum[0] += c.r;
        sum[1] += c.g;
        sum[2] += c.b;
        drawn = drawn || TilePics[t][p] != 0;
      }
      if (!drawn) continue;
      tileMeans.push_back({static_cast<int>(sum[0] / kTileBytes), static_cast<int>(sum[1] / kTileBytes),
                           static_cast<int>(sum[2] / kTileBytes)});
      miniPixels.push_back(colour[TilePics[t][kMiniMapPixel]]);
    }
  }
  // The least distance from a colour to any of the others.
  static double Nearest(Rgb c, const std::vector<Rgb>& others) {
    double d = 1e9;
    for (const Rgb& o : others) d = std::min(d, Distance(c, o));
    return d;
  }
  Rgb colour[256] = {};
  std::vector<Rgb> tileMeans, miniPixels;
};

// Far enough apart to be told at a glance, a single pixel on the minimap
// included.
constexpr double kApart = 95;

TEST_F(KitColours, TheNationsDotsStandApartFromEachOtherAndFromTheTerrain) {
  ASSERT_GT(miniPixels.size(), 20u) << "the kit's tiles";
  for (int n = 0; n < 8; n++) {
    const Rgb dot = colour[NationDotColours[n]];
    EXPECT_GE(Nearest(dot, miniPixels), kApart) << "nation " << n << " on the terrain";
    EXPECT_GE(Distance(dot, colour[pal::kYellow]), kApart / 2) << "nation " << n << " and the view's rectangle";
    for (int m = 0; m < n; m++)
      EXPECT_GE(Distance(dot, colour[NationDotColours[m]]), kApart) << "nations " << m << " and " << n;
  }
}

TEST_F(KitColours, ThePlacementHatchShowsOnEveryTileAndReadsAsTheHelpSays) {
  ASSERT_GT(tileMeans.size(), 20u);
  const Rgb refused = colour[pal::kBlocked], allowed = colour[pal::kGreen];
  EXPECT_GE(Nearest(refused, tileMeans), kApart);
  EXPECT_GE(Nearest(allowed, tileMeans), kApart);
  EXPECT_GE(Distance(refused, allowed), kApart);
  // The help names the allowed hatch green and the refused one red.
  const std::vector<uint8_t> help = harness::ReadFile("help.txt");
  const std::string text(help.begin(), help.end());
  EXPECT_NE(text.find("Зелёная штриховка показывает, где здание может стоять, красная - где нет."), std::string::npos);
  EXPECT_GT(allowed.g, 2 * std::max(allowed.r, allowed.b)) << "green";
  EXPECT_GT(refused.r, 2 * std::max(refused.g, refused.b)) << "red";
}

TEST_F(KitColours, BarsStandApartFromTheFramesRoundThem) {
  // The info panel's life bar (the allowed hatch's colour) and progress bar
  // inside the cell frame; the map view's selection corners.
  const Rgb frame = colour[pal::kWhite];
  for (int bar : {int{pal::kGreen}, 250, 251}) EXPECT_GE(Distance(colour[bar], frame), kApart) << bar;
  EXPECT_GE(Distance(colour[pal::kGreen], colour[250]), kApart);
}

}  // namespace
