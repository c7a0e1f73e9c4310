// The formation group (size, rectangle, sending, its order) and the
// consistency checks (the guard registry, the ask check).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "commands/selection.h"
#include "engine/digest.h"
#include "engine/tick.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"
#include "tests/harness/order_fixture.h"
#include "tests/harness/unit_fixture.h"
#include "units/antibug.h"
#include "units/asks.h"
#include "units/create.h"
#include "units/formation.h"
#include "units/orders.h"

namespace {

using unitfix::kRock;
using unitfix::PutTile;

class Formation : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    unitfix::MakeMap(40, 30);
    unitfix::ResetUnits();
    unitfix::FillRandom();
    ResetOrderPools();
    ClearFormGroup();
    GameTickNo = 0;
    fixture::MakeType({{2, 0, 0}, {4, 1, 0}});
  }
  void TearDown() override {
    ClearFormGroup();
    harness::GameTest::TearDown();
  }
  // A unit of nation 0 on (x, y), selected by nation 0.
  Unit& Add(int x, int y) {
    EXPECT_EQ(CreateUnit(Nations[0], x, y, 0), 1);
    Unit& u = UnitStore[NewUnitID];
    SelUnits[0].push_back(u.OID);
    SelSerials[0].push_back(u.Serial);
    SelCount[0] = static_cast<uint16_t>(SelUnits[0].size());
    return u;
  }
  static void Box(int x0, int y0, int x1, int y1) {
    FormGroup.BoxX0 = static_cast<uint8_t>(x0);
    FormGroup.BoxY0 = static_cast<uint8_t>(y0);
    FormGroup.BoxX1 = static_cast<uint8_t>(x1);
    FormGroup.BoxY1 = static_cast<uint8_t>(y1);
  }
};

TEST_F(Formation, SizeFromMembersAndTheirBox) {
  struct Case {
    int n, boxW, boxH;
    int w, h;
  } cases[] = {
      {2, 10, 10, 1, 2}, {3, 10, 10, 2, 2}, {5, 10, 10, 2, 3}, {7, 10, 10, 3, 3}, {10, 10, 10, 3, 4},
      {1, 1, 1, 1, 1},  // one member fills its one-cell box
      {7, 4, 2, 4, 2},  // seven of eight cells: at least seven eighths, the box stays
      {6, 4, 2, 2, 3},  // six of eight: too few
      {9, 3, 3, 3, 3},
  };
  for (const Case& c : cases) {
    FormGroup.NMembers = static_cast<uint16_t>(c.n);
    Box(5, 5, 5 + c.boxW - 1, 5 + c.boxH - 1);
    FormSize();
    EXPECT_EQ(std::pair(int(FormGroup.FormWidth), int(FormGroup.FormHeight)), std::pair(c.w, c.h))
        << c.n << " in " << c.boxW << "x" << c.boxH;
    EXPECT_EQ(FormGroup.Capacity, c.w * c.h);
  }
}

TEST_F(Formation, TheRectangleStaysOnTheMapAndGrowsByTheBestStrip) {
  FormGroup.NMembers = 6;
  FormGroup.FormWidth = 2;
  FormGroup.FormHeight = 3;
  FindFormArea(40, 29);  // at the bottom-right corner
  EXPECT_EQ(FormGroup.AreaX1, 40);
  EXPECT_EQ(FormGroup.AreaX0, 39);
  EXPECT_EQ(FormGroup.AreaY1, 30);
  EXPECT_EQ(FormGroup.AreaY0, 28);
  EXPECT_FALSE(FormGroup.Grown);

  // Two blocked cells in the rectangle. Below is the map's edge, on the
  // right too; the row above (two free cells) would make it just large
  // enough, the column on the left (three) more than enough, which wins.
  PutTile(39, 28, kRock);
  PutTile(40, 28, kRock);
  FindFormArea(40, 29);
  EXPECT_TRUE(FormGroup.Grown);
  EXPECT_EQ(std::pair(int(FormGroup.AreaY0), int(FormGroup.AreaY1)), std::pair(28, 30));
  EXPECT_EQ(std::pair(int(FormGroup.AreaX0), int(FormGroup.AreaX1)), std::pair(38, 40));
  // With the left column blocked too, the row above it is.
  for (int y = 28; y <= 30; y++) PutTile(38, y, kRock);
  FindFormArea(40, 29);
  EXPECT_EQ(std::pair(int(FormGroup.AreaY0), int(FormGroup.AreaY1)), std::pair(27, 30));
  EXPECT_EQ(std::pair(int(FormGroup.AreaX0), int(FormGroup.AreaX1)), std::pair(39, 40));

  // Walled in on every side: the search stops short of room for everyone.
  unitfix::MakeMap(40, 30);
  for (int x = 9; x <= 13; x++)
    for (int y = 9; y <= 13; y++)
      if (x == 9 || x == 13 || y == 9 || y == 13) PutTile(x, y, kRock);
  FormGroup.NMembers = 12;
  FormGroup.FormWidth = 3;
  FormGroup.FormHeight = 4;
  FindFormArea(11, 11);
  EXPECT_TRUE(FormGroup.Grown);
  EXPECT_EQ(FreeInRow(10, 10, 12) + FreeInRow(10, 11, 12) + FreeInRow(10, 12, 12), 9);
  EXPECT_GE(FormGroup.AreaX0, 9);
  EXPECT_LE(FormGroup.AreaX1, 13);
}

