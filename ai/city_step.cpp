// The city step: the computer opponent's whole turn for one nation, and the
// production list and plan choice it makes that turn. Every machine runs it
// alike from the tick count and the shared random table, so each draw
// stands where it does for a reason: moving one changes every later game.
#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#include "ai/city.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "engine/digest.h"
#include "engine/random.h"
#include "map/layers.h"
#include "units/asks.h"
#include "units/building.h"
#include "units/combat.h"
#include "units/harvest.h"
#include "units/nature.h"
#include "units/seawork.h"
#include "units/production.h"
#include "units/unit.h"
#include "units/upgrade.h"

const char* const CrowdNames[kCitySquads + 1] = {
    "Первая армия",  "Вторая армия",  "Третья армия",  "Четвертая армия", "Пятая армия",  "Шестая армия",
    "Седьмая армия", "Восьмая армия", "Девятая армия", "Десятая армия",   "Отряд охраны",
};

namespace {

constexpr int kWorkerType = 1, kFarmType = 20;
constexpr int kRaiderKind = 5;
// Above a call for help (0), which the attack verb keeps to the help
// radius: a raid is sent across the map, and at 0 every one farther than
// 12 cells was refused. The chase limit still holds.
constexpr int kRaidPriority = 1;
constexpr int kProjectPriority = 120;
constexpr int kOilSiteRadius = 128;
const char* const kGuardName = CrowdNames[kCitySquads];

bool IsBuilding(const MonsterType& t) { return t.KindFlags & MonsterType::KF_BUILDING; }

MonsterType* TypeAt(Nation& n, int t) { return t >= 0 && t < n.NMon && t < MaxTypes ? n.Mon[t] : nullptr; }
Upgrade* UpgradeAt(Nation& n, int u) { return u >= 0 && u < n.UpgradeCount && u < MaxUpgrades ? n.UpgradeList[u] : nullptr; }

// Low byte of cost * 256 / gold. With no gold only a free item can be
// listed: it scores 0, as one costing the whole stock does.
uint8_t Score(int32_t cost, int32_t gold) {
  if (gold <= 0) return 0;
  return static_cast<uint8_t>((int64_t{cost} << 8) / gold);
}

// A unit of the nation in the slot, or null.
Unit* OwnUnit(uint16_t oid, uint8_t nation) {
  Unit* u = UnitAt(oid);
  return u && u->NNum == nation ? u : nullptr;
}

void RecallGuard(Crowd& guard, uint8_t nation) {
  DisbandCrowd(guard);
  GatherCrowd(guard, nation);
  guard.Name = kGuardName;
}

}  // namespace

