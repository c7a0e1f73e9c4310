// The program shell: the input latches of the window procedure, the start-up
// order, the shut-down and the outside close.
#include <gtest/gtest.h>

#include <map>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/widgets.h"
#include "tests/harness/call_trace.h"
#include "ai/city.h"
#include "airsea/spells.h"
#include "airsea/weapons.h"
#include "commands/cmdbuf.h"
#include "commands/session.h"
#include "descriptions/monster_type.h"
#include "descriptions/weapon_file.h"
#include "engine/cursor.h"
#include "engine/sound.h"
#include "engine/font.h"
#include "engine/hotzones.h"
#include "engine/random.h"
#include "engine/textmenu.h"
#include "engine/rlc_draw.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "map/fog.h"
#include "map/fog_draw.h"
#include "map/layers.h"
#include "map/relief_draw.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"
#include "tests/harness/menu_clicks.h"
#include "ui/cmdpanel.h"
#include "ui/input.h"
#include "ui/interface.h"
#include "ui/mapmouse.h"
#include "units/antibug.h"
#include "ui/msglines.h"
#include "units/graphics.h"
#include "units/nature.h"
#include "units/nation.h"
#include "units/create.h"
#include "units/unit.h"
#include "units/walls.h"

namespace {

using plat::headless::Post;

// The game window with the real procedure, its first activation taken.
class WindowTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    ASSERT_TRUE(plat::RegisterWindowClass("Kernel", GameWndProc));
    ASSERT_TRUE(plat::CreateMainWindow("Kernel", "Game", 0, 0, 1024, 768));
    PumpMessages();
    ASSERT_EQ(AppActive, 1);
  }
};

// Steps: D press, U release, P an input pass that leaves the click alone,
// C a pass that consumes it. `seen` is the latch as each pass found it.
struct LatchCase {
  const char* steps;
  const char* seen;
};
const LatchCase kLatchCases[] = {
    {"DUPP", "10"},   // pressed and released between passes: seen once
    {"DPUP", "10"},   // released after a pass: the release clears it
    {"DPPP", "111"},  // held: kept by every pass
    {"DCP", "10"},    // consumed while held: not seen again
    {"DPUDP", "11"},  // two clicks, one per pass
    {"DUDUP", "1"},   // two clicks before one pass: one click
    {"PDUP", "01"},
    {"UP", "0"},      // a release alone sets nothing
};

TEST_F(WindowTest, LatchProtocolForBothButtons) {
  for (bool left : {true, false}) {
    for (const LatchCase& c : kLatchCases) {
      lp = rp = LeftHeld = RightHeld = 0;
      EndInputPass();
      uint8_t& latch = left ? lp : rp;
      uint8_t& held = left ? LeftHeld : RightHeld;
      std::string seen;
      bool down = false;
      int pos = 100;
      for (const char* s = c.steps; *s; s++) {
        switch (*s) {
          case 'D':
            Post(left ? plat::headless::LeftDown(pos, pos) : plat::headless::RightDown(pos, pos));
            PumpMessages();
            down = true;
            break;
          case 'U':
            Post(left ? plat::headless::LeftUp(pos, pos) : plat::headless::RightUp(pos, pos));
            PumpMessages();
            down = false;
            break;
          default:
            seen += latch ? '1' : '0';
            if (*s == 'C') latch = 0;
            EndInputPass();
            break;
        }
        pos += 7;
      }
      EXPECT_EQ(seen, c.seen) << (left ? "left " : "right ") << c.steps;
      EXPECT_EQ(held, down ? 1 : 0) << (left ? "left " : "right ") << c.steps;
    }
  }
}

TEST_F(WindowTest, AButtonMessageKeepsTheOtherButtonsHeldFlag) {
  // The platform's button messages carry only their own button; neither the
  // press nor the release of one button may drop the other's held flag.
  for (bool leftFirst : {true, false}) {
    lp = rp = LeftHeld = RightHeld = 0;
    auto down = [](bool left, int p) { return left ? plat::headless::LeftDown(p, p) : plat::headless::RightDown(p, p); };
    auto up = [](bool left, int p) { return left ? plat::headless::LeftUp(p, p) : plat::headless::RightUp(p, p); };
    uint8_t& firstHeld = leftFirst ? LeftHeld : RightHeld;
    uint8_t& otherHeld = leftFirst ? RightHeld : LeftHeld;
    Post(down(leftFirst, 10));
    Post(down(!leftFirst, 20));
    PumpMessages();
    EXPECT_EQ(firstHeld, 1) << leftFirst;
    EXPECT_EQ(otherHeld, 1) << leftFirst;
    Post(up(!leftFirst, 30));
    PumpMessages();
    EXPECT_EQ(firstHeld, 1) << leftFirst;
    EXPECT_EQ(otherHeld, 0) << leftFirst;
    EXPECT_EQ(mx, 30);
    Post(up(leftFirst, 40));
    PumpMessages();
    EXPECT_EQ(firstHeld, 0) << leftFirst;
  }
}

