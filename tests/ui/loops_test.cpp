// The top-level, game and editor loops, the in-game layout and the redraws.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/harness/call_trace.h"
#include "commands/cmdbuf.h"
#include "commands/selection.h"
#include "commands/session.h"
#include "descriptions/monster_type.h"
#include "engine/hotzones.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "map/layers.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/net_fake.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"
#include "tests/harness/unit_fixture.h"
#include "ui/input.h"
#include "ui/interface.h"
#include "ui/widget_kinds.h"
#include "ui/cmdpanel.h"
#include "ui/loops.h"
#include "ui/msglines.h"
#include "ui/gamedialogs.h"
#include "tests/harness/menu_clicks.h"
#include "engine/keycommands.h"
#include "map/mapfiles.h"
#include "units/walls.h"
#include "units/unit.h"

namespace {

// The display shows the game's palette, "darkw.pal" as the kit wrote it.
bool GamePaletteShown() {
  std::vector<uint8_t> file = harness::ReadFile("darkw.pal");
  uint8_t pal[256][3];
  plat::DisplayGetPalette(pal);
  return file.size() == 768 && std::equal(file.begin(), file.end(), &pal[0][0]);
}


class LoopTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    OpenWindow();
  }
  // A fresh platform with the game window, active.
  void OpenWindow() {
    plat::Init(plat::Backend::Headless);
    ASSERT_TRUE(plat::RegisterWindowClass("Kernel", GameWndProc));
    ASSERT_TRUE(plat::CreateMainWindow("Kernel", "Game", 0, 0, 1024, 768));
    SetDefaultSettings();
    GameDelay = 0;
    ScreenHeight = 768;
    msx = msy = 128;
    PumpMessages();
    ASSERT_EQ(AppActive, 1);
    harness::TracePumps();
  }
  void TearDown() override {
    calls::Hook = nullptr;
    harness::GameTest::TearDown();
  }
  static int Count(const std::string& e) {
    return static_cast<int>(std::count(calls::Trace.begin(), calls::Trace.end(), e));
  }
};

TEST_F(LoopTest, MenuRequestKindsOpenTheirDialogsInGameAndEditor) {
  // Each dialog is left its own way, which no other dialog answers: a
  // wrong dialog stays open until the window is closed from outside.
  enum Way { None, Continue, Leave, Wall, Code, Help, AllPlayers };
  struct Case {
    bool editor;
    int kind;
    Way way;
  };
  const Case cases[] = {
      {false, 0, None}, {false, 1, Continue}, {false, 1, Leave}, {false, 2, Wall},     {false, 3, Code},
      {false, 4, Help}, {false, 5, None},     {false, -1, None}, {true, 0, None},      {true, 1, Continue},
      {true, 1, Leave}, {true, 2, Wall},      {true, 3, AllPlayers}, {true, 4, None},  {true, 5, None},
  };
  menu_clicks::LoadMenus();
  for (const Case& c : cases) {
    OpenWindow();
    // A hosted session, to see whether the loop leaves it.
    plat::net::fake::Install();
    InitNetConnection();
    ASSERT_TRUE(EnumConnectionsMenu());
    ASSERT_TRUE(CreateSession("me"));
    plat::net::fake::Get().closed = false;  // the last case's object was closed by the new one
    WallToolArmed = NationSwitchMode = DialogDone = 0;
    for (auto& n : StartRes) n[1] = 0;
    StartRes[0][1] = 77;
    int frames = 0;
    long pumpsLeft = -1;
    bool requestCleared = true;
    calls::Hook = [&](const std::string& e) {
      // The tick's unit pass follows the key commands.
      const bool afterKeys = e == "GameTick";
      if (afterKeys && frames == 0) {
        MenuRequest = 1;
        MenuRequestKind = c.kind;
      }
      if (afterKeys && frames == 1) requestCleared = MenuRequest == 0;
      if (e == "PumpMessages" && pumpsLeft > 0 && --pumpsLeft == 0) plat::RequestQuit();
      if (e != "SpellStep") return;
      if (++frames == 3) plat::RequestQuit();
      if (frames != 1) return;
      // The dialog opens after this frame.
      using namespace menu_clicks;
      pumpsLeft = 200000;
      Idle();
      switch (c.way) {
        case None: break;
        case Continue: Click(InGameButton(94, 300)); break;
        case Leave: Click(InGameItem(30)); break;
        case Wall: Click(InGameButton(10, 315)); break;
        case Code:
          for (int k : {int{'K'}, int{'O'}, int{'R'}, int{'P'}, int{'U'}, int{'L'}, int{plat::VK_RETURN}}) plat::headless::ScriptStep({plat::headless::KeyDown(k)});
          break;
        case Help: plat::headless::ScriptStep({plat::headless::KeyDown(plat::VK_ESCAPE)}); break;
        case AllPlayers: Click(InGameButton(179, 315)); break;
      }
    };
    harness::MarkFrameEnds();
    harness::MarkTicks();
    calls::StartRecording();
    if (c.editor)
      EditorLoop();
    else
      GameLoop();
    std::string what = std::string(c.editor ? "editor" : "game") + " kind " + std::to_string(c.kind);
    EXPECT_EQ(plat::headless::StepsLeft(), 0u) << what;
    EXPECT_TRUE(requestCleared) << what;
    EXPECT_EQ(frames, c.way == Leave ? 1 : 3) << what;
    EXPECT_EQ(WallToolArmed, c.way == Wall) << what;
    EXPECT_EQ(NationSwitchMode, c.way == Code) << what;
    EXPECT_EQ(DialogDone, c.way == Help || c.way == Wall) << what;
    EXPECT_EQ(StartRes[5][1], c.way == AllPlayers ? 77 : 0) << what;
    // Leaving a game leaves the network session; leaving the editor does not.
    EXPECT_EQ(plat::net::fake::Get().closed, !c.editor) << what;
  }
}

