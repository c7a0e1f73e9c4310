/*
 * Keeps the figures the computer opponent plans with: a census and attacker list per nation,
 * strength statistics, and one influence map shared by all nations. InitCity resets a nation's
 * record; from then on CountOwnUnits has to run before UpdateTech, which decides from the finished
 * counts what may be built. Passes over one nation's units walk slot bitmaps through NextSlotOf,
 * and slots noted as opened are sorted to their owners as the passes meet them. The statistics and
 * the influence map are globals rebuilt from the unit table, and DigestCityState writes the
 * results to a digest.
 */
#include "ai/city.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>

#include "commands/executor.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "engine/digest.h"
#include "engine/random.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "units/asks.h"
#include "units/nation.h"
#include "units/orders.h"
#include "units/unit.h"

City Cities[8];
NationStat NationStats[8];
uint8_t InfluenceMap[64 * 64];
InfluenceRect InfluenceBox;

int16_t CrowdLinkOf(int nation, int squad) { return static_cast<int16_t>(nation * kCrowdsPerCity + squad); }

Crowd* CrowdAt(int16_t link) {
  // Each nation has eleven links: 25 is squad 3 of nation 2, and 32, with remainder 10, is that
  // nation's Guard. A negative link, or one past the last nation, names no squad.
  if (link < 0 || link >= NumNations * kCrowdsPerCity) return nullptr;
  City& c = Cities[link / kCrowdsPerCity];
  const int squad = link % kCrowdsPerCity;
  return squad < kCitySquads ? &c.Squads[squad] : &c.Guard;
}

namespace {

constexpr uint16_t kCentreFlag = 0x8000;
// The walk to a free centre block gives up after so many steps and keeps
// the start cell's block: a map may have no free block at all.
constexpr int kCentreWalkLimit = 4096;

// City has an array of the same name, so its members must call this as ::Finished.
bool Finished(const Unit& u) { return u.BuildDone == u.BuildTotal; }

}  // namespace

void SetBlockFlags(int nation, int x, int y, uint16_t flags) {
  // The word is split low byte first over two counter slots, the order in which BlockFlags joins
  // them again. It is replaced whole, so bits to be kept must be passed in too. Coordinates are
  // cut to 8 bits and must already lie on the map.
  uint8_t* lo = KindCounter(nation, static_cast<uint8_t>(x), static_cast<uint8_t>(y), kFlagSlot);
  uint8_t* hi = KindCounter(nation, static_cast<uint8_t>(x), static_cast<uint8_t>(y), kFlagSlot + 1);
  if (!lo || !hi) return;
  *lo = static_cast<uint8_t>(flags);
  *hi = static_cast<uint8_t>(flags >> 8);
}

bool IsAreaFree(int x, int y, int w, int h) {
  // Cells off the map count as taken, so an area reaching over the border is never free.
  for (int cy = y; cy < y + h; cy++)
    for (int cx = x; cx < x + w; cx++)
      if (cx < 0 || cx >= kMapSide || cy < 0 || cy >= kMapSide || LMap[cy * kMapSide + cx] != 0) return false;
  return true;
}

