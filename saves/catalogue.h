// The catalogue of the save files in the current directory, built anew for
// each save or load command: the commands carry a key and a save name, and
// every machine finds its own file for them here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kMaxCatalogue = 128;
// Entry i of each list describes one save: its name, its file and its key.
extern std::vector<std::string> CatalogueNames;
extern std::vector<std::string> CatalogueFiles;
extern std::vector<int32_t> CatalogueKeys;
extern int NCatalogue;

// Lists the saves of this version among the current directory's regular
// "*.sav" files, in byte order of their names, at most 128.
void ScanCatalogue();
// Adds the file when it is a save of this version and there is room.
void ReadCatalogueEntry(const std::string& file);
void FreeCatalogue();
// The first entry of that save name, of that file name (compared as the
// platform compares file names, case aside), of that key and save name;
// -1 when none. Names count up to 127 characters, as a save keeps them.
int FindSaveName(const char* name);
int FindSaveFile(const char* file);
int FindSaveKey(int32_t key, const char* name);
// The file a save of that name goes into: the file of the entry of that
// name, else the first "save%d.sav" that holds no save of this version.
std::string ChooseSaveFile(const char* name);
// The executors of the save and load commands (the nation is not used). A
// load that fails leaves a network game as a lost connection does and says
// so on the warning line.
void SaveByCommand(int nation, int32_t key, const char* name);
void LoadByCommand(int nation, int32_t key, const char* name);
