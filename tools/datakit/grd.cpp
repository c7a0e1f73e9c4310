// The darkness tables (".grd"): rows of 256 colours, row r giving what each
// colour becomes at darkness r. Colours darken along their own ramp of the
// palette; fixed colours keep their look until deep darkness, then go black.
#include <vector>

#include "tools/datakit/kit.h"
#include "tools/datakit/palette.h"

namespace datakit {
namespace {

struct Ramp {
  int first, len;
};

// Every ramp of the palette, darkest shade first.
std::vector<Ramp> Ramps() {
  std::vector<Ramp> r = {{1, 9},
                         {pal::kGrass, pal::kRampLen},
                         {pal::kEarth, pal::kRampLen},
                         {pal::kWater, pal::kRampLen},
                         {pal::kRock, pal::kRampLen},
                         {pal::kForest, 28},
                         {pal::kUiFirst, pal::kUiLast - pal::kUiFirst + 1}};
  for (int n = 0; n < 8; n++) r.push_back({pal::kNationFirst + n * pal::kNationShades, pal::kNationShades});
  return r;
}

enum class Floor { kRamp, kBlack };

// Colour c darkened by a/32 of its ramp's length (a = 32: fully dark). Below
// the ramp's darkest shade it stays there or turns black, as `floor` says.
uint8_t Darken(int c, int a, Floor floor) {
  if (a <= 0) return static_cast<uint8_t>(c);
  for (const Ramp& r : Ramps()) {
    if (c < r.first || c >= r.first + r.len) continue;
    int i = c - r.first - (a * r.len + 16) / 32;
    if (i >= 0) return static_cast<uint8_t>(r.first + i);
    return floor == Floor::kRamp ? static_cast<uint8_t>(r.first) : 0;
  }
  return a >= 16 ? 0 : static_cast<uint8_t>(c);
}

// rows x 256 bytes; `amount` gives each row's darkness out of 32.
template <typename Amount>
std::vector<uint8_t> Table(int rows, Amount amount, Floor floor) {
  std::vector<uint8_t> t;
  t.reserve(static_cast<size_t>(rows) * 256);
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < 256; c++) t.push_back(Darken(c, amount(r), floor));
  return t;
}

void WriteGrd(const std::string& dir) {
  // The relief: hills in shadow keep their colour's hue.
  WriteBytes(dir, "darkb.grd", Table(32, [](int r) { return r; }, Floor::kRamp));
  // The blending sprites: row 31 is nearly black.
  WriteBytes(dir, "darkw.grd", Table(32, [](int r) { return r; }, Floor::kBlack));
  // The tints: half the strength.
  WriteBytes(dir, "003xr.grd", Table(32, [](int r) { return r / 2; }, Floor::kBlack));
  WriteBytes(dir, "003xr1.grd", Table(32, [](int r) { return r / 2; }, Floor::kRamp));
  // The fog: rows up to 63 are clear sight, then 32 rows fade to black.
  WriteBytes(dir, "darkfog.grd", Table(160, [](int r) { return r <= 63 ? 0 : r - 63; }, Floor::kBlack));
}

Register reg("grd", WriteGrd);

}  // namespace
}  // namespace datakit