void City::InitCity(int x, int y, uint8_t nation) {
  if (nation >= NumNations) return;
  // Nothing of the last game's counts, lists or squads may reach this one.
  *this = City{};
  int bx = std::clamp(x >> 2, 0, 63), by = std::clamp(y >> 2, 0, 63);
  const int startBx = bx, startBy = by;
  int steps = 0;
  while (!IsAreaFree(bx * 4, by * 4, 4, 4)) {
    if (++steps > kCentreWalkLimit) {
      bx = startBx;
      by = startBy;
      break;
    }
    // Each step draws twice, x before y, and so moves diagonally except where the clamp holds it
    // at the border. The draws are separate statements to fix their order: swapping them would
    // lead to another centre from the same random table.
    const int rx = GetRandom() & 1;
    bx = std::clamp(bx + (rx ? 1 : -1), 0, 63);
    const int ry = GetRandom() & 1;
    by = std::clamp(by + (ry ? 1 : -1), 0, 63);
  }
  CentreX = bx;
  CentreY = by;
  StartX = x;
  StartY = y;
  SetBlockFlags(nation, bx * 4, by * 4, kCentreFlag);

  // The area hangs on the start cell, not on the centre the walk found. Both ends belong to it: x
  // = 41 gives blocks 10 to 12.
  AreaX0 = x >> 2;
  AreaY0 = y >> 2;
  AreaX1 = (x >> 2) + 2;
  AreaY1 = (y >> 2) + 2;
  Const32 = 32;
  Const2 = 2;
  Const100 = 100;
  Const20 = 20;
  Const30 = 30;
  const int16_t weights[5] = {128, 128, 512, 128, 128};
  std::copy(std::begin(weights), std::end(weights), Weights);
  for (int k = 0; k < 5; k++) Scorers[k] = k == 1 ? ScoreSiteEdge : ScoreSiteNear;
  HighestType = 0;
  FlagsA &= static_cast<uint8_t>(~kCityProject);
  NationNo = nation;
  Nation& n = Nations[nation];
  NationRec = &n;

  n.TaxStock = 0;
  n.NFarms = 0;
  n.NUnits = 0;
  InitNationStats(NationStats[nation]);

  for (int k = 0; k < 4; k++) BranchPercent[k] = static_cast<int16_t>(n.BranchPercent[k]);
  // City{} leaves zeros here, and 0 is a valid slot number, so the empty mark has to be written.
  std::fill(std::begin(Enemies), std::end(Enemies), kNoEntry);
  // Without the link the creators would never mark the computer's units.
  n.CityLink = this;
  // A computer-run nation needs this flag set after InitCity; without it ProcessCity stops before
  // the computer's turn.
  FlagsA &= static_cast<uint8_t>(~kCityComputer);
}

namespace {

constexpr std::array<uint64_t, kSlotWords> EverySlot() {
  std::array<uint64_t, kSlotWords> a{};
  for (uint64_t& w : a) w = ~uint64_t{0};
  return a;
}
uint32_t OpenedCount = 0;

}  // namespace

// A fresh program has listed nothing yet: every slot counts as opened.
uint64_t SlotsOf[NumNations][kSlotWords];
std::array<uint64_t, kSlotWords> OpenedSlots = EverySlot();

void NoteOpenedSlot(int slot) {
  // The count rises even for a slot outside the table. Within it, slot 70 is bit 6 of word 1.
  OpenedCount++;
  if (slot >= 0 && slot < kMaxUnits) OpenedSlots[slot >> 6] |= uint64_t{1} << (slot & 63);
}

uint32_t SlotsOpened() { return OpenedCount; }

void RelistNationSlots() {
  // Emptying the nations' lists loses no unit: with every slot marked as opened, the next pass to
  // meet one finds its owner again.
  std::memset(SlotsOf, 0, sizeof SlotsOf);
  OpenedSlots = EverySlot();
}

void CheckSlotsListed() {
#ifndef NDEBUG
  // A unit in neither set would be skipped by its own nation's census without any sign of it.
  for (int i = 0; i < MaxObj && i < kMaxUnits; i++) {
    const Unit* u = UnitTable[i];
    const uint64_t bit = uint64_t{1} << (i & 63);
    assert(!u || u->NNum >= NumNations || (SlotsOf[u->NNum][i >> 6] & bit) || (OpenedSlots[i >> 6] & bit));
  }
#endif
}

bool MaySlotHold(uint8_t nation, int slot) {
  if (slot < 0 || slot >= kMaxUnits) return false;
  if (nation >= NumNations) return true;
  // A set bit is only a maybe, since stale listings stay until a pass meets them. A clear bit
  // rules the slot out.
  return ((SlotsOf[nation][slot >> 6] | OpenedSlots[slot >> 6]) >> (slot & 63)) & 1;
}

