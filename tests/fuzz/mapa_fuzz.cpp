// The MAPA map reader (".kv"): the terrain pass, then, on a map it took,
// the objects pass after the nations' first units, as a game start runs
// them.
#include "map/mapfiles.h"
#include "tests/fuzz/frame.h"

void FuzzSetUp() { fuzz::StartProgram(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("fuzz.kv", data, size);
  fuzz::StartGame("fuzz.kv", false);
  fuzz::EndInput();
  return 0;
}