TEST_F(LoopTest, LayoutForEveryModeAndMapSize) {
  struct Case {
    int w, h, map;
    int smaplx, smaply, msgY, mini;
  };
  const Case cases[] = {
      {800, 600, 128, 20, 18, 546, 48},   {800, 600, 254, 20, 18, 546, 16},
      {1024, 768, 128, 27, 24, 738, 48},  {1024, 768, 254, 27, 24, 738, 16},
      {1152, 864, 128, 31, 27, 834, 48},  {1152, 864, 254, 31, 27, 834, 16},
      {1280, 1024, 128, 35, 32, 994, 48}, {1280, 1024, 254, 35, 32, 994, 16},
  };
  LoadInterface();
  for (const Case& c : cases) {
    ModeWidth = c.w;
    ModeHeight = ScreenHeight = c.h;
    msx = msy = c.map;
    HalfView = 1;
    CellShift = 4;
    calls::StartRecording();
    LayoutGameScreen();
    std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " map " + std::to_string(c.map);
    EXPECT_EQ(smapx, 160) << what;
    EXPECT_EQ(smapy, 0) << what;
    EXPECT_EQ(smaplx, c.smaplx) << what;
    EXPECT_EQ(smaply, c.smaply) << what;
    EXPECT_EQ(ViewCols, c.smaplx) << what;
    EXPECT_EQ(ViewRows, c.smaply) << what;
    EXPECT_EQ(HalfView, 0) << what;
    EXPECT_EQ(CellShift, 5) << what;
    EXPECT_EQ(MsgX, 164) << what;
    EXPECT_EQ(MsgY, c.msgY) << what;
    EXPECT_EQ(minix, c.mini) << what;
    EXPECT_EQ(miniy, c.mini) << what;
    EXPECT_EQ((std::vector<int>{PanelCellW, PanelCellH, InfoGridCols, InfoGridRows, InfoGridX, InfoGridY}),
              (std::vector<int>{48, 40, 3, 4, 8, 160}))
        << what;
    EXPECT_EQ((std::vector<int>{CmdGridCols, CmdGridRows, CmdGridX, CmdGridY}), (std::vector<int>{3, 6, 8, 328}))
        << what;
    // The widgets in slot order: the view, the three panel backgrounds (at
    // their pictures' sizes), then the regions to flush.
    std::vector<std::vector<int>> rects;
    for (const Widget* w : GameScreenSet.slots)
      if (w) rects.push_back({w->WidgetX, w->WidgetY, w->EndX, w->EndY});
    EXPECT_EQ(rects, (std::vector<std::vector<int>>{{160, 0, 160 + 32 * c.smaplx, 32 * c.smaply},
                                                    {0, 0, 159, 159},
                                                    {0, 160, 159, 319},
                                                    {0, 320, 159, 575},
                                                    {c.mini, c.mini, c.mini + c.map / 2, c.mini + c.map / 2},
                                                    {8, 328, 8 + 144, 328 + 240},
                                                    {8, 160, 8 + 144, 160 + 160}}))
        << what;
    EXPECT_EQ(static_cast<PictureButton*>(CommandBack)->NormalPic, &PicW160x256) << what;
    EXPECT_TRUE(GamePaletteShown()) << what;
  }
}