void City::ProcessCity() {
  if (NationNo >= NumNations) return;
  Nation& n = Nations[NationNo];
  const uint8_t nation = NationNo;

  CountOwnUnits();
  auto finished = [&](int role) {
    const uint16_t t = n.RoleType[role];
    return t < kCityTypes && Finished[t] != 0;
  };
  ResBonus[nation][kWood] = finished(ROLE_LUMBERMILL) ? 15 : 0;
  ResBonus[nation][kGold] = finished(ROLE_TOWNHALL2) ? 25 : finished(ROLE_TOWNHALL1) ? 15 : 0;
  UpdateTech();
  if (n.WeaponCooldown) n.WeaponCooldown--;
  if (n.AlarmTimer) n.AlarmTimer--;
  if (!(FlagsA & kCityComputer)) return;

  n.AiLevel = NationStats[nation].StrongFactor > 0 ? n.AiLevelMin : n.AiLevelMax;
  // Drawn to be compared with the level; nothing below depends on it.
  GetRandom();
  if (GetRandom() < n.CashPushProbability) n.TaxStock = 0;

  for (Crowd& squad : Squads) ProcessCrowd(squad);
  if (GetRandom() < DEFENCE_HANDLE_ATTACK_PROBABILITY) {
    CrowdBounds(Guard);
    CrowdAttack(Guard, 1);
    KeepCrowdTogether(Guard);
  }
  if (GetRandom() < DEFENCE_RECALL_PROBABILITY) {
    if (GetRandom() < DEFENCE_DIVISION_PROBABILITY && TrimCrowd(Guard)) {
      for (int s = 0; s < kCitySquads; s++) {
        Crowd& squad = Squads[s];
        if (squad.Flags & Crowd::Active) continue;
        GatherCrowd(squad, nation);
        squad.Name = CrowdNames[s];
        squad.Mode = 2;
        RecallGuard(Guard, nation);
        return;
      }
    }
    RecallGuard(Guard, nation);
  }

  for (uint16_t& e : Enemies) {
    const Unit* u = e == kNoEntry ? nullptr : UnitAt(e);
    if (!u || (u->NMask & (1u << nation)) || !Fightable(*u)) e = kNoEntry;
  }
  if (GetRandom() < HELP_REQUEST_ANSWER_PROBABILITY)
    for (uint16_t e : Enemies)
      if (e != kNoEntry) CrowdAddEnemy(Guard, e);

  BuildProductionList();
  SendRaiders();
  if (NonBuildings == 0) return;

  // Idle workers go harvesting, mostly gold.
  int idleWorkers = Idle[kWorkerType];
  for (int i = NextSlotOf(nation, 0); i < kMaxUnits && idleWorkers > 0; i = NextSlotOf(nation, i + 1)) {
    Unit* u = UnitTable[i];
    if (u->NIndex != kWorkerType || u->LocalOrder != kNoOrder) continue;
    const uint8_t kind = GetRandom() < 25000 ? kGold : kWood;
    OrderHarvest(*u, u->x, u->y, kind, 100);
    idleWorkers--;
  }

  const uint16_t choice = ChooseProduction();
  if (choice < ProdCount) {
    const ProdEntry& e = ProdList[choice];
    Unit* producer = OwnUnit(e.Producer, nation);
    if (e.Kind == ProdEntry::Upgrade) {
      if (producer) StartUpgrade(*producer, e.Index);
      return;
    }
    const MonsterType* t = TypeAt(n, e.Index);
    if (t && !IsBuilding(*t)) {
      if (producer) StartProduction(*producer, e.Index);
    } else if (t && !(FlagsA & kCityProject)) {
      FlagsA |= kCityProject;
      FlagsB &= static_cast<uint8_t>(~(kSiteChosen | kBuildingLaid));
      Spare[0] = Spare[1] = 0;
      SiteSizeX = static_cast<int8_t>(t->SizeX);
      SiteSizeY = static_cast<int8_t>(t->SizeY);
      ProjectBuilding = kNoEntry;
      ProjectType = e.Index;
      ProjectProducer = e.Producer;
      SiteKind = t->Kind;
    }
  }
  if (FlagsA & kCityProject) StepProject();
}

