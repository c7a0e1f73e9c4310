// The city record: its start, the census, the access and lock rules, the
// enemies, the nations' strength, the influence map and the debug panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ai/city_draw.h"
#include "descriptions/nation_file.h"
#include "engine/digest.h"
#include "engine/font.h"
#include "engine/random.h"
#include "engine/rlc.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/this_machine.h"
#include "map/mapview.h"
#include "tests/harness/harness.h"
#include "tests/harness/text_screen.h"
#include "tests/harness/order_fixture.h"
#include "tests/harness/unit_fixture.h"
#include "map/layers.h"
#include "units/create.h"
#include "units/nation.h"
#include "units/orders.h"
#include "units/unit.h"
#include "tests/harness/fresh_state.h"

namespace {

class CityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unitfix::MakeMap(64, 64);
    unitfix::ResetUnits();
    unitfix::FillRandom();
    ResetOrderPools();
    for (int t = 0; t < 6; t++) {
      types[t] = unitfix::GroundType(50, 2);
      types[t].UnitFlags |= MonsterType::UF_ENABLED;
    }
    Nation& n = unitfix::SetNation(0, {&types[0], &types[1], &types[2], &types[3], &types[4], &types[5]});
    n.NAccess = 0;
    n.UpgradeCount = 0;
    for (Upgrade& u : upgrades) u = Upgrade{};
    city().InitCity(30, 30, 0);
  }
  // The nation borrowed the fixture's types and upgrades: the next nation
  // load would delete them.
  void TearDown() override {
    Nation& n = Nations[0];
    for (MonsterType*& t : n.Mon) t = nullptr;
    for (Upgrade*& u : n.UpgradeList) u = nullptr;
    n.NMon = n.UpgradeCount = 0;
  }
  City& city() { return Cities[0]; }

  // A live unit of nation 0 and type t at (x, y); finished unless told.
  Unit& Place(uint16_t oid, int t, int x, int y, bool finished = true) {
    Unit& u = UnitStore[oid];
    u = Unit{};
    u.OID = oid;
    u.NIndex = u.TypeRec = static_cast<uint16_t>(t);
    u.x = static_cast<uint8_t>(x);
    u.y = static_cast<uint8_t>(y);
    u.Ready = u.Mobile = true;
    u.BuildTotal = 10;
    u.BuildDone = finished ? 10 : 3;
    UnitTable[oid] = &u;
    NoteOpenedSlot(oid);  // not made by OpenSlot: listed by hand
    if (oid >= MaxObj) MaxObj = static_cast<uint16_t>(oid + 1);
    return u;
  }
  void Rule(int target, std::vector<uint16_t> needs) {
    Nation& n = Nations[0];
    const int r = n.NAccess++;
    n.AccessCount[r] = static_cast<uint16_t>(needs.size());
    n.AccessList[r] = {static_cast<uint16_t>(target)};
    n.AccessList[r].insert(n.AccessList[r].end(), needs.begin(), needs.end());
  }
  bool Enabled(int t) { return types[t].UnitFlags & MonsterType::UF_ENABLED; }

  MonsterType types[6];
  Upgrade upgrades[2];
};

TEST_F(CityTest, InitCityLinksTheNationAndResetsItsCounters) {
  Nation& n = Nations[0];
  n.TaxStock = n.NFarms = n.NUnits = 9;
  n.BranchPercent[2] = 40;
  n.CityLink = nullptr;
  city().FlagsA = kCityComputer | kCityProject;
  city().Enemies[3] = 77;
  city().InitCity(30, 45, 0);
  EXPECT_EQ(n.CityLink, &city());
  EXPECT_EQ(city().NationRec, &n);
  EXPECT_EQ(n.TaxStock + n.NFarms + n.NUnits, 0);
  EXPECT_EQ(city().FlagsA, 0) << "the set-up marks the computer's nations afterwards";
  EXPECT_EQ(city().BranchPercent[2], 40);
  EXPECT_EQ(city().Enemies[3], kNoEntry);
  EXPECT_EQ(city().CentreX, 7);
  EXPECT_EQ(city().CentreY, 11);
  EXPECT_EQ((std::vector<int>{city().AreaX0, city().AreaY0, city().AreaX1, city().AreaY1}),
            (std::vector<int>{7, 11, 9, 13}));
  EXPECT_EQ(BlockFlags(0, 28, 44), 0x8000);
  EXPECT_EQ(city().Scorers[1], &ScoreSiteEdge);
  EXPECT_EQ(city().Scorers[3], &ScoreSiteNear);

  // With the link set, a computer nation's units get its marks at creation.
  city().FlagsA |= kCityComputer;
  ASSERT_EQ(CreateUnit(n, 10, 10, 0), 1);
  const Unit& u = *UnitTable[NewUnitID];
  EXPECT_TRUE(u.AIUnit);
  EXPECT_TRUE(u.NeedNoHelp);
}

