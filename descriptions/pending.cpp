// Placeholders for work of this subsystem that is not built yet.
#include "descriptions/pending.h"

bool TypeRegenerates(const MonsterType&) { return false; }
#include "engine/pending.h"

void LoadWeapons(const char* file) { pending::Call("LoadWeapons", file); }

std::vector<std::string> WeaponNames;
int NWeapons = 0;

void LoadAiPlan(const char*, Nation&, const std::vector<std::string>&, int, const std::vector<std::string>&, int) {}
