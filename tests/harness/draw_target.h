// Points the drawing at a small image of the test's own for its lifetime, so
// that drawing code can be checked pixel by pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/screen.h"

namespace harness {

struct DrawTarget {
  std::vector<uint8_t> px;
  int pitch;
  uint8_t* savedBase;
  int savedPitch;
  DrawTarget(int w, int h, uint8_t fill) : px(static_cast<size_t>(w) * h, fill), pitch(w) {
    savedBase = DrawBase;
    savedPitch = ImagePitch;
    DrawBase = px.data();
    ImagePitch = pitch;
  }
  ~DrawTarget() {
    DrawBase = savedBase;
    ImagePitch = savedPitch;
  }
  DrawTarget(const DrawTarget&) = delete;
  DrawTarget& operator=(const DrawTarget&) = delete;
  uint8_t At(int x, int y) const { return px[static_cast<size_t>(y) * pitch + x]; }
};

}  // namespace harness