TEST_F(CityTest, ABlockedCentreWalksToAFreeBlockAndGivesUpOnAMapWithoutOne) {
  // Block (7, 7) is taken: the walk moves both ways each step.
  for (int y = 28; y < 32; y++)
    for (int x = 28; x < 32; x++) LMap[y * kMapSide + x] = 1;
  RandIndex = 0;
  city().InitCity(30, 30, 0);
  const int bx = city().CentreX, by = city().CentreY;
  EXPECT_EQ(std::abs(bx - 7), 1);
  EXPECT_EQ(std::abs(by - 7), 1);
  EXPECT_TRUE(IsAreaFree(bx * 4, by * 4, 4, 4));
  EXPECT_EQ(bx - 7 == 1, (RandTable[1] & 1) == 1) << "the first draw picks the column's step";
  RandIndex = 0;
  city().InitCity(30, 30, 0);
  EXPECT_EQ(city().CentreX, bx) << "the same on every machine";

  std::memset(LMap, 1, sizeof LMap);
  city().InitCity(30, 30, 0);
  EXPECT_EQ(city().CentreX, 7);
  EXPECT_EQ(city().CentreY, 7);
}

TEST_F(CityTest, IsAreaFreeLooksAtEveryCellAndNothingPastTheLayers) {
  EXPECT_TRUE(IsAreaFree(10, 10, 3, 2));
  LMap[11 * kMapSide + 12] = 1;
  EXPECT_FALSE(IsAreaFree(10, 10, 3, 2));
  EXPECT_TRUE(IsAreaFree(10, 10, 2, 2));
  EXPECT_FALSE(IsAreaFree(0, 5, 2, 2)) << "the border ring";
  EXPECT_FALSE(IsAreaFree(254, 100, 4, 4));
}

TEST_F(CityTest, CensusCountsUnitsFinishedAndIdleOnesAndThePlannedBuilding) {
  types[2].MoveFlags |= MonsterType::MF_WARRIORS;
  Place(1, 1, 10, 10);
  Place(2, 1, 12, 10, false);
  Unit& busy = Place(3, 1, 14, 10);
  fixture::Push(busy, OT_Move, H_MoveLink, 16);
  // The area's figures (blocks 7..9 round the start) are compared with the
  // cells themselves: a warrior idle in the town's own blocks stays put.
  Unit& guard = Place(4, 2, 8, 9);  // a warrior idle in the city area
  guard.IdleTicks = 3;
  Place(5, 2, 60, 60);              // idle outside it
  Unit& home = Place(8, 2, 30, 30);  // idle in the town's blocks
  Unit& hall = Place(6, 4, 20, 20);
  hall.capBuilding = true;
  Place(7, 5, 21, 21).NNum = 3;       // another nation's
  city().FlagsA |= kCityProject;
  city().ProjectType = 3;
  city().CountOwnUnits();
  const City& c = city();
  EXPECT_EQ(c.Units[1], 3);
  EXPECT_EQ(c.Finished[1], 2);
  EXPECT_EQ(c.Idle[1], 2);
  EXPECT_EQ(c.IdleUnit[1], 2);
  EXPECT_EQ(c.Units[2], 3);
  EXPECT_EQ(c.Units[3], 1) << "the planned building counts before it is laid";
  EXPECT_EQ(c.Units[5], 0);
  EXPECT_EQ(c.NonBuildings, 6);
  EXPECT_EQ(c.HighestType, 4);
  EXPECT_EQ(c.TypeEntry[0], kNoEntry);
  ASSERT_NE(guard.LocalOrder, kNoOrder);
  EXPECT_EQ(OrderAt(guard.LocalOrder).OrderType, OT_StepAside);
  EXPECT_EQ(UnitStore[5].LocalOrder, kNoOrder);
  EXPECT_EQ(home.LocalOrder, kNoOrder);
  city().FlagsB |= kBuildingLaid;
  city().CountOwnUnits();
  EXPECT_EQ(city().Units[3], 0);
}

