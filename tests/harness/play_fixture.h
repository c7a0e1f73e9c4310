// The program as the shell starts it, headless, and a game on a map of the
// data kit, driven by whole frames of the game loop: for the end-to-end
// tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

#include "ai/city.h"
#include "airsea/shots.h"
#include "commands/cmdbuf.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/tick.h"
#include "map/fog.h"
#include "engine/this_machine.h"
#include "map/mapfiles.h"
#include "map/mapview.h"
#include "map/relief.h"
#include "map/terrain_paint.h"
#include "tests/harness/computer_game.h"
#include "tests/harness/harness.h"
#include "tests/harness/shell_start.h"
#include "ui/loops.h"
#include "ui/mapmouse.h"
#include "ui/cmdpanel.h"
#include "descriptions/monster_type.h"
#include "units/nature.h"
#include "units/create.h"
#include "units/orders.h"
#include "units/unit.h"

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

  // A new game on a map of the kit (computer_game::NewGame).
  void StartGame(const char* map) { ASSERT_TRUE(computer_game::NewGame(map)); }

  // The nations played by the computer from their start cells
  // (computer_game::SeatComputerNations).
  void SeatComputerNations(const std::vector<int>& nations) {
    ASSERT_EQ(computer_game::SeatComputerNations(nations), "");
  }

  // The game loop's first full redraw, then one active frame of it.
  void FirstFrame() {
    LayoutGameScreen();
    RedrawAll();
    FullRedraw = QuitLoop = MenuRequest = 0;
  }
  void Frame() { shellstart::GameFrame(); }
  // A frame's play without its pictures, for the long plays: the tick, the
  // shots' flight that the frame's map view runs once after each tick, and
  // the frame's end (commands, the map the target search reads, spells).
  // Nothing else the drawing does changes the game. The player's part, when
  // given, runs before the frame's end, as the redraw's input passes do.
  void PlayFrame(const std::function<void()>& player = {}) {
    PumpMessages();
    GameTick();
    ProcessShots();
    if (player) player();
    EndGameFrame();
    MenuRequest = 0;
  }

  // The screen pixel at the centre of map cell (x, y).
  static int ScreenX(int x) { return smapx + 32 * (x - mapx) + 16; }
  static int ScreenY(int y) { return smapy + 32 * (y - mapy) + 16; }
  // The off-screen image the frame was drawn into.
  static uint8_t Px(int x, int y) { return DrawBase[static_cast<size_t>(y) * ImagePitch + x]; }
};

// Each nation's losses, looked at after every frame: a unit counts once,
// when its slot is seen to hold it no longer alive (dead, freed or reused).
struct Losses {
  int of[8] = {};
  void Look() {
    top = std::max<int>(top, MaxObj);
    for (int i = 0; i < top; i++) {
      const Unit* u = i < MaxObj ? UnitTable[i] : nullptr;
      const uint32_t alive = u && !u->Dead ? u->Serial + 1u : 0;
      if (seen[i] != 0 && seen[i] != alive) of[nation[i] & 7]++;
      seen[i] = alive;
      if (alive) nation[i] = u->NNum;
    }
  }
  int Total() const {
    int sum = 0;
    for (int n : of) sum += n;
    return sum;
  }

 private:
  int top = 0;  // the slots ever used
  std::vector<uint32_t> seen = std::vector<uint32_t>(kMaxUnits);
  std::vector<uint8_t> nation = std::vector<uint8_t>(kMaxUnits);
};

}  // namespace play
