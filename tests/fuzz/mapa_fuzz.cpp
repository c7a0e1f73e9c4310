// The MAPA map reader (".kv"): the terrain pass, then, on a map it took,
// the objects pass after the nations' first units, as a game start runs
// them.
#include <vector>

#include "engine/files.h"
#include "engine/random.h"
#include "map/mapfiles.h"
#include "tests/fuzz/frame.h"

namespace {

// The random position a fresh program has: a map start draws from it, and
// each input starts from it, whatever the inputs before it drew.
uint16_t FreshRandIndex;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

void FuzzSetUp() {
  fuzz::StartProgram();
  // A shorter input over a longer one leaves the file holding it alone.
  const std::vector<uint8_t> large = fuzz::KitFile("wide254.kv"), small = fuzz::KitFile("wilds64.kv");
  std::vector<uint8_t> back;
  fuzz::WriteOver("fuzz.kv", large.data(), large.size());
  fuzz::WriteOver("fuzz.kv", small.data(), small.size());
  if (!ReadWholeFile("fuzz.kv", back, 1u << 20) || back != small) fuzz::Die("an input written over another is not the file");
  FreshRandIndex = RandIndex;
  fuzz::CheckSameStart(LLVMFuzzerTestOneInput, small, large);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RandIndex = FreshRandIndex;
  fuzz::WriteOver("fuzz.kv", data, size);
  fuzz::StartGame("fuzz.kv", false);
  fuzz::EndInput();
  return 0;
}