void City::StepProject() {
  Nation& n = Nations[NationNo];
  const uint8_t nation = NationNo;
  const bool port = ProjectType == n.RoleType[ROLE_PORT];
  const bool oil = ProjectType == n.RoleType[ROLE_OILBASE];

  if (!(FlagsB & kSiteChosen)) {
    int x = SiteX, y = SiteY;
    bool found;
    if (port || oil) {
      const NationStat& s = NationStats[nation];
      x = s.MeanX;
      y = s.MeanY;
      found = s.MaxX != 0 && (port ? FindPortSite(nation, x, y) : FindOilSite(x, y, kOilSiteRadius));
      if (!found) {
        FlagsA &= static_cast<uint8_t>(~kCityProject);
        return;
      }
    } else {
      // Not found: the search widens and tries again next step.
      found = FindBuildSite(x, y, SiteSizeX, SiteSizeY, SiteKind);
      if (!found) return;
    }
    SiteX = x;
    SiteY = y;
    FlagsB |= kSiteChosen;
  }

  if (!(FlagsB & kBuildingLaid)) {
    bool standing = false;
    for (int y = SiteY; y < SiteY + SiteSizeY; y++)
      for (int x = SiteX; x < SiteX + SiteSizeX; x++) {
        if (x < 0 || x >= kMapSide || y < 0 || y >= kMapSide) continue;
        Unit* u = UnitAt(UnitMap[y * kMapSide + x]);
        if (!u) continue;
        // A building that has gone up there since will not step aside:
        // the site is given up and another one found.
        if (u->capBuilding) {
          FlagsB &= static_cast<uint8_t>(~kSiteChosen);
          return;
        }
        StepAside(*u, 0);
        standing = true;
      }
    if (standing || !CanPlace(n, ProjectType, SiteX, SiteY)) return;
    const int oid = CreateBuilding(n, ProjectType, SiteX, SiteY);
    ProjectBuilding = oid < 0 ? kNoEntry : static_cast<uint16_t>(oid);
    if (oid < 0) return;
    SetBlockFlags(SiteX, SiteY, nation);
    FlagsB |= kBuildingLaid;
  }

  // The building must still be ours and of the project's type; otherwise
  // it is placed again later.
  const Unit* b = OwnUnit(ProjectBuilding, nation);
  if (!b || b->NIndex != ProjectType) {
    FlagsB &= static_cast<uint8_t>(~kBuildingLaid);
    return;
  }
  auto ended = [&] { FlagsA &= static_cast<uint8_t>(~kCityProject); };
  if (oil) {
    if (Unit* w = OwnUnit(FindIdleSeaWorker(SiteX, SiteY, nation), nation);
        w && OrderSeaBuild(*w, ProjectBuilding, kProjectPriority))
      ended();
    return;
  }
  Unit* w = OwnUnit(FindIdleWorker(SiteX, SiteY, nation), nation);
  if (!w || !BuildOrRepair(*w, ProjectBuilding, kProjectPriority)) return;
  ended();
  if (Units[kWorkerType] > 20)
    if (Unit* second = OwnUnit(FindIdleWorker(SiteX, SiteY, nation), nation))
      BuildOrRepair(*second, ProjectBuilding, kProjectPriority);
}

void City::BuildProductionList() {
  Nation& n = Nations[NationNo];
  ProdCount = 0;
  std::fill(std::begin(TypeEntry), std::end(TypeEntry), kNoEntry);
  std::fill(std::begin(UpgradeEntry), std::end(UpgradeEntry), kNoEntry);
  const int32_t gold = ResStock[NationNo][kGold];
  for (int i = 0; i <= HighestType && i < kCityTypes; i++) {
    // The idle unit is this census's only: an older one may be gone or
    // its slot another nation's now.
    const uint16_t producer = Idle[i] ? IdleUnit[i] : kNoEntry;
    if (i == kWorkerType || Idle[i]) {
      const std::vector<uint16_t>& list = n.ProduceList[i];
      const size_t count = std::min<size_t>(n.ProduceCount[i], list.size());
      for (size_t k = 0; k < count; k++) {
        const int a = list[k];
        const MonsterType* t = TypeAt(n, a);
        if (!t || !(t->UnitFlags & MonsterType::UF_ENABLED)) continue;
        bool affordable = true;
        for (int c = 0; c < 4; c++) affordable = affordable && HaveResource(NationNo, t->CostKind[c], t->CostAmount[c]);
        if (affordable) AddUnitItem(n, a, *t, producer);
      }
    }
    const MonsterType* owner = TypeAt(n, i);
    if (!Idle[i] || !owner) continue;
    const size_t count = std::min<size_t>(owner->NUpgrades, owner->Upgrades.size());
    for (size_t k = 0; k < count; k++) {
      const int u = owner->Upgrades[k];
      const Upgrade* up = UpgradeAt(n, u);
      if (up && (up->Flags & Upgrade::Enabled) && up->Cost <= gold) AddUpgradeItem(n, u, *up, producer);
    }
  }
}

