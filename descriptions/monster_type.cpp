/*
 * Converts a unit or building type between its record in memory and the 82-byte collection record,
 * and resets the remaining fields to defaults. Decoding and encoding both walk CollectionLayout
 * and move each value through SetBlockField or GetBlockField, so positions and widths are kept in
 * one table. Decoding overwrites BuildFlags whole, while SetTypeDefaults adjusts two of its bits,
 * so a record must be decoded first and given its defaults afterwards.
 */
#include "descriptions/monster_type.h"

#include <cstring>

namespace {

// The layout tiles the record, in order, with no gap or overlap.
constexpr bool LayoutTilesTheRecord() {
  // Walks the table with the position the next run must start at. CostKind starts at 32 and holds
  // 4 values of 1 byte, so the following entry must start at 36, as CostAmount does.
  int next = 0;
  for (const BlockEntry& e : CollectionLayout) {
    if (e.pos != next || e.count == 0) return false;
    // A value that is read passes through a uint32_t, so its width must be 1, 2 or 4. Unread runs
    // are skipped by both converters and may have any length.
    if (e.field != BlockField::Unread && e.size != 1 && e.size != 2 && e.size != 4) return false;
    next += e.size * e.count;
  }
  return next == CollectionBlockSize;
}
static_assert(LayoutTilesTheRecord(), "the collection layout covers bytes 0..81 once");

}  // namespace

void SetTypeDefaults(MonsterType& t) {
  // The town and farm bits survive here; a caller that does not want them clears them itself.
  t.UnitFlags &= MonsterType::UF_TOWN | MonsterType::UF_FARM;
  t.MoveFlags = MonsterType::MF_WARRIORS;
  t.FireFlags = 0;
  t.SpecialFlags = 0;
  // Bits 3..7 are never set by anything; they are cleared with the others
  // so that no stale bit survives a copied record.
  t.MenuFlags = 0;
  // BF_FACINGS and the unnamed bits come from the collection record and are kept. The loop bit is
  // the default that a building record later takes away.
  t.BuildFlags = static_cast<uint8_t>((t.BuildFlags & ~MonsterType::BF_CANBUILD) | MonsterType::BF_LOOP);
  t.MagActor = 0;
  t.MagActor2 = 0;
  t.MaxMagic = 0;
  t.MaxAutoAmount = 2048;
  for (int i = 0; i < 4; i++) t.Useful[i] = t.Useful2[i] = 0;
  t.Reserved1 = 0;
  t.Reserved2 = 0;
  t.LifeShotLost = 0;
  t.DelayTime = 8;
  t.WeaponCenterX = 0;
  t.WeaponCenterY = 0;
  t.ShotSpeed = 64;
  t.ShotReload = 16;
  t.Vision = 10;
  t.SearchTries = 3;
  t.LightMode = 1;
  t.LightRange = 3;
  t.DangerZone = 0;
  for (int f = 0; f < 8; f++) t.WeaponCenter8X[f] = t.WeaponCenter8Y[f] = 0;
  t.NButtons = 0;
  t.NMoreWeapons = 0;
  for (int i = 0; i < 12; i++) {
    t.MoreWeapons[i] = MonsterType::NoWeapon;
    t.SpellSlot[i] = MonsterType::NoSpellSlot;
  }
  t.HitSound = t.ClickSound = t.OrderSound = t.DeathSound = MonsterType::NoSound;
  t.BornSound = t.AttackSound = t.TreeSound = t.GoldSound = MonsterType::NoSound;
  t.UnitLockType = MonsterType::NoType;
  t.UnitLockLimit = 0;
}

