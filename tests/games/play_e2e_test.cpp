// A player's first minute, end to end and headless: the program starts up
// as the shell starts it, a game is laid out on a map of the data kit, and
// the real frames run with scripted mouse input. Three soldiers are
// selected with the rubber band and sent across the map by a right click;
// the screen is read back all along and written as a PNG at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "airsea/shots.h"
#include "airsea/weapons.h"
#include "commands/cmdbuf.h"
#include "commands/selection.h"
#include "descriptions/monster_type.h"
#include "engine/hotzones.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "map/fog.h"
#include "map/fog_draw.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "map/mapview.h"
#include "map/relief_draw.h"
#include "map/terrain_paint.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"
#include "tests/harness/play_fixture.h"
#include "tools/datakit/types.h"
#include "ui/cmdpanel.h"
#include "ui/loops.h"
#include "ui/mapmouse.h"
#include "ui/cmdpanel.h"
#include "units/building.h"
#include "units/combat.h"
#include "units/create.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/orders.h"
#include "units/production.h"
#include "units/unit.h"
#include "units/walls.h"

namespace {

using namespace plat::headless;

using play::PlayTest;

// How many pixels of the w x h image rectangle at (x, y) pass.
template <typename F>
int CountPixels(int x, int y, int w, int h, F pass) {
  int n = 0;
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++) n += pass(PlayTest::Px(i, j)) ? 1 : 0;
  return n;
}
int MapViewPixels(uint8_t colour) {
  return CountPixels(smapx, smapy, 32 * smaplx, 32 * smaply, [=](uint8_t c) { return c == colour; });
}

// The fog's darkness at the four corners of cell (x, y), as its layer
// shades them: 63 or less is clear sight, 96 or more black.
int FogCorner(int x, int y) { return FogLevel(x >= 0 && y >= 0 ? FogMap[y * kMapSide + x] : 0); }
int FogClearest(int x, int y) {
  return std::min({FogCorner(x - 1, y - 1), FogCorner(x, y - 1), FogCorner(x - 1, y), FogCorner(x, y)});
}
int FogDarkest(int x, int y) {
  return std::max({FogCorner(x - 1, y - 1), FogCorner(x, y - 1), FogCorner(x - 1, y), FogCorner(x, y)});
}

bool NationColour(uint8_t c) { return c >= 176 && c < 180; }

// The pixels of nation 0's colours inside a unit's box on the screen, and
// their centre relative to the box.
struct FigureInBox {
  int pixels = 0, cx = -1, cy = -1;
};
FigureInBox Figure(const Unit& u) {
  int left = 0, top = 0, size = 0;
  GetUnitRect(u, left, top, size);
  const int l = left + smapx - 32 * mapx, t = top + smapy - 32 * mapy;
  FigureInBox f;
  int sx = 0, sy = 0;
  for (int j = 0; j < size; j++)
    for (int i = 0; i < size; i++)
      if (NationColour(PlayTest::Px(l + i, t + j))) {
        sx += i;
        sy += j;
        f.pixels++;
      }
  if (f.pixels) {
    f.cx = sx / f.pixels;
    f.cy = sy / f.pixels;
  }
  return f;
}

constexpr uint8_t kBand = 254, kSelFrame = 251;

// The view from the map's left edge at row 41 with the mouse resting in
// it, and the game loop's first full redraw.
void ViewFromRow41(PlayTest& t) {
  Post(MouseMove(600, 400));
  PumpMessages();
  mapx = 1;
  mapy = 41;
  t.FirstFrame();
}