TEST_F(Formation, FreeCountsOutsideTheMapAreZero) {
  EXPECT_EQ(FreeInRow(1, 0, 10), 0);
  EXPECT_EQ(FreeInRow(1, 31, 10), 0);
  EXPECT_EQ(FreeInRow(1, 1, 10), 10);
  EXPECT_EQ(FreeInColumn(41, 1, 5), 0);
  EXPECT_EQ(FreeInColumn(0, 1, 5), 0);
  EXPECT_EQ(FreeInColumn(40, 1, 5), 5);
}

TEST_F(Formation, MembersInMapOrderEachWithItsCellOfTheRectangle) {
  // Selected in another order than they stand.
  Unit& c = Add(8, 6);
  Unit& a = Add(3, 2);
  Unit& d = Add(2, 9);
  Unit& b = Add(6, 2);
  Unit& e = Add(5, 6);
  FormGroupFromSel(0);
  ASSERT_EQ(FormGroup.NMembers, 5);
  EXPECT_EQ(FormGroup.Capacity, 6);
  const std::vector<uint16_t> order = {a.OID, b.OID, e.OID, c.OID, d.OID};
  EXPECT_EQ(std::vector<uint16_t>(FormGroup.Members.begin(), FormGroup.Members.begin() + 5), order);
  for (const Unit* u : {&a, &b, &c, &d, &e}) {
    EXPECT_EQ(u->FormLink, kFormGroupLink);
    EXPECT_FALSE(u->FormMark);
  }

  PutTile(21, 19, kRock);  // the cursor skips it
  StartFormMove(21, 20);
  EXPECT_EQ(std::vector<int>({FormGroup.AreaX0, FormGroup.AreaY0, FormGroup.AreaX1, FormGroup.AreaY1}),
            std::vector<int>({20, 19, 21, 21}));
  const std::pair<int, int> cells[] = {{20, 19}, {20, 20}, {21, 20}, {20, 21}, {21, 21}};
  for (int i = 0; i < 5; i++) {
    const Unit& u = UnitStore[order[i]];
    EXPECT_EQ(std::pair(int(u.FormX), int(u.FormY)), cells[i]) << i;
    EXPECT_TRUE(u.FormMove && u.Confined);
    ASSERT_NE(u.LocalOrder, kNoOrder);
    EXPECT_EQ(OrderAt(u.LocalOrder).OrderType, OT_Formation);
    EXPECT_EQ(OrderAt(u.LocalOrder).DoLink, H_FormMoveLink);
  }

  // The tick walks everyone to their own cell.
  for (int t = 0; t < 600; t++) GameTick();
  std::set<std::pair<int, int>> at;
  for (uint16_t oid : order) {
    const Unit& u = UnitStore[oid];
    at.insert({u.x, u.y});
    EXPECT_TRUE(u.x >= 20 && u.x <= 21 && u.y >= 19 && u.y <= 21) << oid << " at " << int(u.x) << "," << int(u.y);
  }
  EXPECT_EQ(at.size(), 5u);
  EXPECT_EQ(plat::AssertCount(), 0);
}

TEST_F(Formation, TheSendCursorNeverLeavesTheMap) {
  // A one-row rectangle on the last row with one free cell for three.
  unitfix::MakeMap(12, 12);
  std::vector<Unit*> us;
  for (int i = 0; i < 3; i++) us.push_back(&Add(2 + i, 3));
  FormGroupFromSel(0);
  for (int x = 1; x <= 12; x++)
    if (x != 7) PutTile(x, 12, kRock);
  FormGroup.AreaX0 = 6;
  FormGroup.AreaX1 = 8;
  FormGroup.AreaY0 = FormGroup.AreaY1 = 12;
  SendFormGroup();
  for (const Unit* u : us) {
    EXPECT_TRUE(u->FormX >= 1 && u->FormX <= 12 && u->FormY >= 1 && u->FormY <= 12)
        << int(u->FormX) << "," << int(u->FormY);
  }
  EXPECT_EQ(std::pair(int(us[0]->FormX), int(us[0]->FormY)), std::pair(7, 12));
}

