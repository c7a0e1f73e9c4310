// The ".gmc" half of a graphics collection.
#include "tests/fuzz/collection.h"

void FuzzSetUp() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzCollection("fz.gmc", "humans.gac", "fz.gac", data, size);
  return 0;
}