TEST_F(PlayTest, BandSelectThreeSoldiersAndSendThemAcrossTheMap) {
  StartGame("plains96.kv");
  using datakit::types::kFootman;
  const int cells[3][2] = {{4, 52}, {5, 52}, {4, 53}};
  uint16_t oid[3];
  for (int k = 0; k < 3; k++) {
    ASSERT_EQ(CreateUnit(Nations[LocalNation], cells[k][0], cells[k][1], kFootman), 1) << k;
    oid[k] = NewUnitID;
  }
  auto unit = [&](int k) -> Unit& { return *UnitTable[oid[k]]; };

  // The mouse rests in the middle of the screen (at the edge it would
  // scroll the view); the view shows the soldiers and the open field east.
  ViewFromRow41(*this);
  ASSERT_EQ((std::vector<int>{smapx, smapy, smaplx, smaply}), (std::vector<int>{160, 0, 27, 24}));
  for (int f = 0; f < 3; f++) Frame();  // the soldiers look round

  // The band: pressed above and left of the three, dragged past them in
  // four moves, released. The selection follows the band in every frame:
  // the first move reaches no one, the second the first soldier's corner,
  // the third all three.
  const int x0 = ScreenX(3) - 8, y0 = ScreenY(51) - 8, x1 = ScreenX(5) + 12, y1 = ScreenY(53) + 12;
  Post(MouseMove(x0, y0));
  Frame();
  Post(LeftDown(x0, y0));
  Frame();
  const int selected[4] = {0, 1, 3, 3};
  for (int step = 1; step <= 4; step++) {
    const int x = x0 + (x1 - x0) * step / 4, y = y0 + (y1 - y0) * step / 4;
    Post(MouseMove(x, y, plat::MK_LBUTTON));
    Frame();
    EXPECT_EQ(SelCount[LocalNation], selected[step - 1]) << step;
    // The band's frame, from the press to the mouse, is on the screen (the
    // cursor covers the mouse's own pixel and those right of it and below).
    for (auto [px, py] : {std::pair{x0, y0}, {x - 1, y}, {(x0 + x) / 2, y0}, {x0, (y0 + y) / 2}, {x, (y0 + y) / 2}})
      EXPECT_EQ(Px(px, py), kBand) << step << " at " << px << "," << py;
  }
  Post(LeftUp(x1, y1));
  Frame();
  Frame();
  EXPECT_EQ(MapViewPixels(kBand), 0) << "the band is still drawn after the release";
  EXPECT_EQ(SelCount[LocalNation], 3);
  for (int k = 0; k < 3; k++) EXPECT_TRUE(unit(k).Selected) << k;
  ASSERT_FALSE(HasFailure());

  // A right click on a free cell on the far side of the view.
  const int tx = 22, ty = 47;
  ASSERT_TRUE(GroundFree(tx, ty, 1));
  Post(MouseMove(ScreenX(tx), ScreenY(ty)));
  Frame();
  Post(RightDown(ScreenX(tx), ScreenY(ty)));
  Post(RightUp(ScreenX(tx), ScreenY(ty)));
  // Arrived: the formation has spread them on the target and next to it,
  // standing with no order left.
  auto arrived = [&] {
    for (int k = 0; k < 3; k++)
      if (unit(k).CellDistance(tx, ty) > 1 || unit(k).LocalOrder != kNoOrder || unit(k).SubX || unit(k).SubY)
        return false;
    return true;
  };
  // On the way each soldier's picture keeps to its box: the selection
  // frame stays round the figure while it walks.
  int frames = 0, strays = 0;
  for (; frames < 400 && (frames < 2 || !arrived()); frames++) {
    Frame();
    for (int k = 0; k < 3; k++) {
      const FigureInBox f = Figure(unit(k));
      if (f.pixels < 60 || std::abs(f.cx - 16) > 4 || std::abs(f.cy - 16) > 4) {
        if (strays++ < 5)
          ADD_FAILURE() << "frame " << frames << " soldier " << k << " (animation frame " << int(unit(k).AnimFrame)
                        << "): " << f.pixels << " pixels in its box, centred at " << f.cx << "," << f.cy;
      }
    }
  }
  EXPECT_EQ(strays, 0);
  ASSERT_TRUE(arrived()) << "after " << frames << " frames";
  // The cursor goes to the panels, off the cells looked at below.
  Post(MouseMove(80, 400));
  for (int f = 0; f < 4; f++) Frame();
  EXPECT_EQ(mapx, 1);  // no edge scroll on the way
  EXPECT_EQ(mapy, 41);

  // The screen as the last frame drew it. Terrain: every cell in clear
  // sight shows its shaded tile (cells with a soldier aside); cells never
  // seen are black under the fog.
  int clear = 0, dark = 0;
  for (int y = mapy; y < mapy + smaply; y++)
    for (int x = mapx; x < mapx + smaplx; x++) {
      const int sx = smapx + 32 * (x - mapx), sy = smapy + 32 * (y - mapy);
      if (FogDarkest(x, y) <= 63 && UnitMap[y * kMapSide + x] == kNoUnit &&
          UnitMap[(y + 1) * kMapSide + x] == kNoUnit) {
        const uint8_t* tile = LitTile(x, y);
        int differ = 0, drawn = 0;
        for (int j = 0; j < 32; j++)
          for (int i = 0; i < 32; i++) {
            differ += Px(sx + i, sy + j) != tile[32 * j + i];
            drawn += tile[32 * j + i] != 0;
          }
        EXPECT_EQ(differ, 0) << "cell " << x << "," << y;
        EXPECT_EQ(drawn, 1024) << "cell " << x << "," << y;
        clear++;
      } else if (FogClearest(x, y) >= 96) {
        EXPECT_EQ(CountPixels(sx, sy, 32, 32, [](uint8_t c) { return c != 0; }), 0) << "cell " << x << "," << y;
        dark++;
      }
    }
  EXPECT_GT(clear, 100);
  EXPECT_GT(dark, 100);

  // Each soldier is drawn on its cell in its nation's colours, inside the
  // corners of its selection frame.
  for (int k = 0; k < 3; k++) {
    const Unit& u = unit(k);
    const int sx = smapx + 32 * (u.x - mapx), sy = smapy + 32 * (u.y - mapy);
    EXPECT_GT(CountPixels(sx, sy, 32, 32, NationColour), 60) << k;
    int left = 0, top = 0, size = 0;
    GetUnitRect(u, left, top, size);
    const int l = left + smapx - 32 * mapx, t = top + smapy - 32 * mapy, r = l + size - 1, b = t + size - 1;
    EXPECT_EQ((std::pair{l, t}), (std::pair{sx, sy})) << k;
    for (auto [px, py] : {std::pair{l, t}, {l + 2, t}, {l, t + 2}, {r, t}, {r - 2, t}, {r, t + 2}, {l, b}, {l + 2, b},
                          {l, b - 2}, {r, b}, {r - 2, b}, {r, b - 2}})
      EXPECT_EQ(Px(px, py), kSelFrame) << k << " at " << px << "," << py;
  }
  // Three frames of four corners of five pixels each, and nothing else in
  // that colour.
  EXPECT_EQ(MapViewPixels(kSelFrame), 3 * 4 * 5);

  // The whole image to the display, as a full redraw copies it, and the
  // screen kept as the test's picture.
  CopyToScreen();
  const std::vector<uint8_t> shown = plat::DisplaySnapshot();
  ASSERT_EQ(shown.size(), static_cast<size_t>(ScreenWidth) * ScreenHeight);
  int differ = 0;
  for (int y = 0; y < ScreenHeight; y++)
    for (int x = 0; x < ScreenWidth; x++) differ += shown[static_cast<size_t>(y) * ScreenWidth + x] != Px(x, y);
  EXPECT_EQ(differ, 0);
  const std::filesystem::path out = std::filesystem::path(GAME_FAIL_PNG_DIR).parent_path() / "test-artifacts";
  std::filesystem::create_directories(out);
  EXPECT_TRUE(harness::WriteScreenPng((out / "play_e2e.png").string()));

  // A click without moving, pressed and released between two frames, picks
  // one soldier: the other two lose their frames.
  const Unit& picked = unit(2);
  Post(MouseMove(ScreenX(picked.x), ScreenY(picked.y)));
  Frame();
  Post(LeftDown(ScreenX(picked.x), ScreenY(picked.y)));
  Post(LeftUp(ScreenX(picked.x), ScreenY(picked.y)));
  Frame();
  EXPECT_EQ(SelCount[LocalNation], 1);
  for (int k = 0; k < 3; k++) EXPECT_EQ(unit(k).Selected, k == 2) << k;
  Frame();
  EXPECT_EQ(MapViewPixels(kSelFrame), 4 * 5);
  EXPECT_EQ(Px(smapx + 32 * (picked.x - mapx), smapy + 32 * (picked.y - mapy)), kSelFrame);
  EXPECT_EQ(lp, 0);  // the click was seen once
  EXPECT_TRUE(plat::MessageBoxLog().empty());
  EXPECT_EQ(plat::AssertCount(), 0);
}