TEST_F(WindowTest, MouseMovesStoreThePositionAndDrawTheCursorOnlyWhenItCanBe) {
  // A drawing of the cursor moves its last drawn place to the mouse.
  auto drawnAt = [](int x) { return CursorOldX == x; };
  CursorSet = nullptr;
  CursorOldX = -1;
  // No display, no image, no cursor set: the position is taken, nothing drawn.
  Post(plat::headless::MouseMove(50, 60, plat::MK_LBUTTON));
  PumpMessages();
  EXPECT_EQ(mx, 50);
  EXPECT_EQ(my, 60);
  EXPECT_EQ(LeftHeld, 1);  // a move corrects the held flags
  EXPECT_FALSE(drawnAt(50));

  ASSERT_TRUE(InitDirectDraw());
  LoadMouseCursor("cursor_y.rlc");
  ASSERT_NE(CursorSet, nullptr);
  Post(plat::headless::MouseMove(51, 60));
  PumpMessages();
  EXPECT_FALSE(drawnAt(51));  // the display is not ready yet
  DisplayReady = 1;
  Post(plat::headless::MouseMove(52, 60));
  PumpMessages();
  EXPECT_TRUE(drawnAt(52));
  std::vector<uint8_t> screen = plat::DisplaySnapshot();
  EXPECT_NE(screen[static_cast<size_t>(61) * plat::DisplayWidth() + 53], 0);  // the arrow below its tip
  // The same place again: neither stored (the held flag stays) nor drawn.
  CursorOldX = -1;
  Post(plat::headless::MouseMove(52, 60, plat::MK_LBUTTON));
  PumpMessages();
  EXPECT_FALSE(drawnAt(52));
  EXPECT_EQ(LeftHeld, 0);
  ReleaseDisplay();
  Post(plat::headless::MouseMove(53, 60));
  PumpMessages();
  EXPECT_FALSE(drawnAt(53));
  EXPECT_EQ(mx, 53);
  CursorSet = nullptr;
}

TEST_F(WindowTest, SetMousePosHoldsXInsideTheSurfaceRow) {
  SetMousePos(900, 10, 0);
  EXPECT_EQ(mx, 900);  // no surface yet: nothing to hold it to
  RSCRSizeX = 800;
  SetMousePos(900, 11, 2);
  EXPECT_EQ(mx, 799);
  EXPECT_EQ(RightHeld, 1);
  // Equal after holding: nothing changes, not even the held flags.
  SetMousePos(1000, 11, 0);
  EXPECT_EQ(RightHeld, 1);
  RSCRSizeX = 0;
}

TEST_F(WindowTest, KeysActivationAndOutsideClose) {
  Post(plat::headless::KeyDown('A'));
  Post(plat::headless::KeyDown('B'));
  PumpMessages();
  EXPECT_EQ(LastKey, 'B');  // only the last key waits
  EXPECT_EQ(KeyWaiting, 1);
  Post(plat::headless::Activate(false));
  PumpMessages();
  EXPECT_EQ(AppActive, 0);

  // A close from outside leaves window and display to the shut-down.
  ASSERT_TRUE(plat::DisplayOpen(1024, 768));
  plat::PostMsg(plat::WM_CLOSE);
  PumpMessages();
  EXPECT_TRUE(plat::QuitRequested());
  EXPECT_TRUE(plat::MainWindowExists());
  EXPECT_TRUE(plat::DisplayIsOpen());
  // The shut-down's own close destroys the window, releases the display and
  // ends the message loop.
  ShuttingDown = 1;
  plat::PostMsg(plat::WM_CLOSE);
  plat::Msg m;
  bool quit = false;
  while (plat::PeekMsg(m, true)) {
    if (m.message == plat::WM_QUIT) {
      quit = true;
      break;
    }
    plat::DispatchMsg(m);
  }
  EXPECT_TRUE(quit);
  EXPECT_FALSE(plat::MainWindowExists());
  EXPECT_FALSE(plat::DisplayIsOpen());
}

