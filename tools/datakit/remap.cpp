// "pal1.dat" .. "pal7.dat": the colour remaps of nations 1..7. Sprites are
// drawn in nation 0's four shades; table k moves them to nation k's and
// leaves every other colour as it is.
#include "tools/datakit/kit.h"
#include "tools/datakit/palette.h"

namespace datakit {
namespace {

void WriteRemaps(const std::string& dir) {
  for (int k = 1; k <= 7; k++) {
    std::vector<uint8_t> t(256);
    for (int c = 0; c < 256; c++) t[c] = static_cast<uint8_t>(c);
    for (int s = 0; s < pal::kNationShades; s++)
      t[pal::kNationFirst + s] = static_cast<uint8_t>(pal::kNationFirst + k * pal::kNationShades + s);
    WriteBytes(dir, "pal" + std::to_string(k) + ".dat", t);
  }
}
Register reg("remap tables", WriteRemaps);

}  // namespace
}  // namespace datakit