int CmdButtonX(int cell) { return CmdGridX + (cell % CmdGridCols) * PanelCellW + PanelCellW / 2; }
int CmdButtonY(int cell) { return CmdGridY + (cell / CmdGridCols) * PanelCellH + PanelCellH / 2; }
// The left handler of the command panel's button at a cell, as last built.
void (*CmdPanelButton(int cell))(int) {
  for (const HotZone& z : HotZones)
    if (z.used && z.x1 <= CmdButtonX(cell) && CmdButtonX(cell) <= z.x2 && z.y1 <= CmdButtonY(cell) &&
        CmdButtonY(cell) <= z.y2)
      return z.left;
  return nullptr;
}
// A worker picked with a click builds a farm chosen on the command panel and
// placed with the mouse; a barracks then trains a fighter chosen on its
// panel, who walks to its rally point.
TEST_F(PlayTest, AWorkerBuildsAFarmAndABarracksTrainsAFighter) {
  StartGame("plains96.kv");
  using namespace datakit::types;
  Nation& n = Nations[LocalNation];
  // The kit's worker builds the farm and the barracks; the barracks trains
  // fighters.
  ASSERT_TRUE(n.Mon[kWorker]->BuildFlags & MonsterType::BF_CANBUILD);
  const auto produces = [&](int building, int type) {
    const std::vector<uint16_t>& l = n.ProduceList[building];
    return std::find(l.begin(), l.end(), type) != l.end();
  };
  ASSERT_TRUE(produces(kWorker, kFarm) && produces(kWorker, kBarracks) && produces(kBarracks, kFootman));
  ResStock[LocalNation][1] = ResStock[LocalNation][2] = 5000;
  // A click at a screen point, pressed and released between two frames.
  const auto clickAt = [&](int x, int y) {
    Post(MouseMove(x, y));
    Frame();
    Post(LeftDown(x, y));
    Post(LeftUp(x, y));
    Frame();
  };
  ASSERT_EQ(CreateUnit(n, 5, 50, kWorker), 1);
  Unit& worker = *UnitTable[NewUnitID];
  const int fx = 6, fy = 47;  // in the worker's sight: a site in the fog is refused
  ASSERT_TRUE(CanPlace(n, kFarm, fx, fy));

  ViewFromRow41(*this);
  for (int f = 0; f < 3; f++) Frame();
  // The worker picked with a click.
  clickAt(ScreenX(worker.x), ScreenY(worker.y));
  ASSERT_EQ(SelCount[LocalNation], 1);
  // The build menu opened on the command panel (built from the selection
  // at the start of the next frame), and its farm button.
  Frame();
  EXPECT_EQ(CmdPanelButton(5), SubmenuClick);
  clickAt(CmdButtonX(5), CmdButtonY(5));
  ASSERT_NE(OpenSubmenu, -1);
  Frame();
  ASSERT_EQ(CmdPanelButton(0), ProduceIconClick);
  clickAt(CmdButtonX(0), CmdButtonY(0));
  ASSERT_EQ(BuildMode, 1);
  EXPECT_EQ(BuildType, kFarm);
  EXPECT_EQ(std::pair(BuildSizeX, BuildSizeY), std::pair(2, 2));
  EXPECT_EQ(CmdLen, 0) << "the button only arms the placement";
  // The farm placed by a click on the map, which leaves the mode.
  Post(MouseMove(ScreenX(fx), ScreenY(fy)));
  Frame();
  Post(LeftDown(ScreenX(fx), ScreenY(fy)));
  Post(LeftUp(ScreenX(fx), ScreenY(fy)));
  Frame();
  const uint16_t farmId = UnitMap[fy * kMapSide + fx];
  ASSERT_NE(farmId, kNoUnit);
  Unit& farm = *UnitTable[farmId];
  EXPECT_EQ(ResStock[LocalNation][1], 5000 - 500);
  EXPECT_EQ(ResStock[LocalNation][2], 5000 - 250);
  ASSERT_EQ(worker.LocalOrder != kNoOrder ? OrderAt(worker.LocalOrder).OrderType : 0, OT_BuildOrRepair);

  // Each step adds one stage and its share of the life; Ready and the farm
  // count come with the last step only.
  const int total = farm.BuildTotal;
  ASSERT_EQ(total, n.Mon[kFarm]->BuildTime);
  int lastDone = farm.BuildDone, frames = 0;
  bool inOrder = true, pictured = false;
  for (; frames < 3000 && !farm.Ready; frames++) {
    Frame();
    if (farm.BuildDone != lastDone) {
      inOrder = inOrder && farm.BuildDone == lastDone + 1 && farm.Life == farm.BuildDone * farm.MaxLife / total &&
                (farm.Ready == (farm.BuildDone == total)) && n.NFarms == (farm.Ready ? 1 : 0);
      lastDone = farm.BuildDone;
    }
    if (!pictured && farm.BuildDone == total / 2) {
      CopyToScreen();
      const std::filesystem::path out = std::filesystem::path(GAME_FAIL_PNG_DIR).parent_path() / "test-artifacts";
      std::filesystem::create_directories(out);
      EXPECT_TRUE(harness::WriteScreenPng((out / "build_e2e_site.png").string()));
      pictured = true;
    }
  }
  EXPECT_TRUE(inOrder);
  ASSERT_TRUE(farm.Ready) << "after " << frames << " frames, " << int(farm.BuildDone) << " steps";
  EXPECT_EQ(farm.Life, farm.MaxLife);
  EXPECT_EQ(n.NFarms, 1);
  for (frames = 0; frames < 10 && worker.LocalOrder != kNoOrder; frames++) Frame();
  EXPECT_EQ(worker.LocalOrder, kNoOrder) << "the worker ends its order at its next cycle";
  EXPECT_FALSE(worker.Engaged);

  // A barracks as the editor places one, with its rally point.
  const int bx = 14, by = 48, rx = 22, ry = 58;
  PlaceObject(LocalNation, bx, by, kBarracks);
  const uint16_t barracksId = UnitMap[by * kMapSide + bx];
  ASSERT_NE(barracksId, kNoUnit);
  Unit& barracks = *UnitTable[barracksId];
  ASSERT_TRUE(barracks.Ready);
  barracks.DestX = rx;
  barracks.DestY = ry;
  clickAt(ScreenX(bx + 1), ScreenY(by + 1));
  ASSERT_EQ(SelCount[LocalNation], 1);
  ASSERT_EQ(SelUnits[LocalNation][0], barracksId);
  const int gold = ResStock[LocalNation][1];
  // The barracks' panel: its rally button, then what it trains.
  Frame();
  ASSERT_EQ(CmdPanelButton(0), EnterMapClickMode);
  ASSERT_EQ(CmdPanelButton(1), ProduceRowClick);
  ASSERT_EQ(CmdEntries[0].index, kFootman);
  clickAt(CmdButtonX(1), CmdButtonY(1));
  Frame();
  EXPECT_EQ(ResStock[LocalNation][1], gold - n.Mon[kFootman]->Price);
  EXPECT_EQ(QueueCount(barracks, kFootman), 1);
  EXPECT_EQ(SelQueueCount(kFootman), 1);

  const int unitsBefore = n.NUnits;
  for (frames = 0; frames < 200 && n.NUnits == unitsBefore; frames++) Frame();
  ASSERT_EQ(n.NUnits, unitsBefore + 1) << "nothing trained";
  EXPECT_EQ(barracks.LocalOrder, kNoOrder);
  // The fighter stands next to the barracks and walks to the rally point.
  Unit* fighter = nullptr;
  for (int i = 0; i < MaxObj; i++)
    if (UnitTable[i] && UnitTable[i]->NIndex == kFootman && UnitTable[i]->NNum == LocalNation) fighter = UnitTable[i];
  ASSERT_NE(fighter, nullptr);
  EXPECT_LE(std::max(std::abs(fighter->x - (bx + 1)), std::abs(fighter->y - (by + 1))), 2);
  for (frames = 0; frames < 600 && !(fighter->x == rx && fighter->y == ry && fighter->LocalOrder == kNoOrder);
       frames++)
    Frame();
  EXPECT_EQ(fighter->x, rx);
  EXPECT_EQ(fighter->y, ry);
  EXPECT_EQ(fighter->LocalOrder, kNoOrder);

  CopyToScreen();
  const std::filesystem::path out = std::filesystem::path(GAME_FAIL_PNG_DIR).parent_path() / "test-artifacts";
  EXPECT_TRUE(harness::WriteScreenPng((out / "build_e2e.png").string()));
  EXPECT_TRUE(plat::MessageBoxLog().empty());
  EXPECT_EQ(plat::AssertCount(), 0);
}


