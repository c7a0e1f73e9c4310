// The key left waiting belongs to the screen it was pressed on: a key of
// the single-player set-up does not reach the game it starts, nor a key of
// the game menu the game it returns to.
#include <gtest/gtest.h>

#include <string>

#include "tests/harness/call_trace.h"
#include "engine/keycommands.h"
#include "engine/shell.h"
#include "map/mapview.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"
#include "tests/harness/menu_clicks.h"
#include "tests/harness/play_fixture.h"
#include "ui/gamedialogs.h"
#include "map/layers.h"
#include "ui/loops.h"
#include "ui/widgets.h"

namespace {

using namespace menu_clicks;
using plat::headless::KeyDown;
using plat::headless::ScriptStep;

class SetupKeysTest : public harness::GameTest {
 protected:
  void TearDown() override {
    calls::Hook = nullptr;
    harness::GameTest::TearDown();
  }
};

TEST_F(SetupKeysTest, AKeyOfTheSetUpDoesNotReachTheGame) {
  Click(MainMenuItem(241));
  ScriptStep({KeyDown(plat::VK_F1)});  // help, were it the game's
  ScriptStep({KeyDown('C')});          // the block overlay, were it the game's
  Click(MapRow(1));
  Click(SetupOk());
  bool sawFrame = false;
  int request = -1;
  uint8_t blocks = 0;
  harness::TracePumps();
  calls::Hook = [&](const std::string& e) {
    if (e == "PumpMessages") harness::MarkFrameEnds();
    if (e != "SpellStep" || sawFrame) return;
    // The first frame's end: its tick has taken whatever key was waiting.
    sawFrame = true;
    request = MenuRequest ? MenuRequestKind : 0;
    blocks = ShowBlockInfo;
    plat::RequestQuit();
  };
  const uint8_t blocksBefore = ShowBlockInfo;
  calls::StartRecording();
  WinMain(nullptr, nullptr, "", 1);
  ASSERT_TRUE(sawFrame) << "no game ran";
  EXPECT_EQ(request, 0) << "a dialog was asked for on the game's first frame";
  EXPECT_EQ(blocks, blocksBefore);
}

class MenuKeysTest : public play::PlayTest {
 protected:
  void SetUp() override {
    play::PlayTest::SetUp();
    LoadMenus();
    StartGame("plains96.kv");
    FirstFrame();
  }
};

TEST_F(MenuKeysTest, AKeyOfTheGameMenuDoesNotReachTheGame) {
  const uint8_t blocksBefore = ShowBlockInfo;
  Idle();
  ScriptStep({KeyDown('C')});
  Click(InGameButton(94, 300));  // "ПРОДОЛЖИТЬ"
  EXPECT_EQ(GameMenu(), ChoiceContinue);
  EXPECT_EQ(plat::headless::StepsLeft(), 0u);
  ProcessGameKeys();
  EXPECT_EQ(ShowBlockInfo, blocksBefore);
  EXPECT_EQ(MenuRequest, 0);
}

}  // namespace
