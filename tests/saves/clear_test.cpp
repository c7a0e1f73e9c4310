// Clearing the game state: everything a game held goes, a second clearing
// releases nothing (the sanitizers would see it), and a new game starts
// from the same state whatever the last one did.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "airsea/flyers.h"
#include "airsea/missiles.h"
#include "airsea/shots.h"
#include "commands/lockstep.h"
#include "commands/selection.h"
#include "commands/session.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "engine/digest.h"
#include "engine/game_start.h"
#include "engine/random.h"
#include "engine/this_machine.h"
#include "saves/clear.h"
#include "saves/loadsave.h"
#include "tests/harness/order_fixture.h"
#include "tests/harness/play_fixture.h"
#include "tools/datakit/types.h"
#include "units/antibug.h"
#include "units/create.h"
#include "units/move_orders.h"
#include "units/nature.h"
#include "units/nation.h"
#include "units/orders.h"
#include "units/unit.h"
#include "units/walls.h"

namespace {

class Clearing : public play::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    StartGame("plains96.kv");
  }

  // The first free cell of ground a wall may stand on from (x, y) on along
  // its row and below.
  static void FreeCell(int& x, int& y) {
    for (; y < msy - 2; y++, x = 2)
      for (; x < msx - 2; x++) {
        const int c = y * kMapSide + x;
        if (!LLock[c] && !LMap[c] && UnitMap[c] == kNoUnit && WallSetMap[c] == kNoWall &&
            IsWallGround(TileMap[(x - 1) * kMapSide + (y - 1)]))
          return;
      }
    FAIL() << "no free cell";
  }

  // A worker with an order, waypoints, a motion program and a place in the
  // deferred ring, selected and stored in a group; a wall, a shot, a
  // tracked missile that drew its interceptor, a flyer-grid entry and a
  // guarded area.
  Unit& Fill() {
    int x = 10, y = 10;
    FreeCell(x, y);
    EXPECT_EQ(CreateUnit(Nations[0], x, y, 1), 1);
    Unit& u = UnitStore[NewUnitID];
    MoveTo(u, x + 5, y + 5, 16);
    EXPECT_NE(u.LocalOrder, kNoOrder);
    fixture::GiveProgram(u, 2);
    u.WayX = {1, 2, 3};
    u.WayY = {1, 2, 3};
    u.NWay = 3;
    DeferOrder(u.OID);
    SelUnits[0] = {u.OID};
    SelSerials[0] = {u.Serial};
    SelCount[0] = 1;
    u.Selected = true;
    StoreGroup(SelSets[3], 0);
    int wx = x + 2, wy = y;
    FreeCell(wx, wy);
    const uint8_t cells[] = {static_cast<uint8_t>(wx), static_cast<uint8_t>(wy)};
    EXPECT_GE(CreateWallSet(0, 0, 1, cells), 0);
    // A wall half drawn with the tool when the game ends.
    ArmWallTool();
    WallDragStarted = 1;
    for (int x = 2; x < 60 && WallDrag.Count == 0; x++) AddDragCell(WallDrag, x, 40);
    EXPECT_EQ(WallDrag.Count, 1);
    ShotUsed[7] = 1;
    TrackedShots[0] = {7, 9, 1};
    NTrackedShots = 1;
    FlyGrid[5].Count = 1;
    FlyGrid[5].Units[0] = u.OID;
    GuardMemory(ResStock, 16);
    return u;
  }

  // A game of one player on the map as the menus start one; its digest.
  static uint64_t StartOnePlayerGame(const char* map) {
    std::snprintf(MapName, sizeof MapName, "%s", map);
    NPlayers = 1;
    StartNetGame(0);
    GameTickNo = 0;
    return StateDigest();
  }

  static void ExpectEmpty(const Unit& former) {
    for (const Nation& n : Nations) {
      EXPECT_EQ(n.NMon, 0);
      for (const MonsterType* t : n.Mon) ASSERT_EQ(t, nullptr);
      for (const std::vector<uint16_t>& l : n.ProduceList) ASSERT_TRUE(l.empty());
      EXPECT_EQ(n.UpgradeCount, 0);
      for (const Upgrade* up : n.UpgradeList) ASSERT_EQ(up, nullptr);
      EXPECT_EQ(n.NIcons, 0);
      for (const IconDef* i : n.Icons) ASSERT_EQ(i, nullptr);
      EXPECT_EQ(n.NAccess, 0);
      for (const std::vector<uint16_t>& l : n.AccessList) ASSERT_TRUE(l.empty());
      for (const NationMenu* m : {&n.LandMenu, &n.WaterMenu, &n.AirMenu, &n.CommonMenu}) {
        EXPECT_EQ(m->Count, 0);
        EXPECT_TRUE(m->List.empty());
      }
      EXPECT_TRUE(n.GacTable.empty());
      EXPECT_TRUE(n.FrameTable.empty());
      EXPECT_TRUE(n.GmcTable.empty());
      EXPECT_EQ(n.AiStepCount, 0);
      EXPECT_EQ(n.NUnits, 0);
      EXPECT_EQ(n.NFarms, 0);
    }
    for (const Unit* p : UnitTable) ASSERT_EQ(p, nullptr);
    EXPECT_EQ(MaxObj, 0);
    EXPECT_TRUE(former.WayX.empty());
    EXPECT_EQ(former.NWay, 0);
    EXPECT_EQ(former.LocalOrder, kNoOrder);
    EXPECT_EQ(former.Motion, kNoBlock);
    EXPECT_EQ(fixture::UsedOrders(), 0);
    EXPECT_EQ(fixture::UsedBlocks(), 0);
    EXPECT_EQ(PopDeferred(), kNoUnit);
    EXPECT_EQ(SelCount[0], 0);
    EXPECT_TRUE(SelUnits[0].empty());
    EXPECT_TRUE(SelSerials[0].empty());
    EXPECT_EQ(SelSets[3].Count, 0);
    EXPECT_TRUE(SelSets[3].Units.empty());
    for (const FlyCell& c : FlyGrid) {
      ASSERT_EQ(c.Count, 0);
      for (uint16_t e : c.Units) ASSERT_EQ(e, 0xFFFF);
    }
    ASSERT_EQ(WallSystem.size(), static_cast<size_t>(kWallTableStep));
    for (const WallSet& w : WallSystem) ASSERT_TRUE(w.Count == 0 && w.Cells.empty());
    for (uint16_t s : WallSetMap) ASSERT_EQ(s, kNoWall);
    for (uint16_t s : WallCellMap) ASSERT_EQ(s, kNoWall);
    EXPECT_EQ(WallDrag.Count, 0);
    EXPECT_TRUE(WallDrag.Cells.empty());
    EXPECT_EQ(WallToolArmed, 0);
    EXPECT_EQ(WallDragStarted, 0);
    for (uint8_t s : ShotUsed) ASSERT_EQ(s, 0);
    for (uint8_t k : KindCount) ASSERT_EQ(k, 0);
    EXPECT_EQ(NTrackedShots, 0);
    for (const TrackedShot& t : TrackedShots) ASSERT_TRUE(t.Slot == kFreeEntry && t.Serial == kFreeEntry && !t.Sent);
    EXPECT_EQ(GuardCount, 0);
  }
};