// Arrows, a cannon ball and a building's debris in the real frames: drawn
// where they fly, moved once a frame, gone at their ends.
TEST_F(PlayTest, ProjectilesFlyAndEndInTheRealFrames) {
  StartGame("plains96.kv");
  InitWeapons();
  FogOn = 0;  // every shot in sight for the picture
  using namespace datakit::types;
  ASSERT_EQ(CreateUnit(Nations[0], 4, 50, kArcher), 1);
  Unit& archer = *UnitTable[NewUnitID];
  ASSERT_EQ(CreateUnit(Nations[1], 12, 46, kFootman), 1);
  Unit& target = *UnitTable[NewUnitID];
  ViewFromRow41(*this);
  const MonsterType& type = *archer.Type();
  ShootAt(archer.WeaponRec, (archer.x * 32 + 16) * 4, (archer.y * 32 + 16) * 4, type.ShotSpeed, archer.NMask,
          archer.OID, target.x, target.y, target.OID);
  const int arrow = LastShot;
  ASSERT_GE(arrow, 0);
  ShootCell(kCannonBall, 6 * 128, 56 * 128, 24, 1, kNoUnit, 14, 52);
  for (int d = 0; d < 8; d++) LaunchShotDir(kBuildingBlast, 18 * 128 + 64, 50 * 128, d * 32, 15, 0, kNoUnit);
  SpawnExplosion(9 * 128, 58 * 128);
  int32_t x = Shots[arrow].PosX;
  for (int f = 0; f < 4; f++) {
    Frame();
    EXPECT_EQ(Shots[arrow].PosX, x + Shots[arrow].VelX) << "one step a frame";
    x = Shots[arrow].PosX;
  }
  EXPECT_TRUE(Shots[arrow].Flags & Shot::Visible);
  CopyToScreen();
  const std::filesystem::path out = std::filesystem::path(GAME_FAIL_PNG_DIR).parent_path() / "test-artifacts";
  std::filesystem::create_directories(out);
  EXPECT_TRUE(harness::WriteScreenPng((out / "shots_e2e.png").string()));
  int frames = 4;
  auto live = [] { return std::count(ShotUsed, ShotUsed + kShotSlots, 1); };
  while (live() > 0 && frames < 200) {
    Frame();
    frames++;
  }
  EXPECT_EQ(live(), 0);
  EXPECT_LT(frames, 60);
}

