// The minimap picture, its dots and frame, and the placement hatching.
#include <gtest/gtest.h>

#include "engine/this_machine.h"
#include "map/minimap.h"
#include "tests/harness/mapview_fixture.h"
#include "units/create.h"

namespace {

class MiniMapTest : public viewfix::ViewTest {
 public:
  void SetUp() override {
    ViewTest::SetUp();
    minix = 20;
    miniy = 60;
  }
  // A map of w by h cells whose tile 1 shows colour 40 on the minimap.
  void Map(int w, int h) {
    unitfix::MakeMap(w, h);
    TilePics[0][kMiniMapPixel] = 40;
    MiniMapValid = 0;
  }
  Unit& Dot(int slot, int x, int y, int nation) {
    Unit& u = OpenSlot(slot);
    u.x = static_cast<uint8_t>(x);
    u.y = static_cast<uint8_t>(y);
    u.NNum = static_cast<uint8_t>(nation);
    return u;
  }
};

// Terrain covers msx/2 by msy/2 pixels, framed in colour 15 just outside it;
// the view rectangle is drawn in 14.
TEST_F(MiniMapTest, TerrainFillsHalfTheMapSizeInsideItsFrame) {
  struct Case {
    int w, h;
  };
  for (const Case c : {Case{96, 96}, Case{100, 30}, Case{99, 21}}) {
    Map(c.w, c.h);
    std::fill(image->px.begin(), image->px.end(), viewfix::kBack);
    mapx = mapy = 9;  // keep the view rectangle off the corners checked below
    DrawMiniMap();
    const int pw = c.w / 2, ph = c.h / 2;
    for (int y = 0; y < ph; y++)
      for (int x = 0; x < pw; x++) {
        const uint8_t p = At(minix + x, miniy + y);
        if (p != 14) {
          ASSERT_EQ(p, 40) << c.w << "x" << c.h << " at " << x << "," << y;
        }
      }
    // The frame: one pixel outside the picture on all four sides.
    for (int x = minix - 1; x <= minix + pw; x++) {
      EXPECT_EQ(At(x, miniy - 1), 15) << c.w;
      EXPECT_EQ(At(x, miniy + ph), 15) << c.w;
    }
    for (int y = miniy - 1; y <= miniy + ph; y++) {
      EXPECT_EQ(At(minix - 1, y), 15) << c.w;
      EXPECT_EQ(At(minix + pw, y), 15) << c.w;
    }
    EXPECT_EQ(At(minix + pw + 1, miniy), viewfix::kBack) << c.w;
    EXPECT_EQ(At(minix, miniy + ph + 1), viewfix::kBack) << c.w;
    // The view rectangle's top-left corner.
    EXPECT_EQ(At(minix + mapx / 2, miniy + mapy / 2), 14) << c.w;
  }
}

TEST_F(MiniMapTest, UnitDotsTakeTheirNationsColourAndTheLaterSlotWins) {
  Map(40, 40);
  mapx = mapy = 20;
  Dot(3, 5, 7, 2);
  Dot(9, 6, 8, 7);   // the same 2x2 block as slot 3, later slot
  Dot(4, 11, 11, 0);
  Dot(2, 12, 12, 5);  // same block as slot 4, earlier slot
  DrawMiniMap();
  EXPECT_EQ(At(minix + 2, miniy + 3), 173);  // nation 7
  EXPECT_EQ(At(minix + 5, miniy + 5), NationDotColours[0]);
  EXPECT_EQ(At(minix + 1, miniy + 1), 40);
}

TEST_F(MiniMapTest, FogBlacksOutUnseenBlocksDotsIncluded) {
  Map(40, 40);
  mapx = mapy = 20;
  Dot(0, 3, 3, 1);
  Dot(1, 9, 9, 1);
  std::fill(FogMap, FogMap + kMapCells, 0);
  for (int y = 7; y <= 12; y++)
    for (int x = 7; x <= 12; x++) FogMap[y * kMapSide + x] = 16383;
  FogOn = 1;
  DrawMiniMap();
  EXPECT_EQ(At(minix + 1, miniy + 1), 0);
  EXPECT_EQ(At(minix + 4, miniy + 4), NationDotColours[1]);
}

TEST_F(MiniMapTest, TheEditorShowsTheLocalStartAsACrossClippedToTheMiniMap) {
  Map(40, 40);
  mapx = mapy = 20;
  EditorMode = 1;
  LocalNation = 3;
  StartPos[3] = {10, 0};  // the cross's top arm would stand above the minimap
  DrawMiniMap();
  const int sx = minix + 5, sy = miniy;
  for (int d = -2; d <= 2; d++) EXPECT_EQ(At(sx + d, sy), 255) << d;
  EXPECT_EQ(At(sx, sy + 2), 255);
  EXPECT_EQ(At(sx, sy - 1), 15);  // the frame, not the arm
  EXPECT_EQ(At(sx, sy - 2), viewfix::kBack);
  EditorMode = 0;
}

TEST_F(MiniMapTest, HatchingMarksEvenPixelsOfCellsInsideTheViewOnly) {
  struct Case {
    const char* what;
    void (*hatch)(int, int);
    int x, y, cell;
    uint8_t colour;
  };
  const Case cases[] = {
      {"refused", HatchCell, 2, 3, 32, 10},
      {"allowed", HatchCellOk, 1, 1, 32, 255},
      {"half refused", HatchCellHalf, 4, 2, 16, 10},
      {"half allowed", HatchCellOkHalf, 8, 5, 16, 255},
  };
  for (const Case& c : cases) {
    std::fill(image->px.begin(), image->px.end(), viewfix::kBack);
    c.hatch(c.x, c.y);
    const int px = smapx + c.cell * (c.x - mapx), py = smapy + c.cell * (c.y - mapy);
    int dots = 0;
    for (int y = 0; y < viewfix::kH; y++)
      for (int x = 0; x < viewfix::kW; x++)
        if (At(x, y) == c.colour) {
          dots++;
          EXPECT_TRUE(x >= px && x < px + c.cell && y >= py && y < py + c.cell && (x - px) % 2 == 0 &&
                      (y - py) % 2 == 0)
              << c.what << " at " << x << "," << y;
        }
    EXPECT_EQ(dots, c.cell * c.cell / 4) << c.what;
  }
  // One column right of the view, one row below it, left of it: nothing.
  std::fill(image->px.begin(), image->px.end(), viewfix::kBack);
  HatchCell(mapx + smaplx, mapy);
  HatchCellOk(mapx, mapy + smaply);
  HatchAreaOk(mapx - 1, mapy, 1, 1);
  for (uint8_t p : image->px) ASSERT_EQ(p, viewfix::kBack);
  // An area reaching past the view hatches only its cells inside.
  HatchArea(mapx + smaplx - 1, mapy, 3, 2);
  int dots = 0;
  for (uint8_t p : image->px) dots += p == 10;
  EXPECT_EQ(dots, 2 * 16 * 16);
}

}  // namespace