int NextSlotOfListed(uint8_t nation, int from) {
  const int end = std::min<int>(MaxObj, kMaxUnits);
  if (from < 0) from = 0;
  if (nation >= NumNations) {
    // No list: such a nation's units, if any, are read slot by slot.
    for (int i = from; i < end; i++)
      if (const Unit* u = UnitTable[i]; u && u->NNum == nation) return i;
    return kMaxUnits;
  }
  // Starting from 0 marks the beginning of a pass, so the full check is not repeated at each step.
  if (from == 0) CheckSlotsListed();
  uint64_t* own = SlotsOf[nation];
  for (int w = from >> 6; w * 64 < end; w++) {
    uint64_t bits = own[w] | OpenedSlots[w];
    // Slots below the starting one are masked off: from = 70 begins in word 1 and drops bits 0 to
    // 5.
    if (w == from >> 6) bits &= ~uint64_t{0} << (from & 63);
    for (; bits != 0; bits &= bits - 1) {
      const int i = w * 64 + std::countr_zero(bits);
      // Listings at or past the bound are kept, as MaxObj may grow to take them in.
      if (i >= end) return kMaxUnits;
      const uint64_t bit = uint64_t{1} << (i & 63);
      const Unit* u = UnitTable[i];
      // Whichever nation's pass comes first settles an opened slot: the mark goes, and the slot is
      // listed for its unit's owner. The unit's nation must be set by then, or the slot lands in
      // the wrong list. An empty slot loses its mark as well, so a unit put there later has to be
      // noted again.
      if (OpenedSlots[w] & bit) {
        OpenedSlots[w] &= ~bit;
        if (u && u->NNum < NumNations) SlotsOf[u->NNum][w] |= bit;
      }
      if (u && u->NNum == nation) return i;
      // The slot is empty or another nation's, so this nation's later passes need not read its
      // record.
      own[w] &= ~bit;
    }
  }
  return kMaxUnits;
}

void City::CountOwnUnits() {
  std::fill(std::begin(Units), std::end(Units), 0);
  std::fill(std::begin(Finished), std::end(Finished), 0);
  std::fill(std::begin(Idle), std::end(Idle), 0);
  std::fill(std::begin(TypeEntry), std::end(TypeEntry), kNoEntry);
  std::fill(std::begin(UpgradeEntry), std::end(UpgradeEntry), kNoEntry);
  HighestType = 0;
  NonBuildings = 0;
  for (int i = NextSlotOf(NationNo, 0); i < kMaxUnits; i = NextSlotOf(NationNo, i + 1)) {
    Unit* u = UnitTable[i];
    const uint16_t t = u->NIndex;
    // A type beyond the tables is left out of every figure, NonBuildings included.
    if (t >= kCityTypes) continue;
    Units[t]++;
    if (::Finished(*u)) Finished[t]++;
    if (!u->capBuilding) NonBuildings++;
    if (u->Ready && u->LocalOrder == kNoOrder) {
      // The cell itself against the area's figures, as the rule has it:
      // taken as blocks, every idle warrior of the town would be moved on
      // each step, and a squad standing there would never count as idle
      // and never march.
      const MonsterType* type = u->Type();
      if (type && (type->MoveFlags & MonsterType::MF_WARRIORS) && AreaX0 <= u->x && u->x <= AreaX1 &&
          AreaY0 <= u->y && u->y <= AreaY1)
        StepAside(*u, 0);
      Idle[t]++;
      // The last idle unit met stays. IdleUnit is not cleared with the other arrays, so an entry
      // means something only where Idle is above zero.
      IdleUnit[t] = u->OID;
    }
    HighestType = std::max(HighestType, t);
  }
  // A project not yet laid counts as one unit of its type, so that the production limit and the
  // plan do not ask for it twice. Once laid, the building is in the unit table and the loop above
  // counts it.
  if ((FlagsA & kCityProject) && !(FlagsB & kBuildingLaid) && ProjectType < kCityTypes) Units[ProjectType]++;
}

