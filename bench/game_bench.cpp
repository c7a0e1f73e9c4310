// The largest game: eight computer nations on the kit's 254 x 254 map, each
// with its town and workers, its footmen, archers and knights marching on
// the next nation's town, its flyers and its warships doing the same, and
// its city step running. Measures
//  - the game tick at 500 .. 8192 units: median and worst tick, and the
//    median cost per unit;
//  - the whole frame at 1280 x 1024 with 2000 units (tick, map view with
//    the fog, minimap, panels, cursor, the copy to the screen);
//  - the map-view redraw against a plain copy of one 1280 x 1024 frame.
// Every figure is also printed as a share of the 50 ms frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "ai/city.h"
#include "airsea/weapons.h"
#include "airsea/spells.h"
#include "commands/cmdbuf.h"
#include "commands/executor.h"
#include "engine/digest.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/sound.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/fog.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "map/mapview.h"
#include "map/relief.h"
#include "map/terrain_paint.h"
#include "platform/line_block.h"
#include "platform/platform.h"
#include "tests/harness/shell_start.h"
#include "ui/loops.h"
#include "ui/mapmouse.h"
#include "ui/widgets.h"
#include "units/nation.h"
#include "units/orders.h"
#include "units/unit.h"
#include "tests/harness/war_game.h"

namespace {

using wargame::StartGame;
using wargame::Tick;

constexpr double kFrameMs = 50.0;
constexpr int kWarmTicks = 50;  // the armies set off, the cities settle

// The thread's CPU time in milliseconds: on a shared machine the time the
// scheduler gives other work does not count.
double CpuNow() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
double Ms(double since) { return CpuNow() - since; }
double Share(double ms) { return 100.0 * ms / kFrameMs; }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// The program as the shell starts it, headless at 1280 x 1024, in a copy
// of the kit's data (the game writes its settings where it runs).
bool StartProgram() {
  static const bool started = [] {
    plat::Init(plat::Backend::Headless);
    char tmpl[] = "/tmp/gamebench-XXXXXX";
    if (!::mkdtemp(tmpl)) return false;
    std::error_code ec;
    std::filesystem::copy(GAME_DATA_DIR, tmpl, std::filesystem::copy_options::recursive, ec);
    if (ec) return false;
    std::filesystem::current_path(tmpl, ec);
    if (ec) return false;
    const bool shell = shellstart::StartShell([] {
      ModeWidth = 1280;
      ModeHeight = 1024;
      GameDelay = 0;  // no wait for the frame timer: the frame's own work
      ShowHealthBars = 1;
    });
    return shell && ScreenWidth == 1280;
  }();
  return started;
}

// Arg: the units asked for.
void BM_LargestGameTick(benchmark::State& state) {
  if (!StartProgram()) {
    state.SkipWithError("the program did not start");
    return;
  }
  constexpr int kTicks = 1000;
  std::vector<double> ms;
  int made = 0;
  for (auto _ : state) {
    made = StartGame(static_cast<int>(state.range(0)));
    for (int t = 0; t < kWarmTicks; t++) Tick();
    ms.clear();
    for (int t = 0; t < kTicks; t++) {
      const double start = CpuNow();
      Tick();
      ms.push_back(Ms(start));
    }
  }
  const double median = Median(ms), worst = *std::max_element(ms.begin(), ms.end());
  int alive = 0;
  for (int i = 0; i < MaxObj; i++) alive += UnitTable[i] != nullptr;
  const double perUnit = 1000.0 * median / std::max(1, made);
  state.counters["units"] = made;
  state.counters["median_tick_ms"] = median;
  state.counters["worst_tick_ms"] = worst;
  state.counters["us_per_unit"] = perUnit;
  // The digest of the end state: a speed-up must leave it as it was.
  std::printf("tick, %d units (%d at the end), %d ticks: median %.3f ms (%.2f%% of the frame), worst %.3f ms "
              "(%.1f%%), %.3f us per unit; digest %016llx\n",
              made, alive, kTicks, median, Share(median), worst, Share(worst), perUnit,
              static_cast<unsigned long long>(StateDigest()));
}
BENCHMARK(BM_LargestGameTick)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8192)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The view on the middle of the map, where the armies meet, the fog on.
void LookAtTheBattle() {
  FogOn = 1;
  mapx = msx / 2 - 17;
  mapy = msy / 2 - 14;
  LayoutGameScreen();
  RedrawAll();
  FullRedraw = QuitLoop = MenuRequest = 0;
}

