// A headless display of 800 x 600 with the off-screen image, the input
// state cleared, and a widget set of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "tests/harness/call_trace.h"
#include "engine/font.h"
#include "engine/rlc.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"
#include "ui/widgets.h"

// A font of 256 glyphs, each a w x h block of one colour; the blank (32) is
// as wide but draws nothing.
inline std::unique_ptr<RlcSet> BlockFont(int w, int h, uint8_t colour) {
  std::vector<uint8_t> d(8 + 4 * 256);
  d[5] = 1;  // 256 sprites
  for (int i = 0; i < 256; i++) {
    const uint32_t at = static_cast<uint32_t>(d.size());
    for (int k = 0; k < 4; k++) d[8 + 4 * i + k] = static_cast<uint8_t>(at >> (8 * k));
    d.insert(d.end(), {static_cast<uint8_t>(w), 0, static_cast<uint8_t>(h), 0});
    for (int r = 0; r < h; r++) {
      if (i == ' ') {
        d.push_back(0);
        continue;
      }
      d.insert(d.end(), {1, 0, static_cast<uint8_t>(w)});
      d.insert(d.end(), static_cast<size_t>(w), colour);
    }
  }
  auto set = std::make_unique<RlcSet>();
  set->data = std::move(d);
  set->count = 256;
  return set;
}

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
    calls::Hook = nullptr;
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
