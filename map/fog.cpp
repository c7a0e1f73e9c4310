#include "map/fog.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <immintrin.h>

#include "engine/files.h"
#include "engine/rlc.h"
#include "map/fade_rows.h"
#include "map/layers.h"
#include "platform/platform.h"

uint8_t DarkBShade[36][256];
uint8_t (*const DarkB)[256] = DarkBShade + 4;
uint8_t DarkW[32][256];
uint8_t Dark003xr[32][256];
uint8_t Dark003xr1[32][256];
uint8_t DarkFog[160][256];

uint8_t FogOn;

namespace {

constexpr uint16_t kSeen = 16383;

int MapW() { return std::clamp(msx, 0, kMaxMapSize); }
int MapH() { return std::clamp(msy, 0, kMaxMapSize); }

uint16_t& Fog(int x, int y) { return FogMap[y * 256 + x]; }

template <class T>
bool AllZero(const T* p, int n) {
  T any = 0;
  for (int i = 0; i < n; i++) any |= p[i];
  return any == 0;
}

// Reads a whole table into `dest`; a file that is missing or shorter than
// the table is reported by name and changes nothing.
void LoadTable(const char* name, void* dest, uint32_t size) {
  std::vector<uint8_t> staging(size);
  FileHandle f = FileOpenRead(name);
  uint32_t got = 0;
  if (f != InvalidFile) {
    got = FileRead(f, staging.data(), size);
    FileClose(f);
  }
  if (got != size) {
    const std::string text = std::string("Can't load ") + name;
    plat::MessageBox(text.c_str(), "Loading failed...", plat::MB_OK | plat::MB_ICONWARNING);
    return;
  }
  std::memcpy(dest, staging.data(), size);
}

// AllZero in the processor's wide registers, where it has them.
FADE_VECTOR bool AllZeroVector(const uint16_t* p, int n) { return AllZero(p, n); }

// One row of the fade below, eight cells to a register, where the
// processor has the instructions; others holds room for 8 past w + 1. The
// first cell's o takes in the border's value whole. Whether the row, from
// column 0 to w + 1, is all 0 after it.
FADE_VECTOR bool FadeRowVector(uint16_t* row, const uint16_t* up, const uint16_t* down, int32_t* others, int w) {
  for (int x = 1; x <= w; x++) others[x] = up[x] + down[x] + row[x + 1];
  const __m256i zero = _mm256_setzero_si256();
  __m256i first = _mm256_setr_epi32(row[0], 0, 0, 0, 0, 0, 0, 0);
  __m256i q = zero;
  // The cells written, or'ed; those passed over were and stay 0.
  __m128i written = _mm_setzero_si128();
  for (int x = 1; x <= w; x += 8) {
    const __m256i o = _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(others + x)), first);
    first = zero;
    // Eight cells that are 0 with their neighbours, after a 0, stay 0 (the
    // cells read past w + 1 only keep a chunk from being passed over).
    const __m256i any = _mm256_or_si256(o, q);
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    if (_mm256_testz_si256(any, any) && _mm_testz_si128(old, old)) continue;
    const __m128i cells = _mm256_cvtepi32_epi16(FadeEight(o, q));
    if (x + 8 <= w + 1) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), cells);
      written = _mm_or_si128(written, cells);
    } else {
      const __mmask8 kept = static_cast<__mmask8>(0xFF >> (x + 8 - (w + 1)));
      _mm_mask_storeu_epi16(row + x, kept, cells);
      written = _mm_or_si128(written, _mm_maskz_mov_epi16(kept, cells));
    }
  }
  return _mm_testz_si128(written, written) && row[0] == 0 && row[w + 1] == 0;
}

}  // namespace

void LoadGrdTables() {
  LoadTable("darkb.grd", DarkB, 32 * 256);
  for (int i = 0; i < 4; i++) std::memcpy(DarkBShade[i], DarkB[0], 256);
  LoadTable("darkw.grd", DarkW, sizeof DarkW);
  LoadTable("003xr.grd", Dark003xr, sizeof Dark003xr);
  LoadTable("003xr1.grd", Dark003xr1, sizeof Dark003xr1);
  LoadTable("darkfog.grd", DarkFog, sizeof DarkFog);
}

void RevealCell(int x, int y) {
  if (x >= 1 && x < MapW() && y >= 1 && y < MapH()) Fog(x, y) = kSeen;
}

void DiffuseFog() {
  const int w = MapW(), h = MapH();
  for (int x = 1; x <= w + 1; x++) {
    Fog(x, 1) = Fog(x, 0);
    Fog(x, 254) = Fog(x, 255);
  }
  for (int y = 1; y <= h; y++) {
    Fog(1, y) = Fog(0, y);
    Fog(254, y) = Fog(255, y);
  }
  // In place: the cells above and to the left already hold their new values.
  // The sum is taken wide, so even values past full sight cannot wrap. A
  // row's three other neighbours are summed first, all at once: only the
  // left one is new within the row.
  //
  // A cell whose neighbours are all 0 becomes 0: most of a map is unseen,
  // so a row that is 0 with both its neighbour rows is left as it is, and
  // within a row so is a stretch of eight such cells after a 0. Whether a
  // row is 0 (from column 0 to w + 1) is read only below a row that is, and
  // known of a row as it is written; rows below are not yet.
  auto isZero = [w](const uint16_t* row) { return RlcVectorBlits ? AllZeroVector(row, w + 2) : AllZero(row, w + 2); };
  bool upZero = isZero(&Fog(0, 0));
  int32_t others[kMaxMapSize + 2 + 8] = {};  // the vector rows read 8 past the row
  for (int y = 1; y <= h; y++) {
    uint16_t* row = &Fog(0, y);
    const uint16_t* up = &Fog(0, y - 1);
    const uint16_t* down = &Fog(0, y + 1);
    if (upZero && isZero(row) && isZero(down)) continue;
    // The sprites' vector blitter asks for no more than these rows do.
    if (RlcVectorBlits) {
      upZero = FadeRowVector(row, up, down, others, w);
      continue;
    }
    for (int x = 1; x <= w; x++) others[x] = up[x] + down[x] + row[x + 1];
    int left = row[0];
    int x = 1;
    for (; x + 8 <= w + 1; x += 8) {
      if (left == 0 && AllZero(others + x, 8) && AllZero(row + x, 8)) continue;
      for (int k = x; k < x + 8; k++) {
        left = ((others[k] + left) >> 2) & ~63;
        row[k] = static_cast<uint16_t>(left);
      }
    }
    for (; x <= w; x++) {
      left = ((others[x] + left) >> 2) & ~63;
      row[x] = static_cast<uint16_t>(left);
    }
    upZero = AllZero(row, w + 2);
  }
}
