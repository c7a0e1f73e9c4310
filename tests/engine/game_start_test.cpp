// The game's starts, which the menus, the start handshake and the test
// start call: this machine's part of a start (the screen laid out once the
// map is read, the view on the local nation's start cell) is called at its
// place, and each start gives the same game with it as without it.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "commands/lockstep.h"
#include "commands/session.h"
#include "commands/startpos.h"
#include "engine/digest.h"
#include "engine/game_start.h"
#include "engine/random.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "platform/platform.h"
#include "tests/harness/play_fixture.h"
#include "ui/loops.h"
#include "ui/mainmenu.h"
#include "units/nature.h"
#include "units/unit.h"

namespace {

// What the start told this machine, and what stood when it did.
struct Told {
  int mapReads = 0, mapReadWidth = 0, unitsAtMapRead = -1;
  std::vector<std::vector<int>> views;  // x, y, the local nation then
};
Told told;

int Units() {
  int n = 0;
  for (int i = 0; i < MaxObj; i++) n += UnitTable[i] != nullptr;
  return n;
}

// The presentation's own part, as the menus and the test start give it,
// with a note of every call.
const StartView kTold{[] {
                        told.mapReads++;
                        told.mapReadWidth = msx;
                        told.unitsAtMapRead = Units();
                        LayoutGameScreen();
                      },
                      [](int x, int y) {
                        told.views.push_back({x, y, LocalNation});
                        CentreView(x, y);
                      }};

struct Start {
  const char* name;
  std::function<void(const StartView&)> run;
  bool mapRead;     // the test start alone lays the screen out
  int local;        // the nation this machine plays afterwards; -1 no view
  bool randomCell;  // the view on the editor's random start cell
};

class GameStart : public play::PlayTest {
 protected:
  // The start in a freshly started program, with or without this machine's
  // part; the game's digest after it.
  uint64_t Play(const Start& s, bool withView) {
    plat::Init(plat::Backend::Headless);
    RandIndex = 0;
    StartProgram();
    told = Told{};
    s.run(withView ? kTold : StartView{});
    GameTickNo = 0;
    return StateDigest();
  }
};

TEST_F(GameStart, ThisMachinesPartIsCalledAtItsPlaceAndChangesNothingOfTheGame) {
  const Start starts[] = {
      {"single player",
       [](const StartView& v) {
         StartNation nations[8];
         nations[3] = {false, true};
         StartSingleGame("plains96.kv", nations, v);
       },
       false, 0, false},
      {"network",
       [](const StartView& v) {
         std::snprintf(MapName, sizeof MapName, "%s", "coast128.kv");
         NPlayers = 3;
         for (int n = 0; n < 8; n++) PlayerRaces[n] = n % 2;
         StartNetGame(2, v);
       },
       false, 2, false},
      {"new editor map",
       [](const StartView& v) {
         NPlayers = 1;
         NewEditorMap(0, v);
       },
       false, 0, true},
      {"editor map load", [](const StartView&) { LoadEditorMap("wilds64.kv"); }, false, -1, false},
      {"test start", [](const StartView& v) { ASSERT_TRUE(StartTestGame("wide254.kv", v)); }, true, 0, false},
  };
  for (const Start& s : starts) {
    SCOPED_TRACE(s.name);
    const uint64_t alone = Play(s, false);
    EXPECT_EQ(told.mapReads + told.views.size(), 0u);
    const uint64_t shown = Play(s, true);
    EXPECT_EQ(shown, alone) << "the game is the same with the view's part";
    EXPECT_EQ(LocalNation, s.local < 0 ? 0 : s.local);
    EXPECT_EQ(told.mapReads, s.mapRead ? 1 : 0);
    if (s.mapRead) {
      EXPECT_EQ(told.mapReadWidth, msx) << "laid out for the map read";
      EXPECT_EQ(told.unitsAtMapRead, 0) << "before the first unit";
    }
    if (s.local < 0) {
      EXPECT_TRUE(told.views.empty());
      continue;
    }
    ASSERT_EQ(told.views.size(), 1u);
    const int x = s.randomCell ? RandStartX[s.local] : StartPos[s.local].x;
    const int y = s.randomCell ? RandStartY[s.local] : StartPos[s.local].y;
    EXPECT_EQ(told.views[0], (std::vector<int>{x, y, s.local})) << "the local start cell, the local nation set";
    EXPECT_GE(mapx, 1);
    EXPECT_LE(mapx, x);
    EXPECT_GT(mapx + smaplx, x) << "the start cell in view";
    EXPECT_GT(mapy + smaply, y);
  }
}

}  // namespace
