// The key commands of the game and of the editor: one table of keys with
// the state they change and the commands they put in the buffer, then the
// keys through the real frames (groups stored and recalled, one key a tick)
// and the digest they leave alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/cmdbuf.h"
#include "commands/selection.h"
#include "engine/cursor.h"
#include "engine/digest.h"
#include "engine/keycommands.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/mapview.h"
#include "map/terrain_paint.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "tests/harness/play_fixture.h"
#include "map/layers.h"
#include "ui/loops.h"
#include "ui/mapmouse.h"
#include "units/create.h"
#include "units/nation.h"
#include "units/walls.h"
#include "units/unit.h"

namespace {

using play::PlayTest;

// Every value a key may change, read and written as an int.
struct Var {
  const char* name;
  // Reading and writing go through functions, so flags, enums and even a file can share one table
  // of ints.
  std::function<int()> get;
  std::function<void(int)> set;
};
// The variable's own spelling becomes its name in the table, which is how presets and expected
// changes refer to it. The lambdas capture nothing, so v has to be a global, and the setter casts
// back to the variable's declared type.
#define KEY_VAR(v) \
  Var { #v, [] { return static_cast<int>(v); }, [](int x) { v = static_cast<decltype(v)>(x); } }
const std::vector<Var>& Vars() {
  // The order of these entries is the order in which Changes prints them. An expected string in
  // kKeys has to follow it, as in "CommandMode=2 PaintMode=0"; the same values the other way round
  // would fail the comparison.
  static const std::vector<Var> vars = {
      KEY_VAR(CommandMode),   KEY_VAR(MenuRequest),   KEY_VAR(MenuRequestKind), KEY_VAR(BuildMode),
      KEY_VAR(WallToolArmed), KEY_VAR(MapClickMode),  KEY_VAR(CursorFrame),     KEY_VAR(CursorHotX),
      KEY_VAR(CursorHotY),    KEY_VAR(ShowHealthBars), KEY_VAR(ShowBlockInfo),  KEY_VAR(HideDebugInfo),
      KEY_VAR(EditorHelp),    KEY_VAR(FleeMode),      KEY_VAR(PaintMode),       KEY_VAR(PaintKind),
      KEY_VAR(PaintPen),      KEY_VAR(HillMode),      KEY_VAR(HillStep),        KEY_VAR(HillPen),
      KEY_VAR(PickStartPos),  KEY_VAR(PlaceType),     KEY_VAR(LocalNation),     KEY_VAR(HalfView),
      KEY_VAR(NationSwitchMode), KEY_VAR(FreePlacement),
      // What a key does besides: the screenshot file.
      Var{"screen.raw", [] { return std::filesystem::exists("screen.raw") ? 1 : 0; }, [](int) {
            // Setting any value removes the file, so Baseline's 0 clears away the screenshot of an
            // earlier case. With no file there, the remove does nothing.
            std::filesystem::remove("screen.raw");
          }},
  };
  return vars;
}
#undef KEY_VAR

std::vector<int> Snapshot() {
  std::vector<int> v;
  for (const Var& var : Vars()) v.push_back(var.get());
  return v;
}

// "Name=value ..." of what differs from before, in the table's order.
std::string Changes(const std::vector<int>& before) {
  std::string out;
  // Both snapshots come from Vars, so index i means the same variable in each. A key that writes
  // the value already there leaves no trace. That is why F2 in the editor is tried with
  // PaintKind=3 set first: its reset to 0 would not show otherwise.
  const std::vector<int> now = Snapshot();
  for (size_t i = 0; i < now.size(); i++)
    if (now[i] != before[i]) out += std::string(out.empty() ? "" : " ") + Vars()[i].name + "=" + std::to_string(now[i]);
  return out;
}

// "op:nation:args ..." of the commands in the buffer.
std::string Commands() {
  std::string out;
  Command c;
  // The loop header has no step: pos moves on by the size of each decoded command. The walk ends
  // at CmdLen or at the first bytes that do not decode, and what was read up to there is returned.
  for (int pos = 0; pos < CmdLen;) {
    if (DecodeCommand(CmdBuf, CmdLen, pos, c) != CmdScan::Command) break;
    // Op 7 of nation 2 with the one argument 5 comes out as "7:2:5".
    out += std::string(out.empty() ? "" : " ") + std::to_string(c.op) + ":" + std::to_string(c.nation);
    for (int i = 0; i < c.nargs; i++) out += ":" + std::to_string(c.arg[i]);
    pos += c.size;
  }
  return out;
}

struct KeyCase {
  // Goes into EditorMode, which chooses between the game's keys and the editor's.
  bool editor;
  int key;
  bool ctrl;
  const char* preset;  // "Name=value ..." set before the key
  // What Changes must give, measured from the state after the preset; "" means that no variable of
  // the table may move.
  const char* changes;
  const char* commands;
};

// The numpad codes run on from VK_NUMPAD0. The keys count nations from 1 and LocalNation from 0,
// so numpad 1 selects nation 0 and numpad 8 nation 7.
constexpr int kNum1 = plat::VK_NUMPAD0 + 1, kNum3 = plat::VK_NUMPAD0 + 3, kNum8 = plat::VK_NUMPAD0 + 8;
// This serves as a preset, and its values are all nonzero so that each reset by Escape is seen.
// kDisarmed is compared with the output of Changes and therefore keeps the order of Vars.
constexpr const char* kArmed = "BuildMode=1 WallToolArmed=1 MapClickMode=1 CursorFrame=2 CursorHotX=16 CursorHotY=15";
constexpr const char* kDisarmed = "BuildMode=0 WallToolArmed=0 MapClickMode=0 CursorFrame=0 CursorHotX=0 CursorHotY=0";

// The rows start from Baseline's values: the commands carry nation 2, and a pen shows as changed
// because 5 differs from the 2 it had. The same key can go to different places: 5 encodes a
// command in the game but sets PaintPen in the editor, and with HillMode on, the editor's 9 sets
// HillPen. Rows with two empty strings at the end pin down keys that must do nothing.
const KeyCase kKeys[] = {
    // The game.
    {false, plat::VK_RETURN, false, "", "MenuRequest=1 MenuRequestKind=3", ""},
    {false, plat::VK_CAPITAL, false, "", "FleeMode=1", ""},
    {false, plat::VK_CAPITAL, false, "FleeMode=1", "FleeMode=0", ""},
    {false, plat::VK_ESCAPE, false, kArmed, kDisarmed, ""},
    {false, '5', true, "", "", "7:2:5"},
    {false, '5', false, "", "", "8:2:5"},
    {false, '0', true, "", "", "7:2:0"},
    {false, '9', false, "", "", "8:2:9"},
    {false, 'A', true, "", "CommandMode=1", ""},
    {false, 'A', false, "", "CommandMode=2", ""},
    {false, 'B', true, "", "CommandMode=9", ""},
    {false, 'B', false, "", "CommandMode=10", ""},
    {false, 'C', false, "", "ShowBlockInfo=1", ""},
    {false, 'D', true, "", "CommandMode=200", ""},
    {false, 'D', false, "", "CommandMode=201", ""},
    {false, 'F', true, "", "CommandMode=13", ""},
    {false, 'F', false, "", "CommandMode=14", ""},
    {false, 'G', false, "", "screen.raw=1", ""},
    {false, 'I', false, "HideDebugInfo=1", "HideDebugInfo=0", ""},
    {false, 'L', false, "", "HalfView=1", ""},
    {false, 'L', false, "HalfView=1", "HalfView=0", ""},
    // The terrain brushes are the editor's: M and the numpad's kinds and
    // steps do nothing in a game.
    {false, 'M', false, "", "", ""},
    {false, kNum3, false, "PaintMode=1", "", ""},
    {false, plat::VK_NUMPAD0 + 6, false, "PaintMode=1", "", ""},
    {false, kNum3, false, "", "", ""},
    {false, kNum1, false, "NationSwitchMode=1", "LocalNation=0", ""},
    {false, kNum8, false, "NationSwitchMode=1", "LocalNation=7", ""},
    {false, 'P', false, "", "", ""},
    {false, 'P', false, "FreePlacement=1", "MenuRequest=1 MenuRequestKind=2", ""},
    {false, 'Q', true, "", "CommandMode=3", ""},
    {false, 'Q', false, "", "CommandMode=4", ""},
    {false, 'S', true, "", "CommandMode=2", ""},
    {false, 'W', false, "", "WallToolArmed=1", ""},
    {false, 'X', true, "", "CommandMode=5", ""},
    {false, 'X', false, "", "CommandMode=6", ""},
    {false, 'Z', true, "", "CommandMode=11", ""},
    {false, 'Z', false, "", "CommandMode=12", ""},
    {false, plat::VK_F1, false, "", "MenuRequest=1 MenuRequestKind=4", ""},
    {false, plat::VK_F9, false, "", "PlaceType=255", ""},
    {false, plat::VK_F12, false, "", "MenuRequest=1 MenuRequestKind=1", ""},
    {false, plat::VK_OEM_3, false, "", "ShowHealthBars=1", ""},
    {false, 'Y', true, "", "", ""},
    {false, plat::VK_F2, false, "", "", ""},
    {false, 'T', false, "", "", ""},
    // The editor.
    {true, '5', false, "", "PaintPen=5", ""},
    {true, '5', true, "", "PaintPen=5", ""},
    {true, '9', false, "HillMode=1", "HillPen=9", ""},
    {true, '0', false, "", "", "8:2:0"},
    {true, '0', true, "", "", "7:2:0"},
    {true, plat::VK_ESCAPE, false, kArmed, kDisarmed, ""},
    {true, 'A', false, "", "CommandMode=2", ""},
    {true, 'B', true, "", "CommandMode=9", ""},
    {true, 'D', false, "", "CommandMode=201", ""},
    {true, 'Q', true, "", "CommandMode=3", ""},
    {true, 'X', false, "", "CommandMode=6", ""},
    {true, 'Z', true, "", "CommandMode=11", ""},
    {true, 'S', false, "PaintMode=1", "CommandMode=2 PaintMode=0", ""},
    {true, 'W', false, "PaintMode=1 HillMode=1", "WallToolArmed=1 PaintMode=0 HillMode=0", ""},
    {true, plat::VK_F2, false, "HillMode=1 PaintKind=3", "PaintMode=1 PaintKind=0 HillMode=0", ""},
    {true, plat::VK_F4, false, "", "PaintMode=1 PaintKind=2", ""},
    {true, plat::VK_F6, false, "", "PaintMode=1 PaintKind=4", ""},
    {true, 'F', false, "", "PaintMode=1 PaintKind=5", ""},
    {true, 'N', false, "", "PaintMode=1 PaintKind=5", ""},
    {true, plat::VK_F7, false, "PaintMode=1", "PaintMode=0 HillMode=1 HillStep=1", ""},
    {true, plat::VK_F8, false, "", "HillMode=1 HillStep=-1", ""},
    {true, plat::VK_F1, false, "EditorHelp=1", "EditorHelp=0", ""},
    {true, plat::VK_F9, false, "PaintMode=1 HillMode=1", "PaintMode=0 HillMode=0 PlaceType=255", ""},
    {true, plat::VK_F12, false, "", "MenuRequest=1 MenuRequestKind=1", ""},
    {true, kNum1, false, "PaintMode=1 HillMode=1", "PaintMode=0 HillMode=0 LocalNation=0", ""},
    {true, kNum8, false, "", "LocalNation=7", ""},
    {true, 'G', false, "", "screen.raw=1", ""},
    {true, 'I', false, "", "HideDebugInfo=1", ""},
    {true, 'L', false, "PaintMode=1", "PaintMode=0 HalfView=1", ""},
    {true, 'O', false, "", "", ""},
    {true, 'P', false, "PaintMode=1 HillMode=1", "MenuRequest=1 MenuRequestKind=2 PaintMode=0 HillMode=0", ""},
    {true, 'R', false, "HillMode=1", "MenuRequest=1 MenuRequestKind=3 HillMode=0", ""},
    {true, 'T', false, "HillMode=1", "HillMode=0 PickStartPos=1", ""},
    {true, plat::VK_OEM_3, false, "", "ShowHealthBars=1", ""},
    // Game keys the editor does not have.
    {true, plat::VK_RETURN, false, "", "", ""},
    {true, plat::VK_CAPITAL, false, "", "", ""},
    {true, 'C', false, "", "", ""},
    {true, 'M', false, "", "", ""},
};

class KeyTest : public PlayTest {
 protected:
  // The keys act on the state of a running game, so each test gets a loaded map and one frame
  // behind it before it touches a variable.
  void SetUp() override {
    PlayTest::SetUp();
    StartGame("plains96.kv");
    FirstFrame();
  }
  // Every value of the table at its start: 0, but for a placed type, the
  // brushes and a nation that is not the first.
  void Baseline() {
    // The half view is left through its own function while the flag is still set. If the loop
    // below zeroed HalfView first, this test would fail and the call would be skipped.
    if (HalfView) SetFullView();
    // The zeros come first, since the table also holds the four variables that get other values
    // below. Those values make a change visible: numpad 1 sets LocalNation to 0, which would go
    // unnoticed from 0.
    for (const Var& v : Vars()) v.set(0);
    PlaceType = 5;
    PaintPen = 2;
    HillPen = 3;
    LocalNation = 2;
    // An empty buffer here means that Commands later reports just what the key under test has
    // added.
    ClearCommands();
  }
  // Splits the string at blanks and each item at its "=". For "HideDebugInfo=1" eq is 13, so the
  // first 13 characters are compared with the whole of each name and the text from 14 on is the
  // number. Negative numbers work too. A name that is not in Vars is passed over silently, so a
  // misspelt preset sets nothing.
  static void Preset(const char* preset) {
    std::istringstream in(preset);
    std::string item;
    while (in >> item) {
      const size_t eq = item.find('=');
      for (const Var& v : Vars())
        if (item.compare(0, eq, v.name) == 0) v.set(std::stoi(item.substr(eq + 1)));
    }
  }
};

TEST_F(KeyTest, EveryKeyChangesItsStateAndEncodesItsCommands) {
  for (const KeyCase& c : kKeys) {
    // The order matters: the baseline wipes the case before, the preset goes on top of it, and the
    // snapshot comes last so that the preset is not counted as the key's doing.
    Baseline();
    Preset(c.preset);
    const std::vector<int> before = Snapshot();
    // EditorMode is not one of Vars, so Baseline does not reset it; it is set for each case here
    // and put back after the loop.
    EditorMode = c.editor;
    plat::headless::SetKeyHeld(plat::VK_CONTROL, c.ctrl);
    LastKey = c.key;
    // LastKey holds the code and KeyWaiting says that it is still unread. The key has to be marked
    // as read even when it has no meaning, as with Y in the game.
    KeyWaiting = 1;
    ProcessGameKeys();
    // A failure is labelled with the key's code in decimal: Ctrl+5 in the game reads "game key 53
    // with Ctrl".
    const std::string what = std::string(c.editor ? "editor " : "game ") + "key " + std::to_string(c.key) +
                             (c.ctrl ? " with Ctrl" : "") + (*c.preset ? " after " : "") + c.preset;
    EXPECT_EQ(KeyWaiting, 0) << what;
    EXPECT_EQ(Changes(before), c.changes) << what;
    EXPECT_EQ(Commands(), c.commands) << what;
    // Without a key waiting nothing happens at all.
    const std::vector<int> after = Snapshot();
    // LastKey still holds the same code for the second call, so the cleared KeyWaiting is what
    // keeps a toggle such as L from flipping back.
    const int len = CmdLen;
    ProcessGameKeys();
    EXPECT_EQ(Changes(after), "") << what;
    EXPECT_EQ(CmdLen, len) << what;
  }
  plat::headless::SetKeyHeld(plat::VK_CONTROL, false);
  EditorMode = 0;
}

TEST_F(KeyTest, ProcessEditorKeysReadsTheEditorTableAlone) {
  // Called directly (as the editor's own callers may), EditorMode or not.
  Baseline();
  // With EditorMode 0, ProcessGameKeys would turn this 5 into the command 8:2:5. The direct call
  // must set the pen and leave the buffer empty.
  EditorMode = 0;
  LastKey = '5';
  KeyWaiting = 1;
  ProcessEditorKeys();
  EXPECT_EQ(PaintPen, 5);
  EXPECT_EQ(CmdLen, 0);
}

TEST_F(KeyTest, GroupsGoThroughTheFrameAndOnlyTheLastKeyOfATickActs) {
  // Two units of nation 0 on the map; the first is selected.
  LocalNation = 0;
  // Scans the cells row by row from just inside the view's corner, skipping locked ones. Both loop
  // conditions test the count, so the search ends at the second unit, and the assertion below
  // guards the uses of made[1].
  std::vector<uint16_t> made;
  for (int y = mapy + 3; y <= msy && made.size() < 2; y++)
    for (int x = mapx + 3; x <= msx && made.size() < 2; x++)
      if (!LLock[y * kMapSide + x] && CreateUnit(Nations[0], x, y, 1)) made.push_back(NewUnitID);
  ASSERT_EQ(made.size(), 2u);
  // A selection is spread over the unit list, the serials, the count and the unit's own Selected
  // flag, and a test that sets one by hand has to keep them in agreement.
  SelUnits[0] = {made[0]};
  SelSerials[0] = {UnitTable[made[0]]->Serial};
  SelCount[0] = 1;
  UnitTable[made[0]]->Selected = 1;
  // The key goes into the message queue, but Ctrl changes at once. A press therefore has to be run
  // through its frame before the next one alters Ctrl.
  auto press = [](int vk, bool ctrl) {
    plat::headless::SetKeyHeld(plat::VK_CONTROL, ctrl);
    plat::headless::Post(plat::headless::KeyDown(vk));
  };
  // Ctrl+5 stores it as group 5 at the end of the frame.
  press('5', true);
  Frame();
  EXPECT_EQ(SelSets[5].Count, 1);
  EXPECT_EQ(SelSets[5].Units[0], made[0]);
  // Another selection, then 5 alone brings the group back.
  SelUnits[0] = {made[1]};
  // The count stays 1, as one unit takes the place of the other.
  SelSerials[0] = {UnitTable[made[1]]->Serial};
  UnitTable[made[0]]->Selected = 0;
  UnitTable[made[1]]->Selected = 1;
  press('5', false);
  Frame();
  ASSERT_EQ(SelCount[0], 1);
  EXPECT_EQ(SelUnits[0][0], made[0]);
  // Two keys before one tick: only the second acts.
  ShowHealthBars = 0;
  const int mode = CommandMode;
  press('I', false);
  press(plat::VK_OEM_3, false);
  PumpMessages();
  const uint8_t hide = HideDebugInfo;
  GameTick();
  EXPECT_EQ(ShowHealthBars, 1);
  EXPECT_EQ(HideDebugInfo, hide);
  EXPECT_EQ(CommandMode, mode);
  plat::headless::SetKeyHeld(plat::VK_CONTROL, false);
}

TEST_F(KeyTest, KeysThatOnlyChangeTheViewLeaveTheDigestAlone) {
  // What is shown and which nation this machine plays are no simulation.
  const int keys[] = {plat::VK_CAPITAL, 'C', 'G', 'I', 'L', 'L', plat::VK_OEM_3, plat::VK_ESCAPE, plat::VK_F9,
                      plat::VK_RETURN, 'A', 'M', kNum3};
  // Numpad 3 changes the nation in a game only in this mode; without it the key would do nothing
  // and prove nothing about the digest.
  NationSwitchMode = 1;
  // Taken once, before the first key. The state is not reset between keys, so every later digest
  // is checked against the sum of the changes so far; the second L takes back the half view of the
  // first.
  const uint64_t digest = StateDigest();
  for (int key : keys) {
    LastKey = key;
    KeyWaiting = 1;
    ProcessGameKeys();
    EXPECT_EQ(StateDigest(), digest) << key;
  }
  EXPECT_EQ(LocalNation, 2);  // numpad 3 in the hidden mode
  EXPECT_EQ(CmdLen, 0);
}

}  // namespace
