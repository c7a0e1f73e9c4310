// The in-game and editor dialogs driven by scripted clicks and keys over a
// game on a kit map: the game and editor menus, the editor's map save and
// load, the object choice, the typed codes, the start resources and the
// help window.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/harness/call_trace.h"
#include "commands/cmdbuf.h"
#include "engine/keycommands.h"
#include "map/fog.h"
#include "map/mapfiles.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "saves/loadsave.h"
#include "tests/harness/harness.h"
#include "tests/harness/menu_clicks.h"
#include "tests/harness/play_fixture.h"
#include "ui/gamedialogs.h"
#include "ui/interface.h"
#include "engine/this_machine.h"
#include "ui/mapmouse.h"
#include "ui/widgets.h"
#include "units/nature.h"
#include "units/walls.h"

namespace {

using menu_clicks::Click;
using menu_clicks::Idle;
using menu_clicks::Point;
using plat::headless::KeyDown;
using plat::headless::ScriptStep;

class GameDialogTest : public play::PlayTest {
 protected:
  void SetUp() override {
    play::PlayTest::SetUp();
    menu_clicks::LoadMenus();
    StartGame("plains96.kv");
    FirstFrame();
    // A dialog the script cannot close is closed from outside, so the test
    // fails instead of hanging.
    plat::headless::SetPumpHook([this] {
      if (onPump) onPump();
      if (++pumps % 200000 == 0) plat::RequestQuit();
    });
  }
  void TearDown() override {
    calls::Answers.clear();
    plat::headless::SetPumpHook(nullptr);
    play::PlayTest::TearDown();
  }
  static Point At(int x, int y, int w = 352, int h = 352) { return menu_clicks::InGame(x, y, w, h); }
  static Point Button(int x, int y, int w = 352, int h = 352) { return menu_clicks::InGameButton(x, y, w, h); }
  static Point Item(int y) { return menu_clicks::InGameItem(y); }
  static Point ListRow(int listY, int row) { return At(60 + 30, listY + 27 * row + 10); }
  static void Keys(const std::string& text) {
    for (char c : text) ScriptStep({KeyDown(static_cast<unsigned char>(c))});
  }
  static void Key(int vk) { ScriptStep({KeyDown(vk)}); }
  std::function<void()> onPump;
  uint64_t pumps = 0;
  static int Count(const std::string& e) {
    return static_cast<int>(std::count(calls::Trace.begin(), calls::Trace.end(), e));
  }
};

TEST_F(GameDialogTest, TheTypedCodesToggleTheirModesAndBack) {
  struct Case {
    const char* typed;
    uint8_t* mode;
  };
  const Case cases[] = {{"KORPUL", &NationSwitchMode}, {"BASKOGRID", &FreePlacement}, {"HALDENMOKY", &FogOn}};
  for (const Case& c : cases) {
    const uint8_t before = *c.mode;
    for (int round = 0; round < 2; round++) {
      // The Enter that opened the dialog is dropped, the typed one closes it.
      LastKey = plat::VK_RETURN;
      KeyWaiting = 1;
      Idle();
      Keys(c.typed);
      Key(plat::VK_RETURN);
      PasswordMenu();
      EXPECT_EQ(plat::headless::StepsLeft(), 0u) << c.typed;
      EXPECT_EQ(*c.mode, round == 0 ? !before : before) << c.typed << " round " << round;
    }
  }
  // A near miss, a code typed twice in one text, and OK by its button.
  const uint8_t modes[3] = {NationSwitchMode, FreePlacement, FogOn};
  for (const char* text : {"KORPU", "KORPULKORPUL", "HALDENMOKYX"}) {
    Idle();
    Keys(text);
    Click(Button(55, 90, 288, 128));
    PasswordMenu();
    EXPECT_EQ(NationSwitchMode, modes[0]) << text;
    EXPECT_EQ(FreePlacement, modes[1]) << text;
    EXPECT_EQ(FogOn, modes[2]) << text;
  }
  // The codes are settings.
  setenv("GAME_CODE_FOG", "MIST", 1);
  Idle();
  Keys("MIST");
  Key(plat::VK_RETURN);
  PasswordMenu();
  unsetenv("GAME_CODE_FOG");
  EXPECT_EQ(FogOn, !modes[2]);
}

TEST_F(GameDialogTest, TheGameMenuInTheHalfViewReturnsToIt) {
  SetHalfView();
  const int x = mapx, y = mapy, lx = smaplx, ly = smaply;
  ASSERT_EQ(HalfView, 1);
  bool fullWhileOpen = false;
  onPump = [&] { fullWhileOpen |= HalfView == 0 && CellShift == 5; };
  Idle();
  Click(Button(94, 300));
  EXPECT_EQ(GameMenu(), ChoiceContinue);
  EXPECT_TRUE(fullWhileOpen);
  EXPECT_EQ(HalfView, 1);
  EXPECT_EQ(CellShift, 4);
  EXPECT_EQ(mapx, x);
  EXPECT_EQ(mapy, y);
  EXPECT_EQ(smaplx, lx);
  EXPECT_EQ(smaply, ly);
  if (const char* png = std::getenv("DIALOG_PNG")) harness::WriteScreenPng(png);
}

TEST_F(GameDialogTest, TheGameMenusItems) {
  // Save and load that give no command leave the menu open; options and
  // help close it; the way out answers 255.
  calls::StartRecording();
  Idle();
  Click(Item(70));  // save, cancelled: nothing given
  Click(Button(180, 315));
  Click(Item(110));  // load, cancelled
  Click(Button(180, 315));
  Click(Item(30));
  EXPECT_EQ(GameMenu(), ChoiceExit);
  EXPECT_EQ(DialogDone, 0);
  EXPECT_EQ(CmdLen, 0);

  // The options dialog on the map view's centre: its "ВЫХОД" ends it.
  Idle();
  Click(Item(150));
  Click(At(176 - 144 + 60 + 20, 176 - 144 + 220 + 10));
  EXPECT_EQ(GameMenu(), ChoiceContinue);
  EXPECT_EQ(DialogDone, 1);
  EXPECT_EQ(plat::headless::StepsLeft(), 0u);

  // A save that gave its command closes the menu with the save's item.
  std::strcpy(SaveName, "S");
  Idle();
  Click(Item(70));
  Click(Button(10, 315));
  EXPECT_EQ(GameMenu(), ChoiceSave);
  EXPECT_GT(CmdLen, 0);

  Idle();
  Click(Item(190));
  Key(plat::VK_ESCAPE);
  GameMenu();
  EXPECT_EQ(DialogDone, 1);
  EXPECT_EQ(plat::headless::StepsLeft(), 0u);
}

TEST_F(GameDialogTest, TheHelpWindowClosesOnEnterOrEscapeOnly) {
  for (int key : {plat::VK_ESCAPE, plat::VK_RETURN}) {
    DialogDone = 0;
    Idle();
    Key(plat::VK_NEXT);  // the page takes its own keys
    Key('A');
    Key(key);
    HelpMenu();
    EXPECT_EQ(DialogDone, 1) << key;
    EXPECT_EQ(KeyWaiting, 0) << key;
    EXPECT_EQ(plat::headless::StepsLeft(), 0u) << key;
  }
  Idle();
  Click(Button(176, 320));
  HelpMenu();
  EXPECT_EQ(MenuChoice, ChoiceOk);
}

TEST_F(GameDialogTest, TheEditorSavesAMapUnderItsNameAndLoadsIt) {
  std::strcpy(SaveName, "");
  Idle();
  Click(Item(70));            // "СОХРАНИТЬ КАРТУ"
  Click(Button(10, 315));     // OK is disabled while the name is empty
  Click(At(60 + 20, 75 + 10));  // the name line takes the focus
  Keys("M1");
  Click(Button(10, 315));
  Click(Button(94, 300));     // the menu stays open after a save
  EXPECT_EQ(EditorMenu(), ChoiceContinue);
  EXPECT_STREQ(SaveName, "M1.kv");
  ASSERT_FALSE(harness::ReadFile(dir->File("M1.kv")).empty());

  // The list's click names the file; cancel writes nothing.
  std::strcpy(SaveName, "X");
  Idle();
  Click(Item(70));
  Click(ListRow(120, 0));
  Click(Button(180, 315));
  Click(Button(94, 300));
  EditorMenu();
  EXPECT_STREQ(SaveName, "M1.kv") << "the first map in the list";

  // The load: every nation gets everything, StartRes stays the map's.
  StartRes[3][1] = 1234;
  ASSERT_TRUE(SaveMapa("M1.kv"));
  ResStock[2][2] = 5;
  Idle();
  Click(Item(110));
  Click(ListRow(100, 0));
  Click(Button(10, 315));
  EXPECT_EQ(EditorMenu(), ChoiceLoad);
  EXPECT_EQ(DialogDone, 1);
  for (int n = 0; n < 8; n++)
    for (int k = 1; k <= 3; k++) EXPECT_EQ(ResStock[n][k], 100000000) << n << " " << k;
  EXPECT_EQ(StartRes[3][1], 1234);
  EXPECT_EQ(LocalNation, 0);
  EXPECT_EQ(std::string(Nations[5].FileName), "orcs.nds");
  EXPECT_EQ(Nations[5].NatMask, 1 << 5);
  EXPECT_EQ(plat::headless::StepsLeft(), 0u);
  EXPECT_TRUE(harness::ReadFile(dir->File("X.kv")).empty());
}

TEST_F(GameDialogTest, TheObjectChoiceSetsTheTypeOrArmsTheWallTool) {
  PlaceType = 255;
  WallToolArmed = 0;
  Idle();
  Click(Button(10, 315));  // the first item, the wall
  ChooseObjectMenu();
  EXPECT_EQ(WallToolArmed, 1);
  EXPECT_EQ(PlaceType, 255);
  EXPECT_EQ(DialogDone, 1);

  WallToolArmed = 0;
  DialogDone = 0;
  Idle();
  Click(ListRow(100, 2));  // the list opens scrolled by four: "Колдун"
  Click(Button(10, 315));
  ChooseObjectMenu();
  EXPECT_EQ(PlaceType, 5);
  EXPECT_EQ(WallToolArmed, 0);

  DialogDone = 0;
  Idle();
  Click(ListRow(100, 1));
  Click(Button(180, 315));
  ChooseObjectMenu();
  EXPECT_EQ(PlaceType, 5);
  EXPECT_EQ(DialogDone, 0);
  EXPECT_EQ(kObjectItems, 41);
  EXPECT_EQ(ObjectItems[25].value, 28);  // the town centre
}

TEST_F(GameDialogTest, TheResourcesDialogReadsItsNumbersAndCanGiveThemToAll) {
  LocalNation = 2;
  for (auto& n : StartRes) n[1] = n[2] = n[3] = 7;
  // Gold "12A3", wood past the largest number, oil kept; then cancel
  // keeps the edits.
  Idle();
  Click(At(90 + 20, 110 + 10));
  Key(plat::VK_BACK);
  Keys("12A3");
  Click(At(90 + 20, 150 + 10));
  Keys("99999999999");
  Click(Button(179, 280));
  EXPECT_EQ(ResourcesMenu(), ChoiceCancel);
  EXPECT_EQ(StartRes[2][1], 12);
  EXPECT_EQ(StartRes[2][2], INT32_MAX);
  EXPECT_EQ(StartRes[2][3], 7);
  EXPECT_EQ(StartRes[1][1], 7);

  Idle();
  Click(At(90 + 20, 190 + 10));
  for (int i = 0; i < 3; i++) Key(plat::VK_BACK);
  Keys("A5");
  Click(Button(179, 315));
  EXPECT_EQ(ResourcesMenu(), ChoiceAllPlayers);
  for (int n = 0; n < 8; n++) {
    EXPECT_EQ(StartRes[n][1], 12) << n;
    EXPECT_EQ(StartRes[n][2], INT32_MAX) << n;
    EXPECT_EQ(StartRes[n][3], 0) << n;
  }
}

TEST(ReadDecimal, LeadingDigitsSaturated) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {{"", 0},           {"ABC", 0},         {"12A3", 12},          {"007", 7},
                        {"2147483647", INT32_MAX}, {"2147483648", INT32_MAX}, {"99999999999999999999", INT32_MAX},
                        {" 5", 0}};
  for (const Case& c : cases) EXPECT_EQ(ReadDecimal(c.text), c.value) << c.text;
}

TEST(AddMapSuffix, OnlyWithoutKvAndWhileItFits) {
  struct Case {
    const char* name;
    const char* result;
  };
  const Case cases[] = {{"M1", "M1.kv"}, {"M1.kv", "M1.kv"}, {"A.kvB", "A.kvB"}, {"", ".kv"}};
  for (const Case& c : cases) {
    char name[128];
    std::strcpy(name, c.name);
    AddMapSuffix(name, sizeof name);
    EXPECT_STREQ(name, c.result) << c.name;
  }
  char full[8] = "ABCDEF";
  AddMapSuffix(full, sizeof full);
  EXPECT_STREQ(full, "ABCDEF");
}

}  // namespace
