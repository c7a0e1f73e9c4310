// Placeholders for work of this subsystem that is not built yet.
#pragma once

#include <cstdint>

// ---- City record (only what the unit code reads) ----
struct City {
  // Bit 0: a building project is under way; bit 1: the computer runs the nation.
  uint8_t FlagsA = 0;
};
