// Drawing sprites of a set into the image, clipped to the clip window,
// optionally mirrored and recoloured.
#pragma once

#include <cstdint>

#include "engine/rlc.h"

// Seven nation recolourings: mode k draws through row k - 1 ("palK.dat").
extern uint8_t RemapTables[7][256];

// DrawRlc calls since the queue was last pumped, and a pump running.
extern int RlcDrawCount;
extern uint8_t InPump;

// Mode 1..7 recolours through RemapTables; any other (low byte) copies.
// Every 65th call pumps the window messages. An absent set or an index
// past the set draws nothing.
void DrawRlc(int x, int y, RlcSet*& set, int index, int mode);
// Where a copied sprite is drawn, for DrawRlcCopies; set is where the
// set is kept, read as each is drawn.
struct RlcPlace {
  int x, y;
  RlcSet** set;
  int index;
};
// DrawRlc(x, y, set, index, 0) for each of n places in turn, the messages
// pumped at the same calls; a place whose skip byte is set counts as its
// call but draws nothing.
void DrawRlcCopies(const RlcPlace* places, const uint8_t* skip, int n);
// The sprite only as a shape, changing the pixels under it: darkened
// (shadows), tinted (projectiles), blended by its pixels as rows of DarkW.
void DrawRlcShadow(int x, int y, RlcSet*& set, int index);
void DrawRlcBlend(int x, int y, RlcSet*& set, int index);
void DrawRlcTint(int x, int y, RlcSet*& set, int index);

void LoadRemapTables();
