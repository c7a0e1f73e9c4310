// "darkw.pal" (the game) and "015w.pal" (the menus): 256 x (red, green, blue).
#include "tools/datakit/palette.h"

#include <cstring>

#include "tools/datakit/kit.h"

namespace datakit::pal {
namespace {

void Ramp(uint8_t rgb[256][3], int first, int count, int r0, int g0, int b0, int r1, int g1, int b1) {
  for (int i = 0; i < count; i++) {
    int d = count > 1 ? count - 1 : 1;
    rgb[first + i][0] = static_cast<uint8_t>(r0 + (r1 - r0) * i / d);
    rgb[first + i][1] = static_cast<uint8_t>(g0 + (g1 - g0) * i / d);
    rgb[first + i][2] = static_cast<uint8_t>(b0 + (b1 - b0) * i / d);
  }
}

void Set(uint8_t rgb[256][3], int i, int r, int g, int b) {
  rgb[i][0] = static_cast<uint8_t>(r);
  rgb[i][1] = static_cast<uint8_t>(g);
  rgb[i][2] = static_cast<uint8_t>(b);
}

// Base hue of each nation's four shades.
constexpr int kNationRgb[8][3] = {{40, 80, 230}, {220, 30, 30},  {30, 190, 40},  {230, 200, 30},
                                  {150, 50, 200}, {240, 130, 20}, {30, 200, 200}, {200, 200, 200}};

}  // namespace

void Build(uint8_t rgb[256][3], bool menu) {
  std::memset(rgb, 0, 256 * 3);
  Ramp(rgb, 1, 9, 24, 24, 24, 216, 216, 216);
  Set(rgb, kGreen, 0, 220, 0);
  Set(rgb, 11, 96, 96, 96);
  Set(rgb, 12, 160, 160, 160);
  Set(rgb, 13, 200, 200, 200);
  Set(rgb, kYellow, 255, 255, 0);
  Set(rgb, kWhite, 255, 255, 255);
  Ramp(rgb, kGrass, kRampLen, 8, 36, 4, 110, 200, 70);
  Ramp(rgb, kEarth, kRampLen, 40, 26, 10, 220, 190, 120);
  Ramp(rgb, kWater, kRampLen, 4, 10, 50, 80, 150, 240);
  Ramp(rgb, kRock, kRampLen, 30, 30, 34, 200, 200, 205);
  Ramp(rgb, kForest, 28, 4, 24, 8, 50, 120, 40);
  Set(rgb, 172, 120, 0, 0);
  Set(rgb, kRed, 255, 0, 0);
  Set(rgb, 174, 255, 128, 128);
  Set(rgb, 175, 90, 60, 20);
  for (int n = 0; n < 8; n++)
    for (int s = 0; s < kNationShades; s++) {
      int f = 120 + 45 * s;  // darkest to brightest, in percent
      Set(rgb, kNationFirst + n * kNationShades + s, kNationRgb[n][0] * f / 255 > 255 ? 255 : kNationRgb[n][0] * f / 255,
          kNationRgb[n][1] * f / 255 > 255 ? 255 : kNationRgb[n][1] * f / 255,
          kNationRgb[n][2] * f / 255 > 255 ? 255 : kNationRgb[n][2] * f / 255);
    }
  // Overlay colours: the eight nation hues at full strength, then marks.
  for (int n = 0; n < 8; n++) Set(rgb, kOverlayFirst + n, kNationRgb[n][0], kNationRgb[n][1], kNationRgb[n][2]);
  Ramp(rgb, kOverlayFirst + 8, kOverlayLast - kOverlayFirst - 7, 255, 60, 60, 255, 255, 160);
  Ramp(rgb, kUiFirst, kUiLast - kUiFirst + 1, 40, 28, 16, 230, 200, 140);
  Set(rgb, 250, 255, 0, 255);
  Set(rgb, 251, 0, 255, 255);
  Set(rgb, 252, 255, 160, 0);
  Set(rgb, 253, 128, 255, 128);
  Set(rgb, 254, 64, 64, 255);
  Set(rgb, 255, 255, 255, 255);
  if (menu) Ramp(rgb, kUiFirst, kUiLast - kUiFirst + 1, 30, 20, 50, 210, 190, 250);
}

namespace {
void WritePalettes(const std::string& dir) {
  for (bool menu : {false, true}) {
    uint8_t rgb[256][3];
    Build(rgb, menu);
    std::vector<uint8_t> bytes(&rgb[0][0], &rgb[0][0] + 768);
    WriteBytes(dir, menu ? "015w.pal" : "darkw.pal", bytes);
  }
}
Register reg("palettes", WritePalettes);
}  // namespace

}  // namespace datakit::pal
