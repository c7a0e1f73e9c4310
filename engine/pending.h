// Placeholders for work of this subsystem that is not built yet.
#pragma once

#include <cstdint>

// Sprite sets and their drawing.
struct RlcSet {
  uint32_t count = 0;  // sprites in the set
};
bool LoadRlc(const char* file, RlcSet*& set);
void DrawRlc(int x, int y, RlcSet*& set, int index, int mode);
int RlcWidth(RlcSet* set, int index);
int RlcHeight(RlcSet* set, int index);

// The sprite sets of the fonts, loaded by start-up (null when missing).
extern RlcSet *Rlc64dc9, *Rlc64dc4, *Rlc16dr1, *Rlc16dr1b, *Rlc32r, *Rlc32g, *Rlc32w, *Rlc16r, *Rlc16y, *Rlc16w,
    *Rlc16g;
