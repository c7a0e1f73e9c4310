// Placeholders for work of this subsystem that is not built yet.
#include "saves/pending.h"

#include "engine/pending.h"

int SaveVersion = 0;
void SaveGame(const char* file, const char* name, int32_t key) {
  pending::Call("SaveGame", std::string(file) + "," + name + "," + std::to_string(key));
}

void SaveByCommand(int nation, int32_t key, const char* name) {
  pending::Call("SaveByCommand", std::to_string(nation) + "," + std::to_string(key) + "," + name);
}
void LoadByCommand(int nation, int32_t key, const char* name) {
  pending::Call("LoadByCommand", std::to_string(nation) + "," + std::to_string(key) + "," + name);
}

void ClearGameState() { pending::Call("ClearGameState"); }
