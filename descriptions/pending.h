// Placeholders for work of this subsystem that is not built yet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MonsterType;
struct Nation;

// The type's regeneration flag (set by an upgrade); the type record does not
// carry it yet, so no type regenerates.
bool TypeRegenerates(const MonsterType& type);
// ---- The computer opponent's plan file; reads nothing yet ----
void LoadAiPlan(const char* path, Nation& nation, const std::vector<std::string>& typeIds, int typeCount,
                const std::vector<std::string>& upgradeIds, int upgradeCount);
