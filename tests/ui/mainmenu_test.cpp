// The main menu and the single-player set-up driven by clicks through the
// whole program, the random start cells and the view's centring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness/call_trace.h"
#include "ai/city.h"
#include "commands/session.h"
#include "commands/startpos.h"
#include "engine/digest.h"
#include "engine/random.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"
#include "tests/harness/menu_clicks.h"
#include "tools/datakit/types.h"
#include "ui/loops.h"
#include "ui/mainmenu.h"
#include "ui/widgets.h"
#include "units/antibug.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/unit.h"

namespace {

using namespace menu_clicks;
using namespace datakit::types;

class MenuProgramTest : public harness::GameTest {
 protected:
  void TearDown() override {
    calls::Hook = nullptr;
    calls::Answers.clear();
    harness::GameTest::TearDown();
  }
  static int Count(const std::string& e) {
    return static_cast<int>(std::count(calls::Trace.begin(), calls::Trace.end(), e));
  }
  // The nation of the unit on a cell; -1 for none.
  static int NationOn(int x, int y) {
    const uint16_t oid = UnitMap[y * kMapSide + x];
    if (oid == 0xFFFF || !UnitTable[oid]) return -1;
    return UnitTable[oid]->NNum;
  }
  // Whether the area is in the registry of the consistency checks, which
  // every game start empties before its nations register their tables.
  static bool Guarded(const void* area) {
    for (int i = 0; i < GuardCount; i++)
      if (GuardAreas[i].area == area) return true;
    return false;
  }
  std::string Settings() {
    const std::vector<uint8_t> bytes = harness::ReadFile(dir->File("mode.dat"));
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(MenuProgramTest, ASingleGameSetUpByClicksStartsAndTheCloseEndsTheProgram) {
  Click(MainMenuItem(241));
  Click(NationButton(0));  // "ОРКИ" becomes "ЛЮДИ"
  for (int n = 2; n < 8; n++) Click(OpponentTick(n));
  Click(MapRow(2));  // coast128, plains96, wide254
  Click(SetupOk());
  struct Seen {
    bool checked = false;
    std::string files[8];
    uint8_t masks[8] = {};
    int onStart[8] = {};
    uint8_t cityFlags[8] = {};
    int msx = 0, mapx = 0, mapy = 0, local = -1;
    uint8_t editor = 1;
    bool guarded = true;
  } seen;
  // A guarded area of an earlier game: the game's start clears it.
  static int32_t guarded = 0;
  GuardMemory(&guarded, 4);
  int frames = 0;
  bool leaving = false;
  harness::TracePumps();
  calls::Hook = [&](const std::string& e) {
    if (e == "PumpMessages") harness::MarkFrameEnds();  // the game's start clears the spells
    if (e != "SpellStep") return;
    if (++frames == 1) {
      seen.checked = true;
      for (int n = 0; n < 8; n++) {
        seen.files[n] = Nations[n].FileName;
        seen.masks[n] = Nations[n].NatMask;
        seen.onStart[n] = NationOn(StartPos[n].x, StartPos[n].y);
        seen.cityFlags[n] = Cities[n].FlagsA;
      }
      seen.msx = msx;
      seen.mapx = mapx;
      seen.mapy = mapy;
      seen.local = LocalNation;
      seen.editor = EditorMode;
      seen.guarded = Guarded(&guarded);
    }
    // F12 after the second frame; the game menu opens after the frame
    // whose tick took it: leave the game, then the menu's "ВЫХОД".
    if (frames == 2) plat::headless::ScriptStep({plat::headless::KeyDown(plat::VK_F12)});
    if (MenuRequest && !leaving) {
      leaving = true;
      Idle();
      Click(InGameItem(30));
      Click(MainMenuItem(255));
    }
  };
  calls::StartRecording();
  ASSERT_EQ(WinMain(nullptr, nullptr, "", 1), 1);
  ASSERT_TRUE(seen.checked) << "no game ran";
  EXPECT_EQ(plat::headless::StepsLeft(), 0u);
  EXPECT_EQ(seen.msx, 254);
  EXPECT_EQ(seen.local, 0);
  EXPECT_EQ(seen.editor, 0);
  EXPECT_EQ(seen.files[0], "PEOPLES.nds");
  for (int n = 1; n < 8; n++) EXPECT_EQ(seen.files[n], "orcs.nds") << n;
  EXPECT_EQ(seen.masks[0], 1);
  for (int n = 1; n < 8; n++) EXPECT_EQ(seen.masks[n], 254) << n;
  // Nations 0 and 1 play, with their first unit on their start cell; the
  // unticked ones are loaded but have no unit and no computer player.
  for (int n = 0; n < 8; n++) EXPECT_EQ(seen.onStart[n], n < 2 ? n : -1) << n;
  for (int n = 0; n < 8; n++) EXPECT_EQ(seen.cityFlags[n] & 2, n == 1 ? 2 : 0) << n;
  EXPECT_FALSE(seen.guarded) << "the game state was cleared at the start";
  for (int n = 0; n < 8; n++) {
    EXPECT_EQ(Cities[n].StartX, StartPos[n].x + 4) << n;
    EXPECT_EQ(Cities[n].StartY, StartPos[n].y + 4) << n;
    EXPECT_EQ(Cities[n].NationNo, n);
  }
  // The view on nation 0's start, inside the map.
  EXPECT_GE(seen.mapx, 1);
  EXPECT_GE(seen.mapy, 1);
  EXPECT_LE(seen.mapx, StartPos[0].x);
  EXPECT_LE(seen.mapy, StartPos[0].y);
  EXPECT_TRUE(leaving);
  EXPECT_FALSE(plat::DisplayIsOpen());
  EXPECT_EQ(Settings(), "1024 768 0 0 0 0 50");
}

TEST_F(MenuProgramTest, TheMenuAlternatesWithTheGameAndTheEditorUntilItsExit) {
  // Cancelled set-up, a single game left through the game menu, the map
  // editor left through its menu, then the exit.
  Click(MainMenuItem(241));
  Click(SetupCancel());
  Click(MainMenuItem(241));
  Click(SetupOk());
  std::vector<std::string> flow;
  bool editorState = false;
  // Each start clears the game state: a guarded area registered before it
  // is gone in the game and in the editor.
  static int32_t guarded = 0;
  GuardMemory(&guarded, 4);
  bool guardedInGame = true, guardedInEditor = true;
  harness::TracePumps();
  calls::Hook = [&](const std::string& e) {
    if (e == "PumpMessages") harness::MarkFrameEnds();
    // The tick's unit pass comes after its keys: as if F12 was pressed.
    if (e == "GameTick" && !MenuRequest) {
      MenuRequest = 1;
      MenuRequestKind = 1;
    }
    if (e != "SpellStep" || !MenuRequest) return;
    // The menu opens after this frame: leave the game for the editor, the
    // editor for the exit.
    flow.push_back(EditorMode ? "EditorMenu in the editor" : "GameMenu");
    if (EditorMode) {
      // A blank map with nation 0 alone on its random start.
      editorState = msx == 240 && msy == 240 && RandStartX[0] != -1 && RandStartX[1] == -1 &&
                    NationOn(RandStartX[0], RandStartY[0]) == 0 && NPlayers == 1;
      guardedInEditor = Guarded(&guarded);
    } else {
      guardedInGame = Guarded(&guarded);
      GuardMemory(&guarded, 4);
    }
    Idle();
    Click(InGameItem(30));
    Click(MainMenuItem(EditorMode ? 255 : 252));
  };
  harness::MarkTicks();
  calls::StartRecording();
  ASSERT_EQ(WinMain(nullptr, nullptr, "", 1), 1);
  EXPECT_EQ(flow, (std::vector<std::string>{"GameMenu", "EditorMenu in the editor"}));
  EXPECT_TRUE(editorState);
  EXPECT_FALSE(guardedInGame);
  EXPECT_FALSE(guardedInEditor);
  EXPECT_EQ(Settings(), "1024 768 0 0 0 0 50");
}

// A computer opponent set up from the menu starts as the player does, with
// one worker on its start cell: on every map of the list its plan raises a
// town centre first and the town grows from there.
class MenuOpponentTest : public MenuProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(MenuOpponentTest, RaisesItsTownFromItsOneWorker) {
  Click(MainMenuItem(241));
  for (int n = 2; n < 8; n++) Click(OpponentTick(n));
  Click(MapRow(GetParam()));
  Click(SetupOk());
  constexpr int kTicks = 3000;
  int start[kTypeCount] = {}, end[kTypeCount] = {};
  bool started = false, ended = false;
  // The city's census: units and buildings whose making is complete.
  auto census = [](int (&types)[kTypeCount]) {
    for (int t = 0; t < kTypeCount; t++) types[t] = Cities[1].Finished[t];
  };
  plat::headless::SetPumpHook([&] {
    if (!started && GameTickNo > 0) {
      started = true;
      census(start);
    }
    if (started && !ended && GameTickNo >= kTicks) {
      ended = true;
      census(end);
      plat::RequestQuit();
    }
  });
  WinMain(nullptr, nullptr, "", 1);
  plat::headless::SetPumpHook(nullptr);
  ASSERT_TRUE(ended) << "the game stopped at tick " << GameTickNo;
  EXPECT_EQ(start[kWorker], 1);
  EXPECT_EQ(start[kTownCentre], 0);
  // With gold to spare the plan improves the centre to a keep early.
  EXPECT_EQ(end[kTownCentre] + end[kKeep] + end[kCastle], 1) << "the centre was raised";
  EXPECT_GT(end[kWorker], 1) << "the centre trained workers";
  EXPECT_GE(end[kFarm], 1);
  EXPECT_GE(end[kBarracks], 1) << "the plan went on";
  EXPECT_GT(end[kFootman], 0);
}

// The list's rows.
const char* const kListedMaps[] = {"Coast128", "Plains96", "Wide254", "Wilds64"};
INSTANTIATE_TEST_SUITE_P(Maps, MenuOpponentTest, ::testing::Values(0, 1, 2, 3), [](const ::testing::TestParamInfo<int>& p) {
  return std::string(kListedMaps[p.param]);
});

TEST_F(MenuProgramTest, WithoutMapFilesOkStartsNothing) {
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().extension() == ".kv") std::filesystem::remove(entry.path());
  Click(MainMenuItem(241));
  Click(SetupOk());
  Click(SetupCancel());
  Click(MainMenuItem(255));
  static int32_t guarded = 0;
  GuardMemory(&guarded, 4);
  calls::StartRecording();
  ASSERT_EQ(WinMain(nullptr, nullptr, "", 1), 1);
  EXPECT_EQ(plat::headless::StepsLeft(), 0u);
  EXPECT_TRUE(Guarded(&guarded)) << "nothing started, nothing cleared";
  EXPECT_EQ(Count("SpellStep"), 0);
}

// ---- Random start cells and the view ----

class StartCellTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    Fresh(64);
  }
  static void Fresh(int side) {
    ClearStartPos();
    std::fill(std::begin(RandTable), std::end(RandTable), 0);
    RandIndex = 0;
    Map(side);
  }
  // A free square map with its ring.
  static void Map(int n) {
    msx = msy = n;
    std::memset(LLock, 0, sizeof LLock);
    for (int i = 0; i <= n + 1; i++) {
      LLock[i] = LLock[(n + 1) * kMapSide + i] = 2;
      LLock[i * kMapSide] = LLock[i * kMapSide + n + 1] = 2;
    }
  }
  // The table from the next draw on.
  static void Draws(const std::vector<int16_t>& values) {
    int i = RandIndex;
    for (int16_t v : values) RandTable[++i & (kRandTableSize - 1)] = v;
  }
};

