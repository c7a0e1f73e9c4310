// Placeholders for save work that is not built yet.
#pragma once

#include <cstdint>

extern int SaveVersion;
void SaveGame(const char* file, const char* name, int32_t key);
