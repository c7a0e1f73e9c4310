// End to end: two computer nations on a map of the kit with the kit's data
// and plan, played by their city steps alone: both build towns, nation 1's
// squads march on nation 0 (every computer squad is drawn to nation 0's
// town), and a rerun plays the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "ai/city.h"
#include "airsea/weapons.h"
#include "engine/digest.h"
#include "engine/random.h"
#include "platform/platform.h"
#include "tests/play_fixture.h"
#include "tools/datakit/types.h"
#include "units/create.h"
#include "units/nature.h"
#include "units/unit.h"

namespace {

using namespace datakit::types;

class SquadsPlay : public play::PlayTest {
 protected:
  struct Run {
    std::vector<uint64_t> digests;  // every 64 ticks
    int buildings[2] = {};
    int attackers = 0;      // nation 1's squads ever active
    bool reached = false;   // a squad of nation 1 stood within 3 blocks of its goal
  };

  Run Play(int ticks) {
    Run run;
    plat::Init(plat::Backend::Headless);
    RandIndex = 0;
    StartProgram();
    StartGame("plains96.kv");
    InitWeapons();
    LocalNation = 7;
    for (int k = 0; k < 2; k++) {
      const int sx = StartPos[k].x, sy = StartPos[k].y;
      Cities[k].InitCity(sx, sy, static_cast<uint8_t>(k));
      Cities[k].FlagsA |= kCityComputer;
      Nation& n = Nations[k];
      // The town centre stands as if the city had laid it.
      EXPECT_EQ(CreateUnit(n, sx, sy, kTownCentre), 1);
      SetBlockFlags(sx, sy, static_cast<uint8_t>(k));
      for (int w = 0; w < 3; w++) EXPECT_EQ(CreateUnit(n, sx + 5, sy + w, kWorker), 1);
    }
    // Nation 1 starts with an army for its guard to split squads from.
    int army = 0;
    for (int i = 0; i < 64 && army < 30; i++)
      army += CreateUnit(Nations[1], StartPos[1].x - 8 + i % 8, StartPos[1].y - 8 + i / 8, kFootman);
    EXPECT_EQ(army, 30);
    bool squadSeen = false;
    for (int t = 0; t < ticks; t++) {
      GameTick();
      if (t % 64 == 0) run.digests.push_back(StateDigest());
      for (const Crowd& q : Cities[1].Squads)
        if ((q.Flags & Crowd::Active) && !squadSeen) squadSeen = true, run.attackers++;
      for (const Crowd& q : Cities[1].Squads)
        if ((q.Flags & Crowd::Active) && std::abs(q.Target[0] - q.GoalX) <= 3 && std::abs(q.Target[1] - q.GoalY) <= 3)
          run.reached = true;
    }
    run.digests.push_back(StateDigest());
    for (int i = 0; i < MaxObj; i++) {
      const Unit* u = UnitTable[i];
      if (u && u->NNum < 2 && u->capBuilding && !u->Dead) run.buildings[u->NNum]++;
    }
    return run;
  }
};

TEST_F(SquadsPlay, TwoComputerNationsBuildAndMarchAndPlayTheSameTwice) {
  constexpr int kTicks = 20000;
  const Run first = Play(kTicks);
  ASSERT_FALSE(HasFailure());
  EXPECT_GE(first.buildings[0], 3) << "nation 0 built a town";
  EXPECT_GE(first.buildings[1], 3) << "nation 1 built a town";
  EXPECT_GT(first.attackers, 0) << "nation 1 sent out a squad";
  EXPECT_TRUE(first.reached) << "a squad stood at nation 0's town";
  EXPECT_EQ(plat::AssertCount(), 0);

  const Run again = Play(kTicks);
  EXPECT_EQ(again.digests, first.digests);
  EXPECT_TRUE(plat::MessageBoxLog().empty());
}

}  // namespace
