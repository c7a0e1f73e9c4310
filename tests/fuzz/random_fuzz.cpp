// The shared random table "random.lst".
#include "engine/random.h"
#include "tests/fuzz/frame.h"

// Each input takes the place of "random.lst" before LoadRandomTable, which takes no path, runs.
void FuzzSetUp() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("random.lst", data, size);
  LoadRandomTable();
  fuzz::EndInput();
  return 0;
}