// The wall tool in the real frames: a line dragged in the worker's sight
// becomes the wall command, the worker raises every cell to complete, the
// wall's tiles show on the map, and a footman tears one cell down.
TEST_F(PlayTest, AWallDraggedWithTheToolIsRaisedAndTornDown) {
  StartGame("plains96.kv");
  using namespace datakit::types;
  ASSERT_EQ(CreateUnit(Nations[LocalNation], 5, 50, kWorker), 1);
  Unit& worker = *UnitTable[NewUnitID];
  ViewFromRow41(*this);
  for (int f = 0; f < 3; f++) Frame();
  Post(MouseMove(ScreenX(worker.x), ScreenY(worker.y)));
  Frame();
  Post(LeftDown(ScreenX(worker.x), ScreenY(worker.y)));
  Post(LeftUp(ScreenX(worker.x), ScreenY(worker.y)));
  Frame();
  ASSERT_EQ(SelCount[LocalNation], 1);

  // Dragged from (4, 48) to (7, 48): four cells of bare ground in sight.
  const int wy = 48;
  ArmWallTool();
  Post(MouseMove(ScreenX(4), ScreenY(wy)));
  Frame();
  Post(LeftDown(ScreenX(4), ScreenY(wy)));
  Frame();
  for (int x = 5; x <= 7; x++) {
    Post(MouseMove(ScreenX(x), ScreenY(wy), plat::MK_LBUTTON));
    Frame();
  }
  EXPECT_EQ(WallDrag.Count, 4);
  Post(LeftUp(ScreenX(7), ScreenY(wy)));
  Frame();
  EXPECT_FALSE(WallToolArmed);
  const int set = WallSetMap[wy * kMapSide + 4];
  ASSERT_NE(WallSetAt(set), nullptr) << "the command made the wall";
  const WallSet& wall = WallSystem[set];
  ASSERT_EQ(wall.Count, 4);
  ASSERT_NE(worker.LocalOrder, kNoOrder);
  EXPECT_EQ(OrderAt(worker.LocalOrder).OrderType, OT_BuildWall);

  auto complete = [&] {
    return std::all_of(wall.Cells.begin(), wall.Cells.end(), [](const WallCell& c) { return c.state == kWallComplete; });
  };
  int frames = 0;
  for (; frames < 2000 && worker.LocalOrder != kNoOrder; frames++) Frame();
  EXPECT_TRUE(complete()) << "after " << frames << " frames";
  EXPECT_EQ(worker.LocalOrder, kNoOrder) << "the order ends with the wall";
  // A run across: the ends have one neighbour, the middle two.
  const int masks[4] = {2, 2 | 8, 2 | 8, 8};
  for (int k = 0; k < 4; k++) {
    const WallCell& c = wall.Cells[k];
    EXPECT_EQ(TileMap[(c.x - 1) * kMapSide + (c.y - 1)], WallTiles[1][kWallComplete][masks[k]]) << k;
    EXPECT_EQ(LLock[wy * kMapSide + c.x], 1);
  }
  CopyToScreen();
  const std::filesystem::path out = std::filesystem::path(GAME_FAIL_PNG_DIR).parent_path() / "test-artifacts";
  std::filesystem::create_directories(out);
  EXPECT_TRUE(harness::WriteScreenPng((out / "walls_e2e.png").string()));

  // Another nation's footman told to tear the wall down removes it cell by
  // cell; the cells turn back into ground that units may cross.
  ASSERT_EQ(CreateUnit(Nations[1], 5, 46, kFootman), 1);
  Unit& wrecker = *UnitTable[NewUnitID];
  wrecker.NoSearchVictim = true;
  ASSERT_TRUE(DestroyWall(wrecker, set, 16));
  for (frames = 0; frames < 20000 && wrecker.LocalOrder != kNoOrder; frames++) Frame();
  EXPECT_EQ(wrecker.LocalOrder, kNoOrder) << "after " << frames << " frames";
  for (const WallCell& c : wall.Cells) {
    EXPECT_EQ(c.state, kWallRemoved);
    EXPECT_LE(TileMap[(c.x - 1) * kMapSide + (c.y - 1)], 1);
  }
  EXPECT_EQ(WallSetMap[wy * kMapSide + 5], kNoWall);
  EXPECT_TRUE(plat::MessageBoxLog().empty());
  EXPECT_EQ(plat::AssertCount(), 0);
}

