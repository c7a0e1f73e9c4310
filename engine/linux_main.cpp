// The Linux entry: picks the backend and maps WinMain's result to an exit
// status (1 is a normal end).
#include <cstdlib>
#include <cstring>

#include "engine/shell.h"
#include "platform/platform.h"

int main() {
  const char* headless = std::getenv("GAME_HEADLESS");
  bool useHeadless = headless && *headless && std::strcmp(headless, "0") != 0;
  if (!plat::Init(useHeadless ? plat::Backend::Headless : plat::Backend::Sdl)) return 1;
  int result = WinMain(nullptr, nullptr, "", 1);
  plat::Shutdown();
  return result == 1 ? EXIT_SUCCESS : EXIT_FAILURE;
}