void City::UpdateTech() {
  Nation& n = Nations[NationNo];
  auto type = [&](int t) -> MonsterType* { return t < n.NMon && t < kCityTypes ? n.Mon[t] : nullptr; };
  auto upgrade = [&](int u) -> Upgrade* { return u < n.UpgradeCount && u < kCityUpgrades ? n.UpgradeList[u] : nullptr; };
  const int rules = std::min<int>(n.NAccess, MaxAccessRules);
  auto target = [&](int r) { return n.AccessList[r].empty() ? -1 : n.AccessList[r][0]; };
  // All targets are switched off before any is switched on, because several rules may name the
  // same one and a single met rule is enough. In one loop, a later failing rule would undo an
  // earlier grant. Types and upgrades that no rule names keep their flag here.
  for (int r = 0; r < rules; r++) {
    const int t = target(r);
    if (t < 0) continue;
    if (t >= AccessUpgradeBase) {
      if (Upgrade* u = upgrade(t & 0x1FFF)) u->Flags &= static_cast<uint8_t>(~Upgrade::Enabled);
    } else if (MonsterType* m = type(t)) {
      m->UnitFlags &= static_cast<uint8_t>(~MonsterType::UF_ENABLED);
    }
  }
  for (int r = 0; r < rules; r++) {
    const int t = target(r);
    if (t < 0) continue;
    const std::vector<uint16_t>& list = n.AccessList[r];
    // Entry 0 is the target and the prerequisites follow it. The list cannot be empty at this
    // point, so size() - 1 does not wrap. A rule without prerequisites is met at once.
    const size_t count = std::min<size_t>(n.AccessCount[r], list.size() - 1);
    bool met = true;
    for (size_t k = 1; k <= count && met; k++) met = list[k] < kCityTypes && Finished[list[k]] != 0;
    if (!met) continue;
    if (t >= AccessUpgradeBase) {
      if (Upgrade* u = upgrade(t & 0x1FFF); u && !(u->Flags & Upgrade::Taken)) u->Flags |= Upgrade::Enabled;
    } else if (MonsterType* m = type(t)) {
      m->UnitFlags |= MonsterType::UF_ENABLED;
    }
  }
  // Locks come last so that they override a met rule. The limit itself is still allowed: with a
  // limit of 2, the third finished unit of the lock type disables this one.
  for (int t = 0; t < n.NMon && t < kCityTypes; t++) {
    MonsterType* m = n.Mon[t];
    if (!m || m->UnitLockType == MonsterType::NoType || m->UnitLockType >= kCityTypes) continue;
    if (Finished[m->UnitLockType] > m->UnitLockLimit) m->UnitFlags &= static_cast<uint8_t>(~MonsterType::UF_ENABLED);
  }
}

namespace {

// Bit k set where entry k of the list equals v.
uint32_t EntriesEqual(const uint16_t (&list)[kCityEnemies], uint16_t v) {
  static_assert(kCityEnemies == 32, "two halves of sixteen entries");
  // Equal entries compare to all ones. Packing narrows sixteen such results to bytes, and the mask
  // takes one bit from each; the second half is shifted up, so entry 17 becomes bit 17.
  const __m128i want = _mm_set1_epi16(static_cast<int16_t>(v));
  auto row = [&](int at) {
    return _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&list[at])), want);
  };
  uint32_t bits = 0;
  for (int h = 0; h < 2; h++)
    bits |= static_cast<uint32_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_packs_epi16(row(h * 16), row(h * 16 + 8)))))
            << (h * 16);
  return bits;
}

}  // namespace

