// Production: the queue as a stack, the farm limit, the price and the
// refund, the cell a trained unit takes, and the selection queries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/selection.h"
#include "engine/this_machine.h"
#include "tests/units/building_fixture.h"
#include "tests/harness/harness.h"
#include "tests/harness/order_fixture.h"
#include "ui/msglines.h"
#include "units/production.h"

namespace {

using namespace buildfix;
using unitfix::Cell;

// The tests call ProductionLink directly, each call being one step of the building's running
// order, so progress can be counted exactly.
class Production : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    Reset();
  }
  // Apart from SetUp, the table tests call this for each row. Clearing the message line matters
  // there: a text left by the row before would pass for one of the current row.
  void Reset() {
    world.Make();
    Nations[0].NFarms = 1;
    MsgLine2.text[0] = 0;
    MsgLine2.timer = 0;
  }
  // A complete hall at (10, 10): cells 10..12 by 10..12 (a 3 by 2 type on
  // its 3 by 3 square).
  Unit& Hall(int x = 10, int y = 10) { return World::Complete(kHall, x, y); }
  // The building must have an order: there is no check for kNoOrder.
  static const Order& Running(const Unit& u) { return OrderAt(u.LocalOrder); }
  // The production orders of the list from the head: "type:progress".
  static std::vector<std::string> Queue(const Unit& u) {
    // Word 11 of a production order is the unit type and word 13 the progress. The limit of 50
    // ends the walk should the list ever link back to itself.
    std::vector<std::string> q;
    for (uint16_t o = u.LocalOrder; o != kNoOrder && q.size() < 50; o = OrderAt(o).next)
      q.push_back(std::to_string(OrderAt(o).Word(11)) + ":" + std::to_string(OrderAt(o).Word(13)));
    return q;
  }
  // Runs the handler until its order ends.
  static void Finish(Unit& b) {
    // Stops as soon as another order, or none, is at the head. After 1000 calls it gives up
    // without a failure, so callers check the result themselves.
    const uint16_t order = b.LocalOrder;
    for (int i = 0; i < 1000 && b.LocalOrder == order; i++) ProductionLink(b);
  }
  World world;
};

// 0 means the building cannot take the request at all, so an idle building that can has to answer
// with something else, -1. Otherwise the answer is the number of production orders in the list, of
// whatever type.
TEST_F(Production, QueueCountTellsWhatTheProduceCommandNeeds) {
  Unit& b = Hall();
  Unit& w = World::Make(kWorker, 30, 30);
  EXPECT_EQ(QueueCount(w, kFighter), 0) << "not a building";
  EXPECT_EQ(QueueCount(b, kShip), 0) << "not a product of its type";
  EXPECT_EQ(QueueCount(b, kTypes + 5), 0) << "no such type";
  EXPECT_EQ(QueueCount(b, kFighter), -1) << "can start at once";
  StartProduction(b, kWorker);
  StartProduction(b, kWorker);
  EXPECT_EQ(QueueCount(b, kFighter), 2) << "orders of any type count";
}

TEST_F(Production, ARequestPaysThePriceAndGoesOnTopOfTheStack) {
  Unit& b = Hall();
  // A value the request has no reason to produce: production goes on the list with priority 0 and
  // must leave the unit's own priority alone.
  b.OrderPrio = 9;
  StartProduction(b, kFighter);
  EXPECT_EQ(ResStock[0][1], 100000 - 400);
  EXPECT_EQ(ResStock[0][2], 100000) << "only the gold price is taken";
  const Order& o = Running(b);
  EXPECT_EQ(o.OrderType, OT_Production);
  EXPECT_EQ(o.DoLink, H_ProductionLink);
  EXPECT_EQ(o.priority, 0);
  EXPECT_EQ(o.Word(11), kFighter);
  EXPECT_EQ(o.Word(13), 0);
  // The progress at which training ends. With 6, five calls of the handler leave the progress at 5
  // and the sixth makes the unit.
  EXPECT_EQ(o.Word(15), 2 * 3);
  EXPECT_EQ(o.Byte(17), 1);
  EXPECT_EQ(b.OrderPrio, 9);
}

