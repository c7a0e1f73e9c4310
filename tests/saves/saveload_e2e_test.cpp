// Saving and loading through the whole program by clicks: a single game
// saved from the game menu, left, and loaded again from the main menu; and
// a load in the running game loop, of a map of another size.
// Every modal loop runs on scripted input and the virtual clock; a bound on
// the pumps ends the program (as a window closed from outside would) if a
// loop waits for input that never comes, so a fault fails rather than hangs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/cmdbuf.h"
#include "commands/selection.h"
#include "engine/random.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "saves/loadsave.h"
#include "tests/harness/harness.h"
#include "tests/harness/menu_clicks.h"
#include "tests/harness/play_fixture.h"
#include "tests/harness/save_bytes.h"
#include "ui/loops.h"
#include "ui/widgets.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/unit.h"

namespace {

using namespace menu_clicks;
using namespace plat::headless;

// Several times the pumps the flow needs (a game frame takes about 50, a
// dialog's pass one).
constexpr uint64_t kPumpBound = 20000;

// The main menu's load dialog, relative to its origin on 1024 x 768.
Point MainLoadAt(int x, int y) { return {((kW - 352) >> 1) + x, kH - 432 + y}; }
Point MainLoadRow(int row) { return MainLoadAt(60 + 30, 100 + 27 * row + 10); }
Point MainLoadOk() { return MainLoadAt(10 + 20, 315 + 10); }

void Key(int vk) { ScriptStep({KeyDown(vk)}); }
void RightClick(Point p) { ScriptStep({MouseMove(p.x, p.y), RightDown(p.x, p.y), RightUp(p.x, p.y)}); }

// What the saved fields of the units say, slot by slot.
struct UnitRow {
  int oid, nation, x, y, life, serial;
  bool ordered;
  bool operator==(const UnitRow&) const = default;
};
std::vector<UnitRow> Units() {
  std::vector<UnitRow> out;
  for (int i = 0; i < MaxObj; i++)
    if (const Unit* u = UnitTable[i])
      out.push_back({i, u->NNum, u->x, u->y, u->Life, u->Serial, u->LocalOrder != kNoOrder});
  return out;
}
// The first unit of nation 0; null for none.
const Unit* OwnUnit() {
  for (int i = 0; i < MaxObj; i++)
    if (UnitTable[i] && UnitTable[i]->NNum == 0) return UnitTable[i];
  return nullptr;
}
// The middle of a cell in the full view.
Point OnScreen(int x, int y) { return {smapx + 32 * (x - mapx) + 16, smapy + 32 * (y - mapy) + 16}; }

using savebytes::AsLoaded;
// Whether some nation's city had a project under way.
bool ProjectUnderWay(const std::vector<uint8_t>& b) { return AsLoaded(b) != b; }

// The present game: the bytes it would save, and some of its fields.
struct Snapshot {
  bool taken = false;
  std::vector<uint8_t> bytes;  // what the present game would save
  std::vector<UnitRow> units;
  int32_t stocks[8][kResKinds] = {};
  int randIndex = -1, local = -1;
};
Snapshot Take(const char* name, int32_t key) {
  Snapshot s;
  s.taken = true;
  EXPECT_TRUE(SaveBytes(name, key, s.bytes));
  s.units = Units();
  std::memcpy(s.stocks, ResStock, sizeof s.stocks);
  s.randIndex = RandIndex;
  s.local = LocalNation;
  return s;
}

class SaveLoadProgramTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    for (const std::string& f : plat::ListFiles("*.sav")) plat::RemoveFile(f.c_str());
    // As the program starts.
    SaveName[0] = 0;
    GameTickNo = 0;
  }
  void TearDown() override {
    SetPumpHook(nullptr);
    harness::GameTest::TearDown();
  }
  // Ends the program if the flow has stalled: the sticky quit cancels every
  // dialog and leaves every loop.
  void Bound() {
    if (PumpCount() > kPumpBound && !stalled) {
      stalled = true;
      plat::RequestQuit();
    }
  }
  // A single game on plains96 against one computer nation.
  static void StartGameByClicks() {
    Click(MainMenuItem(241));
    for (int n = 2; n < 8; n++) Click(OpponentTick(n));
    Click(MapRow(1));
    Click(SetupOk());
  }
  bool stalled = false;
};

