// The city step: what every nation's city does, the computer's turn with its
// draws in their places, the production list, the plan's choice, the idle
// workers, the building project and the raids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/harness/call_trace.h"
#include "ai/city.h"
#include "descriptions/nation_file.h"
#include "engine/digest.h"
#include "engine/random.h"
#include "engine/tick.h"
#include "map/regions.h"
#include "tests/harness/harness.h"
#include "tests/harness/order_fixture.h"
#include "tests/harness/unit_fixture.h"
#include "units/harvest.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/orders.h"
#include "units/seawork.h"
#include "units/unit.h"
#include "tests/harness/fresh_state.h"

namespace {

constexpr int kNation = 4;
constexpr int kFootman = 0, kWorker = 1, kKnight = 2, kArcher = 3, kFarm = 20, kBarracks = 21, kTown = 22,
              kMill = 23, kTypes = 24;

class CityStep : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    unitfix::MakeMap(64, 64);
    unitfix::ResetUnits();
    unitfix::FillRandom();
    ResetOrderPools();
    for (int t = 0; t < kTypes; t++) {
      types[t] = t >= kFarm ? unitfix::BuildingType(100, 4, 3, 3) : unitfix::GroundType(50, 2);
      types[t].UnitFlags |= MonsterType::UF_ENABLED;
      types[t].Price = 100;
      types[t].CostKind[0] = kGold;
      types[t].CostAmount[0] = 100;
      for (int k = 1; k < 4; k++) types[t].CostKind[k] = MonsterType::NoCost;
      types[t].BuildTime = 10;
    }
    types[kWorker].Kind = 0;
    types[kKnight].Kind = 5;
    types[kFarm].Kind = 3;
    types[kFarm].SizeX = types[kFarm].SizeY = 2;
    Nation& n = Nations[kNation];
    n.NMon = 0;
    for (MonsterType& t : types) fresh::Lend(n.Mon[n.NMon++], &t);
    n.NatNum = kNation;
    n.NatMask = 1 << kNation;
    n.UpgradeCount = 0;
    for (auto& list : n.ProduceList) list.clear();
    std::fill(std::begin(n.ProduceCount), std::end(n.ProduceCount), 0);
    Produce(kWorker, {kFarm, kBarracks});
    Produce(kBarracks, {kFootman, kArcher});
    Produce(kTown, {kWorker});
    std::fill(std::begin(n.RoleType), std::end(n.RoleType), NoRoleType);
    n.AiGroupCount = 0;
    n.AiStepCount = 0;
    for (auto& l : n.AiReqList) l.clear();
    for (auto& l : n.AiTodoList) l.clear();
    n.CashPushProbability = 0;
    DEFENCE_HANDLE_ATTACK_PROBABILITY = DEFENCE_RECALL_PROBABILITY = DEFENCE_DIVISION_PROBABILITY = 0;
    HELP_REQUEST_ANSWER_PROBABILITY = 0;
    HELP_REQUEST_RADIUS = 12;
    city().InitCity(30, 30, kNation);
    city().FlagsA |= kCityComputer;
    ResStock[kNation][kGold] = ResStock[kNation][kWood] = 10000;
    HANDLE_CROWD_PROBABILITY = 0;
    calls::Answers.clear();
  }
  void TearDown() override {
    calls::Answers.clear();
    harness::GameTest::TearDown();
  }
  City& city() { return Cities[kNation]; }
  Nation& nation() { return Nations[kNation]; }
  void Produce(int t, std::vector<uint16_t> list) {
    nation().ProduceCount[t] = static_cast<uint16_t>(list.size());
    nation().ProduceList[t] = std::move(list);
  }
  // A worker the site's worker search finds: on its cell and counted.
  static void Findable(Unit& u) {
    UnitMap[u.y * kMapSide + u.x] = u.OID;
    (*KindCounter(u.NNum, u.x, u.y, u.UnitKind))++;
  }
  // A live, finished unit of the nation (or another) and type t at (x, y),
  // in the unit table only.
  Unit& Place(uint16_t oid, int t, int x, int y, int nat = kNation) {
    Unit& u = UnitStore[oid];
    u = Unit{};
    u.OID = oid;
    u.Owner = static_cast<uint8_t>(nat);
    u.NNum = static_cast<uint8_t>(nat);
    u.NMask = static_cast<uint8_t>(1 << nat);
    u.NIndex = u.TypeRec = static_cast<uint16_t>(t);
    u.UnitKind = types[t].Kind;
    u.x = static_cast<uint8_t>(x);
    u.y = static_cast<uint8_t>(y);
    u.Ready = true;
    u.Mobile = t < kFarm;
    u.capBuilding = t >= kFarm;
    u.Worker = t == kWorker;
    u.IdleTicks = 10;
    u.BuildTotal = u.BuildDone = 10;
    u.Life = u.MaxLife = 50;
    UnitTable[oid] = &u;
    NoteOpenedSlot(oid);  // not made by OpenSlot: listed by hand
    if (oid >= MaxObj) MaxObj = static_cast<uint16_t>(oid + 1);
    return u;
  }
  // One step of the plan with its conditions and actions.
  void Step(std::vector<AiReq> reqs, std::vector<AiTodo> todos) {
    Nation& n = nation();
    const int s = n.AiStepCount++;
    n.AiReqCount[s] = static_cast<uint16_t>(reqs.size());
    n.AiReqList[s] = std::move(reqs);
    n.AiTodoCount[s] = static_cast<uint16_t>(todos.size());
    n.AiTodoList[s] = std::move(todos);
  }
  static AiTodo Make(int type, int amount, int limit = 256, int chance = 32768) {
    AiTodo a;
    a.Id = a.Counted = static_cast<uint16_t>(type);
    a.Amount = static_cast<uint16_t>(amount);
    a.Limit = static_cast<uint16_t>(limit);
    a.Chance = static_cast<uint16_t>(chance);
    return a;
  }
  // A listed unit type with the given score.
  void List(int type, uint8_t score = 0) {
    ProdEntry& e = city().ProdList[city().ProdCount];
    e = ProdEntry{};
    e.Index = static_cast<uint16_t>(type);
    e.Score = score;
    city().TypeEntry[type] = city().ProdCount++;
  }
  void ClearList() {
    city().ProdCount = 0;
    std::fill(std::begin(city().TypeEntry), std::end(city().TypeEntry), kNoEntry);
    std::fill(std::begin(city().UpgradeEntry), std::end(city().UpgradeEntry), kNoEntry);
  }
  static int Draws(uint16_t before) { return (RandIndex - before + kRandTableSize) % kRandTableSize; }

  MonsterType types[kTypes];
};