TEST_F(StartCellTest, RandomStartPosTakesTheFirstDrawThatFits) {
  struct Case {
    const char* what;
    std::vector<int16_t> draws;
    int lockX, lockY;      // a locked cell, 0 for none
    int placedX, placedY;  // nation 0 placed before, -1 for none
    int x, y;
  };
  const Case cases[] = {
      // 64 - 16 = 48 columns and rows to draw from.
      {"the first draw", {16384, 8192}, 0, 0, -1, -1, 24, 12},
      {"the top bit of a table entry is not a sign", {static_cast<int16_t>(0x8000 | 16384), 8192}, 0, 0, -1, -1, 24,
       12},
      {"a lock inside the block refuses it", {16384, 8192, 8192, 16384}, 30, 20, -1, -1, 12, 24},
      {"the block's far corner counts", {16384, 8192, 8192, 16384}, 24 + 15, 12 + 15, -1, -1, 12, 24},
      {"next to the block is free", {16384, 8192}, 24 + 16, 12, -1, -1, 24, 12},
      {"closer than 25 to a placed nation", {16384, 8192, 0x7FFF, 0x7FFF}, 0, 0, 24 + 12, 12 + 12, 47, 47},
      {"25 away is far enough", {16384, 8192}, 0, 0, 24 + 13, 12 + 12, 24, 12},
  };
  for (const Case& c : cases) {
    Fresh(64);
    Draws(c.draws);
    if (c.lockX) LLock[c.lockY * kMapSide + c.lockX] = 1;
    if (c.placedX >= 0) {
      RandStartX[0] = c.placedX;
      RandStartY[0] = c.placedY;
    }
    int x = -1, y = -1;
    RandomStartPos(x, y);
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(y, c.y) << c.what;
  }
}

