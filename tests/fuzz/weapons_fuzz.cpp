// The weapon description file.
#include "descriptions/weapon_file.h"
#include "tests/fuzz/frame.h"

// Runs LoadWeapons on each input, written first to "fuzz.nds", with no program start before it.
void FuzzSetUp() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("fuzz.nds", data, size);
  LoadWeapons("fuzz.nds");
  fuzz::EndInput();
  return 0;
}
