/*
 * Fills the simulation's tables from their data files, then loads eight nations and gives each a
 * city, a start cell and, for half of them, computer control.
 */
#include "engine/startup.h"

#include <cstdint>

#include "ai/city.h"
#include "airsea/weapons.h"
#include "descriptions/nation_file.h"
#include "descriptions/weapon_file.h"
#include "engine/this_machine.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "units/graphics.h"
#include "units/nature.h"
#include "units/walls.h"

// Indexed by nation number; several nations share a file.
const char* const StartupNationFiles[8] = {"PEOPLES.nds", "Orcs.nds", "PEOPLES.nds", "Orcs.nds",
                                           "orcs.nds",    "PEOPLES.nds", "orcs.nds", "PEOPLES.nds"};

void LoadSimulationData() {
  LoadNatureResources("nres.dat");
  LoadWallInfo("info.dat");
  LoadLockTable();
  LoadMPF("map13h.mpf");
  LoadMonsterSprites();
  LoadWeapons("weapon.nds");
  ResetSharedCoefficients();
  // Each nation is passed its number and a one-bit mask made from it: nation 3 gets mask 8.
  for (int n = 0; n < 8; n++) LoadNation(StartupNationFiles[n], static_cast<uint8_t>(1u << n), static_cast<uint8_t>(n));
  static const int kStartCells[8][2] = {{200, 30}, {190, 130}, {190, 90},  {100, 80},
                                        {50, 70},  {180, 50},  {50, 180}, {180, 170}};
  for (int n = 0; n < 8; n++) Cities[n].InitCity(kStartCells[n][0], kStartCells[n][1], static_cast<uint8_t>(n));
  // Nations 4 to 7 get the computer flag, added to whatever InitCity left in FlagsA.
  for (int n = 4; n < 8; n++) Cities[n].FlagsA |= kCityComputer;
  LocalNation = 0;
  InitWeapons();
}
