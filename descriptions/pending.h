// Placeholders for work of this subsystem that is not built yet.
#pragma once

struct MonsterType;

// The type's regeneration flag (set by an upgrade); the type record does not
// carry it yet, so no type regenerates.
bool TypeRegenerates(const MonsterType& type);
// Placeholders for description loaders that are not built yet.
#pragma once

#include <cstdint>

void LoadWeapons(const char* file);
void LoadNation(const char* path, uint8_t mask, uint8_t nation);
