#include "saves/save_checks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include <strings.h>

#include "airsea/flyers.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "descriptions/weapon_file.h"
#include "engine/random.h"
#include "units/antibug.h"
#include "units/graphics.h"
#include "units/rally.h"
#include "units/seawork.h"

namespace savefile {

// ---- The checks of an image that need nothing but the image ----

namespace {

bool OnMapCell(const MapImage& m, int x, int y) { return x >= 1 && x <= m.w && y >= 1 && y <= m.h; }
bool UnitRef(uint16_t oid) { return oid == kNoUnit || oid < kMaxUnits; }
bool Within(int32_t v, int32_t bound) { return v >= -bound && v <= bound; }
// A shot's position in 1/32768 cell, and a spell's radius, front, limit and
// timer: far beyond anything play reaches, well inside the arithmetic.
constexpr int32_t kMaxShotPos = 1 << 30, kMaxSpellReach = 1 << 20;

// A squad's numbers as its steps leave them, which they also compute with
// safely. The box holds the blocks its members stand on (the 64-block grid);
// the target square, drawn from the box or chosen on the grid, lies within a
// grid's width of it, and so does the goal; the last move is the step
// between two such squares. The spare words are read by nothing and stay as
// they stand.
constexpr int32_t kSquadBlocks = 64;
struct SquadRange {
  int32_t lo, hi;
};
constexpr SquadRange kAnyValue = {INT32_MIN, INT32_MAX};
constexpr SquadRange kGridBlock = {-kSquadBlocks, 2 * kSquadBlocks}, kBoxBlock = {0, kSquadBlocks - 1},
                     kSide = {0, kSquadBlocks}, kMove = {-2 * kSquadBlocks, 2 * kSquadBlocks},
                     kMembers = {0, kCrowdMembersMax};
// Bytes 14..105 as CrowdMiddle lists them.
constexpr SquadRange kSquadRanges[kCrowdMiddleInts] = {
    kMove,      kMove,     {0, 2 * (2 * kSquadBlocks) * (2 * kSquadBlocks)},     // last move x, y, its length
    kGridBlock, kGridBlock, kSide, kSide, kGridBlock, kGridBlock,                  // target square
    kBoxBlock,  kBoxBlock,  kSide, kSide, kBoxBlock,  kBoxBlock,                   // member box
    kAnyValue,  kAnyValue,                                                          // spare
    kGridBlock, kGridBlock,                                                         // goal
    kMembers,   kMembers,   {0, 2}, kAnyValue,                                      // idle, total, mode, spare
};

bool SquadSound(const CrowdImage& c) {
  if (c.nation >= NumNations) return false;
  for (int i = 0; i < kCrowdMiddleInts; i++)
    if (c.middle[i] < kSquadRanges[i].lo || c.middle[i] > kSquadRanges[i].hi) return false;
  return true;
}

}  // namespace

SaveSection CheckImage(const SaveImage& s, SlotIndex& bySlot) {
  const MapImage& m = s.map;
  if (!OnMapCell(m, s.header.viewX, s.header.viewY)) return SaveSection::Header;
  // A cell that holds a corpse holds a unit's slot and is on the map.
  const SparseCells& corpses = m.corpses;
  int listedOff = 0;
  for (size_t k = 0; k < corpses.at.size(); k++) {
    const int i = corpses.at[k], c = corpses.value[k];
    const bool on = OnMapCell(m, i % kMapSide, i / kMapSide);
    if (c != kNoUnit && (c >= kMaxUnits || !on)) return SaveSection::Map;
    if (!on) listedOff++;
  }
  // The cells not listed hold the default: if that is a corpse, none of
  // them may lie off the map (the listed cells are each listed once).
  const bool unlisted = corpses.at.size() < static_cast<size_t>(kMapCells);
  if (corpses.def != kNoUnit && unlisted && (corpses.def >= kMaxUnits || listedOff < kMapCells - m.w * m.h))
    return SaveSection::Map;

  for (int i = 0; i < NumNations; i++) {
    const NationImage& n = s.nations[i];
    // The file is opened again: only a bare ".nds" name of this directory.
    const size_t len = strnlen(n.file, sizeof n.file);
    if (len == sizeof n.file || !IsBareFileName(n.file) || len < 5 || strcasecmp(n.file + len - 4, ".nds") != 0)
      return SaveSection::Nations;
    if (n.number != i) return SaveSection::Nations;
    for (const CrowdImage& c : n.city.squads) {
      if (!std::all_of(c.members.begin(), c.members.end(), UnitRef)) return SaveSection::Nations;
      if (!std::all_of(std::begin(c.enemies), std::end(c.enemies), UnitRef)) return SaveSection::Nations;
      if (!SquadSound(c)) return SaveSection::Nations;
    }
    if (!std::all_of(std::begin(n.city.enemies), std::end(n.city.enemies), UnitRef)) return SaveSection::Nations;
  }

  bySlot.assign(kMaxUnits, -1);
  if (s.maxObj > kMaxUnits) return SaveSection::Objects;
  size_t orders = 0;
  int last = -1;
  for (size_t k = 0; k < s.units.size(); k++) {
    const Unit& u = s.units[k].u;
    // Slot order, each slot once.
    if (u.OID <= last || u.OID >= s.maxObj) return SaveSection::Objects;
    last = u.OID;
    bySlot[u.OID] = static_cast<int32_t>(k);
    if (u.NNum >= NumNations || u.Layer > 2 || !OnMapCell(m, u.x, u.y)) return SaveSection::Objects;
    if (u.GroupLink != kNoGroup && u.GroupLink >= kSelSetCount) return SaveSection::Objects;
    if (u.NCargo && !u.IsTransport) return SaveSection::Objects;
    orders += s.units[k].orders.size();
  }
  if (orders > kOrderPoolSize) return SaveSection::Objects;
  // A passenger rides in one transport, which is not itself.
  std::vector<uint8_t> carried(kMaxUnits);
  for (const UnitImage& e : s.units)
    for (int k = 0; k < e.u.NCargo; k++) {
      const uint16_t p = e.u.Cargo[k];
      if (p >= kMaxUnits || bySlot[p] < 0 || p == e.u.OID || carried[p]) return SaveSection::Objects;
      carried[p] = 1;
    }

  for (const SelImage& e : s.sets)
    if (!std::all_of(e.units.begin(), e.units.end(), UnitRef)) return SaveSection::Selections;
  for (const SelImage& e : s.selections)
    if (!std::all_of(e.units.begin(), e.units.end(), UnitRef)) return SaveSection::Selections;

  if (s.maxObjAgain != s.maxObj) return SaveSection::Resources;

  for (const Shot& sh : s.shots) {
    if (sh.ShotWeapon < 0 || sh.ShotWeapon >= NWeapons) return SaveSection::Shots;
    // The step rounds the position to a cell with an addition.
    if (!Within(sh.PosX, kMaxShotPos) || !Within(sh.PosY, kMaxShotPos)) return SaveSection::Shots;
  }
  for (int i = 0; i < kSpellSlots; i++) {
    if (!s.spellActive[i]) continue;
    const SpellEffect& e = s.spells[i];
    if (!OnMapCell(m, e.CenterX >> 7, e.CenterY >> 7)) return SaveSection::Spells;
    // The steps grow these and strike as many points as they say.
    for (int32_t v : {e.Radius, e.Limit, e.Timer, e.Front})
      if (!Within(v, kMaxSpellReach)) return SaveSection::Spells;
  }

  if (s.localNation >= NumNations || s.randIndex >= kRandTableSize || s.nTracked > kTrackedShots)
    return SaveSection::Tail;
  for (const TrackedShot& t : s.tracked)
    if (t.Slot != kFreeEntry && t.Slot >= kShotSlots) return SaveSection::Tail;
  return SaveSection::None;
}

// ---- The checks against the nation files the save names ----

namespace {

// The consistency checks' registry as it stands.
struct GuardRegistry {
  GuardArea areas[kGuardAreas];
  int32_t count = 0;