// The city's passes read only the slots listed for their nation. Units
// made, ended, their slots taken by other nations, made past MaxObj or of a
// nation past the table, and records written behind the list's back and
// relisted: each nation's passes meet the units the records name, in slot
// order, and the census counts them.
TEST_F(CityTest, EachNationsPassesMeetTheUnitsTheRecordsName) {
  auto slotsOf = [](int nation) {
    std::vector<int> v;
    for (int i = NextSlotOf(static_cast<uint8_t>(nation), 0); i < kMaxUnits;
         i = NextSlotOf(static_cast<uint8_t>(nation), i + 1))
      v.push_back(i);
    return v;
  };
  auto recordsOf = [](int nation) {
    std::vector<int> v;
    for (int i = 0; i < MaxObj; i++)
      if (UnitTable[i] && UnitTable[i]->NNum == nation) v.push_back(i);
    return v;
  };
  auto make = [](int slot, int nation) {
    Unit& u = unitfix::PutUnit(slot, nation, 5 + slot % 50, 5 + slot / 50);
    u.NIndex = u.TypeRec = 1;
  };
  struct Step {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"made", [&] { for (int i = 0; i < 12; i++) make(i, i % 3); }},
      {"ended", [] { UnitTable[1] = UnitTable[4] = nullptr; }},
      {"taken again by other nations", [&] { make(1, 2), make(4, 0), make(12, 5); }},
      {"made past MaxObj", [&] { make(70, 0), make(69, 1); }},
      {"a nation past the table", [&] { make(13, 9); }},
      {"ended and the highest slot taken again", [&] { UnitTable[70] = nullptr, make(70, 5); }},
      {"written behind the list's back", [] {
         UnitStore[2].NNum = 0;
         UnitStore[3].NNum = 7;
         RelistNationSlots();
       }},
  };
  for (const Step& s : steps) {
    s.change();
    for (int n : {0, 1, 2, 5, 7, 9}) EXPECT_EQ(slotsOf(n), recordsOf(n)) << s.what << ", nation " << n;
    city().CountOwnUnits();
    EXPECT_EQ(city().Units[1], recordsOf(0).size()) << s.what;
    // Once more: the passes above listed every slot they met.
    for (int n : {0, 1, 2, 5, 7, 9}) EXPECT_EQ(slotsOf(n), recordsOf(n)) << s.what << ", nation " << n;
  }
}

// The access rules switch their targets off, then on again where every
// prerequisite has a finished unit; lock rules switch types off.
TEST_F(CityTest, UpdateTechByTheRules) {
  Nation& n = Nations[0];
  n.UpgradeCount = 2;
  fresh::Lend(n.UpgradeList[0], &upgrades[0]);
  fresh::Lend(n.UpgradeList[1], &upgrades[1]);
  upgrades[1].Flags = Upgrade::Taken;
  Rule(2, {0});                       // type 2 needs a finished type 0 (the farm)
  Rule(AccessUpgradeBase + 0, {1});   // upgrade 0 needs type 1
  Rule(AccessUpgradeBase + 1, {1});   // upgrade 1 is researched already
  Rule(3, {0, 1});
  types[4].UnitLockType = 1;
  types[4].UnitLockLimit = 2;
  types[5].UnitFlags &= static_cast<uint8_t>(~MonsterType::UF_ENABLED);  // named by no rule

  struct Step {
    const char* what;
    std::function<void()> change;
    bool type2, type3, type4, up0, up1;
  } steps[] = {
      {"nothing built", [] {}, false, false, true, false, false},
      {"a farm under construction", [&] { Place(1, 0, 5, 5, false); }, false, false, true, false, false},
      {"the farm finished", [&] { UnitStore[1].BuildDone = 10; }, true, false, true, false, false},
      {"two of the lock type", [&] { Place(2, 1, 6, 5), Place(3, 1, 7, 5); }, true, true, true, true, false},
      {"the third passes the lock", [&] { Place(4, 1, 8, 5); }, true, true, false, true, false},
  };
  for (const Step& s : steps) {
    s.change();
    city().CountOwnUnits();
    city().UpdateTech();
    EXPECT_EQ(Enabled(2), s.type2) << s.what;
    EXPECT_EQ(Enabled(3), s.type3) << s.what;
    EXPECT_EQ(Enabled(4), s.type4) << s.what;
    EXPECT_EQ((upgrades[0].Flags & Upgrade::Enabled) != 0, s.up0) << s.what;
    EXPECT_EQ((upgrades[1].Flags & Upgrade::Enabled) != 0, s.up1) << s.what;
    EXPECT_FALSE(Enabled(5)) << "a type no rule names keeps its state";
    EXPECT_TRUE(Enabled(0)) << s.what;
  }
  // Rules pointing past the tables are left alone.
  Rule(AccessUpgradeBase + 700, {1});
  Rule(600, {1});
  Rule(1, {900});
  city().UpdateTech();
  EXPECT_FALSE(Enabled(1)) << "its prerequisite is outside the census";
}

