// The save file: the whole state of a running game in one binary file.
//
// SaveGame builds the file's bytes in memory, writes them to a temporary
// file and renames it over the old one. LoadGame reads the whole file into
// a staging copy, checks every count, index, length and cell in it, and
// against the nation files it names, before it touches the game; only a
// file that passes empties the game state and is applied, with the nations
// read for the check (each file is read once a load). A refused file leaves
// the game running as it was and says why.
//
// The byte layout is written down once: each section is one Transfer
// function over a staging image, run by the writer to produce bytes and by
// the reader to take them, so the two cannot drift apart. The staging image
// is saves/save_image.h, the sections saves/save_sections.h, the checks
// saves/save_checks.cpp, applying a checked image saves/save_apply.cpp and
// writing one saves/save_write.cpp; the nation reads a load keeps stand
// beside the nation reader (descriptions/nation_reads.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t SaveVersion = 15;
constexpr uint32_t kSaveTag = 0x484A5138;  // "8QJH"
// The save name with its terminator.
constexpr int kSaveNameSize = 128;
// The name of the game last loaded; the save dialogs edit it, and it is
// the default name of the next save.
extern char SaveName[kSaveNameSize];

// Writes the present game; false (and reported) when the file could not be
// written, the old file then stays as it was.
bool SaveGame(const char* file, const char* name, int32_t key);
// True when the file was a save of this version whose every part checked
// out, and the game now holds it; false leaves the game as it was.
bool LoadGame(const char* file);
// The key and name of a save of this version (tag, version and a name of at
// most 127 characters ending within its length); false for any other file.
// Reads only the header.
bool ReadSaveHeader(const char* file, int32_t& key, std::string& name);
// The box of a refused load: "Loading failed...", OK.
void LoadFailMsg(const char* text);

// The bytes SaveGame writes, for the present game; false when the game
// holds something the format cannot store (a grid with 65536 differing
// cells).
bool SaveBytes(const char* name, int32_t key, std::vector<uint8_t>& out);

// Why a load was refused: the section whose check failed.
enum class SaveSection : uint8_t {
  None,  // the file passed
  File,  // could not be read
  Header,
  Map,
  Nations,
  NationFiles,  // the nation files it names do not give the stored types
  Objects,
  Selections,
  Walls,
  Resources,
  Shots,
  Spells,
  Tail,
};
// Loads from bytes in memory as LoadGame does from a file: the section whose
// check failed, None when the game now holds the save.
SaveSection LoadSaveBytes(const std::vector<uint8_t>& bytes);

// ---- The field kinds of the format ----
// Key: a keyword zero-padded to 16 bytes; KeyNum: "%s %d" cut to 16.
void WriteKey(std::vector<uint8_t>& out, const char* keyword);
void WriteKeyNum(std::vector<uint8_t>& out, const char* keyword, int number);
// Sparse grid: u16 count of cells that differ from the default, u16 the
// default, then (u16 index, u16 value) for each in index order; false when
// more than 65535 cells differ (nothing is written then).
bool WriteSparseGrid(std::vector<uint8_t>& out, uint16_t def, const uint16_t* grid, int cells);
