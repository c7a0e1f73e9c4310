// Placeholders for description loaders that are not built yet.
#pragma once

#include <cstdint>

void LoadWeapons(const char* file);
void LoadNation(const char* path, uint8_t mask, uint8_t nation);