TEST_F(CityTest, TheThirtyThirdAttackerReplacesARandomOne) {
  for (uint16_t a = 100; a < 132; a++) city().CityAddEnemy(a);
  city().CityAddEnemy(105);  // known already
  for (int i = 0; i < kCityEnemies; i++) EXPECT_EQ(city().Enemies[i], 100 + i);
  RandIndex = 40;
  const int slot = RandTable[41] & 31;
  city().CityAddEnemy(500);
  EXPECT_EQ(city().Enemies[slot], 500);
  int kept = 0;
  for (int i = 0; i < kCityEnemies; i++) kept += city().Enemies[i] == 100 + i;
  EXPECT_EQ(kept, 31);
}

// Entries the town's step cleared leave gaps: an attacker known after a gap
// is still known, and new ones fill the first gap, then the next.
TEST_F(CityTest, NewAttackersFillTheFirstGapOfTheList) {
  for (uint16_t a = 100; a < 132; a++) city().CityAddEnemy(a);
  for (int gap : {20, 7, 31}) city().Enemies[gap] = kNoEntry;
  const uint16_t index = RandIndex;
  const struct {
    uint16_t attacker;
    int at;  // where it stands after
  } adds[] = {{125, 25}, {600, 7}, {125, 25}, {601, 20}, {602, 31}, {600, 7}};
  for (const auto& a : adds) {
    city().CityAddEnemy(a.attacker);
    EXPECT_EQ(city().Enemies[a.at], a.attacker) << a.attacker;
    EXPECT_EQ(std::count(std::begin(city().Enemies), std::end(city().Enemies), a.attacker), 1) << a.attacker;
  }
  EXPECT_EQ(RandIndex, index) << "no draw while a gap is left";
}

TEST_F(CityTest, StrongFactorNeedsBuildingsSpreadOverTwoRowsAndColumns) {
  types[4] = unitfix::BuildingType(500, 4, 2, 2);
  types[4].BasicDamage = 7;
  types[4].Armour = 3;
  types[0].BasicDamage = 10;
  Unit& a = Place(1, 4, 10, 10);
  a.capBuilding = true;
  a.Life = 500;
  Place(2, 0, 20, 20).Life = 50;
  CountNationStats();
  EXPECT_EQ(NationStats[0].StrongFactor, 0) << "one building";
  EXPECT_EQ(NationStats[0].Buildings, 1);
  EXPECT_EQ(NationStats[0].MeanX, 10);
  EXPECT_EQ(NationStats[0].NonBuildings, 1);
  Unit& b = Place(3, 4, 14, 10);
  b.capBuilding = true;
  b.Life = 500;
  CountNationStats();
  EXPECT_EQ(NationStats[0].StrongFactor, 0) << "one row";
  b.y = 16;
  CountNationStats();
  const NationStat& s = NationStats[0];
  EXPECT_EQ(s.Life, 1050);
  EXPECT_EQ(s.Damage, 24);
  EXPECT_EQ(s.Armour, 6);
  EXPECT_EQ(s.StrongFactor, (1050 + 8 * 24 + 4 * 6) / (4 * 6 + 10000));
  EXPECT_EQ(s.MeanX, 12);
  EXPECT_EQ(s.MeanY, 13);
  EXPECT_EQ(NationStats[1].MinX, 55255);

  // Strong enough to pass 2^31 in the sum: no overflow.
  types[4].BasicDamage = 65535;
  for (uint16_t oid = 10; oid < 4110; oid++) {
    Unit& u = Place(oid, 4, 10 + oid % 40, 10 + (oid / 40) % 40);
    u.capBuilding = true;
    u.Life = 65535;
  }
  CountNationStats();
  EXPECT_GT(NationStats[0].StrongFactor, 0);
}

