#include <benchmark/benchmark.h>

#include "platform/platform.h"

// The case-insensitive lookup runs on every data file open.
static void BM_ResolvePath(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(plat::ResolvePath("CMakeFiles/../CMakeCache.txt"));
}
BENCHMARK(BM_ResolvePath);
