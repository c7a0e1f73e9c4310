// The tile compatibility table "tcomp.txt".
#include "map/terrain_paint.h"
#include "tests/fuzz/frame.h"

// Each input goes through a file, "fuzz.txt", because LoadTileCompat takes a name and not bytes.
void FuzzSetUp() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("fuzz.txt", data, size);
  LoadTileCompat("fuzz.txt");
  fuzz::EndInput();
  return 0;
}
