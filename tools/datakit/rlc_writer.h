// The one writer of the run-length sprite format (".rlc", ".rlx") that every
// sprite set of the kit goes through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace datakit {

// A sprite as a picture: w x h palette indices, row by row; 0 is transparent
// (so opaque black is drawn with the near-black 1).
struct Sprite {
  int w = 0, h = 0;
  std::vector<uint8_t> px;

  Sprite() = default;
  Sprite(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height, 0) {}
  uint8_t& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
  uint8_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
  // Sets a pixel; coordinates outside the sprite are ignored.
  void Set(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) at(x, y) = c;
  }
};

// The whole file: header, offsets, the sprites' rows of runs. Exits the kit
// with a message on a sprite the format cannot hold (a side past 65535, or a
// row needing more than 255 runs).
std::vector<uint8_t> EncodeRlc(const std::vector<Sprite>& sprites);

// Rings every coloured shape with a one-pixel outline of the given colour,
// through the four side neighbours or all eight.
void OutlineSprite(Sprite& s, uint8_t colour, bool diagonals);

}  // namespace datakit
