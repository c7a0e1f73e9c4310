#include "map/fog.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/files.h"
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
  // within a row so is a stretch of eight such cells after a 0. Which rows
  // are 0 (from column 0 to w + 1) is read once, and again for a row as it
  // is written.
  bool zero[kMaxMapSize + 2];
  for (int y = 0; y <= h + 1; y++) zero[y] = AllZero(&Fog(0, y), w + 2);
  int32_t others[kMaxMapSize + 2];
  for (int y = 1; y <= h; y++) {
    if (zero[y - 1] && zero[y] && zero[y + 1]) continue;
    uint16_t* row = &Fog(0, y);
    const uint16_t* up = &Fog(0, y - 1);
    const uint16_t* down = &Fog(0, y + 1);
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
    zero[y] = AllZero(row, w + 2);
  }
}
