// The unit type record: a made record is zeroed, the defaults of a freshly
// declared type, and the ".gmc" collection block decoded from its bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "descriptions/monster_type.h"

namespace {

using Fields = std::vector<std::pair<std::string, int64_t>>;

// Every field of the record by name, arrays element by element.
Fields AllFields(const MonsterType& t) {
  // Values are widened to int64_t so that the empty marks stay apart: a weapon of -1 reads as -1,
  // a sound of 0xFFFF as 65535. Name, Upgrades and Buttons give only their lengths, so a test that
  // cares for their contents compares them itself.
  Fields f = {
      {"Name.size", static_cast<int64_t>(t.Name.size())},
      {"UnitFlags", t.UnitFlags},
      {"MoveFlags", t.MoveFlags},
      {"FireFlags", t.FireFlags},
      {"SpecialFlags", t.SpecialFlags},
      {"MenuFlags", t.MenuFlags},
      {"MagActor", t.MagActor},
      {"MagActor2", t.MagActor2},
      {"UfoType", t.UfoType},
      {"MaxMagic", t.MaxMagic},
      {"Kind", t.Kind},
      {"MaxAutoAmount", t.MaxAutoAmount},
      {"Reserved1", t.Reserved1},
      {"Reserved2", t.Reserved2},
      {"LifeShotLost", t.LifeShotLost},
      {"Price", t.Price},
      {"DelayTime", t.DelayTime},
      {"WeaponCenterX", t.WeaponCenterX},
      {"WeaponCenterY", t.WeaponCenterY},
      {"ShotSpeed", t.ShotSpeed},
      {"ShotReload", t.ShotReload},
      {"Vision", t.Vision},
      {"SearchTries", t.SearchTries},
      {"LightMode", t.LightMode},
      {"LightRange", t.LightRange},
      {"DangerZone", t.DangerZone},
      {"NUpgrades", t.NUpgrades},
      {"Upgrades.size", static_cast<int64_t>(t.Upgrades.size())},
      {"NButtons", t.NButtons},
      {"Buttons.size", static_cast<int64_t>(t.Buttons.size())},
      {"NMoreWeapons", t.NMoreWeapons},
      {"BuildTime", t.BuildTime},
      {"HitSound", t.HitSound},
      {"ClickSound", t.ClickSound},
      {"OrderSound", t.OrderSound},
      {"DeathSound", t.DeathSound},
      {"BornSound", t.BornSound},
      {"AttackSound", t.AttackSound},
      {"TreeSound", t.TreeSound},
      {"GoldSound", t.GoldSound},
      {"UnitLockType", t.UnitLockType},
      {"UnitLockLimit", t.UnitLockLimit},
      {"SizeX", t.SizeX},
      {"SizeY", t.SizeY},
      {"MainWeapon", t.MainWeapon},
      {"BuildFlags", t.BuildFlags},
      {"KindFlags", t.KindFlags},
      {"NAnims", t.NAnims},
      {"Anims", t.Anims},
      {"Life", t.Life},
      {"Armour", t.Armour},
      {"PiercingDamage", t.PiercingDamage},
      {"BasicDamage", t.BasicDamage},
      {"Range", t.Range},
  };
  // Appends one entry per element under a name such as "CostKind[2]"; IsBlockField and the weapon
  // check of the zeroing test match on that text up to the bracket.
  auto each = [&](const char* name, int n, auto get) {
    for (int i = 0; i < n; i++) f.push_back({std::string(name) + "[" + std::to_string(i) + "]", get(i)});
  };
  each("Useful", 4, [&](int i) { return int64_t{t.Useful[i]}; });
  each("Useful2", 4, [&](int i) { return int64_t{t.Useful2[i]}; });
  each("WeaponCenter8X", 8, [&](int i) { return int64_t{t.WeaponCenter8X[i]}; });
  each("WeaponCenter8Y", 8, [&](int i) { return int64_t{t.WeaponCenter8Y[i]}; });
  each("MoreWeapons", 12, [&](int i) { return int64_t{t.MoreWeapons[i]}; });
  each("SpellSlot", 12, [&](int i) { return int64_t{t.SpellSlot[i]}; });
  each("CostKind", 4, [&](int i) { return int64_t{t.CostKind[i]}; });
  each("CostAmount", 4, [&](int i) { return int64_t{t.CostAmount[i]}; });
  return f;
}

// True for the fields that DecodeCollectionBlock writes. A new field of the block has to be added
// here, or the last test will expect it to keep its old value.
bool IsBlockField(const std::string& name) {
  for (const char* b : {"SizeX", "SizeY", "MainWeapon", "BuildFlags", "KindFlags", "NAnims", "Anims", "Life",
                        "Armour", "PiercingDamage", "BasicDamage", "Range"})
    if (name == b) return true;
  return name.rfind("CostKind[", 0) == 0 || name.rfind("CostAmount[", 0) == 0;
}

// A ".gmc" type record whose bytes are all different: byte k holds k + 1.
std::vector<uint8_t> DistinctRecord(size_t size = CollectionBlockSize) {
  std::vector<uint8_t> r(size);
  // The values stay distinct and non-zero up to 255 bytes; at k = 255 the cast wraps to 0. The
  // tests ask for 82 and 120, whose last bytes hold 0x52 and 0x78.
  for (size_t k = 0; k < size; k++) r[k] = static_cast<uint8_t>(k + 1);
  return r;
}

// A record with a non-zero value in every field.
MonsterType Scribbled() {
  MonsterType t;
  auto rec = DistinctRecord();
  // The block fields come from the decoder first; the assignments below then fill what it does not
  // write.
  DecodeCollectionBlock(t, rec.data(), CollectionBlockSize);
  // Decoding leaves -1 here whatever the bytes say, so a real number must be set afterwards for
  // the tests to notice whether a call keeps or resets it.
  t.MainWeapon = 5;
  t.Name = "Old Name";
  // With all bits set, a mask shows in the result: the defaults must bring UnitFlags from 0xFF to
  // 0x03.
  t.UnitFlags = t.MoveFlags = t.FireFlags = t.SpecialFlags = t.MenuFlags = 0xFF;
  t.MagActor = 101, t.MagActor2 = 102, t.UfoType = 103, t.MaxMagic = 104, t.Kind = 7, t.MaxAutoAmount = 105;
  for (int i = 0; i < 4; i++) t.Useful[i] = static_cast<uint16_t>(110 + i), t.Useful2[i] = static_cast<uint16_t>(120 + i);
  t.Reserved1 = 131, t.Reserved2 = 132, t.LifeShotLost = 133, t.Price = -134, t.DelayTime = 135;
  t.WeaponCenterX = -136, t.WeaponCenterY = 137, t.ShotSpeed = 138, t.ShotReload = 139, t.Vision = 140;
  t.SearchTries = 141, t.LightMode = 142, t.LightRange = 143, t.DangerZone = 144;
  t.NUpgrades = 2, t.Upgrades = {7, 9};
  for (int f = 0; f < 8; f++) t.WeaponCenter8X[f] = static_cast<int8_t>(-1 - f), t.WeaponCenter8Y[f] = static_cast<int8_t>(1 + f);
  t.NButtons = 3, t.Buttons = {1, 2, 3}, t.NMoreWeapons = 4, t.BuildTime = 145;
  for (int i = 0; i < 12; i++) t.MoreWeapons[i] = static_cast<int16_t>(i), t.SpellSlot[i] = static_cast<uint8_t>(i);
  t.HitSound = 151, t.ClickSound = 152, t.OrderSound = 153, t.DeathSound = 154, t.BornSound = 155;
  t.AttackSound = 156, t.TreeSound = 157, t.GoldSound = 158, t.UnitLockType = 159, t.UnitLockLimit = 160;
  return t;
}

TEST(MonsterTypeTest, AMadeRecordIsZeroedWithNoWeapons) {
  // Default-initialised, on the heap as a loader makes it, and on the stack.
  std::unique_ptr<MonsterType> heap(new MonsterType);
  // Neither object is made with parentheses or braces, so the language zeroes nothing by itself:
  // the values must come from the type's own initialisers.
  MonsterType local;
  for (const MonsterType* r : {heap.get(), &local}) {
    for (const auto& [name, value] : AllFields(*r)) {
      // Weapon 0 is a real index into the weapon names, so an empty slot has to be -1 and not 0;
      // this covers the main weapon and the twelve additional ones.
      bool weapon = name == "MainWeapon" || name.rfind("MoreWeapons[", 0) == 0;
      EXPECT_EQ(value, weapon ? MonsterType::NoWeapon : 0) << name;
    }
  }
}

// Compares a snapshot taken before SetTypeDefaults with one taken after, so a field that the call
// changes without being listed fails as surely as a listed one with a wrong value.
TEST(MonsterTypeTest, DefaultsOfABareTypeTable) {
  MonsterType t = Scribbled();
  Fields before = AllFields(t);
  std::map<std::string, int64_t> old(before.begin(), before.end());
  SetTypeDefaults(t);

  // What the defaults set; every other field must be left as it was.
  std::map<std::string, int64_t> want = {
      {"UnitFlags", old["UnitFlags"] & 0x03},  // bits 0 and 1 belong to the declaring line
      {"MoveFlags", 0x02},                     // a fighting type
      {"FireFlags", 0},
      {"SpecialFlags", 0},
      {"MenuFlags", 0},
      {"BuildFlags", (old["BuildFlags"] & 0x7F) | 0x02},  // animations loop, cannot build
      {"MagActor", 0},
      {"MagActor2", 0},
      {"MaxMagic", 0},
      {"MaxAutoAmount", 2048},
      {"Reserved1", 0},
      {"Reserved2", 0},
      {"LifeShotLost", 0},
      {"DelayTime", 8},
      {"WeaponCenterX", 0},
      {"WeaponCenterY", 0},
      {"ShotSpeed", 64},
      {"ShotReload", 16},
      {"Vision", 10},
      {"SearchTries", 3},
      {"LightMode", 1},
      {"LightRange", 3},
      {"DangerZone", 0},
      {"NButtons", 0},
      {"NMoreWeapons", 0},
      {"HitSound", 0xFFFF},
      {"ClickSound", 0xFFFF},
      {"OrderSound", 0xFFFF},
      {"DeathSound", 0xFFFF},
      {"BornSound", 0xFFFF},
      {"AttackSound", 0xFFFF},
      {"TreeSound", 0xFFFF},
      {"GoldSound", 0xFFFF},
      {"UnitLockType", 0xFFFF},
      {"UnitLockLimit", 0},
  };
  for (int i = 0; i < 4; i++) want["Useful[" + std::to_string(i) + "]"] = want["Useful2[" + std::to_string(i) + "]"] = 0;
  for (int f = 0; f < 8; f++)
    want["WeaponCenter8X[" + std::to_string(f) + "]"] = want["WeaponCenter8Y[" + std::to_string(f) + "]"] = 0;
  for (int i = 0; i < 12; i++) {
    want["MoreWeapons[" + std::to_string(i) + "]"] = -1;
    want["SpellSlot[" + std::to_string(i) + "]"] = 255;
  }

  for (const auto& [name, value] : AllFields(t)) {
    auto w = want.find(name);
    // A name missing from want falls back to the snapshot: Kind must still be 7 and Price still
    // -134.
    EXPECT_EQ(value, w != want.end() ? w->second : old[name]) << name;
  }
  EXPECT_EQ(t.Name, "Old Name");
  // NButtons is 0 by now while the list keeps its three entries, so the two may disagree after
  // this call.
  EXPECT_EQ(t.Buttons, (std::vector<uint16_t>{1, 2, 3}));
  EXPECT_EQ(t.Upgrades, (std::vector<uint16_t>{7, 9}));
}

// Byte k holds k + 1, so a golden value names its own offset: SizeX reads 0x15 = 21 and lies at
// offset 20; CostAmount[0] reads 0x2625 and takes bytes 36 and 37, low byte first.
TEST(MonsterTypeTest, GmcRecordOfDistinctBytesDecodesEachFieldFromItsOffset) {
  auto rec = DistinctRecord();
  MonsterType t;
  DecodeCollectionBlock(t, rec.data(), CollectionBlockSize);

  // The golden values: little-endian at the record positions of each field.
  const std::pair<const char*, int64_t> golden[] = {
      {"SizeX", 0x15},           {"SizeY", 0x16},          {"MainWeapon", -1},      {"BuildFlags", 0x1D},
      {"KindFlags", 0x1E},       {"CostKind[0]", 0x21},    {"CostKind[1]", 0x22},   {"CostKind[2]", 0x23},
      {"CostKind[3]", 0x24},     {"CostAmount[0]", 0x2625}, {"CostAmount[1]", 0x2827}, {"CostAmount[2]", 0x2A29},
      {"CostAmount[3]", 0x2C2B}, {"NAnims", 0x2E2D},       {"Anims", 0x3231302F},   {"Life", 0x3433},
      {"Armour", 0x3635},        {"PiercingDamage", 0x3E3D}, {"BasicDamage", 0x403F}, {"Range", 0x4443},
  };
  Fields all = AllFields(t);
  std::map<std::string, int64_t> got(all.begin(), all.end());
  for (const auto& [name, value] : golden) EXPECT_EQ(got[name], value) << name;

  // The layout table agrees: every field read from its own bytes.
  for (const BlockEntry& e : CollectionLayout) {
    // These two have nothing to compare: no field receives the unread bytes, and the weapon is -1
    // whatever its bytes hold.
    if (e.field == BlockField::Unread || e.field == BlockField::MainWeapon) continue;
    for (int i = 0; i < e.count; i++) {
      uint32_t want = 0;
      // Goes from the highest byte down, so the low byte ends lowest: at position 36 with size 2,
      // 0x26 is shifted up and 0x25 joined to it, giving 0x2625.
      for (int k = e.size - 1; k >= 0; k--) want = (want << 8) | rec[e.pos + i * e.size + k];
      EXPECT_EQ(GetBlockField(t, e.field, i), want) << e.name << "[" << i << "]";
    }
  }

  // Written back, the record is the same but for the bytes nothing reads and
  // the weapon slot, which the file holds as 0.
  uint8_t out[CollectionBlockSize];
  // out starts uninitialised, so the encoder has to write every byte the table covers, the zeros
  // included.
  EncodeCollectionBlock(t, out);
  for (const BlockEntry& e : CollectionLayout) {
    bool zero = e.field == BlockField::Unread || e.field == BlockField::MainWeapon;
    for (int k = e.pos; k < e.pos + e.size * e.count; k++) EXPECT_EQ(out[k], zero ? 0 : rec[k]) << e.name << " byte " << k;
  }
}

TEST(MonsterTypeTest, ShortOrLongRecordsAndTheFieldsOutsideTheBlock) {
  // A record of 51 bytes ends in the middle of Life: the missing byte is 0.
  auto rec = DistinctRecord(120);
  MonsterType shortRec;
  // Bytes 0 to 50 are given. Life takes 50 and 51, so only its low byte 0x33 arrives; Anims ends
  // at 49 and is whole, and the fields after Life come out 0.
  DecodeCollectionBlock(shortRec, rec.data(), 51);
  EXPECT_EQ(shortRec.Anims, 0x3231302Fu);
  EXPECT_EQ(shortRec.Life, 0x33);
  EXPECT_EQ(shortRec.Armour, 0);
  EXPECT_EQ(shortRec.Range, 0);

  // Past 82 bytes nothing more is read.
  MonsterType longRec, exact;
  // Bytes 82 to 119 of this buffer are non-zero, so a field filled from there would differ from
  // the exact record.
  DecodeCollectionBlock(longRec, rec.data(), 120);
  DecodeCollectionBlock(exact, rec.data(), CollectionBlockSize);
  EXPECT_EQ(AllFields(longRec), AllFields(exact));

  // Decoding touches the block alone.
  MonsterType t = Scribbled();
  Fields before = AllFields(t);
  // A null record of length 0 counts as one with every byte missing: block fields are cleared
  // rather than kept, and the weapon becomes -1.
  DecodeCollectionBlock(t, nullptr, 0);
  Fields after = AllFields(t);
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); i++) {
    const std::string& name = before[i].first;
    int64_t want = IsBlockField(name) ? (name == "MainWeapon" ? -1 : 0) : before[i].second;
    EXPECT_EQ(after[i].second, want) << name;
  }
}

}  // namespace