TEST_F(StartCellTest, RandomStartPosEndsOnACrowdedMap) {
  // Every draw gives the ring's corner: after its retries the map is
  // scanned for the first block that fits both rules, then for any free one.
  Fresh(40);
  RandStartX[0] = RandStartY[0] = 1;
  int x = -1, y = -1;
  RandomStartPos(x, y);
  EXPECT_EQ(x, 23);
  EXPECT_EQ(y, 4);
  RandStartX[1] = 23;
  RandStartY[1] = 4;
  RandStartX[2] = 1;
  RandStartY[2] = 20;
  RandStartX[3] = 20;
  RandStartY[3] = 20;
  RandomStartPos(x, y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1) << "no block is far enough: the first free one";
  // Nothing free at all, or a map smaller than a block.
  for (int side : {40, 12}) {
    Fresh(side);
    for (int yy = 1; yy <= side; yy++)
      for (int xx = 1; xx <= side; xx++) LLock[yy * kMapSide + xx] = side == 40 ? 1 : 0;
    RandomStartPos(x, y);
    EXPECT_EQ(x, 1) << side;
    EXPECT_EQ(y, 1) << side;
  }
}

TEST_F(StartCellTest, CentringKeepsTheViewOnTheMap) {
  smaplx = 27;
  smaply = 24;
  struct Case {
    int side, sx, sy, mapx, mapy;
  };
  const Case cases[] = {
      {128, 60, 60, 47, 48},      // the middle: the start in the view's centre
      {128, 3, 2, 1, 1},          // left and top edges
      {128, 126, 127, 100, 103},  // right and bottom: msx - smaplx - 1
      {128, 14, 13, 1, 1},        // exactly at the left and top
      {20, 10, 10, 1, 1},         // a map narrower than the view
  };
  for (const Case& c : cases) {
    msx = msy = c.side;
    CentreView(c.sx, c.sy);
    EXPECT_EQ(mapx, c.mapx) << c.side << " " << c.sx;
    EXPECT_EQ(mapy, c.mapy) << c.side << " " << c.sy;
  }
}

TEST_F(StartCellTest, TheStartCellsAreInTheDigest) {
  const uint64_t before = StateDigest();
  RandStartY[7] = 5;
  EXPECT_NE(StateDigest(), before);
  ClearStartPos();
  EXPECT_EQ(StateDigest(), before);
}

}  // namespace