// One frame of the game loop as the frame timer runs it.
void BM_WholeFrame(benchmark::State& state) {
  if (!StartProgram()) {
    state.SkipWithError("the program did not start");
    return;
  }
  StartGame(2000);
  LookAtTheBattle();
  // Until nation 0's army is at the battle.
  for (int t = 0; t < 300; t++) {
    GameTick();
    RedrawFrame();
    EndGameFrame();
  }
  std::vector<double> ms;
  for (auto _ : state) {
    const double start = CpuNow();
    shellstart::GameFrame();
    ms.push_back(Ms(start));
  }
  const double median = Median(ms), worst = *std::max_element(ms.begin(), ms.end());
  state.counters["median_frame_ms"] = median;
  state.counters["worst_frame_ms"] = worst;
  DigestWriter image;
  for (int y = 0; y < 1024; y++) image.Bytes(DrawBase + static_cast<size_t>(y) * ImagePitch, 1280);
  std::printf("whole frame, 2000 units, %zu frames: median %.3f ms (%.2f%% of the frame), worst %.3f ms (%.1f%%); "
              "digest %016llx, image %016llx\n",
              ms.size(), median, Share(median), worst, Share(worst), static_cast<unsigned long long>(StateDigest()),
              static_cast<unsigned long long>(image.Finish()));
}
BENCHMARK(BM_WholeFrame)->Iterations(400)->Unit(benchmark::kMillisecond);

// The map view drawn again, fog on, over the game of the frame benchmark,
// against a plain copy of the 1280 x 1024 image, both timed in one run.
void BM_RedrawAgainstCopy(benchmark::State& state) {
  if (!StartProgram()) {
    state.SkipWithError("the program did not start");
    return;
  }
  StartGame(2000);
  LookAtTheBattle();
  for (int t = 0; t < 300; t++) Tick();
  // Each redraw spreads the fog and no tick lights it again: every redraw
  // starts from the fog the game left, or the view would fade to black.
  const std::vector<uint16_t> fog(std::begin(FogMap), std::end(FogMap));
  // On cache lines, as the image and the screen's surface are: a copy
  // between lines that start apart is slower, and no fair measure.
  const LineBlock frame = NewLineBlock(static_cast<size_t>(1280) * 1024);
  std::vector<double> redraw, copy;
  for (auto _ : state) {
    std::copy(fog.begin(), fog.end(), std::begin(FogMap));
    double start = CpuNow();
    DrawMapView();
    benchmark::DoNotOptimize(DrawBase[0]);
    benchmark::ClobberMemory();
    redraw.push_back(Ms(start));
    start = CpuNow();
    for (int y = 0; y < 1024; y++)
      std::memcpy(frame.get() + static_cast<size_t>(y) * 1280, DrawBase + static_cast<size_t>(y) * ImagePitch, 1280);
    benchmark::DoNotOptimize(frame.get());
    benchmark::ClobberMemory();
    copy.push_back(Ms(start));
  }
  // The image drawn: a speed-up must leave it as it was.
  DigestWriter image;
  for (int y = 0; y < 1024; y++) image.Bytes(DrawBase + static_cast<size_t>(y) * ImagePitch, 1280);
  const double r = Median(redraw), c = Median(copy);
  state.counters["redraw_ms"] = r;
  state.counters["copy_ms"] = c;
  state.counters["ratio"] = c > 0 ? r / c : 0;
  std::printf("map-view redraw %.3f ms (%.2f%% of the frame), plain frame copy %.3f ms: %.2f times the copy; "
              "image %016llx\n",
              r, Share(r), c, c > 0 ? r / c : 0.0, static_cast<unsigned long long>(image.Finish()));
}
BENCHMARK(BM_RedrawAgainstCopy)->Iterations(500)->Unit(benchmark::kMillisecond);

}  // namespace