class ProgramTest : public harness::GameTest {};


TEST_F(ProgramTest, StartsUpInOrderAndShutsDownWritingTheSettings) {
  // Every step of the start-up is built: what the loaders have left by the
  // time the main menu is up.
  std::map<std::string, bool> seen;
  // The main menu is up once its first pass took the click on its exit.
  bool menuUp = false;
  plat::headless::SetPumpHook([&] {
    if (menuUp || plat::headless::StepsLeft() != 0) return;
    menuUp = true;
    seen["weapons set up"] = SinTab[64] == 255 && !SpellEffects[5].Active;
    seen["network object made"] = NetObject && NetConn == &NetConnRecord;
    seen["message lines placed"] = MsgX == smapx && MsgY == smapy + 32 * smaply - 20;
    seen["cache, fog levels and hot zones set up"] =
        LitTileCache != nullptr && (FogLevels[8191] != 0 || FogLevels[0] != 0) && !HotZones[5].used;
    // The sound device and list come before the game data.
    seen["sound list before the game data"] = SoundDev == &GameSound && SoundOn && NSoundIds > 0 &&
                                              SoundNames[0] == "UnitClick" && SoundBuffers[0][0] != 0;
    seen["commands emptied, then the interface"] =
        CmdLen == 0 && PicPanel1.Loaded() && PassiveFont.set == FontSetPassive && PlayerName[0] != 0;
    const std::pair<GlyphFont*, RlcSet*> fonts[] = {
        {&Font64dc9, Rlc64dc9}, {&Font64dc4, Rlc64dc4}, {&Font16dr1, Rlc16dr1}, {&Font16dr1b, Rlc16dr1b},
        {&Font32r, Rlc32r},     {&Font32g, Rlc32g},     {&Font32w, Rlc32w},     {&Font16r, Rlc16r},
        {&Font16y, Rlc16y},     {&Font16w, Rlc16w},     {&Font16g, Rlc16g}};
    bool made = XrCross && ImgRlx;
    for (const auto& [font, set] : fonts) made = made && set && font->set == set && font->first == 0;
    seen["fonts on their sets before the menus"] = made;
    // The four text menus, shifted and in the highlight font.
    seen["text menus before the sound"] =
        PipeMenuCount(GameTextMenu) == 5 && PipeMenuCount(OptionsTextMenu) == 3 &&
        std::string(PipeMenuItem(OptionsTextMenu, 2)) == "MAIN MENU" && PipeMenuCount(MainTextMenu) == 1 &&
        PipeMenuCount(CreditsTextMenu) == 1 && GameTextMenu.flags == 6 && GameTextMenu.normal == &Font64dc4 &&
        GameTextMenu.highlight == &Font64dc9 && MainTextMenu.normal == &Font16dr1b;
    seen["resource kinds, darkness and walls"] =
        ResourceKind[kGold].Defined != 0 &&
        std::any_of(&DarkW[0][0], &DarkW[0][0] + 32 * 256, [](uint8_t v) { return v != 0; }) &&
        WallTiles[1][0][0] != 0;
    // The lock table, the start map (the kit's is 128 wide), the cursor.
    seen["locks, map and cursor"] = TileFlags[8] != 0 && msx > 0 && CursorSet && CursorSet->count >= 4;
    // A nation load unlinks its city: the cities came after the nations.
    bool all = true;
    for (int n = 0; n < 8; n++) all = all && Nations[n].NMon > 0 && Nations[n].CityLink == &Cities[n];
    seen["nations before the cities"] = all;
    // The nation files could name the weapons: the weapon file, and the
    // sprite sets its looks draw from, came first.
    seen["weapons before the nations"] = NWeapons > 0 && Nations[0].Mon[0] && MonSprites[0] &&
                                        std::any_of(Nations[0].Mon, Nations[0].Mon + Nations[0].NMon,
                                                    [](MonsterType* t) { return t && t->MainWeapon >= 0; });
    seen["remap tables and the panel set up"] = RemapTables[0][176] != 0 && OpenSubmenu == -1;
  });
  menu_clicks::Click(menu_clicks::MainMenuItem(255));
  CmdLen = 99;  // left over: the start empties the command buffer
  HotZones[5].used = true;  // and the hot zones
  OpenSubmenu = 4;  // and the panel's submenu is closed
  SpellEffects[5].Active = 1;  // and frees every spell slot
  calls::StartRecording();
  ASSERT_EQ(WinMain(nullptr, nullptr, "", 1), 1);
  // Nothing runs a stand-in: the start-up, the main menu's drawing and its
  // cursor are built.
  EXPECT_TRUE(calls::Trace.empty());
  for (const char* what : {"cache, fog levels and hot zones set up", "commands emptied, then the interface",
                           "fonts on their sets before the menus", "text menus before the sound", "sound list before the game data",
                           "resource kinds, darkness and walls", "locks, map and cursor", "weapons before the nations",
                           "nations before the cities", "remap tables and the panel set up", "weapons set up",
                           "network object made",
                           "message lines placed"})
    EXPECT_TRUE(seen[what]) << what;
  EXPECT_EQ(BufPitch, 1600);
  EXPECT_EQ(BufRows, 1200);
  EXPECT_EQ(ScreenModeMenu, 1);
  EXPECT_EQ(PlaceType, 255);
  EXPECT_EQ(LocalNation, 0);
  for (int n = 0; n < 8; n++) EXPECT_EQ(Cities[n].FlagsA & 2, n >= 4 ? 2 : 0) << n;
  EXPECT_FALSE(plat::MainWindowExists());
  EXPECT_FALSE(plat::DisplayIsOpen());
  EXPECT_TRUE(plat::MessageBoxLog().empty());
  auto bytes = harness::ReadFile(dir->File("mode.dat"));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "1024 768 0 0 0 0 50");
}

