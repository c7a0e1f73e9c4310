// The city: every nation's economy as the computer opponent sees it. For
// every nation, human or not, the census counts its units by type, the
// access rules of its description file decide which types and upgrades may
// be built, and the city remembers who attacked it; the statistics say how
// strong each nation looks, and the influence map where it has built.
//
// The city area is kept in 4x4-cell blocks (cell >> 2), by the census, the
// start and the site search alike.
#pragma once

#include <array>
#include <cstdint>

#include "ai/crowd.h"
#include "ai/sites.h"
#include "units/nation.h"
#include "units/unit.h"

class DigestWriter;
struct MonsterType;
struct Upgrade;

constexpr int kCityTypes = MaxCensusTypes;  // type indexes the census counts
constexpr int kCityUpgrades = MaxUpgrades;  // upgrade indexes of the list table
constexpr int kCityEnemies = 32;
constexpr int kCityProdList = 100;
constexpr int kCitySquads = 10;
constexpr uint16_t kNoEntry = 0xFFFF;

// One entry of the production list: something the nation can make now.
struct ProdEntry {
  enum : uint8_t { UnitType = 0, Upgrade = 1 };
  uint8_t Kind = UnitType;
  uint16_t Index = 0;           // type or upgrade index
  uint16_t Producer = 0xFFFF;   // the idle unit that makes it; 0xFFFF none
  uint8_t Score = 0;            // low byte of cost * 256 / the gold stock
  int32_t Cost = 0;             // stored, not read
  int32_t Useful[4] = {};       // a type's [USEFUL_FOR_...] values; stored, not read
};

// City flags A and B.
enum : uint8_t { kCityProject = 1 << 0, kCityComputer = 1 << 1 };
enum : uint8_t { kSiteChosen = 1 << 1, kBuildingLaid = 1 << 2 };

// Scores a building site of w by h cells for the nation (moving it to the
// best cell found).
using SiteScorer = int (*)(int& x, int& y, int w, int h, uint8_t nation);

struct City {
  Nation* NationRec = nullptr;
  uint8_t NationNo = 0;
  int32_t CentreX = 0, CentreY = 0;  // the 4x4-cell block of the centre
  int32_t StartX = 0, StartY = 0;    // the cell given to InitCity
  int32_t AreaX0 = 0, AreaY0 = 0, AreaX1 = 0, AreaY1 = 0;  // in blocks
  int32_t Const32 = 0, Const2 = 0;
  int32_t NonBuildings = 0;  // census: own units that are not buildings
  int32_t Const100 = 0, Const20 = 0, Const30 = 0;
  int16_t Weights[5] = {};
  SiteScorer Scorers[5] = {};
  int16_t BranchPercent[4] = {};
  uint16_t HighestType = 0;
  uint16_t Units[kCityTypes] = {};     // census: own units per type
  uint16_t Finished[kCityTypes] = {};  // those whose construction is complete
  uint16_t TypeEntry[kCityTypes] = {};  // production-list entry per type
  uint16_t UpgradeEntry[kCityUpgrades] = {};
  uint16_t Idle[kCityTypes] = {};      // census: Ready units with no order
  uint16_t IdleUnit[kCityTypes] = {};  // the last idle one of each type
  uint8_t FlagsA = 0;
  uint8_t FlagsB = 0;
  uint16_t Spare[2] = {};
  int32_t SiteX = 0, SiteY = 0;
  int8_t SiteSizeX = 0, SiteSizeY = 0;
  uint16_t ProjectBuilding = kNoEntry;
  uint16_t ProjectType = 0;
  uint16_t ProjectProducer = 0;
  uint8_t SiteKind = 0;
  uint16_t ProdCount = 0;
  ProdEntry ProdList[kCityProdList];
  Crowd Squads[kCitySquads];
  Crowd Guard;
  uint16_t Enemies[kCityEnemies] = {};

  // Resets the city of the nation for a new game from its start cell.
  void InitCity(int x, int y, uint8_t nation);
  // The census.
  void CountOwnUnits();
  // Which types and upgrades the access and lock rules allow.
  void UpdateTech();
  // Remembers an attacker of the nation.
  void CityAddEnemy(uint16_t oid);

  // ---- The city step (city_step.cpp) ----
  // Every 8 ticks: the census, bonuses and availability for every nation,
  // and for a computer-run one its whole turn.
  void ProcessCity();
  // What the nation can make now, and the entry the plan picks (0xFFFF
  // none).
  void BuildProductionList();
  void AddUnitItem(Nation& n, int typeIndex, const MonsterType& type, uint16_t producer);
  void AddUpgradeItem(Nation& n, int upgrade, const Upgrade& u, uint16_t producer);
  uint16_t ChooseProduction();
  // A new last entry of the list, scored by the nation's gold.
  ProdEntry& AppendEntry(const Nation& n, uint8_t kind, int index, uint16_t producer, int32_t cost);
  // The building project's turn: site, placing, worker.
  void StepProject();
  // Idle raiders set on nation 0's workers and far-reaching units.
  void SendRaiders();
  uint16_t PickRaidTarget();
  // The best site for a w by h building of the site kind (sites.cpp).
  bool FindBuildSite(int& x, int& y, int w, int h, int kind);
};
// The squads' names: attack squads 0..9, then the guard.
extern const char* const CrowdNames[kCitySquads + 1];
extern City Cities[8];

