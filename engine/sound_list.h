// The sound list ("SoundList.txt"): the names of the sound ids, which the
// description files resolve, and how many files (variants) each id has.
// Reading it needs no sound device; the sound output (engine/sound.h) loads
// the files for playing as the list names them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kMaxSoundIds = 512, kMaxSoundVariants = 15;
extern uint16_t NSoundIds;
// The names of the ids read (NSoundIds of them).
extern std::vector<std::string> SoundNames;
extern uint16_t SoundVariants[kMaxSoundIds];

// The sound loader's report: a "Sound loading failed..." box, then an
// assertion report.
void SoundError(const char* text);
// SoundError with the text format filled in with the name.
void ReportSound(const char* format, const char* name);
// Reads the list into the names and the variant counts. Each variant kept
// is handed to onFile, when given, as it is read, its file name with
// underscores made spaces.
void ReadSoundList(const char* file, void (*onFile)(int id, int variant, char* name));