TEST_F(ProgramTest, StartsAgainInOneProcessWithTheRandomTableReadAndOnePlayer) {
  const std::vector<uint8_t> file = harness::ReadFile(dir->File("random.lst"));
  ASSERT_EQ(file.size(), 2u * kRandTableSize);
  for (int run = 0; run < 2; run++) {
    SCOPED_TRACE(run);
    std::fill(std::begin(RandTable), std::end(RandTable), 0);
    RandIndex = 77;
    NPlayers = 0;
    // A second start-up in the same process runs to its end like the first.
    menu_clicks::Click(menu_clicks::MainMenuItem(255));
    ASSERT_EQ(WinMain(nullptr, nullptr, "", 1), 1);
    EXPECT_EQ(NPlayers, 1);
    for (int i = 0; i < kRandTableSize; i++) ASSERT_EQ(RandTable[i], file[2 * i] | (file[2 * i + 1] << 8)) << i;
    EXPECT_EQ(RandIndex, 0);
    // New units draw their serials from it: no two alike.
    std::vector<uint16_t> serials;
    for (int y = 1; y <= msy && serials.size() < 3; y++)
      for (int x = 1; x <= msx && serials.size() < 3; x++)
        if (!LLock[y * kMapSide + x] && CreateUnit(Nations[0], x, y, 1)) serials.push_back(UnitTable[NewUnitID]->Serial);
    ASSERT_EQ(serials.size(), 3u);
    EXPECT_NE(serials[0], serials[1]);
    EXPECT_NE(serials[1], serials[2]);
    EXPECT_NE(serials[0], serials[2]);
  }
}

TEST_F(ProgramTest, MenusWaitForTheFirstActivation) {
  // Deactivated before the message loop runs: only messages are handled
  // until the program is active again.
  uint64_t menuAt = 0;
  bool deactivated = false;
  menu_clicks::Click(menu_clicks::MainMenuItem(255));
  plat::headless::SetPumpHook([&] {
    // Behind the window's first activation.
    if (!deactivated && plat::MainWindowExists()) {
      deactivated = true;
      plat::headless::Post(plat::headless::Activate(false));
    }
    if (plat::headless::PumpCount() == 500) plat::headless::Post(plat::headless::Activate(true));
    // The main menu's first pass takes the scripted click.
    if (!menuAt && plat::headless::StepsLeft() == 0) menuAt = plat::headless::PumpCount();
  });
  ASSERT_EQ(WinMain(nullptr, nullptr, "", 1), 1);
  EXPECT_GT(menuAt, 500u);
  EXPECT_LT(menuAt, 510u);
}

