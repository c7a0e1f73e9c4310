// The map view leaves out the sprites the fog's black will cover: scenes of
// units, flyers with their shadows and projectiles strewn over the edges of
// black fog, drawn with and without leaving them out, must give the same
// frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "airsea/flyers.h"
#include "airsea/shots.h"
#include "airsea/weapons.h"
#include "engine/rlc_draw.h"
#include "engine/tick.h"
#include "map/fog_cover_draw.h"
#include "map/fog_draw.h"
#include "tests/harness/mapview_fixture.h"
#include "units/nation.h"

namespace {

using viewfix::Box;

class FogCover : public viewfix::ViewTest {
 protected:
  const std::vector<Box> boxes = {{8, 8, 201}, {20, 12, 202}, {40, 30, 203}, {70, 50, 204}, {6, 4, 205}, {33, 17, 206}};
  uint32_t seed = 1;
  int Next(int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  }

  void SetUp() override {
    viewfix::ViewTest::SetUp();
    BuildFogLevels();
    // The kit's fog table: clear rows leave colours, the darkest make black.
    for (int r = 0; r < 160; r++)
      for (int p = 0; p < 256; p++) DarkFog[r][p] = r >= 96 ? 0 : static_cast<uint8_t>(r < 64 ? p : p / 2);
    for (int p = 0; p < 256; p++) {
      DarkB[8][p] = static_cast<uint8_t>(p / 3);  // the shadows
      Dark003xr[16][p] = static_cast<uint8_t>(p ^ 0x55);
      for (int r = 0; r < 32; r++) DarkW[r][p] = static_cast<uint8_t>(p + 7 * r);
    }
    MonSprites[0] = Own(viewfix::MakeSet(boxes));
    MonSpritesHalf[0] = Own(viewfix::MakeSet(boxes));
    // Projectiles: facing f shows sprite f.
    viewfix::SetWeaponFrames(5, -3);
    FogOn = 1;
  }
  void TearDown() override {
    ClearShotPool();
    ClearFlyGrid();
    MonSpritesHalf[0] = nullptr;
    viewfix::ViewTest::TearDown();
  }

  // The view's first cell: things are strewn from the cell up and left of
  // it on, over about 20 by 16 cells.
  int ox = 1, oy = 1;
  // A cell from `from` on, at most `spread` further, on the map.
  int On(int from, int spread) { return std::min(from + Next(spread), msx); }

  // Seen patches, lone lit cells and cells just lit enough on black ground,
  // so that the fade lights black cells and darkens lit ones at the edges.
  void StrewFog() {
    std::fill(FogMap, FogMap + kMapCells, 0);
    const uint16_t values[] = {16383, 16383, 5000, 3000, 2200, 1700, 1609, 1400};
    for (int k = 0; k < 6; k++) {
      const int x = ox - 1 + Next(22), y = oy - 1 + Next(16), size = 1 + Next(4);
      const uint16_t v = values[Next(8)];
      for (int dy = 0; dy < size; dy++)
        for (int dx = 0; dx < size; dx++)
          if (x + dx < kMapSide && y + dy < kMapSide) FogMap[(y + dy) * kMapSide + x + dx] = v;
    }
    // The layers' outer ring, which the fade copies onto the map's first
    // and last rows and columns.
    if (Next(3) == 0)
      for (int i = 0; i < kMapSide; i++)
        FogMap[i] = FogMap[255 * kMapSide + i] = FogMap[i * kMapSide] = FogMap[i * kMapSide + 255] = 16383;
  }

