// A headless display of 800 x 600 with the off-screen image, the input
// state cleared, and a widget set of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/pending.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"
#include "ui/widgets.h"

class UiTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    SetDefaultSettings();
    ModeWidth = 800;
    ModeHeight = 600;
    ASSERT_TRUE(InitDirectDraw());
    ResetClipWindow();
    mx = my = 0;
    lp = LeftHeld = KeyWaiting = 0;
    LastKey = 0;
    MenuChoice = ChoiceNone;
  }
  void TearDown() override {
    DestroyWidgets(&set);
    pending::Hook = nullptr;
    harness::GameTest::TearDown();
  }
  uint8_t& Image(int x, int y) { return DrawBase[static_cast<ptrdiff_t>(y) * ImagePitch + x]; }
  void FillImage(uint8_t v) {
    for (int y = 0; y < ImageRows; y++) std::memset(&Image(0, y), v, static_cast<size_t>(ImagePitch));
  }
  // A pattern no two neighbouring pixels share, never 0.
  void PatternImage() {
    for (int y = 0; y < ImageRows; y++)
      for (int x = 0; x < ImagePitch; x++) Image(x, y) = static_cast<uint8_t>(1 + (x * 3 + y * 7) % 250);
  }
  void FillSurface(uint8_t v) {
    uint8_t* base = nullptr;
    int pitch = 0;
    ASSERT_TRUE(plat::DisplayLock(base, pitch));
    std::memset(base, v, static_cast<size_t>(pitch) * plat::DisplayHeight());
    plat::DisplayUnlock();
  }
  // The screen as width x height palette indices.
  static uint8_t At(const std::vector<uint8_t>& screen, int x, int y) {
    return screen[static_cast<size_t>(y) * plat::DisplayWidth() + x];
  }
  WidgetSet set;
};
