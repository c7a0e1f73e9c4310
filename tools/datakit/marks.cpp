// The start-up mark sets: "xrcross.rlc" (the rally-point cross, drawn in
// nation 0's shades so that each nation's remap recolours it) with its
// half-size twin "xrcross.rlx", and "img.rlc" (the units' damage marks:
// 0 a red down-pointer for a weakened unit, 1 a star, 2 a double chevron,
// 3 a chevron) with its half-size twin "img.rlx".
#include <algorithm>
#include <cstdlib>

#include "tools/datakit/kit.h"
#include "tools/datakit/palette.h"
#include "tools/datakit/rlc_writer.h"

namespace datakit {
namespace {

constexpr uint8_t kOutline = 1;  // near black: 0 is transparent in a sprite

void Outline(Sprite& s) { OutlineSprite(s, kOutline, true); }

// Half size: a 2x2 block keeps a colour of its shape, then a fresh outline.
Sprite Half(const Sprite& s) {
  Sprite h((s.w + 1) / 2, (s.h + 1) / 2);
  for (int y = 0; y < h.h; y++)
    for (int x = 0; x < h.w; x++)
      for (int dy = 0; dy < 2; dy++)
        for (int dx = 0; dx < 2; dx++) {
          int sx = 2 * x + dx, sy = 2 * y + dy;
          if (sx < s.w && sy < s.h && s.at(sx, sy) != kOutline && s.at(sx, sy) != 0 && h.at(x, y) == 0)
            h.at(x, y) = s.at(sx, sy);
        }
  Outline(h);
  return h;
}

// An X over the cell, lighter along its middle.
Sprite Cross() {
  Sprite s(32, 32);
  for (int y = 4; y <= 27; y++)
    for (int x = 4; x <= 27; x++) {
      int t = std::min(std::abs(x - y), std::abs(x + y - 31));
      if (t <= 2) s.at(x, y) = static_cast<uint8_t>(pal::kNationFirst + 3 - t);
    }
  Outline(s);
  return s;
}

// A down-pointing triangle: the unit is weaker than its kind.
Sprite DownPointer() {
  Sprite s(12, 8);
  for (int y = 1; y <= 6; y++)
    for (int x = 1 + (y - 1); x <= 10 - (y - 1); x++) s.at(x, y) = pal::kRed;
  Outline(s);
  return s;
}

Sprite Star() {
  Sprite s(9, 9);
  for (int i = 1; i <= 7; i++) {
    s.at(i, 4) = pal::kYellow;
    s.at(4, i) = pal::kYellow;
  }
  for (int i = 2; i <= 6; i++) {
    s.at(i, i) = pal::kWhite;
    s.at(i, 8 - i) = pal::kWhite;
  }
  Outline(s);
  return s;
}

// A "^" stripe of two rows, stacked `count` times.
Sprite Chevrons(int count) {
  Sprite s(14, 4 + 4 * count);
  for (int k = 0; k < count; k++)
    for (int x = 1; x <= 12; x++) {
      int top = 1 + 4 * k + std::abs(2 * x - 13) / 3;
      s.Set(x, top, pal::kYellow);
      s.Set(x, top + 1, pal::kYellow);
    }
  Outline(s);
  return s;
}

void WriteMarks(const std::string& dir) {
  std::vector<Sprite> cross = {Cross()};
  std::vector<Sprite> marks = {DownPointer(), Star(), Chevrons(2), Chevrons(1)};
  WriteBytes(dir, "xrcross.rlc", EncodeRlc(cross));
  WriteBytes(dir, "img.rlc", EncodeRlc(marks));
  for (Sprite& s : cross) s = Half(s);
  for (Sprite& s : marks) s = Half(s);
  WriteBytes(dir, "xrcross.rlx", EncodeRlc(cross));
  WriteBytes(dir, "img.rlx", EncodeRlc(marks));
}
Register reg("marks", WriteMarks);

}  // namespace
}  // namespace datakit
