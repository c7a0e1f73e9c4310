// The command executor: which verb each command reaches on which unit, the
// formation move, the one-command-per-unit rule, the selections it makes,
// and buffers that no honest peer sends.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/harness/call_trace.h"
#include "airsea/flyers.h"
#include "commands/cmdbuf.h"
#include "commands/executor.h"
#include "commands/lockstep.h"
#include "commands/selection.h"
#include "descriptions/nation_file.h"
#include "engine/random.h"
#include "engine/tick.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "saves/loadsave.h"
#include "tests/harness/harness.h"
#include "tests/harness/unit_fixture.h"
#include "units/orders.h"
#include "units/production.h"
#include "units/walls.h"
#include "units/seawork.h"
#include "tests/harness/fresh_state.h"

namespace {

using Calls = std::vector<std::string>;

class ExecutorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::Init(plat::Backend::Headless);
    unitfix::MakeMap(64, 64);
    unitfix::ResetUnits();
    unitfix::ClearLogs();
    unitfix::FillRandom();
    NPlayers = 1;
    ClearCommands();
    calls::Answers.clear();
    calls::Hook = nullptr;
    soldier = unitfix::GroundType(100, 1);
    soldier.NMoreWeapons = 4;
    soldier.Range = 8;
    soldier.SpecialFlags |= MonsterType::SF_NUCLEAR;
    repairer = unitfix::GroundType(100, 1);
    repairer.MenuFlags |= MonsterType::MNF_CANREPAIR;
    hall = unitfix::BuildingType(400, 3, 2, 2);
    hall.BuildTime = 10;  // a site that takes workers
    unitfix::SetNation(0, {&soldier, &repairer, &hall});
    Nations[0].ProduceList[2] = {1};
    Nations[0].ProduceCount[2] = 1;
    unitfix::SetNation(1, {&soldier});
    unitfix::SetNation(2, {&soldier});
    upgrade.Kind = Upgrade::KindResource;
    fresh::Lend(Nations[0].UpgradeList[0], &upgrade);
    Nations[0].UpgradeCount = 1;
  }
  void TearDown() override {
    calls::Hook = nullptr;
    calls::Recording = false;
    Nations[0].UpgradeList[0] = nullptr;
    Nations[0].UpgradeCount = 0;
  }

  // A unit of the nation's type at (x, y) in slot oid, with its own serial.
  Unit& Put(uint16_t oid, int nation, int x, int y, uint16_t type = 0) {
    Unit& u = UnitStore[oid];
    u = Unit{};
    u.OID = oid;
    u.Owner = u.NNum = static_cast<uint8_t>(nation);
    u.NMask = static_cast<uint8_t>(1 << nation);
    u.TypeRec = u.NIndex = type;
    u.x = static_cast<uint8_t>(x);
    u.y = static_cast<uint8_t>(y);
    u.SizeX = u.SizeY = 1;
    u.Serial = static_cast<uint16_t>(oid + 1000);
    u.Life = u.MaxLife = 100;
    u.Ready = u.Mobile = u.Worker = true;
    u.EnemyID = kNoUnit;
    u.WeaponRec = 0;
    UnitTable[oid] = &u;
    NoteOpenedSlot(oid);  // not made by OpenSlot: listed by hand
    if (oid >= MaxObj) MaxObj = static_cast<uint16_t>(oid + 1);
    UnitMap[y * kMapSide + x] = oid;
    return u;
  }
  // A ready 2 by 2 building covering four cells.
  Unit& PutHall(uint16_t oid, int nation, int x, int y) {
    Unit& u = Put(oid, nation, x, y, 2);
    u.capBuilding = true;
    u.Mobile = u.Worker = false;
    u.SizeX = u.SizeY = 2;
    for (int dy = 0; dy < 2; dy++)
      for (int dx = 0; dx < 2; dx++) UnitMap[(y + dy) * kMapSide + x + dx] = oid;
    return u;
  }

  // The serials the units have now; 0 for a gap.
  static std::vector<uint16_t> Serials(const std::vector<uint16_t>& oids) {
    std::vector<uint16_t> serials;
    for (uint16_t oid : oids) serials.push_back(oid == kSelGap ? 0 : UnitStore[oid].Serial);
    return serials;
  }
  // The nation's selection as a recall leaves it: gaps allowed.
  static void Select(int nation, const std::vector<uint16_t>& oids) {
    SelUnits[nation] = oids;
    SelSerials[nation] = Serials(oids);
    SelCount[nation] = static_cast<uint16_t>(oids.size());
    for (uint16_t oid : oids)
      if (oid != kSelGap) UnitStore[oid].Selected = true;
  }
  static std::vector<uint16_t> Selection(int nation) {
    std::vector<uint16_t> v = SelUnits[nation];
    v.resize(std::min<size_t>(v.size(), SelCount[nation]));
    return v;
  }

  // Runs the buffer; the calls the commands made, then the orders the units
  // were given, in slot order, as their new running orders hold them:
  // "move(oid,x,y,priority)", "patrol(oid,x1,y1,x2,y2,priority)",
  // "build(oid,building,priority)", "produce(oid,type)",
  // "harvest(oid,x,y,kind,priority)", "buildwall(oid,set,priority)",
  // "attack(oid,target,priority)" and the like.
  static Calls Run() {
    std::vector<uint16_t> before(MaxObj);
    std::vector<uint8_t> layer(MaxObj);
    for (int i = 0; i < MaxObj; i++) {
      before[i] = UnitTable[i] ? UnitTable[i]->LocalOrder : kNoOrder;
      layer[i] = UnitTable[i] ? UnitTable[i]->Layer : 0;
    }
    calls::StartRecording();
    ExecuteCommands();
    calls::Recording = false;
    Calls calls;
    for (const std::string& e : calls::Trace) calls.push_back(e);
    for (int i = 0; i < MaxObj && i < static_cast<int>(before.size()); i++) {
      const Unit* u = UnitTable[i];
      if (u && layer[i] == 2 && u->Layer == 0) calls.push_back("landed(" + std::to_string(i) + ")");
      if (!u || u->LocalOrder == kNoOrder || u->LocalOrder == before[i]) continue;
      const Order& o = OrderAt(u->LocalOrder);
      auto num = [](int v) { return std::to_string(v); };
      if (o.OrderType == OT_Move)
        calls.push_back("move(" + num(i) + "," + num(o.Byte(11)) + "," + num(o.Byte(12)) + "," + num(o.priority) +
                        ")");
      if (o.OrderType == OT_Patrol)
        calls.push_back("patrol(" + num(i) + "," + num(o.Byte(11)) + "," + num(o.Byte(12)) + "," + num(o.Byte(13)) +
                        "," + num(o.Byte(14)) + "," + num(o.priority) + ")");
      if (o.OrderType == OT_BuildOrRepair)
        calls.push_back("build(" + num(i) + "," + num(o.Word(11)) + "," + num(o.priority) + ")");
      if (o.OrderType == OT_Production) calls.push_back("produce(" + num(i) + "," + num(o.Word(11)) + ")");
      if (o.OrderType == OT_SeaWork)
        calls.push_back("oil(" + num(i) + "," + num(o.Word(11)) + "," + num(o.priority) + ")");
      if (o.OrderType == OT_Upgrade) calls.push_back("research(" + num(i) + "," + num(o.Word(13)) + ")");
      if (o.OrderType == OT_Harvest)
        calls.push_back("harvest(" + num(i) + "," + num(o.Byte(11)) + "," + num(o.Byte(12)) + "," + num(o.Byte(13)) +
                        "," + num(o.priority) + ")");
      const std::string at = num(i) + "," + num(o.Byte(11)) + "," + num(o.Byte(12)) + ",";
      switch (o.DoLink) {
        case H_AttackObjLink:
          calls.push_back("attack(" + num(i) + "," + num(o.Word(11)) + "," + num(o.priority) + ")");
          break;
        case H_AttackWithLink:
          calls.push_back("attack with(" + num(i) + "," + num(o.Word(11)) + "," + num(o.Byte(17)) + "," +
                          num(o.priority) + ")");
          break;
        case H_FireAtLink:
          calls.push_back("fire at(" + at + num(o.Byte(13)) + "," + num(o.priority) + ")");
          break;
        case H_AttackPointLink:
          calls.push_back("attack point(" + at + num(o.priority) + ")");
          break;
        case H_ShootWallLink:
          calls.push_back("shoot wall(" + at + num(o.priority) + ")");
          break;
        case H_LaunchSpecialLink:
          calls.push_back("launch(" + at + num(o.priority) + ")");
          break;
        case H_GoOnBoardLink:
          calls.push_back("board(" + num(i) + "," + num(o.Word(11)) + "," + num(o.priority) + ")");
          break;
        case H_UnloadLink:
          calls.push_back("unload(" + at + num(o.priority) + ")");
          break;
        case H_BuildWallLink:
        case H_DestroyWallLink:
          calls.push_back((o.DoLink == H_BuildWallLink ? "buildwall(" : "destroywall(") + num(i) + "," +
                          num(o.Word(11)) + "," + num(o.priority) + ")");
          break;
        default:
          break;
      }
    }
    return calls;
  }
  // Up in the air, held by unit 3, so that a land command shows.
  void Lift(uint16_t oid) {
    soldier.SpecialFlags |= MonsterType::SF_CANFLYUP;
    LiftObject(UnitStore[oid], 3);
    ASSERT_EQ(UnitStore[oid].Layer, 2);
  }
  static void Raw(const std::vector<uint8_t>& bytes) {
    std::memcpy(CmdBuf, bytes.data(), bytes.size());
    CmdLen = static_cast<int>(bytes.size());
  }

  MonsterType soldier, repairer, hall;
  Upgrade upgrade;
};

