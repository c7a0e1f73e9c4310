// Placeholders for computer-opponent work that is not built yet.
#pragma once

#include <cstdint>

// ---- City record (only what the shell and the unit code touch) ----
struct City {
  // Bit 0: a building project is under way; bit 1: the computer runs the nation.
  uint8_t FlagsA = 0;
};
extern City Cities[8];
void InitCity(City& city, int x, int y, uint8_t nation);
void ProcessCity(City& city);
void CountNationStats();