// The map view and the panels call no stand-in: the view is seen by the
// warning line's timer it counts down, the panels by the hot zones they
// clear. Both marks are planted at every traced step; when one is gone at
// the next, "MapView" or "Panels" goes into the trace between the two.
constexpr int kWatchZone = 4321;
constexpr int kWatchTimer = 1000000;
bool WatchZonePlanted() {
  for (const HotZone& z : HotZones)
    if (z.used && z.id == kWatchZone) return true;
  return false;
}
void PlantWatches() {
  if (!WatchZonePlanted()) AddHotZoneL(-10, -10, 1, 1, nullptr, kWatchZone, nullptr);
  MsgLine2.timer = kWatchTimer;
}
std::function<void(const std::string&)> WatchPanels(std::function<void(const std::string&)> inner) {
  PlantWatches();
  auto seen = std::make_shared<size_t>(calls::Trace.size());
  return [inner, seen](const std::string& e) {
    std::vector<std::string> marks;
    if (MsgLine2.timer != kWatchTimer) marks.push_back("MapView");
    if (!WatchZonePlanted()) marks.push_back("Panels");
    if (calls::Recording && !marks.empty()) {
      std::vector<std::string>& t = calls::Trace;
      // This step's own entry, if it made one, comes after the marks.
      if (t.size() > *seen && t.back() == e) {
        t.insert(t.end() - 1, marks.begin(), marks.end());
      } else {
        t.insert(t.end(), marks.begin(), marks.end());
        t.push_back(e);
      }
      PlantWatches();
    }
    *seen = calls::Trace.size();
    if (inner) inner(e);
  };
}

// The calls that show the shape of a frame: the tick is marked after its
// unit pass, the map view by the warning line it counts down and
// the panels by the hot zones they clear; a partial redraw pumps between the map view and the
// panels.
std::vector<std::string> FrameShape() {
  static const std::set<std::string> kept = {"PumpMessages", "GameTick", "MapView", "Panels", "SpellStep"};
  std::vector<std::string> out;
  for (const std::string& e : calls::Trace)
    if (kept.count(e)) out.push_back(e);
  return out;
}

TEST_F(LoopTest, FramesPumpBetweenTheirPhasesAndStartWithAFullRedraw) {
  const std::vector<std::string> full = {"MapView", "Panels"};
  // The end of one frame's pump and the start of the next are one run.
  const std::vector<std::string> frame = {"GameTick", "PumpMessages", "MapView", "PumpMessages",
                                          "Panels",   "PumpMessages", "SpellStep",    "PumpMessages"};
  for (bool editor : {false, true}) {
    int frames = 0;
    harness::MarkFrameEnds();
    harness::MarkTicks();
    calls::StartRecording();
    calls::Hook = WatchPanels([&](const std::string& e) {
      if (e == "SpellStep" && ++frames == 2) plat::RequestQuit();
    });
    if (editor)
      EditorLoop();
    else
      GameLoop();
    std::vector<std::string> expected(full.begin(), full.end());
    expected.push_back("PumpMessages");
    expected.insert(expected.end(), frame.begin(), frame.end());
    expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(FrameShape(), expected) << (editor ? "editor" : "game");
    EXPECT_TRUE(GamePaletteShown());
    OpenWindow();
  }
}

