// The description of one unit or building type of a nation. The nation's
// graphics collection makes the records and fills their collection block
// from its ".gmc" file; the nation description file then gives each
// declared type its defaults and values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every field has an initialiser, so a record is zeroed whenever it is made
// (its weapon references are then "none"). References to records of other
// tables are indexes: weapons into the weapon table, the animation list as
// a byte offset into the nation's animation list table.
struct MonsterType {
  static constexpr int16_t NoWeapon = -1;
  static constexpr uint16_t NoSound = 0xFFFF;
  static constexpr uint16_t NoType = 0xFFFF;
  static constexpr uint8_t NoSpellSlot = 255;
  static constexpr uint8_t NoCost = 255;  // an empty cost slot's kind

  // UnitFlags
  enum : uint8_t {
    UF_TOWN = 1 << 0,
    UF_FARM = 1 << 1,
    UF_ONCOST = 1 << 2,
    UF_ONOIL = 1 << 3,
    UF_NOSEARCHVICTIM = 1 << 4,
    UF_NOANSWER = 1 << 5,
    UF_NEEDNOHELP = 1 << 6,
    UF_ENABLED = 1 << 7,
  };
  // MoveFlags; bits 5..7 are the weapon letters S, U, W.
  enum : uint8_t {
    MF_ONWATER = 1 << 0,
    MF_WARRIORS = 1 << 1,
    MF_AIR = 1 << 2,
    MF_TELEPORT = 1 << 3,
    MF_TRANSPORT = 1 << 4,
    MF_LETTER_S = 1 << 5,
    MF_LETTER_U = 1 << 6,
    MF_LETTER_W = 1 << 7,
  };
  // FireFlags; bits 0..3 are the weapon letters A, P, T, F.
  enum : uint8_t {
    FF_LETTER_A = 1 << 0,
    FF_LETTER_P = 1 << 1,
    FF_LETTER_T = 1 << 2,
    FF_LETTER_F = 1 << 3,
    FF_TAKES_GOLD = 1 << 4,
    FF_TAKES_WOOD = 1 << 5,
    FF_SUBMARINE = 1 << 6,
  };
  // SpecialFlags
  enum : uint8_t {
    SF_CANFLYUP = 1 << 0,
    SF_WALLKILLER = 1 << 1,
    SF_FEAR = 1 << 2,
    SF_USEMAGIC = 1 << 3,
    SF_NUCLEAR = 1 << 4,
    SF_ANTINUCLEAR = 1 << 5,
    SF_UFO = 1 << 6,
    SF_UFOTRANSFORM = 1 << 7,
  };
  // MenuFlags
  enum : uint8_t { MNF_CANREPAIR = 1 << 0, MNF_EXTMENU = 1 << 1, MNF_CANSETDEST = 1 << 2 };
  // BuildFlags
  enum : uint8_t { BF_FACINGS = 1 << 0, BF_LOOP = 1 << 1, BF_CANBUILD = 1 << 7 };
  // KindFlags
  enum : uint8_t { KF_BUILDING = 1 << 6 };

  std::string Name;  // display name, "_" turned into blanks
  uint8_t UnitFlags = 0;
  uint8_t MoveFlags = 0;
  uint8_t FireFlags = 0;
  uint8_t SpecialFlags = 0;
  uint8_t MenuFlags = 0;
  uint16_t MagActor = 0;   // weapon slots the computer's squads may cast with
  uint16_t MagActor2 = 0;  // stored, read by nothing
  uint16_t UfoType = 0;    // defined only with SF_UFOTRANSFORM
  uint16_t MaxMagic = 0;
  uint8_t Kind = 0;
  uint16_t MaxAutoAmount = 0;
  uint16_t Useful[4] = {};   // defence, attack, science, economy
  uint16_t Useful2[4] = {};
  uint16_t Reserved1 = 0;
  uint16_t Reserved2 = 0;
  uint16_t LifeShotLost = 0;
  int32_t Price = 0;
  uint16_t DelayTime = 0;
  int16_t WeaponCenterX = 0;
  int16_t WeaponCenterY = 0;
  uint8_t ShotSpeed = 0;
  uint8_t ShotReload = 0;
  uint8_t Vision = 0;
  uint8_t SearchTries = 0;
  uint8_t LightMode = 0;
  uint8_t LightRange = 0;
  uint8_t DangerZone = 0;
  uint16_t NUpgrades = 0;
  std::vector<uint16_t> Upgrades;  // NUpgrades upgrade indexes
  int8_t WeaponCenter8X[8] = {};
  int8_t WeaponCenter8Y[8] = {};
  uint8_t NButtons = 0;
  std::vector<uint16_t> Buttons;  // NButtons indexes into the nation's icons
  uint16_t NMoreWeapons = 0;
  uint8_t BuildTime = 0;
  int16_t MoreWeapons[12] = {NoWeapon, NoWeapon, NoWeapon, NoWeapon, NoWeapon, NoWeapon,
                             NoWeapon, NoWeapon, NoWeapon, NoWeapon, NoWeapon, NoWeapon};
  uint8_t SpellSlot[12] = {};
  uint16_t HitSound = 0;
  uint16_t ClickSound = 0;
  uint16_t OrderSound = 0;
  uint16_t DeathSound = 0;
  uint16_t BornSound = 0;
  uint16_t AttackSound = 0;  // read by nothing
  uint16_t TreeSound = 0;
  uint16_t GoldSound = 0;
  uint16_t UnitLockType = 0;
  // Set by an upgrade: units made later regain life.
  bool Regenerates = false;
  uint8_t UnitLockLimit = 0;

