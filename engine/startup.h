// The start-up's loading of what the simulation reads: the resource kinds,
// the wall tiles, the tiles' locks, the start map, the unit graphics, the
// weapons and the eight nations with their cities. The shell's
// LoadGameData runs it between the pictures and the colour tables; a
// program without a screen runs it alone.
#pragma once

// The nation file each nation loads at the start-up, nation by nation.
extern const char* const StartupNationFiles[8];

void LoadSimulationData();