TEST_F(Production, RefusalsCostNothing) {
  struct Case {
    // Each row changes what it needs from a request that would succeed. A farm carries 15 units,
    // so 2 farms accept a request at 29 units and refuse it at 30. A price of 400 is met by
    // exactly 400 gold.
    const char* what;
    int farms, units;
    int gold;
    bool notReady, notBuilding, emptyPool, otherNation;
    int type;
    bool queued;
    const char* message;
  };
  const Case cases[] = {
      {"2 farms, 29 units", 2, 29, 1000, false, false, false, false, kFighter, true, ""},
      {"2 farms, 30 units", 2, 30, 1000, false, false, false, false, kFighter, false, "Недостаточно ферм."},
      {"no farm", 0, 0, 1000, false, false, false, false, kFighter, false, "Недостаточно ферм."},
      {"399 gold", 1, 0, 399, false, false, false, false, kFighter, false, "Недостаточно золота."},
      {"400 gold", 1, 0, 400, false, false, false, false, kFighter, true, ""},
      {"short of gold, not the local player's", 1, 0, 399, false, false, false, true, kFighter, false, ""},
      {"not ready", 1, 0, 1000, true, false, false, false, kFighter, false, ""},
      {"not a building", 1, 0, 1000, false, true, false, false, kFighter, false, ""},
      {"not a product of its type", 1, 0, 1000, false, false, false, false, kShip, false, ""},
      {"a type index past the table", 1, 0, 1000, false, false, false, false, kTypes, false, ""},
      {"no order left in the pool", 1, 0, 1000, false, false, true, false, kFighter, false, ""},
  };
  for (const Case& c : cases) {
    Reset();
    Unit& b = Hall();
    Nations[0].NFarms = c.farms;
    Nations[0].NUnits = c.units;
    ResStock[0][1] = c.gold;
    b.Ready = !c.notReady;
    b.capBuilding = !c.notBuilding;
    // The building still belongs to nation 0. With another nation as the local one the request is
    // refused just the same, but no message appears.
    LocalNation = c.otherNation ? 1 : 0;
    if (c.emptyPool)
      while (NewOrder() != kNoOrder) {
      }
    StartProduction(b, c.type);
    EXPECT_EQ(b.LocalOrder != kNoOrder, c.queued) << c.what;
    // Gold may go only together with a queued order. The row with the empty pool is the one that
    // catches a price taken before a slot was found.
    EXPECT_EQ(ResStock[0][1], c.queued ? c.gold - 400 : c.gold) << c.what;
    EXPECT_STREQ(MsgLine2.text, c.message) << c.what;
    if (c.message[0]) EXPECT_EQ(MsgLine2.timer, 30) << c.what;
  }
}

TEST_F(Production, TheNewestRequestTrainsFirstAndTheEarlierKeepsItsProgress) {
  Unit& b = Hall();
  // Long enough that two calls leave the worker unfinished, so its progress of 2 can be seen
  // surviving the fighter.
  world.types[kWorker].BuildTime = 5;
  StartProduction(b, kWorker);
  ProductionLink(b);
  ProductionLink(b);
  EXPECT_EQ(Queue(b), (std::vector<std::string>{"0:2"}));
  StartProduction(b, kFighter);
  EXPECT_EQ(Queue(b), (std::vector<std::string>{"5:0", "0:2"}));
  // The handler works on the head of the list alone. The fighter on top is finished first while
  // the worker below stays at 2, then the worker goes on from there.
  Finish(b);
  EXPECT_EQ(UnitStore[NewUnitID].NIndex, kFighter);
  EXPECT_EQ(Queue(b), (std::vector<std::string>{"0:2"}));
  Finish(b);
  EXPECT_EQ(UnitStore[NewUnitID].NIndex, kWorker);
  EXPECT_EQ(b.LocalOrder, kNoOrder);
  EXPECT_EQ(Nations[0].NUnits, 2);
  EXPECT_EQ(fixture::UsedOrders(), 0);
}

