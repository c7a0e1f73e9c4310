// Long games: computer nations on the kit's maps with the kit's data and
// plan, played frame by frame for thousands of ticks: the towns grow, the
// armies meet, units die and the game comes to a result (the banner nation
// 0's player would see), with no assertion reported, and a rerun writes the
// same digest log tick for tick.
//
// CI plays each game shorter; GAME_LONG=1 (tools/run-tests --long) plays
// them in full.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/harness/call_trace.h"
#include "ai/city.h"
#include "airsea/shots.h"
#include "airsea/weapons.h"
#include "engine/notices.h"
#include "engine/random.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "platform/platform.h"
#include "tests/harness/play_fixture.h"
#include "ui/mainmenu.h"
#include "ui/interface.h"
#include "ui/loops.h"
#include "units/unit.h"

namespace {

int Ticks() {
  const char* v = std::getenv("GAME_LONG");
  const bool full = v && *v && std::string(v) != "0";
  return full ? 30000 : 8000;
}

class LongGame : public play::PlayTest {
 protected:
  struct Run {
    std::string log;        // the digest log, one line a tick
    int buildings[8] = {};  // the most each nation had standing at once
    int units[8] = {};      // the most units that are not buildings
    bool met = false;       // a squad listed an enemy
    int resultTick = 0;     // when the banner's counts first showed a result; 0 none
    bool defeat = false;    // ... nation 0 lost everything
    play::Losses losses;
    std::vector<int> inView;  // per tick, the live shots the view showed
    int ticksInView = 0;      // the ticks on which it showed any
  };

  // A new game on the map with the nations' towns seated, in the program
  // started again unless told otherwise.
  void SeatNations(const char* map, const std::vector<int>& nations, bool restart = true) {
    if (restart) {
      plat::Init(plat::Backend::Headless);
      RandIndex = 0;
      StartProgram();
    }
    StartGame(map);
    InitWeapons();
    SeatComputerNations(nations);
  }

  // The nations' towns on the map, played by their cities for the ticks,
  // as whole frames or as their play alone; nation 0 is the player's seat.
  // Alone: nothing of the presentation is told, as when the simulation runs
  // by itself. The program starts again first unless the game is the first
  // since the test's start, as in a fresh program. A seat of 0..7 makes that
  // nation the local one, with the view on its start, as its machine of a
  // network game looks at it.
  Run Play(const char* map, const std::vector<int>& nations, int ticks, const std::string& logName,
           bool whole = false, bool alone = false, bool restart = true, int seat = -1) {
    Run run;
    SeatNations(map, nations, restart);
    if (alone) Notify = Notices{};
    if (seat >= 0) {
      LocalNation = seat;
      LayoutGameScreen();  // the view's size, for centring it
      CentreView(StartPos[seat].x, StartPos[seat].y);
      // The mouse rests in the view's middle: at an edge it would scroll it.
      mx = smapx + 16 * smaplx;
      my = smapy + 16 * smaply;
    }
    const std::string logPath = dir->File(logName);
    setenv("GAME_DIGEST_LOG", logPath.c_str(), 1);
    FirstFrame();
    for (int t = 0; t < ticks; t++) {
      if (whole)
        Frame();
      else
        PlayFrame();
      run.losses.Look();
      int shown = 0;
      for (int i = 0; i < kShotSlots; i++) shown += ShotUsed[i] && (Shots[i].Flags & Shot::Visible);
      run.inView.push_back(shown);
      run.ticksInView += shown > 0;
      for (int k : nations)
        for (const Crowd& q : Cities[k].Squads)
          if (q.Flags & Crowd::Active)
            for (uint16_t e : q.Enemies) run.met = run.met || e != kNoUnit;
      if (!run.resultTick && (MyUnitCount == 0 || OtherUnitCount == 0)) {
        run.resultTick = GameTickNo;
        run.defeat = MyUnitCount == 0;
      }
      if (t % 256 == 0) {
        int standing[8] = {}, moving[8] = {};
        for (int i = 0; i < MaxObj; i++)
          if (const Unit* u = UnitTable[i]; u && !u->Dead) (u->capBuilding ? standing : moving)[u->NNum & 7]++;
        for (int k = 0; k < 8; k++) {
          run.buildings[k] = std::max(run.buildings[k], standing[k]);
          run.units[k] = std::max(run.units[k], moving[k]);
        }
      }
    }
    unsetenv("GAME_DIGEST_LOG");
    GameTick();  // the log is let go
    if (alone) calls::ConnectPresentation();
    const std::vector<uint8_t> bytes = harness::ReadFile(logPath);
    run.log.assign(bytes.begin(), bytes.end());
    return run;
  }

