// The darkness tables (".grd"): each input stands for every table in turn.
#include "map/fog.h"
#include "tests/fuzz/frame.h"

namespace {
const char* const kTables[] = {"darkb.grd", "darkw.grd", "003xr.grd", "003xr1.grd", "darkfog.grd"};
}

void FuzzSetUp() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char* t : kTables) fuzz::WriteInput(t, data, size);
  LoadGrdTables();
  fuzz::EndInput();
  return 0;
}