  static GuardRegistry Now() {
    GuardRegistry g;
    g.count = std::clamp(GuardCount, 0, kGuardAreas);
    std::copy(GuardAreas, GuardAreas + g.count, g.areas);
    return g;
  }
  void Set() const {
    std::copy(areas, areas + count, GuardAreas);
    GuardCount = count;
  }
};

}  // namespace

Stand StandOf(const UnitImage& e, const TypeFacts& t) {
  const Unit& u = e.u;
  const Order* running = e.orders.empty() ? nullptr : &e.orders.front();
  // A corpse, a passenger, a tanker loading inside its platform.
  if (u.Dead || u.Aboard || InsidePlatform(u, running)) return Stand::Nowhere;
  // An aircraft, or a ground unit lifted into the air.
  if (u.Layer == 2) return Stand::Air;
  // A sea building holds its square like any building.
  if (t.kindFlags & MonsterType::KF_BUILDING)
    return PadOpen(u, e.orders.data(), static_cast<int>(e.orders.size())) ? Stand::OpenPad : Stand::Footprint;
  if (t.moveFlags & MonsterType::MF_ONWATER) return Stand::Water;
  return Stand::Ground;
}

// Reads each nation file into a nation of its own and checks the units
// against its types: their indexes and animations, an aircraft's layer and
// block, every cell a unit takes on the map held by one unit only. The
// game's coefficients and registry stay as they were.
SaveSection CheckNationFiles(const SaveImage& s, NationFacts (&facts)[NumNations], ReadNations& read) {
  const SharedCoefficients gameCoefficients = SharedCoefficients::Now();
  const GuardRegistry gameGuards = GuardRegistry::Now();
  ResetSharedCoefficients();
  ClearGuards();
  StartNationReads();
  bool sound = true;
  for (int i = 0; i < NumNations; i++) {
    const NationImage& e = s.nations[i];
    ReadNation(e.file, e.mask, e.number, i, read);
    const Nation& n = read.Of(i);
    sound = sound && n.NMon == e.nmon && n.UpgradeCount == e.upgradeCount;
    for (int k = 0; sound && k < n.NMon; k++) {
      const MonsterType* t = n.Mon[k];
      TypeFacts f;
      if (t) f = {t->MoveFlags, t->KindFlags, t->MainWeapon};
      facts[i].types.push_back(f);
    }
    for (const UnitImage& u : s.units)
      if (sound && u.u.NNum == i && u.u.CurAnim != kNoAnim)
        sound = u.u.CurAnim >= 0 && ValidDirEntry(n, static_cast<uint32_t>(u.u.CurAnim));
  }
  read.coefficients = SharedCoefficients::Now();
  gameCoefficients.Set();
  gameGuards.Set();
  if (!sound) return SaveSection::NationFiles;

  // Each cell a unit takes is taken once; an open pad's own cells are the
  // teleport's only where nothing else stands, so one other unit may stand
  // on each, and no two pads share one.
  std::vector<uint8_t> taken(kMapCells), pads(kMapCells);
  std::vector<uint8_t> flyers(kFlyGridSide * kFlyGridSide);
  for (const UnitImage& e : s.units) {
    const Unit& u = e.u;
    const NationFacts& nf = facts[u.NNum];
    if (u.NIndex >= nf.types.size()) return SaveSection::Objects;
    const TypeFacts& t = nf.types[u.NIndex];
    // Every unit of an [AIR] type flies; others only while lifted.
    if ((t.moveFlags & MonsterType::MF_AIR) && u.Layer != 2) return SaveSection::Objects;
    const Stand stand = StandOf(e, t);
    if (stand == Stand::Nowhere) continue;
    if (stand == Stand::Air) {
      const int64_t bx = FlyBlock(u.FineX), by = FlyBlock(u.FineY);
      if (bx < 0 || bx >= kFlyGridSide || by < 0 || by >= kFlyGridSide) return SaveSection::Objects;
      if (++flyers[by * kFlyGridSide + bx] > kFlyCellRoom) return SaveSection::Objects;
      continue;
    }
    const int side = stand == Stand::Footprint || stand == Stand::OpenPad ? u.SizeX : 1;
    if (side < 1 || !OnMapCell(s.map, u.x + side - 1, u.y + side - 1)) return SaveSection::Objects;
    for (int y = u.y; y < u.y + side; y++)
      for (int x = u.x; x < u.x + side; x++) {
        const bool pad = stand == Stand::OpenPad && OnOwnPad(u, x, y);
        if ((pad ? pads : taken)[y * kMapSide + x]++) return SaveSection::Objects;
      }
  }
  return SaveSection::None;
}

}  // namespace savefile
