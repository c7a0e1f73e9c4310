#include "map/fog_cover_draw.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/rlc.h"
#include "engine/rlc_draw.h"
#include "engine/screen.h"
#include "engine/this_machine.h"
#include "map/fade_rows.h"
#include "map/fog.h"
#include "map/fog_draw.h"
#include "map/layers.h"

uint8_t FogCoverOn = 1;
int FogCoveredSprites;

namespace {

// The shading makes a block black, whatever its pixels, when the levels of
// its four corners are all this dark; its table's rows this dark and darker
// are the ones that must map every colour to one.
constexpr int kBlackLevel = 96;
// How far up and left of the view the fade is followed when it is bounded:
// past it the fade's cells are taken as bright as any can be. That light
// falls by about 3 a cell; a few cells in, the bound leaves black what the
// fade leaves black (in the benchmarks' battle, every block).
constexpr int kFadeMargin = 4;

struct Cover {
  bool marked = false, summed = false;
  int left = 0, top = 0, cols = 0, rows = 0, shift = 5;
  int32_t black = -1;           // the fog values up to this shade black
  std::vector<uint8_t> dark;    // (rows + 1) x (cols + 1): the corners that shade black
  std::vector<uint8_t> blocks;  // rows x cols, 1 where the shading covers
  // (rows + 1) x (cols + 1): the covered blocks above and left of each,
  // summed when a sprite first asks.
  std::vector<uint16_t> sums;
  std::vector<uint16_t> bordered;
  std::vector<const uint16_t*> rowAt;
  std::vector<int32_t> fade, first, others;
};
Cover cover;

uint16_t Fog(int x, int y) { return FogMap[y * kMapSide + x]; }

// The dark rows lie one after another: all of one colour when each of
// their bytes is the next.
bool DarkRowsOfOneColour() {
  return std::memcmp(DarkFog[kBlackLevel], DarkFog[kBlackLevel] + 1, (160 - kBlackLevel) * 256 - 1) == 0;
}

// The largest fog value at which every value from 0 up shades black; -1
// when 0 does not. FogLevel looks the levels up in FogLevels, so the value
// found stands while that table is as it was found with.
int32_t BlackUpTo() {
  static uint8_t levels[sizeof FogLevels];
  static int32_t found = -2;
  if (found == -2 || std::memcmp(levels, FogLevels, sizeof FogLevels) != 0) {
    std::memcpy(levels, FogLevels, sizeof FogLevels);
    int32_t v = 0;
    while (v <= 0xFFFF && FogLevel(v) >= kBlackLevel) v++;
    found = v - 1;
  }
  return found;
}

// The fog of cell (x, y) once DiffuseFog's border copies are done and
// before its blur: rows 1 and 254 (columns 1 .. w + 1) take rows 0 and 255,
// then columns 1 and 254 (rows 1 .. h) take columns 0 and 255.
uint16_t Bordered(int x, int y, int w, int h) {
  if (y >= 1 && y <= h) {
    if (x == 1) return Fog(0, y);
    if (x == 254) x = 255;
  }
  if (x >= 1 && x <= w + 1) {
    if (y == 1) return Fog(x, 0);
    if (y == 254) return Fog(x, 255);
  }
  return Fog(x, y);
}

// A row of the bound below in the wide registers: the cells of row from
// their neighbours up, here (from one column before the row) and down, the
// first's left given; others and row have room for span rounded up to
// eight.
FADE_VECTOR void FadeBoundRow(int32_t* row, const int32_t* up, const uint16_t* here, const uint16_t* down,
                              int32_t left, int span, int32_t* others) {
  for (int i = 0; i < span; i++) others[i] = up[i] + down[i] + here[i + 1];
  others[0] += left;
  __m256i q = _mm256_setzero_si256();
  for (int i = 0; i < span; i += 8)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i),
                        FadeEight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(others + i)), q));
}

