// The shared random table: every random decision of the simulation is drawn
// from it in turn, so that every machine of a network game decides alike.
#pragma once

#include <cstdint>

constexpr int kRandTableSize = 8192;

// The numbers of "random.lst", each 0..32767.
extern int16_t RandTable[kRandTableSize];
// Index of the last number drawn; 0 after every load.
extern uint16_t RandIndex;

// The next number of the table (0..32767). Only the simulation draws from it.
inline int16_t GetRandom() {
  // Masked on every draw: the index also comes back from save files.
  RandIndex = static_cast<uint16_t>((RandIndex + 1) & (kRandTableSize - 1));
  return RandTable[RandIndex];
}

// Reads "random.lst" (8192 little-endian 16-bit numbers) and sets RandIndex
// to 0. A missing or short file is reported and leaves the table as it was;
// returns whether the table was read.
bool LoadRandomTable();

class DigestWriter;
// The table and the position in it into the state digest.
void DigestRandomState(DigestWriter& w);