  // The end of the game as nation 0's player sees it, kept for a look.
  void KeepPicture(const std::string& name) {
    LoadInterface();  // the banner's font, as the program's start loads it
    CentreView(StartPos[0].x, StartPos[0].y);
    FirstFrame();
    CopyToScreen();
    const std::filesystem::path out = std::filesystem::path(GAME_FAIL_PNG_DIR).parent_path() / "test-artifacts";
    std::filesystem::create_directories(out);
    EXPECT_TRUE(harness::WriteScreenPng((out / name).string()));
  }

  void PlayTwice(const char* map, std::initializer_list<int> nations, const std::string& picture) {
    const int ticks = Ticks();
    const Run first = Play(map, nations, ticks, "first.log");
    ASSERT_FALSE(HasFailure());
    KeepPicture(picture);
    for (int k : nations) {
      EXPECT_GE(first.buildings[k], 5) << "nation " << k << " built a town";
      EXPECT_GE(first.units[k], 20) << "nation " << k << " grew";
    }
    EXPECT_TRUE(first.met) << "armies met";
    EXPECT_GT(first.losses.Total(), 50) << "units died";
    EXPECT_NE(first.resultTick, 0) << "the game came to a result";
    EXPECT_TRUE(first.defeat) << "nation 0, on whose town every squad marches, lost";
    EXPECT_EQ(plat::AssertCount(), 0);
    EXPECT_TRUE(plat::MessageBoxLog().empty());
    EXPECT_EQ(std::count(first.log.begin(), first.log.end(), '\n'), ticks) << "one line a tick";

    const Run again = Play(map, nations, ticks, "again.log");
    EXPECT_TRUE(again.log == first.log) << "the digest logs differ";
    EXPECT_EQ(again.resultTick, first.resultTick);
  }
};

TEST_F(LongGame, TwoComputerNationsOnTheCoastMap) { PlayTwice("coast128.kv", {0, 1}, "long_game_2.png"); }

TEST_F(LongGame, EightComputerNationsOnTheWideMap) {
  PlayTwice("wide254.kv", {0, 1, 2, 3, 4, 5, 6, 7}, "long_game_8.png");
}

// The long plays leave the pictures out; the game they play is the one the
// whole frames play.
TEST_F(LongGame, APlayWithoutPicturesIsTheFramesPlay) {
  const Run whole = Play("coast128.kv", {0, 1}, 3000, "whole.log", true);
  const Run play = Play("coast128.kv", {0, 1}, 3000, "play.log");
  EXPECT_GT(whole.losses.Total(), 0) << "there was fighting, shots in the air";
  EXPECT_TRUE(play.log == whole.log) << "the digest logs differ";
}

// The tick on which two digest logs first differ, counted from 1.
long FirstDifference(const std::string& a, const std::string& b) {
  size_t same = 0;
  while (same < a.size() && same < b.size() && a[same] == b[same]) same++;
  return std::count(a.begin(), a.begin() + static_cast<long>(same), '\n') + 1;
}

// The simulation alone (tests/sim/sim_game.cpp: the simulation's library
// and the headless platform, no interface, drawing or window linked) plays
// the game that the whole program plays with its screen, tick for tick,
// each from a fresh start. The program is the seat of the nation at whose
// town the armies meet, its view there, so that shots fly through it; the
// simulation alone has no view.
class SimulationAlone : public LongGame {
 protected:
  void PlaysAsTheWholeProgram(const char* map, const std::vector<int>& nations, int ticks, int seat) {
    const Run whole = Play(map, nations, ticks, "whole.log", true, false, false, seat);
    if (HasFatalFailure()) return;
    EXPECT_GT(whole.ticksInView, 0) << "shots flew through the view";
    std::vector<std::string> argv = {SIM_GAME, map, std::to_string(ticks)};
    for (int k : nations) argv.push_back(std::to_string(k));
    std::string out;
    ASSERT_EQ(harness::RunProcess(argv, {"GAME_DIGEST_LOG=" + dir->File("alone.log"), "ASAN_OPTIONS=detect_leaks=0"},
                                  dir->path(), &out, 600),
              0)
        << out;
    const std::vector<uint8_t> bytes = harness::ReadFile(dir->File("alone.log"));
    const std::string alone(bytes.begin(), bytes.end());
    EXPECT_EQ(std::count(alone.begin(), alone.end(), '\n'), ticks);
    EXPECT_TRUE(alone == whole.log) << "the digest logs differ from tick " << FirstDifference(alone, whole.log);
  }
};

// Every map of the kit, two nations whose armies meet, with shots in the air.
TEST_F(SimulationAlone, TwoNationsOnThePlainsMap) { PlaysAsTheWholeProgram("plains96.kv", {0, 1}, 3000, 0); }

TEST_F(SimulationAlone, TwoNationsOnTheCoastMap) { PlaysAsTheWholeProgram("coast128.kv", {0, 1}, 3000, 1); }

TEST_F(SimulationAlone, TwoNationsOnTheWildsMap) { PlaysAsTheWholeProgram("wilds64.kv", {0, 1}, 3000, 0); }

TEST_F(SimulationAlone, EightNationsOnTheWideMap) {
  PlaysAsTheWholeProgram("wide254.kv", {0, 1, 2, 3, 4, 5, 6, 7}, 2500, 0);
}

// Each machine of a network game is its own player's seat and looks at its
// town: the shots each view draws are its own, the game is one.
TEST_F(LongGame, TheGameIsTheSameWhereverThePlayerLooks) {
  const Run here = Play("plains96.kv", {0, 1}, 2000, "here.log", true, false, true, 0);
  const Run there = Play("plains96.kv", {0, 1}, 2000, "there.log", true, false, true, 1);
  EXPECT_GT(here.ticksInView, 0) << "shots flew through the first view";
  EXPECT_GT(there.ticksInView, 0) << "shots flew through the second view";
  EXPECT_NE(here.inView, there.inView) << "the views showed different shots";
  EXPECT_TRUE(here.log == there.log) << "the digest logs differ from tick " << FirstDifference(here.log, there.log);
}

// What the simulation tells the player (sounds, warnings, the pumps of its
// waits, the lobby, the view's switches) feeds nothing back into the game.
TEST_F(LongGame, TheGameIsTheSameWithNothingOfThePresentationTold) {
  const Run told = Play("coast128.kv", {0, 1}, 3000, "told.log");
  const Run alone = Play("coast128.kv", {0, 1}, 3000, "alone.log", false, true);
  EXPECT_GT(told.losses.Total(), 0) << "there was fighting, with its sounds";
  EXPECT_EQ(std::count(alone.log.begin(), alone.log.end(), '\n'), 3000);
  EXPECT_TRUE(alone.log == told.log) << "the digest logs differ";
}

// Two computer nations on each map of the kit come to a result, one of
// them losing everything, the smallest map too. Measured: wilds64 5313,
// plains96 4001, coast128 6241, wide254 4849; the bound leaves about twice
// the most.
TEST_F(LongGame, TwoComputerNationsComeToAResultOnEveryKitMap) {
  for (const char* map : {"wilds64.kv", "plains96.kv", "coast128.kv", "wide254.kv"}) {
    SCOPED_TRACE(map);
    SeatNations(map, {0, 1});
    FirstFrame();
    bool result = false;
    while (!result && GameTickNo < 12000) {
      PlayFrame();
      result = MyUnitCount == 0 || OtherUnitCount == 0;
    }
    EXPECT_TRUE(result) << "no result by tick " << GameTickNo;
  }
  EXPECT_EQ(plat::AssertCount(), 0);
}

}  // namespace