TEST_F(Clearing, EverythingGoesAndASecondClearReleasesNothing) {
  ASSERT_GT(Nations[0].NMon, 0);
  ASSERT_GT(Nations[0].NIcons, 0);
  ASSERT_GT(Nations[0].NAccess, 0);
  ASSERT_GT(Nations[0].UpgradeCount, 0);
  const Unit& u = Fill();
  ClearGameState();
  ExpectEmpty(u);
  ClearGameState();
  ExpectEmpty(u);
  // A group emptied here is stored and emptied again without its old
  // arrays being released a second time.
  SelUnits[0] = {1};
  SelSerials[0] = {2};
  SelCount[0] = 1;
  StoreGroup(SelSets[3], 0);
  EXPECT_EQ(SelSets[3].Count, 1);
  ClearGameState();
  EXPECT_EQ(SelSets[3].Count, 0);
}

TEST_F(Clearing, AReloadWithFewerAccessRulesKeepsNoneOfTheOld) {
  const int before = Nations[0].NAccess;
  ASSERT_GT(before, 1);
  ClearGameState();
  // The same file with one access rule left.
  const std::vector<uint8_t> bytes = harness::ReadFile("PEOPLES.nds");
  std::string text(bytes.begin(), bytes.end());
  const size_t at = text.find("[ACCESSCONTROL]");
  ASSERT_NE(at, std::string::npos);
  const size_t first = text.find('\n', text.find('\n', at) + 1);
  const size_t next = text.find('[', at + 1);
  ASSERT_LT(first, next);
  harness::WriteFile("few.nds", text.substr(0, first + 1) + text.substr(next));
  LoadNation("few.nds", 1, 0);
  ASSERT_GT(Nations[0].NMon, 0) << "the cut file still loads";
  EXPECT_EQ(Nations[0].NAccess, 1);
  for (int i = 1; i < before; i++) EXPECT_TRUE(Nations[0].AccessList[i].empty()) << i;
}

