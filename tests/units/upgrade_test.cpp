// Research: starting it, the research order's waiting and its end, the
// effects of the four kinds, conversion in place.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "descriptions/nation_file.h"
#include "engine/digest.h"
#include "engine/tick.h"
#include "platform/platform.h"
#include "tests/units/building_fixture.h"
#include "tests/harness/harness.h"
#include "units/production.h"
#include "units/upgrade.h"

namespace {

using namespace buildfix;
using unitfix::Cell;

// Gives each test a fresh world in which nation 0 starts with 1000 gold and no resource bonuses.
// The fixture owns the upgrades, while the global nation table and the hall's type refer to them
// by pointer or index, so every upgrade a test starts through a building has to come from Add.
class Research : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    world.Make();
    std::memset(ResBonus, 0, sizeof ResBonus);
    ResStock[0][kGold] = 1000;
    // The count is remembered here and compared in TearDown, so a consistency report raised
    // anywhere in the test body fails the test even when its own expectations hold.
    asserts = plat::AssertCount();
  }
  void TearDown() override {
    EXPECT_EQ(plat::AssertCount(), asserts) << "no consistency report";
    Nation& n = Nations[0];
    // The nation table is global and holds bare pointers into this fixture's upgrades, which are
    // destroyed with the fixture. Without this loop the next test would start with dangling
    // entries.
    for (int i = 0; i < MaxUpgrades; i++) n.UpgradeList[i] = nullptr;
    n.UpgradeCount = 0;
    harness::GameTest::TearDown();
  }
  // A new upgrade of the nation, researched by the hall, available.
  Upgrade& Add(uint8_t kind, uint16_t cost = 100, uint16_t time = 3) {
    // Each upgrade has its own allocation, so the pointer in the nation's list and the reference
    // returned here stay valid when the vector grows with later calls.
    auto up = std::make_unique<Upgrade>();
    up->Kind = kind;
    up->Cost = cost;
    up->Time = time;
    up->Flags = Upgrade::Enabled;
    up->Owner = kHall;
    Nation& n = Nations[0];
    const int index = n.UpgradeCount++;
    n.UpgradeList[index] = up.get();
    // The type stores the upgrade's index in the nation's list, not a pointer. The list and
    // NUpgrades must grow together, because a start is refused when the count does not cover the
    // entry.
    world.types[kHall].Upgrades.push_back(static_cast<uint16_t>(index));
    world.types[kHall].NUpgrades++;
    upgrades.push_back(std::move(up));
    return *upgrades.back();
  }
  // Compares addresses, so two upgrades with equal fields are still told apart. The result is -1
  // for an upgrade that was never added to nation 0.
  static int IndexOf(const Upgrade& up) {
    for (int i = 0; i < Nations[0].UpgradeCount; i++)
      if (Nations[0].UpgradeList[i] == &up) return i;
    return -1;
  }
  Unit& Hall(int x = 10, int y = 10) { return World::Complete(kHall, x, y); }
  // Runs the handler until the research order ends (at most n runs).
  static int Finish(Unit& b, int n = 100) {
    int runs = 0;
    // The limit n is needed because research that is short of gold, or waiting for its square,
    // keeps its order and would loop forever. The type check stops the loop when some other order
    // has become the running one.
    while (runs < n && b.LocalOrder != kNoOrder && OrderAt(b.LocalOrder).OrderType == OT_Upgrade) {
      UpgradeLink(b);
      runs++;
    }
    return runs;
  }

  static int OrdersInUse() {
    int n = 0;
    // Adds up the used marks of the whole pool, so an order that was detached from its unit but
    // never given back still shows.
    for (int i = 0; i < kOrderPoolSize; i++) n += OrderPool.used[i];
    return n;
  }

  World world;
  std::vector<std::unique_ptr<Upgrade>> upgrades;
  int asserts = 0;
};

