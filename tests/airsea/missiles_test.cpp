// Tracked missiles: registration, interception by the nearest defender of
// another alliance, dropping missiles that are gone, and the minimap marks.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "airsea/missiles.h"
#include "airsea/missiles_draw.h"
#include "airsea/shots.h"
#include "airsea/weapons.h"
#include "engine/digest.h"
#include "engine/this_machine.h"
#include "tests/harness/draw_target.h"
#include "tests/harness/unit_fixture.h"
#include "units/create.h"

namespace {

using namespace unitfix;

class Missiles : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeShotWorld(60, 60);
    ClearTrackedShots();
    SetNation(0, {&type});
    SetNation(1, {&type});
  }
  // The nations point at this fixture's type: none may keep it past the test.
  void TearDown() override {
    for (int k = 0; k < 3; k++) SetNation(k, {});
  }
  // A missile of nation 0 at its target cell, tracked; returns its slot.
  int Missile(int tx, int ty) {
    LaunchShot(20, 30 * 128, 30 * 128, 16, 1, kNoUnit, tx, ty, kNoUnit, 40);
    const int slot = LastShot;
    TrackShot(slot);
    return slot;
  }
  Unit& Defender(int slot, int nation, int x, int y, int charges) {
    Unit& u = PutUnit(slot, nation, x, y);
    u.Defender = true;
    u.Charges = static_cast<uint8_t>(charges);
    u.WeaponRec = 22;
    u.ShotDX = 16;
    u.ShotDY = 8;
    return u;
  }
  // Slot -> the defender whose interceptor homes on it.
  static std::vector<std::pair<int, int>> Interceptors() {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < kShotSlots; i++)
      if (ShotUsed[i] && (Shots[i].Homing & Shot::Homes)) out.push_back({Shots[i].TargetOID, Shots[i].Shooter});
    return out;
  }
  MonsterType type = GroundType(100, 2);
};

