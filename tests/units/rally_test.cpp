// Rally points and teleports: setting and clearing the point, the pad, the
// landing search, and the blinking markers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/cmdbuf.h"
#include "commands/executor.h"
#include "commands/selection.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "tests/units/building_fixture.h"
#include "tests/harness/harness.h"
#include "tests/harness/mapview_fixture.h"
#include "tests/harness/order_fixture.h"
#include "units/asks.h"
#include "units/move_orders.h"
#include "units/production.h"
#include "units/rally_draw.h"

namespace {

using namespace buildfix;
using unitfix::Cell;

class Rally : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    world.Make();
    // The hall may set a destination; the dock is a 4 by 4 teleport.
    world.types[kHall].MenuFlags |= MonsterType::MNF_CANSETDEST;
    world.types[kDock] = unitfix::BuildingType(800, 4, 4, 4);
    world.types[kDock].MenuFlags |= MonsterType::MNF_CANSETDEST;
    world.types[kDock].MoveFlags |= MonsterType::MF_TELEPORT;
    world.types[kDock].NAnims = 4;
    world.types[kDock].Anims = 0;
  }
  World world;
};

// A fighter of nation 0 made at (5, 35) that walks onto (x, y), as
// the move resolver moves it.
Unit& OnCell(int x, int y) {
  Unit& u = World::Make(kFighter, 5, 35);
  UnitMap[Cell(5, 35)] = kNoUnit;
  LLock[Cell(5, 35)] = 0;
  DecCellLocks(5, 35);
  --*KindCounter(0, 5, 35, u.UnitKind);
  u.x = static_cast<uint8_t>(x);
  u.y = static_cast<uint8_t>(y);
  UnitMap[Cell(x, y)] = u.OID;
  LLock[Cell(x, y)] = 1;
  IncCellLocks(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
  ++*KindCounter(0, u.x, u.y, u.UnitKind);
  return u;
}

TEST_F(Rally, TheCommandSetsMovesAndClearsTheRallyPoint) {
  Unit& hall = World::Complete(kHall, 10, 10);  // cells 10..12 by 10..11
  Unit& site = World::Complete(kHall, 20, 10);
  site.Ready = false;
  Unit& farm = World::Complete(kFarm, 30, 10);  // may not set one
  SelUnits[0] = {hall.OID, site.OID, farm.OID};
  SelSerials[0] = {hall.Serial, site.Serial, farm.Serial};
  SelCount[0] = 3;
  for (Unit* u : {&hall, &site, &farm}) u->Selected = true;
  struct Step {
    int x, y;
    int destX, destY;  // the hall's after the command
  } steps[] = {
      {13, 10, 13, 10},  // next to the footprint
      {25, 30, 25, 30},  // a later one replaces it
      {12, 11, 0, 0},    // on its own footprint: cleared
      {5, 5, 5, 5},
      {41, 5, 5, 5},  // off the 40 by 40 map: refused by the executor
  };
  for (const Step& s : steps) {
    CmdSetRally(0, static_cast<uint8_t>(s.x), static_cast<uint8_t>(s.y));
    ExecuteCommands();
    EXPECT_EQ(hall.DestX, s.destX) << s.x << "," << s.y;
    EXPECT_EQ(hall.DestY, s.destY) << s.x << "," << s.y;
    EXPECT_EQ(site.DestX, 0) << "not ready";
    EXPECT_EQ(farm.DestX, 0) << "its type sets none";
  }
  // Called directly, a cell off the map changes nothing either.
  SetDestination(hall, 0, 7);
  SetDestination(hall, 7, 41);
  EXPECT_EQ(hall.DestX, 5);
  EXPECT_EQ(hall.DestY, 5);
}

TEST_F(Rally, TheTeleportMovesEveryUnitOnItsPadInPadOrder) {
  Unit& t = World::Complete(kDock, 10, 10);  // cells 10..13 by 10..13
  SetDestination(t, 30, 30);
  ASSERT_TRUE(t.Teleporting);
  ASSERT_NE(t.LocalOrder, kNoOrder);
  EXPECT_EQ(OrderAt(t.LocalOrder).OrderType, OT_Teleport);
  EXPECT_EQ(OrderAt(t.LocalOrder).DoLink, H_TeleportLink);
  // The pad is open: columns 11, 12 by rows 11..13; the rest stays locked.
  for (int x = 10; x <= 13; x++)
    for (int y = 10; y <= 13; y++) {
      const bool pad = x >= 11 && x <= 12 && y >= 11;
      EXPECT_EQ(LLock[Cell(x, y)], pad ? 0 : 1) << x << "," << y;
      EXPECT_EQ(LMap[Cell(x, y)], pad ? 0 : 1) << x << "," << y;
      EXPECT_EQ(UnitMap[Cell(x, y)], t.OID) << x << "," << y;
    }
  EXPECT_TRUE(unitfix::LockCountsFollowLocks());

  // Two units walk on: one of nation 0 at column 12, an enemy at column 11;
  // column 11 goes first. The rally point is taken, so the first lands to
  // its right, the second on the next cell of the growing square.
  Unit& own = OnCell(12, 11);
  // The enemy: nation 1's, counted as such.
  Unit& enemy = OnCell(11, 13);
  const int kind = world.types[kFighter].Kind;
  --*KindCounter(0, 11, 13, kind);
  enemy.NNum = 1;
  ++*KindCounter(1, 11, 13, kind);
  Unit& blocker = World::Make(kFighter, 30, 30);
  MoveTo(own, 5, 5, 16);
  ASSERT_NE(own.LocalOrder, kNoOrder);
  ClearAsks();
  ASSERT_TRUE(MakeAsk(own.OID, own.x, own.y, 0, 1));
  const int lifeBefore = t.Life;
  TeleportLink(t);
  // 18 piercing per unit moved, which armour does not stop: 36 in all.
  EXPECT_EQ(lifeBefore - t.Life, 36);
  EXPECT_EQ(enemy.x, 31);
  EXPECT_EQ(enemy.y, 30);
  EXPECT_EQ(own.x, 30);
  EXPECT_EQ(own.y, 31);
  EXPECT_EQ(blocker.x, 30);
  EXPECT_EQ(UnitMap[Cell(31, 30)], enemy.OID);
  EXPECT_EQ(UnitMap[Cell(30, 31)], own.OID);
  EXPECT_EQ(own.LocalOrder, kNoOrder) << "its orders are gone";
  EXPECT_EQ(Asks[0].dx, 0) << "and its ask from the pad is void";
  EXPECT_EQ(Asks[0].dy, 0);
  for (int y = 11; y <= 13; y++)
    for (int x = 11; x <= 12; x++) {
      EXPECT_EQ(UnitMap[Cell(x, y)], t.OID);
      EXPECT_EQ(LLock[Cell(x, y)], 0);
    }
  EXPECT_EQ(unitfix::KindAt(0, 30, 31, kind), 2) << "the blocker and the one landed";
  EXPECT_EQ(unitfix::KindAt(0, 12, 11, kind), 0);
  EXPECT_EQ(unitfix::KindAt(1, 31, 30, kind), 1);
  EXPECT_TRUE(unitfix::LockCountsFollowLocks());
  // The flashes where they vanished, in the same order.
  const auto shots = unitfix::LiveShots();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0]->ShotWeapon, kTeleportFlashWeapon);
  EXPECT_EQ(shots[0]->CellX, 11);
  EXPECT_EQ(shots[0]->CellY, 13);
  EXPECT_EQ(shots[1]->CellX, 12);
  EXPECT_EQ(shots[1]->CellY, 11);

  // A cleared rally point keeps the pad open and the order, doing nothing.
  SetDestination(t, 11, 11);
  EXPECT_FALSE(t.Teleporting);
  Unit& later = OnCell(11, 12);
  const int lifeKept = t.Life;
  TeleportLink(t);
  EXPECT_EQ(t.Life, lifeKept);
  EXPECT_EQ(later.x, 11);
  EXPECT_EQ(OrderAt(t.LocalOrder).OrderType, OT_Teleport);
}