TEST_F(Research, AStartTakesNoGoldAndMakesTheBuildingBusy) {
  Upgrade& up = Add(Upgrade::KindResource, 300, 7);
  Unit& b = Hall();
  StartUpgrade(b, IndexOf(up));
  ASSERT_NE(b.LocalOrder, kNoOrder);
  const Order& o = OrderAt(b.LocalOrder);
  EXPECT_EQ(o.OrderType, OT_Upgrade);
  EXPECT_EQ(o.priority, 0);
  EXPECT_EQ(o.DoLink, H_UpgradeLink);
  EXPECT_EQ(o.Word(kUpgradeAt), IndexOf(up));
  // The order's own counter starts at 1 while the building's Progress still reads 0; the building
  // catches up on the first run of the handler.
  EXPECT_EQ(o.Word(kUpgradeProgressAt), 1);
  EXPECT_EQ(o.Word(kUpgradeTotalAt), 7);
  EXPECT_FALSE(b.Ready);
  EXPECT_EQ(b.Progress, 0);
  EXPECT_EQ(b.ProgressMax, 7);
  EXPECT_EQ(ResStock[0][kGold], 1000);
  EXPECT_FALSE(up.Flags & Upgrade::Taken) << "not once only";
}

TEST_F(Research, RefusedStartsChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(Unit& b, Upgrade& up, int& index)> spoil;
  };
  // Each entry breaks one condition of an otherwise valid start. The gold of 99 is one below Add's
  // default cost of 100, and an index equal to UpgradeCount is the first one past the list. The
  // index is passed by reference so that an entry can replace it.
  const Case cases[] = {
      {"a busy building", [](Unit& b, Upgrade&, int&) { b.Ready = false; }},
      {"a dying building", [](Unit& b, Upgrade&, int&) { b.Dead = true; }},
      {"not available", [](Unit&, Upgrade& up, int&) { up.Flags = 0; }},
      {"too little gold", [](Unit&, Upgrade&, int&) { ResStock[0][kGold] = 99; }},
      {"past the nation's list", [](Unit&, Upgrade&, int& index) { index = Nations[0].UpgradeCount; }},
      {"negative index", [](Unit&, Upgrade&, int& index) { index = -1; }},
      {"not the building type's", [&](Unit&, Upgrade&, int&) { world.types[kHall].NUpgrades = 0; }},
      {"a unit", [](Unit& b, Upgrade&, int&) { b.capBuilding = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world.Make();
    std::memset(ResBonus, 0, sizeof ResBonus);
    ResStock[0][kGold] = 1000;
    // Add appends, so the lists and both counts go back to zero for each case; otherwise upgrades
    // of earlier cases would stay on offer and shift the index.
    world.types[kHall].Upgrades.clear();
    world.types[kHall].NUpgrades = 0;
    Nations[0].UpgradeCount = 0;
    Upgrade& up = Add(Upgrade::KindResource);
    Unit& b = Hall();
    int index = IndexOf(up);
    c.spoil(b, up, index);
    // Read after the spoiling, since the busy case clears Ready itself. What is checked is that
    // the refused start leaves the flag as it found it.
    const bool ready = b.Ready;
    StartUpgrade(b, index);
    EXPECT_EQ(b.LocalOrder, kNoOrder);
    EXPECT_EQ(b.Ready, ready);
    EXPECT_EQ(b.ProgressMax, 0);
  }
}

TEST_F(Research, AFullOrderPoolStartsNothingAndKeepsAOnceOnlyUpgradeOpen) {
  Upgrade& up = Add(Upgrade::KindResource);
  up.Flags |= Upgrade::OnceOnly;
  Unit& b = Hall();
  // Takes orders until the pool has none left. The start must then fail before it marks the
  // upgrade: a once-only upgrade marked Taken with no order behind it could never be researched.
  while (NewOrder() != kNoOrder) {
  }
  StartUpgrade(b, IndexOf(up));
  EXPECT_EQ(b.LocalOrder, kNoOrder);
  EXPECT_TRUE(b.Ready);
  EXPECT_EQ(up.Flags, Upgrade::Enabled | Upgrade::OnceOnly);
}

TEST_F(Research, AOnceOnlyUpgradeIsTakenAtTheStart) {
  Upgrade& up = Add(Upgrade::KindResource);
  up.Flags |= Upgrade::OnceOnly;
  Unit& first = Hall(5, 5);
  Unit& second = Hall(15, 15);
  // The start swaps Enabled for Taken at once, not at the end of the research, so the second hall
  // is already refused while the first is still working.
  StartUpgrade(first, IndexOf(up));
  EXPECT_TRUE(up.Flags & Upgrade::Taken);
  EXPECT_FALSE(up.Flags & Upgrade::Enabled);
  StartUpgrade(second, IndexOf(up));
  EXPECT_EQ(second.LocalOrder, kNoOrder) << "no second building starts it";
}

TEST_F(Research, TimeOneFinishesOnTheFirstRun) {
  Upgrade& up = Add(Upgrade::KindResource, 250, 1);
  up.ResKind = kWood;
  up.Amount = 7;
  Unit& b = Hall();
  StartUpgrade(b, IndexOf(up));
  EXPECT_EQ(Finish(b), 1);
  EXPECT_EQ(b.LocalOrder, kNoOrder);
  EXPECT_TRUE(b.Ready);
  EXPECT_FALSE(b.Engaged);
  EXPECT_EQ(ResStock[0][kGold], 750);
  EXPECT_EQ(ResBonus[0][kWood], 7);
  EXPECT_TRUE(up.Flags & Upgrade::Completed);
  EXPECT_EQ(OrdersInUse(), 0);
}

TEST_F(Research, ResearchStallsWithoutGoldAndTakesItOnlyAtTheEnd) {
  Upgrade& up = Add(Upgrade::KindResource, 400, 4);
  up.ResKind = kGold;
  up.Amount = 3;
  Unit& b = Hall();
  // With a time of 4 the order's counter starts at 1. The first run makes it 2, the five runs
  // without gold leave it there, the next makes it 3, and the one after that reaches 4 and ends
  // the research. That is three runs with enough gold.
  StartUpgrade(b, IndexOf(up));
  UpgradeLink(b);
  EXPECT_EQ(b.Progress, 2);
  ResStock[0][kGold] = 100;  // spent elsewhere
  for (int i = 0; i < 5; i++) UpgradeLink(b);
  EXPECT_EQ(b.Progress, 2) << "no progress while the gold is short";
  EXPECT_EQ(OrderAt(b.LocalOrder).Word(kUpgradeProgressAt), 2);
  // Exactly the cost, which is enough to go on; only a smaller stock stalls the research.
  ResStock[0][kGold] = 400;
  UpgradeLink(b);
  EXPECT_EQ(b.Progress, 3);
  EXPECT_EQ(ResStock[0][kGold], 400) << "the gold stays until the end";
  UpgradeLink(b);
  EXPECT_EQ(b.LocalOrder, kNoOrder);
  EXPECT_EQ(ResStock[0][kGold], 0);
  EXPECT_EQ(ResBonus[0][kGold], 3);
}

TEST_F(Research, TheTickRunsResearchToItsEnd) {
  Upgrade& up = Add(Upgrade::KindResource, 100, 3);
  up.ResKind = kWood;
  up.Amount = 1;
  Unit& b = Hall();
  StartUpgrade(b, IndexOf(up));
  // The handler is reached through the game's own tick here instead of being called directly. The
  // limit of 500 ticks only keeps a research that never ends from hanging the test.
  for (int t = 0; t < 500 && !(up.Flags & Upgrade::Completed); t++) GameTick();
  EXPECT_TRUE(up.Flags & Upgrade::Completed);
  EXPECT_TRUE(b.Ready);
  EXPECT_EQ(ResStock[0][kGold], 900);
}

TEST_F(Research, LinksOpenTheNextUpgradesAndTheAutoListIsAppliedToo) {
  Upgrade& first = Add(Upgrade::KindResource, 0, 1);
  first.ResKind = kGold;
  first.Amount = 1;
  Upgrade& next = Add(Upgrade::KindResource);
  next.Flags = 0;
  Upgrade& gone = Add(Upgrade::KindResource);
  gone.Flags = Upgrade::OnceOnly | Upgrade::Taken;
  Upgrade& alongside = Add(Upgrade::KindResource);
  alongside.ResKind = kWood;
  alongside.Amount = 5;
  first.NLinks = 3;
  // The three links cover a closed upgrade that must open, a taken one that must stay closed, and
  // index 999, which lies past the nation's list and must be skipped. The automatic list below
  // does the same with 5000.
  first.Links = {static_cast<uint32_t>(IndexOf(next)), static_cast<uint32_t>(IndexOf(gone)), 999};
  first.NAuto = 2;
  first.AutoList = {static_cast<uint32_t>(IndexOf(alongside)), 5000};
  Unit& b = Hall();
  StartUpgrade(b, IndexOf(first));
  Finish(b);
  EXPECT_TRUE(next.Flags & Upgrade::Enabled);
  EXPECT_FALSE(gone.Flags & Upgrade::Enabled) << "a taken upgrade is never enabled again";
  EXPECT_FALSE(first.Flags & Upgrade::Enabled) << "the links replace it";
  EXPECT_EQ(ResBonus[0][kGold], 1);
  EXPECT_EQ(ResBonus[0][kWood], 5);
  EXPECT_FALSE(alongside.Flags & Upgrade::Completed) << "applied, not researched";
}

TEST_F(Research, ImprovementsBySubKind) {
  // Range and armour are set on the type before the upgrade; the fields from life onwards are the
  // values expected after it.
  struct Case {
    uint8_t subKind, amount;
    uint16_t range, armour;  // the type's before
    uint16_t life, piercing, newRange, newArmour;
    uint8_t light;
    bool regenerates;
  };
  // The fighter: life 60, piercing 5, light 3.
  const Case cases[] = {
      {0, 3, 4, 10, 60, 8, 4, 10, 3, false},    // piercing
      {1, 10, 4, 10, 70, 5, 4, 10, 3, false},   // life
      {2, 2, 4, 10, 60, 5, 6, 10, 3, false},    // range
      {2, 2, 1, 10, 60, 5, 1, 10, 3, false},    // a melee type keeps range 1
      {3, 30, 4, 80, 60, 5, 4, 99, 3, false},   // armour, at most 99
      {4, 2, 4, 10, 60, 5, 4, 10, 5, false},    // light range
      {5, 1, 4, 10, 60, 5, 4, 10, 3, true},     // regeneration
      {9, 50, 4, 10, 60, 5, 4, 10, 3, false},   // nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("sub-kind " + std::to_string(c.subKind) + " range " + std::to_string(c.range));
    // An improvement changes the type record itself, so the world is rebuilt for each case to keep
    // the amounts from adding up.
    world.Make();
    MonsterType& t = world.types[kFighter];
    t.PiercingDamage = 5;
    t.LightRange = 3;
    t.Range = c.range;
    t.Armour = c.armour;
    Unit& hurt = World::Make(kFighter, 20, 20);
    hurt.Life = 12;
    Unit& other = World::Make(kWorker, 22, 20);
    other.Life = 12;
    Upgrade up;
    up.Kind = Upgrade::KindImprove;
    up.TargetType = kFighter;
    up.SubKind = c.subKind;
    up.Amount = c.amount;
    // Applied directly, without an order, cost or time. Piercing goes from 5 to 5 + 3 = 8 and
    // range from 4 to 4 + 2 = 6, while armour of 80 + 30 = 110 is held at 99.
    ApplyUpgrade(up, 0, hurt);
    EXPECT_EQ(t.Life, c.life);
    EXPECT_EQ(t.PiercingDamage, c.piercing);
    EXPECT_EQ(t.Range, c.newRange);
    EXPECT_EQ(t.Armour, c.newArmour);
    EXPECT_EQ(t.LightRange, c.light);
    EXPECT_EQ(t.Regenerates, c.regenerates);
    // Holds for every row, also where life is not what improves: with sub-kind 9, which changes no
    // value of the type, the unit still goes from 12 to 60.
    EXPECT_EQ(hurt.Life, c.life) << "every unit of the type is healed to full";
    EXPECT_EQ(hurt.MaxLife, c.life);
    EXPECT_EQ(hurt.LightRange, c.light);
    EXPECT_FALSE(hurt.Regenerates) << "only units made later regenerate";
    EXPECT_EQ(other.Life, 12) << "another type";
    // A unit takes the regeneration flag from its type when it is made, so one made after the
    // upgrade has it while the older one does not.
    EXPECT_EQ(World::Make(kFighter, 24, 20).Regenerates, c.regenerates);
  }
}

TEST_F(Research, AnImprovementHealsFinishedLivingUnitsOfTheNationOnly) {
  MonsterType& t = world.types[kHall];
  Unit& done = Hall(5, 5);
  done.Life = 100;
  const int siteOid = CreateBuilding(Nations[0], kHall, 15, 15);
  ASSERT_GE(siteOid, 0);
  Unit& site = UnitStore[siteOid];
  const uint16_t siteLife = site.Life;
  Unit& dying = Hall(25, 5);
  dying.Life = 0;
  dying.Dead = true;
  // Nation 1 has the same type index for a type of its own.
  MonsterType foreign = unitfix::BuildingType(800, 4, 3, 2);
  unitfix::SetNation(1, {&world.types[0], &world.types[1], &foreign});
  Unit& theirs = unitfix::PutUnit(40, 1, 30, 30);
  theirs.TypeRec = kHall;
  theirs.capBuilding = theirs.Ready = true;
  theirs.Life = 50;
  theirs.MaxLife = 800;
  Upgrade up;
  up.Kind = Upgrade::KindImprove;
  up.TargetType = kHall;
  up.SubKind = 1;
  up.Amount = 100;
  ApplyUpgrade(up, 0, done);
  EXPECT_EQ(t.Life, 900);
  EXPECT_EQ(done.Life, 900);
  EXPECT_EQ(site.Life, siteLife) << "a site keeps building";
  EXPECT_EQ(site.MaxLife, 900) << "towards the new maximum";
  EXPECT_EQ(dying.Life, 0) << "a dying unit dies";
  EXPECT_EQ(theirs.Life, 50);
  EXPECT_EQ(foreign.Life, 800);
  // Nation 1's type list still points at the local record foreign, which ends with this test, so
  // the count is cleared to drop it.
  Nations[1].NMon = 0;
}

TEST_F(Research, ASpellUpgradeEnablesItsEntryAndCloses) {
  Upgrade& up = Add(Upgrade::KindSpell, 0, 1);
  up.MagicEntry = 17;
  Nations[0].MagicControl[17].Flags = MagicEntry::Flying;
  Unit& b = Hall();
  StartUpgrade(b, IndexOf(up));
  Finish(b);
  // The enabling bit is added to the entry's flags; the Flying bit set beforehand has to survive.
  EXPECT_EQ(Nations[0].MagicControl[17].Flags, MagicEntry::Flying | MagicEntry::Enabled);
  EXPECT_FALSE(up.Flags & Upgrade::Enabled);
  Upgrade bad;
  bad.Kind = Upgrade::KindSpell;
  bad.MagicEntry = MaxMagicControl;
  ApplyUpgrade(bad, 0, b);  // an entry past the table changes nothing
  Nations[0].MagicControl[17].Flags = 0;
}

TEST_F(Research, AConversionKeepsTheSlotAndCellWithANewSerialAndFreesTheOrderOnce) {
  // The hall turns into a dock of the same 3 by 3 square.
  world.types[kDock].UnitFlags |= MonsterType::UF_TOWN;
  Upgrade& up = Add(Upgrade::KindConvert, 50, 2);
  up.TargetType = kDock;
  Unit& b = Hall();
  // Both are copied before the conversion, because the unit is changed in place and its old serial
  // is needed for the lookup below. A pair of slot and old serial must no longer find a unit,
  // although the slot is still occupied.
  const uint16_t oid = b.OID, serial = b.Serial;
  b.Life = 300;
  StartUpgrade(b, IndexOf(up));
  Finish(b);
  EXPECT_EQ(b.OID, oid);
  EXPECT_EQ(UnitTable[oid], &b);
  EXPECT_EQ(b.x, 10);
  EXPECT_EQ(b.y, 10);
  EXPECT_NE(b.Serial, serial);
  EXPECT_EQ(LiveUnit(oid, serial), nullptr) << "selections drop it";
  EXPECT_EQ(b.TypeRec, kDock);
  EXPECT_EQ(b.NIndex, kDock);
  EXPECT_EQ(b.Life, 800);
  EXPECT_EQ(b.MaxLife, 800);
  EXPECT_TRUE(b.IsTown);
  EXPECT_TRUE(b.Ready);
  EXPECT_EQ(b.LocalOrder, kNoOrder);
  EXPECT_EQ(OrdersInUse(), 0);
  EXPECT_EQ(ResStock[0][kGold], 950);
  // The far corner of a 3 by 3 square that starts at 10,10, so the whole footprint has to be
  // registered again, not just the building's own cell.
  EXPECT_EQ(UnitMap[Cell(12, 12)], oid);
}

// A repair step on a researching building must not free it for a second
// order: a conversion taken on top would free the first research when it
// ends, and a once-only upgrade would then be taken for good and never done.
TEST_F(Research, ARepairedBuildingStaysBusyUntilItsResearchEnds) {
  Nations[0].NFarms = 1;
  Upgrade& first = Add(Upgrade::KindResource, 100, 4);
  first.Flags |= Upgrade::OnceOnly;
  first.ResKind = kGold;
  first.Amount = 5;
  Upgrade& convert = Add(Upgrade::KindConvert, 50, 2);
  convert.TargetType = kDock;
  Unit& b = Hall();
  StartUpgrade(b, IndexOf(first));
  const uint16_t research = b.LocalOrder;
  ASSERT_NE(research, kNoOrder);
  UpgradeLink(b);
  // The step is expected to add 20 points: from 100 below the maximum to 80 below it.
  b.Life = static_cast<uint16_t>(b.MaxLife - 100);
  ConstructionStep(b);
  EXPECT_EQ(b.Life, b.MaxLife - 80) << "repaired";
  EXPECT_FALSE(b.Ready) << "still researching";
  StartUpgrade(b, IndexOf(convert));
  StartProduction(b, kFighter);
  EXPECT_EQ(b.LocalOrder, research) << "no second order";
  EXPECT_EQ(OrderAt(research).next, kNoOrder);
  EXPECT_EQ(ResStock[0][kGold], 1000) << "nothing paid";

  Finish(b);
  EXPECT_TRUE(first.Flags & Upgrade::Completed);
  EXPECT_EQ(ResBonus[0][kGold], 5);
  EXPECT_EQ(ResStock[0][kGold], 900) << "charged once";
  EXPECT_TRUE(b.Ready) << "free once the research is done";
  // Ten points are missing, fewer than one step adds. With no research running, the repair must
  // leave the building ready, and the start that follows is accepted.
  b.Life = static_cast<uint16_t>(b.MaxLife - 10);
  ConstructionStep(b);
  EXPECT_TRUE(b.Ready);
  StartUpgrade(b, IndexOf(convert));
  EXPECT_NE(b.LocalOrder, kNoOrder);
}

TEST_F(Research, AConversionToAnotherSizeRelocksItsSquareOrWaitsForIt) {
  // A farm (2 by 2) grows into a hall (3 by 3) at its cell.
  Upgrade& up = Add(Upgrade::KindConvert, 0, 1);
  up.TargetType = kHall;
  up.Owner = kFarm;
  // Add lists the upgrade with the hall only, so the farm's type gets the same list; without it
  // the start would be refused for the wrong reason.
  world.types[kFarm].Upgrades = world.types[kHall].Upgrades;
  world.types[kFarm].NUpgrades = 1;
  Unit& farm = World::Complete(kFarm, 10, 10);
  EXPECT_EQ(Nations[0].NFarms, 1);
  // Cell 12,11 lies outside the farm, which covers 10 to 11, but inside the hall's 10 to 12, so
  // the worker blocks only the growth.
  Unit* blocker = &World::Make(kWorker, 12, 11);
  StartUpgrade(farm, IndexOf(up));
  EXPECT_EQ(farm.LocalOrder, kNoOrder) << "refused while the square is taken";
  // Free at the start, taken before the end: the research waits.
  EraseUnit(*blocker);
  StartUpgrade(farm, IndexOf(up));
  ASSERT_NE(farm.LocalOrder, kNoOrder);
  blocker = &World::Make(kWorker, 12, 11);
  // A time of 1 would normally end on the first run. The order is kept through all three, so the
  // conversion goes through on the first run after the square is free.
  for (int i = 0; i < 3; i++) UpgradeLink(farm);
  EXPECT_EQ(farm.TypeRec, kFarm);
  EXPECT_NE(farm.LocalOrder, kNoOrder);
  EraseUnit(*blocker);
  UpgradeLink(farm);
  EXPECT_EQ(farm.TypeRec, kHall);
  EXPECT_EQ(farm.SizeX, 3);
  for (int y = 10; y <= 12; y++)
    for (int x = 10; x <= 12; x++) {
      EXPECT_EQ(UnitMap[Cell(x, y)], farm.OID) << x << "," << y;
      // Exactly 1 on all nine cells, including the four the farm had already locked: its old locks
      // must be released before the new square is locked.
      EXPECT_EQ(LLock[Cell(x, y)], 1) << x << "," << y;
    }
  EXPECT_EQ(Nations[0].NFarms, 0) << "no longer a farm";
  EXPECT_TRUE(unitfix::LockCountsFollowLocks());
  // And back down: the cells it no longer covers are free again.
  Upgrade& down = Add(Upgrade::KindConvert, 0, 1);
  down.TargetType = kFarm;
  StartUpgrade(farm, IndexOf(down));
  Finish(farm);
  EXPECT_EQ(farm.SizeX, 2);
  EXPECT_EQ(UnitMap[Cell(12, 12)], kNoUnit);
  EXPECT_EQ(LLock[Cell(12, 12)], 0);
  EXPECT_EQ(UnitMap[Cell(11, 11)], farm.OID);
  EXPECT_EQ(Nations[0].NFarms, 1);
  EXPECT_TRUE(unitfix::LockCountsFollowLocks());
}

TEST_F(Research, TheDigestFollowsWhatResearchChanges) {
  Upgrade& up = Add(Upgrade::KindResource);
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // Every change undoes itself when run twice, by flipping a bit or negating a flag. The first
  // call must alter the digest and the second must bring back the old value, which shows that it
  // depends on the state alone. The spell entry belongs to nation 3, so nations other than the
  // first are covered too.
  const Case cases[] = {
      {"an upgrade's flags", [&] { up.Flags ^= Upgrade::Completed; }},
      {"a type's light range", [&] { world.types[kFighter].LightRange ^= 1; }},
      {"a type's regeneration", [&] { world.types[kFighter].Regenerates = !world.types[kFighter].Regenerates; }},
      {"a spell entry", [&] { Nations[3].MagicControl[200].Flags ^= MagicEntry::Enabled; }},
  };
  for (const Case& c : cases) {
    const uint64_t before = StateDigest();
    c.change();
    EXPECT_NE(StateDigest(), before) << c.what;
    c.change();
    EXPECT_EQ(StateDigest(), before) << c.what;
  }
}

}  // namespace
