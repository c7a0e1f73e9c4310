#include "engine/game_start.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "ai/city.h"
#include "airsea/missiles.h"
#include "airsea/weapons.h"
#include "commands/lockstep.h"
#include "commands/session.h"
#include "commands/startpos.h"
#include "descriptions/nation_file.h"
#include "engine/random.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "saves/clear.h"
#include "units/create.h"
#include "units/nation.h"
#include "units/nature.h"

namespace {

constexpr int kFirstUnitType = 1;
// What the editor's map load gives every nation of each resource.
constexpr int32_t kEditorStock = 100000000;

const char* RaceFile(bool orcs) { return orcs ? "orcs.nds" : "PEOPLES.nds"; }

// A map file's start cell, kept on the map whatever the file says.
StartCell StartCellOf(int n) {
  StartCell c = StartPos[n];
  c.x = static_cast<uint8_t>(std::clamp<int>(c.x, 1, std::max(msx, 1)));
  c.y = static_cast<uint8_t>(std::clamp<int>(c.y, 1, std::max(msy, 1)));
  return c;
}

// The nations' ally masks and races of the network and editor starts.
uint8_t OwnBit(int n) { return static_cast<uint8_t>(1u << n); }
void LoadRaceNation(int n) { LoadNation(RaceFile(PlayerRaces[n] == 0), OwnBit(n), static_cast<uint8_t>(n)); }

void ViewOn(const StartView& view, int x, int y) {
  if (view.OnStartCell) view.OnStartCell(x, y);
}

}  // namespace

void StartSingleGame(const char* map, const StartNation (&nations)[8], const StartView& view) {
  ClearGameState();
  LoadMapaTerrain(map);
  LocalNation = 0;
  std::memcpy(ResStock, StartRes, sizeof ResStock);
  for (int n = 0; n < 8; n++) {
    LoadNation(RaceFile(nations[n].orcs), n == 0 ? 1 : 254, static_cast<uint8_t>(n));
    const StartCell s = StartCellOf(n);
    Cities[n].InitCity(s.x + 4, s.y + 4, static_cast<uint8_t>(n));
    const bool plays = n == 0 || nations[n].plays;
    // Only an opponent that plays is played by the computer, whatever an
    // earlier game left in its City.
    Cities[n].FlagsA = static_cast<uint8_t>((Cities[n].FlagsA & ~kCityComputer) | (plays && n ? kCityComputer : 0));
    if (!plays) continue;
    CreateUnit(Nations[n], s.x, s.y, kFirstUnitType);
    if (n == LocalNation) ViewOn(view, s.x, s.y);
  }
  LoadMapaObjects(map);
  ResetTrackedShots();
  InitWeapons();
  ResetForGame();
}

void StartNetGame(int ownSlot, const StartView& view) {
  RandIndex = 0;
  ClearStartPos();
  ClearGameState();
  LoadMapaTerrain(MapName);
  std::memcpy(ResStock, StartRes, sizeof ResStock);
  LocalNation = 0;
  for (int n = 0; n < 8; n++) {
    LoadRaceNation(n);
    LocalNation = ownSlot;
    const StartCell s = StartCellOf(n);
    Cities[n].InitCity(s.x + 4, s.y + 4, static_cast<uint8_t>(n));
    if (n >= NPlayers) continue;
    CreateUnit(Nations[n], s.x + 5, s.y + 5, kFirstUnitType);
    if (n == LocalNation) ViewOn(view, s.x, s.y);
  }
  LoadMapaObjects(MapName);
  InitWeapons();
  ResetForGame();
  ResetTrackedShots();
}

void NewEditorMap(int ownSlot, const StartView& view) {
  RandIndex = 0;
  ClearStartPos();
  ClearGameState();
  NewMap(240, 240);
  LocalNation = 0;
  for (int n = 0; n < 8; n++) {
    LoadRaceNation(n);
    LocalNation = ownSlot;
    int x = 0, y = 0;
    RandomStartPos(x, y);
    Cities[n].InitCity(x + 4, y + 4, static_cast<uint8_t>(n));
    if (n >= NPlayers) continue;
    RandStartX[n] = x;
    RandStartY[n] = y;
    CreateUnit(Nations[n], x, y, kFirstUnitType);
    if (n == LocalNation) ViewOn(view, x, y);
  }
  InitWeapons();
  ResetForEditor();
  ResetTrackedShots();
}

void LoadEditorMap(const char* file) {
  ClearGameState();
  LoadMapaTerrain(file);
  LocalNation = 0;
  for (int n = 0; n < 8; n++) {
    LoadNation("orcs.nds", OwnBit(n), static_cast<uint8_t>(n));
    Cities[n].InitCity(4, 4, static_cast<uint8_t>(n));
  }
  InitWeapons();
  LoadMapaObjects(file);
  // Everything can be placed; StartRes keeps what the map gives.
  for (auto& stock : ResStock)
    for (int kind = 1; kind <= 3; kind++) stock[kind] = kEditorStock;
}

bool StartTestGame(const char* map, const StartView& view) {
  if (!LoadMapaTerrain(map)) return false;
  LocalNation = 0;
  if (view.MapRead) view.MapRead();
  // Each city starts where its unit stands, as in a game from the menu, and
  // the nations the start-up gave the computer keep it.
  for (int n = 0; n < NumNations; n++) {
    const StartCell s = StartPos[n];
    const uint8_t computer = Cities[n].FlagsA & kCityComputer;
    Cities[n].InitCity(s.x + 4, s.y + 4, static_cast<uint8_t>(n));
    Cities[n].FlagsA |= computer;
    CreateUnit(Nations[n], s.x, s.y, kFirstUnitType);
    if (n == LocalNation) ViewOn(view, s.x, s.y);
  }
  LoadMapaObjects(map);
  InitWeapons();
  ResetForGame();
  return true;
}
