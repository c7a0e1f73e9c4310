// The ".bpx" picture reader; a picture that loads is drawn at the screen's
// corners, whole and cut.
#include "engine/screen.h"
#include "engine/settings.h"
#include "tests/fuzz/frame.h"
#include "ui/bpx.h"

void FuzzSetUp() { fuzz::StartProgram(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("fuzz.bpx", data, size);
  BpxImage image;
  if (LoadBpx(&image, "fuzz.bpx")) {
    DrawBpx(&image, 0, 0);
    DrawBpx(&image, ModeWidth - 3, ModeHeight - 2);
    DrawBpxTransparent(&image, -5, -7);
    DrawBpxTransparent(&image, ModeWidth - 1, 0);
  }
  FreeBpx(&image);
  fuzz::EndInput();
  return 0;
}
