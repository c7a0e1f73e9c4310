// The ".gac" half of a graphics collection.
#include "tests/fuzz/collection.h"

void FuzzSetUp() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzCollection("fz.gac", "humans.gmc", "fz.gmc", data, size);
  return 0;
}