TEST_F(CityTest, InfluenceWeighsBlocksRoundBuildingsAndStaysInsideTheMap) {
  Unit& farm = Place(1, 0, 41, 42);  // block (10, 10)
  farm.UnitKind = 3;
  Place(2, 0, 12, 12).UnitKind = 2;  // not a building
  BuildInfluence(0);
  auto at = [](int bx, int by) { return InfluenceMap[by * 64 + bx]; };
  EXPECT_EQ(at(10, 10), 4);
  EXPECT_EQ(at(10, 9), 3);
  EXPECT_EQ(at(11, 10), 3);
  EXPECT_EQ(at(11, 11), 2);
  EXPECT_EQ(at(12, 10), 1);
  EXPECT_EQ(at(11, 12), 1);
  EXPECT_EQ(at(12, 12), 0);
  EXPECT_EQ(at(3, 3), 0);
  EXPECT_EQ((std::vector<int>{InfluenceBox.X0, InfluenceBox.Y0, InfluenceBox.X1, InfluenceBox.Y1}),
            (std::vector<int>{10, 10, 10, 10}));

  // On the last block column nothing goes past it; 70 buildings on one block
  // saturate its weight.
  for (uint16_t oid = 1; oid <= 70; oid++) Place(oid, 0, 253, 100).UnitKind = 4;
  BuildInfluence(0);
  EXPECT_EQ(at(63, 25), 255);
  EXPECT_EQ(at(62, 25), 210);
  EXPECT_EQ(at(61, 25), 70);
  int total = 0;
  for (uint8_t w : InfluenceMap) total += w;
  EXPECT_GT(total, 0);
  InfluenceAt(0, 5, 9);
  InfluenceAt(64, 5, 9);
  EXPECT_EQ(at(0, 5), 0);
}

TEST_F(CityTest, CitiesStatisticsAndInfluenceAreInTheDigest) {
  struct Change {
    const char* what;
    std::function<void()> apply;
  } changes[] = {
      {"a census count", [] { Cities[2].Units[7]++; }},
      {"an enemy", [] { Cities[5].Enemies[0] = 12; }},
      {"the flags", [] { Cities[7].FlagsA ^= 2; }},
      {"a statistic", [] { NationStats[3].StrongFactor++; }},
      {"the influence", [] { InfluenceMap[100]++; }},
  };
  for (const Change& c : changes) {
    const uint64_t before = StateDigest();
    c.apply();
    EXPECT_NE(StateDigest(), before) << c.what;
  }
}

// The panel of the block under the mouse, only while switched on.
class BlockInfoTest : public harness::GameTest {};

TEST_F(BlockInfoTest, LinesOfTheBlockUnderTheMouse) {
  textscreen::Open();
  if (HasFatalFailure()) return;
  const auto image = textscreen::Image;
  const auto clear = textscreen::Clear;
  unitfix::MakeMap(64, 64);
  std::memset(KindCount, 0, sizeof KindCount);
  smapx = 100;
  smapy = 10;
  mapx = mapy = 1;
  LocalNation = 2;
  *KindCounter(2, 9, 6, 2) = 5;
  SetBlockFlags(2, 9, 6, 0x8105);
  clear();
  ShowBlockInfo = 0;
  DrawBlockInfo(9, 6);
  EXPECT_EQ(image(), std::vector<uint8_t>(image().size(), 0));
  ShowBlockInfo = 1;
  DrawBlockInfo(9, 6);
  const std::vector<uint8_t> drawn = image();
  clear();
  FrameRect(100 + 7 * 32, 10 + 3 * 32, 128, 128, 15);
  const char* lines[] = {"Fly     : 0",  "Peasants: 0", "Towers: 0",    "Warriors: 5", "Farms: 0",
                         "Buildings: 0", "WPeasasnts: 0", "WObjects: 0", "U :1 R :4 D :0 L :0 ",
                         "UR:0 DR:0 DL:0 UL:0 ", "U2:256 R2:0 D2:0 L2:0 ", "LOCKS:0", "PRESENCE:0"};
  int y = 310;
  for (const char* l : lines) {
    DrawFontText(400, y, l, &Font16dr1);
    y += 16;
  }
  EXPECT_EQ(drawn, image());
  ShowBlockInfo = 0;
}

}  // namespace
