#include "map/fog_draw.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include <immintrin.h>

#include "engine/rlc.h"
#include "engine/screen.h"
#include "engine/this_machine.h"
#include "map/fog.h"
#include "map/layers.h"

uint8_t FogLevels[8192];

namespace {

int MapW() { return std::clamp(msx, 0, kMaxMapSize); }
int MapH() { return std::clamp(msy, 0, kMaxMapSize); }

uint16_t& Fog(int x, int y) { return FogMap[y * 256 + x]; }

// A corner's visibility for the drawing; outside the layer nothing is seen.
int FogAt(int x, int y) { return x >= 0 && x <= 255 && y >= 0 && y <= 255 ? Fog(x, y) : 0; }

// Whether the table's rows of clear sight (up to 63) leave every colour as
// it is and its rows from 96 on make every colour black, as the data kit's
// do: then the pixels at those levels need no table. The table is loaded
// data, so this is asked on every drawing.
bool PlainFogEnds() {
  static const auto identity = [] {
    std::array<uint8_t, 256> a{};
    for (int c = 0; c < 256; c++) a[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
    return a;
  }();
  static const std::array<uint8_t, 256> black{};
  for (int r = 0; r < 160; r++)
    if ((r <= 63 && std::memcmp(DarkFog[r], identity.data(), 256) != 0) ||
        (r >= 96 && std::memcmp(DarkFog[r], black.data(), 256) != 0))
      return false;
  return true;
}

// How many of the n values start + c * step (c = 0 .. n - 1) lie below
// limit.
int Below(int32_t start, int32_t step, int32_t limit, int n) {
  if (step >= 0) {
    if (start >= limit) return 0;
    if (step == 0) return n;
    return std::min(n, (limit - start + step - 1) / step);
  }
  if (start < limit) return n;
  return std::max(0, n - ((start - limit) / -step + 1));
}

// n pixels (at most a block's side) made black, a word at a time where
// there are eight.
inline void Clear(uint8_t* p, int n) {
  const uint64_t zero = 0;
  if (n >= 8) {
    for (int i = 0; i + 8 <= n; i += 8) std::memcpy(p + i, &zero, 8);
    std::memcpy(p + n - 8, &zero, 8);
  } else {
    for (int i = 0; i < n; i++) p[i] = 0;
  }
}

#define FOG_VECTOR __attribute__((target("avx512f,avx512bw,avx512vl")))
// The loops of a function each start on a 32-byte boundary, where GCC
// builds it: the rows' lookups run about ten times a row, and placed across
// a 64-byte line of code by the link they took 2.4 us longer a redraw.
#if defined(__GNUC__) && !defined(__clang__)
#define ALIGNED_LOOPS __attribute__((optimize("align-loops=32")))
#else
#define ALIGNED_LOOPS
#endif

// The rows of a block neither wholly clear nor wholly black, with the
// levels of a row in vector registers: they grow by step along it and the
// next row's by down + c * grow, exactly as the scalar walk adds them, and
// their table rows (the high halves) are picked out as 32 words. Every
// pixel of a row is table[level >> 16][p]: with plain ends the clear pixels
// are left, the black ones made so by one masked store, and those between
// (one run: the level runs one way along the row) looked up a pixel at a
// time from their table entries' places, taken all at once; without, every
// pixel is looked up. A gather of the entries was slower. A row's pixels
// are looked up after the next row's places are taken: the loop over them
// ends at a count that varies from row to row, its end is guessed wrong,
// and the next row's work is then done already.
template <int kShift>
FOG_VECTOR ALIGNED_LOOPS void ShadeRowsVector(uint8_t* block, int32_t start, int32_t step, int32_t down,
                                              int32_t grow, bool plainEnds) {
  constexpr int size = 1 << kShift;
  constexpr uint32_t inRow = size == 32 ? ~0u : 0xFFFFu;
  const uint8_t* table = &DarkFog[0][0];
  // Pixels c and 16 + c (the second only in a block of 32).
  __m512i level[2], next[2];
  for (int i = 0; i < 2; i++) {
    const __m512i c = _mm512_add_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                       _mm512_set1_epi32(16 * i));
    level[i] = _mm512_add_epi32(_mm512_set1_epi32(start), _mm512_mullo_epi32(c, _mm512_set1_epi32(step)));
    next[i] = _mm512_add_epi32(_mm512_set1_epi32(down), _mm512_mullo_epi32(c, _mm512_set1_epi32(grow)));
  }
  const __m512i high = _mm512_set_epi16(63, 61, 59, 57, 55, 53, 51, 49, 47, 45, 43, 41, 39, 37, 35, 33, 31, 29, 27,
                                        25, 23, 21, 19, 17, 15, 13, 11, 9, 7, 5, 3, 1);
  const __m512i clearBelow = _mm512_set1_epi16(64), darkFrom = _mm512_set1_epi16(96);
  alignas(64) uint16_t at[2][32];
  uint32_t before = 0;  // the row above's pixels still to look up
  for (int r = 0; r <= size; r++) {
    uint32_t mid = 0;
    if (r < size) {
      uint8_t* p = block + static_cast<ptrdiff_t>(r) * ImagePitch;
      const __m512i rows = _mm512_permutex2var_epi16(level[0], high, level[1]);
      uint32_t dark = 0;
      mid = inRow;
      if (plainEnds) {
        dark = static_cast<uint32_t>(_mm512_cmpge_epu16_mask(rows, darkFrom)) & inRow;
        mid &= static_cast<uint32_t>(_mm512_mask_cmpge_epu16_mask(~dark, rows, clearBelow));
      }
      // Both whatever the row holds: a branch on either guesses wrong where
      // the rows change from one kind to another.
      __m512i px;
      if constexpr (size == 32)
        px = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
      else
        px = _mm512_castsi256_si512(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
      _mm512_store_si512(at[r & 1], _mm512_add_epi16(_mm512_slli_epi16(rows, 8), px));
      if constexpr (size == 32)
        _mm256_mask_storeu_epi8(p, dark, _mm256_setzero_si256());
      else
        _mm_mask_storeu_epi8(p, static_cast<__mmask16>(dark), _mm_setzero_si128());
      level[0] = _mm512_add_epi32(level[0], next[0]);
      if constexpr (size == 32) level[1] = _mm512_add_epi32(level[1], next[1]);
    }
    if (before != 0) {
      uint8_t* above = block + static_cast<ptrdiff_t>(r - 1) * ImagePitch;
      const uint16_t* places = at[(r - 1) & 1];
      const int to = 32 - __builtin_clz(before);
      for (int c = __builtin_ctz(before); c < to; c++) above[c] = table[places[c]];
    }
    before = mid;
  }
}

// h rows of w black pixels from p on, 64 to a store. The stores start at
// the row's first cache line boundary, a masked one before it: the view
// starts half a line in, and a store across two lines costs two.
FOG_VECTOR void FillBlackVector(uint8_t* p, int w, int h) {
  const __m512i zero = _mm512_setzero_si512();
  for (int r = 0; r < h; r++, p += ImagePitch) {
    const int head = std::min(w, static_cast<int>(-reinterpret_cast<uintptr_t>(p) & 63));
    if (head > 0) _mm512_mask_storeu_epi8(p, ~0ull >> (64 - head), zero);
    int i = head;
    for (; i + 64 <= w; i += 64) _mm512_storeu_si512(p + i, zero);
    if (i < w) _mm512_mask_storeu_epi8(p + i, ~0ull >> (64 - (w - i)), zero);
  }
}

// Bits of the n (at most 64) corner levels from v on: those at or past 96,
// and those at most 63.
FOG_VECTOR void CornerBits(const int* v, int n, uint64_t& dark, uint64_t& clear) {
  dark = clear = 0;
  for (int i = 0; i < n; i += 16) {
    const __mmask16 in = n - i >= 16 ? 0xFFFF : static_cast<__mmask16>((1u << (n - i)) - 1);
    const __m512i level = _mm512_maskz_loadu_epi32(in, v + i);
    dark |= static_cast<uint64_t>(_mm512_mask_cmpge_epi32_mask(in, level, _mm512_set1_epi32(96))) << i;
    clear |= static_cast<uint64_t>(_mm512_mask_cmple_epi32_mask(in, level, _mm512_set1_epi32(63))) << i;
  }
}

// The block walk of the fog for a block of 1 << kShift pixels a side;
// plainEnds as PlainFogEnds says.
template <int kShift>
void ShadeFogBlock(int x, int y, int tl, int tr, int bl, int br, bool plainEnds) {
  constexpr int size = 1 << kShift;
  uint8_t* block = DrawBase + static_cast<ptrdiff_t>(y) * ImagePitch + x;
  if (tl <= 63 && tr <= 63 && bl <= 63 && br <= 63) return;
  if (tl >= 96 && tr >= 96 && bl >= 96 && br >= 96) {
    for (int r = 0; r < size; r++) std::memset(block + static_cast<ptrdiff_t>(r) * ImagePitch, 0, size);
    return;
  }
  // Corners inside the table keep every pixel inside it: steps of whole
  // levels divide exactly, so each pixel lies between its corners.
  auto row = [](int level) { return std::clamp(level, 0, 159) * 65536; };
  const int32_t k1 = row(tl), k2 = row(tr), k3 = row(bl), k4 = row(br);
  int32_t step = (k2 - k1) >> kShift;
  const int32_t down = (k3 - k1) >> kShift;
  const int32_t grow = (k4 + k1 - k2 - k3) >> (2 * kShift);
  int32_t start = k1;
  // Where the processor has the vector instructions (the sprites' flag
  // says so), the rows in its registers.
  if (RlcVectorBlits) {
    ShadeRowsVector<kShift>(block, start, step, down, grow, plainEnds);
    return;
  }
  const uint8_t* table = &DarkFog[0][0];
  for (int r = 0; r < size; r++) {
    uint8_t* p = block + static_cast<ptrdiff_t>(r) * ImagePitch;
    if ((start >> 16) == ((start + (size - 1) * step) >> 16)) {
      // The level grows evenly along the row: equal at its ends, it is one
      // table row throughout.
      const int level = start >> 16;
      if (!plainEnds || (level > 63 && level < 96)) {
        const uint8_t* t = table + level * 256;
        for (int c = 0; c < size; c++) p[c] = t[p[c]];
      } else if (level >= 96) {
        std::memset(p, 0, size);
      }
    } else if (plainEnds) {
      // The level runs one way along the row: its clear pixels lie at one
      // end, its black ones at the other, and only those between need the
      // table.
      const int clear = Below(start, step, 64 << 16, size);
      const int dark = size - Below(start, step, 96 << 16, size);
      int from = dark, to = size - clear;
      if (step >= 0) {
        from = clear;
        to = size - dark;
        Clear(p + to, dark);
      } else {
        Clear(p, dark);
      }
      int32_t level = start + from * step;
      for (int c = from; c < to; c++, level += step) p[c] = table[(level >> 16) * 256 + p[c]];
    } else {
      // The rows of the table first, all at once, then the pixels.
      int32_t at[size];
      int32_t level = start;
      for (int c = 0; c < size; c++, level += step) at[c] = (level >> 16) * 256;
#pragma GCC unroll 8
      for (int c = 0; c < size; c++) p[c] = table[at[c] + p[c]];
    }
    start += down;
    step += grow;
  }
}

// The view's cells in blocks of 1 << kShift pixels, each shaded by its four
// corners' levels: a cell's corners are its own cell and its upper-left
// neighbours. The levels of a row of corners are taken once for both rows
// of cells that share them.
template <int kShift>
void ShowFogCells() {
  const int cols = std::max(smaplx, 0);
  static std::vector<int> rows[2];
  auto levels = [cols](std::vector<int>& out, int y) {
    out.resize(static_cast<size_t>(cols) + 1);
    for (int c = 0; c <= cols; c++) out[static_cast<size_t>(c)] = FogLevel(FogAt(mapx + c - 1, y));
  };
  const bool plainEnds = PlainFogEnds();
  levels(rows[0], mapy - 1);
  for (int r = 0; r < smaply; r++) {
    const std::vector<int>& top = rows[r & 1];
    std::vector<int>& bottom = rows[(r + 1) & 1];
    levels(bottom, mapy + r);
    auto corner = [](const std::vector<int>& v, int c) { return v[static_cast<size_t>(c)]; };
    const int y = smapy + (r << kShift);
    if (RlcVectorBlits) {
      // With the vector instructions, the row's cells as bits, 63 at a
      // time: clear ones are passed over, and black ones side by side are
      // black rows as wide as all of them.
      for (int b = 0; b < cols; b += 63) {
        const int n = std::min(63, cols - b);
        uint64_t topDark, topClear, bottomDark, bottomClear;
        CornerBits(top.data() + b, n + 1, topDark, topClear);
        CornerBits(bottom.data() + b, n + 1, bottomDark, bottomClear);
        const uint64_t cells = (uint64_t{1} << n) - 1;
        const uint64_t black = topDark & (topDark >> 1) & bottomDark & (bottomDark >> 1) & cells;
        const uint64_t clear = topClear & (topClear >> 1) & bottomClear & (bottomClear >> 1) & cells;
        for (uint64_t runs = black; runs != 0;) {
          const int c = __builtin_ctzll(runs), run = __builtin_ctzll(~(runs >> c));
          FillBlackVector(DrawBase + static_cast<ptrdiff_t>(y) * ImagePitch + smapx + ((b + c) << kShift),
                          run << kShift, 1 << kShift);
          runs &= ~(((uint64_t{1} << run) - 1) << c);
        }
        for (uint64_t rest = cells & ~black & ~clear; rest != 0; rest &= rest - 1) {
          const int c = b + __builtin_ctzll(rest);
          ShadeFogBlock<kShift>(smapx + (c << kShift), y, corner(top, c), corner(top, c + 1), corner(bottom, c),
                                corner(bottom, c + 1), plainEnds);
        }
      }
      continue;
    }
    for (int c = 0; c < cols; c++)
      ShadeFogBlock<kShift>(smapx + (c << kShift), y, corner(top, c), corner(top, c + 1), corner(bottom, c),
                            corner(bottom, c + 1), plainEnds);
  }
}

}  // namespace

void BuildFogLevels() {
  for (int i = 0; i < 8192; i++) FogLevels[i] = static_cast<uint8_t>(i <= 2500 ? 5 + (153 * i) / 2500 : 158);
}

int FogLevel(int v) {
  if (v >= 3096) return 5;
  return FogLevels[std::min(3096 - v, 8191)];
}

void ShowFog() {
  if (!HalfView) ShowFogCells<5>();
}

void DrawFogLayer() { ShowFog(); }

void ShowFogHalf() { ShowFogCells<4>(); }

void ShadeFogTile(int x, int y, int tl, int tr, int bl, int br) {
  if (HalfView) return;
  ShadeFogBlock<5>(x, y, tl, tr, bl, br, PlainFogEnds());
}

void ShadeFogTileHalf(int x, int y, int tl, int tr, int bl, int br) {
  ShadeFogBlock<4>(x, y, tl, tr, bl, br, PlainFogEnds());
}

void MiniMapFog() {
  const int w = MapW() / 2, h = MapH() / 2;
  for (int r = 0; r < h; r++)
    for (int c = 0; c < w; c++)
      if (Fog(1 + 2 * c, 1 + 2 * r) <= 512) DrawBase[static_cast<ptrdiff_t>(miniy + r) * ImagePitch + minix + c] = 0;
}