TEST_F(Rally, WithNowhereToLandTheUnitStaysOnThePad) {
  Unit& t = World::Complete(kDock, 10, 10);
  SetDestination(t, 39, 39);
  // The square from (39, 39) holds four map cells: all taken.
  for (int x = 39; x <= 40; x++)
    for (int y = 39; y <= 40; y++) unitfix::PutTile(x, y, unitfix::kRock);
  Unit& u = OnCell(11, 11);
  TeleportLink(t);
  EXPECT_EQ(u.x, 11);
  EXPECT_EQ(u.y, 11);
  EXPECT_EQ(UnitMap[Cell(11, 11)], u.OID);
  EXPECT_EQ(LLock[Cell(11, 11)], 1);
  EXPECT_TRUE(unitfix::LockCountsFollowLocks());
}

TEST_F(Rally, ATeleportTouchesOnlyItsOwnCells) {
  // A 2 by 2 teleport: of the pad only (11, 11) is its own.
  world.types[kDock].SizeX = world.types[kDock].SizeY = 2;
  Unit& t = World::Complete(kDock, 10, 10);
  Unit& beside = World::Make(kFighter, 12, 11);
  SetDestination(t, 30, 30);
  EXPECT_EQ(LLock[Cell(11, 11)], 0);
  EXPECT_EQ(LLock[Cell(12, 11)], 1);
  TeleportLink(t);
  EXPECT_EQ(beside.x, 12) << "next to the teleport, not on it";
  EXPECT_EQ(UnitMap[Cell(12, 11)], beside.OID);
  EXPECT_EQ(UnitMap[Cell(11, 12)], kNoUnit);
  EXPECT_EQ(LLock[Cell(11, 12)], 0);
  EXPECT_TRUE(unitfix::LockCountsFollowLocks());
}

