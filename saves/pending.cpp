// Placeholders for work of this subsystem that is not built yet.
#include "saves/pending.h"

#include "engine/pending.h"

int SaveVersion = 0;
void SaveGame(const char* file, const char* name, int32_t key) {
  pending::Call("SaveGame", std::string(file) + "," + name + "," + std::to_string(key));
}
