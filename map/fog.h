// Fog of war and the darkness tables (".grd" colour-remap rows: row r,
// entry p = the colour that colour p becomes at darkness r). The fog's
// drawing is in map/fog_draw.h.
#pragma once

#include <cstdint>

// The relief's shading table: four copies of "darkb.grd"'s row 0, then its
// 32 rows, so that darkness levels 0..4 all read the lightest row.
extern uint8_t DarkBShade[36][256];
// "darkb.grd" itself: row 4 of DarkBShade on.
extern uint8_t (*const DarkB)[256];
extern uint8_t DarkW[32][256];       // "darkw.grd": the blending sprites
extern uint8_t Dark003xr[32][256];   // "003xr.grd": the tinting sprites
extern uint8_t Dark003xr1[32][256];  // "003xr1.grd"
extern uint8_t DarkFog[160][256];    // "darkfog.grd": the fog

extern uint8_t FogOn;  // fog is drawn, faded and honoured

// Reads the five tables; a file that is missing or short is reported and
// leaves its table as it was.
void LoadGrdTables();

void RevealCell(int x, int y);
// One blur step over the whole map: fog fades where nothing renews it.
void DiffuseFog();
