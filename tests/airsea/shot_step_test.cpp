// The shot step: impact with splash, direct hits and walls, shots leaving
// the map, one-run animations, water-only shots, interceptors, and the
// drawing of shots in both views.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "airsea/shots.h"
#include "airsea/shots_draw.h"
#include "airsea/weapons.h"
#include "descriptions/weapon_file.h"
#include "engine/notices.h"
#include "engine/random.h"
#include "engine/this_machine.h"
#include "tests/harness/mapview_fixture.h"
#include "tests/harness/unit_fixture.h"
#include "units/create.h"
#include "units/walls.h"
#include "units/target_search.h"

namespace {

using namespace unitfix;

// The hits dealt, in order, as MakeDamage was given them.
struct Damage {
  uint16_t victim;
  int basic, piercing;
  Attacker attacker;
};
std::vector<Damage> Damages;

// A 30 by 30 land map with the view over all of it, bare weapons, and a
// shooter type; units are put in their slots by hand.
class ShotStep : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeShotWorld(30, 30);
    DamageProbe = [](const Unit& v, int basic, int piercing, Attacker by) {
      Damages.push_back({v.OID, basic, piercing, by});
    };
    ClearWalls();
    Damages.clear();
    mapx = mapy = 1;
    smaplx = smaply = 30;
    HalfView = 0;
    gunner = GroundType(40, 2);
    gunner.PiercingDamage = 8;
    gunner.BasicDamage = 40;
    gunner.FireFlags = MonsterType::FF_LETTER_A | MonsterType::FF_LETTER_P | MonsterType::FF_LETTER_T;
    SetNation(0, {&gunner});
    SetNation(1, {&gunner});
  }
  void TearDown() override { DamageProbe = nullptr; }
  // A unit of a nation on a cell, in UnitMap (or AirMap for a flyer).
  Unit& Put(int slot, int nation, int x, int y, bool flyer = false) {
    Unit& u = PutUnit(slot, nation, x, y);
    (flyer ? AirMap : UnitMap)[y * kMapSide + x] = static_cast<uint16_t>(slot);
    return u;
  }
  // Bare weapons have no look, so their shots run a one-frame animation
  // and end in their first pass; this one flies on.
  static Shot& Looping(int slot) {
    Shot& s = Shots[slot];
    s.Flags &= static_cast<uint8_t>(~Shot::OneShot);
    s.FrameCount = s.Frames = 1;
    return s;
  }
  // Passes until the pool is empty, at most n.
  static int RunOut(int n) {
    for (int k = 1; k <= n; k++) {
      ProcessShots();
      if (LiveShots().empty()) return k;
    }
    return -1;
  }
  MonsterType gunner;
};

constexpr int32_t Anchor(int c) { return c * 128; }

struct Hit {
  uint16_t victim;
  int basic, piercing;
  uint16_t by;
};
std::vector<Hit> Hits() {
  std::vector<Hit> out;
  for (const auto& d : Damages) out.push_back({d.victim, d.basic, d.piercing, d.attacker.oid});
  return out;
}
bool operator==(const Hit& a, const Hit& b) {
  return a.victim == b.victim && a.basic == b.basic && a.piercing == b.piercing && a.by == b.by;
}
void PrintTo(const Hit& h, std::ostream* os) {
  *os << "{" << h.victim << " " << h.basic << "/" << h.piercing << " by " << h.by << "}";
}