TEST_F(ExecutorTest, EachCommandReachesItsVerbOnTheSelectedUnits) {
  struct Case {
    const char* what;
    std::function<void()> encode;
    std::map<std::string, int> answers;
    Calls expected;
  };
  const uint8_t wall[] = {9, 8, 10, 8}, far[] = {20, 20};
  auto Workers = [] { UnitStore[1].Worker = UnitStore[2].Worker = true; };
  const Case cases[] = {
      {"attack", [] { CmdAttack(0, 3); }, {}, {"attack(1,3,16)", "attack(2,3,16)"}},
      {"attack with", [] { CmdAttackWith(0, 3, 2); }, {}, {"attack with(1,3,2,16)", "attack with(2,3,2,16)"}},
      {"fire at", [] { CmdFireAt(0, 9, 8, 3); }, {}, {"fire at(1,9,8,3,16)", "fire at(2,9,8,3,16)"}},
      {"attack point", [] { CmdAttackPoint(0, 9, 8); }, {}, {"attack point(1,9,8,16)", "attack point(2,9,8,16)"}},
      {"shoot wall", [] { CmdShootWall(0, 9, 8); }, {}, {"shoot wall(1,9,8,16)", "shoot wall(2,9,8,16)"}},
      {"launch", [] { CmdLaunchSpecial(0, 9, 8); }, {}, {"launch(1,9,8,120)", "launch(2,9,8,120)"}},
      {"move all to one cell", [] { CmdMoveAll(0, 9, 8); }, {}, {"move(1,9,8,16)", "move(2,9,8,16)"}},
      {"patrol from each unit's cell at priority 0", [] { CmdPatrol(0, 9, 8); }, {},
       {"patrol(1,5,5,9,8,0)", "patrol(2,6,5,9,8,0)"}},
      {"board",
       [] {
         Unit& t = UnitStore[77];
         t = UnitStore[1];
         t.OID = 77;
         t.IsShip = t.IsTransport = true;
         t.Layer = 1;
         UnitTable[77] = &t;
         MaxObj = 78;
         CmdBoard(0, 77);
       },
       {},
       {"board(1,77,16)", "board(2,77,16)"}},
      {"unload",
       [] {
         for (int i : {1, 2}) {
           UnitStore[i].IsShip = UnitStore[i].IsTransport = true;
           UnitStore[i].Layer = 1;
           UnitStore[i].NCargo = 1;
         }
         CmdUnload(0, 9, 8);
       },
       {},
       {"unload(1,9,8,16)", "unload(2,9,8,16)"}},
      {"land",
       [this] {
         Lift(1);
         Lift(2);
         CmdLand(0);
       },
       {},
       {"landed(1)", "landed(2)"}},
      {"upgrade: only the ready building that researches it",
       [&] {
         hall.NUpgrades = 1;
         hall.Upgrades = {0};
         upgrade.Flags = Upgrade::Enabled;
         Unit& b = UnitStore[2];
         b.TypeRec = b.NIndex = 2;
         b.capBuilding = true;
         CmdUpgrade(0, 0);
       },
       {},
       {"research(2,0)"}},
      {"harvest", [] { CmdHarvest(0, 9, 8, 2); }, {}, {"harvest(1,9,8,2,16)", "harvest(2,9,8,2,16)"}},
      {"oil: sea workers to a platform",
       [&] {
         hall.UnitFlags |= MonsterType::UF_ONOIL;
         UnitStore[77].IsShip = UnitStore[1].IsShip = UnitStore[2].IsShip = true;
         CmdOilHarvest(0, 77);
       },
       {},
       {"oil(1,77,16)", "oil(2,77,16)"}},
      {"repair taken: a second repair finds no one",
       [] {
         CmdRepair(0, 77);
         CmdRepair(0, 79);
       },
       {},
       {"build(1,77,16)", "build(2,77,16)"}},
      {"repair refused: the second is asked too",
       [] {
         CmdRepair(0, 78);
         CmdRepair(0, 79);
       },
       {},
       {"build(1,79,16)", "build(2,79,16)"}},
      // Walls: the two soldiers work as wall builders here.
      {"repair wall",
       [&] {
         Workers();
         CreateWallSet(0, 0, 2, wall);
         CreateWallSet(0, 0, 1, far);
         CmdRepairWall(0, 1);
       },
       {},
       {"buildwall(1,1,16)", "buildwall(2,1,16)"}},
      {"repair of a free set",
       [&] {
         Workers();
         CmdRepairWall(0, 1);
       },
       {},
       {}},
      {"destroy wall",
       [&] {
         soldier.Range = 1;  // only melee units tear walls down
         CreateWallSet(0, 3, 2, wall);
         CmdDestroyWall(0, 0);
       },
       {},
       {"destroywall(1,0,16)", "destroywall(2,0,16)"}},
      {"build wall",
       [&] {
         Workers();
         CmdBuildWall(0, 1, 2, wall);
       },
       {},
       {"buildwall(1,0,16)", "buildwall(2,0,16)"}},
      {"build wall, no set made",
       [&] {
         Workers();
         unitfix::PutTile(9, 8, unitfix::kRock);
         unitfix::PutTile(10, 8, unitfix::kRock);
         CmdBuildWall(0, 1, 2, wall);
       },
       {},
       {}},
      // The site takes the lowest free slot, 0.
      {"build", [] { CmdBuild(0, 9, 8, 2); }, {}, {"build(1,0,16)", "build(2,0,16)"}},
      {"build where it cannot stand",
       [] {
         unitfix::PutTile(10, 9, unitfix::kRock);
         CmdBuild(0, 9, 8, 2);
       },
       {},
       {}},
      {"build refused by the creation",
       [this] {
         hall.CostKind[0] = 1;
         hall.CostAmount[0] = 500;
         CmdBuild(0, 9, 8, 2);
       },
       {},
       {}},
      {"high group move", [] { CmdGroupMoveHigh(0, 9, 8); }, {}, {"move(1,8,8,1)", "move(2,9,8,1)"}},
      {"nation 1 commands its own selection", [] { CmdMoveAll(1, 9, 8); }, {}, {"move(3,9,8,16)"}},
  };
  for (const Case& c : cases) {
    SetUp();
    Put(1, 0, 5, 5);
    Put(2, 0, 6, 5);
    Put(3, 1, 7, 5);
    Select(0, {1, 2});
    Select(1, {3});
    PutHall(77, 0, 30, 30).Life = 50;  // damaged
    PutHall(78, 0, 30, 40);            // whole
    PutHall(79, 0, 40, 30).Life = 50;
    ClearWalls();
    calls::Answers = c.answers;
    c.encode();
    EXPECT_EQ(Run(), c.expected) << c.what;
    EXPECT_EQ(CmdLen, 0) << c.what;
  }
}

