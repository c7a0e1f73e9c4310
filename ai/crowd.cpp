/*
 * Runs the computer's army squads. Gathering stamps each chosen unit's CrowdLink with the squad's
 * link, and from then on that link, not the OID list alone, decides who is a member, so stale
 * entries are skipped or blanked. A squad's turn recounts its members and attacks the listed
 * enemies. Only with no live enemy does it disband when down to one member, or pick a new target
 * square and form up there once nearly all are idle. CrowdBounds has to run before a square is
 * chosen, as Total sets the square's size.
 */
#include "ai/crowd.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ai/city.h"
#include "ai/sites.h"
#include "airsea/weapons.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "engine/random.h"
#include "map/layers.h"
#include "units/asks.h"
#include "units/combat.h"
#include "units/move_orders.h"
#include "units/nation.h"
#include "units/orders.h"
#include "units/target_search.h"
#include "units/unit.h"

namespace {

constexpr int kBlocks = 64;
constexpr int kWarriorKind = 2;
constexpr int kCastMagic = 60;       // members with more magic may cast
constexpr int kCastRange = 12;       // cells
constexpr int kCastChance = 8192;    // of 32768, per weapon slot
constexpr int kCastPriority = 16;
constexpr uint8_t kCastPause = 4;    // city steps between the nation's casts
constexpr int kForgetDistance = 30;  // cells from the nearest member
constexpr int kEnemyRings = 3;
constexpr int kOffMapCost = 10000000;
// Stays below kOffMapCost, so a square off the map can never beat the starting value in
// ChooseCrowdArea.
constexpr int kNoArea = 1000000;

// The link a member of this squad carries; kNoLink for a squad outside the
// cities (nothing can be linked to it).
int16_t LinkOf(const Crowd& crowd) {
  // The squad is recognised by its address among the cities' squads, so a copy of a record gets
  // kNoLink.
  for (int n = 0; n < NumNations; n++)
    for (int k = 0; k < kCrowdsPerCity; k++)
      if (CrowdAt(CrowdLinkOf(n, k)) == &crowd) return CrowdLinkOf(n, k);
  return kNoLink;
}

// A member that still belongs to the squad and lives.
Unit* Member(uint16_t oid, int16_t link) {
  Unit* u = oid == kNoUnit ? nullptr : UnitAt(oid);
  // The link test guards against an OID whose unit has since joined another squad. With kNoLink
  // nothing matches, or every unlinked unit would count as a member.
  return u && u->CrowdLink == link && link != kNoLink && !u->Dead ? u : nullptr;
}

// Bit i set for each entry i of an enemy list that holds v.
uint32_t EntriesHolding(const uint16_t (&list)[kCrowdEnemies], uint16_t v) {
  static_assert(kCrowdEnemies == 32);
#if defined(__SSE2__)
  const __m128i want = _mm_set1_epi16(static_cast<int16_t>(v));
  uint32_t bits = 0;
  for (int i = 0; i < kCrowdEnemies; i += 16) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(list + i));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(list + i + 8));
    // Equal 16-bit lanes become 0xFFFF, which packs with signed saturation to the byte 0xFF, so
    // each entry gives one byte and movemask one bit, in list order. The second pass shifts its 16
    // bits up to entries 16 to 31.
    const __m128i same = _mm_packs_epi16(_mm_cmpeq_epi16(lo, want), _mm_cmpeq_epi16(hi, want));
    bits |= static_cast<uint32_t>(_mm_movemask_epi8(same)) << i;
  }
  return bits;
#else
  uint32_t bits = 0;
  for (int i = 0; i < kCrowdEnemies; i++)
    if (list[i] == v) bits |= 1u << i;
  return bits;
#endif
}

// Blocks per side of a square for this many units, one per cell: the root plus one spare cell,
// rounded up to whole blocks. 9 units give (3+1+3)/4 = 1, 16 give 2, 100 give 3, and 0 still gives
// 1.
int BlockSide(int total) { return (static_cast<int>(IntSqrt(static_cast<uint64_t>(total))) + 1 + 3) / 4; }

