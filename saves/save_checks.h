// The checks of a staged save: those that need nothing but the image, and
// those against the nation files the save names, which read the nations the
// load then applies.
#pragma once

#include <cstdint>
#include <vector>

#include "descriptions/nation_reads.h"
#include "saves/loadsave.h"
#include "saves/save_image.h"

namespace savefile {

// The index of a unit in the image by slot, -1 when it holds none.
using SlotIndex = std::vector<int32_t>;

// How a unit stands on the map, by its type; a teleport with its pad open
// holds its pad's own cells only where nothing else stands.
enum class Stand : uint8_t { Nowhere, Air, Footprint, OpenPad, Water, Ground };

struct TypeFacts {
  uint8_t moveFlags = 0, kindFlags = 0;
  int16_t mainWeapon = kNoWeapon;
};
struct NationFacts {
  std::vector<TypeFacts> types;
};

// The flyer-grid block of a fine position (in 64 bits: the position comes
// from the file).
inline int64_t FlyBlock(int32_t fine) { return (int64_t{fine} - 256) >> 11; }

// How a unit of the image stands on the map, by its type and orders.
Stand StandOf(const UnitImage& e, const TypeFacts& t);

// The checks that need nothing but the image: every count, index, cell and
// reference within its table and the map. `bySlot` gives the index of a
// unit in the image by slot, -1 for none.
SaveSection CheckImage(const SaveImage& s, SlotIndex& bySlot);

// Reads each nation file into a nation of its own and checks the units
// against its types; the game's coefficients and registry stay as they
// were.
SaveSection CheckNationFiles(const SaveImage& s, NationFacts (&facts)[NumNations], ReadNations& read);

}  // namespace savefile
