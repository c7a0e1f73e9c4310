// The save list and the save and load dialogs, driven by clicks: the files
// the list takes and leaves out, the commands the in-game dialogs issue and
// the main menu's load.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/cmdbuf.h"
#include "commands/executor.h"
#include "engine/files.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "saves/loadsave.h"
#include "tests/harness/harness.h"
#include "tests/harness/menu_clicks.h"
#include "tests/ui/panel_fixture.h"
#include "ui/gamedialogs.h"
#include "map/layers.h"
#include "ui/savedialogs.h"
#include "ui/widget_kinds.h"
#include "ui/widgets.h"
#include "units/create.h"
#include "units/nature.h"
#include "units/unit.h"

namespace {

using menu_clicks::Click;
using menu_clicks::Idle;
using menu_clicks::Point;
using namespace plat::headless;

// A save file's header (and the view that ends it) with nothing after it.
std::vector<uint8_t> Header(int32_t key, const std::string& title, int32_t version = SaveVersion,
                            const char* tag = "8QJH", int length = -1) {
  std::vector<uint8_t> b(tag, tag + 4);
  le::Put32(b, static_cast<uint32_t>(version));
  le::Put32(b, static_cast<uint32_t>(key));
  le::Put16(b, 1);
  le::Put8(b, static_cast<uint32_t>(length >= 0 ? length : static_cast<int>(title.size()) + 1));
  b.insert(b.end(), title.begin(), title.end());
  if (length < 0) b.push_back(0);
  le::Put32(b, 10);
  le::Put32(b, 10);
  return b;
}

// The in-game dialogs on the map view's centre, the main menu's below the
// middle of 1024 x 768; positions relative to the dialog.
Point InGame(int x, int y) { return menu_clicks::InGame(x, y); }
Point MainMenuAt(int x, int y) { return {((1024 - 352) >> 1) + x, 768 - 432 + y}; }
Point Row(Point (*at)(int, int), int listY, int row) { return at(60 + 30, listY + 27 * row + 10); }
void Key(int vk) { ScriptStep({KeyDown(vk)}); }

class SaveDialogTest : public panelfix::PanelTest {
 protected:
  void SetUp() override {
    panelfix::PanelTest::SetUp();
    FirstFrame();
    ClearCommands();
    DialogDone = 0;
    SaveName[0] = 0;
  }
  void TearDown() override {
    FreeSaveList();
    panelfix::PanelTest::TearDown();
  }
  static void Write(const std::string& file, const std::vector<uint8_t>& bytes) { harness::WriteFile(file, bytes); }
  // The commands in the buffer.
  static std::vector<Command> Commands() {
    std::vector<Command> out;
    for (int pos = 0; pos < CmdLen;) {
      Command c;
      if (DecodeCommand(CmdBuf, CmdLen, pos, c) != CmdScan::Command) break;
      out.push_back(c);
      pos += c.size;
    }
    return out;
  }
  static std::string NameOf(const Command& c) { return std::string(reinterpret_cast<const char*>(c.tail), c.tailLen); }
};

TEST_F(SaveDialogTest, TheListTakesTheSavesOfThisVersionInNameOrder) {
  for (const std::string& f : plat::ListFiles("*.sav")) plat::RemoveFile(f.c_str());
  std::vector<uint8_t> cut = Header(3, "Cut");
  cut.resize(14);
  std::vector<uint8_t> open = Header(4, "Open", SaveVersion, "8QJH", 5);  // no terminator within its length
  std::vector<uint8_t> huge = Header(5, std::string(140, 'x'), SaveVersion, "8QJH", 141);
  Write("g.sav", Header(9, "Два"));
  Write("a.sav", Header(7, "Один"));
  Write("b.sav", Header(8, "Old", 14));
  Write("c.sav", Header(8, "Tag", SaveVersion, "XXXX"));
  Write("d.sav", cut);
  Write("e.sav", open);
  Write("f.sav", huge);
  Write("i.sav", Header(6, "Zero", SaveVersion, "8QJH", 0));  // a length of 0: not even the terminator
  Write("h.txt", Header(8, "Text"));
  WidgetSet set;
  ItemList* list = AddScrolledList(&set, nullptr, 0, 0);
  ListSaves(list);
  ASSERT_EQ(SaveCount, 2);
  EXPECT_EQ(SaveFiles[0], "a.sav");
  EXPECT_EQ(SaveTitles[0], "Один");
  EXPECT_EQ(SaveIds[0], 7);
  EXPECT_EQ(SaveFiles[1], "g.sav");
  EXPECT_EQ(SaveTitles[1], "Два");
  EXPECT_EQ(SaveIds[1], 9);
  ASSERT_EQ(list->Count, 2);
  EXPECT_EQ(ItemListGet(list, 1)->Text, "Два");
  EXPECT_EQ(ItemListGet(list, 1)->Value, 1);
  // Listing again starts afresh.
  ListSaves(list);
  EXPECT_EQ(SaveCount, 2);
  FreeSaveList();
  EXPECT_EQ(SaveCount, 0);
  EXPECT_TRUE(SaveTitles[0].empty());
}

TEST_F(SaveDialogTest, Only128SavesAreListed) {
  for (int i = 0; i < 130; i++) {
    char name[16];
    std::snprintf(name, sizeof name, "s%03d.sav", i);
    Write(name, Header(i, "Save " + std::to_string(i)));
  }
  WidgetSet set;
  ItemList* list = AddScrolledList(&set, nullptr, 0, 0);
  ListSaves(list);
  EXPECT_EQ(SaveCount, kMaxSaves);
  EXPECT_EQ(list->Count, kMaxSaves);
  EXPECT_EQ(SaveFiles[127], "s127.sav");
  EXPECT_EQ(SaveIds[127], 127);
}

TEST_F(SaveDialogTest, TheInGameLoadIssuesTheLoadCommandOfTheChosenSave) {
  Write("a.sav", Header(7, "Один"));
  Write("b.sav", Header(11, "Два"));
  LocalNation = 3;
  Click(Row(InGame, 100, 1));
  Click(InGame(10 + 20, 315 + 10));
  LoadGameMenu();
  EXPECT_EQ(DialogDone, 1);
  const std::vector<Command> cmds = Commands();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].op, OP_LOAD_GAME);
  EXPECT_EQ(cmds[0].nation, 3);
  EXPECT_EQ(static_cast<int32_t>(cmds[0].arg[0]), 11);
  EXPECT_EQ(NameOf(cmds[0]), "Два");
  EXPECT_EQ(SaveCount, 0);  // freed with the dialog
}

