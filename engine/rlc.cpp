#include "engine/rlc.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/files.h"

namespace {

// Sets are never freed; they are kept here so their lifetime is the program's.
std::vector<std::unique_ptr<RlcSet>> g_sets;

uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Every offset, header and run must lie inside the file and every row inside
// its sprite's width: the blitter's clipping rests on the width.
bool ValidSet(const std::vector<uint8_t>& d) {
  const size_t size = d.size();
  if (size < 8) return false;
  uint32_t n = Get32(&d[4]);
  if (n > (size - 8) / 4) return false;
  for (uint32_t i = 0; i < n; i++) {
    size_t p = Get32(&d[8 + 4 * static_cast<size_t>(i)]);
    if (p > size || size - p < 4) return false;
    unsigned w = d[p] | d[p + 1] << 8, h = d[p + 2] | d[p + 3] << 8;
    p += 4;
    for (unsigned row = 0; row < h; row++) {
      if (p >= size) return false;
      unsigned runs = d[p++], x = 0;
      for (unsigned r = 0; r < runs; r++) {
        if (size - p < 2) return false;
        unsigned skip = d[p], len = d[p + 1];
        p += 2;
        if (size - p < len) return false;
        p += len;
        x += skip + len;
        if (x > w) return false;
      }
    }
  }
  return true;
}

// Calls put(row, column, length, pixels) for every run of a checked sprite.
template <class Put>
void ForEachRun(const uint8_t* spr, Put put) {
  const int h = spr[2] | spr[3] << 8;
  const uint8_t* p = spr + 4;
  for (int r = 0; r < h; r++) {
    int col = 0;
    for (int runs = *p++; runs > 0; runs--) {
      col += p[0];
      const int len = p[1];
      put(r, col, len, p + 2);
      col += len;
      p += 2 + len;
    }
  }
}

// A file's offsets may all name one sprite: the rows unpacked for a set
// stay within this, and the sprites past it packed.
constexpr size_t kUnpackBudget = size_t{8} << 20;

// Unpacks the sprites of a checked set that `size` gives a size (0 for
// none) into blocks of that many zero bytes in rows, filled by
// fill(block, sprite, w, h), within budget bytes; at[i] is where sprite i's
// block begins, -1 for sprites left packed.
template <class Size, class Fill>
void Unpack(const RlcSet& set, std::vector<int32_t>& at, std::vector<uint8_t>& rows, size_t budget, Size size,
            Fill fill) {
  at.assign(set.count, -1);
  size_t total = 0;
  for (uint32_t i = 0; i < set.count; i++) {
    const uint8_t* spr = set.Sprite(i);
    const size_t n = size(spr[0] | spr[1] << 8, spr[2] | spr[3] << 8);
    if (n == 0 || total + n > budget) continue;
    at[i] = static_cast<int32_t>(total);
    total += n;
  }
  rows.assign(total, 0);
  for (uint32_t i = 0; i < set.count; i++)
    if (at[i] >= 0) {
      const uint8_t* spr = set.Sprite(i);
      fill(rows.data() + at[i], spr, spr[0] | spr[1] << 8, spr[2] | spr[3] << 8);
    }
}

// RlcSet::narrowAt and narrowRows.
void UnpackNarrow(RlcSet& set) {
  auto size = [](int w, int h) { return w > 16 || h == 0 || h > 64 ? 0 : 64 * static_cast<size_t>(h); };
  Unpack(set, set.narrowAt, set.narrowRows, kUnpackBudget, size, [](uint8_t* out, const uint8_t* spr, int, int h) {
    ForEachRun(spr, [&](int r, int col, int len, const uint8_t* src) {
      uint8_t* row = out + 32 * r;
      uint8_t* mirrored = out + 32 * (h + r);
      for (int k = 0; k < len; k++, col++) {
        row[col] = mirrored[15 - col] = src[k];
        row[16 + col] = mirrored[31 - col] = 0xFF;
      }
    });
  });
}

// RlcSet::sprites, and the masked rows within what the narrow rows left of
// the budget when the vector blitter draws.
void UnpackMasked(RlcSet& set, bool vector) {
  auto size = [vector](int w, int h) {
    // Whole words, so that every sprite's masks start at a multiple of 8.
    return !vector || w == 0 || w > 64 || h == 0 ? 0 : ((16 + static_cast<size_t>(w)) * h + 7) & ~size_t{7};
  };
  auto fill = [](uint8_t* masks, const uint8_t* spr, int w, int h) {
    uint8_t* pixels = masks + 16 * static_cast<size_t>(h);
    // len bits from bit `from`; a run is at most 64 long.
    auto bits = [](int from, int len) { return (len >= 64 ? ~uint64_t{0} : (uint64_t{1} << len) - 1) << from; };
    ForEachRun(spr, [&](int r, int col, int len, const uint8_t* src) {
      if (len == 0) return;
      std::memcpy(pixels + static_cast<size_t>(w) * r + col, src, static_cast<size_t>(len));
      uint64_t m[2];
      std::memcpy(m, masks + 8 * r, 8);
      std::memcpy(m + 1, masks + 8 * (h + r), 8);
      m[0] |= bits(col, len);
      m[1] |= bits(w - col - len, len);
      std::memcpy(masks + 8 * r, m, 8);
      std::memcpy(masks + 8 * (h + r), m + 1, 8);
    });
  };
  std::vector<int32_t> at;
  Unpack(set, at, set.masked, kUnpackBudget - set.narrowRows.size(), size, fill);
  set.sprites.resize(set.count);
  for (uint32_t i = 0; i < set.count; i++) {
    const uint8_t* spr = set.Sprite(i);
    const int w = spr[0] | spr[1] << 8, h = spr[2] | spr[3] << 8;
    int first = 0, end = h, left = 0, right = 0;
    if (at[i] >= 0) {
      auto mask = [&](int r) {
        uint64_t m;
        std::memcpy(&m, set.masked.data() + at[i] + 8 * r, 8);
        return m;
      };
      while (first < h && mask(first) == 0) first++;
      while (end > first && mask(end - 1) == 0) end--;
      uint64_t columns = 0;
      for (int r = first; r < end; r++) columns |= mask(r);
      if (columns != 0) {
        left = __builtin_ctzll(columns);
        right = 63 - __builtin_clzll(columns);
      }
    }
    set.sprites[i] = {at[i],
                      static_cast<uint16_t>(w),
                      static_cast<uint16_t>(h),
                      static_cast<uint16_t>(first),
                      static_cast<uint16_t>(end - first),
                      static_cast<uint8_t>(left),
                      static_cast<uint8_t>(right)};
  }
}

const uint8_t* SpriteAt(RlcSet* set, int index) {
  uint32_t i = static_cast<uint32_t>(index) & 0xFF;
  if (!set || i >= set->count) return nullptr;
  return set->Sprite(i);
}

}  // namespace

