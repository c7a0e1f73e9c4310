// The nations a save's load reads from the files the save names, and the
// reads it keeps for the next loads: the shared coefficients a read leaves,
// the tables it registers with the consistency checks, and a read kept or
// made for the load alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "descriptions/nation_file.h"
#include "units/antibug.h"
#include "units/nation.h"

// The ten coefficients every nation file read sets.
struct SharedCoefficients {
  static constexpr int kCount = 10;
  static constexpr int32_t* const kFields[kCount] = {
      &DEFENCE_HANDLE_ATTACK_PROBABILITY, &DEFENCE_RECALL_PROBABILITY, &DEFENCE_DIVISION_PROBABILITY,
      &HELP_REQUEST_ANSWER_PROBABILITY,   &HELP_REQUEST_RADIUS,        &CROWD_MIN_MEMBERS,
      &HANDLE_CROWD_PROBABILITY,          &CROWD_MOVEMENT_C1,          &CROWD_MOVEMENT_C2,
      &CROWD_MOVEMENT_C3};
  int32_t values[kCount] = {};

  static SharedCoefficients Now() {
    SharedCoefficients c;
    for (int i = 0; i < kCount; i++) c.values[i] = *kFields[i];
    return c;
  }
  void Set() const {
    for (int i = 0; i < kCount; i++) *kFields[i] = values[i];
  }
};

// A table a read registered with the consistency checks.
enum class GuardedTable : uint8_t { Gac, Frame, Gmc };

inline const std::vector<uint8_t>& TableOf(const Nation& n, GuardedTable t) {
  return t == GuardedTable::Gac ? n.GacTable : t == GuardedTable::Frame ? n.FrameTable : n.GmcTable;
}

// A record that releases what the nation holds when it goes.
struct NationRecordDeleter {
  void operator()(Nation* n) const {
    n->FreeNationData();
    delete n;
  }
};
using NationRecord = std::unique_ptr<Nation, NationRecordDeleter>;

struct KeptRead {
  std::string path;
  uint8_t mask = 0, number = 0;
  SharedCoefficients before, after;
  std::vector<size_t> files;          // indexes of the kept files it opened
  std::vector<GuardedTable> guarded;  // what it registered, in order
  std::shared_ptr<const Nation> nation;
};

// The nations the check read from the files the save names, with what the
// eight reads left in the shared coefficients, when made from nothing, as
// the load of a new game's nations leaves them: an accepted save takes them
// as they are, so each file is read once a load at most. A nation is a kept
// read, which the game gets a copy of, or a record of the load's own.
struct ReadNations {
  std::shared_ptr<const KeptRead> kept[NumNations];
  NationRecord fresh[NumNations];
  // What a read of the load's own registered with the checks.
  std::vector<GuardArea> freshGuards[NumNations];
  SharedCoefficients coefficients;

  const Nation& Of(int i) const { return kept[i] ? *kept[i]->nation : *fresh[i]; }
};

// Once before a load's reads: the kept reads hold only for the weapon and
// sound names they looked up.
void StartNationReads();
// Reads the nation file for slot i of the load into a record of its own, or
// finds the read kept for the same request and files.
void ReadNation(const char* file, uint8_t mask, uint8_t number, int i, ReadNations& read);

// A load keeps each nation read that showed no box, with the bytes of the
// files it opened, and gives the game a copy of it while those files, the
// request and the weapon and sound names stay the same (a changed file is
// read again). This forgets them all, as a fresh program starts.
void ForgetNationReads();
