// End to end: a computer nation on a map of the kit with the kit's data and
// plan, played by the city step alone for a few thousand ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "ai/city.h"
#include "airsea/weapons.h"
#include "engine/digest.h"
#include "engine/random.h"
#include "engine/this_machine.h"
#include "map/fog.h"
#include "map/mapfiles.h"
#include "platform/platform.h"
#include "tests/harness/play_fixture.h"
#include "tools/datakit/types.h"
#include "units/create.h"
#include "units/nature.h"
#include "units/orders.h"
#include "units/unit.h"

namespace {

using namespace datakit::types;

constexpr int kNation = 4;

class CityPlay : public play::PlayTest {
 protected:
  struct Run {
    std::vector<uint64_t> digests;  // after every eighth tick
    int types[kTypeCount] = {};     // the nation's units at the end
    int finishedFarms = 0;
    int harvests = 0;  // ticks at which some worker harvested
  };

  Run Play(int ticks) {
    Run run;
    plat::Init(plat::Backend::Headless);
    RandIndex = 0;
    StartProgram();
    StartGame("plains96.kv");
    InitWeapons();
    const int sx = StartPos[kNation].x, sy = StartPos[kNation].y;
    Cities[kNation].InitCity(sx, sy, kNation);
    Cities[kNation].FlagsA |= kCityComputer;
    Nation& n = Nations[kNation];
    EXPECT_EQ(CreateUnit(n, sx, sy, kTownCentre), 1);
    for (int k = 0; k < 3; k++) EXPECT_EQ(CreateUnit(n, sx + 5, sy + k, kWorker), 1);
    for (int t = 0; t < ticks; t++) {
      GameTick();
      // Every eighth tick: one city step of each nation between two looks.
      if (t % 8 == 0) run.digests.push_back(StateDigest());
      for (int i = 0; i < MaxObj; i++) {
        const Unit* u = UnitTable[i];
        if (u && u->NNum == kNation && u->LocalOrder != kNoOrder && OrderAt(u->LocalOrder).OrderType == OT_Harvest) {
          run.harvests++;
          break;
        }
      }
    }
    for (int i = 0; i < MaxObj; i++) {
      const Unit* u = UnitTable[i];
      if (!u || u->NNum != kNation || u->NIndex >= kTypeCount) continue;
      run.types[u->NIndex]++;
      if (u->NIndex == kFarm && u->Ready) run.finishedFarms++;
    }
    return run;
  }
};

TEST_F(CityPlay, AComputerNationGrowsByItsPlanAndPlaysTheSameTwice) {
  constexpr int kTicks = 3000;
  const Run first = Play(kTicks);
  ASSERT_FALSE(HasFailure());
  // A look at the town, without the fog.
  FogOn = 0;
  mapx = std::max(1, StartPos[kNation].x - 12);
  mapy = std::max(1, StartPos[kNation].y - 10);
  FirstFrame();
  CopyToScreen();
  const std::filesystem::path out = std::filesystem::path(GAME_FAIL_PNG_DIR).parent_path() / "test-artifacts";
  std::filesystem::create_directories(out);
  EXPECT_TRUE(harness::WriteScreenPng((out / "city_e2e.png").string()));

  EXPECT_GT(first.types[kWorker], 3) << "the town trained workers";
  EXPECT_GE(first.finishedFarms, 2) << "farms were built as the units grew";
  EXPECT_GE(first.types[kBarracks], 1);
  EXPECT_GT(first.types[kFootman], 0) << "the barracks trained fighters";
  EXPECT_GT(first.harvests, kTicks / 2) << "idle workers went harvesting";
  EXPECT_GE(Nations[kNation].AiStep, 2) << "the plan moved on from its town";

  const Run again = Play(kTicks);
  ASSERT_EQ(again.digests.size(), first.digests.size());
  size_t same = 0;
  while (same < first.digests.size() && first.digests[same] == again.digests[same]) same++;
  // Digest k is taken after tick 8k + 1.
  EXPECT_EQ(same, first.digests.size()) << "the runs part at digest " << same << ", tick " << 8 * same + 1;
  EXPECT_TRUE(plat::MessageBoxLog().empty());
}

}  // namespace
