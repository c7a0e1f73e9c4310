// Placeholders for save work that is not built yet.
#pragma once

#include <cstdint>

extern int SaveVersion;
void SaveGame(const char* file, const char* name, int32_t key);

// ---- The save commands ----
void SaveByCommand(int nation, int32_t key, const char* name);
void LoadByCommand(int nation, int32_t key, const char* name);

// ---- Clearing the game state before a new game ----
void ClearGameState();