uint8_t RunningType(const Unit& u) { return u.LocalOrder == kNoOrder ? 0 : OrderAt(u.LocalOrder).OrderType; }

// ---- Every nation ----

TEST_F(CityStep, AHumanCityCountsItsUnitsAndSetsItsBonusesOnly) {
  city().FlagsA &= static_cast<uint8_t>(~kCityComputer);
  Nation& n = nation();
  n.RoleType[ROLE_LUMBERMILL] = kMill;
  n.RoleType[ROLE_TOWNHALL1] = kTown;
  n.RoleType[ROLE_TOWNHALL2] = kBarracks;
  n.AlarmTimer = 3;
  n.WeaponCooldown = 0;
  Place(1, kWorker, 10, 10);
  struct Case {
    const char* what;
    std::function<void()> change;
    int wood, gold;
  } cases[] = {
      {"no role building", [] {}, 0, 0},
      {"a lumber mill under construction", [&] { Place(2, kMill, 20, 20).BuildDone = 3; }, 0, 0},
      {"the lumber mill finished", [&] { UnitStore[2].BuildDone = 10; }, 15, 0},
      {"a first town hall", [&] { Place(3, kTown, 30, 20); }, 15, 15},
      {"the second kind of hall", [&] { Place(4, kBarracks, 40, 20); }, 15, 25},
  };
  for (const Case& c : cases) {
    c.change();
    calls::StartRecording();
    const uint16_t before = RandIndex;
    city().ProcessCity();
    EXPECT_EQ(ResBonus[kNation][kWood], c.wood) << c.what;
    EXPECT_EQ(ResBonus[kNation][kGold], c.gold) << c.what;
    EXPECT_EQ(city().Units[kWorker], 1) << c.what;
    EXPECT_EQ(Draws(before), 0) << c.what;
    EXPECT_TRUE(calls::Trace.empty()) << c.what;
    EXPECT_EQ(city().ProdCount, 0) << c.what;
    EXPECT_EQ(UnitStore[1].LocalOrder, kNoOrder) << "an idle worker of a human stays idle";
  }
  EXPECT_EQ(n.AlarmTimer, 0) << "3 lowered once a step, then held at 0";
  EXPECT_EQ(n.WeaponCooldown, 0);
}

// ---- The production list ----

