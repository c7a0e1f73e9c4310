// The natural resources file "nres.dat".
#include "units/nature.h"
#include "tests/fuzz/frame.h"

// Each input is written to "fuzz.dat" and read back through LoadNatureResources, which is given
// that name.
void FuzzSetUp() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("fuzz.dat", data, size);
  LoadNatureResources("fuzz.dat");
  fuzz::EndInput();
  return 0;
}
