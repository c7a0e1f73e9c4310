// The palette layout every generated picture, sprite and table keeps to.
#pragma once

#include <cstdint>

namespace datakit::pal {

// Fixed colours the overlays use; terrain never takes them. The program
// draws with these numbers, so each one looks as its use asks.
constexpr uint8_t kBlack = 0;
constexpr uint8_t kBlocked = 10;  // hatch: the building may not stand here
constexpr uint8_t kYellow = 14;   // the minimap's view rectangle
constexpr uint8_t kWhite = 15;    // frames: the minimap's, the info panel cells'
constexpr uint8_t kNation7Dot = 173;                        // minimap dot of nation 7
constexpr uint8_t kOverlayFirst = 208, kOverlayLast = 232;  // minimap dots of nations 0..6, every 4th
constexpr uint8_t kFixedHighFirst = 250;                    // 250..255
constexpr uint8_t kGreen = 255;  // hatch: it may stand; life bars, the mouse cross

// The kit's red, for fonts and marks (no overlay draws with it).
constexpr uint8_t kRed = 174;

// Ramps of 32 shades, darkest first.
constexpr uint8_t kGrass = 16;   // 16..47
constexpr uint8_t kEarth = 48;   // 48..79
constexpr uint8_t kWater = 80;   // 80..111
constexpr uint8_t kRock = 112;   // 112..143
constexpr uint8_t kForest = 144; // 144..171 (28 shades)
constexpr int kRampLen = 32;

// Nation colours: 8 nations of 4 shades each, nation 0 first. Sprites are
// drawn in nation 0's range; remap table k moves it to nation k's.
constexpr uint8_t kNationFirst = 176;  // 176..207
constexpr int kNationShades = 4;

// Interface colours (frames, buttons, panel): 233..249.
constexpr uint8_t kUiFirst = 233, kUiLast = 249;

// Greys 1..9, 11..13 spare.

// Fills 256 entries of red, green, blue.
void Build(uint8_t rgb[256][3], bool menu);

}  // namespace datakit::pal
