// The staging image of a save file: the file's contents, decoded, before
// any check. The reader fills one from the bytes, the checks look it over,
// and only a sound one is applied to the game; the writer fills one from the
// game and turns it into bytes (saves/save_sections.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/city.h"
#include "airsea/missiles.h"
#include "airsea/shots.h"
#include "airsea/spells.h"
#include "commands/selection.h"
#include "map/layers.h"
#include "units/nation.h"
#include "units/orders.h"
#include "units/unit.h"
#include "units/walls.h"

namespace savefile {

// ---- The staging image: the file's contents, decoded, before any check ----

struct HeaderImage {
  int32_t key = 0;
  uint16_t players = 0;
  std::string name;
  int32_t viewX = 1, viewY = 1;
};

// A grid of the whole map's cells: the grid itself when saving; as the file
// holds it when loading, the default and the cells that differ from it, in
// index order.
struct SparseCells {
  const uint16_t* whole = nullptr;
  uint16_t def = 0;
  std::vector<uint16_t> at, value;

  void Fill(uint16_t* grid) const {
    std::fill(grid, grid + kMapCells, def);
    for (size_t k = 0; k < at.size(); k++) grid[at[k]] = value[k];
  }
};

struct MapImage {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> tiles;  // w lines of h tiles: column x + 1 in line x
  SparseCells corpses;
};

// The five changeable values of a type and its UnitFlags bits 4..7.
struct TypeImage {
  uint8_t flags = 0;
  uint16_t armour = 0, piercing = 0, basic = 0, life = 0, range = 0;
};

// A squad: bytes 4 and 5, the nation, the members, bytes 14..105 as
// 23 integers, the enemies.
constexpr int kSquadsSaved = kCrowdsPerCity;  // ten attack squads and the guard
constexpr int kCrowdMiddleInts = 23;
struct CrowdImage {
  uint8_t spare[2] = {};
  uint8_t nation = 0;
  std::vector<uint16_t> members;
  int32_t middle[kCrowdMiddleInts] = {};
  uint16_t enemies[32] = {};
};

struct CityImage {
  int32_t area[8] = {};  // centre block x, y; start cell x, y; area x0, y0, x1, y1
  uint16_t const32 = 0;  // the low two bytes of the first constant
  uint8_t flagsA = 0;
  CrowdImage squads[kSquadsSaved];
  uint16_t enemies[kCityEnemies] = {};
};

struct UpgradeImage {
  uint8_t done = 0;
  uint16_t progress = 0;
};

struct NationImage {
  char file[NationFileNameSize] = {};
  uint8_t mask = 0, number = 0;
  int32_t nmon = 0;
  std::vector<TypeImage> types;
  CityImage city;
  int32_t units = 0, farms = 0;
  int32_t upgradeCount = 0;
  std::vector<UpgradeImage> upgrades;
  int32_t tax = 0, aiLevel = 0;
  MagicEntry magic[MaxMagicControl] = {};
};

struct UnitImage {
  Unit u;  // the saved ranges, CurAnim, the cargo, the group and OrderPrio
  std::vector<Order> orders;
};

struct SelImage {
  uint8_t flags = 0;
  std::vector<uint16_t> units, serials;
};

struct SaveImage {
  HeaderImage header;
  MapImage map;
  NationImage nations[NumNations];
  uint16_t maxObj = 0;
  std::vector<UnitImage> units;
  SelImage sets[kSelSetCount];
  SelImage selections[kSelNations];
  WallTable walls;
  int32_t stock[8][8] = {}, bonus[8][8] = {};
  uint16_t maxObjAgain = 0;
  // The counts as they stand: KindCount itself when saving, the file's
  // bytes when loading (the image lives no longer than they do).
  const uint8_t* kindCount = nullptr;
  std::vector<uint8_t> shotUsed = std::vector<uint8_t>(kShotSlots);
  std::vector<Shot> shots;  // the used slots' records, in slot order
  uint8_t spellActive[kSpellSlots] = {};
  SpellEffect spells[kSpellSlots];
  uint8_t localNation = 0;
  uint16_t randIndex = 0;
  TrackedShot tracked[kTrackedShots];
  uint16_t nTracked = 0;
};

// Bytes 14..105 of a squad: 23 integers in record order.
inline std::array<int32_t*, kCrowdMiddleInts> CrowdMiddle(Crowd& q) {
  return {&q.LastMoveX, &q.LastMoveY, &q.LastMoveLen, &q.Target[0], &q.Target[1], &q.Target[2], &q.Target[3],
          &q.Target[4], &q.Target[5], &q.Box[0],      &q.Box[1],     &q.Box[2],    &q.Box[3],    &q.Box[4],
          &q.Box[5],    &q.Spare74[0], &q.Spare74[1], &q.GoalX,      &q.GoalY,     &q.Idle,      &q.Total,
          &q.Mode,      &q.Spare102};
}
inline Crowd& SquadOf(City& city, int k) { return k < kCitySquads ? city.Squads[k] : city.Guard; }

// The City fields the save keeps, in record order.
inline std::array<int32_t*, 8> CityArea(City& c) {
  return {&c.CentreX, &c.CentreY, &c.StartX, &c.StartY, &c.AreaX0, &c.AreaY0, &c.AreaX1, &c.AreaY1};
}

}  // namespace savefile