// An open pad is free in the ground lock but still the teleport's: nothing
// else may be laid or trained onto it, and the pad's reset leaves alone
// whatever other building stands there.
TEST_F(Rally, AnOpenPadIsNoGroundForBuildingsOrTrainedUnits) {
  // A 3 by 3 teleport at (10, 10): its pad cells are (11..12, 11..12).
  world.types[kDock].SizeX = world.types[kDock].SizeY = 3;
  Unit& t = World::Complete(kDock, 10, 10);
  SetDestination(t, 30, 30);
  ASSERT_EQ(LLock[Cell(11, 11)], 0);
  const int32_t gold = ResStock[0][1];
  EXPECT_FALSE(CanPlace(Nations[0], kFarm, 11, 11)) << "a farm on the pad";
  EXPECT_FALSE(CanPlace(Nations[0], kFarm, 12, 12)) << "a farm half on it";
  EXPECT_LT(CreateBuilding(Nations[0], kFarm, 11, 11), 0);
  EXPECT_EQ(ResStock[0][1], gold);
  EXPECT_TRUE(CanPlace(Nations[0], kFarm, 13, 13)) << "beside it";

  // A hall to its right trains a fighter: the first free cells of its ring
  // are the pad's; the unit goes to the next cell that really is free.
  Nations[0].NFarms = 1;
  Unit& hall = World::Complete(kHall, 13, 10);  // ring: columns 12 and 16, rows 9..12
  unitfix::PutTile(12, 9, unitfix::kRock);
  const int units = Nations[0].NUnits;
  StartProduction(hall, kFighter);
  for (int i = 0; i < 100 && hall.LocalOrder != kNoOrder; i++) ProductionLink(hall);
  EXPECT_EQ(hall.LocalOrder, kNoOrder);
  ASSERT_NE(NewUnitID, kNoUnit) << "the fighter was lost";
  EXPECT_EQ(UnitStore[NewUnitID].x, 16);
  EXPECT_EQ(UnitStore[NewUnitID].y, 9);
  EXPECT_EQ(Nations[0].NUnits, units + 1);
  for (int x = 11; x <= 12; x++)
    for (int y = 11; y <= 12; y++) EXPECT_EQ(UnitMap[Cell(x, y)], t.OID) << x << "," << y;

  // A farm that stands on pad cells all the same (laid there while the pad
  // cell had been freed) keeps its cells through the pad's reset.
  UnitMap[Cell(12, 12)] = kNoUnit;
  world.types[kFarm].SizeX = world.types[kFarm].SizeY = 1;
  const int farm = CreateBuilding(Nations[0], kFarm, 12, 12);
  ASSERT_GE(farm, 0);
  TeleportLink(t);
  EXPECT_EQ(UnitMap[Cell(12, 12)], farm) << "the farm is still in the unit grid";
  EXPECT_EQ(LLock[Cell(12, 12)], 1) << "and no one walks through it";
  EXPECT_EQ(UnitMap[Cell(11, 11)], t.OID);
  EXPECT_EQ(LLock[Cell(11, 11)], 0);
  EXPECT_TRUE(unitfix::LockCountsFollowLocks());
}

