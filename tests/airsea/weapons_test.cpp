// Weapons and the shot pool: the trigonometric tables, the launches and
// their aim, the pool's search, the saved record and the digest.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/harness/call_trace.h"
#include "airsea/shots.h"
#include "airsea/spells.h"
#include "airsea/weapons.h"
#include "descriptions/desc_lang.h"
#include "descriptions/weapon_file.h"
#include "engine/digest.h"
#include "engine/sound.h"
#include "engine/random.h"
#include "tests/harness/harness.h"
#include "tests/harness/unit_fixture.h"
#include "units/create.h"
#include "units/graphics.h"
#include "units/nation.h"

namespace {

using namespace unitfix;

// The tables as double precision with truncation gives them (a float build
// differs in a few entries).
constexpr int16_t kSin[257] = {
    0, 6, 12, 18, 25, 31, 37, 43, 49, 56, 62, 68, 74, 80, 86, 92,
    97, 103, 109, 115, 120, 126, 131, 136, 142, 147, 152, 157, 162, 167, 171, 176,
    181, 185, 189, 193, 197, 201, 205, 209, 212, 216, 219, 222, 225, 228, 231, 234,
    236, 238, 241, 243, 244, 246, 248, 249, 251, 252, 253, 254, 254, 255, 255, 255,
    255, 255, 255, 255, 254, 254, 253, 252, 251, 249, 248, 246, 244, 243, 241, 238,
    236, 234, 231, 228, 225, 222, 219, 216, 212, 209, 205, 201, 197, 193, 189, 185,
    181, 176, 171, 167, 162, 157, 152, 147, 142, 136, 131, 126, 120, 115, 109, 103,
    97, 92, 86, 80, 74, 68, 62, 56, 49, 43, 37, 31, 25, 18, 12, 6,
    0, -6, -12, -18, -25, -31, -37, -43, -49, -56, -62, -68, -74, -80, -86, -92,
    -97, -103, -109, -115, -120, -126, -131, -136, -142, -147, -152, -157, -162, -167, -171, -176,
    -181, -185, -189, -193, -197, -201, -205, -209, -212, -216, -219, -222, -225, -228, -231, -234,
    -236, -238, -241, -243, -244, -246, -248, -249, -251, -252, -253, -254, -254, -255, -255, -255,
    -255, -255, -255, -255, -254, -254, -253, -252, -251, -249, -248, -246, -244, -243, -241, -238,
    -236, -234, -231, -228, -225, -222, -219, -216, -212, -209, -205, -201, -197, -193, -189, -185,
    -181, -176, -171, -167, -162, -157, -152, -147, -142, -136, -131, -126, -120, -115, -109, -103,
    -97, -92, -86, -80, -74, -68, -62, -56, -49, -43, -37, -31, -25, -18, -12, -6,
    0,
};
// The values are the sine table read 64 entries on, with one exception: entry 0 is 256 where
// kSin[64] is 255, and entry 256, a full turn later, is 255 again. Direction 0 read from the
// tables is thus a little longer than the other three axes.
constexpr int16_t kCos[257] = {
    256, 255, 255, 255, 254, 254, 253, 252, 251, 249, 248, 246, 244, 243, 241, 238,
    236, 234, 231, 228, 225, 222, 219, 216, 212, 209, 205, 201, 197, 193, 189, 185,
    181, 176, 171, 167, 162, 157, 152, 147, 142, 136, 131, 126, 120, 115, 109, 103,
    97, 92, 86, 80, 74, 68, 62, 56, 49, 43, 37, 31, 25, 18, 12, 6,
    0, -6, -12, -18, -25, -31, -37, -43, -49, -56, -62, -68, -74, -80, -86, -92,
    -97, -103, -109, -115, -120, -126, -131, -136, -142, -147, -152, -157, -162, -167, -171, -176,
    -181, -185, -189, -193, -197, -201, -205, -209, -212, -216, -219, -222, -225, -228, -231, -234,
    -236, -238, -241, -243, -244, -246, -248, -249, -251, -252, -253, -254, -254, -255, -255, -255,
    -255, -255, -255, -255, -254, -254, -253, -252, -251, -249, -248, -246, -244, -243, -241, -238,
    -236, -234, -231, -228, -225, -222, -219, -216, -212, -209, -205, -201, -197, -193, -189, -185,
    -181, -176, -171, -167, -162, -157, -152, -147, -142, -136, -131, -126, -120, -115, -109, -103,
    -97, -92, -86, -80, -74, -68, -62, -56, -49, -43, -37, -31, -25, -18, -12, -6,
    0, 6, 12, 18, 25, 31, 37, 43, 49, 56, 62, 68, 74, 80, 86, 92,
    97, 103, 109, 115, 120, 126, 131, 136, 142, 147, 152, 157, 162, 167, 171, 176,
    181, 185, 189, 193, 197, 201, 205, 209, 212, 216, 219, 222, 225, 228, 231, 234,
    236, 238, 241, 243, 244, 246, 248, 249, 251, 252, 253, 254, 254, 255, 255, 255,
    255,
};
// The index is a slope from 0 to 1 in steps of 1/256 and the value an angle in 256ths of a turn,
// so slope 1/2 is entry 128 and gives 18. Steeper lines need the complement to 64: the aim test's
// equal dx and dy expects 64 - 31 = 33.
constexpr int16_t kAtan[257] = {
    0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2,
    2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4,
    5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7,
    7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 9, 9, 9, 9, 9, 9,
    9, 10, 10, 10, 10, 10, 10, 11, 11, 11, 11, 11, 11, 11, 12, 12,
    12, 12, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 14, 14, 14, 14,
    14, 14, 14, 15, 15, 15, 15, 15, 15, 15, 15, 16, 16, 16, 16, 16,
    16, 16, 17, 17, 17, 17, 17, 17, 17, 17, 18, 18, 18, 18, 18, 18,
    18, 19, 19, 19, 19, 19, 19, 19, 19, 20, 20, 20, 20, 20, 20, 20,
    20, 20, 21, 21, 21, 21, 21, 21, 21, 21, 22, 22, 22, 22, 22, 22,
    22, 22, 22, 23, 23, 23, 23, 23, 23, 23, 23, 23, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 25, 25, 25, 25, 25, 25, 25, 25, 25, 26, 26,
    26, 26, 26, 26, 26, 26, 26, 26, 27, 27, 27, 27, 27, 27, 27, 27,
    27, 27, 27, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 29, 29, 29,
    29, 29, 29, 29, 29, 29, 29, 29, 29, 30, 30, 30, 30, 30, 30, 30,
    30, 30, 30, 30, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31,
    31,
};

TEST(TrigTables, EveryEntryMatchesTheGoldenTable) {
  // Zeroes put in first make sure that the sines compared below come from this call and not from
  // an earlier build of the tables in the same program.
  std::memset(SinTab, 0, sizeof SinTab);
  BuildTrigTables();
  for (int i = 0; i < kTrigEntries; i++) {
    EXPECT_EQ(SinTab[i], kSin[i]) << i;
    EXPECT_EQ(CosTab[i], kCos[i]) << i;
    EXPECT_EQ(AtanTab[i], kAtan[i]) << i;
  }
  // These three are spelled out because rounding would make them 256, -256 and 32; truncation
  // leaves each one short.
  EXPECT_EQ(SinTab[64], 255);
  EXPECT_EQ(CosTab[128], -255);
  EXPECT_EQ(AtanTab[256], 31);
}

// A 30 by 30 land map, bare weapons, a shooter type with damages 10 and 6
// and range 5; units are put in their slots by hand.
class Launches : public ::testing::Test {
 protected:
  // Weapon 2 and the archer differ in damage (7 and 3 against 10 and 6) and in range (4 against
  // 5), so an expected number shows which of the two a launch took it from. Weapon 5 has a spell
  // type, which turns its launches into casts.
  void SetUp() override {
    MakeShotWorld(30, 30);
    archer = GroundType(40, 2);
    archer.PiercingDamage = 10;
    archer.BasicDamage = 6;
    archer.Range = 5;
    archer.ShotSpeed = 24;
    SetNation(0, {&archer});
    SetNation(1, {&archer});
    Weapons[2].Piercing = 7;
    Weapons[2].Basic = 3;
    Weapons[2].Range = 4;
    Weapons[2].DrawMode = kDrawTinted;
    Weapons[5].SpellType = 5;
  }
  static Unit& Put(int slot, int nation, int x, int y) { return PutUnit(slot, nation, x, y); }
  // Both nations are given a pointer to this one object. A test may therefore change its flags
  // after SetUp, and the change holds for the units of either nation.
  MonsterType archer;
};

// A cell is 128 units wide and a shot's PosX and PosY hold 256ths of a unit, so cell 10 is 1280
// here and 327680 in PosX.
constexpr int32_t kAt = 10 * 128;  // the anchor of cell 10

// Two ways to a velocity show in the expected numbers. On a real distance the speed is split by dx
// and dy: for dx 512 and dy 256 units the whole root is 572, and 512 * 2560 / 572 gives 2291. With
// no distance to divide by, the tables are used for direction 192, and -255 * 10 gives -2550
// instead of the -2560 of a true shot north.
TEST_F(Launches, AimFromTheLaunchPointToTheTargetCell) {
  struct Case {
    const char* what;
    // The direction counts 256 steps a turn from east through south, so south is 64 and north 192.
    // The facing counts eight steps from north through east. Direction 18 is past the middle
    // between east at 0 and south-east at 32, hence facing 3.
    int tx, ty, speed;
    uint8_t dir, facing;
    int32_t velX, velY;
  } cases[] = {
      {"its own cell: north", 10, 10, 10, 192, 0, 0, -2550},
      {"equal dx and dy: the second branch", 12, 12, 10, 33, 3, 1810, 1810},
      {"east", 14, 10, 10, 0, 2, 2560, 0},
      {"west", 6, 10, 10, 128, 6, -2560, 0},
      {"north", 10, 6, 10, 192, 0, 0, -2560},
      {"south", 10, 14, 10, 64, 4, 0, 2560},
      {"north-east", 14, 8, 10, 238, 1, 2291, -1145},
      {"south-east", 14, 12, 10, 18, 3, 2291, 1145},
      {"south-west", 6, 12, 10, 110, 5, -2291, 1145},
      {"north-west", 6, 8, 10, 146, 7, -2291, -1145},
      {"speed 0", 14, 12, 0, 18, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty pool for each case is what lets the checks below look at slot 0 every time.
    ClearShotPool();
    EXPECT_EQ(LaunchShot(2, kAt, kAt, c.speed, 0x0F, kNoUnit, c.tx, c.ty, kNoUnit, 6), c.facing);
    ASSERT_EQ(LastShot, 0);
    const Shot& s = Shots[0];
    EXPECT_EQ(s.Dir, c.dir);
    EXPECT_EQ(s.Facing, c.facing);
    EXPECT_EQ(s.VelX, c.velX);
    EXPECT_EQ(s.VelY, c.velY);
    EXPECT_EQ(s.PosX, kAt * 256);
    EXPECT_EQ(s.CellX, 10);
    EXPECT_EQ(s.StartY, 10);
    EXPECT_EQ(s.TargetX, c.tx);
    EXPECT_EQ(s.TargetY, c.ty);
    // The last argument of the launch, 6, is a range in cells, and two more are added. Neither the
    // weapon's own range of 4 nor the distance to the target enters here.
    EXPECT_EQ(s.MaxTravel, 8 * 128);
    EXPECT_EQ(s.Mask, 0x0F);
    EXPECT_EQ(s.Speed, c.speed);
    EXPECT_EQ(s.Flags, Shot::OneShot);  // no look: its animation runs once
    EXPECT_EQ(s.DrawMode, kDrawTinted);
    EXPECT_EQ(s.ShotWeapon, 2);
    EXPECT_EQ(s.TargetOID, kNoUnit);
  }
}

// One shooter and one target go through ShootAt, ShootUnit and ShootCell in turn, and the travel
// limit tells the three apart. The shots are read through LastShot, since each launch takes a new
// slot.
TEST_F(Launches, ShooterGivesFlagsDamageAndRange) {
  archer.MoveFlags = MonsterType::MF_LETTER_W;
  archer.FireFlags = MonsterType::FF_LETTER_A | MonsterType::FF_LETTER_P | MonsterType::FF_LETTER_T;
  Unit& u = Put(3, 0, 10, 10);
  u.DamageFactor = 32;
  Unit& t = Put(4, 1, 14, 10);
  EXPECT_EQ(ShootAt(2, kAt, kAt, 10, u.NMask, u.OID, 14, 10, t.OID), 2);
  const Shot& a = Shots[LastShot];
  // Apart from OneShot all of these come through the shooter and the letters of its type; the
  // launch without a shooter further down keeps OneShot alone.
  EXPECT_EQ(a.Flags, Shot::OneShot | Shot::Reserved2 | Shot::Reserved3 | Shot::WaterOnly | Shot::HitsAir |
                         Shot::DirectHit | Shot::Splash);
  EXPECT_EQ(a.Piercing, 20);  // the type's damage, doubled by the factor
  EXPECT_EQ(a.Basic, 12);
  // This is 130 cells of 128, far past the type's range of 5. The same shooter gets only 15 cells
  // through ShootUnit below, so the limit depends on the function called.
  EXPECT_EQ(a.MaxTravel, 16640);
  EXPECT_EQ(a.Shooter, 3);
  // The units made by the fixture carry serial 0x100 plus their slot. A shot keeps slot and serial
  // together, for the shooter as well as for the target.
  EXPECT_EQ(a.ShooterSerial, 0x103);
  EXPECT_EQ(a.TargetOID, 4);
  EXPECT_EQ(a.TargetSerial, 0x104);

  // Without a shooter: the weapon's own damage and range.
  ShootAt(2, kAt, kAt, 10, 0, kNoUnit, 14, 10, 4);
  const Shot& b = Shots[LastShot];
  EXPECT_EQ(b.Flags, Shot::OneShot);
  EXPECT_EQ(b.Piercing, 7);
  EXPECT_EQ(b.Basic, 3);
  EXPECT_EQ(b.MaxTravel, (4 + 10) * 128);
  EXPECT_EQ(b.Shooter, kNoUnit);

  // The wrappers: the shooter type's speed, mask and range.
  EXPECT_EQ(ShootUnit(2, kAt, kAt, 3, 4), 2);
  const Shot& c = Shots[LastShot];
  EXPECT_EQ(c.Speed, 24);
  EXPECT_EQ(c.Mask, 1);
  EXPECT_EQ(c.MaxTravel, (5 + 10) * 128);
  t.Dead = true;
  // A 0 returned is also the facing north, so the result alone can't tell a refusal from a launch.
  // Here the unchanged LastShot does; note that LaunchShot and LaunchInterceptor set it to -1 when
  // they make no shot.
  int16_t last = LastShot;
  EXPECT_EQ(ShootUnit(2, kAt, kAt, 3, 4), 0);  // no live target
  EXPECT_EQ(LastShot, last);
  // A cell as target needs no live unit, so this works although unit 4 is dead. The range is the
  // weapon's 4 without a shooter and the type's 5 with one, plus 10 in both cases.
  ShootCell(2, kAt, kAt, 10, 0, kNoUnit, 12, 12);
  EXPECT_EQ(Shots[LastShot].MaxTravel, (4 + 10) * 128);
  EXPECT_EQ(Shots[LastShot].TargetOID, kNoUnit);
  ShootCell(2, kAt, kAt, 10, 0, 3, 12, 12);
  EXPECT_EQ(Shots[LastShot].MaxTravel, (5 + 10) * 128);
}

// A direction replaces the target, so the velocity comes straight from the tables: the sine of 64
// is 255, times speed 4. Damage and range still come from the shooter, while the letter set on its
// type must not reach the flags.
TEST_F(Launches, DirectedShotsCarryNoLettersAndNoTarget) {
  archer.FireFlags = MonsterType::FF_LETTER_T;
  Put(3, 0, 10, 10);
  LaunchShotDir(2, kAt, kAt, 64, 4, 0, 3);
  const Shot& s = Shots[0];
  EXPECT_EQ(s.Flags, Shot::OneShot);
  // 255 in both cell bytes stands for no target cell.
  EXPECT_EQ(s.TargetX, 255);
  EXPECT_EQ(s.TargetY, 255);
  EXPECT_EQ(s.TargetOID, kNoUnit);
  EXPECT_EQ(s.VelX, 0);
  EXPECT_EQ(s.VelY, 255 * 4);
  EXPECT_EQ(s.Facing, 4);
  EXPECT_EQ(s.MaxTravel, (5 + 2) * 128);
  EXPECT_EQ(s.Piercing, 10);

  // A scatter around direction 0 with a draw in the middle keeps it.
  RandTable[(RandIndex + 1) & 8191] = 16384;
  ScatterShot(2, kAt, kAt, 0, 8, 16, 64, 0, kNoUnit);
  EXPECT_EQ(Shots[1].Dir, 0);
  // The shot starts 16 units out along its direction rather than at the point given; direction 0
  // is east, so only X moves.
  EXPECT_EQ(Shots[1].PosX, (kAt + 16) * 256);
  EXPECT_EQ(Shots[1].PosY, kAt * 256);
  // The draw reads the entry after RandIndex, wrapped at 8192. The index has moved on with the
  // last scatter, so the place to plant the value must be worked out anew.
  RandTable[(RandIndex + 1) & 8191] = 0;  // the far end of the spread
  ScatterShot(2, kAt, kAt, 0, 8, 16, 64, 0, kNoUnit);
  // The lowest draw turns the shot by -96, which a direction byte holds as 160.
  EXPECT_EQ(Shots[2].Dir, 256 - 96);
}

// All three launch functions are tried with the spell weapon, and none of them may take a slot in
// the pool. The ordinary launch comes first so that LastShot is 0 and the reset to -1 can be seen.
TEST_F(Launches, SpellWeaponsCastAndMakeNoShot) {
  Put(3, 1, 10, 10);
  LaunchShot(2, kAt, kAt, 4, 0, kNoUnit, 12, 12, kNoUnit, 4);
  ASSERT_EQ(LastShot, 0);
  calls::StartRecording();
  EXPECT_EQ(LaunchShot(5, kAt + 64, kAt, 4, 0, kNoUnit, 12, 12, kNoUnit, 4), 0);
  EXPECT_EQ(LastShot, -1);  // the earlier launch's slot is not left there
  LaunchShotDir(5, kAt, kAt, 0, 4, 0, 3);
  EXPECT_EQ(LaunchInterceptor(5, kAt, kAt, 4, 0, 3, 0), 0);
  EXPECT_EQ(LastShot, -1);
  // Without a shooter the spell has no caster, not unit 0, and a boost ring
  // needs one: the two casts of unit 3 run, at the launch cell.
  int running = 0;
  for (const SpellEffect& s : SpellEffects)
    if (s.Active) {
      running++;
      EXPECT_EQ(s.CasterOID, 3);
      EXPECT_EQ(s.CenterX, 10 * 128);
    }
  // A cast that ran for the launch without a shooter would make this three.
  EXPECT_EQ(running, 2);
  // What is left is the ordinary shot made at the start.
  EXPECT_EQ(LiveShots().size(), 1u);
}

TEST_F(Launches, InterceptorsHomeOnALiveShot) {
  LaunchShotDir(2, kAt, kAt, 0, 0, 0, kNoUnit);
  // PosX counts 256ths, so 100 is under half a unit and the whole distance comes out as 0. The
  // interceptor must then fall back on direction 192 and its table sine of -255 instead of
  // dividing by that distance.
  Shots[0].PosX += 100;  // less than one unit of the square root away
  Put(3, 1, 10, 10);
  EXPECT_EQ(LaunchInterceptor(2, kAt, kAt, 128, 2, 3, 0), 0);  // facing 0: north
  ASSERT_EQ(LastShot, 1);
  const Shot& s = Shots[1];
  EXPECT_EQ(s.Homing, Shot::Homes);
  EXPECT_EQ(s.Dir, 192);
  EXPECT_EQ(s.VelY, -255 * 128);
  // For a homing shot this is a slot of the shot pool and not a unit; the serial beside it is the
  // target shot's.
  EXPECT_EQ(s.TargetOID, 0);
  EXPECT_EQ(s.TargetSerial, Shots[0].Serial);
  EXPECT_EQ(s.TargetX, 0);
  // That is 258 cells of 128. The number is over 32767, so the field must not become a signed
  // 16-bit one.
  EXPECT_EQ(s.MaxTravel, 33024);
  EXPECT_EQ(s.Piercing, 10);

  // Far away: aimed at the shot itself.
  Shots[0].PosX = (kAt + 4 * 128) * 256;
  EXPECT_EQ(LaunchInterceptor(2, kAt, kAt, 128, 2, 3, 0), 2);
  // With a real distance due east the full 256 per unit of speed comes back, where the tables'
  // south, west and north would give 255.
  EXPECT_EQ(Shots[LastShot].VelX, 128 * 256);
  FreeShot(0);
  // The target's slot is free now, so nothing is launched. The 0 looks like the facing north of
  // the first interceptor, and only LastShot tells them apart.
  EXPECT_EQ(LaunchInterceptor(2, kAt, kAt, 128, 2, 3, 0), 0);
  EXPECT_EQ(LastShot, -1);
  EXPECT_EQ(LiveShots().size(), 2u);
}

// The search starts at ShotHint, goes to the end of the pool and then on from slot 0; the hint is
// left one past the slot taken. Three launches from the last but one slot therefore take the last
// two and slot 0, and leave the hint at 1.
TEST_F(Launches, ThePoolWrapsAndRunsFull) {
  calls::StartRecording();
  Weapons[2].Sound = 7;
  ShotHint = kShotSlots - 2;
  for (int k = 0; k < 3; k++) LaunchShot(2, kAt, kAt, 4, 0, kNoUnit, 12, 12, kNoUnit, 4);
  EXPECT_EQ(LastShot, 0);
  EXPECT_TRUE(ShotUsed[kShotSlots - 2] && ShotUsed[kShotSlots - 1] && ShotUsed[0]);
  EXPECT_EQ(ShotHint, 1);
  std::memset(ShotUsed, 1, sizeof ShotUsed);
  FreeShot(5);
  FreeShot(5);  // a free slot stays free
  ShotHint = 100;
  LaunchShot(2, kAt, kAt, 4, 0, kNoUnit, 12, 12, kNoUnit, 4);
  EXPECT_EQ(LastShot, 5);  // the lowest free one after the wrap
  EXPECT_EQ(ShotHint, 6);
  // Emptied here so that the one request counted below can only be that of the launch into the
  // full pool.
  calls::SoundRequests.clear();
  EXPECT_EQ(LaunchShot(2, kAt, kAt, 4, 0, kNoUnit, 12, 12, kNoUnit, 4), 0);
  EXPECT_EQ(LastShot, -1);
  EXPECT_EQ(calls::SoundRequests.size(), 1u);  // the sound plays all the same
  EXPECT_EQ(calls::SoundRequests[0].id, 7);
  EXPECT_EQ(ShotHint, 6);
}

// The record is little-endian and has no gaps. ShooterSerial (0x5555) has no place in it, and
// FrameList is written as four zero bytes although it is 0x40 here.
TEST(ShotRecord, GoldenBytes) {
  Shot s;
  s.CellX = 0x11, s.CellY = 0x12, s.StartX = 0x13, s.StartY = 0x14;
  s.PosX = 0x01020304, s.PosY = -2, s.VelX = 1000, s.VelY = -1000;
  s.Speed = -3, s.Serial = 0xBEEF, s.Dir = 0xC0, s.Facing = 7, s.Mask = 0x81;
  s.Shooter = 0x0123, s.ShooterSerial = 0x5555, s.ShotWeapon = 21;
  s.Travelled = 0x0405, s.MaxTravel = 0x4100, s.Flags = 0xF3, s.Homing = 1, s.DrawMode = 2;
  s.FrameCount = 6, s.Frame = 5, s.Frames = 48, s.FramesPerDir = 6, s.Piercing = 0x1234, s.Basic = 0x56;
  s.FrameList = 0x40, s.TargetX = 200, s.TargetY = 201, s.TargetOID = 0xFFFF, s.TargetSerial = 0x7777;
  const uint8_t golden[kShotBytes] = {
      0x11, 0x12, 0x13, 0x14, 0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF,  // cells, PosX, PosY
      0xE8, 0x03, 0x00, 0x00, 0x18, 0xFC, 0xFF, 0xFF,                          // VelX, VelY
      0xFD, 0xFF, 0xEF, 0xBE, 0xC0, 0x07, 0x81,                                // Speed, Serial, Dir, Facing, Mask
      0x23, 0x01, 0x00, 0x00, 0x15, 0x00, 0x00, 0x00,                          // Shooter, ShotWeapon
      0x05, 0x04, 0x00, 0x41, 0xF3, 0x01, 0x02, 0x06, 0x05, 0x30, 0x06,        // Travelled .. FramesPerDir
      0x34, 0x12, 0x56, 0x00, 0x00, 0x00, 0x00, 0x00,                          // Piercing, Basic, FrameList
      0xC8, 0xC9, 0xFF, 0xFF, 0x77, 0x77,                                      // target
  };
  uint8_t out[kShotBytes];
  // The filler shows any byte the writer skips; without it a forgotten zero byte could pass by
  // chance.
  std::memset(out, 0xAA, sizeof out);
  WriteShotBytes(s, out);
  EXPECT_EQ(std::vector<uint8_t>(out, out + kShotBytes), std::vector<uint8_t>(golden, golden + kShotBytes));

  Shot back;
  ReadShotBytes(back, golden);
  uint8_t again[kShotBytes];
  // Writing the record out again compares every stored field at once. The single checks after it
  // pin the signs, such as the two bytes FD FF that must come back as -3.
  WriteShotBytes(back, again);
  EXPECT_EQ(std::vector<uint8_t>(again, again + kShotBytes), std::vector<uint8_t>(golden, golden + kShotBytes));
  EXPECT_EQ(back.PosY, -2);
  EXPECT_EQ(back.Speed, -3);
  EXPECT_EQ(back.Shooter, 0x0123);
  EXPECT_EQ(back.ShotWeapon, 21);

  // No shooter is -1 in the file, and comes back as none.
  s.Shooter = kNoUnit;
  WriteShotBytes(s, out);
  // Shooter starts at byte 27, after 12 bytes of cells and positions, 8 of velocity and 7 from
  // Speed to Mask. It takes four bytes in the record, so no shooter has to fill all four with FF.
  EXPECT_EQ(std::vector<uint8_t>(out + 27, out + 31), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
  ReadShotBytes(back, out);
  EXPECT_EQ(back.Shooter, kNoUnit);
}

// These tests run on the weapons and sprites loaded from the game's files, where the frame lists
// come from, and not on bare weapons filled in by hand.
class KitWeapons : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    LoadMonsterSprites();
    LoadWeapons("weapon.nds");
    InitWeapons();
  }
};

TEST_F(KitWeapons, FramesFollowTheFacingAndTheLoopMark) {
  // Looked up by name, so the test doesn't depend on the order of the weapons in the file.
  const int arrow = FindName(WeaponNames, "ARROW", NWeapons);
  const int blast = FindName(WeaponNames, "EXPLOSION", NWeapons);
  ASSERT_GE(arrow, 0);
  AnimListEntry first;
  ASSERT_TRUE(TypeAnim(WeaponNation, *WeaponNation.Mon[arrow], 0, first));
  // West is facing 6: the list of facing 2, drawn mirrored.
  EXPECT_EQ(LaunchShot(arrow, kAt, kAt, 8, 0, kNoUnit, 5, 10, kNoUnit, 6), 6);
  const Shot& a = Shots[LastShot];
  EXPECT_EQ(a.FrameList, first.Anim + 2 * DirEntrySize);
  EXPECT_EQ(a.FrameCount, 1);
  // The arrow's animation loops, so the mark that the weapons without a look get must be absent.
  EXPECT_EQ(a.Flags & Shot::OneShot, 0);
  EXPECT_EQ(a.Frames, 8);
  EXPECT_EQ(a.FramesPerDir, 1);
  LaunchShotDir(blast, kAt, kAt, 200, 4, 0, kNoUnit);
  // The hint stands one past the slot just taken, so this is the new shot. It holds as long as the
  // launch doesn't use the last slot, after which the hint is back at 0.
  const Shot& b = Shots[ShotHint - 1];
  ASSERT_TRUE(TypeAnim(WeaponNation, *WeaponNation.Mon[blast], 0, first));
  EXPECT_EQ(b.FrameList, first.Anim);  // one list for every facing
  EXPECT_EQ(b.FrameCount, 5);
  EXPECT_NE(b.Flags & Shot::OneShot, 0);

  // An explosion rises 60 above the point for a draw over 511.
  RandTable[(RandIndex + 1) & 8191] = 600;
  SpawnExplosion(kAt, kAt);
  const Shot& e = Shots[ShotHint - 1];
  EXPECT_EQ(e.ShotWeapon, IdWeapon[ID_EXPL2]);
  EXPECT_EQ(e.PosY, (kAt - 60) * 256);
  // 64 is south, so the explosion faces back towards the point it was raised above.
  EXPECT_EQ(e.Dir, 64);
  EXPECT_EQ(e.Speed, 4);
}

TEST_F(KitWeapons, TheDigestCoversEveryPartOfTheState) {
  // A live shot in slot 0 is needed first, because changes to a free slot don't count.
  LaunchShot(0, kAt, kAt, 8, 0, kNoUnit, 14, 10, kNoUnit, 6);
  const std::function<void()> changes[] = {
      [] { SinTab[7]++; },
      [] { Weapons[1].Basic++; },
      [] { IdWeapon[ID_FOG] = 2; },
      [] { ShotUsed[500] = 1; },
      [] { Shots[0].PosX++; },
      [] { Shots[0].Flags ^= Shot::Splash; },  // the flags but Visible, which the digest leaves out
      [] { Shots[0].ShooterSerial++; },
      [] { ShotHint++; },
      [] { LastShot = 3; },
      [] { Shots[9].PosX++; },  // a free slot: not part of the state
  };
  // Taking the digest must not alter the state it covers.
  EXPECT_EQ(StateDigest(), StateDigest());
  for (size_t i = 0; i < std::size(changes); i++) {
    // The changes pile up, so each is measured against a digest taken just before it.
    const uint64_t before = StateDigest();
    changes[i]();
    // Only the last row expects an equal digest. A new change that must be noticed has to go in
    // before it.
    if (i + 1 < std::size(changes))
      EXPECT_NE(StateDigest(), before) << "change " << i;
    else
      EXPECT_EQ(StateDigest(), before);
  }
}

}  // namespace
