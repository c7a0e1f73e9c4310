// The computer opponent's squads: gathering, trimming the guard, the
// formation, the enemy list, spells and the choice of the next square.
#include <gtest/gtest.h>

#include "ai/city.h"
#include "ai/crowd.h"
#include "descriptions/nation_file.h"
#include "tests/harness/combat_fixture.h"
#include "units/orders.h"

namespace {

class CrowdTest : public combatfix::Battle {
 protected:
  void SetUp() override {
    Battle::SetUp();
    for (City& c : Cities) c = City{};
    for (NationStat& s : NationStats) InitNationStats(s);
    CROWD_MIN_MEMBERS = 5;
    HANDLE_CROWD_PROBABILITY = 0;
    CROWD_MOVEMENT_C1 = 1;
    CROWD_MOVEMENT_C2 = 1;
    CROWD_MOVEMENT_C3 = 1;
  }
  // A warrior of the nation on its cell.
  Unit& Warrior(uint16_t oid, int nation, int x, int y) {
    Unit& u = Put(oid, nation, x, y);
    u.UnitKind = 2;
    return u;
  }
  static Crowd& Squad(int nation, int k) { return *CrowdAt(CrowdLinkOf(nation, k)); }
  static std::pair<int, int> MoveTarget(const Unit& u) {
    if (u.LocalOrder == kNoOrder || OrderAt(u.LocalOrder).OrderType != OT_Move) return {-1, -1};
    const Order& o = OrderAt(u.LocalOrder);
    return {o.Byte(11), o.Byte(12)};
  }
};

TEST_F(CrowdTest, SixFreeWarriorsMakeASquadFiveDoNot) {
  for (int i = 0; i < 5; i++) Warrior(static_cast<uint16_t>(10 + i), 1, 20 + i, 30);
  Warrior(30, 0, 10, 10);  // another nation's
  Crowd& q = Squad(1, 3);
  GatherCrowd(q, 1);
  EXPECT_FALSE(q.Flags & Crowd::Active);
  EXPECT_EQ(q.MemberCount, 0);
  EXPECT_EQ(UnitTable[10]->CrowdLink, kNoLink);
  EXPECT_EQ(q.GoalX, 64 >> 3);  // nation 0 has no buildings: the map centre

  Warrior(15, 1, 25, 31);
  NationStats[0].Buildings = 2;
  NationStats[0].MeanX = 41;
  NationStats[0].MeanY = 9;
  GatherCrowd(q, 1);
  ASSERT_TRUE(q.Flags & Crowd::Active);
  EXPECT_EQ(q.Mode, 1);
  EXPECT_EQ(q.MemberCount, 6);
  for (uint16_t oid : q.Members) EXPECT_EQ(UnitTable[oid]->CrowdLink, CrowdLinkOf(1, 3));
  EXPECT_EQ(UnitTable[30]->CrowdLink, kNoLink);
  EXPECT_EQ(q.Total, 6);
  EXPECT_EQ(q.Box[0], 5);  // cells 20..25 by 30..31
  EXPECT_EQ(q.Box[2], 2);
  EXPECT_EQ(q.Box[3], 1);
  EXPECT_EQ(q.Target[2], 1);  // sqrt(6) + 1 = 3 cells: one block
  EXPECT_EQ(q.Target[0], 5);
  EXPECT_EQ(q.Target[1], 7);
  EXPECT_EQ(q.GoalX, 10);
  EXPECT_EQ(q.GoalY, 2);

  // Members are taken once: a second squad finds nobody free.
  Crowd& other = Squad(1, 4);
  GatherCrowd(other, 1);
  EXPECT_FALSE(other.Flags & Crowd::Active);
  DisbandCrowd(q);
  EXPECT_FALSE(q.Flags & Crowd::Active);
  EXPECT_EQ(UnitTable[12]->CrowdLink, kNoLink);
}

// The gathering walks the map row by row, left to right, to its last
// scanned column; every free warrior of the nation it passes joins, in that
// order, wherever it stands in a row.
TEST_F(CrowdTest, TheGatheringTakesTheWarriorsInTheMapsOrder) {
  const int cells[][2] = {{63, 3}, {1, 5}, {6, 5}, {11, 5}, {12, 5}, {63, 5}, {2, 6}, {4, 9}, {61, 9}};
  std::vector<uint16_t> want;
  uint16_t oid = 10;
  for (const auto& c : cells) {
    Warrior(oid, 1, c[0], c[1]);
    want.push_back(oid++);
  }
  Warrior(oid, 0, 5, 5);  // another nation's between them
  Crowd& q = Squad(1, 0);
  GatherCrowd(q, 1);
  ASSERT_TRUE(q.Flags & Crowd::Active);
  EXPECT_EQ(q.Members, want);
}

// On a map narrower than the rows the gathering stops at the map's last
// column, whatever stands beyond it; warriors on both sides of every
// sixteenth column join in order.
TEST_F(CrowdTest, TheGatheringStopsAtTheMapsLastColumn) {
  msx = 50;
  const int cells[][2] = {{15, 4}, {16, 4}, {49, 4}, {50, 4}, {63, 4}, {31, 6}, {32, 6}, {0, 7}, {47, 8}, {48, 8}};
  std::vector<uint16_t> want;
  uint16_t oid = 10;
  for (const auto& c : cells) {
    Warrior(oid, 1, c[0], c[1]);
    if (c[0] < 50) want.push_back(oid);
    oid++;
  }
  Crowd& q = Squad(1, 0);
  GatherCrowd(q, 1);
  ASSERT_TRUE(q.Flags & Crowd::Active);
  EXPECT_EQ(q.Members, want);
}

// An enemy already listed behind an empty entry stays listed once; a new one
// takes the first empty entry, with no draw.
TEST_F(CrowdTest, AnEnemyIsListedOnceAndANewOneInTheFirstEmptyEntry) {
  Crowd& q = Squad(1, 0);
  q.Enemies[1] = 61;
  q.Enemies[3] = 62;
  const uint16_t index = RandIndex;
  CrowdAddEnemy(q, 62);
  CrowdAddEnemy(q, 61);
  EXPECT_EQ(q.Enemies[0], kNoUnit);
  EXPECT_EQ(q.Enemies[2], kNoUnit);
  CrowdAddEnemy(q, 63);
  EXPECT_EQ(q.Enemies[0], 63);
  EXPECT_EQ(q.Enemies[2], kNoUnit);
  // Far down the list too.
  for (int i = 0; i < kCrowdEnemies; i++) q.Enemies[i] = static_cast<uint16_t>(1000 + i);
  q.Enemies[25] = kNoUnit;
  CrowdAddEnemy(q, 1020);
  EXPECT_EQ(q.Enemies[25], kNoUnit) << "1020 is listed at 20";
  CrowdAddEnemy(q, 64);
  EXPECT_EQ(q.Enemies[25], 64);
  EXPECT_EQ(RandIndex, index);
}

// The list keeps units that have left the squad or died: only those still
// in it are sent, at every attack anew.
TEST_F(CrowdTest, OnlyTheMembersStillInTheSquadAreSent) {
  Crowd& q = Squad(1, 0);
  q.Nation = 1;
  const int16_t link = CrowdLinkOf(1, 0);
  Unit& in = Warrior(50, 1, 5, 5);
  Unit& left = Warrior(51, 1, 6, 5);
  Unit& dead = Warrior(52, 1, 7, 5);
  Unit& other = Warrior(53, 1, 8, 5);
  in.CrowdLink = dead.CrowdLink = link;
  dead.Dead = true;
  other.CrowdLink = CrowdLinkOf(1, 1);
  q.Members = {51, 50, 52, 53};
  q.MemberCount = 4;
  Put(60, 0, 9, 5);
  Put(61, 0, 10, 6);
  CrowdAddEnemy(q, 60);
  CrowdAddEnemy(q, 61);
  EXPECT_TRUE(CrowdAttack(q, 1));
  EXPECT_TRUE(in.AttackMode);
  EXPECT_EQ(in.EnemyID, 60) << "the nearer of the two";
  for (const Unit* u : {&left, &dead, &other}) EXPECT_EQ(u->LocalOrder, kNoOrder) << u->OID;
  // Gone from the squad since: a nearer enemy does not reach it.
  in.CrowdLink = kNoLink;
  Put(62, 0, 6, 6);
  CrowdAddEnemy(q, 62);
  EXPECT_TRUE(CrowdAttack(q, 1));
  EXPECT_EQ(in.EnemyID, 60);
}

TEST_F(CrowdTest, AGuardWithThreeFarmsKeepsTwelveAndSplitsFromTwentyOne) {
  Crowd& guard = Squad(1, kCitySquads);
  guard.Nation = 1;
  Nations[1].NFarms = 3;
  auto fill = [&](int n) {
    guard.Members.clear();
    for (int i = 0; i < n; i++) {
      Unit& u = Warrior(static_cast<uint16_t>(100 + i), 1, 2 + i % 40, 2 + i / 40);
      u.CrowdLink = CrowdLinkOf(1, kCitySquads);
      guard.Members.push_back(u.OID);
    }
    guard.MemberCount = static_cast<uint16_t>(n);
  };
  fill(20);
  EXPECT_FALSE(TrimCrowd(guard));
  fill(21);
  ASSERT_TRUE(TrimCrowd(guard));
  for (int i = 0; i < 21; i++) {
    EXPECT_EQ(guard.Members[i], i < 9 ? kNoUnit : 100 + i) << i;
    EXPECT_EQ(UnitTable[100 + i]->CrowdLink, i < 9 ? kNoLink : CrowdLinkOf(1, kCitySquads)) << i;
  }
  Nations[1].NFarms = 13;  // 52 > 48: keeps 50
  fill(88);
  EXPECT_FALSE(TrimCrowd(guard));
  fill(89);
  ASSERT_TRUE(TrimCrowd(guard));
  EXPECT_EQ(guard.Members[38], kNoUnit);
  EXPECT_EQ(guard.Members[39], 139);
}

TEST_F(CrowdTest, FormUpMakesRowsOfTheSquareRootRoundedUp) {
  const struct {
    int members, cols, rows;
  } cases[] = {{9, 3, 3}, {10, 4, 3}, {1, 1, 1}, {17, 5, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members);
    Crowd& q = Squad(1, 0);
    q = Crowd{};
    q.Nation = 1;
    for (int i = 0; i < c.members; i++) {
      Unit& u = Warrior(static_cast<uint16_t>(200 + i), 1, 40 + i % 8, 50 + i / 8);
      u.CrowdLink = CrowdLinkOf(1, 0);
      q.Members.push_back(u.OID);
    }
    q.Members.insert(q.Members.begin() + 1, kNoUnit);  // a gap is dropped
    q.MemberCount = static_cast<uint16_t>(q.Members.size());
    const int32_t target[6] = {3, 4, 1, 1, 3, 4};  // centre cell (14, 18)
    std::copy(std::begin(target), std::end(target), q.Target);
    FormUpCrowd(q);
    EXPECT_EQ(q.MemberCount, c.members);
    const int x0 = 14 - c.cols / 2, y0 = 18 - c.rows / 2;
    for (int i = 0; i < c.members; i++)
      EXPECT_EQ(MoveTarget(*UnitTable[200 + i]), std::make_pair(x0 + i % c.cols, y0 + i / c.cols)) << i;
    for (int i = 0; i < c.members; i++) ClearOrders(*UnitTable[200 + i]);
  }
  // A square at the map's corner keeps the block on the map.
  Crowd& q = Squad(1, 0);
  q.Target[0] = q.Target[1] = 0;
  FormUpCrowd(q);
  EXPECT_EQ(MoveTarget(*UnitTable[200]), std::make_pair(1, 1));
  q.Target[0] = q.Target[1] = 20;
  FormUpCrowd(q);
  EXPECT_EQ(MoveTarget(*UnitTable[204]), std::make_pair(64, 61));
  EXPECT_EQ(MoveTarget(*UnitTable[216]), std::make_pair(61, 64));
}

TEST_F(CrowdTest, AnEnemyBeyondThirtyCellsIsForgotten) {
  Crowd& q = Squad(1, 0);
  q.Nation = 1;
  Unit& m = Warrior(50, 1, 5, 5);
  m.CrowdLink = CrowdLinkOf(1, 0);
  q.Members = {50};
  q.MemberCount = 1;
  Put(60, 0, 35, 5);  // 30 cells away
  Put(61, 0, 36, 40);  // 35
  CrowdAddEnemy(q, 60);
  CrowdAddEnemy(q, 61);
  CrowdAddEnemy(q, 61);  // listed once
  EXPECT_EQ(q.Enemies[2], kNoUnit);
  EXPECT_TRUE(CrowdAttack(q, 1));
  EXPECT_EQ(q.Enemies[0], 60);
  EXPECT_EQ(q.Enemies[1], kNoUnit);
  ASSERT_NE(m.LocalOrder, kNoOrder);
  EXPECT_EQ(OrderAt(m.LocalOrder).Word(11), 60);  // the nearer target stays

  UnitTable[60]->Dead = true;
  EXPECT_FALSE(CrowdAttack(q, 1));
  EXPECT_EQ(q.Enemies[0], kNoUnit);
  // One gone aboard a transport is forgotten as a dead one is.
  Put(62, 0, 6, 5).Aboard = true;
  CrowdAddEnemy(q, 62);
  EXPECT_FALSE(CrowdAttack(q, 1));
  EXPECT_EQ(std::count(std::begin(q.Enemies), std::end(q.Enemies), 62), 0);
  // A full list replaces a random slot.
  for (int i = 0; i < kCrowdEnemies; i++) q.Enemies[i] = static_cast<uint16_t>(1000 + i);
  CrowdAddEnemy(q, 61);
  EXPECT_EQ(std::count(std::begin(q.Enemies), std::end(q.Enemies), 61), 1);
}

TEST_F(CrowdTest, AMemberWithMagicCastsAboutOneStepInFour) {
  Crowd& q = Squad(1, 0);
  q.Nation = 1;
  MonsterType& t = types[1];
  t.NMoreWeapons = 1;
  t.MoreWeapons[0] = 2;
  t.SpellSlot[0] = 7;
  t.MagActor = 1;
  Nations[1].MagicControl[7] = MagicEntry{20, 30, MagicEntry::Enabled};
  Unit& m = Warrior(50, 1, 5, 5);
  m.CrowdLink = CrowdLinkOf(1, 0);
  m.Magic = 61;
  q.Members = {50};
  q.MemberCount = 1;
  Put(60, 0, 10, 5);
  int casts = 0;
  const int steps = 400;
  for (int i = 0; i < steps; i++) {
    Nations[1].WeaponCooldown = 0;
    q.Enemies[0] = 60;
    ClearOrders(m);
    m.OrderPrio = 0;
    CrowdAttack(q, 1);
    ASSERT_NE(m.LocalOrder, kNoOrder);
    if (OrderAt(m.LocalOrder).OrderType == OT_AttackWith) {
      casts++;
      EXPECT_EQ(Nations[1].WeaponCooldown, 4);
    }
  }
  EXPECT_GT(casts, steps / 6);
  EXPECT_LT(casts, steps / 3);
  // No cast while the countdown runs, nor with 60 magic.
  ClearOrders(m);
  m.OrderPrio = 0;
  for (int i = 0; i < 20; i++) {
    Nations[1].WeaponCooldown = 1;
    CrowdAttack(q, 1);
    EXPECT_EQ(OrderAt(m.LocalOrder).OrderType, OT_Attack);
  }
  m.Magic = 60;
  Nations[1].WeaponCooldown = 0;
  for (int i = 0; i < 20; i++) {
    CrowdAttack(q, 1);
    EXPECT_EQ(OrderAt(m.LocalOrder).OrderType, OT_Attack);
  }
}

TEST_F(CrowdTest, TheNextSquareWeighsLocksMomentumAndTheGoal) {
  Crowd& q = Squad(1, 0);
  q.Nation = 1;
  q.Total = 9;  // sqrt 3 + 1 = 4 cells: one block
  const int32_t target[6] = {5, 5, 1, 1, 5, 5};
  std::copy(std::begin(target), std::end(target), q.Target);
  q.GoalX = 14;
  q.GoalY = 5;
  CROWD_MOVEMENT_C2 = 100;
  CROWD_MOVEMENT_C3 = 10;
  EXPECT_EQ(ScoreCrowdArea(q, -1, 0, 1, 1), 10000000);
  EXPECT_EQ(ScoreCrowdArea(q, 63, 0, 1, 1), 10000000);
  // Without momentum every step costs 10 and gains 8 on the goal: it stays.
  EXPECT_EQ(ScoreCrowdArea(q, 5, 5, 1, 1), 8 * 9);
  EXPECT_EQ(ScoreCrowdArea(q, 6, 5, 1, 1), 10 + 8 * 8);
  ChooseCrowdArea(q);
  EXPECT_EQ(q.Target[0], 5);
  EXPECT_EQ(q.LastMoveLen, 0);
  EXPECT_EQ(q.LastScore, 72);
  // Having moved right, going on right is cheaper by C2.
  q.LastMoveX = 1;
  q.LastMoveLen = 1;
  EXPECT_EQ(ScoreCrowdArea(q, 6, 5, 1, 1), 74 - 100);
  EXPECT_EQ(ScoreCrowdArea(q, 4, 5, 1, 1), 10 + 80 + 100);
  ChooseCrowdArea(q);
  EXPECT_EQ(q.Target[0], 6);
  EXPECT_EQ(q.Target[1], 5);
  EXPECT_EQ(q.Target[4], 6);
  EXPECT_EQ(q.LastMoveX, 1);
  EXPECT_EQ(q.LastMoveY, 0);
  EXPECT_EQ(q.LastMoveLen, 1);
  EXPECT_EQ(q.LastScore, -26);
  // Locks weigh C1 each; huge coefficients saturate instead of wrapping.
  CellLocks[5 * 64 + 7] = 3;
  EXPECT_EQ(ScoreCrowdArea(q, 7, 5, 1, 1), 3 + 10 + 56 - 100);  // one step on from (6, 5)
  CROWD_MOVEMENT_C1 = 2000000000;
  CellLocks[5 * 64 + 7] = 200;
  EXPECT_EQ(ScoreCrowdArea(q, 7, 5, 1, 1), std::numeric_limits<int>::max());
}

}  // namespace