int Sign(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// A member with magic to spare casts one of the spells its type lets the
// squads use; true when it did.
bool CastAt(Unit& m, uint16_t enemy, Nation& nation) {
  const MonsterType* type = m.Type();
  if (!type) return false;
  const int slots = std::min<int>(type->NMoreWeapons, SpellSlots);
  for (int k = 0; k < slots; k++) {
    // The draw comes before the slot is examined, so unusable slots consume a random number too.
    if (GetRandom() >= kCastChance) continue;
    const uint8_t spell = type->SpellSlot[k];
    if (!(type->MagActor & (1u << k)) || spell == MonsterType::NoSpellSlot) continue;
    const MagicEntry& e = nation.MagicControl[spell];
    // The cost must be strictly below the member's magic, so a cast never takes its last point.
    if (!(e.Flags & MagicEntry::Enabled) || e.Cost >= m.Magic) continue;
    AttackWith(m, enemy, k, kCastPriority);
    // The pause belongs to the whole nation: CrowdAttack reads it again for each member, so after
    // one cast the others attack normally.
    nation.WeaponCooldown = kCastPause;
    return true;
  }
  return false;
}

}  // namespace

// Zeroed entries would read as unit 0, not as empty slots.
Crowd::Crowd() { std::fill(std::begin(Enemies), std::end(Enemies), kNoUnit); }

// The enemy list and the goal are reset even when too few warriors turn up; members, links and the
// Active flag change only when enough were found.
void GatherCrowd(Crowd& crowd, uint8_t nation) {
  if (nation >= NumNations) return;
  crowd.Nation = nation;
  crowd.Mode = 1;
  const int16_t link = LinkOf(crowd);
  std::vector<uint16_t> found;
  const int width = std::min(msx, kMapSide);
  for (int y = 1; y < msy && y < kMapSide; y++)
    // Most of the map is empty: the taken cells of a row are found sixteen
    // at a time (a row of UnitMap holds kMapSide cells, past the width too).
    for (int x0 = 0; x0 < width; x0 += 16) {
      const uint16_t* cells = &UnitMap[y * kMapSide + x0];
      // Masks off cells past the map's width: with width 20, the run at x0 = 16 keeps (1 << 4) -
      // 1, its first four cells.
      const uint32_t within = width - x0 >= 16 ? 0xFFFFu : (1u << (width - x0)) - 1;
      // Each pass clears the lowest set bit, so the cells are visited from left to right.
      for (uint32_t taken = TakenCells(cells) & within; taken != 0; taken &= taken - 1) {
        const Unit* u = UnitAt(cells[std::countr_zero(taken)]);
        if (!u || u->NNum != nation || u->CrowdLink != kNoLink || u->UnitKind != kWarriorKind) continue;
        if (static_cast<int>(found.size()) < kCrowdMembersMax) found.push_back(u->OID);
      }
    }
  std::fill(std::begin(crowd.Enemies), std::end(crowd.Enemies), kNoUnit);
  if (static_cast<int>(found.size()) > CROWD_MIN_MEMBERS && link != kNoLink) {
    crowd.Flags |= Crowd::Active;
    crowd.Members = std::move(found);
    crowd.MemberCount = static_cast<uint16_t>(crowd.Members.size());
    // Links must be set before CrowdBounds below, which blanks every OID whose unit does not carry
    // this link.
    for (uint16_t oid : crowd.Members) UnitAt(oid)->CrowdLink = link;
    crowd.LastMoveX = GetRandom() & 4;
    crowd.LastMoveY = GetRandom() & 4;
    CrowdBounds(crowd);
    const int b = BlockSide(crowd.Total);
    int32_t* t = crowd.Target;
    // Centres the first target square on the member box: a box starting at block 10 and 6 wide,
    // with b = 2, puts it at 10 + (6-2)/2 = 12, and the inclusive end t[4] at 13.
    t[0] = crowd.Box[0] + (crowd.Box[2] - b) / 2;
    t[1] = crowd.Box[1] + (crowd.Box[3] - b) / 2;
    t[2] = t[3] = b;
    t[4] = t[0] + b - 1;
    t[5] = t[1] + b - 1;
  }
  // Every computer squad is drawn to nation 0's town.
  const NationStat& s = NationStats[0];
  if (s.Buildings > 0) {
    crowd.GoalX = s.MeanX / 4;
    crowd.GoalY = s.MeanY / 4;
  } else {
    // Half the map's width in cells, divided by 4 again for blocks: the middle of the map.
    crowd.GoalX = msx >> 3;
    crowd.GoalY = msy >> 3;
  }
}

void DisbandCrowd(Crowd& crowd) {
  const int16_t link = LinkOf(crowd);
  for (uint16_t& oid : crowd.Members) {
    // Only units still carrying this squad's link are released; one that now belongs elsewhere
    // keeps its link. Member is not used here, so dead units are unlinked as well.
    if (Unit* u = oid == kNoUnit ? nullptr : UnitAt(oid); u && u->CrowdLink == link) u->CrowdLink = kNoLink;
    oid = kNoUnit;
  }
  crowd.Flags &= static_cast<uint8_t>(~Crowd::Active);
}

