// The screen's way to the window on the real backend at 1280 x 1024: a
// frame's locks and unlocks (the cursor and every dirty rectangle lock on
// their own), then the pump that shows them. Needs an X display.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/platform.h"

namespace {

intptr_t Proc(uint32_t m, uintptr_t w, intptr_t l) { return plat::DefWindowProc(m, w, l); }

// The window and the display, made once for every run of the benchmark.
bool OpenWindow() {
  static const bool open = std::getenv("DISPLAY") && plat::Init(plat::Backend::Sdl) &&
                           plat::RegisterWindowClass("Kernel", Proc) &&
                           plat::CreateMainWindow("Kernel", "Game", 0, 0, 1280, 1024) &&
                           plat::DisplayOpen(1280, 1024);
  return open;
}

// Arg: locks and unlocks before each pump.
void BM_LockUnlockPresent(benchmark::State& state) {
  if (!OpenWindow()) {
    state.SkipWithError("no X display");
    return;
  }
  const int locks = static_cast<int>(state.range(0));
  plat::Msg m;
  int frame = 0;
  for (auto _ : state) {
    for (int i = 0; i < locks; i++) {
      uint8_t* base = nullptr;
      int pitch = 0;
      if (!plat::DisplayLock(base, pitch)) continue;
      // A 32 by 32 rectangle somewhere on the screen.
      uint8_t* p = base + static_cast<size_t>((frame * 37 + i * 64) % 992) * pitch + (i * 96) % 1248;
      for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) p[y * pitch + x] = static_cast<uint8_t>(frame + x);
      plat::DisplayUnlock();
    }
    while (plat::PeekMsg(m, true)) {
    }
    frame++;
  }
}
BENCHMARK(BM_LockUnlockPresent)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
