// What only the real backend offers, for its own tests.
#pragma once

#include <cstdint>
#include <vector>

namespace plat::sdl {
// The virtual-key code of a physical key (an SDL scancode); 0 for none.
int VkFromScancode(int scancode);
// The window's pixels as 0xRRGGBB at the display mode's resolution.
bool ReadWindowPixels(std::vector<uint32_t>& out, int& w, int& h);
// The size in pixels of what the window shows, borders included.
bool WindowOutputSize(int& w, int& h);

// Where the mode's picture goes on an output of outW by outH pixels: a
// whole number of output pixels for each of its pixels, centred with black
// borders, so that no row or column is doubled where its neighbour is not;
// shrunk smoothly to fit when even one pixel each is too many.
struct Placement {
  int x = 0, y = 0, w = 0, h = 0;
  bool smooth = false;
};
Placement PlacePicture(int outW, int outH, int modeW, int modeH);
}  // namespace plat::sdl
