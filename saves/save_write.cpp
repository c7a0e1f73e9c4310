/*
 * Saves the running game in two stages. CaptureGame first copies the global state into a
 * SaveImage, calling CaptureCity for each nation's city; TransferSave then turns that image into
 * bytes through a Writer, whose ok flag decides whether the result counts. SaveBytes joins these
 * stages in memory, and SaveGame adds the file and the messages to the player. The capture does
 * not alter the game, and it cuts stored counts to the real size of their containers before using
 * them.
 */
#include "saves/loadsave.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "airsea/missiles.h"
#include "airsea/shots.h"
#include "airsea/spells.h"
#include "ai/city.h"
#include "commands/selection.h"
#include "commands/session.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "engine/files.h"
#include "engine/random.h"
#include "engine/this_machine.h"
#include "map/layers.h"
#include "platform/platform.h"
#include "saves/save_image.h"
#include "saves/save_sections.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/orders.h"
#include "units/unit.h"

using namespace savefile;

// ---- The present game into an image ----

namespace {

void CaptureCity(City& city, CityImage& c) {
  const auto area = CityArea(city);
  // CityArea yields pointers to the city's own fields, so their order alone decides which value
  // lands in which place of the image.
  for (int k = 0; k < 8; k++) c.area[k] = *area[k];
  c.const32 = static_cast<uint16_t>(city.Const32);
  // Only the two lowest bits are kept: 0x0D is stored as 1.
  c.flagsA = city.FlagsA & 3;
  for (int k = 0; k < kSquadsSaved; k++) {
    Crowd& q = SquadOf(city, k);
    CrowdImage& e = c.squads[k];
    std::copy(std::begin(q.Spare4), std::end(q.Spare4), e.spare);
    e.nation = q.Nation;
    // The smaller of the count and the vector's size is taken, so a count that runs ahead of the
    // list can't read past its end.
    e.members.assign(q.Members.begin(), q.Members.begin() + std::min<size_t>(q.MemberCount, q.Members.size()));
    const auto middle = CrowdMiddle(q);
    for (int i = 0; i < kCrowdMiddleInts; i++) e.middle[i] = *middle[i];
    std::copy(std::begin(q.Enemies), std::end(q.Enemies), e.enemies);
  }
  std::copy(std::begin(city.Enemies), std::end(city.Enemies), c.enemies);
}

void CaptureGame(const char* name, int32_t key, SaveImage& s) {
  s.header.key = key;
  s.header.players = static_cast<uint16_t>(NPlayers);
  // A longer name is cut to kSaveNameSize - 1 characters, which leaves room for a closing zero.
  s.header.name.assign(name, strnlen(name, kSaveNameSize - 1));
  s.header.viewX = mapx;
  s.header.viewY = mapy;

  MapImage& m = s.map;
  m.w = msx;
  m.h = msy;
  m.tiles.resize(static_cast<size_t>(msx) * msy);
  // Rows lie kMapSide cells apart in TileMap but close together in the image. With msy at 96, row
  // 2 is read from 2 * kMapSide and written at 192.
  for (int r = 0; r < msx; r++) std::memcpy(&m.tiles[static_cast<size_t>(r) * msy], &TileMap[r * kMapSide], msy);
  m.corpses.whole = CorpseMap;
  m.corpses.def = kNoUnit;

  for (int i = 0; i < NumNations; i++) {
    const Nation& n = Nations[i];
    NationImage& e = s.nations[i];
    std::memcpy(e.file, n.FileName, sizeof e.file);
    // The copy takes the whole field, so the last byte is forced to zero to end the string
    // whatever it held.
    e.file[sizeof e.file - 1] = 0;
    e.mask = n.NatMask;
    e.number = n.NatNum;
    e.nmon = std::clamp(n.NMon, 0, MaxTypes);
    e.types.resize(static_cast<size_t>(e.nmon));
    for (int k = 0; k < e.nmon; k++) {
      const MonsterType* t = n.Mon[k];
      // An empty type slot keeps its default entry instead of being dropped, so index k means the
      // same type in the image as in the nation.
      if (!t) continue;
      e.types[k] = {static_cast<uint8_t>(t->UnitFlags >> 4), t->Armour, t->PiercingDamage, t->BasicDamage, t->Life,
                    t->Range};
    }
    CaptureCity(Cities[i], e.city);
    e.units = n.NUnits;
    e.farms = n.NFarms;
    e.upgradeCount = std::clamp(n.UpgradeCount, 0, MaxUpgrades);
    e.upgrades.resize(static_cast<size_t>(e.upgradeCount));
    for (int k = 0; k < e.upgradeCount; k++)
      if (const Upgrade* u = n.UpgradeList[k]) e.upgrades[k] = {static_cast<uint8_t>(u->Flags & 1), u->Progress};
    e.tax = n.TaxStock;
    e.aiLevel = n.AiLevel;
    std::copy(std::begin(n.MagicControl), std::end(n.MagicControl), e.magic);
  }

  s.maxObj = MaxObj;
  for (int i = 0; i < MaxObj && i < kMaxUnits; i++) {
    const Unit* u = UnitTable[i];
    if (!u) continue;
    UnitImage& e = s.units.emplace_back();
    e.u = *u;
    // Follows the unit's orders by their next links; an index of kOrderPoolSize or more ends the
    // chain. The limit on the list's length stops the walk even if the links form a ring.
    for (uint16_t o = u->LocalOrder; o < kOrderPoolSize && e.orders.size() < kOrderPoolSize; o = OrderAt(o).next)
      e.orders.push_back(OrderAt(o));
  }

  for (int i = 0; i < kSelSetCount; i++) {
    const SelectionSet& set = SelSets[i];
    SelImage& e = s.sets[i];
    e.flags = set.Flags;
    // The least of the three sizes keeps units and serials equally long, so entry i of one still
    // belongs to entry i of the other.
    const size_t n = std::min<size_t>({set.Count, set.Units.size(), set.Serials.size()});
    e.units.assign(set.Units.begin(), set.Units.begin() + static_cast<std::ptrdiff_t>(n));
    e.serials.assign(set.Serials.begin(), set.Serials.begin() + static_cast<std::ptrdiff_t>(n));
  }
  for (int i = 0; i < kSelNations; i++) {
    SelImage& e = s.selections[i];
    const size_t n = std::min<size_t>({SelCount[i], SelUnits[i].size(), SelSerials[i].size()});
    e.units.assign(SelUnits[i].begin(), SelUnits[i].begin() + static_cast<std::ptrdiff_t>(n));
    e.serials.assign(SelSerials[i].begin(), SelSerials[i].begin() + static_cast<std::ptrdiff_t>(n));
  }

  std::memcpy(s.stock, ResStock, sizeof s.stock);
  std::memcpy(s.bonus, ResBonus, sizeof s.bonus);
  s.maxObjAgain = MaxObj;
  s.kindCount = KindCount;
  // Used shots are packed without gaps, so shotUsed is needed to tell which slots they came from.
  // Spells below are stored for every slot, active or not.
  ForEachUsedSlot(ShotUsed, kShotSlots, [&](int i) {
    s.shotUsed[i] = 1;
    s.shots.push_back(Shots[i]);
  });
  for (int i = 0; i < kSpellSlots; i++) {
    s.spellActive[i] = SpellEffects[i].Active ? 1 : 0;
    s.spells[i] = SpellEffects[i];
  }
  s.localNation = static_cast<uint8_t>(LocalNation);
  s.randIndex = RandIndex;
  std::copy(TrackedShots, TrackedShots + kTrackedShots, s.tracked);
  s.nTracked = NTrackedShots;
}

}  // namespace

