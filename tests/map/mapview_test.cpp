// The map view drawn into a small image, checked pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/harness/call_trace.h"
#include "airsea/flyers.h"
#include "airsea/shots.h"
#include "engine/rlc_draw.h"
#include "engine/digest.h"
#include "engine/this_machine.h"
#include "map/drawn_steps.h"
#include "platform/line_block.h"
#include "saves/clear.h"
#include "tests/harness/mapview_fixture.h"
#include "units/nature.h"
#include "units/seawork.h"

namespace {

using viewfix::Box;
using viewfix::Frame;
using viewfix::kBack;
using viewfix::kGround;
using viewfix::kH;
using viewfix::kW;

class MapViewTest : public viewfix::ViewTest {};

TEST_F(MapViewTest, FogHidesCellsUpTo512AndShowsThoseAbove) {
  FogOn = 1;
  std::fill(FogMap, FogMap + kMapCells, 0);
  FogMap[2 * kMapSide + 2] = 512;
  FogMap[2 * kMapSide + 3] = 513;
  FogMap[3 * kMapSide + 2] = 16383;
  DrawMapView();
  EXPECT_EQ(At(CellX(2) + 5, CellY(2) + 5), kBack);  // 512: not drawn, the image keeps its pixel
  EXPECT_EQ(At(CellX(3) + 5, CellY(2) + 5), kGround);
  EXPECT_EQ(At(CellX(2) + 31, CellY(3) + 31), kGround);
  EXPECT_EQ(At(CellX(5) + 5, CellY(5) + 5), kBack);  // unexplored
}

// With the vector instructions, two lit cells side by side are drawn with
// one store a row where the first starts a cache line: the image and the
// tile cache must come out as drawn a cell at a time. Tiles that tell cells
// and rows apart, in an image whose rows start lines; a first drawing that
// makes every cell's tile, then one onto an empty image with fog hiding
// single cells whose tiles are made, so that pairs break at every column,
// and with a tile to be made again into the slot of its left neighbour's;
// a map narrower than the view; the view four ways against the lines.
TEST_F(MapViewTest, TheTerrainDrawsAsOneCellAtATime) {
  if (!RlcVectorBlits) GTEST_SKIP() << "the processor lacks the vector instructions";
  const bool vector = RlcVectorBlits;
  constexpr int kPitch = 384;
  const LineBlock lines = NewLineBlock(static_cast<size_t>(kPitch) * kH);
  DrawBase = lines.get();
  ImagePitch = kPitch;
  for (int t = 0; t < 8; t++)
    for (int i = 0; i < 1024; i++) TilePics[t][i] = static_cast<uint8_t>(t * 37 + i * 5 + i / 32 * 11 + 1);
  FogOn = 1;
  const std::vector<uint16_t> lit(kMapCells, 16383);
  std::vector<uint16_t> holes = lit;
  auto hidden = [](int x, int y) { return (x * 5 + y * 3) % 7 == 0; };
  for (int y = 0; y < 256; y++)
    for (int x = 0; x < 256; x++)
      if (hidden(x, y)) holes[y * kMapSide + x] = 512;
  struct Drawn {
    std::vector<uint8_t> image;
    std::vector<uint16_t> slots;
  };
  auto draw = [&](bool vectors, int column) {
    RlcVectorBlits = vectors;
    ClearLitTileCache();
    std::fill(DrawBase, DrawBase + kPitch * kH, kBack);
    std::copy(lit.begin(), lit.end(), FogMap);
    DrawMapView();
    // The next tile made goes into the slot of a visible cell whose right
    // neighbour is made again.
    const int x = mapx + column;
    int y = mapy;
    while (hidden(x, y) || hidden(x + 1, y)) y++;
    ForgetLitTile(x + 1, y);
    LitRing = LitSlotOf[y * kMapSide + x];
    std::fill(DrawBase, DrawBase + kPitch * kH, kBack);
    std::copy(holes.begin(), holes.end(), FogMap);
    DrawMapView();
    Drawn d{std::vector<uint8_t>(DrawBase, DrawBase + kPitch * kH),
            std::vector<uint16_t>(std::begin(LitSlotOf), std::end(LitSlotOf))};
    RlcVectorBlits = vector;
    return d;
  };
  for (int width : {20, 5}) {
    unitfix::MakeMap(width, 20);
    for (int y = 1; y <= 20; y++)
      for (int x = 1; x <= width; x++) unitfix::PutTile(x, y, static_cast<uint8_t>((x * 3 + y) % 8));
    for (int left : {32, 48, 64, 80}) {
      smapx = left;
      mapx = 13;
      mapy = 2;
      // A column whose cell starts a line, where there is one.
      const int column = (left + 32) % 64 == 0 ? 1 : 2;
      const Drawn scalar = draw(false, column), paired = draw(true, column);
      ASSERT_EQ(paired.image, scalar.image) << "map " << width << " wide, view at " << left;
      EXPECT_EQ(paired.slots, scalar.slots) << "map " << width << " wide, view at " << left;
    }
  }
  DrawBase = image->px.data();
  ImagePitch = kW;
}

// Corpses, then per row the units walking up, the still ones, those walking
// down, then the next row: staggered sprites 8 pixels apart show who came
// last at each overlap.
TEST_F(MapViewTest, ObjectsAreDrawnInPassOrderRowByRow) {
  MonSprites[0] = Own(viewfix::MakeSet({{40, 8, 201}, {40, 8, 202}, {40, 8, 203}, {40, 8, 204}, {40, 8, 205}}));
  // All five sprites land on the row at y = CellY(3) + 10, from x0 = CellX(2)
  // on, 8 pixels apart, in the order they must be drawn.
  const int x0 = CellX(2), y0 = CellY(3) + 10;
  SetFrames({{0, 0, 10, 0},      // corpse at (2, 3)
             {0, 8, 10 + 4, 1},  // walking up at (2, 3), SubY -4
             {0, 16 - 32, 10, 2},  // still at (3, 3)
             {0, 24 - 64, 10 - 4, 3},  // walking down at (4, 3), SubY +4
             {0, 32, 10 - 32, 4}});   // still, one row down at (2, 4)
  Unit& corpse = Place(10, 2, 3, 0);
  UnitMap[3 * kMapSide + 2] = 0xFFFF;
  CorpseMap[3 * kMapSide + 2] = 10;
  corpse.Dead = true;
  Place(11, 2, 3, 1).SubY = -4;
  Place(12, 3, 3, 2);
  Place(13, 4, 3, 3).SubY = 4;
  Place(14, 2, 4, 4);
  DrawMapView();
  const uint8_t expected[] = {201, 202, 203, 204, 205, 205};
  for (int i = 0; i < 6; i++) EXPECT_EQ(At(x0 + 8 * i + 4, y0 + 2), expected[i]) << "strip " << i;
  EXPECT_EQ(At(x0 + 8 * 6 + 4, y0 + 2), 205);
  EXPECT_EQ(At(x0 + 8 * 9 + 4, y0 + 2), kGround);
}

TEST_F(MapViewTest, OilSpotsShowFrameZeroOfTheFirstSetUpAndLeftOfTheirCell) {
  MonSprites[0] = Own(viewfix::MakeSet({{64, 64, 201}}));
  std::memset(ResMap, 0, sizeof ResMap);
  ResMap[(2 / 2) * 128 + 4 / 2] = 60000;  // drawn from cell (3, 1)
  ResMap[(4 / 2) * 128 + 8 / 2] = 1;      // from (7, 3), cut at the view's right edge
  DrawMapView();
  EXPECT_EQ(At(CellX(3) + 1, CellY(1) + 1), 201);
  EXPECT_EQ(At(CellX(4) + 30, CellY(2) + 30), 201);
  EXPECT_EQ(At(CellX(5) + 2, CellY(1) + 2), kGround);
  EXPECT_EQ(At(CellX(7) + 1, CellY(3) + 1), 201);
  EXPECT_EQ(At(CellX(1) + 1, CellY(1) + 1), kGround);
  std::memset(ResMap, 0, sizeof ResMap);
}

// Each pass of a row looks at its own columns past the view's edges: the
// corpses and the units walking up one column either side, the still ones
// three to the left (where buildings reaching in stand) and none to the
// right, those walking down none either side. A sprite reaching into the
// view shows whether its unit's column was looked at.
TEST_F(MapViewTest, EachPassLooksAtItsOwnColumnsPastTheView) {
  struct Case {
    int column;  // of the view
    int subY;    // below 0 walking up, above 0 walking down
    bool corpse;
    bool drawn;
  };
  const Case cases[] = {
      {-1, 0, true, true},   {-2, 0, true, false},  {8, 0, true, true},    {9, 0, true, false},
      {-1, -4, false, true}, {-2, -4, false, false}, {8, -4, false, true}, {9, -4, false, false},
      {-3, 0, false, true},  {-4, 0, false, false},  {7, 0, false, true},   {8, 0, false, false},
      {0, 4, false, true},   {-1, 4, false, false},  {7, 4, false, true},   {8, 4, false, false},
  };
  MonSprites[0] = Own(viewfix::MakeSet({{40, 8, 210}}));
  mapx = 5;
  for (const Case& c : cases) {
    unitfix::ResetUnits();
    std::fill(UnitMap, UnitMap + kMapCells, kNoUnit);
    std::fill(CorpseMap, CorpseMap + kMapCells, kNoUnit);
    std::fill(image->px.begin(), image->px.end(), kBack);
    // In the view's left half the sprite lies 100 pixels right of its cell,
    // in its right half 100 pixels left; its column nearest the view's
    // middle is looked at.
    const bool left = c.column < viewfix::kCols / 2;
    const int dx = left ? 100 : -100;
    SetFrames({{0, static_cast<int8_t>(dx), 0, 0}});
    Unit& u = Place(20, mapx + c.column, 2, 0);
    u.SubY = static_cast<int8_t>(c.subY);
    if (c.corpse) {
      UnitMap[2 * kMapSide + u.x] = kNoUnit;
      CorpseMap[2 * kMapSide + u.x] = 20;
      u.Dead = true;
    }
    DrawMapView();
    const int x = smapx + 32 * c.column + dx + (left ? 39 : 0), y = CellY(2) + (c.corpse ? 0 : c.subY) + 4;
    EXPECT_EQ(At(x, y), c.drawn ? 210 : kGround) << "column " << c.column << ", SubY " << c.subY
                                                 << (c.corpse ? ", a corpse" : "");
  }
}

TEST_F(MapViewTest, AWideBuildingLeftOfTheViewShowsItsPartOnce) {
  MonSprites[0] = Own(viewfix::MakeSet({{128, 128, 210}}));
  SetFrames({{0, 0, 0, 0}});
  mapx = 3;
  Place(20, 1, 2, 0, true, 4);  // covers columns 1..4; the view starts at 3
  RlcDrawCount = 0;
  DrawMapView();
  EXPECT_EQ(RlcDrawCount, 1);
  // Columns 3 and 4 (view columns 0 and 1) show it, column 5 does not.
  for (int y : {CellY(2), CellY(5) + 31}) {
    EXPECT_EQ(At(smapx, y), 210);
    EXPECT_EQ(At(smapx + 63, y), 210);
    EXPECT_EQ(At(smapx + 64, y), kGround);
  }
  // Nothing spills left of the view.
  EXPECT_EQ(At(smapx - 1, CellY(2) + 5), kBack);
}

TEST_F(MapViewTest, ABuildingAboveTheViewShowsThePartThatReachesIntoIt) {
  MonSprites[0] = Own(viewfix::MakeSet({{128, 128, 210}}));
  SetFrames({{0, 0, 0, 0}});
  mapy = 3;
  Place(20, 4, 1, 0, true, 4);  // covers rows 1..4; the view starts at 3
  Place(21, 9, 1, 0, true, 2);  // rows 1..2: nothing of it in the view
  RlcDrawCount = 0;
  DrawMapView();
  EXPECT_EQ(RlcDrawCount, 1);
  // Rows 3 and 4 (view rows 0 and 1) show it, row 5 does not.
  for (int x : {CellX(4), CellX(7) + 31}) {
    EXPECT_EQ(At(x, smapy), 210);
    EXPECT_EQ(At(x, smapy + 63), 210);
    EXPECT_EQ(At(x, smapy + 64), kGround);
  }
  // Nothing spills above the view.
  EXPECT_EQ(At(CellX(4) + 5, smapy - 1), kBack);
}

// Flyers are drawn lowest first, those of one altitude in the order the
// grid lists them. Five flyers of one block, 8 pixels apart, 40 wide: strip
// s of their row shows the last drawn of those that reach it.
TEST_F(MapViewTest, FlyersAreDrawnLowestFirstEqualsAsListed) {
  struct Case {
    const char* name;
    int altitude[5];
    uint8_t strips[9];
  };
  const Case cases[] = {
      {"one altitude", {2, 2, 2, 2, 2}, {201, 202, 203, 204, 205, 205, 205, 205, 205}},
      {"falling", {5, 4, 3, 2, 1}, {201, 201, 201, 201, 201, 202, 203, 204, 205}},
      {"below zero and ties", {0, -3, 0, 5, -3}, {201, 201, 203, 204, 204, 204, 204, 204, 205}},
  };
  MonSprites[0] = Own(viewfix::MakeSet({{40, 24, 201}, {40, 24, 202}, {40, 24, 203}, {40, 24, 204}, {40, 24, 205}}));
  SetFrames({{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 2}, {0, 0, 0, 3}, {0, 0, 0, 4}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearFlyGrid();
    FlyCell& block = FlyGrid[0];
    for (int i = 0; i < 5; i++) {
      Unit& u = Place(30 + i, 3, 3, i);
      UnitMap[3 * kMapSide + 3] = kNoUnit;
      u.Layer = 2;
      u.FineX = 512 * 3 + 128 * i;  // 8 pixels apart, all in block 0
      u.FineY = 512 * 3;
      u.Altitude = c.altitude[i];
      block.Units[i] = u.OID;
      block.Count++;
    }
    std::fill(image->px.begin(), image->px.end(), kBack);
    DrawMapView();
    // Every body covers this row; the shadows lie below it.
    const int y = CellY(3) - 6;
    for (int s = 0; s < 9; s++) EXPECT_EQ(At(CellX(3) - 16 + 8 * s + 4, y), c.strips[s]) << "strip " << s;
  }
  ClearFlyGrid();
}

TEST_F(MapViewTest, SelectionFrameAndHealthBar) {
  SetFrames({{0, 0, 0, 4096}});  // no sprite: the frame is still drawn
  struct Case {
    const char* what;
    bool selected;
    int nation;
    uint16_t life, maxLife;
    bool bars;
    int barEnd;  // last pixel of the bar, from L; -1 no bar
  };
  const Case cases[] = {
      {"half life", true, 0, 50, 100, true, 5 + 2 + 10},
      {"full life", true, 0, 100, 100, true, 5 + 2 + 20},
      {"no maximum reads full", true, 0, 0, 0, true, 5 + 2 + 20},
      {"no life", true, 0, 0, 100, true, 5 + 2 + 0},
      {"bars off", true, 0, 50, 100, false, -1},
      {"not selected", false, 0, 50, 100, true, -2},
      {"another nation", true, 1, 50, 100, true, -2},
  };
  for (const Case& c : cases) {
    std::fill(image->px.begin(), image->px.end(), kBack);
    unitfix::ResetUnits();
    std::fill(UnitMap, UnitMap + kMapCells, 0xFFFF);
    Unit& u = Place(5, 4, 3, 0);
    u.Selected = c.selected;
    u.NNum = static_cast<uint8_t>(c.nation);
    u.Life = c.life;
    u.MaxLife = c.maxLife;
    ShowHealthBars = c.bars;
    DrawMapView();
    const int L = CellX(4), T = CellY(3), S = 32, Y = T - 12;
    if (c.barEnd == -2) {
      EXPECT_EQ(At(L, T), kGround) << c.what;
      continue;
    }
    for (int x : {L, L + 2, L + S - 3, L + S - 1})
      for (int y : {T, T + S - 1}) EXPECT_EQ(At(x, y), 251) << c.what << " " << x - L << "," << y - T;
    for (int y : {T + 2, T + S - 3}) EXPECT_EQ(At(L, y), 251) << c.what;
    EXPECT_EQ(At(L + 3, T), kGround) << c.what;
    EXPECT_EQ(At(L, T + 3), kGround) << c.what;
    EXPECT_EQ(At(L + 5, T + 5), kGround) << c.what;
    if (c.barEnd < 0) {
      EXPECT_EQ(At(L + 5, Y + 1), kGround) << c.what;
      continue;
    }
    EXPECT_EQ(At(L + 4, Y), 255) << c.what;
    EXPECT_EQ(At(L + 4, Y + 2), 255) << c.what;
    EXPECT_EQ(At(L + S - 5, Y), 255) << c.what;
    EXPECT_EQ(At(L + 5, Y), 255) << c.what;
    EXPECT_EQ(At(L + S - 6, Y + 2), 255) << c.what;
    EXPECT_EQ(At(L + 6, Y), kGround) << c.what;
    EXPECT_EQ(At(L + 5, Y + 1), 250) << c.what;
    EXPECT_EQ(At(L + c.barEnd, Y + 1), 250) << c.what;
    if (c.barEnd + 1 < S - 5) {
      EXPECT_EQ(At(L + c.barEnd + 1, Y + 1), kGround) << c.what;
    }
  }
}

TEST_F(MapViewTest, DamageMarksFollowTheDamageFactor) {
  ImgRlc = Own(viewfix::MakeSet({{4, 2, 240}, {4, 2, 241}, {4, 2, 242}, {4, 2, 243}}));
  struct Case {
    int factor;
    uint8_t top, side, low;  // pixels at (px, py-32), (px+10, py-22), (px, py-20)
  };
  const Case cases[] = {
      {15, 240, kBack, kBack}, {16, kBack, kBack, kBack}, {17, 243, kBack, kBack}, {32, 243, kBack, kBack},
      {33, 243, 241, kBack},   {48, 243, 241, kBack},     {49, 243, 241, 241},
  };
  for (const Case& c : cases) {
    std::fill(image->px.begin(), image->px.end(), kBack);
    Unit u;
    u.x = 4;
    u.y = 4;
    u.SubX = 3;
    u.DamageFactor = static_cast<uint8_t>(c.factor);
    DrawRankMarks(u);
    const int px = CellX(4) + 3, py = CellY(4);
    EXPECT_EQ(At(px, py - 32), c.top) << c.factor;
    EXPECT_EQ(At(px + 10, py - 22), c.side) << c.factor;
    EXPECT_EQ(At(px, py - 20), c.low) << c.factor;
  }
}

TEST_F(MapViewTest, IndexesPastTheUnitTableDrawNothing) {
  MonSprites[0] = Own(viewfix::MakeSet({{32, 32, 220}}));
  SetFrames({{0, 0, 0, 0}});
  UnitMap[2 * kMapSide + 2] = kMaxUnits;
  CorpseMap[2 * kMapSide + 3] = 0xFFFE;
  UnitMap[3 * kMapSide + 2] = 7;  // a free slot
  RlcDrawCount = 0;
  DrawMapView();
  EXPECT_EQ(RlcDrawCount, 0);
  EXPECT_EQ(At(CellX(2) + 5, CellY(2) + 5), kGround);
}

TEST_F(MapViewTest, AMapNarrowerThanTheViewStaysAtColumnOne) {
  unitfix::MakeMap(5, 4);
  mapx = 3;
  mapy = -2;
  DrawMapView();
  EXPECT_EQ(mapx, 1);
  EXPECT_EQ(mapy, 1);
  EXPECT_EQ(At(CellX(5) + 31, CellY(4) + 31), kGround);
  EXPECT_EQ(At(CellX(6), CellY(1)), 0);  // past the map's edge
  EXPECT_EQ(At(CellX(1), CellY(5)), 0);
}

// A looping shot in slot 0 that draws nothing, flying east far from its
// end.
Shot& ShotFlyingEast() {
  Shot& s = Shots[0];
  s.PosX = s.PosY = 5 * 32768;
  s.VelX = 1000;
  s.Speed = 1;
  s.FrameCount = s.Frames = 2;
  s.TargetX = s.TargetY = 255;
  s.MaxTravel = 60000;
  return s;
}

TEST_F(MapViewTest, ProjectilesMoveOnlyInTheFirstDrawingAfterATick) {
  ClearShotPool();
  ASSERT_EQ(TakeShotSlot(), 0);
  Shot& s = ShotFlyingEast();
  DrawMapView();  // before any tick: a redraw
  EXPECT_EQ(s.Travelled, 0);
  GameTickNo++;
  TickStart += 20;
  DrawMapView();
  const uint64_t digest = StateDigest();
  DrawMapView();  // a mode change's redraw in the same frame
  EXPECT_EQ(StateDigest(), digest) << "an extra redraw changes no state";
  EXPECT_EQ(s.Travelled, 1);
  EXPECT_EQ(s.PosX, 5 * 32768 + 1000);
  // A load by command sets the tick count back; the next tick still moves.
  GameTickNo = 1;
  TickStart += 20;
  HalfView = 1;
  smaplx *= 2;
  smaply *= 2;
  DrawMapView();
  EXPECT_EQ(s.Travelled, 2);
  EXPECT_TRUE(ShotUsed[0]);
}

// The game's clearing forgets which tick's drawing moved the shots, so
// the next game starts as a fresh program does: the loop's first redraw
// before any tick moves nothing.
TEST_F(MapViewTest, AClearedGameMovesNoShotBeforeItsFirstTick) {
  GameTickNo = 7;
  TickStart = 140;
  DrawMapView();  // the last game's last frame
  ClearGameState();
  GameTickNo = 0;
  TickStart = 0;
  ASSERT_EQ(TakeShotSlot(), 0);
  Shot& s = ShotFlyingEast();
  DrawMapView();
  EXPECT_EQ(s.Travelled, 0);
  EXPECT_EQ(s.PosX, 5 * 32768);
}

// A program without a screen runs the drawn steps once a frame instead of
// the drawing, and its game is the drawn one: shots, fog and the editor's
// stocks, frame for frame, with or without a redraw between ticks.
TEST_F(MapViewTest, TheDrawnStepsWithoutAScreenPlayAsTheDrawing) {
  struct State {
    uint64_t digest;
    std::vector<uint16_t> fog;  // this machine's own, outside the digest
  };
  auto play = [&](bool drawn) {
    ClearShotPool();
    GameTickNo = 0;
    TickStart = 0;
    FogOn = 1;
    std::fill(FogMap, FogMap + kMapCells, 0);
    FogMap[3 * kMapSide + 3] = 16383;
    std::memset(ResStock, 0, sizeof ResStock);
    for (int k = 0; k < 3; k++) {
      EXPECT_EQ(TakeShotSlot(), k);
      Shot& s = Shots[k];
      s.PosX = s.PosY = (3 + k) * 32768;
      s.VelX = 3000 * (k + 1);
      s.Speed = 4;
      s.FrameCount = s.Frames = 3;
      s.TargetX = s.TargetY = 255;
      s.MaxTravel = static_cast<uint16_t>(10 + 6 * k);  // each ends at its own frame
    }
    std::vector<State> states;
    for (int frame = 0; frame < 8; frame++) {
      EditorMode = frame >= 5;
      GameTickNo++;
      TickStart += 20;
      const int redraws = frame % 3 == 1 ? 2 : 1;
      for (int r = 0; r < redraws; r++) drawn ? DrawMapView() : static_cast<void>(AdvanceDrawnSteps());
      states.push_back({StateDigest(), std::vector<uint16_t>(FogMap, FogMap + kMapCells)});
    }
    EditorMode = 0;
    return states;
  };
  const std::vector<State> screen = play(true), alone = play(false);
  ASSERT_EQ(screen.size(), alone.size());
  for (size_t f = 0; f < screen.size(); f++) {
    EXPECT_EQ(screen[f].digest, alone[f].digest) << "frame " << f;
    EXPECT_TRUE(screen[f].fog == alone[f].fog) << "frame " << f;
  }
  EXPECT_NE(screen.front().digest, screen.back().digest) << "the shots moved and ended";
  EXPECT_EQ(ResStock[0][2], 100000);
}

TEST_F(MapViewTest, TheEditorKeepsStocksFullAndShowsNoResultBanner) {
  EditorMode = 1;
  MyUnitCount = 0;
  ResStock[3][1] = 5;
  ResStock[3][4] = 5;
  // The banner's font: every glyph a small block of a colour of its own.
  constexpr uint8_t kBanner = 250;
  owned.emplace_back(viewfix::MakeSet(std::vector<viewfix::Box>(256, {3, 5, kBanner})));
  InitGlyphFont(&PassiveFont, owned.back().get(), 0);
  auto bannerPixels = [&] { return std::count(image->px.begin(), image->px.end(), kBanner); };
  DrawMapView();
  for (int n = 0; n < 8; n++)
    for (int k = 1; k <= 3; k++) EXPECT_EQ(ResStock[n][k], 100000);
  EXPECT_EQ(ResStock[3][4], 5);
  EXPECT_EQ(bannerPixels(), 0);
  EditorMode = 0;
  DrawMapView();
  EXPECT_EQ(bannerPixels(), 14 * 3 * 5);  // "ВЫ ПРОИГРАЛИ !"
}

// The ghost of a building waiting to be placed: hatched where it may stand,
// only while its whole footprint fits the view.
TEST_F(MapViewTest, PlacementPreviewChecksTheSiteWithTheBuildingsNation) {
  MonsterType farm = unitfix::BuildingType(400, 3, 2, 2);
  farm.FireFlags |= MonsterType::FF_TAKES_GOLD;
  unitfix::SetNation(2, {&ground, &farm});
  std::fill(FogMap, FogMap + kMapCells, 16383);
  MonsterType hut = unitfix::BuildingType(400, 3, 1, 1);  // nation 0's type 1 is smaller
  unitfix::SetNation(0, {&ground, &hut});
  BuildMode = 1;
  BuildNation = 2;
  BuildType = 1;
  BuildSizeX = BuildSizeY = 2;
  struct Case {
    const char* what;
    int mouseX, mouseY;
    int canPlace;    // 0: a unit stands on the footprint's last cell
    bool gold;       // a gold corner near the cell
    uint8_t colour;  // of the hatch over cells (3, 2) to (4, 3); 0 none
  };
  const int lastCol = smapx + 32 * (smaplx - 1) + 5;
  const Case cases[] = {
      {"free site", smapx + 70, smapy + 40, 1, false, 255},
      {"refused by the nation", smapx + 70, smapy + 40, 0, false, 10},
      {"too near gold", smapx + 70, smapy + 40, 1, true, 10},
      {"last column: does not fit", lastCol, smapy + 40, 1, false, 0},
      {"left of the view", smapx - 1, smapy + 40, 1, false, 0},
  };
  for (const Case& c : cases) {
    mx = c.mouseX;
    my = c.mouseY;
    LLock[3 * kMapSide + 4] = c.canPlace ? 0 : 1;
    CornerKind[4 * kMapSide + 6] = c.gold ? 1 : 0;
    CornerAmount[4 * kMapSide + 6] = c.gold ? 9 : 0;
    calls::StartRecording();
    DrawMapView();
    // A hatch dot on every even row and column of the four cells, none elsewhere.
    int dots = 0;
    for (int y = 0; y < viewfix::kH; y++)
      for (int x = 0; x < viewfix::kW; x++) dots += At(x, y) == 10 || At(x, y) == 255;
    EXPECT_EQ(dots, c.colour ? 4 * 16 * 16 : 0) << c.what;
    if (c.colour) {
      EXPECT_EQ(At(CellX(3), CellY(2)), c.colour) << c.what;
      EXPECT_EQ(At(CellX(4) + 30, CellY(3) + 30), c.colour) << c.what;
      EXPECT_NE(At(CellX(3) + 1, CellY(2)), c.colour) << c.what;
    }
  }
}

}  // namespace