TEST_F(Clearing, ANewGameStartsTheSameWhateverCameBefore) {
  const uint64_t first = StartOnePlayerGame("plains96.kv");
  FirstFrame();
  Fill();
  for (int i = 0; i < 40; i++) Frame();
  EXPECT_EQ(StartOnePlayerGame("plains96.kv"), first);
}

// The unit tables are emptied only where they were written since the last
// emptying. A game of every kind of unit (computer nations building and
// marking their blocks, ships, aircraft flying across blocks, a save loaded
// in the middle, an aircraft left where the load put it) must leave none of
// them behind: after the clearing each table is as a fresh program has it,
// and the next game starts as the first did.
TEST_F(Clearing, APlayedSavedAndLoadedGameLeavesEveryUnitTableAsNew) {
  const uint64_t first = StartOnePlayerGame("coast128.kv");
  SeatComputerNations({1, 2});

  // Nation 0's units of every place, each on the nearest cell round its
  // start that takes it.
  using namespace datakit::types;
  const StartCell home = StartPos[0];
  std::vector<uint16_t> flyers;
  for (int type : {kWorker, kFootman, kArcher, kKnight, kCatapult, kScout, kFlyer, kBomber, kSaucer, kTransport,
                   kDestroyer, kTanker, kFarm, kBarracks}) {
    bool placed = false;
    for (int r = 2; r < 60 && !placed; r++)
      for (int dy = -r; dy <= r && !placed; dy++)
        for (int dx = -r; dx <= r && !placed; dx += (dy == -r || dy == r) ? 1 : 2 * r)
          placed = CreateUnit(Nations[0], home.x + dx, home.y + dy, type) == 1;
    ASSERT_TRUE(placed) << "type " << type;
    if (UnitStore[NewUnitID].Layer == 2) flyers.push_back(NewUnitID);
  }
  // All but the first aircraft fly off across blocks; everything else that
  // moves heads for the far side.
  ForEachUnit([&](Unit* u) {
    if (u->NNum != 0 || u->OID == flyers.front()) return;
    MoveTo(*u, msx - 4, msy - 4, 16);
  });
  for (int i = 0; i < 120; i++) PlayFrame();

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(SaveBytes("mid-game", 0, bytes));
  ASSERT_EQ(LoadSaveBytes(bytes), SaveSection::None);
  const Unit& idle = UnitStore[flyers.front()];
  auto blockOf = [](const Unit& u) { return FlyBlockY(u.FineY) * kFlyGridSide + FlyBlockX(u.FineX); };
  const int loadedBlock = blockOf(idle);
  for (int i = 0; i < 80; i++) PlayFrame();

  // The game did fill them.
  int counted = 0, listed = 0;
  for (uint8_t k : KindCount) counted += k != 0;
  for (const FlyCell& c : std::as_const(FlyGrid)) listed += c.Count;
  ASSERT_GT(counted, 0);
  ASSERT_GE(listed, 2) << "the aircraft still fly";
  ASSERT_GT(fixture::UsedOrders(), 0);
  ASSERT_EQ(UnitTable[idle.OID], &idle);
  ASSERT_EQ(blockOf(idle), loadedBlock) << "the idle aircraft's block was written by the load alone";

  ClearGameState();
  for (int i = 0; i < kMaxUnits; i++) ASSERT_EQ(UnitTable[i], nullptr) << "slot " << i;
  for (size_t i = 0; i < sizeof KindCount; i++) ASSERT_EQ(KindCount[i], 0) << "counter " << i;
  const FlyCell fresh;
  for (int b = 0; b < kFlyGridSide * kFlyGridSide; b++)
    ASSERT_EQ(std::memcmp(&std::as_const(FlyGrid)[b], &fresh, sizeof fresh), 0) << "block " << b;
  const Order freshOrder{};
  for (int s = 0; s < kOrderPoolSize; s++) {
    ASSERT_EQ(OrderPool.used[s], 0) << "order " << s;
    ASSERT_EQ(std::memcmp(&OrderPool.rec[s], &freshOrder, sizeof freshOrder), 0) << "order " << s;
  }
  const PathBlock freshBlock{};
  for (int s = 0; s < kPathPoolSize; s++) {
    ASSERT_EQ(PathPool.used[s], 0) << "block " << s;
    ASSERT_EQ(std::memcmp(&PathPool.rec[s], &freshBlock, sizeof freshBlock), 0) << "block " << s;
  }

  EXPECT_EQ(StartOnePlayerGame("coast128.kv"), first);
}

}  // namespace