// ---- Field kinds ----

void WriteKey(std::vector<uint8_t>& out, const char* keyword) {
  char key[kKeyBytes] = {};
  // strncpy fills a short keyword up with zeros and cuts a long one. One of exactly kKeyBytes
  // characters has no closing zero, so a key must be read by its fixed width.
  std::strncpy(key, keyword, kKeyBytes);
  out.insert(out.end(), key, key + kKeyBytes);
}

void WriteKeyNum(std::vector<uint8_t>& out, const char* keyword, int number) {
  char text[64] = {};
  std::snprintf(text, sizeof text, "%s %d", keyword, number);
  WriteKey(out, text);
}

bool WriteSparseGrid(std::vector<uint8_t>& out, uint16_t def, const uint16_t* grid, int cells) {
  return le::PutSparse(out, def, grid, cells);
}

// ---- Saving ----

namespace {

void SaveFailMsg(const char* text) {
  plat::MessageBox(text, "Saving failed...", plat::MB_OK | plat::MB_ICONWARNING);
}

}  // namespace

bool SaveBytes(const char* name, int32_t key, std::vector<uint8_t>& out) {
  // Value-initialised, which the capture counts on: it marks used shots with 1 and never writes
  // the unused slots.
  auto s = std::make_unique<SaveImage>();
  CaptureGame(name ? name : "", key, *s);
  out.clear();
  Writer w(out);
  TransferSave(w, *s);
  return w.ok;
}

bool SaveGame(const char* file, const char* name, int32_t key) {
  // Kept from save to save: a save is some hundred kilobytes, built by
  // appending.
  static std::vector<uint8_t> bytes;
  // One of an unusually large game is not held on to.
  constexpr size_t kKeptBytes = 4u << 20;
  // Clearing a vector keeps its memory, so swapping with an empty one is what releases it. A
  // buffer of 5 MB goes here, at the start of the next save, while one of 3 MB is used again.
  if (bytes.capacity() > kKeptBytes) std::vector<uint8_t>().swap(bytes);
  if (!SaveBytes(name, key, bytes)) {
    SaveFailMsg("The game holds more than a save file can store.");
    return false;
  }
  // The old save stays whole until the new one is complete.
  if (!plat::WriteFileReplacing(file, bytes.data(), bytes.size())) {
    SaveFailMsg("Can't write save file.");
    return false;
  }
  // SaveName stays the player's: an autosave must not become the default
  // name of the next save, which would then go into the autosave's file.
  return true;
}