TEST_F(ProgramTest, OutsideCloseDuringAGameEndsThroughTheNormalShutdown) {
  calls::StartRecording();
  // A single game on the first map of the list.
  menu_clicks::Click(menu_clicks::MainMenuItem(241));
  menu_clicks::Click(menu_clicks::SetupOk());
  int frames = 0;
  bool displayDuringLoop = true;
  // A guarded area of an earlier game: the game's start clears it.
  static int32_t guarded = 0;
  GuardMemory(&guarded, 4);
  harness::TracePumps();
  calls::Hook = [&](const std::string& e) {
    if (e == "PumpMessages") harness::MarkFrameEnds();  // the game's start clears the spells
    if (e != "SpellStep") return;
    frames++;
    displayDuringLoop = displayDuringLoop && plat::DisplayIsOpen() && plat::MainWindowExists();
    if (frames == 3) plat::PostMsg(plat::WM_CLOSE);
  };
  ASSERT_EQ(WinMain(nullptr, nullptr, "", 1), 1);
  EXPECT_EQ(frames, 3);  // the close arrives in the third frame's pacing pumps
  EXPECT_TRUE(displayDuringLoop);
  std::vector<std::string>& t = calls::Trace;
  for (int i = 0; i < GuardCount; i++) EXPECT_NE(GuardAreas[i].area, &guarded) << "the game's start clears the registry";
  // The loop leaves after that frame's pumps, then the shut-down runs once
  // and releases the display last.
  auto lastFrame = std::find(t.rbegin(), t.rend(), "SpellStep");
  ASSERT_NE(lastFrame, t.rend());
  EXPECT_TRUE(std::all_of(t.rbegin(), lastFrame, [](const std::string& e) { return e == "PumpMessages"; }));
  EXPECT_FALSE(plat::DisplayIsOpen());
  auto bytes = harness::ReadFile(dir->File("mode.dat"));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "1024 768 0 0 0 0 50");
}

TEST_F(ProgramTest, DisplayFailureIsReportedAndEndsTheProgram) {
  plat::headless::FailDisplayOpen(0x88760091u);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  const auto& log = plat::MessageBoxLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().caption, "ERROR");
  EXPECT_EQ(log.back().text, "Direct Draw Init Failed (88760091)\n");
  EXPECT_FALSE(plat::MainWindowExists());
  EXPECT_FALSE(plat::DisplayIsOpen());
  EXPECT_TRUE(harness::ReadFile(dir->File("mode.dat")).empty());
}

TEST_F(ProgramTest, WindowFailureEndsTheProgramWithoutABox) {
  plat::headless::FailWindowCreation(true);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  EXPECT_TRUE(plat::MessageBoxLog().empty());
}

// The real program, headless, in a copy of the data.
TEST(GameProgram, RunsHeadlessToTheMenuAndWritesItsSettings) {
  struct Case {
    const char* before;  // nullptr: no file
    const char* after;
  };
  const Case cases[] = {
      {nullptr, "1024 768 0 0 0 0 50"},
      {"800 600 0 -200 -400 0 30", "800 600 0 -200 -400 0 30"},
      {"640 480 0 0 0 0 500\r\n", "1024 768 0 0 0 0 50"},
  };
  for (const Case& c : cases) {
    harness::TempDir dir(true);
    if (c.before) harness::WriteFile(dir.File("mode.dat"), std::string(c.before));
    // The window closed from outside in the main menu.
    harness::WriteFile(dir.File("close.txt"), std::string("close\n"));
    std::string out;
    int status = harness::RunProcess({GAME_BINARY}, {"GAME_HEADLESS=1", "GAME_INPUT_SCRIPT=" + dir.File("close.txt")},
                                     dir.path(), &out);
    EXPECT_EQ(status, 0) << out;
    auto bytes = harness::ReadFile(dir.File("mode.dat"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.after) << (c.before ? c.before : "(none)");
  }
}

TEST(GameProgram, WithoutADisplaySaysSoAndFails) {
  // No X display: the real backend must not run the game in a window nobody
  // sees, nor end as if it had played. (An entry without "=" removes it.)
  for (const char* driver : {"SDL_VIDEODRIVER", "SDL_VIDEODRIVER=x11"}) {
    SCOPED_TRACE(driver);
    harness::TempDir dir(true);
    std::string out;
    int status = harness::RunProcess({GAME_BINARY}, {"DISPLAY", "WAYLAND_DISPLAY", "GAME_HEADLESS", driver},
                                     dir.path(), &out);
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("no display"), std::string::npos) << out;
    EXPECT_NE(out.find("GAME_HEADLESS=1"), std::string::npos) << out;
    EXPECT_TRUE(harness::ReadFile(dir.File("mode.dat")).empty());
  }
}

}  // namespace