bool TrimCrowd(Crowd& crowd) {
  const int64_t farms = Nations[crowd.Nation % NumNations].NFarms;
  int64_t keep = 4 * farms;
  // 12 farms keep 48, while 13 or more keep 50.
  if (keep > 48) keep = 50;
  const int64_t count = crowd.Members.size();
  // Trimming waits for a surplus of three per farm: with 5 farms, keep is 20 and nothing happens
  // below 35 entries; at 35 the first 15 are let go. Gaps count as entries here.
  if (count < keep + 3 * farms) return false;
  const int16_t link = LinkOf(crowd);
  for (int64_t i = 0; i < count - keep; i++) {
    uint16_t& oid = crowd.Members[i];
    if (Unit* u = oid == kNoUnit ? nullptr : UnitAt(oid); u && u->CrowdLink == link) u->CrowdLink = kNoLink;
    oid = kNoUnit;
  }
  return true;
}

void CrowdBounds(Crowd& crowd) {
  const int16_t link = LinkOf(crowd);
  crowd.Idle = crowd.Total = 0;
  // Starts as an inverted box, so the first member sets all four sides and x1 stays -1 when there
  // is none.
  int x0 = kBlocks, y0 = kBlocks, x1 = -1, y1 = -1;
  for (uint16_t& oid : crowd.Members) {
    if (oid == kNoUnit) continue;
    const Unit* u = Member(oid, link);
    if (!u) {
      oid = kNoUnit;
      continue;
    }
    crowd.Total++;
    if (u->LocalOrder == kNoOrder) crowd.Idle++;
    x0 = std::min(x0, u->x >> 2);
    y0 = std::min(y0, u->y >> 2);
    x1 = std::max(x1, u->x >> 2);
    y1 = std::max(y1, u->y >> 2);
  }
  if (x1 < 0) return;  // no member: the box stays where it was
  // Ends are inclusive, hence the + 1: members in block columns 10 to 13 give a width of 4.
  const int box[6] = {x0, y0, x1 - x0 + 1, y1 - y0 + 1, x1, y1};
  std::copy(std::begin(box), std::end(box), crowd.Box);
}

void ProcessCrowd(Crowd& crowd) {
  if (!(crowd.Flags & Crowd::Active)) return;
  // A draw below the constant skips the turn, so raising it makes the squad act less often.
  if (GetRandom() < HANDLE_CROWD_PROBABILITY) return;
  CrowdBounds(crowd);
  // Comes before the size check, so even a single survivor goes on fighting while an enemy is
  // listed.
  if (CrowdAttack(crowd, 1)) return;
  if (crowd.Total < 2) {
    DisbandCrowd(crowd);
    return;
  }
  // Lets about one member in nine be still busy: 8 idle of 9 gives 8 + 1 and passes, 7 of 8 gives
  // 7 + 0 and waits.
  if (crowd.Idle + crowd.Idle / 8 >= crowd.Total) {
    ChooseCrowdArea(crowd);
    FormUpCrowd(crowd);
  }
}

bool CrowdAttack(Crowd& crowd, int priority) {
  const int16_t link = LinkOf(crowd);
  const uint8_t nation = crowd.Nation % NumNations;
  Nation& n = Nations[nation];
  // Another unit of a known enemy's nation near it joins the list.
  if (const Unit* e = UnitAt(crowd.Enemies[GetRandom() & (kCrowdEnemies - 1)]); e && Fightable(*e))
    if (const uint16_t near = FindEnemyNear(e->x, e->y, e->NNum); near != kNoUnit) CrowdAddEnemy(crowd, near);

  bool any = false;
  // Who is a member still is the same for every enemy: an attack request
  // ends nobody and moves nobody to another squad. The list keeps many who
  // are not, whose records need not be read again.
  std::vector<Unit*> members;
  bool listed = false;
  for (uint16_t& slot : crowd.Enemies) {
    if (slot == kNoUnit) continue;
    const Unit* e = UnitAt(slot);
    if (!e || (e->NMask & (1u << nation)) || !Fightable(*e)) {
      slot = kNoUnit;
      continue;
    }
    // Set before the distance test, so an enemy forgotten in this very call still makes it return
    // true.
    any = true;
    if (!listed) {
      for (uint16_t oid : crowd.Members)
        if (Unit* m = Member(oid, link)) members.push_back(m);
      listed = true;
    }
    // A copy, so every member gets the same target even if the list's slot is rewritten meanwhile.
    const uint16_t enemy = slot;
    // Lies above kForgetDistance, so a squad without live members forgets every enemy it looks at.
    int nearest = 2000;
    for (Unit* m : members) {
      // Neither a cast nor an attack request moves anybody.
      const int d = m->CellDistance(e->x, e->y);
      const bool mayCast = m->Magic > kCastMagic && n.WeaponCooldown == 0 && d < kCastRange;
      if (!mayCast || !CastAt(*m, enemy, n)) AttackObjAt(*m, enemy, d, priority);
      nearest = std::min(nearest, d);
    }
    if (nearest > kForgetDistance) slot = kNoUnit;
  }
  return any;
}

