// What every fuzz target shares: the headless platform, a private copy of
// the kit's data as the current directory, the input written as one of its
// files, and a game started on a kit map for the readers that act on one.
//
// A target defines LLVMFuzzerTestOneInput and FuzzSetUp (run once, after
// the frame is ready); the frame defines LLVMFuzzerInitialize.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

void FuzzSetUp();

namespace fuzz {

// Writes the input as the named file of the data copy.
void WriteInput(const char* name, const uint8_t* data, size_t size);
// The same for a target whose inputs are large: the file stays open and
// mapped, and each input is copied over the last in its pages, the file cut
// to the input's length only when that changes (write calls took the pages
// one at a time, and a truncation before every write had the kernel free
// and clear them for every input). One file at a time, which nothing else
// removes or writes: another name closes the last.
void WriteOver(const char* name, const uint8_t* data, size_t size);
// The bytes of a file of the kit's data.
std::vector<uint8_t> KitFile(const char* name);

// The program's start-up (settings, tables, window, game data, display) as
// the shell runs it; once per process.
void StartProgram();
// A new game on a map as the test games start one: every nation's first
// unit on its start cell, then the map's objects. Again for every input
// that acts on a game, so each input starts from the same state. False
// when the map was refused (a kit map must load). With cities, as the
// set-up menus start one: the draws from the start of the random table and
// every nation's city laid out from its start cell before its first unit,
// so that nothing of the last game's draws or census reaches this one.
bool StartGame(const char* map = "plains96.kv", bool kitMap = true, bool cities = false);

// A new game on the map of the last StartGame with cities, for a target
// that starts one for every input: the terrain pass's results (the layers,
// corners, regions, minimap, stocks and the draws it took), kept as that
// start left them, are put back instead of reading and deriving them again,
// and the nations' types, upgrades, spells and counters as the program
// loaded them (a menu start loads the nations again); then the units, the
// objects and the rest as StartGame. A target checks that it gives the
// state digest of a full start. The files an input wrote into the data
// copy (saves) are removed first.
void RestartGame();
// The files an input wrote into the data copy removed.
void RemoveWrittenFiles();
// The data copy holds the kit's files and nothing else.
bool OnlyKitFiles();
// The nations' types and upgrades are as the program loaded them.
bool NationsAsKept();

// Writes a seed for the target when FUZZ_SEED_DIR names a directory
// (tests/fuzz/seeds.sh runs every target so once).
void Seed(const char* name, const std::vector<uint8_t>& bytes);

// Units of several kinds round the start cells of nations 0 and 1, and
// stocks to spend, so commands and saves have something to act on.
void PopulateGame();

// The frame cannot go on: says why and ends the process.
[[noreturn]] void Die(const char* what);

// After each input: the box log emptied (it would grow without end).
void EndInput();

// Runs the input, another one, then the input again, and ends the process
// unless the game's state digest after both runs of the input is the same:
// a target that resets the game cheaply checks so that every input starts
// from the same state.
void CheckSameStart(int (*run)(const uint8_t*, size_t), const std::vector<uint8_t>& input,
                    const std::vector<uint8_t>& other);

}  // namespace fuzz
