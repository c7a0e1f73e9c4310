// A game of computer nations on a map of the kit, set up with the
// simulation alone: the whole program's tests and the program that runs
// the simulation without a screen (tests/sim/) start it the same way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ai/city.h"
#include "descriptions/monster_type.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/mapfiles.h"
#include "units/create.h"
#include "units/nation.h"
#include "units/nature.h"

namespace computer_game {

// A new game on the map with the nations the program started with, none
// played by the computer yet and none with a unit: lighter than the game's
// own starts (engine/game_start.h), which read the nation files again and
// give the players their first units. False when the map did not load.
inline bool NewGame(const char* map) {
  if (!LoadMapaTerrain(map)) return false;
  ResetForGame();
  for (City& c : Cities) c.FlagsA &= static_cast<uint8_t>(~kCityComputer);
  LocalNation = 0;
  GameTickNo = 0;
  return true;
}

// The nations played by the computer from their start cells, each town
// centre standing as if its city had laid it (the kit's plan begins from a
// town, and the city flags the blocks round what it lays) with three
// workers beside it. The types are the kit's. Empty, or what failed.
inline std::string SeatComputerNations(const std::vector<int>& nations) {
  constexpr int kWorker = 1, kTownCentre = 28;
  for (int k : nations) {
    const int sx = StartPos[k].x, sy = StartPos[k].y;
    Cities[k].InitCity(sx, sy, static_cast<uint8_t>(k));
    Cities[k].FlagsA |= kCityComputer;
    Nation& n = Nations[k];
    if (CreateUnit(n, sx, sy, kTownCentre) != 1) return "no town centre for nation " + std::to_string(k);
    // The maps' stocks allow for the centre that a nation starting with a
    // lone worker raises first; a seated town pays for its own.
    const MonsterType& centre = *n.Mon[kTownCentre];
    for (int c = 0; c < 4; c++)
      if (centre.CostKind[c] < kResKinds) ResStock[k][centre.CostKind[c]] -= centre.CostAmount[c];
    SetBlockFlags(sx, sy, static_cast<uint8_t>(k));
    for (int w = 0; w < 3; w++)
      if (CreateUnit(n, sx + 5, sy + w, kWorker) != 1) return "no worker for nation " + std::to_string(k);
  }
  return {};
}

}  // namespace computer_game