uint16_t FindEnemyNear(int x, int y, uint8_t nation) {
  if (nation >= NumNations) return kNoUnit;
  const int bx = std::clamp(x >> 2, 0, kBlocks - 1), by = std::clamp(y >> 2, 0, kBlocks - 1);
  for (int r = 0; r < kEnemyRings; r++) {
    const int x0 = std::max(bx - r, 0), x1 = std::min(bx + r, kBlocks - 1);
    const int y0 = std::max(by - r, 0), y1 = std::min(by + r, kBlocks - 1);
    for (int i = x0; i <= x1; i++)
      for (int j = y0; j <= y1; j++) {
        // Visits only the border of ring r, the inside having been covered by smaller rings. Three
        // rings reach two blocks out.
        if (i != x0 && i != x1 && j != y0 && j != y1) continue;
        for (int kind : {1, 4, 0, 2}) {
          const uint8_t* count = KindCounter(nation, static_cast<uint8_t>(i * 4), static_cast<uint8_t>(j * 4), kind);
          // The per-block counter spares the scan of 16 cells. A nonzero count can still yield no
          // unit, as FirstUnitInBlock passes over units that build or repair; the next kind is
          // then tried.
          if (!count || *count == 0) continue;
          if (const uint16_t oid = FirstUnitInBlock(i, j, nation, kind); oid != kNoUnit) return oid;
        }
      }
  }
  return kNoUnit;
}

void ChooseCrowdArea(Crowd& crowd) {
  const int b = BlockSide(crowd.Total);
  int best = kNoArea, bx = 0, by = 0;
  for (int x0 = 0; x0 <= (msx >> 2) - b; x0++)
    for (int y0 = 0; y0 <= (msy >> 2) - b - 1; y0++) {
      const int score = ScoreCrowdArea(crowd, x0, y0, b, b);
      // Strictly lower, so of equal squares the one with the smallest x0, then y0, wins.
      if (score < best) {
        best = score;
        bx = x0;
        by = y0;
      }
    }
  // Taken from the old Target, which is overwritten just below. Going from (12, 10) to (13, 12)
  // records the move (1, 2) and length 5, a squared length that ScoreCrowdArea divides by.
  crowd.LastMoveX = bx - crowd.Target[0];
  crowd.LastMoveY = by - crowd.Target[1];
  crowd.LastMoveLen = crowd.LastMoveX * crowd.LastMoveX + crowd.LastMoveY * crowd.LastMoveY;
  const int t[6] = {bx, by, b, b, bx + b - 1, by + b - 1};
  std::copy(std::begin(t), std::end(t), crowd.Target);
  crowd.LastScore = best;
}