TEST_F(Formation, ARefusedMemberSlidesOnInsideItsZoneOrStays) {
  Unit& u = Add(10, 10);
  SetFormTarget(u, 12, 10, 9, 9, 12, 11);
  u.StepRefused = true;
  u.Facing = 2;  // east, free
  ClearAsks();
  FormMoveLink(u);
  EXPECT_EQ(NAsks, 1);
  EXPECT_EQ(Asks[0].unit, u.OID | 0x8000);
  EXPECT_EQ(std::pair(int(u.FormX), int(u.FormY)), std::pair(10, 10));

  u.Facing = 0;  // north: (10, 9) is in the zone; blocked
  PutTile(10, 9, kRock);
  u.FormX = 12;
  ClearAsks();
  FormMoveLink(u);
  EXPECT_EQ(NAsks, 0);
  EXPECT_EQ(std::pair(int(u.FormX), int(u.FormY)), std::pair(10, 10)) << "stays where it stands";

  // A second target keeps the one order.
  const uint16_t order = u.LocalOrder;
  SetFormTarget(u, 11, 11, 9, 9, 12, 11);
  EXPECT_EQ(u.LocalOrder, order);
  EXPECT_EQ(fixture::UsedOrders(), 1);
  // Clearing the orders ends the formation move.
  ClearOrders(u);
  EXPECT_FALSE(u.FormMove);
}

TEST_F(Formation, SpreadCompactionAndTheGroupClearedBetweenGames) {
  struct Case {
    int bw, bh, aw, ah, spread;
  } cases[] = {{3, 3, 3, 3, 4}, {5, 4, 3, 3, 3}, {6, 6, 3, 3, 2}, {9, 9, 3, 3, 1}, {10, 3, 3, 3, 0}};
  for (const Case& c : cases) {
    Box(1, 1, c.bw, c.bh);
    FormGroup.AreaX0 = FormGroup.AreaY0 = 20;
    FormGroup.AreaX1 = static_cast<uint8_t>(20 + c.aw - 1);
    FormGroup.AreaY1 = static_cast<uint8_t>(20 + c.ah - 1);
    EXPECT_EQ(FormSpread(), c.spread) << c.bw << "x" << c.bh;
  }

  Unit& a = Add(3, 3);
  Unit& b = Add(4, 3);
  FormGroupFromSel(0);
  const uint64_t before = StateDigest();
  EraseUnit(a);
  CompactFormGroup();
  EXPECT_EQ(FormGroup.NMembers, 1);
  EXPECT_EQ(FormGroup.Members[0], b.OID);
  EXPECT_NE(StateDigest(), before);

  ResetForGame();
  EXPECT_EQ(FormGroup.NMembers, 0);
  EXPECT_TRUE(FormGroup.Members.empty());
  UpdateFormGroup();  // empty: nothing happens
  EXPECT_FALSE(FormGroup.Moving);
}

TEST(ConsistencyChecks, GuardRegistry) {
  ClearGuards();
  uint8_t bytes[1026] = {};
  bytes[0] = 3;
  bytes[1024] = 200;  // past the whole words: not summed
  GuardArea* g = GuardMemory(bytes, sizeof bytes);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->words, 256);
  g->expected = 3;
  EXPECT_TRUE(g->VerifyGuard());
  bytes[5] = 1;
  EXPECT_FALSE(g->VerifyGuard());
  for (int i = 1; i < kGuardAreas; i++) EXPECT_NE(GuardMemory(bytes, 4), nullptr);
  EXPECT_EQ(GuardMemory(bytes, 4), nullptr) << "a 65th area is ignored";
  EXPECT_EQ(GuardCount, kGuardAreas);
  ClearGuards();
  EXPECT_EQ(GuardCount, 0);
}

TEST(ConsistencyChecks, AskCheckReportsEachAskNotMatchingItsUnit) {
  unitfix::MakeMap(20, 20);
  unitfix::ResetUnits();
  MonsterType& t = fixture::MakeType({{2, 0, 0}});
  fixture::PlaceUnit(1, t, 5, 5);
  fixture::PlaceUnit(2, t, 7, 7);
  ClearAsks();
  const int start = plat::AssertCount();
  CheckAsks();
  EXPECT_EQ(plat::AssertCount(), start) << "an empty list";
  NAsks = 3;
  Asks[0] = {1 | 0x8000, kAskNoLink, 5, 5, 0, 1};  // matches, bit 15 ignored
  Asks[1] = {2, kAskNoLink, 7, 8, 0, 1};  // wrong row
  Asks[2] = {9, kAskNoLink, 1, 1, 0, 1};  // empty slot
  CheckAsks();
  EXPECT_EQ(plat::AssertCount(), start + 2);
  ClearAsks();
}

}  // namespace