bool RlcVectorBlits = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
         __builtin_cpu_supports("avx512vbmi");
}();

bool LoadRlc(const char* file, RlcSet*& set) {
  FileHandle f = FileOpenRead(file);
  if (f == InvalidFile) return false;
  auto loaded = std::make_unique<RlcSet>();
  uint32_t size = FileSize(f);
  loaded->data.resize(size);
  bool whole = FileRead(f, loaded->data.data(), size) == size;
  FileClose(f);
  if (!whole || !ValidSet(loaded->data)) {
    std::fprintf(stderr, "sprite set %s is damaged; not loaded\n", file);
    return false;
  }
  loaded->count = Get32(&loaded->data[4]);
  UnpackNarrow(*loaded);
  // Only the vector blitter reads the masked rows.
  UnpackMasked(*loaded, RlcVectorBlits);
  set = loaded.get();
  g_sets.push_back(std::move(loaded));
  return true;
}

void FreeRlc(RlcSet*& set) {
  std::erase_if(g_sets, [&](const std::unique_ptr<RlcSet>& s) { return s.get() == set; });
  set = nullptr;
}

int RlcWidth(RlcSet* set, int index) {
  const uint8_t* s = SpriteAt(set, index);
  return s ? static_cast<int16_t>(s[0] | s[1] << 8) : 0;
}

int RlcHeight(RlcSet* set, int index) {
  const uint8_t* s = SpriteAt(set, index);
  return s ? static_cast<int16_t>(s[2] | s[3] << 8) : 0;
}