// The farm limit is checked in training as well as at the request. The order is accepted with no
// units, then 20 calls at 15 of 15 units add nothing. At 14 the progress runs again, and the
// finished unit fills the last place.
TEST_F(Production, TrainingWaitsWhileTheFarmsAreFull) {
  Unit& b = Hall();
  StartProduction(b, kFighter);
  Nations[0].NUnits = 15;
  for (int i = 0; i < 20; i++) ProductionLink(b);
  EXPECT_EQ(Running(b).Word(13), 0);
  Nations[0].NUnits = 14;
  for (int i = 0; i < 5; i++) ProductionLink(b);
  EXPECT_EQ(Running(b).Word(13), 5);
  ProductionLink(b);
  EXPECT_EQ(b.LocalOrder, kNoOrder);
  EXPECT_EQ(Nations[0].NUnits, 15);
}

// The first free cell of the ring round the building, in the ring's order;
// rings wider until one has a free cell, and none once a ring covers the map.
TEST_F(Production, TheTrainedUnitTakesTheNearestFreeRingCell) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> taken;
    int ring;  // every cell of rings up to this one taken (0 none)
    int x, y;  // 0, 0: no cell
  };
  const Case cases[] = {
      {"the left column from the top", {}, 0, 9, 9},
      {"then down the left column", {{9, 9}, {9, 10}}, 0, 9, 11},
      {"the right column", {{9, 9}, {9, 10}, {9, 11}, {9, 12}}, 0, 13, 9},
      {"the top row", {{9, 9}, {9, 10}, {9, 11}, {9, 12}, {13, 9}, {13, 10}, {13, 11}, {13, 12}}, 0, 10, 9},
      // The ring follows the 3 by 2 box: its bottom row is the square's
      // third row, which the hall itself holds.
      {"the bottom row lies under the hall: the next ring",
       {{9, 9}, {9, 10}, {9, 11}, {9, 12}, {13, 9}, {13, 10}, {13, 11}, {13, 12}, {10, 9}, {11, 9}, {12, 9}}, 0, 8,
       8},
      {"hemmed in", {}, 1, 8, 8},
      {"two rings taken: the third", {}, 2, 7, 7},
  };
  for (const Case& c : cases) {
    Reset();
    Unit& b = Hall();
    // The hall covers 10 to 12 both ways, so the first ring starts at (9, 9). The single cells are
    // locked here, the full rings below: ring 1 locks 9 to 13, which leaves (8, 8) as the first
    // free cell, and ring 2 locks 8 to 14, which leaves (7, 7).
    for (auto [x, y] : c.taken) LLock[Cell(x, y)] = 1;
    // With ring 0 this covers the hall's own square and no cell around it.
    for (int y = 10 - c.ring; y <= 12 + c.ring; y++)
      for (int x = 10 - c.ring; x <= 12 + c.ring; x++) LLock[Cell(x, y)] = 1;
    StartProduction(b, kFighter);
    Finish(b);
    // Stops here when no unit was made, as NewUnitID would then be no index into UnitStore.
    ASSERT_NE(NewUnitID, kNoUnit) << c.what;
    EXPECT_EQ(UnitStore[NewUnitID].x, c.x) << c.what;
    EXPECT_EQ(UnitStore[NewUnitID].y, c.y) << c.what;
  }
}

TEST_F(Production, AFullMapEndsTheOrderWithoutAUnit) {
  // A small map lets the search run out of rings quickly. The farm has to be set again because the
  // world is built anew, without Reset.
  world.Make(12, 12);
  Nations[0].NFarms = 1;
  Unit& b = Hall(5, 5);
  for (int y = 1; y <= 12; y++)
    for (int x = 1; x <= 12; x++) LLock[Cell(x, y)] = 1;
  StartProduction(b, kFighter);
  Finish(b);
  // With no cell to stand on the order ends and does not block the building's list, and the unit
  // count stays as it was.
  EXPECT_EQ(b.LocalOrder, kNoOrder);
  EXPECT_EQ(Nations[0].NUnits, 0);
  EXPECT_FALSE(b.Engaged);

  // One free cell in the map's far corner is found.
  LLock[Cell(12, 1)] = 0;
  // The hall's columns are 5 to 7, so column 12 belongs to the fifth ring. That ring also reaches
  // column 0 and row 0, outside the map's cells, and the search must pass over those and still
  // find (12, 1).
  StartProduction(b, kFighter);
  Finish(b);
  ASSERT_NE(NewUnitID, kNoUnit);
  EXPECT_EQ(UnitStore[NewUnitID].x, 12);
  EXPECT_EQ(UnitStore[NewUnitID].y, 1);
}