// A ranged unit against a melee one that walks at it, in the real frames
// with the kit's types and weapons: the archer finds the worker by itself
// (its search reaches 5 cells, its bow 3), shoots it as it comes, strikes
// it in melee once it is next to it, and kills it.
TEST_F(PlayTest, AnArcherKillsAWorkerWalkingAtIt) {
  StartGame("plains96.kv");
  InitWeapons();
  using namespace datakit::types;
  ASSERT_EQ(CreateUnit(Nations[0], 6, 50, kArcher), 1);
  Unit& archer = *UnitTable[NewUnitID];
  ASSERT_EQ(CreateUnit(Nations[1], 18, 50, kWorker), 1);
  Unit& worker = *UnitTable[NewUnitID];
  ViewFromRow41(*this);
  AttackObj(worker, archer.OID, 16);
  ASSERT_TRUE(worker.AttackMode);
  // The worker's life after each blow, and how far off it was.
  std::vector<int> lives, distances;
  int frames = 0;
  for (; frames < 500 && !worker.Dead; frames++) {
    const int life = worker.Life;
    Frame();
    if (worker.Life != life) {
      lives.push_back(worker.Life);
      distances.push_back(archer.CellDistance(worker.x, worker.y));
    }
  }
  ASSERT_TRUE(worker.Dead) << "after " << frames << " frames";
  // An arrow two cells off, then blows: 9 each, shot or struck (the
  // archer's 3 basic against no armour and 6 piercing).
  EXPECT_EQ(lives, (std::vector<int>{24, 15, 6, 0}));
  EXPECT_EQ(distances, (std::vector<int>{2, 1, 1, 1}));
  EXPECT_GT(archer.Life, 0);
  EXPECT_EQ(archer.EnemyID, worker.OID);
  for (frames = 0; frames < 10 && archer.LocalOrder != kNoOrder; frames++) Frame();
  EXPECT_EQ(archer.LocalOrder, kNoOrder) << "its target dead, the attack ends";
  EXPECT_FALSE(archer.AttackMode);
  EXPECT_EQ(plat::AssertCount(), 0);
}

}  // namespace
