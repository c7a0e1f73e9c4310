// Path planning under load: 2000 ground units of two nations, each ordered
// to the far side of a 254 by 254 map of forests and lakes, the two armies
// marching through each other. Every tick is the whole game tick; reports
// the median and the worst tick in milliseconds, and how many units got
// to their targets in that time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "descriptions/monster_type.h"
#include "engine/sound.h"
#include "engine/random.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "platform/platform.h"
#include "units/create.h"
#include "units/move_orders.h"
#include "units/nation.h"
#include "units/orders.h"
#include "units/unit.h"

namespace {

constexpr int kSide = 254;
constexpr uint8_t kLand = 0, kForest = 1, kWater = 2;
constexpr uint8_t kStandFrames = 4, kWalkFrames = 8;
constexpr int kPerNation = 1000;
constexpr int kTicks = 3000;

uint32_t seed = 12345;
int Next(int n) {
  seed = seed * 1103515245u + 12345u;
  return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
}

void SetTile(int x, int y, uint8_t t) { TileMap[(x - 1) * kMapSide + (y - 1)] = t; }

// Round patches of forest and water, kept clear of the two start areas.
void MakeMap() {
  std::memset(TileFlags, 0, sizeof TileFlags);
  TileFlags[kLand] = kTileBlocksShips;
  TileFlags[kForest] = kTileBlocksGround | kTileBlocksShips;
  TileFlags[kWater] = kTileBlocksGround;
  std::memset(TileMap, 0, sizeof TileMap);
  std::memset(LLock, 0, sizeof LLock);
  std::memset(LMap, 0, sizeof LMap);
  std::memset(WLock, 0, sizeof WLock);
  std::memset(WMap, 0, sizeof WMap);
  std::memset(CellLocks, 0, sizeof CellLocks);
  msx = msy = kSide;
  auto patch = [](uint8_t tile, int r) {
    int cx = 30 + Next(kSide - 60), cy = 1 + Next(kSide);
    for (int y = cy - r; y <= cy + r; y++)
      for (int x = cx - r; x <= cx + r; x++)
        if (x >= 26 && x <= kSide - 25 && y >= 1 && y <= kSide && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
          SetTile(x, y, tile);
  };
  for (int i = 0; i < 70; i++) patch(kForest, 2 + Next(5));
  for (int i = 0; i < 25; i++) patch(kWater, 3 + Next(7));
  LockTerrain();
  std::fill(UnitMap, UnitMap + kMapCells, 0xFFFF);
  std::fill(CorpseMap, CorpseMap + kMapCells, 0xFFFF);
  std::fill(AirMap, AirMap + kMapCells, 0xFFFF);
}

// One walking type per nation: a standing and a walking animation.
MonsterType types[2];
void MakeNation(int n) {
  Nation& nat = Nations[n];
  const uint8_t frames[2] = {kStandFrames, kWalkFrames};
  nat.GacTable.assign(2 * 64, 0);
  nat.GmcTable.assign(2 * 8, 0);
  for (int a = 0; a < 2; a++) {
    for (int d = 0; d < 8; d++) nat.GacTable[a * 64 + d * 8] = frames[a];
    uint8_t* e = &nat.GmcTable[a * 8];
    e[0] = static_cast<uint8_t>(a * 64);
    e[4] = static_cast<uint8_t>(a);  // kind: 0 standing, 1 walking
  }
  MonsterType& t = types[n];
  t = MonsterType{};
  SetTypeDefaults(t);
  t.NAnims = 2;
  t.Anims = 0;
  t.Life = 100;
  t.SizeX = t.SizeY = 1;
  nat.NMon = 1;
  nat.Mon[0] = &t;
  nat.NatNum = static_cast<uint8_t>(n);
  nat.NatMask = static_cast<uint8_t>(1 << n);
  nat.NUnits = nat.NFarms = 0;
  nat.CityLink = nullptr;
}

struct Walker {
  uint16_t oid;
  int tx, ty;
};

// The two armies face each other across the map, each unit ordered to the
// cell opposite its start.
std::vector<Walker> SetUpArmies() {
  std::fill(UnitTable, UnitTable + kMaxUnits, nullptr);
  MaxObj = 0;
  std::memset(KindCount, 0, sizeof KindCount);
  ResetOrderPools();
  for (int i = 0; i < kRandTableSize; i++) RandTable[i] = static_cast<int16_t>((i * 7919 + 13) & 0x7FFF);
  RandIndex = 0;
  GameTickNo = 0;
  std::vector<Walker> walkers;
  for (int n = 0; n < 2; n++)
    for (int k = 0; k < kPerNation; k++) {
      int col = k % 20, row = k / 20;
      int x = n == 0 ? 3 + col : kSide - 2 - col;
      int y = 3 + row * 5 + n * 2;
      if (CreateUnit(Nations[n], x, y, 0) != 1) continue;
      int tx = n == 0 ? x + 228 : x - 228;
      walkers.push_back({NewUnitID, tx, y});
    }
  for (const Walker& w : walkers) MoveTo(*UnitTable[w.oid], w.tx, w.ty, 16);
  return walkers;
}

void BM_ArmiesCrossTheMap(benchmark::State& state) {
  plat::Init(plat::Backend::Headless);
  LocalNation = 0;
  double median = 0, worst = 0;
  int arrived = 0, units = 0;
  for (auto _ : state) {
    seed = 12345;
    MakeMap();
    MakeNation(0);
    MakeNation(1);
    std::vector<Walker> walkers = SetUpArmies();
    units = static_cast<int>(walkers.size());
    std::vector<double> ms;
    ms.reserve(kTicks);
    for (int t = 0; t < kTicks; t++) {
      auto start = std::chrono::steady_clock::now();
      GameTick();
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // A unit whose move order is over stood on its target (it may have
    // stepped aside since).
    arrived = 0;
    for (const Walker& w : walkers)
      if (UnitTable[w.oid] && UnitTable[w.oid]->LocalOrder == kNoOrder) arrived++;
    worst = *std::max_element(ms.begin(), ms.end());
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    median = ms[ms.size() / 2];
  }
  state.counters["median_tick_ms"] = median;
  state.counters["worst_tick_ms"] = worst;
  state.counters["units"] = units;
  state.counters["arrived"] = arrived;
  std::printf("%d units, %d ticks: median %.3f ms, worst %.3f ms per tick; %d moves done\n", units,
              kTicks, median, worst, arrived);
}
BENCHMARK(BM_ArmiesCrossTheMap)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
