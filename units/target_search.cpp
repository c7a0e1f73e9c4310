#include "units/target_search.h"

#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ai/city.h"
#include "airsea/flyers.h"
#include "commands/executor.h"
#include "descriptions/monster_type.h"
#include "engine/notices.h"
#include "engine/random.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "units/combat.h"
#include "units/graphics.h"
#include "units/nation.h"
#include "units/orders.h"
#include "units/unit.h"

namespace {

// No find is this far away.
constexpr int kFarAway = 500;
// The least range a unit that is not a building searches.
constexpr int kMinSearch = 5;
// Cells round the victim whose allies are called.
constexpr int kHelpSquare = 6;
// City steps between two alarms of one nation.
constexpr uint16_t kAlarmPeriod = 100;

bool Foreign(int bx, int by, uint8_t mask) { return (PresenceMap[by * kPresenceSide + bx] & ~mask) != 0; }

}  // namespace

uint32_t TakenCells(const uint16_t* cells) {
#if defined(__SSE2__)
  const __m128i none = _mm_set1_epi16(static_cast<int16_t>(kNoUnit));
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + 8));
  const __m128i empty = _mm_packs_epi16(_mm_cmpeq_epi16(lo, none), _mm_cmpeq_epi16(hi, none));
  return ~static_cast<uint32_t>(_mm_movemask_epi8(empty)) & 0xFFFFu;
#else
  uint32_t bits = 0;
  for (int i = 0; i < 16; i++)
    if (cells[i] != kNoUnit) bits |= 1u << i;
  return bits;
#endif
}