TEST_F(SaveLoadProgramTest, AGameSavedFromTheGameMenuLoadsFromTheMainMenuAsItWasSaved) {
  StartGameByClicks();
  enum Phase { Playing, Ordering, Walking, Saving, Leaving, Loading, Loaded, Exiting, Done } phase = Playing;
  // F12 asks for the game menu; its clicks are given once its loop runs
  // (it starts with no choice), one step per pass of the dialogs.
  bool asked = false;
  auto openGameMenu = [&] {
    asked = false;
    MenuChoice = 0;
    Key(plat::VK_F12);
  };
  auto whenMenuRuns = [&](auto steps) {
    if (!asked && MenuRequest && MenuChoice == ChoiceNone) {
      asked = true;
      steps();
    }
    return asked;
  };
  Snapshot saved, loaded;
  std::string title;
  int32_t key = 0;
  int savedTick = -1, loadedTick = 0;
  Point start{};
  SetPumpHook([&] {
    Bound();
    switch (phase) {
      case Playing: {
        // Some ticks in: the player's worker is chosen and sent off...
        const Unit* u = OwnUnit();
        if (GameTickNo < 20 || !u) return;
        start = {u->x, u->y};
        Click(OnScreen(u->x, u->y));
        phase = Ordering;
        return;
      }
      case Ordering:
        if (SelCount[0] != 1 || StepsLeft() != 0) return;
        RightClick(OnScreen(start.x + 5, start.y + 3));
        phase = Walking;
        return;
      case Walking: {
        // ...and on its way, the game menu's "СОХРАНИТЬ ИГРУ", the name "AB"
        // and OK.
        const Unit* u = OwnUnit();
        if (!u || (u->x == start.x && u->y == start.y) || u->LocalOrder == kNoOrder) return;
        openGameMenu();
        phase = Saving;
        return;
      }
      case Saving:
        whenMenuRuns([] {
          Click(InGameItem(70));
          Idle();
          Click(InGame(60 + 20, 75 + 10));
          Key('A');
          Key('B');
          Click(InGameButton(10, 315));
        });
        // The save command runs at the end of the next frame; the first
        // pump after it sees the file and the game it was made from.
        if (!plat::FileExists("save0.sav")) return;
        EXPECT_TRUE(ReadSaveHeader("save0.sav", key, title));
        savedTick = GameTickNo;
        saved = Take(title.c_str(), key);
        // The name typed; only a load may bring it back from here.
        EXPECT_STREQ(SaveName, "AB");
        SaveName[0] = 0;
        openGameMenu();
        phase = Leaving;
        return;
      case Leaving:
        // Out of the game, then the main menu's "Загрузить игру", the
        // list's one save and OK.
        if (whenMenuRuns([] {
              Click(InGameItem(30));
              Idle();
              Click(MainMenuItem(247));
              Idle();
              Click(MainLoadRow(0));
              Click(MainLoadOk());
            }))
          phase = Loading;
        return;
      case Loading:
        // The first pump after the load: nothing has run on it yet.
        if (SaveName[0] == 0) return;
        loaded = Take(title.c_str(), key);
        loadedTick = GameTickNo;
        phase = Loaded;
        return;
      case Loaded:
        // The game loop runs on the loaded game; leave it and the program.
        if (GameTickNo < loadedTick + 5) return;
        openGameMenu();
        phase = Exiting;
        return;
      case Exiting:
        if (whenMenuRuns([] {
              Click(InGameItem(30));
              Idle();
              Click(MainMenuItem(255));
            }))
          phase = Done;
        return;
      case Done: return;
    }
  });
  ASSERT_EQ(WinMain(nullptr, nullptr, "", 1), 1);
  SetPumpHook(nullptr);
  EXPECT_FALSE(stalled) << "the flow stalled; last phase " << phase;
  EXPECT_EQ(StepsLeft(), 0u);

  // The file the dialog's command wrote, listed under the typed title.
  ASSERT_TRUE(saved.taken) << "nothing was saved";
  EXPECT_EQ(title, "AB");
  EXPECT_GT(savedTick, 20);
  EXPECT_EQ(harness::ReadFile("save0.sav"), saved.bytes) << "the file holds the game as it stood";
  ASSERT_TRUE(loaded.taken) << "nothing was loaded";
  EXPECT_STREQ(SaveName, "AB") << "the load names the game it loaded";
  // The loaded game is the saved one in every stored field, but for the
  // computer opponent's project.
  EXPECT_TRUE(ProjectUnderWay(saved.bytes)) << "the opponent was building at the save";
  EXPECT_EQ(loaded.bytes, AsLoaded(saved.bytes));
  EXPECT_EQ(loaded.units, saved.units);
  // Both nations' units, the player's worker walking under its order.
  EXPECT_GE(saved.units.size(), 2u);
  bool walking = false;
  for (const UnitRow& u : saved.units) walking |= u.nation == 0 && u.ordered && (u.x != start.x || u.y != start.y);
  EXPECT_TRUE(walking);
  EXPECT_EQ(std::memcmp(loaded.stocks, saved.stocks, sizeof saved.stocks), 0);
  EXPECT_EQ(loaded.randIndex, saved.randIndex);
  EXPECT_EQ(loaded.local, 0);
}

