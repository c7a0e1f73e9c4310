// The nation description file, as nation 0 of a game start reads it (with
// the kit's collection, weapons, sounds and plan).
#include "descriptions/nation_file.h"
#include "tests/fuzz/frame.h"

void FuzzSetUp() { fuzz::StartProgram(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("fuzz.nds", data, size);
  LoadNation("fuzz.nds", 1, 0);
  fuzz::EndInput();
  return 0;
}
