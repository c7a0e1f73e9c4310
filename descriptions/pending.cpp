// Placeholders for work of this subsystem that is not built yet.
#include "descriptions/pending.h"

bool TypeRegenerates(const MonsterType&) { return false; }
#include "engine/pending.h"

void LoadWeapons(const char* file) { pending::Call("LoadWeapons", file); }
void LoadNation(const char* path, uint8_t mask, uint8_t nation) {
  pending::Call("LoadNation", std::string(path) + "," + std::to_string(mask) + "," + std::to_string(nation));
}