TEST_F(SaveDialogTest, WithoutSavesOkDoesNothingAndCancelIssuesNothing) {
  for (const std::string& f : plat::ListFiles("*.sav")) plat::RemoveFile(f.c_str());
  Click(InGame(10 + 20, 315 + 10));  // OK: disabled
  Click(Row(InGame, 100, 0));        // the empty list: no selection
  Click(InGame(10 + 20, 315 + 10));
  Click(InGame(180 + 20, 315 + 10));
  LoadGameMenu();
  EXPECT_EQ(MenuChoice, ChoiceCancel);
  EXPECT_EQ(StepsLeft(), 0u);
  EXPECT_EQ(DialogDone, 0);
  EXPECT_EQ(CmdLen, 0);
}

TEST_F(SaveDialogTest, TheSaveDialogWantsANameAndIssuesTheSaveCommand) {
  const Point edit = InGame(60 + 20, 75 + 10), ok = InGame(10 + 20, 315 + 10), cancel = InGame(180 + 20, 315 + 10);
  // No name: OK is disabled; a letter taken back disables it again.
  Click(ok);
  Click(edit);
  Key('A');
  Key(plat::VK_BACK);
  Click(ok);
  Click(cancel);
  SaveGameMenu();
  EXPECT_EQ(MenuChoice, ChoiceCancel);
  EXPECT_EQ(StepsLeft(), 0u);
  EXPECT_EQ(DialogDone, 0);
  EXPECT_EQ(CmdLen, 0);

  Click(edit);
  Key('A');
  Key('B');
  Click(ok);
  LocalNation = 2;
  SaveGameMenu();
  const uint32_t now = plat::TickCount();
  EXPECT_EQ(DialogDone, 1);
  EXPECT_STREQ(SaveName, "AB");
  const std::vector<Command> cmds = Commands();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].op, OP_SAVE_GAME);
  EXPECT_EQ(cmds[0].nation, 2);
  EXPECT_LE(now - cmds[0].arg[0], 100u);  // the tick count as its key
  EXPECT_EQ(NameOf(cmds[0]), "AB");
}

// A title is no file name: one with separators and ".." is saved into the
// catalogue's own file, listed, and loaded again through the dialogs; the
// map editor, whose map name it becomes, refuses it as a file name and says
// so.
TEST_F(SaveDialogTest, ATitleOfAnyBytesIsSavedAndLoadedAndRefusedAsAMapName) {
  const Point ok = InGame(10 + 20, 315 + 10);
  std::strcpy(SaveName, "../x");
  ResStock[0][1] = 4321;
  Click(ok);
  SaveGameMenu();
  ExecuteCommands();
  int32_t key = 0;
  std::string title;
  ASSERT_TRUE(ReadSaveHeader("save0.sav", key, title));
  EXPECT_EQ(title, "../x");

  ResStock[0][1] = 1;
  Click(Row(InGame, 100, 0));
  Click(ok);
  LoadGameMenu();
  ExecuteCommands();
  EXPECT_EQ(ResStock[0][1], 4321) << "the save was not loaded";
  EXPECT_STREQ(SaveName, "../x");

  // The map editor's save dialog, on that name. A run of an older build
  // may have left the file there.
  std::remove("../x.kv");
  plat::ClearMessageBoxLog();
  Click(ok);
  SaveMapMenu();
  EXPECT_EQ(StepsLeft(), 0u);
  ASSERT_EQ(plat::MessageBoxLog().size(), 1u);
  EXPECT_EQ(plat::MessageBoxLog()[0].caption, "Saving failed...");
  EXPECT_EQ(plat::MessageBoxLog()[0].text, "Can't save map file: a map's name holds no \"/\", \"\\\" or \"..\".");
  EXPECT_FALSE(plat::FileExists("../x.kv"));
}

TEST_F(SaveDialogTest, AFailedLoadFromTheMainMenuIsReportedAndStaysInTheMenu) {
  std::vector<uint8_t> broken = Header(7, "Broken");
  broken.resize(broken.size() + 40, 0xEE);
  Write("a.sav", broken);
  plat::ClearMessageBoxLog();
  Click(Row(MainMenuAt, 100, 0));
  Click(MainMenuAt(10 + 20, 315 + 10));
  LoadGameMainMenu();
  EXPECT_EQ(MenuChoice, ChoiceCancel);
  EXPECT_EQ(DialogDone, 0);
  ASSERT_EQ(plat::MessageBoxLog().size(), 1u);
  EXPECT_EQ(plat::MessageBoxLog()[0].caption, "Loading failed...");
  EXPECT_EQ(SaveCount, 0);
}

}  // namespace
