// The largest game's set-up, for the benchmarks and the tests: eight
// computer nations on the kit's 254 x 254 map, each with its town and
// workers, its footmen, archers and knights, its flyers and its warships,
// all sent to meet in the middle. Needs the program started (the shell's
// data loaded) and the kit's data in the current directory.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tests/harness/call_trace.h"
#include "ai/city.h"
#include "airsea/missiles.h"
#include "airsea/spells.h"
#include "airsea/weapons.h"
#include "commands/executor.h"
#include "descriptions/nation_file.h"
#include "engine/random.h"
#include "engine/sound.h"
#include "engine/startup.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "saves/clear.h"
#include "tools/datakit/types.h"
#include "units/create.h"
#include "units/move_orders.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/unit.h"

namespace wargame {

// The first free cell at or round (x, y) where a unit of the type can be
// made, ring by ring.
inline bool Place(Nation& n, int type, int x, int y) {
  for (int r = 0; r < 40; r++)
    for (int j = y - r; j <= y + r; j++)
      for (int i = x - r; i <= x + r; i++) {
        if (std::max(std::abs(i - x), std::abs(j - y)) != r) continue;
        if (i < 1 || j < 1 || i > msx || j > msy) continue;
        if (CreateUnit(n, i, j, type) == 1) return true;
      }
  return false;
}

// Where the nation's army, flyers and warships start: a third of the way
// from its start cell to the middle of the map.
inline void ArmySpot(int nation, int& x, int& y) {
  const int cx = msx / 2, cy = msy / 2;
  x = cx + (StartPos[nation].x - cx) * 2 / 3;
  y = cy + (StartPos[nation].y - cy) * 2 / 3;
}

// A new game with `units` units shared by the eight nations, started as
// the single-player start does (the last game's nations, units and pools
// go, the map and the nations are read again): per nation a town centre
// and workers round it (the city sends them harvesting), and a land army,
// flyers and warships a third of the way from its town to the middle of
// the map, all ordered to attack the middle, where the eight armies meet.
// Returns the units made.
inline int StartGame(int units) {
  using namespace datakit::types;
  RandIndex = 0;
  ClearGameState();
  if (!LoadMapaTerrain("wide254.kv")) return 0;
  std::memcpy(ResStock, StartRes, sizeof ResStock);
  // The races the program starts with.
  for (int n = 0; n < NumNations; n++)
    LoadNation(StartupNationFiles[n], static_cast<uint8_t>(1u << n), static_cast<uint8_t>(n));
  InitWeapons();
  ResetForGame();
  ResetTrackedShots();
  LocalNation = 0;
  GameTickNo = 0;
  struct Part {
    int type, parts;
  };
  // Of every 32 units: 6 workers, 16 on foot, 6 flyers, 4 warships.
  const Part mix[] = {{kWorker, 6}, {kFootman, 8}, {kArcher, 5}, {kKnight, 3}, {kFlyer, 6}, {kDestroyer, 4}};
  const int cx = msx / 2, cy = msy / 2;
  for (int nat = 0; nat < NumNations; nat++) {
    Nation& n = Nations[nat];
    const int perNation = units / NumNations + (nat < units % NumNations ? 1 : 0);
    const int sx = StartPos[nat].x, sy = StartPos[nat].y;
    int ax = 0, ay = 0;
    ArmySpot(nat, ax, ay);
    Cities[nat].InitCity(sx, sy, static_cast<uint8_t>(nat));
    Cities[nat].FlagsA |= kCityComputer;
    int made = Place(n, kTownCentre, sx, sy) ? 1 : 0;
    for (const Part& p : mix) {
      const int count = perNation * p.parts / 32;
      const bool home = p.type == kWorker;
      for (int k = 0; k < count && made < perNation; k++)
        if (Place(n, p.type, home ? sx + 2 : ax, home ? sy + 2 : ay)) made++;
    }
    while (made < perNation && Place(n, kFootman, ax, ay)) made++;
  }
  int made = 0;
  for (int i = 0; i < MaxObj; i++) {
    Unit* u = UnitTable[i];
    if (!u) continue;
    made++;
    if (!u->Worker && u->NIndex != kTownCentre) MoveTo(*u, cx, cy, 0);
  }
  return made;
}

// The game's part of one frame: the tick, then the commands (which also
// rebuild the presence map the target search reads) and the spells, as the
// end of the frame runs them.
inline void Tick() {
  GameTick();
  ExecuteCommands();
  RunSpells();
  // The log of positional sounds grows every tick; the frame empties it.
  calls::SoundRequests.clear();
}

}  // namespace wargame