  // The collection block (CollectionLayout gives the file positions).
  uint8_t SizeX = 0;
  uint8_t SizeY = 0;
  int16_t MainWeapon = NoWeapon;
  uint8_t BuildFlags = 0;
  uint8_t KindFlags = 0;
  uint8_t CostKind[4] = {};
  uint16_t CostAmount[4] = {};
  uint16_t NAnims = 0;
  uint32_t Anims = 0;  // byte offset of the first entry in the animation list table
  uint16_t Life = 0;
  uint16_t Armour = 0;
  uint16_t PiercingDamage = 0;
  uint16_t BasicDamage = 0;
  uint16_t Range = 0;

  // Releases the name and the upgrade and button lists, their counts 0
  // (defined with the clearing of the game state).
  void FreeTypeData();

  // Field by field.
  bool operator==(const MonsterType&) const = default;
};

// Gives a freshly declared type its defaults; the name, kind, price, build
// time, transformation target (UfoType), buttons, upgrades and the collection
// block (but for two BuildFlags bits) stay as they are.
void SetTypeDefaults(MonsterType& t);

// ---- The ".gmc" type record: the image of the collection block ----

constexpr int CollectionBlockSize = 82;

enum class BlockField : uint8_t {
  Unread,  // bytes nothing reads
  SizeX,
  SizeY,
  MainWeapon,  // the file holds 0; never taken as a weapon
  BuildFlags,
  KindFlags,
  CostKind,
  CostAmount,
  NAnims,
  Anims,
  Life,
  Armour,
  PiercingDamage,
  BasicDamage,
  Range,
};

// One run of the record: its position, the size of one value, the number of
// values (arrays), the field. Little-endian, unsigned.
struct BlockEntry {
  uint8_t pos;
  uint8_t size;
  uint8_t count;
  BlockField field;
  const char* name;
};

inline constexpr BlockEntry CollectionLayout[] = {
    {0, 20, 1, BlockField::Unread, "unread"},
    {20, 1, 1, BlockField::SizeX, "SizeX"},
    {21, 1, 1, BlockField::SizeY, "SizeY"},
    {22, 2, 1, BlockField::Unread, "unread"},
    {24, 4, 1, BlockField::MainWeapon, "MainWeapon"},
    {28, 1, 1, BlockField::BuildFlags, "BuildFlags"},
    {29, 1, 1, BlockField::KindFlags, "KindFlags"},
    {30, 2, 1, BlockField::Unread, "unread"},
    {32, 1, 4, BlockField::CostKind, "CostKind"},
    {36, 2, 4, BlockField::CostAmount, "CostAmount"},
    {44, 2, 1, BlockField::NAnims, "NAnims"},
    {46, 4, 1, BlockField::Anims, "Anims"},
    {50, 2, 1, BlockField::Life, "Life"},
    {52, 2, 1, BlockField::Armour, "Armour"},
    {54, 6, 1, BlockField::Unread, "unread"},
    {60, 2, 1, BlockField::PiercingDamage, "PiercingDamage"},
    {62, 2, 1, BlockField::BasicDamage, "BasicDamage"},
    {64, 2, 1, BlockField::Unread, "unread"},
    {66, 2, 1, BlockField::Range, "Range"},
    {68, 14, 1, BlockField::Unread, "unread"},
};

// The value of element i of a field, as the file holds it (MainWeapon: 0).
uint32_t GetBlockField(const MonsterType& t, BlockField field, int i);
// Stores a file value, cut to the field's width (MainWeapon: none).
void SetBlockField(MonsterType& t, BlockField field, int i, uint32_t value);

// Fills the collection block from a ".gmc" type record of size bytes; bytes
// past its end (or past 82) count as 0. Other fields are not touched.
void DecodeCollectionBlock(MonsterType& t, const uint8_t* record, uint32_t size);
// Writes the 82-byte record of the block; unread bytes are 0.
void EncodeCollectionBlock(const MonsterType& t, uint8_t (&record)[CollectionBlockSize]);
