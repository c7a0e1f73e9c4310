// Placeholders for computer-opponent work that is not built yet.
#pragma once

#include <cstdint>

// The economy record of a nation (only what the shell touches): bit 1 of
// Flags marks a nation run by the computer.
struct City {
  uint8_t Flags = 0;
};
extern City Cities[8];
void InitCity(City& city, int x, int y, uint8_t nation);
void ProcessCity(City& city);
void CountNationStats();