// Which of the view's corners shade black once the next DiffuseFog has
// run. The blur sets each cell of 1..w x 1..h, row by row from the left,
// to ((left + up + right + down) >> 2) & ~63, its left and upper neighbours
// already blurred; that only grows with each of the four. So the blur over
// the view's corners and a margin up and left, with the blurred cells
// beyond the margin taken as 0xFFFF (no fog value is more), bounds each
// corner's value from above, for the sprites drawn before the fade and
// after it alike; at the map's left and top edge the border's own cells
// are exact.
void MarkDarkCorners() {
  const int cols = cover.cols, rows = cover.rows;
  const int w = std::clamp(msx, 0, kMaxMapSize), h = std::clamp(msy, 0, kMaxMapSize);
  const int xa = std::max(1, mapx - 1 - kFadeMargin), ya = std::max(1, mapy - 1 - kFadeMargin);
  const int xb = std::min(mapx + cols - 1, w), yb = std::min(mapy + rows - 1, h);
  const int span = xb - xa + 1;
  int stride = span;
  if (span > 0 && yb >= ya) {
    // The rows of cells the blur reads before it sets them, the column
    // past the region's included, as the border copies leave them.
    const size_t wide = static_cast<size_t>(span) + 1;
    const bool edgeColumn = (xa <= 1 && 1 <= xb + 1) || (xa <= 254 && 254 <= xb + 1);
    cover.bordered.resize(wide * static_cast<size_t>(yb - ya + 2));
    cover.rowAt.resize(static_cast<size_t>(yb - ya + 2));
    for (int y = ya; y <= yb + 1; y++) {
      const size_t k = static_cast<size_t>(y - ya);
      cover.rowAt[k] = &FogMap[y * kMapSide + xa];
      if (y != 1 && y != 254 && !(edgeColumn && y <= h)) continue;
      uint16_t* b = &cover.bordered[k * wide];
      for (size_t i = 0; i < wide; i++) b[i] = Bordered(xa + static_cast<int>(i), y, w, h);
      cover.rowAt[k] = b;
    }
    // Rows of whole eights for the vector rows.
    stride = (span + 7) & ~7;
    cover.first.resize(static_cast<size_t>(stride));
    for (int i = 0; i < span; i++) cover.first[static_cast<size_t>(i)] = ya == 1 ? Fog(xa + i, 0) : 0xFFFF;
    cover.fade.resize(static_cast<size_t>(stride) * static_cast<size_t>(yb - ya + 1));
    cover.others.resize(static_cast<size_t>(stride));
    for (int y = ya; y <= yb; y++) {
      const size_t k = static_cast<size_t>(y - ya);
      int32_t* row = &cover.fade[k * static_cast<size_t>(stride)];
      const int32_t* up = y > ya ? row - stride : cover.first.data();
      const uint16_t *here = cover.rowAt[k], *down = cover.rowAt[k + 1];
      int32_t left = xa == 1 ? Fog(0, y) : 0xFFFF;
      if (RlcVectorBlits) {
        FadeBoundRow(row, up, here, down, left, span, cover.others.data());
        continue;
      }
      for (int i = 0; i < span; i++) {
        left = ((up[i] + down[i] + here[i + 1] + left) >> 2) & ~63;
        row[i] = left;
      }
    }
  }
  // The corners in the blur's cells, from columns c0 to c1, read the bound;
  // the others are the border copies' or, outside the layers, unseen.
  const int c0 = std::max(0, 1 - (mapx - 1)), c1 = std::min(cols, w - (mapx - 1));
  const int32_t black = cover.black;
  for (int r = 0; r <= rows; r++) {
    const int y = mapy - 1 + r;
    uint8_t* d = &cover.dark[static_cast<size_t>(r * (cols + 1))];
    const bool blurred = y >= 1 && y <= h && c0 <= c1;
    for (int c = 0; c <= cols; c++) {
      if (blurred && c == c0) {
        const int32_t* f = &cover.fade[static_cast<size_t>(y - ya) * static_cast<size_t>(stride) +
                                       static_cast<size_t>(mapx - 1 + c0 - xa)];
        for (int i = 0; i <= c1 - c0; i++) d[c0 + i] = f[i] <= black;
        c = c1;
        continue;
      }
      const int x = mapx - 1 + c;
      d[c] = (x >= 0 && x <= 255 && y >= 0 && y <= 255 ? Bordered(x, y, w, h) : 0) <= black;
    }
  }
}

