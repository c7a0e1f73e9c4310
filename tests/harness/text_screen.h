// A 1024 by 768 image with the kit's small font, for tests that compare a
// panel's text with the same lines drawn by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/font.h"
#include "engine/rlc.h"
#include "engine/screen.h"
#include "engine/settings.h"

namespace textscreen {

// Opens the display and puts Font16dr1 on the kit's set; run from a
// GameTest (the data copy is the current directory).
inline void Open() {
  ModeWidth = 1024;
  ModeHeight = 768;
  ASSERT_TRUE(InitDirectDraw());
  ResetClipWindow();
  RlcSet* set = nullptr;
  ASSERT_TRUE(LoadRlc("16x16dr1.rlc", set));
  InitGlyphFont(&Font16dr1, set, 0);
}

inline std::vector<uint8_t> Image() { return std::vector<uint8_t>(DrawBase, DrawBase + ImageRows * ImagePitch); }
inline void Clear() { std::memset(DrawBase, 0, static_cast<size_t>(ImageRows) * ImagePitch); }

}  // namespace textscreen