namespace {

bool BlockOnGrid(int bx, int by) { return bx >= 0 && bx < kPresenceSide && by >= 0 && by < kPresenceSide; }

// Keeps the nearest candidate: below the best so far, which starts at the
// range (and kFarAway); the first one found wins a tie.
struct Nearest {
  explicit Nearest(int range) : limit(std::min(range, kFarAway)) {}
  uint16_t oid = kNoUnit;
  int limit;
  void Consider(uint16_t id, int x, int y, uint8_t mask) {
    const Unit* t = UnitAt(id);
    if (!t || (t->NMask & mask)) return;
    int d = t->CellDistance(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
    if (d < limit) {
      oid = id;
      limit = d;
    }
  }
};

uint16_t ScanBlock(int bx, int by, int x, int y, int range, uint8_t mask) {
  uint16_t found = ScanBlockGround(bx, by, x, y, range, mask);
  return found != kNoUnit ? found : ScanBlockAir(bx, by, x, y, range, mask);
}

}  // namespace

uint16_t ScanBlockGround(int bx, int by, int x, int y, int range, uint8_t mask) {
  if (!BlockOnGrid(bx, by)) return kNoUnit;
  Nearest best(range);
  for (int cx = 0; cx < 4; cx++)
    for (int cy = 0; cy < 4; cy++) best.Consider(UnitMap[(by * 4 + cy) * kMapSide + bx * 4 + cx], x, y, mask);
  return best.oid;
}

uint16_t ScanBlockAir(int bx, int by, int x, int y, int range, uint8_t mask) {
  if (!BlockOnGrid(bx, by)) return kNoUnit;
  const FlyCell& cell = FlyGrid[by * kFlyGridSide + bx];
  if (cell.Count == 0) return kNoUnit;
  Nearest best(range);
  for (uint32_t listed = cell.Others(kNoUnit); listed != 0; listed &= listed - 1)
    best.Consider(cell.Units[std::countr_zero(listed)], x, y, mask);
  return best.oid;
}

void SearchVictim(Unit& u) {
  if (u.Fleeing) return;
  const MonsterType* type = u.Type();
  if (!type) return;
  // The range's low byte read as signed; past 127 it would be negative, and
  // the probes' row must stay within the 64 rows of ModTable.
  int range = std::clamp<int>(static_cast<int8_t>(type->Range & 0xFF), 0, 127);
  if (!u.capBuilding && range < kMinSearch) range = kMinSearch;

  // Nothing changes the map between the scans of one search: a block
  // scanned already found nothing and would find nothing again. The own
  // block and the first few probes are remembered (the probes of a short
  // range draw the same blocks often).
  constexpr int kRemembered = 8;
  int scanned[kRemembered];
  int nScanned = 0;
  auto scan = [&](int px, int py) {
    const int block = py * kPresenceSide + px;
    for (int j = 0; j < nScanned; j++)
      if (scanned[j] == block) return kNoUnit;
    if (nScanned < kRemembered) scanned[nScanned++] = block;
    return ScanBlock(px, py, u.x, u.y, range, u.NMask);
  };

  const int bx = u.x / 4, by = u.y / 4;
  if (BlockOnGrid(bx, by) && Foreign(bx, by, u.NMask)) {
    uint16_t found = scan(bx, by);
    if (found != kNoUnit) {
      AttackObj(u, found, PrioSearch);
      return;
    }
  }
  // Random blocks up to range / 4 blocks away on each side.
  const int row = 2 * (range / 4), off = range / 4;
  for (int i = 0; i < u.SearchTries; i++) {
    int g1 = GetRandom();
    int g2 = GetRandom();
    int px = bx + ModTable[row][g1 & 255] - off, py = by + ModTable[row][g2 & 255] - off;
    if (px < 1 || px > 63 || py < 1 || py > 63 || !Foreign(px, py, u.NMask)) continue;
    uint16_t found = scan(px, py);
    if (found != kNoUnit) {
      AttackObj(u, found, PrioSearch);
      return;
    }
  }
}

void (*DamageProbe)(const Unit& v, int basic, int piercing, Attacker attacker) = nullptr;

void MakeDamage(Unit& v, int basic, int piercing, Attacker attacker) {
  if (DamageProbe) DamageProbe(v, basic, piercing, attacker);
  // A passenger is off the map: a shot or blow still aimed at it misses.
  if (v.Aboard) return;
  const bool struck = attacker.oid != kNoUnit;
  // The striker as it stands now: null once its slot is free or holds
  // another unit, whom nobody must be sent against.
  Unit* a = struck ? LiveUnit(attacker.oid, attacker.serial) : nullptr;
  if (a && !v.NeedNoHelp) AlertAllies(v, a->OID);

  const MonsterType* type = v.Type();
  const int64_t armour = type ? type->Armour : 0;
  const int64_t rest = basic > armour ? basic - armour : 0;
  const int64_t loss = rest - ((rest * (GameTickNo & 7)) >> 5) + piercing;

  Nation* n = v.Owner < NumNations ? &Nations[v.Owner] : nullptr;
  if (n && n->CityLink && a) n->CityLink->CityAddEnemy(a->OID);
  if (n && n->AlarmTimer == 0) {
    n->AlarmTimer = kAlarmPeriod;
    if (v.NNum == LocalNation && loss > 0) PlayOrderSoundOnScreen(v.x, v.y, static_cast<int16_t>(n->AlarmSound));
  }
  if (loss <= 0) return;

  if (v.Life > loss) {
    v.Life = static_cast<uint16_t>(v.Life - loss);
    // A dying unit takes no new target: its order would outlive it.
    if (a && a != &v && !v.Fleeing && !v.NoAnswer && !v.Dead) AttackObj(v, a->OID, PrioCounter);
    return;
  }
  const MonsterType* by = a ? a->Type() : nullptr;
  v.Burning = struck ? by && (by->FireFlags & MonsterType::FF_LETTER_F) : true;
  v.Life = 0;
}

void AlertAllies(Unit& v, uint16_t attackerOID) {
  if (v.Fleeing) return;
  const int x0 = std::max(v.x - kHelpSquare, 1), x1 = std::min(v.x + kHelpSquare, msx - 1);
  const int y0 = std::max(v.y - kHelpSquare, 1), y1 = std::min(v.y + kHelpSquare, msy - 1);
  if (x0 > x1 || y0 > y1) return;
  // The square is called column by column; most of its cells are empty, so
  // the taken ones of each row are found first, sixteen at a time. An
  // attack request places nobody on the map, so they stay what is found.
  static_assert(2 * kHelpSquare + 1 <= 16);
  uint16_t taken[16] = {};  // per column of the square, bit y - y0 of each taken cell
  const uint32_t columns = (1u << (x1 - x0 + 1)) - 1;
  for (int y = y0; y <= y1; y++)
    for (uint32_t row = TakenCells(&UnitMap[y * kMapSide + x0]) & columns; row != 0; row &= row - 1)
      taken[std::countr_zero(row)] |= static_cast<uint16_t>(1u << (y - y0));
  for (int i = 0; i <= x1 - x0; i++)
    for (uint32_t column = taken[i]; column != 0; column &= column - 1) {
      Unit* w = UnitAt(UnitMap[(y0 + std::countr_zero(column)) * kMapSide + x0 + i]);
      // A unit whose order outranks a call for help refuses it: tested
      // before the flag, which lies in another line of the record.
      if (w && (w->NMask & v.NMask) && w->OrderPrio <= PrioHelp && !w->NoAnswer) AttackObj(*w, attackerOID, PrioHelp);
    }
}
