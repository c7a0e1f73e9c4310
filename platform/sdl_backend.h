// What only the real backend offers, for its own tests.
#pragma once

#include <cstdint>
#include <vector>

namespace plat::sdl {
// The window's pixels as 0xRRGGBB at the display mode's resolution.
// The virtual-key code of a physical key (an SDL scancode); 0 for none.
int VkFromScancode(int scancode);
bool ReadWindowPixels(std::vector<uint32_t>& out, int& w, int& h);
}  // namespace plat::sdl