TEST_F(CityStep, TheListHoldsWhatIdleProducersAndAnyWorkerCanMake) {
  Nation& n = nation();
  Upgrade ups[3];
  ups[0].Flags = Upgrade::Enabled, ups[0].Cost = 400;
  ups[1].Flags = 0, ups[1].Cost = 10;                       // not enabled
  ups[2].Flags = Upgrade::Enabled, ups[2].Cost = 999999;   // too dear
  for (int k = 0; k < 3; k++) fresh::Lend(n.UpgradeList[k], &ups[k]);
  n.UpgradeCount = 3;
  types[kBarracks].NUpgrades = 3;
  types[kBarracks].Upgrades = {0, 1, 2};
  types[kArcher].CostKind[1] = kWood;
  types[kArcher].CostAmount[1] = 20000;  // more wood than there is
  types[kFarm].Price = 2500;
  types[kFarm].Useful[3] = 7;
  types[kBarracks].MaxAutoAmount = 1;
  ResStock[kNation][kGold] = 5000;

  Unit& worker = Place(1, kWorker, 10, 10);
  fixture::Push(worker, OT_Move, H_MoveLink, 16);  // busy: the worker's products come all the same
  Place(2, kBarracks, 20, 20);                     // idle
  city().IdleUnit[kWorker] = 2;                    // left from an older census
  city().CountOwnUnits();
  city().BuildProductionList();

  struct Entry {
    uint8_t kind;
    uint16_t index, producer;
    uint8_t score;
    int32_t cost;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> got;
  for (int k = 0; k < city().ProdCount; k++) {
    const ProdEntry& e = city().ProdList[k];
    got.push_back({e.Kind, e.Index, e.Producer, e.Score, e.Cost});
  }
  // The farm costs half the gold: 128; the barracks has reached its
  // automatic limit; archers want wood; of the upgrades only the first.
  EXPECT_EQ(got, (std::vector<Entry>{{ProdEntry::UnitType, kFarm, kNoEntry, 128, 2500},
                                     {ProdEntry::UnitType, kFootman, 2, 5, 100},
                                     {ProdEntry::Upgrade, 0, 2, 20, 400}}));
  EXPECT_EQ(city().ProdList[0].Useful[3], 7);
  EXPECT_EQ(city().TypeEntry[kFarm], 0);
  EXPECT_EQ(city().TypeEntry[kFootman], 1);
  EXPECT_EQ(city().TypeEntry[kBarracks], kNoEntry);
  EXPECT_EQ(city().UpgradeEntry[0], 2);
  EXPECT_EQ(city().UpgradeEntry[1], kNoEntry);

  // Scores at the edges of the stock: all of it wraps to 0, and with no
  // gold only a free type is listed, at 0.
  struct Score {
    int32_t gold, price;
    bool listed;
    uint8_t score;
  } scores[] = {{2500, 2500, true, 0}, {5000, 20, true, 1}, {0, 0, true, 0}, {0, 1, false, 0}, {-50, 0, false, 0}};
  for (const Score& s : scores) {
    ResStock[kNation][kGold] = s.gold;
    types[kFarm].Price = types[kFarm].CostAmount[0] = static_cast<uint16_t>(s.price);
    city().BuildProductionList();
    const uint16_t e = city().TypeEntry[kFarm];
    ASSERT_EQ(e != kNoEntry, s.listed) << s.gold << " " << s.price;
    if (s.listed) EXPECT_EQ(city().ProdList[e].Score, s.score) << s.gold << " " << s.price;
  }
}

TEST_F(CityStep, TheListStopsAtAHundredEntries) {
  std::vector<uint16_t> many;
  for (int k = 0; k < 120; k++) many.push_back(static_cast<uint16_t>(k % 2 ? kFootman : kArcher));
  Produce(kWorker, many);
  Place(1, kWorker, 10, 10);
  city().CountOwnUnits();
  city().BuildProductionList();
  EXPECT_EQ(city().ProdCount, 2) << "a type is listed once";
  for (int k = 0; k < 130; k++) city().AddUnitItem(nation(), k % kTypes == 0 ? 1 : k % kTypes, types[kFootman], 1);
  EXPECT_EQ(city().ProdCount, kTypes);
  for (int u = 0; u < 200; u++) {
    Upgrade up;
    city().AddUpgradeItem(nation(), u, up, 1);
  }
  EXPECT_EQ(city().ProdCount, kCityProdList);
}

// ---- The plan ----

TEST_F(CityStep, TheChosenStepIsTheLastWhoseConditionsHold) {
  Nation& n = nation();
  n.AiGroupCount = 1;
  n.AiGroupList[0] = {kFootman, kArcher};
  n.AiGroupSize[0] = 2;
  Step({{AiReq::Type, kWorker, 2}}, {Make(kWorker, 99)});
  Step({{AiReq::Type, kWorker, 3}, {AiReq::Group, 0, 4}}, {Make(kFootman, 99)});
  Step({{AiReq::Upgrade, 0, 50}, {AiReq::Type, kBarracks, 1}}, {Make(kArcher, 99)});
  struct Case {
    int workers, footmen, archers, barracks;
    int step;
    int answer;  // the type chosen, -1 none
  } cases[] = {
      {1, 9, 9, 1, 2, kArcher},   // an upgrade condition always holds
      {1, 9, 9, 0, -1, -1},
      {2, 0, 0, 0, 0, kWorker},
      {3, 2, 1, 0, 0, kWorker},   // the group holds 3 of 4
      {3, 2, 2, 0, 1, kFootman},
  };
  for (const Case& c : cases) {
    std::fill(std::begin(city().Units), std::end(city().Units), 0);
    city().Units[kWorker] = static_cast<uint16_t>(c.workers);
    city().Units[kFootman] = static_cast<uint16_t>(c.footmen);
    city().Units[kArcher] = static_cast<uint16_t>(c.archers);
    city().Units[kBarracks] = static_cast<uint16_t>(c.barracks);
    ClearList();
    List(kWorker), List(kFootman), List(kArcher);
    const uint16_t got = city().ChooseProduction();
    EXPECT_EQ(n.AiStep, c.step) << c.workers << c.footmen << c.archers << c.barracks;
    EXPECT_EQ(n.AiGroupTotal[0], c.footmen + c.archers);
    EXPECT_EQ(got == kNoEntry ? -1 : city().ProdList[got].Index, c.answer);
  }
}

TEST_F(CityStep, FarmsFollowTheUnitCountBeforeThePlan) {
  Step({}, {Make(kFootman, 50)});
  struct Case {
    int units, farms;
    bool farm;
  } cases[] = {
      {0, 0, true},   {0, 1, false},   // need 1
      {15, 2, true},  {15, 3, false},  // 2, and one more past 1
      {40, 3, true},  {40, 4, false},  // 3 + 1: the fourth farm
      {75, 7, true},  {75, 8, false},  // 6 + 1 + 1
      {150, 13, true}, {150, 14, false},  // 11 + 1 + 1 + 1
  };
  for (const Case& c : cases) {
    nation().NUnits = c.units;
    city().Units[kFarm] = static_cast<uint16_t>(c.farms);
    ClearList();
    List(kFootman), List(kFarm);
    const uint16_t got = city().ChooseProduction();
    ASSERT_NE(got, kNoEntry);
    EXPECT_EQ(city().ProdList[got].Index, c.farm ? kFarm : kFootman) << c.units << " units, " << c.farms << " farms";
  }
  // A plan whose steps all fail still gets its farms.
  nation().AiReqList[0] = {{AiReq::Type, kTown, 1}};
  nation().NUnits = 40;
  city().Units[kFarm] = 0;
  EXPECT_EQ(city().ProdList[city().ChooseProduction()].Index, kFarm);
  city().Units[kFarm] = 4;
  EXPECT_EQ(city().ChooseProduction(), kNoEntry);
}

TEST_F(CityStep, ActionsDrawOnlyWhenTheyReachTheirChance) {
  Upgrade up;
  fresh::Lend(nation().UpgradeList[0], &up);
  nation().UpgradeCount = 1;
  AiTodo research = Make(0, 1);
  research.Kind = AiTodo::Research;
  AiTodo byGroup = Make(kArcher, 3);
  byGroup.ByGroup = AiTodo::CountsGroup;
  byGroup.Counted = 0;
  nation().AiGroupCount = 1;
  nation().AiGroupList[0] = {kFootman};
  Step({}, {
               Make(kFootman, 2),             // has 2: no draw
               Make(kKnight, 5),              // not listed: no draw
               research,                      // draws, then finds it unlisted
               Make(kArcher, 5, 256, 0),      // draws and fails
               Make(kArcher, 5, 10),          // draws; score 10 is not below 10
               Make(kBarracks, 2),            // draws; a building while a project runs
               byGroup,                       // the group has 2 of 3: draws and wins
           });
  city().Units[kFootman] = 2;
  city().FlagsA |= kCityProject;
  city().FlagsB |= kBuildingLaid;
  nation().NUnits = 0;
  city().Units[kFarm] = 1;
  ClearList();
  List(kFootman), List(kArcher, 10), List(kBarracks), List(kFarm);
  const uint16_t before = RandIndex;
  const uint16_t got = city().ChooseProduction();
  EXPECT_EQ(Draws(before), 5);
  ASSERT_NE(got, kNoEntry);
  EXPECT_EQ(city().ProdList[got].Index, kArcher);
  // A draw at or above the chance fails.
  for (int16_t& r : RandTable) r = 100;
  nation().AiTodoList[0] = {Make(kArcher, 5, 256, 100)};
  EXPECT_EQ(city().ChooseProduction(), kNoEntry);
  nation().AiTodoList[0] = {Make(kArcher, 5, 256, 101)};
  EXPECT_EQ(city().ChooseProduction(), city().TypeEntry[kArcher]);
}

// ---- The computer's turn ----

TEST_F(CityStep, TheTurnsDrawsAndSquadsInOrder) {
  Nation& n = nation();
  n.AiLevelMin = 11;
  n.AiLevelMax = 22;
  n.CashPushProbability = 100;
  n.TaxStock = 70;
  DEFENCE_HANDLE_ATTACK_PROBABILITY = DEFENCE_RECALL_PROBABILITY = DEFENCE_DIVISION_PROBABILITY = 100;
  HELP_REQUEST_ANSWER_PROBABILITY = 100;
  Place(0, kTown, 5, 5);
  Place(1, kFootman, 50, 50, 2);  // an enemy
  Place(2, kFootman, 51, 50, 0);
  city().Enemies[0] = 1;
  city().Enemies[1] = 2;
  city().Enemies[5] = 3;  // a free slot
  struct Case {
    const char* what;
    int16_t draw;  // every draw
    int farms;     // none: the empty guard splits
    int level, tax, draws;
    bool split, helped;
  };
  const Case cases[] = {
      // Level, cash, guard (and its enemy pick), recall, division, help,
      // then one raid draw per slot.
      {"every test fails", 100, 1, 22, 70, 5 + 3, false, false},
      {"every test passes", 0, 1, 22, 0, 7 + 3, false, true},
      {"the guard splits", 0, 0, 22, 0, 6, true, false},
  };
  for (const Case& c : cases) {
    for (Crowd& s : city().Squads) s = Crowd{};
    city().Guard = Crowd{};
    city().Guard.Nation = kNation;  // as the last recall left it
    for (int16_t& r : RandTable) r = c.draw;
    n.TaxStock = 70;
    n.NFarms = c.farms;
    const uint16_t before = RandIndex;
    city().ProcessCity();
    EXPECT_EQ(n.AiLevel, c.level) << c.what;
    EXPECT_EQ(n.TaxStock, c.tax) << c.what;
    EXPECT_EQ(Draws(before), c.draws) << c.what;
    const Crowd& guard = city().Guard;
    EXPECT_STREQ(guard.Name, c.draw ? nullptr : "Отряд охраны") << c.what;
    EXPECT_STREQ(city().Squads[0].Name, c.split ? "Первая армия" : nullptr) << c.what;
    EXPECT_EQ(city().Squads[0].Mode, c.split ? 2 : 0) << c.what;
    EXPECT_EQ(guard.Enemies[0], c.helped ? 1 : kNoEntry) << c.what;
    EXPECT_EQ(guard.Enemies[1], c.helped ? 2 : kNoEntry) << c.what;
    EXPECT_EQ(guard.Enemies[2], kNoEntry) << c.what;
  }

  // A strong nation plays at its lower level; with ten squads out the
  // guard is only recalled, and it answers the call for help.
  NationStats[kNation].StrongFactor = 1;
  HANDLE_CROWD_PROBABILITY = 1;  // the squads sit out their turns
  for (Crowd& s : city().Squads) s.Flags = Crowd::Active;
  city().ProcessCity();
  EXPECT_EQ(n.AiLevel, 11);
  for (const Crowd& s : city().Squads) EXPECT_TRUE(s.Flags & Crowd::Active);
  EXPECT_EQ(city().Guard.Enemies[0], 1);
  EXPECT_EQ(city().Guard.Enemies[1], 2);
}

TEST_F(CityStep, TheEnemyListForgetsGoneAlliedDeadAndCarriedUnits) {
  Place(1, kFootman, 50, 50, 2);
  Place(2, kFootman, 51, 50, 2).Dead = true;
  Place(3, kFootman, 52, 50, 2).NMask = 1 << 2 | 1 << kNation;  // an ally now
  Place(4, kFootman, 53, 50, kNation);
  Unit& gone = Place(5, kFootman, 54, 50, 2);
  UnitTable[gone.OID] = nullptr;
  Place(6, kFootman, 55, 50, 2).Aboard = true;
  for (int k = 0; k < 6; k++) city().Enemies[k] = static_cast<uint16_t>(k + 1);
  city().Enemies[6] = 9000;  // past the table
  city().ProcessCity();
  std::vector<uint16_t> expected(kCityEnemies, kNoEntry);
  expected[0] = 1;
  EXPECT_EQ(std::vector<uint16_t>(std::begin(city().Enemies), std::end(city().Enemies)), expected);
}

TEST_F(CityStep, IdleWorkersGoForGoldOrWoodAndProducersGetTheChoice) {
  Place(0, kTown, 5, 5);
  Unit& a = Place(1, kWorker, 10, 10);
  Unit& busy = Place(2, kWorker, 11, 10);
  fixture::Push(busy, OT_Move, H_MoveLink, 16);
  Unit& b = Place(3, kWorker, 12, 10);
  Unit& c = Place(4, kWorker, 13, 10);
  Place(5, kFarm, 20, 20);
  Step({}, {Make(kWorker, 10)});
  nation().NUnits = 4;
  nation().NFarms = 1;
  // Five fixed draws and one per slot for the raids come first.
  const int first = (RandIndex + 1 + 5 + MaxObj) % kRandTableSize;
  RandTable[first] = 24999;
  RandTable[first + 1] = 25000;
  RandTable[first + 2] = 0;
  city().ProcessCity();
  for (auto [u, kind] : {std::pair{&a, kGold}, {&b, kWood}, {&c, kGold}}) {
    ASSERT_EQ(RunningType(*u), OT_Harvest) << u->OID;
    EXPECT_EQ(OrderAt(u->LocalOrder).Byte(kHarvestKind), kind) << u->OID;
    EXPECT_EQ(u->OrderPrio, 100);
  }
  EXPECT_EQ(RunningType(busy), OT_Move);
  // The town trains a worker from the plan.
  EXPECT_EQ(RunningType(UnitStore[0]), OT_Production);
  EXPECT_EQ(ResStock[kNation][kGold], 10000 - 100);
}

// ---- The building project ----

TEST_F(CityStep, AProjectFindsItsSiteLaysTheBuildingAndSendsAWorker) {
  Unit& worker = Place(1, kWorker, 10, 10);
  fixture::Push(worker, OT_Move, H_MoveLink, 0);  // not idle: it keeps to the project
  nation().NUnits = 1;                             // the farm rule asks for a farm
  City& c = city();
  auto flags = [&] { return std::pair{c.FlagsA & kCityProject, c.FlagsB & (kSiteChosen | kBuildingLaid)}; };

  // The first search finds nothing: the whole map is taken.
  std::vector<uint8_t> lmap(LMap, LMap + kMapCells);
  std::fill(LMap, LMap + kMapCells, 1);
  c.ProcessCity();
  EXPECT_EQ(flags(), (std::pair{int{kCityProject}, 0})) << "started; no site yet";
  EXPECT_EQ(c.ProjectType, kFarm);
  EXPECT_EQ(c.SiteSizeX, 2);
  EXPECT_EQ(c.SiteKind, 3);
  EXPECT_EQ(c.ProjectBuilding, kNoEntry);
  EXPECT_EQ(c.Units[kFarm], 0);
  EXPECT_EQ(c.AreaX0, 6) << "the search widened the city area";
  std::copy(lmap.begin(), lmap.end(), LMap);

  // The only block near a building is the centre's. A unit on the site is
  // asked to step aside and the building waits.
  Unit& stander = Place(2, kFootman, 29, 29);
  UnitMap[29 * kMapSide + 29] = 2;
  c.ProcessCity();
  EXPECT_EQ(flags(), (std::pair{int{kCityProject}, int{kSiteChosen}}));
  EXPECT_EQ(c.SiteX, 28);
  EXPECT_EQ(c.SiteY, 28);
  EXPECT_EQ(c.Units[kFarm], 1) << "the planned farm counts";
  EXPECT_EQ(RunningType(stander), OT_StepAside);
  EXPECT_EQ(c.ProjectBuilding, kNoEntry);
  UnitMap[29 * kMapSide + 29] = kNoUnit;
  UnitTable[2] = nullptr;

  // A blocked site keeps the project waiting on it.
  LLock[28 * kMapSide + 28] = 1;
  c.ProcessCity();
  EXPECT_EQ(flags(), (std::pair{int{kCityProject}, int{kSiteChosen}}));
  EXPECT_EQ(c.SiteX, 28);
  LLock[28 * kMapSide + 28] = 0;

  // Laid, and the blocks round it flagged; no idle worker yet.
  c.ProcessCity();
  ASSERT_NE(c.ProjectBuilding, kNoEntry);
  const Unit& farm = *UnitTable[c.ProjectBuilding];
  EXPECT_EQ(farm.NIndex, kFarm);
  EXPECT_EQ(farm.NNum, kNation);
  EXPECT_EQ(farm.x, 28);
  EXPECT_EQ(farm.y, 28);
  EXPECT_EQ(flags(), (std::pair{int{kCityProject}, kSiteChosen | kBuildingLaid}));
  EXPECT_EQ(BlockFlags(kNation, 28, 24), 0x10) << "the block above sees it below";
  EXPECT_EQ(BlockFlags(kNation, 32, 28), 0x40);

  // A worker accepts: the project ends.
  Findable(worker);
  c.ProcessCity();
  EXPECT_EQ(RunningType(worker), OT_BuildOrRepair);
  EXPECT_EQ(worker.OrderPrio, 120);
  EXPECT_EQ(c.FlagsA & kCityProject, 0);
}

TEST_F(CityStep, ALaidBuildingThatIsGoneIsPlacedAgainAndABuildingOnTheSiteMovesIt) {
  City& c = city();
  Findable(Place(1, kWorker, 10, 10));
  c.FlagsA |= kCityProject;
  c.FlagsB = kSiteChosen | kBuildingLaid;
  c.ProjectType = kFarm;
  c.SiteX = 30, c.SiteY = 20, c.SiteSizeX = c.SiteSizeY = 2;
  c.ProjectBuilding = 7;
  Place(7, kFarm, 30, 20, 2);  // the slot holds another nation's farm now
  c.StepProject();
  EXPECT_EQ(c.FlagsB, kSiteChosen);
  EXPECT_EQ(UnitStore[1].LocalOrder, kNoOrder) << "no worker for somebody else's building";

  UnitMap[20 * kMapSide + 30] = 7;  // and it stands on the site
  c.StepProject();
  EXPECT_EQ(c.FlagsB, 0) << "a new site is looked for";
  EXPECT_EQ(c.FlagsA & kCityProject, kCityProject);
}

TEST_F(CityStep, PortAndOilProjectsNeedBuildingsAndASite) {
  City& c = city();
  nation().RoleType[ROLE_PORT] = kBarracks;
  nation().RoleType[ROLE_OILBASE] = kMill;
  std::fill(std::begin(RegionMap), std::end(RegionMap), 1);  // one sea
  struct Case {
    int type, maxX;
    bool oil, kept;
    int siteX, siteY;
  } cases[] = {
      {kBarracks, 0, true, false, 0, 0},  // no buildings: dropped without a search
      {kBarracks, 40, false, false, 0, 0},
      {kMill, 40, false, false, 0, 0},
      {kMill, 40, true, true, 31, 43},      // the oil building on its spot
      {kBarracks, 40, true, true, 31, 43},  // the port nearest town and oil, 9 cells off
  };
  for (const Case& cs : cases) {
    c.FlagsA |= kCityProject;
    c.FlagsB = 0;
    c.SiteX = c.SiteY = 0;
    c.ProjectType = static_cast<uint16_t>(cs.type);
    NationStats[kNation].MaxX = cs.maxX;
    NationStats[kNation].MeanX = 33;
    NationStats[kNation].MeanY = 44;
    std::fill(std::begin(ResMap), std::end(ResMap), 0);
    if (cs.oil) {
      ResMap[22 * 128 + 16] = 1000;
      WLock[44 * kMapSide + 32] = 0;
    }
    c.StepProject();
    SCOPED_TRACE(testing::Message() << cs.type << " " << cs.maxX << " " << cs.oil);
    EXPECT_EQ((c.FlagsA & kCityProject) != 0, cs.kept);
    EXPECT_EQ(c.FlagsB & kSiteChosen, cs.kept ? kSiteChosen : 0);
    if (cs.kept && cs.type == kMill) {
      EXPECT_EQ(c.SiteX, cs.siteX);
      EXPECT_EQ(c.SiteY, cs.siteY);
    }
    if (cs.kept && cs.type == kBarracks)
      EXPECT_GT(std::abs(c.SiteX + 1 - 31) + std::abs(c.SiteY + 1 - 43), 8) << c.SiteX << "," << c.SiteY;
  }
}

// ---- Raids ----

TEST_F(CityStep, IdleRaidersAttackNationZerosWorkersAndLongRangeUnits) {
  Nations[0].NMon = kTypes;
  for (int t = 0; t < kTypes; t++) fresh::Lend(Nations[0].Mon[t], &types[t]);
  Place(0, kKnight, 20, 20);
  Unit& busy = Place(1, kKnight, 20, 22);
  fixture::Push(busy, OT_Move, H_MoveLink, 16);
  Place(2, kFootman, 24, 20, 0);             // nation 0, neither a worker nor far-reaching
  Place(3, kWorker, 25, 20, 0);              // a target
  types[kArcher].Range = 16;
  for (int16_t& r : RandTable) r = 0;
  const uint16_t before = RandIndex;
  city().SendRaiders();
  ASSERT_EQ(RunningType(UnitStore[0]), OT_Attack);
  EXPECT_EQ(UnitStore[0].EnemyID, 3);
  EXPECT_EQ(RunningType(busy), OT_Move);
  // One draw per slot, and two (one per nation-0 unit) for the pick.
  EXPECT_EQ(Draws(before), 4 + 2);
  EXPECT_EQ(city().PickRaidTarget(), 3);
  Place(2, kArcher, 24, 20, 0);
  EXPECT_EQ(city().PickRaidTarget(), 2);
  for (int16_t& r : RandTable) r = 4096;
  EXPECT_EQ(city().PickRaidTarget(), kNoEntry);
}

// The slots' draws and the pick's draws come from the one table in turn: a
// raider sent takes the pick's draws out of the sequence the later slots see.
TEST_F(CityStep, RaidersAfterAPickDrawOnFromWhereThePickStopped) {
  Nations[0].NMon = kTypes;
  for (int t = 0; t < kTypes; t++) fresh::Lend(Nations[0].Mon[t], &types[t]);
  Place(0, kKnight, 20, 20);
  Place(1, kKnight, 20, 22);
  Place(2, kKnight, 20, 24);
  Place(3, kWorker, 25, 20, 0);  // the only target
  Place(4, kKnight, 20, 26);
  for (int16_t& r : RandTable) r = 30000;
  RandIndex = 100;
  // Slot 0 draws 101 (sent), its pick 102 (taken); slots 1 to 3 draw 103 to
  // 105, slot 4 106 (sent), its pick 107. Drawn from where slot 0 stood,
  // slot 1 would get the pick's 102 and go too.
  RandTable[101] = RandTable[102] = RandTable[106] = RandTable[107] = 0;
  city().SendRaiders();
  EXPECT_EQ(RunningType(UnitStore[0]), OT_Attack);
  EXPECT_EQ(UnitStore[1].LocalOrder, kNoOrder);
  EXPECT_EQ(UnitStore[2].LocalOrder, kNoOrder);
  EXPECT_EQ(RunningType(UnitStore[4]), OT_Attack);
  EXPECT_EQ(UnitStore[4].EnemyID, 3);
  EXPECT_EQ(RandIndex, 107);
}

// Long runs of slots that send nobody, draws that go round the table's end,
// a pick that finds no target: each slot still takes its own draw, in turn
// with the picks'.
TEST_F(CityStep, RaidersDrawInTurnAcrossTheTablesEnd) {
  Nations[0].NMon = kTypes;
  for (int t = 0; t < kTypes; t++) fresh::Lend(Nations[0].Mon[t], &types[t]);
  for (int s = 10; s < 20; s++) Place(static_cast<uint16_t>(s), kKnight, 20, s + 10);
  for (int s = 70; s < 80; s++) Place(static_cast<uint16_t>(s), kKnight, 21, s - 50);
  Place(200, kWorker, 25, 20, 0);  // the only target, the last slot
  for (int16_t& r : RandTable) r = 30000;
  RandIndex = 8180;
  // Slots 0 to 10 draw 8181 to 8191, slot 11 0; slot 16 draws 5 (sent), its
  // pick 6 (taken). Slot 40 (empty) draws 30, slot 75 65 (sent) and its pick
  // 66 (nothing taken), slot 76 67 (sent) and its pick 68; slots 77 to 200
  // draw 69 to 192, and no slot draws 193.
  for (int d : {5, 6, 30, 65, 67, 68, 193}) RandTable[d] = 100;
  city().SendRaiders();
  for (int s : {10, 11, 12, 13, 14, 15, 17, 18, 19, 70, 71, 72, 73, 74, 75, 77, 78, 79})
    EXPECT_EQ(UnitStore[s].LocalOrder, kNoOrder) << "slot " << s;
  for (int s : {16, 76}) {
    EXPECT_EQ(RunningType(UnitStore[s]), OT_Attack) << "slot " << s;
    EXPECT_EQ(UnitStore[s].EnemyID, 200) << "slot " << s;
  }
  EXPECT_EQ(RandIndex, 192);
}

// A raid goes beyond the radius in which allies answer a call for help, as
// far as the chase limit.
TEST_F(CityStep, ARaidReachesBeyondTheHelpRadiusUpToTheChaseLimit) {
  Nations[0].NMon = kTypes;
  for (int t = 0; t < kTypes; t++) fresh::Lend(Nations[0].Mon[t], &types[t]);
  ASSERT_EQ(HELP_REQUEST_RADIUS, 12);
  for (int16_t& r : RandTable) r = 0;
  for (const auto [dx, raided] : {std::pair{30, true}, std::pair{50, true}, std::pair{51, false}}) {
    unitfix::ResetUnits();
    ResetOrderPools();
    Place(0, kKnight, 5, 20);
    Place(1, kWorker, 5 + dx, 20, 0);
    city().SendRaiders();
    EXPECT_EQ(RunningType(UnitStore[0]) == OT_Attack, raided) << dx << " cells";
  }
}

// The tick runs the city of nation GameTickNo & 7 before it renews the
// statistics, so a city's level follows the figures of the round before.
TEST_F(CityStep, TheTickRunsTheCityBeforeTheStatistics) {
  Cities[0].NationNo = 0;
  Cities[0].FlagsA = kCityComputer;
  Nations[0].AiLevelMin = 11;
  Nations[0].AiLevelMax = 22;
  NationStats[0].StrongFactor = 5;
  GameTickNo = 7;
  GameTick();
  EXPECT_EQ(Nations[0].AiLevel, 11);
  EXPECT_EQ(NationStats[0].StrongFactor, 0);
  for (int t = 0; t < 8; t++) GameTick();
  EXPECT_EQ(Nations[0].AiLevel, 22);
}

// ---- The digest ----

TEST_F(CityStep, TheProductionListAndTheGroupSumsAreInTheDigest) {
  city().ProdCount = 3;
  struct Change {
    const char* what;
    std::function<void()> apply;
  } changes[] = {
      {"an entry's producer", [&] { city().ProdList[2].Producer ^= 1; }},
      {"an entry's score", [&] { city().ProdList[0].Score ^= 1; }},
      {"an entry's usefulness", [&] { city().ProdList[1].Useful[3] ^= 1; }},
      {"the list's length", [&] { city().ProdCount = 2; }},
      {"a group sum", [] { Nations[6].AiGroupTotal[31] ^= 1; }},
  };
  for (const Change& c : changes) {
    const uint64_t before = StateDigest();
    c.apply();
    EXPECT_NE(StateDigest(), before) << c.what;
  }
}

}  // namespace