ProdEntry& City::AppendEntry(const Nation& n, uint8_t kind, int index, uint16_t producer, int32_t cost) {
  ProdEntry& e = ProdList[ProdCount++];
  e = ProdEntry{};
  e.Kind = kind;
  e.Index = static_cast<uint16_t>(index);
  e.Producer = producer;
  e.Score = Score(cost, n.NatNum < NumNations ? ResStock[n.NatNum][kGold] : 0);
  e.Cost = cost;
  return e;
}

void City::AddUnitItem(Nation& n, int typeIndex, const MonsterType& type, uint16_t producer) {
  if (ProdCount >= kCityProdList || typeIndex < 0 || typeIndex >= kCityTypes) return;
  if (Units[typeIndex] >= type.MaxAutoAmount || TypeEntry[typeIndex] != kNoEntry) return;
  TypeEntry[typeIndex] = ProdCount;
  ProdEntry& e = AppendEntry(n, ProdEntry::UnitType, typeIndex, producer, type.Price);
  for (int k = 0; k < 4; k++) e.Useful[k] = type.Useful[k];
}

void City::AddUpgradeItem(Nation& n, int upgrade, const Upgrade& u, uint16_t producer) {
  if (ProdCount >= kCityProdList || upgrade < 0 || upgrade >= kCityUpgrades || UpgradeEntry[upgrade] != kNoEntry) return;
  UpgradeEntry[upgrade] = ProdCount;
  AppendEntry(n, ProdEntry::Upgrade, upgrade, producer, u.Cost);
}

uint16_t City::ChooseProduction() {
  Nation& n = Nations[NationNo];
  auto units = [&](int t) -> int { return t >= 0 && t < kCityTypes ? Units[t] : 0; };
  const int groups = std::min<int>(n.AiGroupCount, MaxAiGroups);
  for (int g = 0; g < groups; g++) {
    int sum = 0;
    for (uint16_t t : n.AiGroupList[g]) sum += units(t);
    n.AiGroupTotal[g] = static_cast<uint16_t>(std::min(sum, 0xFFFF));
  }
  auto groupSum = [&](int g) -> int { return g < groups ? n.AiGroupTotal[g] : 0; };

  n.AiStep = -1;
  const int steps = std::min<int>(n.AiStepCount, MaxAiSteps);
  for (int s = 0; s < steps; s++) {
    bool holds = true;
    for (const AiReq& r : n.AiReqList[s]) {
      if (r.Kind == AiReq::Type) holds = holds && units(r.Id) >= r.Amount;
      else if (r.Kind == AiReq::Group) holds = holds && groupSum(r.Id) >= r.Amount;
    }
    if (holds) n.AiStep = static_cast<int16_t>(s);
  }

  int need = n.NUnits / kUnitsPerFarm + 1;
  if (need > 1) need++;
  if (need > 5) need++;
  if (need > 10) need++;
  if (need > Units[kFarmType] && TypeEntry[kFarmType] != kNoEntry) return TypeEntry[kFarmType];
  if (n.AiStep < 0) return kNoEntry;

  const bool project = FlagsA & kCityProject;
  for (const AiTodo& a : n.AiTodoList[n.AiStep]) {
    if (a.Kind == AiTodo::Research) {
      if (GetRandom() >= a.Chance) continue;
      const uint16_t entry = a.Id < kCityUpgrades ? UpgradeEntry[a.Id] : kNoEntry;
      if (entry != kNoEntry && ProdList[entry].Score < a.Limit) return entry;
      continue;
    }
    const int have = a.ByGroup ? groupSum(a.Counted) : units(a.Id);
    const uint16_t entry = a.Id < kCityTypes ? TypeEntry[a.Id] : kNoEntry;
    if (have >= a.Amount || entry == kNoEntry) continue;
    if (GetRandom() >= a.Chance || ProdList[entry].Score >= a.Limit) continue;
    const MonsterType* t = TypeAt(n, a.Id);
    if (project && t && IsBuilding(*t)) continue;
    return entry;
  }
  return kNoEntry;
}