  void StrewObjects() {
    int slot = 1;
    for (int k = 0; k < 30; k++) {
      Unit& u = Place(slot++, On(ox - 1, 12), On(oy, 8), Next(6));
      u.SubX = static_cast<int8_t>(Next(33) - 16);
      u.SubY = static_cast<int8_t>(Next(33) - 16);
      u.Mirrored = Next(2) == 1;
    }
    for (int k = 0; k < 20; k++) {
      Unit& u = Place(slot++, ox, oy, Next(6));
      UnitMap[u.y * kMapSide + u.x] = kNoUnit;
      u.Layer = 2;
      u.FineX = 512 * On(ox, 11) + Next(512);
      u.FineY = 512 * On(oy, 8) + Next(512);
      u.Altitude = Next(90);
      u.Mirrored = Next(2) == 1;
      FlyCell& c = FlyGrid[FlyBlockY(u.FineY) * kFlyGridSide + FlyBlockX(u.FineX)];
      for (uint16_t& e : c.Units)
        if (e == kNoUnit) {
          e = u.OID;
          c.Count++;
          break;
        }
    }
    ClearShotPool();
    const uint8_t modes[] = {0, kDrawBlended, kDrawTinted};
    for (int k = 0; k < 30; k++) {
      Shot& s = Shots[TakeShotSlot()];
      s.PosX = (32 * ox + 8 + Next(300)) << 10;
      s.PosY = (32 * oy + 8 + Next(220)) << 10;
      s.VelX = (Next(9) - 4) << 10;
      s.VelY = (Next(9) - 4) << 10;
      s.Facing = static_cast<uint8_t>(Next(8));
      s.FrameList = static_cast<uint32_t>((s.Facing >= 5 ? 8 - s.Facing : s.Facing) * DirEntrySize);
      s.FrameCount = s.Frames = 1;
      s.TargetX = s.TargetY = 255;
      s.MaxTravel = 60000;
      s.DrawMode = modes[Next(3)];
    }
  }

