// The settings file "mode.dat".
#include "engine/settings.h"
#include "tests/fuzz/frame.h"

// Seeds one line of seven numbers, then loads each input as "mode.dat" over the defaults.
void FuzzSetUp() {
  const std::string mode = "1024 768 -100 -500 -1000 0 50";
  fuzz::Seed("mode.dat", std::vector<uint8_t>(mode.begin(), mode.end()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("mode.dat", data, size);
  // Defaults go in first, so the load does not start from the last input's settings.
  SetDefaultSettings();
  LoadSettingsFile();
  fuzz::EndInput();
  return 0;
}
