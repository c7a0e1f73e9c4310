// The wall pictures file "info.dat".
#include "units/walls.h"
#include "tests/fuzz/frame.h"

// Hands each input to LoadWallInfo as the file "fuzz.dat"; no set-up comes before it.
void FuzzSetUp() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("fuzz.dat", data, size);
  LoadWallInfo("fuzz.dat");
  fuzz::EndInput();
  return 0;
}
