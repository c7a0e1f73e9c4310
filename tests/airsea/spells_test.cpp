// Spells: the draws and effects of every spell's steps on a constant random
// table, the prices and refusals of the casts, the caster and target rules,
// points beyond the map, the saved record and the digest.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "airsea/flyers.h"
#include "airsea/spells.h"
#include "engine/digest.h"
#include "engine/this_machine.h"
#include "tests/harness/unit_fixture.h"
#include "units/target_search.h"

namespace {

using namespace unitfix;

// Bare weapons standing for the spells' roles, so every shot tells its role.
constexpr int kFire = 1, kFire1 = 2, kGlass = 3, kMagExp = 4, kFog = 5, kFog1 = 6;

class Spells : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }

  void Reset() {
    MakeShotWorld(64, 64);
    kind = GroundType(40, 2);
    for (int n = 0; n < 2; n++) {
      SetNation(n, {&kind});
      std::fill(std::begin(Nations[n].MagicCost), std::end(Nations[n].MagicCost), 0);
    }
    IdWeapon[ID_FIRE] = kFire;
    IdWeapon[ID_FIRE1] = kFire1;
    IdWeapon[ID_GLASSFLY] = kGlass;
    IdWeapon[ID_MAGEXP] = kMagExp;
    IdWeapon[ID_FOG] = kFog;
    IdWeapon[ID_FOG1] = kFog1;
    for (SpellEffect& s : SpellEffects) s = SpellEffect{};
    std::fill(std::begin(FogMap), std::end(FogMap), 0);
    LocalNation = 0;
    Draws(0);
  }

  // Every draw of the random table gives v.
  static void Draws(int16_t v) { std::fill(RandTable, RandTable + kRandTableSize, v); }

  // A unit standing on its cell in UnitMap.
  static Unit& Place(int slot, int nation, int x, int y) {
    Unit& u = PutUnit(slot, nation, x, y);
    UnitMap[Cell(x, y)] = static_cast<uint16_t>(slot);
    u.Life = u.MaxLife = 60000;
    return u;
  }

  // The caster: unit 1 of nation 0 at (30, 30) with plenty of magic.
  static Unit& Mage(uint16_t magic = 1000) {
    Unit& k = Place(1, 0, 30, 30);
    k.Magic = magic;
    return k;
  }

  // One RunSpells: the draws it made and the shots it launched.
  struct StepResult {
    int draws;
    size_t shots;
  };
  static StepResult Step() {
    ClearShotPool();
    const uint16_t before = RandIndex;
    RunSpells();
    return {(RandIndex - before) & (kRandTableSize - 1), LiveShots().size()};
  }

  // Whether a unit has taken damage.
  static bool Struck(const Unit& u) { return u.Life < 60000 || u.Dead; }

  static int Running() {
    return static_cast<int>(std::count_if(std::begin(SpellEffects), std::end(SpellEffects),
                                          [](const SpellEffect& s) { return s.Active != 0; }));
  }

  MonsterType kind;
};

