// "cursor_y.rlc", the mouse cursors, each within 32 x 32 with its hot spot
// where the game expects it: 0 the arrow (tip at 0, 0), 1 an hourglass,
// 2 the order target of the map-click modes (centre at 16, 15), 3 the
// spell-casting mark (centre at 16, 16).
#include <cstdlib>

#include "tools/datakit/kit.h"
#include "tools/datakit/palette.h"
#include "tools/datakit/rlc_writer.h"

namespace datakit {
namespace {

constexpr uint8_t kOutline = 1;  // near black: 0 is transparent in a sprite

Sprite Arrow() {
  Sprite s(32, 32);
  // A wedge down from the tip, then a stem to the lower right.
  for (int y = 1; y <= 15; y++)
    for (int x = 1; x <= y * 2 / 3; x++) s.at(x, y) = pal::kWhite;
  for (int y = 12; y <= 21; y++)
    for (int x = 3 + (y - 12) / 2; x <= 6 + (y - 12) / 2; x++) s.at(x, y) = pal::kWhite;
  OutlineSprite(s, kOutline, false);
  // The tip itself is the hot spot: it must show.
  s.at(0, 0) = kOutline;
  return s;
}

Sprite Hourglass() {
  Sprite s(32, 32);
  for (int y = 4; y <= 26; y++) {
    const int half = 1 + std::abs(y - 15) * 9 / 11;
    for (int x = 15 - half; x <= 15 + half; x++) s.at(x, y) = y < 15 ? pal::kYellow : pal::kWhite;
  }
  for (int x = 4; x <= 26; x++) s.at(x, 3) = s.at(x, 27) = pal::kUiFirst + 8;
  OutlineSprite(s, kOutline, false);
  return s;
}

// A ring with four ticks round the centre (cx, cy).
Sprite Target(int cx, int cy, uint8_t colour) {
  Sprite s(32, 32);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      if (d2 >= 64 && d2 <= 100) s.at(x, y) = colour;
    }
  for (int i = 3; i <= 6; i++) {
    s.Set(cx - 7 - i, cy, colour);
    s.Set(cx + 7 + i, cy, colour);
    s.Set(cx, cy - 7 - i, colour);
    s.Set(cx, cy + 7 + i, colour);
  }
  s.at(cx, cy) = colour;
  OutlineSprite(s, kOutline, false);
  return s;
}

// An eight-pointed star round (cx, cy).
Sprite CastMark(int cx, int cy) {
  Sprite s(32, 32);
  for (int i = -10; i <= 10; i++) {
    const uint8_t c = std::abs(i) < 4 ? pal::kWhite : pal::kNationFirst + 3;
    s.Set(cx + i, cy, c);
    s.Set(cx, cy + i, c);
    if (std::abs(i) <= 7) {
      s.Set(cx + i, cy + i, c);
      s.Set(cx + i, cy - i, c);
    }
  }
  OutlineSprite(s, kOutline, true);
  return s;
}

void WriteCursors(const std::string& dir) {
  WriteBytes(dir, "cursor_y.rlc", EncodeRlc({Arrow(), Hourglass(), Target(16, 15, pal::kYellow), CastMark(16, 16)}));
}
Register reg("cursor", WriteCursors);

}  // namespace
}  // namespace datakit
