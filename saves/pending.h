// Placeholders for save work that is not built yet.
#pragma once

#include <cstdint>

// ---- Clearing the game state ----
// Empties the nations, the units, the selections, the flyer grid, the walls,
// the shots and the tracked missiles before a load and a new game.
void ClearGameState();

// ---- The save commands ----
void SaveByCommand(int nation, int32_t key, const char* name);
void LoadByCommand(int nation, int32_t key, const char* name);
