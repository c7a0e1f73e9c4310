// Games set up from the main menu as a player sets one up, on each of the
// kit's maps against one computer opponent and against seven, the player
// doing nothing: the opponents raise their towns, harvest, train, march on
// the player (a lone opponent's squads go out too) and end the game with
// the player's defeat, whose banner the screen shows, within a bound of
// ticks.
//
// CI plays the short games; GAME_LONG=1 (tools/run-tests --long) all of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "ai/city.h"
#include "engine/font.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/mapfiles.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"
#include "tests/harness/menu_clicks.h"
#include "tools/datakit/types.h"
#include "ui/interface.h"
#include "ui/widget_kinds.h"
#include "units/nature.h"
#include "units/unit.h"

namespace {

using namespace menu_clicks;
using namespace datakit::types;

bool LongRun() {
  const char* v = std::getenv("GAME_LONG");
  return v && *v && std::string(v) != "0";
}

struct MenuGameCase {
  const char* name;
  int row;        // in the set-up's map list: coast128, plains96, wide254, wilds64
  int opponents;  // nations 1.. ticked
  int bound;      // ticks by which the player must have lost
  bool ci;        // short enough for every run
};

// Test lists name a case by its name.
void PrintTo(const MenuGameCase& c, std::ostream* os) { *os << c.name; }

// What the opponents did, as their cities and the screen show it.
struct Seen {
  int town[8] = {}, barracks[8] = {}, fighters[8] = {};  // the most finished at once
  bool delivered[8] = {};                                // a stock grew: a worker brought gold
  bool out[8][kCitySquads] = {};                         // the city's attack squads that went out
  int Marched(int k) const { return static_cast<int>(std::count(out[k], out[k] + kCitySquads, true)); }
  int32_t gold[8] = {};   // the stocks at the last look
  bool looked = false;
  int defeatTick = 0;    // when the player had no unit left; 0 never
  bool banner = false;   // the screen showed the defeat's banner
  int endTick = 0;
};

// Whether the screen shows the banner of a lost game where the map view
// draws it: the banner drawn once more over the screen's pixels changes
// none of them, while on a blank image it sets many.
bool ScreenShowsDefeat() {
  const char* text = "ВЫ ПРОИГРАЛИ !";
  const int cell = 1 << CellShift;
  const int x = smapx + smaplx * cell / 2 - GetTextWidth(text, &PassiveFont) / 2;
  const int y = smapy + smaply * cell / 2;
  const int w = plat::DisplayWidth(), h = plat::DisplayHeight();
  const int top = std::max(0, y - 8), bottom = std::min(h, y + 48);
  if (bottom <= top || w > ImagePitch || bottom > ImageRows) return false;
  const std::vector<uint8_t> screen = plat::DisplaySnapshot();
  const size_t rowBytes = static_cast<size_t>(w);
  std::vector<uint8_t> kept(static_cast<size_t>(bottom - top) * rowBytes);
  auto row = [&](int r) { return DrawBase + static_cast<size_t>(r) * ImagePitch; };
  for (int r = top; r < bottom; r++) std::memcpy(&kept[(r - top) * rowBytes], row(r), rowBytes);
  ResetClipWindow();
  // On a blank image first: the text has pixels to compare.
  for (int r = top; r < bottom; r++) std::memset(row(r), 0, rowBytes);
  DrawFontText(x, y, text, &PassiveFont);
  int inked = 0;
  for (int r = top; r < bottom; r++) inked += static_cast<int>(rowBytes - std::count(row(r), row(r) + rowBytes, 0));
  // Then over the screen.
  for (int r = top; r < bottom; r++) std::memcpy(row(r), &screen[r * rowBytes], rowBytes);
  DrawFontText(x, y, text, &PassiveFont);
  bool same = true;
  for (int r = top; r < bottom; r++) same = same && std::memcmp(row(r), &screen[r * rowBytes], rowBytes) == 0;
  for (int r = top; r < bottom; r++) std::memcpy(row(r), &kept[(r - top) * rowBytes], rowBytes);
  return inked > 100 && same;
}

class MenuGame : public harness::GameTest, public ::testing::WithParamInterface<MenuGameCase> {
 protected:
  // Sets the game up by clicks, plays it until the defeat has been on the
  // screen for a few ticks (and, against one opponent, its squad has gone
  // out), or the bound, and leaves the program.
  Seen Play(const MenuGameCase& c) {
    Click(MainMenuItem(241));
    for (int n = c.opponents + 1; n < 8; n++) Click(OpponentTick(n));  // all are ticked at first
    Click(MapRow(c.row));
    Click(SetupOk());
    Seen seen;
    bool done = false;
    plat::headless::SetPumpHook([&] {
      if (done || GameTickNo == 0) return;
      if (!seen.looked)
        for (int k = 1; k <= c.opponents; k++) seen.gold[k] = ResStock[k][kGold];
      seen.looked = true;
      bool marched = false;
      for (int k = 1; k <= c.opponents; k++) {
        const City& city = Cities[k];
        seen.town[k] = std::max<int>(seen.town[k], city.Finished[kTownCentre]);
        seen.barracks[k] = std::max<int>(seen.barracks[k], city.Finished[kBarracks]);
        seen.fighters[k] = std::max<int>(seen.fighters[k], city.Finished[kFootman] + city.Finished[kArcher]);
        seen.delivered[k] = seen.delivered[k] || ResStock[k][kGold] > seen.gold[k];
        seen.gold[k] = ResStock[k][kGold];
        for (int i = 0; i < kCitySquads; i++) seen.out[k][i] = seen.out[k][i] || (city.Squads[i].Flags & Crowd::Active);
        marched = marched || seen.Marched(k) > 0;
      }
      if (!seen.defeatTick && MyUnitCount == 0) seen.defeatTick = GameTickNo;
      // A few ticks on, frames with the banner have reached the screen.
      if (seen.defeatTick && !seen.banner && GameTickNo >= seen.defeatTick + 4) seen.banner = ScreenShowsDefeat();
      if ((seen.banner && (marched || c.opponents > 1)) || GameTickNo >= c.bound) {
        done = true;
        seen.endTick = GameTickNo;
        plat::RequestQuit();
      }
    });
    WinMain(nullptr, nullptr, "", 1);
    plat::headless::SetPumpHook(nullptr);
    return seen;
  }
};

TEST_P(MenuGame, TheOpponentsDefeatAnIdlePlayer) {
  const MenuGameCase& c = GetParam();
  if (!c.ci && !LongRun()) GTEST_SKIP() << "a long game: GAME_LONG=1 plays it";
  const Seen seen = Play(c);
  ASSERT_NE(seen.endTick, 0) << "the game did not start";
  int squads = 0;
  for (int k = 1; k <= c.opponents; k++) {
    SCOPED_TRACE("nation " + std::to_string(k));
    EXPECT_EQ(seen.town[k], 1) << "a town centre raised from the first worker";
    EXPECT_GE(seen.barracks[k], 1);
    EXPECT_TRUE(seen.delivered[k]) << "gold brought in";
    EXPECT_GT(seen.fighters[k], 0) << "fighters trained";
    std::printf("nation %d: fighters %d, squads %d, gold %d\n", k, seen.fighters[k], seen.Marched(k), seen.gold[k]);
    squads += seen.Marched(k);
  }
  // A lone opponent reaches its standing army and sends a squad out. Seven
  // share the gold of a map, and on the smaller maps their towns stay too
  // small for their guards to split; their raiders and guards still march
  // on the player.
  if (c.opponents == 1) EXPECT_GT(squads, 0) << "a squad sent out, by tick " << seen.endTick;
  EXPECT_NE(seen.defeatTick, 0) << "the player still stands at tick " << seen.endTick;
  EXPECT_TRUE(seen.banner) << "the defeat's banner on the screen";
  EXPECT_LE(seen.endTick, c.bound);
  std::printf("%s: defeat at tick %d, ended at tick %d\n", c.name, seen.defeatTick, seen.endTick);
}

// Measured under the sanitizers, the tick of the defeat and of the end
// (against one opponent its first squad comes later): plains96 3585, 5561
// against one and 3377, 3381 against seven; coast128 3905, 5289 and 3505,
// 3509; wide254 2833, 5065 and 2721, 2725; wilds64 2961, 4121 against one
// (seven share so small a map that some raise no town). The bound leaves
// twice the most.
// Each game took 15 to 30 s on a busy machine (a failing one plays to the
// bound, about twice that); the eight towns of the wide map cost the most
// per tick, so that game waits for GAME_LONG.
INSTANTIATE_TEST_SUITE_P(Maps, MenuGame,
                         ::testing::Values(MenuGameCase{"Plains96One", 1, 1, 12000, true},
                                           MenuGameCase{"Plains96Seven", 1, 7, 12000, true},
                                           MenuGameCase{"Coast128One", 0, 1, 12000, true},
                                           MenuGameCase{"Coast128Seven", 0, 7, 12000, true},
                                           MenuGameCase{"Wide254One", 2, 1, 12000, true},
                                           MenuGameCase{"Wide254Seven", 2, 7, 12000, false},
                                           MenuGameCase{"Wilds64One", 3, 1, 12000, true}),
                         [](const ::testing::TestParamInfo<MenuGameCase>& p) { return std::string(p.param.name); });

// A game that GAME_TEST_MAP starts at once: the computer's nations 4 to 7
// start their cities where their units stand, raise their town centres
// from their lone workers and bring gold in; the others stay the player's.
class TestMapGame : public harness::GameTest {
 protected:
  void TearDown() override {
    unsetenv("GAME_TEST_MAP");
    harness::GameTest::TearDown();
  }
};

TEST_F(TestMapGame, TheComputersNationsBuildFromTheirStartCells) {
  setenv("GAME_TEST_MAP", "plains96.kv", 1);
  constexpr int kTicks = 3000;
  int town[8] = {}, gold[8] = {};
  bool delivered[8] = {}, ended = false;
  plat::headless::SetPumpHook([&] {
    if (ended || GameTickNo == 0) return;
    for (int k = 0; k < 8; k++) {
      town[k] = std::max<int>(town[k], Cities[k].Finished[kTownCentre]);
      delivered[k] = delivered[k] || (gold[k] && ResStock[k][kGold] > gold[k]);
      gold[k] = ResStock[k][kGold];
    }
    if (GameTickNo >= kTicks) {
      ended = true;
      plat::RequestQuit();
    }
  });
  WinMain(nullptr, nullptr, "", 1);
  plat::headless::SetPumpHook(nullptr);
  ASSERT_TRUE(ended) << "the game stopped at tick " << GameTickNo;
  for (int k = 0; k < 8; k++) {
    SCOPED_TRACE("nation " + std::to_string(k));
    EXPECT_EQ(Cities[k].StartX, StartPos[k].x + 4);
    EXPECT_EQ(Cities[k].StartY, StartPos[k].y + 4);
    EXPECT_EQ((Cities[k].FlagsA & kCityComputer) != 0, k >= 4);
    EXPECT_EQ(town[k], k >= 4 ? 1 : 0) << "a town centre raised by the computer";
    EXPECT_EQ(delivered[k], k >= 4) << "gold brought in";
  }
}

}  // namespace
