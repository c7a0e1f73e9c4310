// The terrain lock table "lock.dat".
#include "map/layers.h"
#include "tests/fuzz/frame.h"

// Writes each input out as "lock.dat", the name LoadLockTable, given no path, reads by itself.
void FuzzSetUp() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("lock.dat", data, size);
  LoadLockTable();
  fuzz::EndInput();
  return 0;
}