// The blocks from their corners: covered where all four are black.
void MarkBlocks() {
  const size_t cols = static_cast<size_t>(cover.cols), rows = static_cast<size_t>(cover.rows);
  for (size_t r = 0; r < rows; r++) {
    const uint8_t *top = &cover.dark[r * (cols + 1)], *bottom = top + cols + 1;
    uint8_t* block = &cover.blocks[r * cols];
    for (size_t c = 0; c < cols; c++) block[c] = top[c] & top[c + 1] & bottom[c] & bottom[c + 1];
  }
}

void SumBlocks() {
  const size_t cols = static_cast<size_t>(cover.cols), rows = static_cast<size_t>(cover.rows);
  uint16_t* sum = cover.sums.data();
  std::fill(sum, sum + cols + 1, 0);
  for (size_t r = 0; r < rows; r++) {
    const uint8_t* block = &cover.blocks[r * cols];
    const uint16_t* above = sum + r * (cols + 1);
    uint16_t* here = sum + (r + 1) * (cols + 1);
    uint16_t inRow = 0;
    here[0] = 0;
    for (size_t c = 0; c < cols; c++) {
      inRow = static_cast<uint16_t>(inRow + block[c]);
      here[c + 1] = static_cast<uint16_t>(above[c + 1] + inRow);
    }
  }
  cover.summed = true;
}

}  // namespace

void MarkFogCover(bool half) {
  cover.marked = false;
  // The fog is shaded over the full view only while the half view is off.
  if (!FogCoverOn || !FogOn || (!half && HalfView) || !DrawBase || !DarkRowsOfOneColour()) return;
  const int cols = smaplx, rows = smaply;
  if (cols <= 0 || rows <= 0) return;
  cover.left = smapx;
  cover.top = smapy;
  cover.cols = cols;
  cover.rows = rows;
  cover.shift = half ? 4 : 5;
  cover.black = BlackUpTo();
  cover.dark.resize(static_cast<size_t>((cols + 1) * (rows + 1)));
  cover.blocks.resize(static_cast<size_t>(cols * rows));
  cover.sums.resize(static_cast<size_t>((cols + 1) * (rows + 1)));
  MarkDarkCorners();
  MarkBlocks();
  cover.summed = false;
  cover.marked = true;
}

void ForgetFogCover() { cover.marked = false; }

