// The program as the shell starts it, headless, and a game on a map of the
// data kit, driven by whole frames of the game loop: for the end-to-end
// tests.
#pragma once

#include <gtest/gtest.h>

#include "ai/city.h"
#include "commands/cmdbuf.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/tick.h"
#include "map/fog.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "map/mapview.h"
#include "map/relief.h"
#include "map/terrain_paint.h"
#include "tests/harness/harness.h"
#include "tests/shell_start.h"
#include "ui/loops.h"
#include "ui/mapmouse.h"
#include "ui/cmdpanel.h"
#include "ui/pending.h"
#include "units/orders.h"

namespace play {

class PlayTest : public harness::GameTest {
 public:
  void SetUp() override {
    harness::GameTest::SetUp();
    StartProgram();
  }

  // The start-up of the program shell up to its message loop.
  void StartProgram() {
    ASSERT_TRUE(shellstart::StartShell());
    ASSERT_EQ(AppActive, 1);
    ASSERT_EQ(ScreenWidth, ModeWidth);
  }

  // A new game on a map of the kit, as the set-up menus start one.
  void StartGame(const char* map) {
    ASSERT_TRUE(LoadMapaTerrain(map));
    ResetForGame();
    // No opponent ticked: the computer runs no nation unless a test asks.
    for (City& c : Cities) c.FlagsA &= static_cast<uint8_t>(~kCityComputer);
    LocalNation = 0;
    GameTickNo = 0;
  }

  // The game loop's first full redraw, then one active frame of it.
  void FirstFrame() {
    LayoutGameScreen();
    RedrawAll();
    FullRedraw = QuitLoop = MenuRequest = 0;
  }
  void Frame() { shellstart::GameFrame(); }

  // The screen pixel at the centre of map cell (x, y).
  static int ScreenX(int x) { return smapx + 32 * (x - mapx) + 16; }
  static int ScreenY(int y) { return smapy + 32 * (y - mapy) + 16; }
  // The off-screen image the frame was drawn into.
  static uint8_t Px(int x, int y) { return DrawBase[static_cast<size_t>(y) * ImagePitch + x]; }
};

}  // namespace play
