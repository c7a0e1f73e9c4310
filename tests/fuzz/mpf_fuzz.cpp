// The MPF map reader on a whole file.
#include "map/mapfiles.h"
#include "tests/fuzz/frame.h"

void FuzzSetUp() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("fuzz.mpf", data, size);
  LoadMPF("fuzz.mpf");
  fuzz::EndInput();
  return 0;
}