TEST_F(ExecutorTest, GroupAndBoxCommandsChangeTheSelection) {
  Put(1, 0, 5, 5);                  // its box: pixels 160..191
  Put(2, 0, 6, 5, 1).UnitKind = 4;  // 192..223 by 160..191
  Put(3, 0, 20, 20);                // 640..671
  Put(4, 1, 5, 6);                  // another nation's, inside every box below
  Select(0, {1, 2});
  Select(1, {4});
  CmdStoreGroup(0, 4);
  CmdStoreGroup(1, 9);
  CmdSelectBox(0, 640, 640, 650, 650);
  Run();
  EXPECT_EQ(SelSets[4].Units, (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(SelSets[19].Units, (std::vector<uint16_t>{4}));
  EXPECT_EQ(Selection(0), (std::vector<uint16_t>{3}));
  EXPECT_FALSE(UnitStore[1].Selected);

  // Recalled, then units of kind 0 added with Shift held: unit 1 is not
  // taken twice.
  CmdRecallGroup(0, 4);
  plat::headless::SetKeyHeld(plat::VK_SHIFT, true);
  CmdSelectBoxKind(0, 160, 160, 700, 700, 0);
  plat::headless::SetKeyHeld(plat::VK_SHIFT, false);
  Run();
  EXPECT_EQ(Selection(0), (std::vector<uint16_t>{1, 2, 3}));

  CmdSelectBoxType(0, 160, 160, 230, 200, 1);
  Run();
  EXPECT_EQ(Selection(0), (std::vector<uint16_t>{2}));
  EXPECT_FALSE(UnitStore[1].Selected || UnitStore[3].Selected);
  EXPECT_EQ(Selection(1), (std::vector<uint16_t>{4}));

  // A band reaching past the map's last column and row, as the view of a
  // narrow map shows them: the map's cells inside it are selected.
  Put(5, 0, 64, 64);
  CmdSelectBox(0, 2000, 2000, 2900, 3100);
  Run();
  EXPECT_EQ(Selection(0), (std::vector<uint16_t>{5}));
}

TEST_F(ExecutorTest, FormationMoveFillsASquareBlockInsideTheMap) {
  struct Case {
    const char* what;
    int n;  // selected units
    int x, y;
    Calls expected;
  };
  const Case cases[] = {
      {"5 units: three columns, two rows", 5, 10, 10,
       {"move(1,9,9,16)", "move(2,10,9,16)", "move(3,11,9,16)", "move(4,9,10,16)", "move(5,10,10,16)"}},
      {"7 units: the seventh on a third row", 7, 10, 10,
       {"move(1,9,9,16)", "move(2,10,9,16)", "move(3,11,9,16)", "move(4,9,10,16)", "move(5,10,10,16)",
        "move(6,11,10,16)", "move(7,9,11,16)"}},
      {"4 units: two by two", 4, 10, 10,
       {"move(1,9,9,16)", "move(2,10,9,16)", "move(3,9,10,16)", "move(4,10,10,16)"}},
      {"the bottom-right corner: shifted in", 5, 64, 64,
       {"move(1,62,63,16)", "move(2,63,63,16)", "move(3,64,63,16)", "move(4,62,64,16)",
        "move(5,63,64,16)"}},
      {"the top-left corner: raised to 1", 5, 1, 1,
       {"move(1,1,1,16)", "move(2,2,1,16)", "move(3,3,1,16)", "move(4,1,2,16)", "move(5,2,2,16)"}},
      {"a third row at the edge stays on the map", 7, 64, 64,
       {"move(1,62,63,16)", "move(2,63,63,16)", "move(3,64,63,16)", "move(4,62,64,16)",
        "move(5,63,64,16)", "move(6,64,64,16)", "move(7,62,64,16)"}},
      // A view wider than the map shows cells past its edge; a click there
      // moves the group to the edge.
      {"past the map's edge: held inside", 5, 90, 255,
       {"move(1,62,63,16)", "move(2,63,63,16)", "move(3,64,63,16)", "move(4,62,64,16)",
        "move(5,63,64,16)"}},
      {"column 0: raised to 1", 5, 0, 0,
       {"move(1,1,1,16)", "move(2,2,1,16)", "move(3,3,1,16)", "move(4,1,2,16)", "move(5,2,2,16)"}},
  };
  for (const Case& c : cases) {
    SetUp();
    std::vector<uint16_t> sel;
    for (int i = 1; i <= c.n; i++) {
      Put(static_cast<uint16_t>(i), 0, 20 + i, 30);
      sel.push_back(static_cast<uint16_t>(i));
    }
    Select(0, sel);
    CmdGroupMove(0, static_cast<uint8_t>(c.x), static_cast<uint8_t>(c.y));
    EXPECT_EQ(Run(), c.expected) << c.what;
  }
}

TEST_F(ExecutorTest, ARecalledGroupsReusedSlotKeepsItsCellButIsNotCommanded) {
  // Group 2 was stored with units 1 to 4; slot 4 now holds a unit of nation
  // 1. Recalled in the same buffer as the orders, the stale entry stays in
  // the selection until the next purge: it keeps its place in the block, as
  // does unit 3, which took the repair, but neither gets the move.
  for (int i = 1; i <= 4; i++) Put(static_cast<uint16_t>(i), 0, 20 + i, 30);
  SelSets[2].Units = {1, 2, 3, 4};
  SelSets[2].Serials = Serials({1, 2, 3, 4});
  SelSets[2].Count = 4;
  Put(4, 1, 24, 30).Serial = 77;
  PutHall(9, 0, 40, 40).Life = 50;
  UnitStore[1].Worker = UnitStore[2].Worker = false;  // only unit 3 takes the repair
  CmdRecallGroup(0, 2);
  CmdRepair(0, 9);
  CmdGroupMove(0, 10, 10);
  EXPECT_EQ(Run(), (Calls{"move(1,9,9,16)", "move(2,10,9,16)", "build(3,9,16)"}));
  EXPECT_EQ(Selection(0), (std::vector<uint16_t>{1, 2, 3, 4}));
}

TEST_F(ExecutorTest, BuildThenRepairInOneBuffer) {
  Put(1, 0, 5, 5);
  Put(2, 0, 6, 5);
  Put(3, 0, 7, 5).Dead = true;
  Put(4, 0, 8, 5).Worker = false;
  Select(0, {1, 2, 3, 4});
  // Workers 1 and 2 take the build (site in slot 0); the dead unit is not
  // asked and unit 4 refuses it; no one can repair slot 60, which is empty.
  CmdBuild(0, 20, 20, 2);
  CmdRepair(0, 60);
  CmdHarvest(0, 30, 30, 1);
  CmdGroupMove(0, 40, 40);
  // The dead worker takes the harvest (it is no exception but for the
  // build), so the group move passes it by; unit 4 refuses the harvest.
  EXPECT_EQ(Run(), (Calls{"build(1,0,16)", "build(2,0,16)", "harvest(3,30,30,1,16)", "move(4,40,40,16)"}));
  EXPECT_TRUE(CmdDone[1] && CmdDone[2] && CmdDone[3]);
  EXPECT_FALSE(CmdDone[4]);
}

TEST_F(ExecutorTest, TwoProduceCommandsReachTwoBuildings) {
  PutHall(10, 0, 10, 10);
  PutHall(11, 0, 20, 10);
  PutHall(12, 0, 30, 10).Ready = false;  // busy: can start at once, but is not ready
  Select(0, {12, 10, 11});
  Nations[0].NFarms = 1;
  CmdProduce(0, 1);
  CmdProduce(0, 1);
  CmdProduce(0, 1);
  Run();
  // The third goes to the first of the shortest queues; the building that is
  // not ready starts nothing.
  EXPECT_EQ(QueueCount(UnitStore[10], 1), 2);
  EXPECT_EQ(QueueCount(UnitStore[11], 1), 1);
  EXPECT_EQ(QueueCount(UnitStore[12], 1), -1);
}

TEST_F(ExecutorTest, CancelGoesToTheFirstOfTheLongestQueues) {
  struct Case {
    const char* what;
    int queued10, queued11;
    int left10, left11;
  };
  const Case cases[] = {
      {"the longer queue", 1, 2, 1, 1},
      {"equal queues: the first", 2, 2, 1, 2},
      {"nothing queued", 0, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SetUp();
    Unit& a = PutHall(10, 0, 10, 10);
    Unit& b = PutHall(11, 0, 20, 10);
    Nations[0].NFarms = 1;
    for (int i = 0; i < c.queued10; i++) StartProduction(a, 1);
    for (int i = 0; i < c.queued11; i++) StartProduction(b, 1);
    Select(0, {10, 11});
    CmdCancelProduction(0, 1);
    Run();
    EXPECT_EQ(QueueCount(a, 1), c.left10) << c.what;
    EXPECT_EQ(QueueCount(b, 1), c.left11) << c.what;
  }
}

TEST_F(ExecutorTest, MalformedBuffersHaveNoEffect) {
  // Each buffer is followed, unless it is cut short, by a land command that
  // must still run: the bad command is stepped over by its own size.
  std::vector<uint8_t> longName = {40, 0, 1, 0, 0, 0, 200};
  longName.resize(longName.size() + 200, 'a');
  std::vector<uint8_t> bigWall = {10, 0, 0, 0, 0x60, 0xEA};  // 60000 cells
  for (int i = 0; i < 100; i++) bigWall.insert(bigWall.end(), {5, 5});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool cutShort;
  };
  const Case cases[] = {
      {"a command cut short", {OP_ATTACK, 0, 0x05}, true},
      {"a lone opcode", {OP_GROUP_MOVE}, true},
      {"a wall of 60000 cells", bigWall, true},
      {"a name of 200 characters", longName, false},
      {"group 12", {OP_STORE_GROUP, 0, 12}, false},
      {"recall group 10", {OP_RECALL_GROUP, 0, 10}, false},
      {"unit 9000", {OP_ATTACK, 0, 0x28, 0x23}, false},
      {"transport 8192", {OP_BOARD, 0, 0x00, 0x20}, false},
      {"nation 8", {OP_MOVE_ALL, 8, 5, 5}, false},
      {"nation 255", {OP_STORE_GROUP, 255, 1}, false},
      {"column 0", {OP_MOVE_ALL, 0, 0, 5}, false},
      {"row past the map", {OP_MOVE_ALL, 0, 5, 65}, false},
      {"type past the nation's table", {OP_PRODUCE, 0, 3, 0}, false},
      {"type 65535", {OP_BUILD, 0, 5, 5, 0xFF, 0xFF}, false},
      {"placing a type past the table", {OP_PLACE_UNIT, 0, 5, 5, 9, 0}, false},
      {"upgrade past the list", {OP_UPGRADE, 0, 1, 0}, false},
      {"unit kind 10", {OP_SELECT_RECT_KIND, 0, 1, 1, 5, 5, 10}, false},
      {"resource kind 0", {OP_HARVEST, 0, 5, 5, 0}, false},
      {"resource kind 8", {OP_HARVEST, 0, 5, 5, 8}, false},
      {"wall set past the table", {OP_REPAIR_WALL, 0, 0, 0}, false},
      {"wall of another nation", {OP_BUILD_WALL, 0, 0, 1, 1, 0, 5, 5}, false},
      {"wall kind 2", {OP_BUILD_WALL, 0, 2, 0, 1, 0, 5, 5}, false},
      {"wall without cells", {OP_BUILD_WALL, 0, 0, 0, 0, 0}, false},
      {"wall cell off the map", {OP_BUILD_WALL, 0, 0, 0, 2, 0, 5, 5, 65, 5}, false},
      {"pixel rectangle turned over", {OP_SELECT_BOX, 0, 100, 0, 10, 0, 50, 0, 60, 0, 0}, false},
      {"pixel rectangle past the layers", {OP_SELECT_BOX_KIND, 0, 10, 0, 10, 0, 0x00, 0x20, 60, 0, 1, 0}, false},
      {"cell rectangle past the map", {OP_SELECT_RECT, 0, 1, 1, 70, 5}, false},
  };
  for (const Case& c : cases) {
    SetUp();
    Put(1, 0, 5, 5);
    Lift(1);
    Select(0, {1});
    std::vector<uint8_t> bytes = c.bytes;
    if (!c.cutShort) bytes.insert(bytes.end(), {OP_LAND, 0});
    Raw(bytes);
    std::fill(std::begin(PresenceMap), std::end(PresenceMap), 0x55);
    EXPECT_EQ(Run(), c.cutShort ? Calls{} : Calls{"landed(1)"}) << c.what;
    EXPECT_EQ(Selection(0), std::vector<uint16_t>{1}) << c.what;
    EXPECT_TRUE(UnitStore[1].Selected) << c.what;
    for (const SelectionSet& set : SelSets) EXPECT_EQ(set.Count, 0) << c.what;
    EXPECT_EQ(CmdLen, 0) << c.what;
    EXPECT_EQ(PresenceMap[1 * kPresenceSide + 1], 1) << c.what;  // rebuilt all the same
    EXPECT_EQ(PresenceMap[0], 0) << c.what;
  }
}

TEST_F(ExecutorTest, NonCommandsAreSteppedOverOneByteAtATime) {
  Put(1, 0, 5, 5);
  Lift(1);
  Select(0, {1});
  Raw({27, 28, 200, OP_LAND, 0, 0, 44, 27, OP_MOVE_ALL, 0, 9, 8, 28});
  EXPECT_EQ(Run(), (Calls{"landed(1)", "move(1,9,8,16)"}));
}

TEST_F(ExecutorTest, SaveAndLoadTakeAnyTitleASaveHolds) {
  // A title never becomes a file name (the catalogue finds the file), so
  // separators and ".." are a title's like any other bytes.
  struct Case {
    const char* what;
    std::string name;
    bool taken;
  };
  const Case cases[] = {
      {"a plain name", "Save 1", true},
      {"a name of 127 characters", std::string(127, 'z'), true},
      {"an empty name", "", true},
      {"a directory", "saves/x", true},
      {"a backslash", "..\\x", true},
      {"a parent", "../x", true},
      {"a name of 128 characters", std::string(128, 'z'), false},
      {"a byte 0 inside", std::string("ab\0cd", 5), false},
  };
  // The saves go to a directory of their own.
  harness::TempDir here(false);
  auto command = [](int op, const std::string& name) {
    const uint8_t head[] = {static_cast<uint8_t>(op), 2, 0x10, 0, 0, 0, static_cast<uint8_t>(name.size())};
    std::vector<uint8_t> bytes(sizeof head + name.size());
    std::memcpy(bytes.data(), head, sizeof head);
    std::memcpy(bytes.data() + sizeof head, name.data(), name.size());
    return bytes;
  };
  for (const Case& c : cases) {
    SetUp();
    plat::RemoveFile("save0.sav");
    GameTickNo = 500;
    RandIndex = 77;
    Raw(command(OP_SAVE_GAME, c.name));
    Run();
    // A save goes to the first free file under its name and key.
    int32_t key = 0;
    std::string saved;
    const bool wrote = ReadSaveHeader("save0.sav", key, saved);
    EXPECT_EQ(wrote, c.taken) << c.what;
    if (wrote) {
      EXPECT_EQ(saved, c.name) << c.what;
      EXPECT_EQ(key, 16) << c.what;
    }
    EXPECT_EQ(GameTickNo, 500) << c.what;

    // The load of that title runs (these nations have no files to load
    // again, so the loader itself refuses the save); a load starts every
    // machine's tick count and random index anew.
    Raw(command(OP_LOAD_GAME, c.name));
    Run();
    EXPECT_EQ(GameTickNo, c.taken ? 0 : 500) << c.what;
    EXPECT_EQ(RandIndex, c.taken ? 0 : 77) << c.what;
  }
}

TEST_F(ExecutorTest, CellRectangleSelectionsTakeEachOwnUnitOnce) {
  Put(1, 0, 5, 5);
  Put(2, 0, 6, 6, 1);
  PutHall(3, 0, 7, 5);         // 2 by 2, inside the rectangle
  Put(4, 1, 6, 5);             // another nation's
  Put(5, 0, 20, 20);           // outside, selected before
  Put(6, 0, 8, 8).UnitKind = 4;
  Select(0, {5});

  CmdSelectRect(0, 5, 5, 8, 8);
  Run();
  // Column by column, top to bottom.
  EXPECT_EQ(Selection(0), (std::vector<uint16_t>{1, 2, 3, 6}));
  for (uint16_t oid : {1, 2, 3, 6}) EXPECT_TRUE(UnitStore[oid].Selected) << oid;
  EXPECT_FALSE(UnitStore[5].Selected);
  EXPECT_FALSE(UnitStore[4].Selected);
  EXPECT_EQ(SelSerials[0], Serials({1, 2, 3, 6}));

  CmdSelectRectType(0, 1, 1, 30, 30, 1);
  Run();
  EXPECT_EQ(Selection(0), (std::vector<uint16_t>{2}));
  EXPECT_FALSE(UnitStore[1].Selected);

  CmdSelectRectKind(0, 1, 1, 30, 30, 4);
  Run();
  EXPECT_EQ(Selection(0), (std::vector<uint16_t>{6}));
  EXPECT_FALSE(UnitStore[2].Selected);

  CmdSelectRectKind(0, 1, 1, 30, 30, 9);
  Run();
  EXPECT_EQ(Selection(0), std::vector<uint16_t>{});
  EXPECT_EQ(SelUnits[0].capacity(), 0u);  // an empty selection holds no memory
  EXPECT_FALSE(UnitStore[6].Selected);
}

TEST_F(ExecutorTest, TypeFiltersKeepOrDropAndCompact) {
  Put(1, 0, 5, 5, 0);
  Put(2, 0, 6, 5, 1);
  Put(3, 0, 7, 5, 0);
  Put(4, 0, 8, 5, 1);
  Select(0, {1, kNoUnit, 2, 3, 4});
  UnitTable[4] = nullptr;  // died since
  CmdDropType(0, 0);
  Run();
  EXPECT_EQ(Selection(0), (std::vector<uint16_t>{2}));
  EXPECT_FALSE(UnitStore[1].Selected);
  EXPECT_FALSE(UnitStore[3].Selected);
  EXPECT_EQ(SelSerials[0][0], UnitStore[2].Serial);

  Select(0, {1, 2, 3});
  CmdKeepType(0, 0);
  Run();
  EXPECT_EQ(Selection(0), (std::vector<uint16_t>{1, 3}));
  EXPECT_FALSE(UnitStore[2].Selected);
  EXPECT_EQ(SelSerials[0][1], UnitStore[3].Serial);

  // A recalled member whose slot now holds nation 1's selected unit: the
  // filter drops the entry but leaves that unit's flag to its own nation.
  Put(4, 1, 8, 5, 0);
  Select(1, {4});
  SelSets[0].Units = {4};
  SelSets[0].Serials = {1};
  SelSets[0].Count = 1;
  CmdRecallGroup(0, 0);
  CmdDropType(0, 0);
  Run();
  EXPECT_EQ(Selection(0), std::vector<uint16_t>{});
  EXPECT_TRUE(UnitStore[4].Selected);
}

TEST_F(ExecutorTest, UnitsOfAReusedSlotOrAnotherNationAreNotCommanded) {
  Put(1, 0, 5, 5);
  Put(2, 0, 6, 5);
  Put(3, 0, 7, 5);
  Select(0, {1, 2, 3});
  UnitStore[2].Serial = 7;  // the slot now holds a newer unit
  Put(3, 1, 7, 5);          // and slot 3 one of nation 1, with the old serial
  UnitStore[1].AnimSpeed = UnitStore[2].AnimSpeed = UnitStore[3].AnimSpeed = 10;
  CmdMoveAll(0, 9, 9);
  EXPECT_EQ(Run(), (Calls{"move(1,9,9,16)"}));
  CmdStop(0);
  Run();
  EXPECT_EQ(UnitStore[1].LocalOrder, kNoOrder);
  EXPECT_EQ(UnitStore[1].AnimSpeed, 1);  // stopped
  EXPECT_EQ(UnitStore[2].AnimSpeed, 10);
  EXPECT_EQ(UnitStore[3].AnimSpeed, 10);
}

TEST_F(ExecutorTest, StateCommandsChangeTheUnitsThemselves) {
  Unit& walker = Put(1, 0, 5, 5);
  unitfix::PutTile(8, 8, unitfix::kSea);
  Unit& ship = Put(2, 0, 8, 8);
  ship.Layer = 1;
  Unit& flyer = Put(3, 0, 11, 11);
  flyer.Layer = 2;
  Unit& fixer = Put(4, 0, 14, 14, 1);  // of a type that can repair
  Select(0, {1, 2, 3, 4});
  ASSERT_EQ(WMap[8 * kMapSide + 8], 0);
  uint16_t o = NewOrder();
  InstallOrder(walker, o, 16, VerbLink::Push, OT_Move, H_MoveLink);
  walker.AnimSpeed = 10;

  CmdHold(0);
  CmdAutoRepair(0, 1);
  CmdStop(0);
  Run();
  EXPECT_TRUE(walker.HoldGround && ship.HoldGround && flyer.HoldGround);
  // The cell each holds: the ground unit's on land, the ship's on water, the
  // flyer's on neither.
  EXPECT_EQ(LMap[5 * kMapSide + 5], 1);
  EXPECT_EQ(WMap[8 * kMapSide + 8], 1);
  EXPECT_EQ(LMap[11 * kMapSide + 11], 0);
  EXPECT_TRUE(fixer.AutoWork);
  EXPECT_FALSE(walker.AutoWork);
  EXPECT_EQ(walker.LocalOrder, kNoOrder);
  EXPECT_EQ(OrderPool.used[o], 0);
  EXPECT_EQ(walker.AnimSpeed, 1);  // the standing animation started

  CmdAutoRepair(0, 0);
  CmdDestroySelf(0);
  Run();
  EXPECT_FALSE(fixer.AutoWork);
  EXPECT_TRUE(walker.Burning && walker.Dead);
  EXPECT_TRUE(fixer.Burning && fixer.Dead);
}

TEST_F(ExecutorTest, PlacementPutsTheNationsTypeOnTheCell) {
  CmdPlaceUnit(2, 9, 12, 0);
  CmdPlaceUnit(2, 9, 12, 0);  // taken now: nothing
  Run();
  Unit* u = UnitAt(UnitMap[12 * kMapSide + 9]);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->NNum, 2);
  EXPECT_EQ(u->NIndex, 0);
  EXPECT_EQ(MaxObj, 1);
  // The presence map already shows it.
  EXPECT_EQ(PresenceMap[3 * kPresenceSide + 2], 1 << 2);
}

TEST_F(ExecutorTest, PresenceMapHoldsTheNationsOfEachBlock) {
  Put(1, 1, 5, 5);
  Put(2, 2, 6, 7);   // the same block as unit 1
  Put(3, 0, 9, 13);  // block (2, 3)
  Put(4, 5, 40, 40);
  UnitTable[4] = nullptr;  // an empty slot counts for nothing
  std::fill(std::begin(PresenceMap), std::end(PresenceMap), 0xFF);
  ExecuteCommands();
  EXPECT_EQ(PresenceMap[1 * kPresenceSide + 1], 0x06);
  EXPECT_EQ(PresenceMap[3 * kPresenceSide + 2], 0x01);
  int others = 0;
  for (uint8_t b : PresenceMap) others += b != 0;
  EXPECT_EQ(others, 2);
}

TEST_F(ExecutorTest, CommandDoneIsClearedForEachExecution) {
  Put(1, 0, 5, 5);
  PutHall(9, 0, 20, 20).Life = 50;
  Select(0, {1});
  CmdRepair(0, 9);
  Run();
  CmdRepair(0, 9);
  EXPECT_EQ(Run(), (Calls{"build(1,9,16)"}));
}

}  // namespace