TEST_F(Rally, ATeleportBusyWithAnOrderKeepsItsPadClosed) {
  Unit& t = World::Complete(kDock, 10, 10);
  fixture::Push(t, OT_Production, H_ProductionLink, 0);
  const uint16_t order = t.LocalOrder;
  SetDestination(t, 30, 30);
  EXPECT_TRUE(t.Teleporting);
  EXPECT_EQ(t.LocalOrder, order);
  EXPECT_EQ(LLock[Cell(11, 11)], 1);
}

TEST_F(Rally, TheMarkerListHoldsFiveHundredTwelve) {
  ClearRallyMarkers();
  for (int i = 0; i < 600; i++) AddRallyMarker(static_cast<uint8_t>(i), 7);
  EXPECT_EQ(RallyMarkers.count, kMaxRallyMarkers);
  EXPECT_EQ(RallyMarkers.x[511], 255);
  ClearRallyMarkers();
  EXPECT_EQ(RallyMarkers.count, 0);
}

class RallyMarks : public viewfix::ViewTest {
 protected:
  void SetUp() override {
    viewfix::ViewTest::SetUp();
    XrCross = Own(viewfix::MakeSet({{4, 4, 44}}));
    minix = 8;
    miniy = 200;
    ClearRallyMarkers();
    AddRallyMarker(1, 1);  // the view's top-left cell
    AddRallyMarker(8, 5);  // its last column and row
    AddRallyMarker(9, 2);  // one column past the view
  }
  void TearDown() override {
    XrCross = nullptr;
    viewfix::ViewTest::TearDown();
  }
  uint8_t At(int x, int y) const { return image->px[static_cast<size_t>(y) * viewfix::kW + x]; }
};

TEST_F(RallyMarks, CrossesAndDotsBlinkInTheirOwnTicks) {
  using viewfix::kViewX, viewfix::kViewY;
  struct Case {
    int tick;
    bool crosses, dots;
  } cases[] = {{0, false, false}, {2, false, false}, {3, true, false}, {4, true, false},
               {5, true, true},   {7, true, true},   {8, false, false}};
  for (const Case& c : cases) {
    std::fill(image->px.begin(), image->px.end(), viewfix::kBack);
    GameTickNo = c.tick;
    HalfView = 0;
    DrawRallyMarkers();
    DrawRallyMarkersMini();
    EXPECT_EQ(At(kViewX, kViewY) == 44, c.crosses) << c.tick;
    EXPECT_EQ(At(kViewX + 7 * 32, kViewY + 4 * 32) == 44, c.crosses) << c.tick;
    EXPECT_EQ(At(kViewX + 8 * 32, kViewY + 32) == 44, false) << c.tick;
    EXPECT_EQ(At(8 + 0, 200 + 0) == 251, c.dots) << c.tick;  // cell (1, 1) halves to 0
    EXPECT_EQ(At(8 + 4, 200 + 2) == 251, c.dots) << c.tick;
    EXPECT_EQ(At(8 + 4, 200 + 1) == 251, c.dots) << c.tick;  // (9, 2)
  }
  // The half view: 16-pixel cells.
  std::fill(image->px.begin(), image->px.end(), viewfix::kBack);
  GameTickNo = 3;
  HalfView = 1;
  smaplx = 16;
  smaply = 10;
  DrawRallyMarkers();
  EXPECT_EQ(At(kViewX + 7 * 16, kViewY + 4 * 16), 44);
  EXPECT_EQ(At(kViewX + 8 * 16, kViewY + 16), 44) << "(9, 2) lies in the wider half view";
}

}  // namespace