uint32_t GetBlockField(const MonsterType& t, BlockField field, int i) {
  switch (field) {
    case BlockField::SizeX: return t.SizeX;
    case BlockField::SizeY: return t.SizeY;
    case BlockField::BuildFlags: return t.BuildFlags;
    case BlockField::KindFlags: return t.KindFlags;
    case BlockField::CostKind: return (i >= 0 && i < 4) ? t.CostKind[i] : 0;
    case BlockField::CostAmount: return (i >= 0 && i < 4) ? t.CostAmount[i] : 0;
    case BlockField::NAnims: return t.NAnims;
    case BlockField::Anims: return t.Anims;
    case BlockField::Life: return t.Life;
    case BlockField::Armour: return t.Armour;
    case BlockField::PiercingDamage: return t.PiercingDamage;
    case BlockField::BasicDamage: return t.BasicDamage;
    case BlockField::Range: return t.Range;
    case BlockField::MainWeapon:
    case BlockField::Unread: return 0;
  }
  return 0;
}

void SetBlockField(MonsterType& t, BlockField field, int i, uint32_t value) {
  // Narrowing keeps the low bits: a file value of 0x12345 is stored as 0x2345 in a 16-bit field
  // and as 0x45 in a byte.
  const uint8_t b = static_cast<uint8_t>(value);
  const uint16_t w = static_cast<uint16_t>(value);
  switch (field) {
    case BlockField::SizeX: t.SizeX = b; break;
    case BlockField::SizeY: t.SizeY = b; break;
    case BlockField::BuildFlags: t.BuildFlags = b; break;
    case BlockField::KindFlags: t.KindFlags = b; break;
    case BlockField::CostKind:
      if (i >= 0 && i < 4) t.CostKind[i] = b;
      break;
    case BlockField::CostAmount:
      if (i >= 0 && i < 4) t.CostAmount[i] = w;
      break;
    case BlockField::NAnims: t.NAnims = w; break;
    case BlockField::Anims: t.Anims = value; break;
    case BlockField::Life: t.Life = w; break;
    case BlockField::Armour: t.Armour = w; break;
    case BlockField::PiercingDamage: t.PiercingDamage = w; break;
    case BlockField::BasicDamage: t.BasicDamage = w; break;
    case BlockField::Range: t.Range = w; break;
    // Whatever the file holds there is no weapon: only a weapon line sets one.
    case BlockField::MainWeapon: t.MainWeapon = MonsterType::NoWeapon; break;
    case BlockField::Unread: break;
  }
}

void DecodeCollectionBlock(MonsterType& t, const uint8_t* record, uint32_t size) {
  // The zeroed copy lets the loop read every position of the layout without checking size again. A
  // null record decodes like one of size 0.
  uint8_t image[CollectionBlockSize] = {};
  if (record) std::memcpy(image, record, size < CollectionBlockSize ? size : CollectionBlockSize);
  for (const BlockEntry& e : CollectionLayout) {
    if (e.field == BlockField::Unread) continue;
    for (int i = 0; i < e.count; i++) {
      const uint8_t* p = image + e.pos + i * e.size;
      uint32_t v = 0;
      // Builds the value from its highest byte down, as the file is little-endian: bytes 34 12
      // (hex) give 0x12 first, then 0x1234.
      for (int k = e.size - 1; k >= 0; k--) v = (v << 8) | p[k];
      SetBlockField(t, e.field, i, v);
    }
  }
}

void EncodeCollectionBlock(const MonsterType& t, uint8_t (&record)[CollectionBlockSize]) {
  // The loop skips the unread runs, so they get their zeros from this line.
  std::memset(record, 0, sizeof record);
  for (const BlockEntry& e : CollectionLayout) {
    if (e.field == BlockField::Unread) continue;
    for (int i = 0; i < e.count; i++) {
      uint32_t v = GetBlockField(t, e.field, i);
      // Element i lies i widths past the start of its run: CostAmount[2] goes to 36 + 2 * 2 = 40,
      // low byte first.
      uint8_t* p = record + e.pos + i * e.size;
      for (int k = 0; k < e.size; k++) p[k] = static_cast<uint8_t>(v >> (8 * k));
    }
  }
}