TEST_F(SaveLoadProgramTest, ARefusedSaveFromTheMainMenuIsReportedAndTheMenuShowsAgain) {
  // A header the list takes, then bytes no section reads.
  std::vector<uint8_t> broken = {'8', 'Q', 'J', 'H', SaveVersion, 0, 0, 0, 7, 0, 0, 0, 1, 0, 7};
  for (char c : std::string("Broken")) broken.push_back(static_cast<uint8_t>(c));
  broken.push_back(0);
  broken.resize(broken.size() + 64, 0xEE);
  harness::WriteFile("a.sav", broken);
  Click(MainMenuItem(247));
  Click(MainLoadRow(0));
  Click(MainLoadOk());
  // The main menu again: its exit ends the program.
  Click(MainMenuItem(255));
  bool played = false;
  SetPumpHook([&] {
    Bound();
    if (GameTickNo > 0) played = true;
  });
  plat::ClearMessageBoxLog();
  ASSERT_EQ(WinMain(nullptr, nullptr, "", 1), 1);
  SetPumpHook(nullptr);
  EXPECT_FALSE(stalled);
  EXPECT_EQ(StepsLeft(), 0u);
  ASSERT_EQ(plat::MessageBoxLog().size(), 1u);
  EXPECT_EQ(plat::MessageBoxLog()[0].caption, "Loading failed...");
  EXPECT_FALSE(played) << "no game loop ran";
}

// ---- A load in the game loop ----

class InGameLoad : public play::PlayTest {
 protected:
  void TearDown() override {
    SetPumpHook(nullptr);
    PlayTest::TearDown();
  }
};

// A load by command in a running game (the game menu's, or a peer's in a
// network game) of a game on a map of another size lays the minimap out for
// the new map: its place, the region the partial redraws copy to the
// screen, and its click area; the whole screen is drawn again.
TEST_F(InGameLoad, TheMinimapFollowsALoadedMapOfAnotherSize) {
  const struct {
    const char *saved, *playing;
    Point offMap;  // in the minimap's click area at its old place, not at its new
  } cases[] = {
      {"wide254.kv", "plains96.kv", {170, 60}},
      {"plains96.kv", "wide254.kv", {30, 30}},
  };
  // A game on the map, the view on it whatever the last case did to it.
  auto start = [this](const char* map) {
    StartGame(map);
    mapx = mapy = 1;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    start(c.saved);
    const int side = msx;
    ASSERT_TRUE(SaveGame("other.sav", "other", 7));
    start(c.playing);
    enum { Playing, Loading, Loaded, Clicked, Done } phase = Playing;
    int viewX = 0, viewY = 0;
    const uint64_t pumps = PumpCount();
    SetPumpHook([&] {
      if (PumpCount() > pumps + kPumpBound) QuitLoop = 1;  // stalled
      switch (phase) {
        case Playing:
          if (GameTickNo < 3) return;
          EXPECT_TRUE(CmdLoadGame(static_cast<uint8_t>(LocalNation), 7, "other"));
          phase = Loading;
          return;
        case Loading:
          if (msx == side) phase = Loaded;
          return;
        case Loaded:
          // Some partial redraws after the load, then a click.
          if (GameTickNo < 4) return;
          viewX = mapx, viewY = mapy;
          ScriptStep({MouseMove(c.offMap.x, c.offMap.y), LeftDown(c.offMap.x, c.offMap.y),
                      LeftUp(c.offMap.x, c.offMap.y)});
          phase = Clicked;
          return;
        case Clicked:
          if (GameTickNo < 8) return;
          QuitLoop = 1;
          phase = Done;
          return;
        case Done: return;
      }
    });
    GameLoop();
    SetPumpHook(nullptr);
    ASSERT_EQ(phase, Done) << "stalled at tick " << GameTickNo;
    const int mini = (160 - side / 2) / 2;
    EXPECT_EQ(minix, mini);
    EXPECT_EQ(miniy, mini);
    ASSERT_NE(MiniMapRegion, nullptr);
    EXPECT_EQ((std::vector<int>{MiniMapRegion->WidgetX, MiniMapRegion->WidgetY, MiniMapRegion->EndX,
                                MiniMapRegion->EndY}),
              (std::vector<int>{mini, mini, mini + side / 2, mini + side / 2}));
    EXPECT_EQ(mapx, viewX) << "the click in the view was no minimap click";
    EXPECT_EQ(mapy, viewY);
    // The minimap's box on the screen is the one drawn.
    const std::vector<uint8_t> screen = plat::DisplaySnapshot();
    ASSERT_GE(screen.size(), static_cast<size_t>(ModeWidth) * 160);
    int differ = 0;
    for (int y = 0; y < 160; y++)
      for (int x = 0; x < 160; x++) differ += screen[static_cast<size_t>(y) * ModeWidth + x] != Px(x, y);
    EXPECT_EQ(differ, 0);
  }
}

}  // namespace