TEST_F(Production, AShipTakesAFreeEvenWaterCellWithinThirtyTwoRings) {
  for (int y = 1; y <= 40; y++)
    for (int x = 1; x <= 40; x++) WLock[Cell(x, y)] = 1;
  Unit& b = World::Complete(kHall, 10, 10);
  // A hall does not build ships by default. The list and its count are separate, so both have to
  // grow.
  Nations[0].ProduceList[kHall].push_back(kShip);
  Nations[0].ProduceCount[kHall] = 3;
  StartProduction(b, kShip);
  Finish(b);
  // Looks through the unit table for ships, so the case where none was made can be checked as
  // well.
  auto Ships = [] {
    std::vector<const Unit*> ships;
    for (int i = 0; i < MaxObj; i++)
      if (UnitTable[i] && UnitTable[i]->IsShip) ships.push_back(UnitTable[i]);
    return ships;
  };
  EXPECT_TRUE(Ships().empty()) << "no free water";
  EXPECT_EQ(b.LocalOrder, kNoOrder);

  // Odd cells are never taken; the first even one of the second ring is.
  WLock[Cell(9, 9)] = 0;
  WLock[Cell(6, 8)] = 0;
  StartProduction(b, kShip);
  Finish(b);
  ASSERT_EQ(Ships().size(), 1u);
  EXPECT_EQ(Ships()[0]->x, 6);
  EXPECT_EQ(Ships()[0]->y, 8);
}

TEST_F(Production, ATrainedUnitGoesToTheRallyPoint) {
  Unit& b = Hall();
  b.DestX = 30;
  b.DestY = 25;
  StartProduction(b, kFighter);
  Finish(b);
  const Unit& u = UnitStore[NewUnitID];
  ASSERT_NE(u.LocalOrder, kNoOrder);
  EXPECT_EQ(Running(u).OrderType, OT_Move);
  EXPECT_EQ(Running(u).Byte(11), 30);
  EXPECT_EQ(Running(u).Byte(12), 25);
  // At priority 0 the walk to the rally point does not stand in the way of later orders, since an
  // equal priority is enough to replace it.
  EXPECT_EQ(Running(u).priority, 0);
}

TEST_F(Production, CancelRemovesTheFirstOfTheTypeAndRefundsItsCosts) {
  Unit& b = Hall();
  // The refund is read from the cost slots and not from the price. With the worker's slots empty,
  // cancelling it must leave the stocks as they are.
  for (int k = 0; k < 4; k++) world.types[kWorker].CostKind[k] = MonsterType::NoCost;
  StartProduction(b, kWorker);
  StartProduction(b, kFighter);
  StartProduction(b, kWorker);
  StartProduction(b, kFighter);
  // The last request is on top, so the list is now 5:1, 0:0, 5:0, 0:0 from the head.
  ProductionLink(b);
  // Read after all four requests were paid, so the differences below come from the refunds alone.
  const int gold = ResStock[0][1], wood = ResStock[0][2];
  CancelProduction(b, kWorker);  // the second of the list: unlinked from its predecessor
  EXPECT_EQ(Queue(b), (std::vector<std::string>{"5:1", "5:0", "0:0"}));
  EXPECT_EQ(ResStock[0][1], gold) << "empty cost slots give nothing";
  // The running one: its cost slots, 400 gold and 50 wood, come back,
  // though its price took only the 400 gold.
  CancelProduction(b, kFighter);
  EXPECT_EQ(Queue(b), (std::vector<std::string>{"5:0", "0:0"}));
  EXPECT_EQ(ResStock[0][1], gold + 400);
  EXPECT_EQ(ResStock[0][2], wood + 50);
  CancelProduction(b, kShip);  // none queued
  EXPECT_EQ(Queue(b).size(), 2u);
  Unit& w = World::Make(kWorker, 30, 30);
  // Put on the list directly, because StartProduction refuses a unit that is not a building. A
  // fresh order has zero parameters, so type 0 would match and the building check alone keeps the
  // order.
  fixture::Push(w, OT_Production, H_ProductionLink, 0);
  CancelProduction(w, 0);  // not a building
  EXPECT_NE(w.LocalOrder, kNoOrder);
}

