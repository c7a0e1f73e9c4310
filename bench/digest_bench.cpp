// The state digest of a full game: 8192 units in the table, each with an
// order and a motion block, on a 254 by 254 map. Tests and the network take
// it every tick, so it must stay a small share of the 50 ms frame (goal:
// under 2 per cent).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/digest.h"
#include "map/layers.h"
#include "units/orders.h"
#include "units/unit.h"

namespace {

constexpr double kFrameMs = 50.0;

void FillTable() {
  msx = msy = 254;
  ResetOrderPools();
  for (int i = 0; i < kMaxUnits; i++) {
    Unit& u = UnitStore[i];
    u = Unit{};
    u.OID = static_cast<uint16_t>(i);
    u.Serial = static_cast<uint16_t>(i * 7919);
    u.x = static_cast<uint8_t>(1 + i % 254);
    u.y = static_cast<uint8_t>(1 + i / 254 % 254);
    u.Life = u.MaxLife = 100;
    u.LocalOrder = NewOrder();
    u.Motion = NewPathBlock();
    // A walk's program: set the animations, face, two steps, end.
    const uint8_t program[] = {6, 0, 0, 0, 0, 6, 1, 1, 0, 0, 5, 2, 4, 1, 0, 4, 1, 0, 1};
    std::memcpy(BlockAt(u.Motion).code, program, sizeof program);
    UnitTable[i] = &u;
    UnitMap[u.y * kMapSide + u.x] = u.OID;
    LLock[u.y * kMapSide + u.x] = 1;
  }
  MaxObj = kMaxUnits;
}

void BM_StateDigestFullTable(benchmark::State& state) {
  FillTable();
  uint64_t digest = 0;
  // Other work on the machine only adds time, so the fastest digest is the
  // best measure of its own cost; the mean is shown beside it.
  double best = 1e9, total = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    digest = StateDigest();
    benchmark::DoNotOptimize(digest);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, ms);
    total += ms;
  }
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["digest_ms"] = best;
  state.counters["frame_share_pct"] = 100.0 * best / kFrameMs;
  std::printf("digest of %d units on %dx%d: %.3f ms (mean %.3f ms), %.2f%% of the %.0f ms frame (goal < 2%%)\n",
              kMaxUnits, msx, msy, best, mean, 100.0 * best / kFrameMs, kFrameMs);
}
BENCHMARK(BM_StateDigestFullTable)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// For scale on a busy machine: the same hash over 6 MiB in one piece, about
// what the full table feeds it.
void BM_HashSixMiB(benchmark::State& state) {
  static uint8_t bytes[6 << 20];
  std::memset(bytes, 7, sizeof bytes);
  double best = 1e9;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    DigestWriter w;
    w.Bytes(bytes, sizeof bytes);
    benchmark::DoNotOptimize(w.Finish());
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["hash_ms"] = best;
  std::printf("hashing 6 MiB in one piece: %.3f ms\n", best);
}
BENCHMARK(BM_HashSixMiB)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
