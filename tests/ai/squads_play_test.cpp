// End to end: two computer nations on a map of the kit with the kit's data
// and plan, played by their city steps alone, frame by frame:
// both build towns, the other nation's squads march on nation 0 (every
// computer squad is drawn to nation 0's town) and fight there, units die on
// both sides, and a rerun plays the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ai/city.h"
#include "airsea/weapons.h"
#include "engine/digest.h"
#include "engine/random.h"
#include "platform/platform.h"
#include "tests/harness/play_fixture.h"
#include "units/unit.h"

namespace {

// The other nation: three eighths of the way round the ring of start cells,
// far enough for both towns to grow before the armies meet.
constexpr int kFar = 3;

class SquadsPlay : public play::PlayTest {
 protected:
  struct Run {
    std::vector<uint64_t> digests;  // every 64 ticks
    int buildings[8] = {};          // the most each nation had standing at once
    bool squadOut = false;          // a squad of the other nation was active
    bool reached = false;           // ... and stood within 3 blocks of nation 0's centre
    bool fought = false;            // ... and had an enemy listed
    play::Losses losses;
  };

  Run Play(int ticks) {
    Run run;
    plat::Init(plat::Backend::Headless);
    RandIndex = 0;
    StartProgram();
    StartGame("plains96.kv");
    InitWeapons();
    SeatComputerNations({0, kFar});
    FirstFrame();
    for (int t = 0; t < ticks; t++) {
      PlayFrame();
      run.losses.Look();
      if (t % 64 == 0) run.digests.push_back(StateDigest());
      for (const Crowd& q : Cities[kFar].Squads) {
        if (!(q.Flags & Crowd::Active)) continue;
        run.squadOut = true;
        if (std::abs(q.Target[0] - StartPos[0].x / 4) <= 3 && std::abs(q.Target[1] - StartPos[0].y / 4) <= 3)
          run.reached = true;
        for (uint16_t e : q.Enemies) run.fought = run.fought || e != kNoUnit;
      }
      if (t % 256 == 0) {
        int standing[8] = {};
        for (int i = 0; i < MaxObj; i++)
          if (const Unit* u = UnitTable[i]; u && u->capBuilding && !u->Dead) standing[u->NNum & 7]++;
        for (int k = 0; k < 8; k++) run.buildings[k] = std::max(run.buildings[k], standing[k]);
      }
    }
    run.digests.push_back(StateDigest());
    return run;
  }
};

TEST_F(SquadsPlay, TwoComputerNationsBuildMarchAndFightAndPlayTheSameTwice) {
  constexpr int kTicks = 20000;
  const Run first = Play(kTicks);
  ASSERT_FALSE(HasFailure());
  EXPECT_GE(first.buildings[0], 3) << "nation 0 built a town";
  EXPECT_GE(first.buildings[kFar], 3) << "the other nation built a town";
  EXPECT_TRUE(first.squadOut) << "the other nation sent out a squad";
  EXPECT_TRUE(first.reached) << "a squad stood at nation 0's town";
  EXPECT_TRUE(first.fought) << "the squad took on enemies";
  EXPECT_GT(first.losses.of[0], 0) << "nation 0 lost units";
  EXPECT_GT(first.losses.of[kFar], 0) << "the other nation lost units";
  EXPECT_EQ(plat::AssertCount(), 0);

  const Run again = Play(kTicks);
  EXPECT_EQ(again.digests, first.digests);
  EXPECT_EQ(again.losses.of[0], first.losses.of[0]);
  EXPECT_EQ(again.losses.of[kFar], first.losses.of[kFar]);
  EXPECT_TRUE(plat::MessageBoxLog().empty());
}

}  // namespace