TEST_F(Production, TheSelectionQueriesSumQueuesAndTakeTheHighestProgress) {
  Unit& a = Hall(5, 5);
  Unit& b = Hall(20, 5);
  Unit& c = Hall(5, 20);
  StartProduction(a, kFighter);
  StartProduction(a, kFighter);
  StartProduction(b, kWorker);
  StartProduction(b, kFighter);  // running on b, the worker waits
  StartProduction(c, kWorker);
  for (int i = 0; i < 4; i++) ProductionLink(a);
  for (int i = 0; i < 2; i++) ProductionLink(b);
  for (int i = 0; i < 9; i++) ProductionLink(c);
  // The queries have to step over the gap and over 700, which is no unit made here. Halls a and b
  // remain: 2 + 1 fighters, one worker, and 4 as the higher of the fighters' progress 4 and 2.
  SelUnits[0] = {a.OID, kSelGap, b.OID, 700, c.OID};
  SelSerials[0] = {a.Serial, 0, b.Serial, 0, c.Serial};
  SelCount[0] = 4;  // c is past the count
  EXPECT_EQ(SelQueueCount(kFighter), 3);
  EXPECT_EQ(SelQueueCount(kWorker), 1);
  EXPECT_EQ(SelQueueProgress(kFighter), 4);
  EXPECT_EQ(SelQueueProgress(kWorker), 0) << "b's worker does not run";
  // The queries read the selection of the local nation, and nation 1 has none.
  LocalNation = 1;
  EXPECT_EQ(SelQueueCount(kFighter), 0);
}

}  // namespace

namespace {

// Stocks and prices come from files unchecked: every sum stops at the ends
// of the 32-bit range.
TEST_F(Production, StockArithmeticStopsAtTheEndsOfTheRange) {
  // Stocks 10 below the maximum cannot hold a refund of 400 gold or 50 wood. Plain 32-bit addition
  // would overflow there, so both must stop at INT32_MAX.
  Unit& b = Hall();
  // A refund onto a full stock.
  StartProduction(b, kFighter);
  ResStock[0][1] = ResStock[0][2] = INT32_MAX - 10;
  CancelProduction(b, kFighter);
  EXPECT_EQ(ResStock[0][1], INT32_MAX);
  EXPECT_EQ(ResStock[0][2], INT32_MAX);
  // A negative price on a full stock.
  world.types[kWorker].Price = -100;
  StartProduction(b, kWorker);
  EXPECT_EQ(ResStock[0][1], INT32_MAX);

  // The rows go past the upper end, past the lower end, and past the upper end in stock and tax
  // stock together. The last one, -10 + 30 = 20, shows that a sum inside the range is not altered.
  struct Case {
    int32_t stock, tax, amount, wantStock, wantTax;
  } cases[] = {
      {INT32_MAX - 5, 0, 100, INT32_MAX, 0},
      {INT32_MIN + 5, 0, -100, INT32_MIN, 0},
      {10, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
      {-10, 0, 30, 20, 0},
  };
  Nation& n = Nations[0];
  const int32_t taxPercent = n.TaxPercent;
  for (const Case& c : cases) {
    ResStock[0][1] = c.stock;
    n.TaxStock = c.tax;
    // Rows without a tax stock run with no tax, so TaxStock must stay 0 in them.
    n.TaxPercent = c.tax ? 32768 : 0;
    EXPECT_EQ(n.AddResource(1, c.amount), c.wantStock) << c.stock << " + " << c.amount;
    EXPECT_EQ(n.TaxStock, c.wantTax) << c.stock << " + " << c.amount;
  }
  n.TaxPercent = taxPercent;
}

}  // namespace