namespace {

// Whether blocks c0 .. c1 - 1 of rows r0 .. r1 - 1, all in the view, are
// all covered. A call of its own: it needs registers that the box test's
// few instructions would otherwise save and restore for every sprite, and
// few sprites reach it.
[[gnu::noinline]] bool BlocksCovered(int c0, int r0, int c1, int r1) {
  if (!cover.summed) SumBlocks();
  const uint16_t* s = cover.sums.data();
  const int stride = cover.cols + 1;
  const int covered = s[r1 * stride + c1] - s[r0 * stride + c1] - s[r1 * stride + c0] + s[r0 * stride + c0];
  return covered == (r1 - r0) * (c1 - c0);
}

// Whether the image's pixels from (x0, y0) to (x1, y1) that lie in the clip
// window all fall on covered blocks; 0 when none lies in the view. Most
// sprites lie on at most two by two blocks, which are read directly.
inline uint8_t BoxCovered(int x0, int y0, int x1, int y1) {
  const int left = std::max(x0, ClipLeft) - cover.left, right = std::min(x1, ClipRight) - cover.left;
  const int top = std::max(y0, ClipTop) - cover.top, bottom = std::min(y1, ClipBottom) - cover.top;
  if (left > right || top > bottom || left < 0 || top < 0) return 0;
  const int c0 = left >> cover.shift, c1 = right >> cover.shift;
  const int r0 = top >> cover.shift, r1 = bottom >> cover.shift;
  if (c1 >= cover.cols || r1 >= cover.rows) return 0;
  if (c1 - c0 > 1 || r1 - r0 > 1) return BlocksCovered(c0, r0, c1 + 1, r1 + 1);
  const uint8_t *above = &cover.blocks[static_cast<size_t>(r0 * cover.cols)],
                *below = &cover.blocks[static_cast<size_t>(r1 * cover.cols)];
  return above[c0] & above[c1] & below[c0] & below[c1];
}

// The sprite's whole rectangle within the clip window, past the first pixel.
[[gnu::noinline]] bool RectCovered(int x, int y, const RlcSet& set, int index) {
  const bool mirror = index >= kRlcMirror;
  if (mirror) index -= kRlcMirror;
  if (index < 0 || static_cast<uint32_t>(index) >= set.count) return false;
  // The runs of a sprite lie within its width (checked at load); a narrow
  // sprite's copy of 16 columns writes back unchanged the pixels past it.
  int w, h;
  if (!set.sprites.empty()) {
    w = set.sprites[static_cast<uint32_t>(index)].w;
    h = set.sprites[static_cast<uint32_t>(index)].h;
  } else {
    const uint8_t* spr = set.Sprite(static_cast<uint32_t>(index));
    w = spr[0] | spr[1] << 8;
    h = spr[2] | spr[3] << 8;
  }
  if (w == 0 || h == 0) return false;
  return BoxCovered(mirror ? x - w + 1 : x, y, mirror ? x : x + w - 1, y + h - 1);
}

// Whether the copied sprite's opaque pixels within the clip window lie on
// covered blocks: only they change.
uint8_t CopyCovered(const RlcPlace& p) {
  if (!*p.set) return 0;
  const RlcSet& set = **p.set;
  const bool mirror = p.index >= kRlcMirror;
  const int index = mirror ? p.index - kRlcMirror : p.index;
  if (index < 0 || static_cast<uint32_t>(index) >= set.count) return 0;
  // Only an unpacked sprite knows where its opaque pixels lie; the others
  // are asked by their whole rectangle.
  if (set.sprites.empty() || set.sprites[static_cast<uint32_t>(index)].maskedAt < 0)
    return RectCovered(p.x, p.y, set, p.index);
  const RlcSet::Entry& e = set.sprites[static_cast<uint32_t>(index)];
  if (e.rows == 0) return 0;
  return BoxCovered(mirror ? p.x - e.right : p.x + e.left, p.y + e.first, mirror ? p.x - e.left : p.x + e.right,
                    p.y + e.first + e.rows - 1);
}

}  // namespace

bool LeftOutUnderFog(int x, int y, const RlcSet* set, int index) {
  if (!cover.marked || !set || ClipPitch != ImagePitch) return false;
  // Most sprites are not covered, and show it at their first pixel: one
  // drawn in the clip window, whose block is then in the rectangle.
  const unsigned ax = static_cast<unsigned>(x - cover.left), ay = static_cast<unsigned>(y - cover.top);
  if (x >= ClipLeft && x <= ClipRight && y >= ClipTop && y <= ClipBottom &&
      (ax >> cover.shift) < unsigned(cover.cols) && (ay >> cover.shift) < unsigned(cover.rows) &&
      !cover.blocks[(ay >> cover.shift) * unsigned(cover.cols) + (ax >> cover.shift)])
    return false;
  if (!RectCovered(x, y, *set, index)) return false;
  FogCoveredSprites++;
  return true;
}

void MarkCoveredCopies(const RlcPlace* places, uint8_t* covered, int n) {
  if (!cover.marked || ClipPitch != ImagePitch) {
    std::fill(covered, covered + n, 0);
    return;
  }
  int count = 0;
  for (int i = 0; i < n; i++) {
    covered[i] = CopyCovered(places[i]);
    count += covered[i];
  }
  FogCoveredSprites += count;
}

void DrawRlcUncovered(int x, int y, RlcSet*& set, int index, int mode) {
  if (!LeftOutUnderFog(x, y, set, index)) return DrawRlc(x, y, set, index, mode);
  RlcSet* none = nullptr;
  DrawRlc(x, y, none, index, mode);
}