int ScoreCrowdArea(const Crowd& crowd, int x0, int y0, int w, int h) {
  if (x0 < 0 || y0 < 0 || x0 + w > 63 || y0 + h > 63) return kOffMapCost;
  int64_t locks = 0;
  for (int j = y0; j < y0 + h; j++)
    for (int i = x0; i < x0 + w; i++) locks += CellLocks[j * kBlocks + i];
  int64_t cost = int64_t{CROWD_MOVEMENT_C1} * locks;
  // Compares centres, so a mere change of size is no move: from x0 10, width 4, to x0 11, width 2,
  // gives 11 - 1 - 10 = 0.
  const int64_t dx = x0 + (w - crowd.Target[2]) / 2 - crowd.Target[0];
  const int64_t dy = y0 + (h - crowd.Target[3]) / 2 - crowd.Target[1];
  const int64_t f = dx * dx + dy * dy, len = crowd.LastMoveLen;
  if (f != 0 && len != 0) {
    // Going on in the same direction is cheaper.
    const int64_t dot = dx * crowd.LastMoveX + dy * crowd.LastMoveY;
    // The fraction is the squared cosine between this step and the last one. After a move (1, 0),
    // a step (1, 1) saves half of C2, and a step (-1, 0) costs all of it. Multiplying first keeps
    // the integer division from losing the fraction.
    cost -= Sign(dot) * (dot * dot * CROWD_MOVEMENT_C2 / (f * len));
  }
  cost += int64_t{CROWD_MOVEMENT_C3} * std::max(std::llabs(dx), std::llabs(dy));
  const int64_t gx = x0 - crowd.GoalX, gy = y0 - crowd.GoalY;
  cost += 8 * int64_t{IntSqrt(static_cast<uint64_t>(gx * gx + gy * gy))};
  return static_cast<int>(std::clamp<int64_t>(cost, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void FormUpCrowd(Crowd& crowd) {
  const int16_t link = LinkOf(crowd);
  // Removes gaps and lost members, so the ranks have no holes and each UnitAt below gives a live
  // unit.
  std::erase_if(crowd.Members, [&](uint16_t oid) { return !Member(oid, link); });
  crowd.MemberCount = static_cast<uint16_t>(crowd.Members.size());
  const int n = crowd.MemberCount;
  if (n == 0) return;
  const int s = static_cast<int>(IntSqrt(static_cast<uint64_t>(n)));
  // Rounds the root up: 10 members give s = 3, so 4 columns and 3 rows, the last one part filled.
  const int cols = s * s < n ? s + 1 : s;
  const int rows = (n + cols - 1) / cols;
  const int32_t* t = crowd.Target;
  // Middle of the target square in cells, less half the formation: block 12, width 2 and 4 columns
  // give 48 + 4 - 2 = 50.
  int x = std::max(1, t[0] * 4 + t[2] * 2 - cols / 2);
  int y = std::max(1, t[1] * 4 + t[3] * 2 - rows / 2);
  x = std::max(1, std::min(x, msx - cols + 1));
  y = std::max(1, std::min(y, msy - rows + 1));
  for (int i = 0; i < n; i++) MoveTo(*UnitAt(crowd.Members[i]), x + i % cols, y + i / cols, 0);
}

// Acts only with an empty enemy list, so it never pulls members away from a fight that CrowdAttack
// still keeps alive.
void KeepCrowdTogether(Crowd& crowd) {
  for (uint16_t e : crowd.Enemies)
    if (e != kNoUnit) return;
  const int16_t link = LinkOf(crowd);
  const uint8_t nation = crowd.Nation % NumNations;
  const NationStat& s = NationStats[nation];
  for (uint16_t oid : crowd.Members) {
    Unit* m = Member(oid, link);
    if (!m) continue;
    // Off the blocks of the town's own farms, buildings, towers and workers.
    for (int kind : {3, 4, 1, 0})
      if (const uint8_t* c = KindCounter(nation, m->x, m->y, kind); c && *c) {
        StepAside(*m, 0);
        break;
      }
    if (s.Buildings <= 0) continue;
    // The nearest point of the town's bounding box; a member inside it gets its own cell and
    // distance 0. The inner max keeps the upper bound from falling below the lower, which
    // std::clamp does not allow.
    const int px = std::clamp<int>(m->x, s.MinX, std::max(s.MinX, s.MaxX));
    const int py = std::clamp<int>(m->y, s.MinY, std::max(s.MinY, s.MaxY));
    const int d = m->CellDistance(static_cast<uint8_t>(px), static_cast<uint8_t>(py));
    // Beyond 6 cells only members without an order are called back; beyond 15, busy ones too,
    // unless they are in attack mode with EnemyDist at 12 or less.
    if (d > 6 && m->LocalOrder == kNoOrder)
      MoveTo(*m, px, py, 1);
    else if (d > 15 && !m->AttackMode)
      MoveTo(*m, px, py, 1);
    else if (d > 15 && m->EnemyDist > 12)
      MoveTo(*m, px, py, 129);
  }
}

void CrowdAddEnemy(Crowd& crowd, uint16_t oid) {
  // Every unit a member attacks comes here: the list is compared whole.
  if (EntriesHolding(crowd.Enemies, oid) != 0) return;
  if (const uint32_t empty = EntriesHolding(crowd.Enemies, kNoUnit)) {
    // Fills the lowest empty slot.
    crowd.Enemies[std::countr_zero(empty)] = oid;
    return;
  }
  // A full list loses a random entry to the newcomer. The mask is a valid index because
  // kCrowdEnemies is a power of two.
  crowd.Enemies[GetRandom() & (kCrowdEnemies - 1)] = oid;
}
