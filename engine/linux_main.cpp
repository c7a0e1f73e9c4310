// The Linux entry: picks the backend and maps WinMain's result to an exit
// status (1 is a normal end).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/shell.h"
#include "platform/platform.h"

int main() {
  const char* headless = std::getenv("GAME_HEADLESS");
  bool useHeadless = headless && *headless && std::strcmp(headless, "0") != 0;
  if (!plat::Init(useHeadless ? plat::Backend::Headless : plat::Backend::Sdl)) {
    std::fprintf(stderr,
                 "game: %s.\nSet DISPLAY to an X display to play, or GAME_HEADLESS=1 to run without a window.\n",
                 plat::InitError().c_str());
    return EXIT_FAILURE;
  }
  int result = WinMain(nullptr, nullptr, "", 1);
  plat::Shutdown();
  return result == 1 ? EXIT_SUCCESS : EXIT_FAILURE;
}
