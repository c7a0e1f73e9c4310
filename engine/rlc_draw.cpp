#include "engine/rlc_draw.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <immintrin.h>

#include "engine/files.h"
#include "engine/screen.h"
#include "map/fog.h"
#include "ui/widgets.h"

uint8_t RemapTables[7][256];
int RlcDrawCount;
uint8_t InPump;

namespace {

// Pixel rules. Copy moves the source; the others read a table. kVector
// says what the vector blitter does with the table: nothing (copy), look up
// the source (remap) or the pixel under it (shade); the blend it leaves.
enum class Vector { kCopy, kRemap, kShade, kNone };
struct CopyPx {
  static constexpr bool kCopy = true;
  static constexpr Vector kVector = Vector::kCopy;
  const uint8_t* t = nullptr;
  uint8_t operator()(uint8_t s, uint8_t) const { return s; }
};
struct RemapPx {
  static constexpr bool kCopy = false;
  static constexpr Vector kVector = Vector::kRemap;
  const uint8_t* t;
  uint8_t operator()(uint8_t s, uint8_t) const { return t[s]; }
};
struct ShadePx {
  static constexpr bool kCopy = false;
  static constexpr Vector kVector = Vector::kShade;
  const uint8_t* t;
  uint8_t operator()(uint8_t, uint8_t d) const { return t[d]; }
};
struct BlendPx {
  static constexpr bool kCopy = false;
  static constexpr Vector kVector = Vector::kNone;
  const uint8_t* t;  // 32 rows of 256
  uint8_t operator()(uint8_t s, uint8_t d) const { return t[std::min<unsigned>(s, 31) * 256 + d]; }
};

// sizeof(Word) pixels from src + i: to dst + i, or mirrored to the same
// number of pixels ending at dst - i.
template <bool Mirror, class Word>
inline void CopyWord(uint8_t* dst, const uint8_t* src, int i) {
  constexpr int n = sizeof(Word);
  Word v;
  std::memcpy(&v, src + i, n);
  if constexpr (Mirror) {
    if constexpr (n == 8)
      v = __builtin_bswap64(v);
    else if constexpr (n == 4)
      v = __builtin_bswap32(v);
    else
      v = __builtin_bswap16(v);
    std::memcpy(dst - i - (n - 1), &v, n);
  } else {
    std::memcpy(dst + i, &v, n);
  }
}

// Writes n pixels of a run: rightwards from dst, or leftwards when mirrored.
template <bool Mirror, class Px>
inline void PutRun(uint8_t* dst, const uint8_t* src, int n, Px px) {
  if constexpr (Px::kCopy) {
    // Words of eight, the last one laid over the one before: most runs are
    // short, and a call of memcpy costs more than they do.
    // Shorter runs the same way with two words of four or two.
    if (n >= 8) {
      for (int i = 0; i + 8 <= n; i += 8) CopyWord<Mirror, uint64_t>(dst, src, i);
      CopyWord<Mirror, uint64_t>(dst, src, n - 8);
    } else if (n >= 4) {
      CopyWord<Mirror, uint32_t>(dst, src, 0);
      CopyWord<Mirror, uint32_t>(dst, src, n - 4);
    } else if (n >= 2) {
      CopyWord<Mirror, uint16_t>(dst, src, 0);
      CopyWord<Mirror, uint16_t>(dst, src, n - 2);
    } else if (n == 1) {
      dst[0] = src[0];
    }
  } else {
    int i = 0;
    // Eight pixels to a step, unrolled: each depends on its own source and
    // destination byte only, so their loads and stores overlap freely.
    for (; i + 8 <= n; i += 8) {
#pragma GCC unroll 8
      for (int b = i; b < i + 8; b++) {
        if constexpr (Mirror)
          dst[-b] = px(src[b], dst[-b]);
        else
          dst[b] = px(src[b], dst[b]);
      }
    }
    for (; i < n; i++) {
      if constexpr (Mirror)
        dst[-i] = px(src[i], dst[-i]);
      else
        dst[i] = px(src[i], dst[i]);
    }
  }
}

inline const uint8_t* SkipRow(const uint8_t* p) {
  for (int r = *p++; r > 0; r--) p += 2 + p[1];
  return p;
}

// Draws one checked sprite with its first column at x (its last at x when
// mirrored) and its top row at y, into DrawBase with ClipPitch, clipped to
// the clip window.
template <bool Mirror, class Px>
void Blit(const uint8_t* spr, int x, int y, Px px) {
  const int w = spr[0] | spr[1] << 8, h = spr[2] | spr[3] << 8;
  if (h == 0 || !DrawBase) return;
  // The clip window in locals: each pixel stored could change a global, as
  // far as the compiler knows, and it would read them again.
  const int clipLeft = ClipLeft, clipRight = ClipRight, clipTop = ClipTop, clipBottom = ClipBottom;
  const ptrdiff_t pitch = ClipPitch;
  const int bottom = y + h - 1;
  if (bottom < clipTop || y > clipBottom) return;
  const int left = Mirror ? x - w + 1 : x, right = Mirror ? x : x + w - 1;
  if (right < clipLeft || left > clipRight) return;

  const uint8_t* p = spr + 4;
  int row = y;
  for (; row < clipTop; row++) p = SkipRow(p);
  const int last = std::min(bottom, clipBottom);
  if (row > last) return;
  uint8_t* line = DrawBase + static_cast<ptrdiff_t>(row) * pitch;

  if (left >= clipLeft && right <= clipRight) {
    for (; row <= last; row++, line += pitch) {
      uint8_t* d = line + x;
      for (int runs = *p++; runs > 0; runs--) {
        const int skip = p[0], len = p[1];
        p += 2;
        d = Mirror ? d - skip : d + skip;
        PutRun<Mirror>(d, p, len, px);
        d = Mirror ? d - len : d + len;
        p += len;
      }
    }
    return;
  }
  // Cut by the left or right edge: clip each run; once a run starts past
  // the far edge, the rest of the row is skipped.
  for (; row <= last; row++, line += pitch) {
    int runs = *p++;
    int col = x;  // column of the run's first pixel
    for (; runs > 0; runs--) {
      int skip = p[0], len = p[1];
      const uint8_t* src = p + 2;
      p = src + len;
      if constexpr (Mirror) {
        col -= skip;
        if (col < clipLeft) {
          for (runs--; runs > 0; runs--) p += 2 + p[1];
          break;
        }
        int a = std::min(col, clipRight), b = std::max(col - len + 1, clipLeft);
        if (a >= b) PutRun<true>(line + a, src + (col - a), a - b + 1, px);
        col -= len;
      } else {
        col += skip;
        if (col > clipRight) {
          for (runs--; runs > 0; runs--) p += 2 + p[1];
          break;
        }
        int a = std::max(col, clipLeft), b = std::min(col + len - 1, clipRight);
        if (a <= b) PutRun<false>(line + a, src + (a - col), b - a + 1, px);
        col += len;
      }
    }
  }
}

// Copies a narrow sprite whose 16 columns from left lie inside the clip
// window, from its unpacked rows: a row of 16 pixels at a time, through
// its mask.
bool CopyNarrow(const RlcSet& set, uint32_t index, int x, int y, bool mirror) {
  if (set.narrowAt.empty() || set.narrowAt[index] < 0 || !DrawBase) return false;
  const uint8_t* spr = set.Sprite(index);
  const int h = spr[2] | spr[3] << 8;
  const int left = mirror ? x - 15 : x;
  if (left < ClipLeft || left + 15 > ClipRight || y < ClipTop || y + h - 1 > ClipBottom) return false;
  typedef uint8_t Row __attribute__((vector_size(16)));
  const ptrdiff_t pitch = ClipPitch;
  uint8_t* line = DrawBase + static_cast<ptrdiff_t>(y) * pitch + left;
  const uint8_t* rows = set.narrowRows.data() + set.narrowAt[index] + (mirror ? 32 * h : 0);
  for (int r = 0; r < h; r++, line += pitch, rows += 32) {
    Row d, s, m;
    std::memcpy(&d, line, 16);
    std::memcpy(&s, rows, 16);
    std::memcpy(&m, rows + 16, 16);
    d = (d & ~m) | (s & m);
    std::memcpy(line, &d, 16);
  }
  return true;
}

#define VECTOR_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))
#define VECTOR_INLINE VECTOR_TARGET inline __attribute__((always_inline))

// 64 bytes through a table of 256, in four registers: the low seven bits
// pick one of 128 entries from each half, the top bit the half.
VECTOR_INLINE __m512i Lookup(__m512i v, const __m512i t[4]) {
  const __m512i low = _mm512_permutex2var_epi8(t[0], v, t[1]);
  const __m512i high = _mm512_permutex2var_epi8(t[2], v, t[3]);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
}

// The kBytes bytes at p where m has bits, in a register of 64 (the rest
// undefined), and back: a narrower access touches fewer cache lines.
template <int kBytes>
VECTOR_INLINE __m512i LoadMasked(uint64_t m, const uint8_t* p) {
  if constexpr (kBytes == 64) {
    return _mm512_maskz_loadu_epi8(m, p);
  } else if constexpr (kBytes == 32) {
    return _mm512_castsi256_si512(_mm256_maskz_loadu_epi8(static_cast<__mmask32>(m), p));
  } else {
    return _mm512_castsi128_si512(_mm_maskz_loadu_epi8(static_cast<__mmask16>(m), p));
  }
}
template <int kBytes>
VECTOR_INLINE void StoreMasked(uint8_t* p, uint64_t m, __m512i v) {
  if constexpr (kBytes == 64)
    _mm512_mask_storeu_epi8(p, m, v);
  else if constexpr (kBytes == 32)
    _mm256_mask_storeu_epi8(p, static_cast<__mmask32>(m), __m256i(__builtin_shufflevector(v, v, 0, 1, 2, 3)));
  else
    _mm_mask_storeu_epi8(p, static_cast<__mmask16>(m), __m128i(__builtin_shufflevector(v, v, 0, 1)));
}

// The clip window and the image, read once for all the sprites of a run:
// each pixel stored could change a global, as far as the compiler knows,
// and it would read them again for every sprite.
struct Clip {
  int left, right, top, bottom;
  uint8_t* base;
  ptrdiff_t pitch;
};
Clip ClipNow() { return {ClipLeft, ClipRight, ClipTop, ClipBottom, DrawBase, ClipPitch}; }

// Draws a sprite from its unpacked rows (RlcSet::masked), one row to a
// masked store, with its leftmost column at left; columns lo .. hi of it
// and rows top .. last of the image lie inside the clip window, and
// hi - lo < kBytes.
template <Vector kOp, bool kMirror, int kBytes>
VECTOR_INLINE void MaskedRows(const Clip& clip, const uint8_t* at, int w, int h, int left, int y, int lo, int hi,
                              int top, int last, const uint8_t* table) {
  __m512i t[4];
  if constexpr (kOp != Vector::kCopy)
    for (int k = 0; k < 4; k++) t[k] = _mm512_loadu_si512(table + 64 * k);
  // Column c of the mirrored drawing (from lo) shows column w - 1 - lo - c,
  // byte hi - lo - c of the source row read from column w - 1 - hi.
  alignas(64) static constexpr uint8_t kColumns[64] = {
      0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
      22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
      44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
  const __m512i flip = _mm512_sub_epi8(_mm512_set1_epi8(static_cast<char>(hi - lo)), _mm512_load_si512(kColumns));
  const uint64_t keep = ~uint64_t{0} >> (63 - (hi - lo));
  const uint8_t* masks = at + (kMirror ? 8 * h : 0);
  const uint8_t* pixels = at + 16 * h;
  const ptrdiff_t pitch = clip.pitch;
  uint8_t* line = clip.base + static_cast<ptrdiff_t>(top) * pitch + left + lo;
  for (int r = top - y; r <= last - y; r++, line += pitch) {
    uint64_t m;
    std::memcpy(&m, masks + 8 * r, 8);
    m = (m >> lo) & keep;
    __m512i v;
    if constexpr (kOp == Vector::kShade) {
      v = Lookup(LoadMasked<kBytes>(m, line), t);
    } else {
      const uint8_t* src = pixels + static_cast<ptrdiff_t>(w) * r;
      if constexpr (kMirror)
        v = _mm512_maskz_permutexvar_epi8(m, flip, LoadMasked<kBytes>(keep, src + (w - 1 - hi)));
      else
        v = LoadMasked<kBytes>(m, src + lo);
      if constexpr (kOp == Vector::kRemap) v = Lookup(v, t);
    }
    StoreMasked<kBytes>(line, m, v);
  }
}

// The vector blitter's drawing of a sprite unpacked at load (e is its
// entry), into an image that is there.
template <class Px>
VECTOR_INLINE void DrawUnpacked(const Clip& clip, const RlcSet& set, const RlcSet::Entry& e, int x, int y, bool mirror,
                                Px px) {
  const uint8_t* at = set.masked.data() + e.maskedAt;
  const int w = e.w, h = e.h;
  const int left = mirror ? x - w + 1 : x;
  // Only the rows and columns that hold opaque pixels, in rows as narrow
  // as they let.
  const int opaqueLo = mirror ? w - 1 - e.right : e.left, opaqueHi = mirror ? w - 1 - e.left : e.right;
  const int lo = std::max({0, clip.left - left, opaqueLo}), hi = std::min({w - 1, clip.right - left, opaqueHi});
  const int top = std::max(y + e.first, clip.top), last = std::min(y + e.first + e.rows - 1, clip.bottom);
  if (lo > hi || top > last) return;
  // A lambda would not take the vector instructions' target.
  constexpr Vector kOp = Px::kVector;
  if (hi - lo < 16) {
    if (mirror)
      MaskedRows<kOp, true, 16>(clip, at, w, h, left, y, lo, hi, top, last, px.t);
    else
      MaskedRows<kOp, false, 16>(clip, at, w, h, left, y, lo, hi, top, last, px.t);
  } else if (hi - lo < 32) {
    if (mirror)
      MaskedRows<kOp, true, 32>(clip, at, w, h, left, y, lo, hi, top, last, px.t);
    else
      MaskedRows<kOp, false, 32>(clip, at, w, h, left, y, lo, hi, top, last, px.t);
  } else if (mirror) {
    MaskedRows<kOp, true, 64>(clip, at, w, h, left, y, lo, hi, top, last, px.t);
  } else {
    MaskedRows<kOp, false, 64>(clip, at, w, h, left, y, lo, hi, top, last, px.t);
  }
}
template <class Px>
VECTOR_TARGET void DrawUnpackedCall(const Clip& clip, const RlcSet& set, const RlcSet::Entry& e, int x, int y,
                                    bool mirror, Px px) {
  DrawUnpacked(clip, set, e, x, y, mirror, px);
}

// The entry of a sprite the vector blitter draws; null where the sprite is
// left to the others. The size is in the entry too: the packed sprite
// stays unread.
const RlcSet::Entry* UnpackedEntry(const RlcSet& set, uint32_t index) {
  if (set.sprites.empty() || set.sprites[index].maskedAt < 0) return nullptr;
  return &set.sprites[index];
}

// The sprite of a set that an index names, and whether it is mirrored;
// false where nothing is drawn.
inline bool PickSprite(const RlcSet* set, int& index, bool& mirror) {
  if (!set) return false;
  mirror = index >= kRlcMirror;
  if (mirror) index -= kRlcMirror;
  return index >= 0 && static_cast<uint32_t>(index) < set->count;
}

// Draws a sprite the vector blitter does not by its runs.
template <class Px>
void DrawByRuns(int x, int y, const RlcSet& set, uint32_t index, bool mirror, Px px) {
  if constexpr (Px::kCopy)
    if (CopyNarrow(set, index, x, y, mirror)) return;
  const uint8_t* spr = set.Sprite(index);
  if (mirror)
    Blit<true>(spr, x, y, px);
  else
    Blit<false>(spr, x, y, px);
}

template <class Px>
void Draw(int x, int y, RlcSet* set, int index, Px px) {
  bool mirror;
  if (!PickSprite(set, index, mirror)) return;
  if constexpr (Px::kVector != Vector::kNone)
    if (RlcVectorBlits)
      if (const RlcSet::Entry* e = UnpackedEntry(*set, static_cast<uint32_t>(index))) {
        if (DrawBase) DrawUnpackedCall(ClipNow(), *set, *e, x, y, mirror, px);
        return;
      }
  DrawByRuns(x, y, *set, static_cast<uint32_t>(index), mirror, px);
}

// The copies of a run that no pump falls within, through the vector
// blitter: the clip window and the image stay as they are.
VECTOR_TARGET void DrawCopyRun(const RlcPlace* places, const int* drawn, int m) {
  const Clip clip = ClipNow();
  for (int j = 0; j < m; j++) {
    const RlcPlace& p = places[drawn[j]];
    const RlcSet* set = *p.set;
    int index = p.index;
    bool mirror;
    if (!PickSprite(set, index, mirror)) continue;
    if (const RlcSet::Entry* e = UnpackedEntry(*set, static_cast<uint32_t>(index))) {
      if (clip.base) DrawUnpacked(clip, *set, *e, p.x, p.y, mirror, CopyPx{});
    } else {
      DrawByRuns(p.x, p.y, *set, static_cast<uint32_t>(index), mirror, CopyPx{});
    }
  }
}

}  // namespace

void DrawRlc(int x, int y, RlcSet*& set, int index, int mode) {
  RlcDrawCount++;
  if (RlcDrawCount > 64 && !InPump) {
    InPump = 1;
    PumpMessages();
    InPump = 0;
    RlcDrawCount = 0;
  }
  int m = mode & 0xFF;
  if (m >= 1 && m <= 7)
    Draw(x, y, set, index, RemapPx{RemapTables[m - 1]});
  else
    Draw(x, y, set, index, CopyPx{});
}

void DrawRlcCopies(const RlcPlace* places, const uint8_t* skip, int n) {
  int i = 0;
  while (i < n) {
    if (!InPump && RlcDrawCount >= 64) {
      // This call pumps.
      RlcSet* none = nullptr;
      DrawRlc(places[i].x, places[i].y, skip[i] ? none : *places[i].set, places[i].index, 0);
      i++;
      continue;
    }
    // The calls before the next pump change nothing but pixels: the ones
    // drawn are picked first, without a branch for each that is not.
    const int end = std::min(n, i + (InPump ? 64 : 64 - RlcDrawCount));
    int drawn[64], m = 0;
    for (int k = i; k < end; k++) {
      drawn[m] = k;
      m += !skip[k];
    }
    if (RlcVectorBlits) {
      DrawCopyRun(places, drawn, m);
    } else {
      for (int j = 0; j < m; j++) {
        const RlcPlace& p = places[drawn[j]];
        Draw(p.x, p.y, *p.set, p.index, CopyPx{});
      }
    }
    RlcDrawCount += end - i;
    i = end;
  }
}

void DrawRlcShadow(int x, int y, RlcSet*& set, int index) { Draw(x, y, set, index, ShadePx{DarkB[8]}); }
void DrawRlcTint(int x, int y, RlcSet*& set, int index) { Draw(x, y, set, index, ShadePx{Dark003xr[16]}); }
void DrawRlcBlend(int x, int y, RlcSet*& set, int index) { Draw(x, y, set, index, BlendPx{&DarkW[0][0]}); }

void LoadRemapTables() {
  for (int k = 1; k <= 7; k++) {
    char name[16];
    std::snprintf(name, sizeof name, "pal%d.dat", k);
    FileHandle f = FileOpenRead(name);
    if (f == InvalidFile) continue;
    FileRead(f, RemapTables[k - 1], 256);
    FileClose(f);
  }
}
