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

// Base hue of each nation's four shades, and its minimap dot: blue, red,
// pink, yellow, violet, orange, cyan and white, saturated and bright, so
// that none is taken for another or for the terrain's greens, tans, blues
// and greys.
constexpr int kNationRgb[8][3] = {{30, 100, 255}, {220, 20, 20}, {255, 80, 200}, {255, 235, 0},
                                  {160, 40, 240}, {255, 120, 0},  {20, 220, 230}, {245, 245, 245}};

}  // namespace

void Build(uint8_t rgb[256][3], bool menu) {
  std::memset(rgb, 0, 256 * 3);
  Ramp(rgb, 1, 9, 24, 24, 24, 216, 216, 216);
  Set(rgb, kBlocked, 255, 40, 40);
  Set(rgb, 11, 96, 96, 96);
  Set(rgb, 12, 160, 160, 160);
  Set(rgb, 13, 200, 200, 200);
  // Paler than nation 3's dots, which the view's rectangle frames.
  Set(rgb, kYellow, 255, 255, 150);
  Set(rgb, kWhite, 255, 255, 255);
  Ramp(rgb, kGrass, kRampLen, 8, 36, 4, 110, 200, 70);
  Ramp(rgb, kEarth, kRampLen, 40, 26, 10, 220, 190, 120);
  Ramp(rgb, kWater, kRampLen, 4, 10, 50, 80, 150, 240);
  Ramp(rgb, kRock, kRampLen, 30, 30, 34, 200, 200, 205);
  Ramp(rgb, kForest, 28, 4, 24, 8, 50, 120, 40);
  Set(rgb, 172, 120, 0, 0);
  Set(rgb, kNation7Dot, kNationRgb[7][0], kNationRgb[7][1], kNationRgb[7][2]);
  Set(rgb, kRed, 255, 0, 0);
  Set(rgb, 175, 90, 60, 20);
  for (int n = 0; n < 8; n++)
    for (int s = 0; s < kNationShades; s++) {
      int f = 120 + 45 * s;  // darkest to brightest, in percent
      Set(rgb, kNationFirst + n * kNationShades + s, kNationRgb[n][0] * f / 255 > 255 ? 255 : kNationRgb[n][0] * f / 255,
          kNationRgb[n][1] * f / 255 > 255 ? 255 : kNationRgb[n][1] * f / 255,
          kNationRgb[n][2] * f / 255 > 255 ? 255 : kNationRgb[n][2] * f / 255);
    }
  // The minimap dots: nation n's hue at full strength from 208 + 4n on.
  for (int c = kOverlayFirst; c <= kOverlayLast; c++) {
    const int* hue = kNationRgb[(c - kOverlayFirst) / 4];
    Set(rgb, c, hue[0], hue[1], hue[2]);
  }
  Ramp(rgb, kUiFirst, kUiLast - kUiFirst + 1, 40, 28, 16, 230, 200, 140);
  Set(rgb, 250, 255, 0, 255);
  Set(rgb, 251, 0, 255, 255);
  Set(rgb, 252, 255, 160, 0);
  Set(rgb, 253, 128, 255, 128);
  Set(rgb, 254, 64, 64, 255);
  // Bright enough to show on the lightest grass, apart from the white frames.
  Set(rgb, kGreen, 90, 255, 90);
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
