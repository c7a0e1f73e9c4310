// The WAV file reader.
#include "engine/sound.h"
#include "tests/fuzz/frame.h"

// Each input is written to "fuzz.wav" and given to a WaveFile, destroyed at the return, after
// EndInput.
void FuzzSetUp() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("fuzz.wav", data, size);
  WaveFile wave("fuzz.wav");
  fuzz::EndInput();
  return 0;
}