TEST_F(Spells, EverySpellDrawsAndLaunchesItsShareOnEachStep) {
  struct Case {
    int type;
    int steps;  // until it ends; 0: still running after 300
    int draws;  // on the first step
    size_t shots;
    int laterDraws;  // on the last step (or the 300th)
    size_t laterShots;
  };
  // Every launched shot draws once more in its launch.
  const Case cases[] = {
      {1, 5, 250, 50, 250, 50},    // 50 strikes: angle, radius, smoke check, smoke
      {2, 11, 250, 50, 250, 50},   // out to the last radius 600
      {3, 101, 56, 16, 32, 8},     // burns while its budget of 5 lasts, then smokes on
      {4, 3, 24, 8, 24, 8},        // its budget of 3 steps
      {5, 100, 9, 4, 207, 103},    // the drain and (r >> 3) + 4 points
      {6, 100, 41, 20, 41, 20},    // the drain and 20 points
      {7, 0, 8, 2, 8, 2},          // the drain check, the drain, two strikes and smokes
      {8, 0, 34, 0, 34, 0},        // the drain check, the drain, 16 offsets
      {9, 5, 200, 50, 200, 50},    // 50 strikes: angle, radius, smoke
      {10, 19, 350, 50, 350, 50},  // angle, radius, explosion, scorch, crater and its depth
      {11, 5, 200, 50, 200, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Reset();
    Mage();
    for (int e = 0; e < 10; e++) Nations[0].MagicCost[e] = 1;
    Nations[0].MagicCost[1] = 5;
    Nations[0].MagicCost[2] = 3;
    if (c.type == 7) Place(2, 0, 10, 10);  // the shield's unit
    CastSpell(c.type, 0, 10, 10, 1);
    ASSERT_EQ(Running(), 1);
    const StepResult first = Step();
    EXPECT_EQ(first.draws, c.draws);
    EXPECT_EQ(first.shots, c.shots);
    StepResult last = first;
    int steps = 1;
    while (Running() && steps < 300) {
      last = Step();
      steps++;
    }
    EXPECT_EQ(Running() ? 0 : steps, c.steps);
    EXPECT_EQ(last.draws, c.laterDraws);
    EXPECT_EQ(last.shots, c.laterShots);
  }
}

TEST_F(Spells, AFireRingSweepsOutwardFromItsCentreAndStrikesThroughTheCaster) {
  // Angle 0 and radius Front: the strikes run down column 10 from
  // 1370 + 64; the unit on (10, 12) is met by the radii 166..293.
  Unit& k = Mage();
  Nations[0].MagicCost[0] = 30;
  Unit& victim = Place(5, 1, 10, 12);
  Unit& spared = Place(6, 1, 11, 12);
  CastSpell(1, 0, 10, 10, 1);
  EXPECT_EQ(k.Magic, 970);
  std::vector<int32_t> smokeRows;
  for (int step = 0; step < 5; step++) {
    ClearShotPool();
    RunSpells();
    for (const Shot* s : LiveShots()) {
      EXPECT_EQ(s->ShotWeapon, kFog1);
      EXPECT_EQ(s->PosX, 1370 * 256);
      smokeRows.push_back(s->PosY / 256 + 50);
    }
  }
  EXPECT_EQ(Running(), 0);
  ASSERT_EQ(smokeRows.size(), 250u);
  EXPECT_EQ(smokeRows.front(), 1370 + 64);
  EXPECT_EQ(smokeRows.back(), 1370 + 313);
  EXPECT_TRUE(Struck(victim));
  EXPECT_FALSE(Struck(spared));
}

TEST_F(Spells, CastsChargeOnlyWhatStartsAndTheMagicCovers) {
  struct Case {
    const char* what;
    int type;
    uint16_t magic;
    bool starts;
    uint16_t left;
  };
  // Entry e costs 10 + e; the lifting ring is allowed by entry 8 and paid
  // from entry 9.
  const Case cases[] = {
      {"fire ring paid", 1, 100, true, 90},
      {"fire ring short", 1, 9, false, 9},
      {"fire rain paid", 3, 11, true, 0},
      {"glass rain short", 4, 11, false, 11},
      {"boost ring checks only", 5, 13, true, 13},
      {"weakening ring short", 6, 13, false, 13},
      {"far sight checks entry 7", 8, 17, true, 17},
      {"far sight short", 8, 16, false, 16},
      {"lifting ring paid", 9, 30, true, 11},
      {"lifting ring allowed but not covered", 9, 18, false, 18},
      {"nuclear blast free", 10, 0, true, 0},
      {"flash ring free", 11, 0, true, 0},
      {"no such type", 12, 100, false, 100},
      {"type 0", 0, 100, false, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Unit& k = Mage(c.magic);
    for (int e = 0; e < 10; e++) Nations[0].MagicCost[e] = static_cast<uint16_t>(10 + e);
    CastSpell(c.type, 7, 12, 12, 1);
    EXPECT_EQ(Running(), c.starts ? 1 : 0);
    EXPECT_EQ(k.Magic, c.left);
    if (c.starts) EXPECT_EQ(SpellEffects[0].CenterX, 12 * 128);
  }
}

TEST_F(Spells, AFullTableOrAMissingCasterStartsNothingAndChargesNothing) {
  Unit& k = Mage(100);
  Nations[0].MagicCost[0] = 10;
  for (SpellEffect& s : SpellEffects) s.Active = 1;  // no handler: they only hold their slots
  CastSpell(1, 0, 10, 10, 1);
  EXPECT_EQ(k.Magic, 100);
  EXPECT_EQ(SpellEffects[0].Handler, kNoSpellHandler);
  RunSpells();  // slots with no handler are skipped

  for (SpellEffect& s : SpellEffects) s.Active = 0;
  SpellEffects[0].Active = 1;
  CastSpell(1, 0, 10, 10, 1);  // the first free slot
  EXPECT_EQ(SpellEffects[1].Handler, kFireRingStep);
  EXPECT_EQ(k.Magic, 90);

  // Casters that are no unit: an empty slot, none, an index past the table.
  for (SpellEffect& s : SpellEffects) s = SpellEffect{};
  for (uint16_t caster : {uint16_t{3}, kNoUnit, uint16_t{9000}})
    for (int type = 1; type <= 9; type++) CastSpell(type, 0, 10, 10, caster);
  EXPECT_EQ(Running(), 0);
}

TEST_F(Spells, CasterBoundSpellsEndWithTheirCaster) {
  for (int type : {3, 4, 5, 6, 7, 8}) {
    SCOPED_TRACE(type);
    Reset();
    Nations[0].MagicCost[1] = 50;
    Nations[0].MagicCost[2] = 50;
    Mage();
    Place(2, 0, 10, 10);
    CastSpell(type, 0, 10, 10, 1);
    ASSERT_EQ(Running(), 1);
    RunSpells();
    ASSERT_EQ(Running(), 1);
    UnitTable[1]->Serial++;  // the slot now holds another unit
    RunSpells();
    EXPECT_EQ(Running(), 0);
  }
}

TEST_F(Spells, AFireRainWhoseCasterRunsDryStopsBurningAndSmokesOn) {
  Unit& k = Mage(21);
  Nations[0].MagicCost[1] = 20;
  CastSpell(3, 0, 10, 10, 1);
  EXPECT_EQ(k.Magic, 1);
  EXPECT_EQ(Step().shots, 16u);  // burning: a flame and a smoke per drop
  k.Magic = 0;
  EXPECT_EQ(Step().draws, 0);  // the failed test ends the step before the countdown
  EXPECT_EQ(SpellEffects[0].StepCost, 0);
  EXPECT_EQ(Step().shots, 8u);  // smoke only
  EXPECT_EQ(SpellEffects[0].Timer, 98);
  int steps = 0;
  while (Running()) {
    Step();
    steps++;
  }
  EXPECT_EQ(steps, 99);
}

TEST_F(Spells, AGlassRainPaidWithAllItsCastersMagicEndsWithoutAShard) {
  Unit& k = Mage(3);
  Nations[0].MagicCost[2] = 3;
  CastSpell(4, 0, 10, 10, 1);
  EXPECT_EQ(k.Magic, 0);
  EXPECT_EQ(Step().shots, 0u);
  EXPECT_EQ(Running(), 0);
}

TEST_F(Spells, ABoostRingRaisesTheCastersUnitsOneStageAtATime) {
  // Radius 1 at angle 0: the centre cell.
  Mage();
  Unit& own = Place(2, 0, 10, 10);
  Unit& other = Place(3, 1, 11, 11);
  struct Case {
    uint8_t factor;
    uint16_t timer;
    uint8_t after;
  };
  const Case cases[] = {
      {16, 0, 32}, {32, 979, 48}, {48, 979, 64}, {64, 979, 64},
      {32, 980, 32},  // met again within 20 ticks: the timer only
      {20, 0, 20},    {8, 300, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.factor});
    for (SpellEffect& s : SpellEffects) s = SpellEffect{};
    own.DamageFactor = c.factor;
    own.FactorTimer = c.timer;
    CastSpell(5, 0, 10, 10, 1);
    RunSpells();
    EXPECT_EQ(own.DamageFactor, c.after);
    EXPECT_EQ(own.FactorTimer, 1000);
  }
  EXPECT_EQ(other.DamageFactor, 16);
}

TEST_F(Spells, AWeakeningRingWeakensEveryOtherNationButNotTheCasters) {
  // The spokes at angle 2 and radii 12, 4, -4, ...: cells (10, 10), then
  // (9, 9) and on up the column.
  Mage();
  Unit& own = Place(2, 0, 10, 10);
  Unit& ally = Place(3, 1, 9, 9);
  ally.NMask |= 1;  // allied with the caster all the same
  CastSpell(6, 0, 10, 10, 1);
  RunSpells();
  EXPECT_EQ(own.DamageFactor, 16);
  EXPECT_EQ(ally.DamageFactor, 8);
  EXPECT_EQ(ally.FactorTimer, 300);
}

TEST_F(Spells, AFireShieldFollowsItsUnitAndSparesItsFriends) {
  // Angle 0, radius 400: 400 below the unit's sprite, in 1/128 cell.
  Mage();
  Unit& t = Place(2, 0, 10, 10);
  Unit& enemy = Place(3, 1, 11, 13);
  Unit& friendOfT = Place(4, 1, 10, 13);
  friendOfT.NMask |= 1;
  CastSpell(7, 0, 10, 10, 1);
  ASSERT_EQ(SpellEffects[0].TargetOID, 2);
  RunSpells();
  EXPECT_FALSE(Struck(friendOfT));  // (10, 13): a friend
  EXPECT_FALSE(Struck(enemy));
  t.SubX = 32;  // the sprite a cell to the right
  RunSpells();
  EXPECT_TRUE(Struck(enemy));
  // A target whose slot is taken again ends it.
  t.Serial++;
  RunSpells();
  EXPECT_EQ(Running(), 0);
  // Only a unit of the caster's nation on a cell inside the map is a target.
  for (SpellEffect& s : SpellEffects) s = SpellEffect{};
  for (auto [x, y] : {std::pair{11, 13}, {0, 10}, {64, 10}, {10, 64}, {-3, 5}}) CastSpell(7, 0, x, y, 1);
  EXPECT_EQ(Running(), 0);
  EXPECT_EQ(SpellTargetAt(0, 10, 10), 2);
  EXPECT_EQ(SpellTargetAt(1, 10, 10), kNoUnit);
}

TEST_F(Spells, FarSightLightsOnlyTheLocalPlayersFogWithTheSameDraws) {
  Draws(16);  // offsets 0, 0: the 4 x 4 cells from (8, 8)
  for (int nation : {0, 1}) {
    SCOPED_TRACE(nation);
    std::fill(std::begin(FogMap), std::end(FogMap), 0);
    for (SpellEffect& s : SpellEffects) s = SpellEffect{};
    Unit& k = Mage();
    k.NNum = k.Owner = static_cast<uint8_t>(nation);
    CastSpell(8, 0, 10, 10, 1);
    EXPECT_EQ(Step().draws, 34);
    const uint16_t lit = nation == 0 ? 4200 : 0;  // seven rises of 600 while below 3800
    for (int y = 7; y <= 12; y++)
      for (int x = 7; x <= 12; x++)
        EXPECT_EQ(FogMap[Cell(x, y)], x >= 8 && x <= 11 && y >= 8 && y <= 11 ? lit : 0) << x << "," << y;
  }
}

TEST_F(Spells, PointsBeyondTheMapTouchNothing) {
  // A fire ring at the left edge of a map 254 wide: at angle 192 its
  // strikes fall left of column 1 and must not wrap to column 254.
  MakeMap(254, 254);
  Mage();
  Unit& far = Place(5, 1, 254, 10);
  Draws(192);  // angle 192, radius Front + 64
  CastSpell(1, 0, 1, 10, 1);
  while (Running()) RunSpells();
  EXPECT_FALSE(Struck(far));
  // Rains and a blast in the corner: drops above and left of the map.
  Draws(0);
  Place(6, 1, 1, 1);
  for (int type : {3, 4, 10}) CastSpell(type, 0, 0, 0, 1);
  for (int i = 0; i < 120 && Running(); i++) RunSpells();
  EXPECT_FALSE(Struck(*UnitTable[6]));
}

TEST_F(Spells, TheLiftingRingLiftsWhatItMeetsForItsCaster) {
  // Angle 0 and radius Front: the unit on (10, 11) is met by the radii 128..255.
  kind.SpecialFlags |= MonsterType::SF_CANFLYUP;
  Mage();
  Unit& u = Place(5, 1, 10, 11);
  CastSpell(9, 0, 10, 10, 1);
  while (Running()) RunSpells();
  EXPECT_EQ(u.Layer, 2);
  EXPECT_EQ(u.Lifter, 1) << "the caster holds it up";
  EXPECT_EQ(UnitMap[Cell(10, 11)], 0xFFFF);
  EXPECT_EQ(FlyGrid[(11 >> 2) * kFlyGridSide + (10 >> 2)].Count, 1);
}

TEST_F(Spells, TheNuclearBlastKillsWhatItMeets) {
  Place(5, 1, 10, 12);
  CastSpell(10, 0, 10, 10, kNoUnit);
  while (Running()) RunSpells();
  EXPECT_TRUE(UnitTable[5] == nullptr || UnitTable[5]->Dead);
}

TEST_F(Spells, TheSavedRecordKeepsItsOffsetsAndTheHandlerAsItsIndex) {
  SpellEffect s;
  s.Active = 1;
  s.CenterX = 0x01020304;
  s.CenterY = -2;
  s.CasterOID = 0x0506;
  s.CasterSerial = 0x0708;
  s.Reserved13 = 10;
  s.StepCost = 1;
  s.Spent = 0x22;
  s.Budget = 0x2710;
  s.CasterNation = 3;
  s.Handler = kFireRainStep;
  s.Radius = 20;
  s.Limit = 300;
  s.Timer = 99;
  s.Front = 64;
  s.Reserved40[0] = 1;
  s.Reserved40[1] = 4;
  s.Reserved40[2] = 5;
  s.TargetOID = 0xABCD;
  s.TargetSerial = 0x1234;
  uint8_t out[kSpellBytes];
  WriteSpellBytes(s, out);
  const std::vector<uint8_t> golden = {
      1, 0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0x06, 0x05, 0x08, 0x07, 10,   1,    0x22, 0x10, 0x27, 0, 3,
      1, 0,    0,    0,    20,   0,    0,    0,    0x2C, 0x01, 0,    0,    99,   0,    0,    0,    64,   0,    0, 0,
      1, 0,    0,    0,    4,    0,    0,    0,    5,    0,    0,    0,    0,    0,    0,    0,    0xCD, 0xAB, 0x34, 0x12};
  EXPECT_EQ(std::vector<uint8_t>(out, out + kSpellBytes), golden);
  SpellEffect back;
  ASSERT_TRUE(ReadSpellBytes(back, out));
  uint8_t again[kSpellBytes];
  WriteSpellBytes(back, again);
  EXPECT_EQ(std::vector<uint8_t>(again, again + kSpellBytes), golden);
  EXPECT_EQ(back.Handler, kFireRainStep);
  // A record naming no handler is refused and changes nothing.
  for (uint8_t index : {uint8_t{10}, uint8_t{0xFF}}) {
    uint8_t bad[kSpellBytes];
    std::copy(out, out + kSpellBytes, bad);
    bad[20] = index;
    SpellEffect kept;
    EXPECT_FALSE(ReadSpellBytes(kept, bad));
    EXPECT_EQ(kept.Active, 0);
  }
  // A restored rain goes on with its remaining timer.
  Mage();
  back.CasterOID = 1;
  back.CasterSerial = UnitTable[1]->Serial;
  back.Budget = 200;
  SpellEffects[0] = back;
  RunSpells();
  EXPECT_EQ(SpellEffects[0].Timer, 98);
}

// The digest holds what the running spells' steps read; a free slot's bytes
// and what a running step never reads (left there by earlier spells, of
// this game or an earlier one) are not part of the game.
TEST_F(Spells, TheDigestCoversWhatTheRunningSpellsRead) {
  Mage();
  CastSpell(5, 0, 10, 10, 1);  // a boost ring in slot 0
  struct Change {
    const char* what;
    std::function<void()> apply;
    bool changes;
  } changes[] = {
      {"the ring's radius", [] { SpellEffects[0].Radius++; }, true},
      {"what it spent", [] { SpellEffects[0].Spent++; }, true},
      {"its centre", [] { SpellEffects[0].CenterY++; }, true},
      {"its caster's serial", [] { SpellEffects[0].CasterSerial++; }, true},
      {"its handler", [] { SpellEffects[0].Handler = kWeakenRingStep; }, true},
      {"the ring's end", [] { SpellEffects[0].Active = 0; }, true},
      {"a running ring's limit, read by nothing", [] { SpellEffects[0].Limit++; }, false},
      {"a running ring's timer, read by nothing", [] { SpellEffects[0].Timer++; }, false},
      {"a running ring's reserved byte", [] { SpellEffects[0].Reserved13++; }, false},
      {"a free slot's limit", [] { SpellEffects[40].Limit++; }, false},
      {"a free slot's handler", [] { SpellEffects[63].Handler = kFlashRingStep; }, false},
  };
  const SpellEffect kept = SpellEffects[0];
  for (const Change& c : changes) {
    const uint64_t before = StateDigest();
    c.apply();
    if (c.changes)
      EXPECT_NE(StateDigest(), before) << c.what;
    else
      EXPECT_EQ(StateDigest(), before) << c.what;
    SpellEffects[0] = kept;
  }
}

}  // namespace