// A unit's CrowdLink names a squad as nation * 11 + its index, the guard
// being index 10; kNoLink none.
constexpr int kCrowdsPerCity = kCitySquads + 1;
int16_t CrowdLinkOf(int nation, int squad);
// The squad a link names, or null.
Crowd* CrowdAt(int16_t link);

// A record as InitNationStats leaves it.
struct NationStat {
  int32_t MinX = 55255, MinY = 55255, MaxX = 0, MaxY = 0;  // buildings' top-left cells
  int32_t Damage = 0, Life = 0, Armour = 0;
  int32_t Towers = 0;  // kind-1 units' armour + basic damage / 16 (not read)
  int32_t NonBuildings = 0;
  int32_t StrongFactor = 0;
  int32_t MeanX = 0, MeanY = 0;
  int32_t Buildings = 0;
};
// Recomputed every 8 ticks; InitCity empties its nation's, so that a new
// game starts from the same figures on every machine.
extern NationStat NationStats[8];
void InitNationStats(NationStat& s);
// Every 8 ticks: the sums, counts and strength of every nation.
void CountNationStats();

// ---- The slots of each nation's units ----
// The city's passes over one nation's units (the census, the influence, the
// idle workers, the raiders and their targets) read only the records of the
// slots listed for that nation, in slot order, not every record. A slot is
// listed as opened when a unit is made in it (its nation is set after), and
// for its unit's nation when a pass meets it; a pass drops a listing it
// finds stale. Every unit below MaxObj is listed for its nation or as
// opened. The lists decide only which records a pass reads, never what it
// does: not digested; checked against the records in the Debug build.
// A unit is being made in the slot (OpenSlot).
void NoteOpenedSlot(int slot);
// How many times NoteOpenedSlot was called (wrapping): a pass that reads
// only the slots it noted before learns so that units were made since.
uint32_t SlotsOpened();
// Every slot as opened: the table emptied, or written without OpenSlot (a
// load; a test's hand-made units).
void RelistNationSlots();
// The first slot from `from` on below MaxObj that holds a unit of the
// nation, listing the slots it passes; kMaxUnits when none does. The bound
// is read at each call: a pass may make units.
int NextSlotOfListed(uint8_t nation, int from);
// The lists, one bit a slot in slot order, read by the inline step below.
constexpr int kSlotWords = kMaxUnits / 64;
extern uint64_t SlotsOf[NumNations][kSlotWords];
extern std::array<uint64_t, kSlotWords> OpenedSlots;
// NextSlotOfListed; inline, the step to the next slot listed in the same
// word that is its nation's already: most steps of a pass.
inline int NextSlotOf(uint8_t nation, int from) {
  if (nation < NumNations && from > 0 && from < MaxObj && from < kMaxUnits) {
    const int w = from >> 6;
    const uint64_t bits = (SlotsOf[nation][w] | OpenedSlots[w]) & (~uint64_t{0} << (from & 63));
    if (bits != 0) {
      const int i = w * 64 + __builtin_ctzll(bits);
      const Unit* u = UnitTable[i];
      if (i < MaxObj && !((OpenedSlots[w] >> (i & 63)) & 1) && u && u->NNum == nation) return i;
    }
  }
  return NextSlotOfListed(nation, from);
}
// Whether the slot may hold a unit of the nation, without its record.
bool MaySlotHold(uint8_t nation, int slot);
// Debug build: every unit below MaxObj is listed (nothing in Release).
void CheckSlotsListed();

// One weight per 4x4 block, by * 64 + bx, for one nation at a time, and the
// blocks its farms and buildings span.
extern uint8_t InfluenceMap[64 * 64];
struct InfluenceRect {
  int32_t X0 = 200, Y0 = 200, X1 = -1, Y1 = -1;
};
extern InfluenceRect InfluenceBox;
void BuildInfluence(uint8_t nation);
// Empties the map and its box: at every game start, editor start and load,
// so that nothing of the last game's site searches is left.
void ClearInfluence();
// Adds the weight (saturating) to a block inside 1..63 by 1..63.
void InfluenceAt(int bx, int by, int weight);

// Every cell of the w by h area at (x, y) is free in LMap.
bool IsAreaFree(int x, int y, int w, int h);

// The nation's flag word of the block of (x, y) (KindCount slots 8 and 9).
// Read without noting the block: the site search reads every block.
constexpr int kFlagSlot = 8;
inline uint16_t BlockFlags(int nation, int x, int y) {
  const uint8_t* c = KindCounts(nation, static_cast<uint8_t>(x), static_cast<uint8_t>(y));
  return c ? static_cast<uint16_t>(c[kFlagSlot] | c[kFlagSlot + 1] << 8) : 0;
}
void SetBlockFlags(int nation, int x, int y, uint16_t flags);

void DigestCityState(DigestWriter& w);
// The production lists and the plan's group sums.
void DigestCityStepState(DigestWriter& w);