TEST_F(Missiles, EachMissileDrawsOneInterceptorFromTheNearestDefender) {
  struct Case {
    const char* what;
    std::vector<std::array<int, 4>> defenders;  // slot, nation, cell x (y alike), charges
    std::vector<std::pair<int, int>> answers;   // missile index -> defender slot
    std::vector<int> chargesLeft;
  } cases[] = {
      {"two missiles, two defenders", {{4, 1, 12, 3}, {7, 1, 40, 3}}, {{0, 4}, {1, 7}}, {2, 2}},
      {"one defender with two charges answers both", {{4, 1, 40, 2}}, {{0, 4}, {1, 4}}, {0}},
      {"one charge: the second missile waits", {{4, 1, 40, 1}}, {{0, 4}}, {0}},
      {"the same alliance never answers", {{4, 0, 12, 3}}, {}, {3}},
      {"the nearest defender of another alliance", {{4, 0, 10, 3}, {5, 2, 13, 3}, {6, 1, 11, 3}}, {{0, 6}, {1, 5}},
       {3, 2, 2}},
      {"the lowest slot on a tie", {{9, 1, 12, 3}, {8, 1, 8, 3}}, {{0, 8}, {1, 9}}, {2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    SetNation(2, {&type});
    std::vector<Unit*> ds;
    for (const auto& d : c.defenders) ds.push_back(&Defender(d[0], d[1], d[2], d[2], d[3]));
    const int m[2] = {Missile(10, 10), Missile(42, 42)};
    ASSERT_EQ(NTrackedShots, 2);
    InterceptShots();
    InterceptShots();  // a missile is answered once
    std::vector<std::pair<int, int>> want;
    for (auto [k, d] : c.answers) want.push_back({m[k], d});
    EXPECT_EQ(Interceptors(), want);
    for (size_t i = 0; i < ds.size(); i++) EXPECT_EQ(ds[i]->Charges, c.chargesLeft[i]) << i;
    EXPECT_EQ(NTrackedShots, 2);
  }
}

TEST_F(Missiles, TheInterceptorLeavesFromTheDefendersWeaponPoint) {
  Unit& d = Defender(4, 1, 12, 14, 1);
  Missile(10, 10);
  InterceptShots();
  ASSERT_EQ(Interceptors().size(), 1u);
  const Shot& s = Shots[LastShot];
  EXPECT_EQ(s.PosX, (12 * 32 + 16) * 4 * 256);
  EXPECT_EQ(s.PosY, (14 * 32 + 8) * 4 * 256);
  EXPECT_EQ(s.Speed, 128);
  EXPECT_EQ(s.Mask, d.NMask);
  EXPECT_EQ(s.ShotWeapon, 22);
  EXPECT_EQ(TrackedShots[0].Sent, 1);
}

TEST_F(Missiles, MissilesThatAreGoneOrReplacedAreDropped) {
  const int a = Missile(10, 10);
  const int b = Missile(20, 20);
  Missile(30, 30);
  FreeShot(a);
  // b's slot is taken again by another shot: a new serial.
  FreeShot(b);
  ShotHint = static_cast<uint16_t>(b);
  RandTable[(RandIndex + 1) & 8191] = static_cast<int16_t>((Shots[b].Serial + 1) & 0x7FFF);
  LaunchShotDir(2, 128, 128, 0, 0, 0, kNoUnit);
  ASSERT_TRUE(ShotUsed[b]);
  InterceptShots();
  EXPECT_EQ(NTrackedShots, 1);
  EXPECT_EQ(TrackedShots[0].Slot, kFreeEntry);
  EXPECT_EQ(TrackedShots[1].Slot, kFreeEntry);
  EXPECT_NE(TrackedShots[2].Slot, kFreeEntry);
  // The next missile takes the first free entry.
  Missile(40, 40);
  EXPECT_EQ(TrackedShots[0].Slot, LastShot);
}

TEST_F(Missiles, TrackingTakesOnlyLiveShotsAndStopsWhenFull) {
  for (int slot : {-1, kShotSlots, 5000, 70000}) TrackShot(slot);
  EXPECT_EQ(NTrackedShots, 0);
  for (int k = 0; k < kTrackedShots + 3; k++) Missile(10, 10);
  EXPECT_EQ(NTrackedShots, kTrackedShots);
  TrackedShots[3].Sent = 1;
  ClearTrackedShots();
  EXPECT_EQ(NTrackedShots, 0);
  for (const TrackedShot& t : TrackedShots) {
    EXPECT_EQ(t.Slot, kFreeEntry);
    EXPECT_EQ(t.Serial, kFreeEntry);
  }
  EXPECT_EQ(TrackedShots[3].Sent, 1);  // the sent flags are left
  // A cleared table answers nothing, even for a live missile in slot 0.
  Defender(4, 1, 10, 10, 5);
  InterceptShots();
  EXPECT_TRUE(Interceptors().empty());
}

TEST_F(Missiles, TheMinimapMarksTheMissileAndItsTarget) {
  harness::DrawTarget image(200, 200, 0);
  SetClipWindow(0, 0, 200, 200, 200);
  minix = 50;
  miniy = 40;
  Missile(21, 31);
  Shots[LastShot].PosX = 17 << 16;  // cells 34..35
  Shots[LastShot].PosY = 9 << 16;
  DrawTrackedShots();
  std::vector<std::pair<int, int>> missile, target;
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 200; x++) {
      if (image.At(x, y) == 255) missile.push_back({x, y});
      if (image.At(x, y) == 251) target.push_back({x, y});
    }
  EXPECT_EQ(missile, (std::vector<std::pair<int, int>>{{67, 48}, {66, 49}, {67, 49}, {68, 49}, {67, 50}}));
  // At half the target cell, an open centre.
  EXPECT_EQ(target, (std::vector<std::pair<int, int>>{
                        {60, 53}, {60, 54}, {58, 55}, {59, 55}, {61, 55}, {62, 55}, {60, 56}, {60, 57}}));
}

TEST_F(Missiles, TheDigestCoversTheTable) {
  Missile(10, 10);
  const std::function<void()> changes[] = {[] { TrackedShots[0].Sent = 1; }, [] { TrackedShots[5].Serial = 3; },
                                           [] { NTrackedShots++; }};
  for (const auto& change : changes) {
    const uint64_t before = StateDigest();
    change();
    EXPECT_NE(StateDigest(), before);
  }
}

}  // namespace
