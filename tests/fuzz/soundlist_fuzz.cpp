// The sound list "SoundList.txt" over a fresh sound device (the kit's WAV
// files are there to be named); every id it gave is then played.
#include "engine/sound.h"
#include "tests/fuzz/frame.h"

void FuzzSetUp() { fuzz::StartProgram(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("fuzz.txt", data, size);
  ReleaseSoundDevice(GameSound);
  InitSoundDevice(GameSound);
  LoadSoundList("fuzz.txt");
  for (int id = 0; id < NSoundIds; id++) PlaySoundId(id, 0, 0);
  fuzz::EndInput();
  return 0;
}