TEST_F(ShotStep, ImpactSplashesHitsTheTargetAndTheWalls) {
  // The target A and its neighbour B of nation 1, an ally C of the
  // shooter's, a flyer F over the cell below A.
  Put(1, 1, 10, 10);
  Put(2, 1, 11, 9);
  Put(3, 0, 9, 10);
  Put(4, 1, 10, 11, true);
  Unit& s = Put(5, 0, 5, 5);
  // Walls under the target and on the diagonal: the life they lose.
  const uint8_t cells[] = {10, 10, 11, 11};
  ASSERT_EQ(CreateWallSet(0, 1, 2, cells), 0);
  struct WallLoss {
    int centre, corner;
  };
  struct Case {
    const char* what;
    uint8_t fireFlags;
    bool shooterGone;
    std::vector<Hit> hits;
    WallLoss walls;
  } cases[] = {
      {"splash, air, direct",
       MonsterType::FF_LETTER_A | MonsterType::FF_LETTER_P | MonsterType::FF_LETTER_T,
       false,
       {{1, 40, 8, 5}, {4, 10, 2, 5}, {2, 10, 2, 5}, {1, 40, 8, 5}},
       {320 + 640, 320}},
      {"splash on the ground only", MonsterType::FF_LETTER_T, false, {{1, 40, 8, 5}, {2, 10, 2, 5}}, {320 + 640, 320}},
      {"direct hit only", MonsterType::FF_LETTER_P, false, {{1, 40, 8, 5}}, {640, 0}},
      {"a shooter that died is not credited", MonsterType::FF_LETTER_P, true, {{1, 40, 8, 0xFFFF}}, {640, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearShotPool();
    Damages.clear();
    for (WallCell& w : WallSystem[0].Cells) w.life = w.maxLife;
    gunner.FireFlags = c.fireFlags;
    s.Dead = false;
    // Fired from the target cell's anchor: it impacts in the first pass.
    ShootAt(2, Anchor(10), Anchor(10), 8, s.NMask, s.OID, 10, 10, 1);
    const int slot = LastShot;
    s.Dead = c.shooterGone;
    ProcessShots();
    EXPECT_FALSE(ShotUsed[slot]);
    EXPECT_EQ(Hits(), c.hits);
    EXPECT_EQ(kWallMaxLife - FindWallCell(10, 10)->life, c.walls.centre);
    EXPECT_EQ(kWallMaxLife - FindWallCell(11, 11)->life, c.walls.corner);
    EXPECT_TRUE(LiveShots().empty());
  }
}

TEST_F(ShotStep, TheChildWeaponStartsWhereTheShotEnds) {
  Put(1, 1, 10, 10);
  Unit& s = Put(5, 0, 5, 5);
  gunner.FireFlags = MonsterType::FF_LETTER_P;
  Weapons[2].Child = 9;
  Weapons[9].Basic = 5;
  Weapons[9].Piercing = 1;
  ShootAt(2, Anchor(10) + 3, Anchor(10), 8, s.NMask, s.OID, 10, 10, 1);
  ProcessShots();
  // Launched above the shot's slot, the child runs in the same pass: made
  // without a shooter, its blast strikes with the child weapon's own damage.
  EXPECT_EQ(Hits(), (std::vector<Hit>{{1, 40, 8, 5}, {1, 5, 1, 0xFFFF}}));
  const Shot& child = Shots[1];
  EXPECT_EQ(child.ShotWeapon, 9);
  EXPECT_EQ(child.PosX, (Anchor(10) + 3) * 256);
  EXPECT_EQ(child.Speed, 0);
  EXPECT_EQ(child.Mask, 255);
  EXPECT_EQ(child.Shooter, kNoUnit);
  EXPECT_TRUE(LiveShots().empty());
}

TEST_F(ShotStep, AReplacedShooterIsNotCredited) {
  Put(1, 1, 10, 10);
  Unit& s = Put(5, 0, 5, 5);
  gunner.FireFlags = MonsterType::FF_LETTER_P;
  ShootAt(2, Anchor(10), Anchor(10), 8, s.NMask, s.OID, 10, 10, 1);
  s.Serial++;  // the slot now holds another unit
  ProcessShots();
  EXPECT_EQ(Hits(), (std::vector<Hit>{{1, 40, 8, 0xFFFF}}));
}

TEST_F(ShotStep, ShotsLeavingTheMapVanishWithoutEffect) {
  Put(1, 1, 1, 1);
  Weapons[2].Child = 9;
  struct Case {
    const char* what;
    int32_t x, y;
  } cases[] = {
      {"column 0", Anchor(0), Anchor(5)},       {"row 0", Anchor(5), Anchor(0)},
      {"column msx", Anchor(30), Anchor(5)},    {"row msy", Anchor(5), Anchor(30)},
      {"left of the map", -Anchor(3), Anchor(5)}, {"above the map", Anchor(5), -Anchor(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearShotPool();
    gunner.FireFlags = MonsterType::FF_LETTER_T;
    LaunchShot(2, c.x, c.y, 8, 0, 1, 1, 1, kNoUnit, 0);
    Shots[LastShot].Travelled = 60000;  // due to impact
    const int32_t x = Shots[LastShot].PosX;
    ProcessShots();
    EXPECT_TRUE(LiveShots().empty());
    EXPECT_EQ(Shots[0].PosX, x);  // not moved
    EXPECT_TRUE(Damages.empty());
  }
}

TEST_F(ShotStep, AShotBeyondItsRangeImpactsWhereItHasFlown) {
  Put(1, 1, 13, 10);
  gunner.FireFlags = MonsterType::FF_LETTER_T;
  Unit& s = Put(5, 0, 10, 10);
  // Range 1: (1 + 2) * 128 travelled, the target cell 8 cells away.
  LaunchShot(2, Anchor(10), Anchor(10), 64, s.NMask, s.OID, 18, 10, kNoUnit, 1);
  Looping(LastShot);
  EXPECT_EQ(RunOut(20), 7);
  // Six passes of 64 reach 384, the seventh passes it, from cell 13.
  EXPECT_EQ(Hits(), (std::vector<Hit>{{1, 40, 8, 5}}));
}

TEST_F(ShotStep, AOneRunAnimationStrikesItsCellAtItsEnd) {
  struct Case {
    const char* what;
    bool ground, flyer;
    uint16_t victim;
  } cases[] = {{"the ground unit", true, true, 1}, {"else the flyer", false, true, 2}, {"nobody", false, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.ground) Put(1, 0, 8, 8);
    if (c.flyer) Put(2, 1, 8, 8, true);
    Weapons[3].Piercing = 10;
    Weapons[3].Basic = 12;
    // A death explosion: no shooter, any nation is struck.
    LaunchShotDir(3, Anchor(8), Anchor(8), 64, 0, 255, kNoUnit);
    Shots[0].FrameCount = Shots[0].Frames = 3;
    ProcessShots();
    ProcessShots();
    EXPECT_TRUE(Damages.empty());
    EXPECT_TRUE(ShotUsed[0]);
    ProcessShots();
    EXPECT_FALSE(ShotUsed[0]);
    if (c.victim)
      EXPECT_EQ(Hits(), (std::vector<Hit>{{c.victim, 12, 10, 0xFFFF}}));
    else
      EXPECT_TRUE(Damages.empty());
  }
}

TEST_F(ShotStep, FramesOfZeroEndALoopAfterOneRunAndLoopsGoRound) {
  LaunchShotDir(2, Anchor(8), Anchor(8), 0, 0, 0, kNoUnit);
  Shot& s = Looping(0);
  s.FrameCount = 3;
  s.Frames = 1;
  for (int k = 0; k < 3; k++) ProcessShots();
  EXPECT_EQ(s.Frame, 0);  // round again
  EXPECT_TRUE(ShotUsed[0]);
  s.Frames = 0;
  EXPECT_EQ(RunOut(5), 3);  // frames 0, 1, 2 once
}

TEST_F(ShotStep, WaterOnlyShotsEndOverLand) {
  PutTile(12, 10, kSea);
  PutTile(13, 10, kSea);
  gunner.MoveFlags = MonsterType::MF_LETTER_W;
  gunner.FireFlags = 0;
  Unit& s = Put(5, 0, 12, 10);
  LaunchShot(2, Anchor(12), Anchor(10), 64, s.NMask, s.OID, 20, 10, kNoUnit, 20);
  Looping(LastShot);
  EXPECT_EQ(RunOut(10), 4);  // cells 12, 13, 13, then land at 14
}

TEST_F(ShotStep, AnInterceptorDestroysItsMissileWithinACellAndVanishesNext) {
  Weapons[2].Child = 9;
  LaunchShotDir(2, Anchor(20), Anchor(10), 192, 1, 0, kNoUnit);  // the missile, slowly north
  const int missile = 0;
  Looping(missile);
  Unit& d = Put(5, 1, 20, 14);
  LaunchInterceptor(2, Anchor(20), Anchor(14), 128, d.NMask, d.OID, missile);
  const int interceptor = LastShot;
  Looping(interceptor);
  int passes = 0;
  while (ShotUsed[missile] && passes < 10) {
    ProcessShots();
    passes++;
  }
  // Four cells apart, a cell closer each pass: within one cell (128) only
  // in the fifth.
  EXPECT_EQ(passes, 5);
  EXPECT_TRUE(ShotUsed[interceptor]);
  // Its child was made where it stood, and ran in the same pass.
  const Shot& child = Shots[2];
  EXPECT_EQ(child.ShotWeapon, 9);
  EXPECT_EQ(child.CellX, 20);
  EXPECT_EQ(child.CellY, 10);
  ProcessShots();
  EXPECT_FALSE(ShotUsed[interceptor]);
}

// ---- Drawing ----

using viewfix::Box;

class ShotDrawing : public viewfix::ViewTest {
 protected:
  void SetUp() override {
    viewfix::ViewTest::SetUp();
    unitfix::ClearLogs();
    // Facing f shows sprite f of set 0 (a 6 by 4 box of colour 200 + f) at
    // offset (4, 2).
    viewfix::SetWeaponFrames(4, 2);
    std::vector<Box> boxes;
    for (int f = 0; f < UsedFacings; f++) boxes.push_back({6, 4, static_cast<uint8_t>(200 + f)});
    MonSprites[0] = Own(viewfix::MakeSet(boxes));
    MonSpritesHalf[0] = Own(viewfix::MakeSet(boxes));
  }
  void TearDown() override {
    MonSpritesHalf[0] = nullptr;
    viewfix::ViewTest::TearDown();
  }
  // A looping shot at pixel (px, py) of the map with that facing's frames.
  Shot& Make(int px, int py, int facing, uint8_t drawMode = 0) {
    const int slot = TakeShotSlot();
    Shot& s = Shots[slot];
    s.PosX = px << 10;
    s.PosY = py << 10;
    s.Facing = static_cast<uint8_t>(facing);
    s.FrameList = static_cast<uint32_t>((facing >= 5 ? 8 - facing : facing) * DirEntrySize);
    s.FrameCount = s.Frames = 1;
    s.TargetX = s.TargetY = 255;
    s.MaxTravel = 60000;
    s.DrawMode = drawMode;
    return s;
  }
};

TEST_F(ShotDrawing, FramesByFacingMirroredFromTheRightAndHalved) {
  // Cell (3, 2) at pixel (96, 64) of the map.
  Make(96 + 5, 64 + 7, 1);
  Make(160, 64, 7);  // mirrored: the list of facing 1, from the right edge
  Make(96, 128, 2);
  ProcessShots();
  const int x0 = CellX(1), y0 = CellY(1);  // map pixel 32, 32
  EXPECT_EQ(At(x0 + 96 + 5 + 4 - 32, y0 + 64 + 7 + 2 - 32), 201);
  EXPECT_EQ(At(x0 + 96 + 5 + 4 - 32 + 5, y0 + 64 + 7 + 2 - 32 + 3), 201);
  EXPECT_EQ(At(x0 + 96 + 5 + 4 - 32 + 6, y0 + 64 + 7 + 2 - 32), viewfix::kBack);
  // Mirrored: right edge at 32 - 4 past the position.
  EXPECT_EQ(At(x0 + 160 + 28 - 32, y0 + 64 + 2 - 32), 201);
  EXPECT_EQ(At(x0 + 160 + 23 - 32, y0 + 64 + 2 - 32), 201);
  EXPECT_EQ(At(x0 + 160 + 22 - 32, y0 + 64 + 2 - 32), viewfix::kBack);
  EXPECT_EQ(At(x0 + 96 + 4 - 32, y0 + 128 + 2 - 32), 202);

  // The half view: positions and offsets halved, from the same shots.
  std::fill(image->px.begin(), image->px.end(), viewfix::kBack);
  HalfView = 1;
  DrawShots();
  EXPECT_EQ(At(smapx + (96 + 5) / 2 - 16 + 2, smapy + (64 + 7) / 2 - 16 + 1), 201);
  EXPECT_EQ(At(smapx + 160 / 2 - 16 + 14, smapy + 64 / 2 - 16 + 1), 201);
}

// Shots in slots far apart, each group of free slots around them passed
// over, are all drawn, a later slot's over an earlier one's.
TEST_F(ShotDrawing, EveryUsedSlotIsDrawnInSlotOrder) {
  struct Case {
    int slot, cellX, facing;
  };
  const Case cases[] = {{0, 2, 0}, {7, 3, 1}, {8, 4, 2}, {4095, 5, 3}, {8191, 6, 4}, {8190, 6, 3}, {9, 2, 4}};
  ClearShotPool();
  for (const Case& c : cases) {
    ShotUsed[c.slot] = 1;
    Shot& s = Shots[c.slot];
    s = Shot{};
    s.PosX = (32 * c.cellX) << 10;
    s.PosY = (32 * 2) << 10;
    SetShotCell(c.slot, static_cast<uint8_t>(c.cellX), 2);
    s.Facing = static_cast<uint8_t>(c.facing);
    s.FrameList = static_cast<uint32_t>(c.facing * DirEntrySize);
    s.FrameCount = s.Frames = 1;
  }
  DrawShots();
  // Cell 2 shows slot 9 over slot 0, cell 6 slot 8191 over slot 8190.
  const uint8_t expected[] = {204, 201, 202, 203, 204};
  for (int cell = 2; cell <= 6; cell++)
    EXPECT_EQ(At(CellX(cell) + 4 + 2, CellY(2) + 2 + 1), expected[cell - 2]) << "cell " << cell;
}

// The redraw finds the shots it shows in the cells' copy, sixteen slots at
// a time: it must take exactly the used slots the step's cell test takes,
// at the view's edges, on the map's last cells and over free slots.
TEST_F(ShotDrawing, TheShotsFoundInViewAreThoseTheCellTestTakes) {
  struct View {
    int x, y, w, h;
  };
  const View views[] = {{1, 1, 30, 30}, {1, 1, 8, 6}, {3, 200, 1, 1}, {216, 230, 38, 24}, {230, 231, 25, 24},
                        {100, 7, 0, 0}, {1, 1, 254, 254}};
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  for (const View& v : views) {
    mapx = v.x, mapy = v.y, smaplx = v.w, smaply = v.h;
    // Around each edge of the view most of all; a free slot keeps cells in
    // view.
    auto near = [&](int from, int size) {
      const int edges[] = {from - 1, from, from + size, from + size + 1};
      return static_cast<uint8_t>(next(3) ? edges[next(4)] : next(256));
    };
    ClearShotPool();
    for (int k = 0; k < kShotSlots; k++) {
      SetShotCell(k, near(v.x, v.w), near(v.y, v.h));
      ShotUsed[k] = next(3) != 0;
    }
    std::vector<uint16_t> expected;
    for (int k = 0; k < kShotSlots; k++)
      if (ShotUsed[k] && ShotCellInView(Shots[k].CellX, Shots[k].CellY)) expected.push_back(static_cast<uint16_t>(k));
    static uint16_t found[kShotSlots];
    const int n = ShotsInView(found);
    EXPECT_EQ(std::vector<uint16_t>(found, found + n), expected) << "view at " << v.x << ", " << v.y;
  }
  ClearShotPool();
}

// A debug build checks the cells' copy against the records whenever the
// redraw reads it: a cell written past SetShotCell is caught.
using ShotDrawingDeathTest = ShotDrawing;
TEST_F(ShotDrawingDeathTest, ACellWrittenPastItsCopyIsCaught) {
#ifdef NDEBUG
  GTEST_SKIP() << "the check is the debug build's";
#else
  Make(96, 64, 0);
  Shot& s = Make(128, 64, 0);
  ProcessShots();
  DrawShots();
  s.CellX++;
  EXPECT_DEATH(DrawShots(), "ShotCells");
  ClearShotPool();
#endif
}

TEST_F(ShotDrawing, OnlyShotsInTheViewAreDrawn) {
  Shot& in = Make(32 * 8, 32 * 5, 0);  // cell (8, 5): one beyond the view's last column
  Shot& out = Make(32 * 10, 32 * 5, 0);
  ProcessShots();
  EXPECT_NE(in.Flags & Shot::Visible, 0);
  EXPECT_EQ(out.Flags & Shot::Visible, 0);
}

// The step runs the same with nobody drawing: the simulation alone moves,
// animates and ends its shots exactly as the game does, and draws nothing.
TEST_F(ShotDrawing, TheStepWithoutAViewMovesShotsAsTheGameDoesAndDrawsNothing) {
  Make(96 + 5, 64 + 7, 1).VelX = 3 << 10;
  Make(160, 64, 7).VelY = -(5 << 10);
  Make(32 * 10, 32 * 5, 0).VelX = -(40 << 10);  // comes into the view
  const std::vector<Shot> start(Shots, Shots + kShotSlots);
  const std::vector<uint8_t> used(ShotUsed, ShotUsed + kShotSlots);
  const uint16_t hint = ShotHint;
  auto run = [] {
    std::vector<uint8_t> bytes;
    for (int pass = 0; pass < 3; pass++) ProcessShots();
    for (int i = 0; i < kShotSlots; i++) {
      if (!ShotUsed[i]) continue;
      uint8_t b[kShotBytes];
      WriteShotBytes(Shots[i], b);
      bytes.push_back(static_cast<uint8_t>(i));
      bytes.insert(bytes.end(), b, b + kShotBytes);
    }
    return bytes;
  };
  const std::vector<uint8_t> drawn = run();
  ASSERT_NE(std::count(image->px.begin(), image->px.end(), viewfix::kBack), std::ssize(image->px));

  std::copy(start.begin(), start.end(), Shots);
  std::copy(used.begin(), used.end(), ShotUsed);
  ShotHint = hint;
  std::fill(image->px.begin(), image->px.end(), viewfix::kBack);
  const Notices connected = Notify;
  Notify = Notices{};
  const std::vector<uint8_t> alone = run();
  Notify = connected;
  EXPECT_EQ(alone, drawn);
  EXPECT_EQ(std::count(image->px.begin(), image->px.end(), viewfix::kBack), std::ssize(image->px));
}

}  // namespace
