// Sprite drawing: a screenful of unit-sized sprites into the image of a
// 1280 x 1024 display, in mixed colour modes, some mirrored, the outer ring
// cut by the screen's edges. Reports sprites drawn per millisecond.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_screen.h"
#include "engine/rlc_draw.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "platform/platform.h"
#include "map/layers.h"

namespace {

void Put(std::vector<uint8_t>& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Eight figures of size s: a round body with a gap between its legs and a
// few holes, as unit frames have; 0 is transparent.
std::vector<uint8_t> FigureSet(int s) {
  const int n = 8;
  std::vector<uint8_t> b;
  Put(b, 0, 4);
  Put(b, n, 4);
  size_t table = b.size();
  b.resize(table + 4 * n);
  for (int k = 0; k < n; k++) {
    uint32_t off = static_cast<uint32_t>(b.size());
    for (int i = 0; i < 4; i++) b[table + 4 * k + i] = static_cast<uint8_t>(off >> (8 * i));
    Put(b, static_cast<uint32_t>(s), 2);
    Put(b, static_cast<uint32_t>(s), 2);
    const int c = s / 2, r = s / 2 - 1 - k % 3;
    for (int y = 0; y < s; y++) {
      std::vector<uint8_t> px(s, 0);
      for (int x = 0; x < s; x++) {
        int dx = x - c, dy = y - c;
        bool legs = y > c + r / 3 && dx > -2 && dx < 2;
        if (dx * dx + dy * dy <= r * r && !legs && (x * 5 + y * 3 + k) % 23)
          px[x] = static_cast<uint8_t>(176 + (x + y + k) % 4 + (x % 7 == 0 ? 20 : 0));
      }
      std::vector<uint8_t> runs;
      int count = 0;
      for (int x = 0, gap = 0; x < s;) {
        if (!px[x]) {
          gap++, x++;
          continue;
        }
        int len = 0;
        while (x + len < s && px[x + len]) len++;
        runs.push_back(static_cast<uint8_t>(gap));
        runs.push_back(static_cast<uint8_t>(len));
        runs.insert(runs.end(), px.begin() + x, px.begin() + x + len);
        x += len, gap = 0, count++;
      }
      b.push_back(static_cast<uint8_t>(count));
      b.insert(b.end(), runs.begin(), runs.end());
    }
  }
  return b;
}

// The display and the image, once per process, clipped to the screen.
bool SetUpScreen() {
  static bool ready = [] {
    if (!OpenBenchScreen()) return false;
    SetClipWindow(0, 0, ModeWidth, ModeHeight, ImagePitch);
    return true;
  }();
  return ready;
}

RlcSet* LoadFigures(int s) {
  std::string name = "/tmp/rlc_bench_" + std::to_string(s) + "_" + std::to_string(::getpid()) + ".rlc";
  std::vector<uint8_t> bytes = FigureSet(s);
  FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return nullptr;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  RlcSet* set = nullptr;
  bool ok = LoadRlc(name.c_str(), set);
  std::remove(name.c_str());
  return ok ? set : nullptr;
}

void BM_DrawScreenful(benchmark::State& state) {
  const int s = static_cast<int>(state.range(0));
  if (!SetUpScreen()) {
    state.SkipWithError("no display");
    return;
  }
  RlcSet* set = LoadFigures(s);
  if (!set) {
    state.SkipWithError("sprite set not loaded");
    return;
  }
  // A grid offset by half a sprite, so that the outer ring is cut by all
  // four edges; every third sprite mirrored, modes 0..7 in turn.
  struct Draw {
    int x, y, index, mode;
  };
  std::vector<Draw> draws;
  int i = 0;
  for (int y = -s / 2; y < ModeHeight; y += s)
    for (int x = -s / 2; x < ModeWidth; x += s, i++) {
      bool mirror = i % 3 == 0;
      draws.push_back({mirror ? x + s - 1 : x, y, (i % 8) + (mirror ? kRlcMirror : 0), i % 8});
    }
  int64_t drawn = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (const Draw& d : draws) DrawRlc(d.x, d.y, set, d.index, d.mode);
    drawn += static_cast<int64_t>(draws.size());
    benchmark::DoNotOptimize(DrawBase[0]);
    benchmark::ClobberMemory();
  }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  state.counters["sprites_per_ms"] = ms > 0 ? static_cast<double>(drawn) / ms : 0.0;
  state.counters["sprites_per_screen"] = static_cast<double>(draws.size());
}
BENCHMARK(BM_DrawScreenful)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