void City::CityAddEnemy(uint16_t oid) {
  // Every attack on a town comes here: the list is compared whole.
  if (EntriesEqual(Enemies, oid) != 0) return;
  if (const uint32_t empty = EntriesEqual(Enemies, kNoEntry)) {
    Enemies[std::countr_zero(empty)] = oid;
    return;
  }
  // With the list full, a random entry gives way. The mask reaches every entry only while
  // kCityEnemies is a power of two, and no number is drawn while there is room.
  Enemies[GetRandom() & (kCityEnemies - 1)] = oid;
}

void InitNationStats(NationStat& s) { s = NationStat{}; }

void CountNationStats() {
  for (NationStat& s : NationStats) InitNationStats(s);
  for (int i = 0; i < kMaxUnits; i++) {
    const Unit* u = UnitTable[i];
    if (!u || u->NNum >= NumNations) continue;
    NationStat& s = NationStats[u->NNum];
    const MonsterType* t = u->Type();
    const int damage = t ? t->BasicDamage : 0, armour = t ? t->Armour : 0;
    s.Damage += damage;
    s.Life += u->Life;
    s.Armour += armour;
    if (u->UnitKind == 1) s.Towers += armour + damage / 16;
    if (!u->capBuilding) {
      s.NonBuildings++;
      continue;
    }
    // The minimums start far above any cell and the maximums at 0, so the first building sets the
    // box.
    if (u->x > s.MaxX) s.MaxX = u->x;
    if (u->y > s.MaxY) s.MaxY = u->y;
    if (u->x < s.MinX) s.MinX = u->x;
    if (u->y < s.MinY) s.MinY = u->y;
    s.MeanX += u->x;
    s.MeanY += u->y;
    s.Buildings++;
  }
  for (NationStat& s : NationStats) {
    if (s.Buildings) {
      s.MeanX /= s.Buildings;
      s.MeanY /= s.Buildings;
    }
    // A nation without buildings, or with all of them in one row or column, fails this test and
    // keeps a factor of 0.
    if (s.MinX < s.MaxX && s.MinY < s.MaxY) {
      // Summed in 64 bits against overflow, then divided whole. Life 30000, damage 500 and armour
      // 250 give 35000; over a box of 100 by 100 cells the spread is 20000 and the factor 1. Below
      // the spread it is 0, which ProcessCity tells apart from a positive one.
      const int64_t strength = int64_t{s.Life} + 8 * int64_t{s.Damage} + 4 * int64_t{s.Armour};
      const int64_t spread = int64_t{s.MaxX - s.MinX} * (s.MaxY - s.MinY) + 10000;
      s.StrongFactor = static_cast<int32_t>(strength / spread);
    }
  }
}

void InfluenceAt(int bx, int by, int weight) {
  if (bx < 1 || bx > 63 || by < 1 || by > 63) return;
  uint8_t& w = InfluenceMap[by * 64 + bx];
  // The sum is taken as int and capped before narrowing: 254 + 4 stays at 255 instead of wrapping
  // to 2.
  w = static_cast<uint8_t>(std::min(255, w + weight));
}

void ClearInfluence() {
  std::memset(InfluenceMap, 0, sizeof InfluenceMap);
  InfluenceBox = InfluenceRect{};
}

