// Placeholders for work of this subsystem that is not built yet.
#pragma once

struct MonsterType;

// The type's regeneration flag (set by an upgrade); the type record does not
// carry it yet, so no type regenerates.
bool TypeRegenerates(const MonsterType& type);
