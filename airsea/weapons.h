// Weapon kinds and the launch operations: every projectile, explosion,
// flame, smoke puff and shard of the game is made here from a Weapon of the
// weapon file, into the shot pool (airsea/shots.h). A weapon that casts a
// spell makes no shot: launching it casts the spell at the launch point.
//
// Positions are in 1/128 cell (cell c's anchor at c * 128), directions
// 0..255 for a full turn (0 east, 64 south), shooters and targets OIDs
// (kNoUnit none), weapons indexes into Weapons (-1 none).
#pragma once

#include <cstdint>

class DigestWriter;
struct Nation;

constexpr int16_t kNoLook = -1;
constexpr int16_t kNoWeaponKind = -1;

// How shots are drawn (the DrawMode values that mean something).
enum : uint8_t { kDrawBlended = 2, kDrawTinted = 4 };

// One weapon kind. Every field starts at the value a declaration that sets
// nothing leaves: no look, no child, no sound, plain drawing.
struct Weapon {
  int16_t Look = kNoLook;  // the type of WeaponNation whose animation the shots show
  uint8_t Piercing = 0;    // damages of a shot that has no shooter
  uint8_t Basic = 0;
  uint8_t Frames = 0;        // the look's frame value; 0 ends a shot after one run of its animation
  uint8_t FramesPerDir = 0;  // Frames per direction; copied into the shots only
  uint8_t ScatterChance = 0;  // in 256ths: a one-run shot scatters a copy of itself at its end
  uint16_t Range = 0;         // cells: the look's Range times 3
  uint16_t SpellType = 0;     // not 0: launching casts this spell instead
  uint8_t DrawMode = 0;
  int16_t Child = kNoWeaponKind;  // launched where a shot of this weapon ends
  int16_t Sound = -1;             // played at every launch; negative plays nothing

  // The look and its values from type `index` of the looks' nation (the
  // weapon collection), for a look drawn in `dirs` directions. A type that
  // does not exist, or whose first animation is missing or damaged, leaves
  // the weapon without a look (its shots draw nothing).
  void SetWeaponLook(const Nation& looks, uint16_t index, uint8_t dirs);
  // A spell caster: only the spell type is set (a and b mean nothing).
  void SetWeaponEffect(int32_t a, int32_t b, uint16_t spellType);
};

// The integer square root (rounded down).
uint32_t IntSqrt(uint64_t v);

// The weapon of an index, or null for none or an index outside the table.
const Weapon* WeaponAt(int index);

// ---- Trigonometric tables: 257 entries each, built by InitWeapons ----
constexpr int kTrigEntries = 257;
extern int16_t SinTab[kTrigEntries];  // sin(i * 2pi / 256) * 256, truncated
extern int16_t CosTab[kTrigEntries];
extern int16_t AtanTab[kTrigEntries];  // the direction (0..31) of the slope i / 256
void BuildTrigTables();
// Direction 0..255 of (dx, dy) from the tables, 0 east, 64 south; one of
// them must be non-zero.
uint8_t DirectionOf(int64_t dx, int64_t dy);

// The set-up before every game: the tables, an empty shot pool, no running
// spell, the shared random table read again from its beginning.
void InitWeapons();

// A shot aimed at target cell (tx, ty), with the target unit when it lives;
// it ends after flying (range + 2) cells. Returns the shot's facing 0..7,
// or 0 when no shot was made (a spell weapon, a full pool). LastShot names
// the slot taken, or -1.
uint8_t LaunchShot(int weapon, int32_t x, int32_t y, int speed, uint8_t mask, uint16_t shooter, int tx, int ty,
                   uint16_t target, int range);
// LaunchShot with range 128 when there is a shooter, else the weapon's
// Range + 8.
uint8_t ShootAt(int weapon, int32_t x, int32_t y, int speed, uint8_t mask, uint16_t shooter, int tx, int ty,
                uint16_t target);
// A shot of a live shooter at a live target's cell, with the shooter type's
// shot speed and range + 8 and the shooter's mask; 0 otherwise.
uint8_t ShootUnit(int weapon, int32_t x, int32_t y, uint16_t shooter, uint16_t target);
// A shot at a cell with no target unit; range the shooter type's Range + 8,
// or the weapon's without a shooter.
uint8_t ShootCell(int weapon, int32_t x, int32_t y, int speed, uint8_t mask, uint16_t shooter, int tx, int ty);
// A shot flying in a direction, with no target cell (debris, explosions,
// smoke, child weapons). Speed 0 stays where it was made.
void LaunchShotDir(int weapon, int32_t x, int32_t y, int dir, int speed, uint8_t mask, uint16_t shooter);
// LaunchShotDir in a random direction within the spread around dir,
// starting `offset` away from (x, y) along it.
void ScatterShot(int weapon, int32_t x, int32_t y, int dir, int speed, int16_t offset, uint8_t spread, uint8_t mask,
                 uint16_t shooter);
// A homing shot at the live shot in slot `targetSlot`; returns its facing,
// or 0 when no shot was made.
uint8_t LaunchInterceptor(int weapon, int32_t x, int32_t y, int speed, uint8_t mask, uint16_t shooter,
                          int targetSlot);

// An explosion, or a smoke puff, rising just above a point.
void SpawnExplosion(int32_t x, int32_t y);
void SpawnSmoke(int32_t x, int32_t y);

// The weapon tables, the trigonometric tables and the shot pool (without
// the shots' Visible flags, which follow this machine's view).
void DigestWeaponState(DigestWriter& w);