namespace {

constexpr int16_t kRaidDraw = 4096;  // a slot's draw below this sends its raider
constexpr int kDrawWords = kRandTableSize / 64;
static_assert(kRandTableSize % 64 == 0 && (kDrawWords & (kDrawWords - 1)) == 0,
              "the draws' marks go round the table by a mask");

// Bit d of word d / 64: the table's entry d would send a raider. Built from
// the table as it stands; nothing a raid order does writes the table.
void MarkRaidDraws(uint64_t (&low)[kDrawWords]) {
  const __m128i limit = _mm_set1_epi16(kRaidDraw);
  for (int w = 0; w < kDrawWords; w++) {
    uint64_t bits = 0;
    for (int q = 0; q < 4; q++) {
      const int16_t* at = &RandTable[w * 64 + q * 16];
      const __m128i a = _mm_cmplt_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), limit);
      const __m128i b = _mm_cmplt_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 8)), limit);
      bits |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_packs_epi16(a, b)))) << (q * 16);
    }
    low[w] = bits;
  }
}

// How many entries from entry d on, going round the table, come before the
// first marked one; kRandTableSize when none is.
int DrawsBeforeLow(const uint64_t (&low)[kDrawWords], int d) {
  int w = d >> 6;
  uint64_t bits = low[w] >> (d & 63);
  if (bits) return std::countr_zero(bits);
  int gap = 64 - (d & 63);
  for (int k = 1; k <= kDrawWords; k++, gap += 64) {
    bits = low[(w + k) & (kDrawWords - 1)];
    if (bits) return std::min(gap + std::countr_zero(bits), static_cast<int>(kRandTableSize));
  }
  return kRandTableSize;
}

}  // namespace

void City::SendRaiders() {
  // Every slot draws, as GetRandom would. The slots whose draw sends nobody
  // do nothing else, so they are passed over by the marks of the table's
  // low entries, not one by one: the draws go on as if each had been taken.
  // The index stays in a register and is written back before anything else
  // draws.
  uint64_t low[kDrawWords];
  MarkRaidDraws(low);
  CheckSlotsListed();
  uint16_t draw = RandIndex;
  for (int i = 0; i < MaxObj && i < kMaxUnits; i++) {
    const int left = std::min<int>(MaxObj, kMaxUnits) - i;
    const int skip = DrawsBeforeLow(low, (draw + 1) & (kRandTableSize - 1));
    if (skip >= left) {
      draw = static_cast<uint16_t>((draw + left) & (kRandTableSize - 1));
      break;
    }
    i += skip;
    draw = static_cast<uint16_t>((draw + skip + 1) & (kRandTableSize - 1));
    // Another nation's slot: its record need not be read.
    if (!MaySlotHold(NationNo, i)) continue;
    Unit* u = UnitTable[i];
    if (!u || u->NNum != NationNo || u->UnitKind != kRaiderKind || u->LocalOrder != kNoOrder) continue;
    RandIndex = draw;
    const uint16_t target = PickRaidTarget();
    if (target != kNoEntry) AttackObj(*u, target, kRaidPriority);
    draw = RandIndex;
  }
  RandIndex = draw;
}

uint16_t City::PickRaidTarget() {
  for (int i = NextSlotOf(0, 0); i < kMaxUnits; i = NextSlotOf(0, i + 1)) {
    const Unit* u = UnitTable[i];
    const bool picked = GetRandom() < 4096;
    const MonsterType* t = u->Type();
    if (picked && ((t && t->Range > 15) || u->NIndex == kWorkerType)) return static_cast<uint16_t>(i);
  }
  return kNoEntry;
}

void DigestCityStepState(DigestWriter& w) {
  for (const City& c : Cities) {
    const int count = std::min<int>(c.ProdCount, kCityProdList);
    for (int k = 0; k < count; k++) {
      const ProdEntry& e = c.ProdList[k];
      w.U8(e.Kind);
      w.U16(e.Index);
      w.U16(e.Producer);
      w.U8(e.Score);
      w.I32(e.Cost);
      for (int32_t v : e.Useful) w.I32(v);
    }
  }
  for (const Nation& n : Nations) w.Array(n.AiGroupTotal, MaxAiGroups);
}
