// A full redraw of the map view on a 1280 x 1024 display: 35 x 32 cells of
// terrain from the lit-tile cache and 500 units on screen in all eight
// nation colours, every other one selected with its health bar. Reports the
// milliseconds per redraw, without and with the fog.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/bench_screen.h"
#include "commands/lockstep.h"
#include "engine/rlc.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/this_machine.h"
#include "map/fog.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "map/mapview.h"
#include "map/relief.h"
#include "map/relief_draw.h"
#include "platform/platform.h"
#include "units/create.h"
#include "units/graphics.h"
#include "units/nation.h"
#include "units/unit.h"

namespace {

// A round figure of 32 x 32 pixels in the nation colour range, one run a row.
RlcSet* Figure() {
  std::vector<uint8_t> d(12, 0);
  d[4] = 1;
  d[8] = 12;
  d.insert(d.end(), {32, 0, 32, 0});
  for (int y = 0; y < 32; y++) {
    const int dy = y - 16, half = dy * dy < 196 ? static_cast<int>(std::sqrt(196.0 - dy * dy)) : 0;
    if (!half) {
      d.push_back(0);
      continue;
    }
    d.insert(d.end(), {1, static_cast<uint8_t>(16 - half), static_cast<uint8_t>(2 * half)});
    for (int x = 0; x < 2 * half; x++) d.push_back(static_cast<uint8_t>(176 + (x + y) % 4));
  }
  auto* set = new RlcSet;
  set->data = std::move(d);
  set->count = 1;
  return set;
}

bool SetUp() {
  static bool ready = [] {
    if (!OpenBenchScreen()) return false;
    for (auto& row : DarkBShade)
      for (int p = 0; p < 256; p++) row[p] = static_cast<uint8_t>(p);
    for (auto& row : DarkFog)
      for (int p = 0; p < 256; p++) row[p] = static_cast<uint8_t>(p);
    for (int t = 0; t < 256; t++)
      for (int i = 0; i < 1024; i++) TilePics[t][i] = static_cast<uint8_t>(32 + (t * 7 + i / 32 + i % 32) % 96);
    NewMap(128, 128);
    AllocLitTileCache();
    ResetRelief();
    smapx = 160;
    smapy = 0;
    smaplx = (ModeWidth - 160) / 32;
    smaply = ScreenHeight / 32;
    HalfView = 0;
    CellShift = 5;
    mapx = mapy = 1;
    HideDebugInfo = 1;
    ShowHealthBars = 1;
    LocalNation = 0;

    MonSprites[0] = Figure();
    for (int n = 0; n < NumNations; n++) {
      Nation& nat = Nations[n];
      nat.NAnim = 1;
      nat.GacTable.assign(AnimRecordSize, 0);
      for (int f = 0; f < UsedFacings; f++) nat.GacTable[f * DirEntrySize] = 1;
      nat.FrameTable.assign(FrameEntrySize, 0);
    }
    // 500 units on 500 of the view's 1120 cells, spread over all of it.
    for (int placed = 0; placed < 500; placed++) {
      const int cell = placed * 1120 / 500;
      const int x = mapx + cell % smaplx, y = mapy + cell / smaplx;
      Unit& u = OpenSlot(placed);
      u.OID = static_cast<uint16_t>(placed);
      u.x = static_cast<uint8_t>(x);
      u.y = static_cast<uint8_t>(y);
      u.Owner = u.NNum = static_cast<uint8_t>(placed % 8);
      u.CurAnim = 0;
      u.SizeX = 1;
      u.DamageFactor = static_cast<uint8_t>(placed % 5 == 0 ? 20 : 16);
      u.Selected = placed % 2 == 0;
      u.Life = 50;
      u.MaxLife = 100;
      u.SubY = static_cast<int8_t>(placed % 3 - 1);
      UnitMap[y * kMapSide + x] = u.OID;
    }
    std::fill(FogMap, FogMap + kMapCells, 16383);
    return true;
  }();
  return ready;
}

void BM_MapViewRedraw(benchmark::State& state) {
  if (!SetUp()) {
    state.SkipWithError("no display");
    return;
  }
  FogOn = static_cast<uint8_t>(state.range(0));
  DrawMapView();  // the lit-tile cache filled once, as after the first frame
  int64_t frames = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    std::fill(FogMap, FogMap + kMapCells, 16383);
    DrawMapView();
    frames++;
    benchmark::DoNotOptimize(DrawBase[0]);
    benchmark::ClobberMemory();
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  state.counters["ms_per_redraw"] = frames ? ms / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_MapViewRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