void BuildInfluence(uint8_t nation) {
  ClearInfluence();
  for (int i = NextSlotOf(nation, 0); i < kMaxUnits; i = NextSlotOf(nation, i + 1)) {
    const Unit* u = UnitTable[i];
    if (u->UnitKind != 4 && u->UnitKind != 3) continue;
    const int bx = u->x >> 2, by = u->y >> 2;
    // The stamp is five blocks across without its corners, and stamps add up: with buildings in
    // blocks 10 and 12 of a row, block 11 gets 3 + 3 = 6 and each building's own block 4 + 1 = 5.
    InfluenceAt(bx, by, 4);
    for (auto [dx, dy] : {std::pair{0, -1}, {1, 0}, {0, 1}, {-1, 0}}) InfluenceAt(bx + dx, by + dy, 3);
    for (auto [dx, dy] : {std::pair{1, -1}, {1, 1}, {-1, 1}, {-1, -1}}) InfluenceAt(bx + dx, by + dy, 2);
    for (int j = 0; j < 3; j++) {
      InfluenceAt(bx - 2, by - 1 + j, 1);
      InfluenceAt(bx + 2, by - 1 + j, 1);
      InfluenceAt(bx - 1 + j, by - 2, 1);
      InfluenceAt(bx - 1 + j, by + 2, 1);
    }
    // The box spans the buildings' own blocks, not the margin of their stamps. With no building it
    // stays inverted, X0 above X1.
    InfluenceBox.X0 = std::min(InfluenceBox.X0, bx);
    InfluenceBox.Y0 = std::min(InfluenceBox.Y0, by);
    InfluenceBox.X1 = std::max(InfluenceBox.X1, bx);
    InfluenceBox.Y1 = std::max(InfluenceBox.Y1, by);
  }
}

void DigestCityState(DigestWriter& w) {
  // Order and width of the fields shape the digest, so a change to either changes it for the same
  // state. NationRec and Scorers stay out, being addresses that can differ between runs.
  for (const City& c : Cities) {
    w.U8(c.NationNo);
    for (int32_t v : {c.CentreX, c.CentreY, c.StartX, c.StartY, c.AreaX0, c.AreaY0, c.AreaX1, c.AreaY1,
                      c.NonBuildings, c.SiteX, c.SiteY})
      w.I32(v);
    w.U16(c.HighestType);
    w.Array(c.Units, kCityTypes);
    w.Array(c.Finished, kCityTypes);
    w.Array(c.TypeEntry, kCityTypes);
    w.Array(c.UpgradeEntry, kCityUpgrades);
    w.Array(c.Idle, kCityTypes);
    w.Array(c.IdleUnit, kCityTypes);
    w.U8(c.FlagsA);
    w.U8(c.FlagsB);
    w.Array(c.Spare, 2);
    w.I8(c.SiteSizeX);
    w.I8(c.SiteSizeY);
    for (uint16_t v : {c.ProjectBuilding, c.ProjectType, c.ProjectProducer, c.ProdCount}) w.U16(v);
    w.U8(c.SiteKind);
    w.Array(c.Enemies, kCityEnemies);
    for (int k = 0; k < kCrowdsPerCity; k++) {
      const Crowd& q = k < kCitySquads ? c.Squads[k] : c.Guard;
      w.Array(q.Spare4, 2);
      w.U8(q.Nation);
      w.U8(q.Flags);
      w.U16(q.MemberCount);
      // The length goes ahead of the members, so that lists of different sizes cannot run
      // together.
      w.U16(static_cast<uint16_t>(q.Members.size()));
      w.Array(q.Members.data(), q.Members.size());
      for (int32_t v : {q.LastMoveX, q.LastMoveY, q.LastMoveLen}) w.I32(v);
      w.Array(q.Target, 6);
      w.Array(q.Box, 6);
      w.Array(q.Spare74, 2);
      for (int32_t v : {q.GoalX, q.GoalY, q.Idle, q.Total, q.Mode, q.Spare102, q.LastScore}) w.I32(v);
      w.Array(q.Enemies, 32);
    }
  }
  for (const NationStat& s : NationStats)
    for (int32_t v : {s.MinX, s.MinY, s.MaxX, s.MaxY, s.Damage, s.Life, s.Armour, s.Towers, s.NonBuildings,
                      s.StrongFactor, s.MeanX, s.MeanY, s.Buildings})
      w.I32(v);
  w.Array(InfluenceMap, sizeof InfluenceMap);
  for (int32_t v : {InfluenceBox.X0, InfluenceBox.Y0, InfluenceBox.X1, InfluenceBox.Y1}) w.I32(v);
}