TEST_F(LoopTest, AnInactiveProgramTicksNothingAndRedrawsFullyOnReturn) {
  int frames = 0, inactivePumps = 0;
  harness::MarkFrameEnds();
  harness::MarkTicks();
  calls::StartRecording();
  calls::Hook = WatchPanels([&](const std::string& e) {
    if (e == "SpellStep") {
      frames++;
      if (frames == 1) plat::headless::Post(plat::headless::Activate(false));
      if (frames == 3) plat::RequestQuit();
    }
    if (e == "PumpMessages" && !AppActive && ++inactivePumps == 5)
      plat::headless::Post(plat::headless::Activate(true));
  });
  GameLoop();
  std::vector<std::string> shape = FrameShape();
  // After the first frame's end: inactive frames only pump; the first
  // active frame redraws fully, the next one partially.
  auto firstEnd = std::find(shape.begin(), shape.end(), "SpellStep");
  ASSERT_NE(firstEnd, shape.end());
  auto tick = std::find(firstEnd, shape.end(), "GameTick");
  ASSERT_NE(tick, shape.end());
  for (auto it = firstEnd + 1; it != tick; ++it) EXPECT_EQ(*it, "PumpMessages");
  EXPECT_GE(inactivePumps, 5);
  std::vector<std::string> second(tick, std::find(tick, shape.end(), "SpellStep"));
  // A full redraw goes from the map view to the panels without a pump.
  auto partial = [](std::vector<std::string>::const_iterator from, std::vector<std::string>::const_iterator to) {
    auto view = std::find(from, to, "MapView");
    return view != to && view + 1 != to && view[1] == "PumpMessages";
  };
  EXPECT_EQ(std::count(second.begin(), second.end(), "Panels"), 1);
  EXPECT_FALSE(partial(second.begin(), second.end()));
  auto third = std::find(tick + 1, shape.end(), "GameTick");
  ASSERT_NE(third, shape.end());
  EXPECT_TRUE(partial(third, shape.end()));
  EXPECT_EQ(frames, 3);
}

TEST_F(LoopTest, TheMapPassSeesClicksTheWidgetPassEnded) {
  // The widget pass ends an input pass of its own.
  struct Case {
    const char* what;
    std::vector<plat::Msg> input;
    int lpSeen, rpSeen, lpAfter, rpAfter;
  };
  using namespace plat::headless;
  // A button of the command panel under the mouse, the mouse pass's first
  // taker of clicks: a selected building's entry, which produces on the left
  // button and cancels on the right.
  LayoutGameScreen();
  MonsterType barracks = unitfix::BuildingType(400, 4, 3, 3), footman = unitfix::GroundType(50, 2);
  footman.UnitFlags |= MonsterType::UF_ENABLED;
  unitfix::ResetUnits();
  unitfix::SetNation(0, {&barracks, &footman});
  Nations[0].ProduceList[0] = {1};
  Unit& b = unitfix::PutUnit(0, 0, 10, 10);
  b.Ready = true;
  LocalNation = 0;
  SelUnits[0] = {0};
  SelSerials[0] = {b.Serial};
  SelCount[0] = 1;
  const int x = CmdGridX + 20, y = CmdGridY + 20;
  const Case cases[] = {
      {"left click", {LeftDown(x, y), LeftUp(x, y)}, 1, 0, 0, 0},
      {"right click", {RightDown(x, y), RightUp(x + 1, y)}, 0, 1, 0, 0},
      // Taken by the zone, so no longer kept while held.
      {"left held", {LeftDown(x, y)}, 1, 0, 0, 0},
      {"both clicked", {LeftDown(x, y), RightDown(x + 2, y), LeftUp(x + 4, y), RightUp(x + 6, y)}, 1, 1, 0, 0},
      {"nothing", {}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    lp = rp = LeftHeld = RightHeld = 0;
    EndInputPass();
    for (const plat::Msg& m : c.input) Post(m);
    ClearCommands();
    RedrawFrame();
    int lpSeen = 0, rpSeen = 0;
    Command cmd;
    for (int at = 0; at < CmdLen && DecodeCommand(CmdBuf, CmdLen, at, cmd) == CmdScan::Command; at += cmd.size) {
      lpSeen += cmd.op == OP_PRODUCE;
      rpSeen += cmd.op == OP_CANCEL_PRODUCTION;
    }
    EXPECT_EQ(lpSeen, c.lpSeen) << c.what;
    EXPECT_EQ(rpSeen, c.rpSeen) << c.what;
    EXPECT_EQ(lp, c.lpAfter) << c.what;
    EXPECT_EQ(rp, c.rpAfter) << c.what;
  }
  unitfix::ResetUnits();
  for (Nation& n : Nations) n.NMon = 0;
}

TEST_F(LoopTest, AQuitRequestEndsTheTopLevelLoopWithoutTheMenu) {
  plat::RequestQuit();
  MenuChoice = 77;  // the main menu would start with none
  RunMenus();
  EXPECT_EQ(MenuChoice, 77);
}

}  // namespace