  struct Drawn {
    std::vector<uint8_t> first, again;  // after a tick, then a redraw in the same frame
    int calls;                          // DrawRlc calls, which pump the messages
  };
  // The scene drawn from the same start, the projectiles' step drawing
  // them in the first frame and the view in the second.
  Drawn Draw(bool leaveOut) {
    const std::vector<uint16_t> fog(FogMap, FogMap + kMapCells);
    const std::vector<Shot> shots(Shots, Shots + kShotSlots);
    const std::vector<uint8_t> used(ShotUsed, ShotUsed + kShotSlots);
    const std::vector<uint16_t> cells(ShotCells, ShotCells + kShotSlots);
    FogCoverOn = leaveOut;
    std::fill(image->px.begin(), image->px.end(), viewfix::kBack);
    RlcDrawCount = 0;
    GameTickNo++;
    TickStart += 20;
    Drawn d;
    DrawMapView();
    d.first = image->px;
    DrawMapView();
    d.again = image->px;
    d.calls = RlcDrawCount;
    std::copy(fog.begin(), fog.end(), FogMap);
    std::copy(shots.begin(), shots.end(), Shots);
    std::copy(used.begin(), used.end(), ShotUsed);
    std::copy(cells.begin(), cells.end(), ShotCells);
    FogCoverOn = 1;
    return d;
  }
};

TEST_F(FogCover, ScenesAtTheEdgeOfBlackFogDrawAsWhenEverySpriteIsDrawn) {
  struct Case {
    const char* name;
    bool half;
    int side;     // of the map, the view at its bottom right when not 20
    int keptRow;  // a dark row that keeps two colours apart, or -1
    bool leftOut;
    bool loaded = false;  // the sets read from a file, as the game has them,
                          // each box between empty rows above and below
  };
  const Case cases[] = {
      {"full view", false, 20, -1, true},
      {"half view", true, 20, -1, true},
      {"full view, loaded sets", false, 20, -1, true, true},
      {"half view, loaded sets", true, 20, -1, true, true},
      {"the largest map's last cells", false, 254, -1, true},
      {"the largest map's last cells, half view", true, 254, -1, true},
      {"a dark row keeps colours apart", false, 20, 130, false},
      {"the darkest row keeps colours apart", true, 20, 159, false},
  };
  RlcSet* const made = MonSprites[0];
  RlcSet* const madeHalf = MonSpritesHalf[0];
  for (const Case& c : cases) {
    RlcSet* loaded = nullptr;
    if (c.loaded) {
      harness::WriteFile("boxes.rlc", viewfix::SetFile(boxes, 9));
      ASSERT_TRUE(LoadRlc("boxes.rlc", loaded));
      MonSprites[0] = MonSpritesHalf[0] = loaded;
    }
    unitfix::MakeMap(c.side, c.side);
    ResetRelief();
    HalfView = c.half;
    CellShift = c.half ? 4 : 5;
    smaplx = c.half ? 2 * viewfix::kCols : viewfix::kCols;
    smaply = c.half ? 2 * viewfix::kRows : viewfix::kRows;
    if (c.keptRow >= 0) DarkFog[c.keptRow][201] = 1;
    int leftOut = 0;
    for (int scene = 0; scene < 40; scene++) {
      seed = 7u + static_cast<uint32_t>(scene);
      unitfix::ResetUnits();
      ClearFlyGrid();
      // Frames k = 0..5: sprite k with its offset, some reaching out of their cell.
      SetFrames({{0, 0, 0, 0}, {0, -8, -20, 1}, {0, 4, -10, 2}, {0, -20, -30, 3}, {0, 10, 5, 4}, {0, 30, 25, 5}});
      ox = c.side == 20 ? 1 + Next(3) : c.side - smaplx + 1 - Next(2);
      oy = c.side == 20 ? 1 + Next(3) : c.side - smaply + 1 - Next(2);
      StrewFog();
      StrewObjects();
      mapx = ox;
      mapy = oy;
      const Drawn all = Draw(false);
      const int before = FogCoveredSprites;
      const Drawn some = Draw(true);
      leftOut += FogCoveredSprites - before;
      const std::string at = std::string(c.name) + ", scene " + std::to_string(scene);
      EXPECT_TRUE(some.first == all.first) << at << ", after a tick";
      EXPECT_TRUE(some.again == all.again) << at << ", redrawn";
      EXPECT_EQ(some.calls, all.calls) << at;
    }
    if (c.leftOut)
      EXPECT_GT(leftOut, 100) << c.name << ": the scenes show sprites under black";
    else
      EXPECT_EQ(leftOut, 0) << c.name;
    if (c.keptRow >= 0) DarkFog[c.keptRow][201] = 0;
    if (loaded) FreeRlc(loaded);
    MonSprites[0] = made;
    MonSpritesHalf[0] = madeHalf;
  }
}

// The bound on the fade that decides the cover is taken by the wide
// registers where the processor has them: it must mark the blocks the
// scalar rows mark, at the map's edges and away from them, in both views.
TEST_F(FogCover, TheVectorRowsMarkTheBlocksTheScalarRowsMark) {
  const bool vector = RlcVectorBlits;
  int covered = 0;
  for (bool half : {false, true})
    for (int side : {20, 61, 254}) {
      unitfix::MakeMap(side, side);
      HalfView = half;
      CellShift = half ? 4 : 5;
      smaplx = half ? 2 * viewfix::kCols : viewfix::kCols;
      smaply = half ? 2 * viewfix::kRows : viewfix::kRows;
      const int cell = half ? 16 : 32;
      for (int scene = 0; scene < 30; scene++) {
        seed = 100u + static_cast<uint32_t>(scene);
        // From the map's first cells to its last.
        ox = std::clamp(1 + Next(side), 1, std::max(1, side - smaplx + 1));
        oy = std::clamp(1 + Next(side), 1, std::max(1, side - smaply + 1));
        if (scene % 3 == 0) ox = oy = 1;
        StrewFog();
        mapx = ox;
        mapy = oy;
        SetClipWindow(smapx, smapy, cell * smaplx, cell * smaply, ImagePitch);
        std::vector<uint8_t> marks[2];
        for (int v = 0; v < 2; v++) {
          RlcVectorBlits = v == 1 && vector;
          MarkFogCover(half);
          for (int y = smapy - 8; y < smapy + cell * smaply; y += 8)
            for (int x = smapx - 8; x < smapx + cell * smaplx; x += 8)
              for (int index = 0; index < static_cast<int>(boxes.size()); index++)
                marks[v].push_back(LeftOutUnderFog(x, y, MonSprites[0], index));
          ForgetFogCover();
        }
        RlcVectorBlits = vector;
        const std::string at = std::string(half ? "half" : "full") + " view, side " + std::to_string(side) +
                               ", scene " + std::to_string(scene);
        EXPECT_TRUE(marks[0] == marks[1]) << at;
        covered += static_cast<int>(std::count(marks[0].begin(), marks[0].end(), 1));
      }
    }
  EXPECT_GT(covered, 1000) << "the scenes have sprites under black";
}

}  // namespace
