#include "saves/catalogue.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "commands/lockstep.h"
#include "commands/session.h"
#include "saves/loadsave.h"
#include "platform/platform.h"
#include "engine/notices.h"

std::vector<std::string> CatalogueNames;
std::vector<std::string> CatalogueFiles;
std::vector<int32_t> CatalogueKeys;
int NCatalogue = 0;

namespace {

constexpr int kMessageFrames = 100;

// A command's name as a save keeps it: at most 127 characters.
std::string SaveNameOf(const char* name) { return name ? std::string(name, strnlen(name, kSaveNameSize - 1)) : ""; }

bool IsSave(const char* file) {
  int32_t key = 0;
  std::string name;
  return ReadSaveHeader(file, key, name);
}

}  // namespace

void ReadCatalogueEntry(const std::string& file) {
  if (NCatalogue >= kMaxCatalogue) return;
  int32_t key = 0;
  std::string name;
  if (!ReadSaveHeader(file.c_str(), key, name)) return;
  CatalogueNames.push_back(name);
  CatalogueFiles.push_back(file);
  CatalogueKeys.push_back(key);
  NCatalogue++;
}

void FreeCatalogue() {
  std::vector<std::string>().swap(CatalogueNames);
  std::vector<std::string>().swap(CatalogueFiles);
  std::vector<int32_t>().swap(CatalogueKeys);
  NCatalogue = 0;
}

void ScanCatalogue() {
  FreeCatalogue();
  for (const std::string& file : plat::ListFiles("*.sav")) ReadCatalogueEntry(file);
}

int FindSaveName(const char* name) {
  const std::string n = SaveNameOf(name);
  for (int i = 0; i < NCatalogue; i++)
    if (CatalogueNames[i] == n) return i;
  return -1;
}

int FindSaveFile(const char* file) {
  for (int i = 0; i < NCatalogue; i++)
    if (file && strcasecmp(CatalogueFiles[i].c_str(), file) == 0) return i;
  return -1;
}

int FindSaveKey(int32_t key, const char* name) {
  const std::string n = SaveNameOf(name);
  for (int i = 0; i < NCatalogue; i++)
    if (CatalogueKeys[i] == key && CatalogueNames[i] == n) return i;
  return -1;
}

std::string ChooseSaveFile(const char* name) {
  const int at = FindSaveName(name);
  if (at >= 0) return CatalogueFiles[at];
  for (int n = 0;; n++) {
    char file[32];
    std::snprintf(file, sizeof file, "save%d.sav", n);
    // A save a full catalogue could not list is a save all the same; any
    // other file of that name is overwritten.
    if (FindSaveFile(file) < 0 && !IsSave(file)) return file;
  }
}

void SaveByCommand(int, int32_t key, const char* name) {
  ScanCatalogue();
  const std::string file = ChooseSaveFile(name);
  SaveGame(file.c_str(), SaveNameOf(name).c_str(), key);
  FreeCatalogue();
}

void LoadByCommand(int, int32_t key, const char* name) {
  ScanCatalogue();
  const int at = FindSaveKey(key, name);
  // A refused file leaves the game as it was (and the loader says why).
  const bool loaded = at >= 0 && LoadGame(CatalogueFiles[at].c_str());
  FreeCatalogue();
  if (loaded) return;
  if (NPlayers > 1) {
    // Every other machine now plays the save: this one cannot stay in step
    // and goes on alone.
    NetLeave();
    ShowWarning("Сохранённая игра не загружена: сетевая игра покинута.", kMessageFrames);
  } else if (at < 0) {
    ShowWarning("Сохранённая игра не найдена.", kMessageFrames);
  }
}
