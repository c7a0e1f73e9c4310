/*
 * Makes shots from weapon entries and builds the trigonometric tables that give them direction and
 * velocity. ShootAt, ShootUnit and ShootCell choose a range and hand over to LaunchShot, while
 * scattered shots, explosions and smoke go through LaunchShotDir. Every launch passes LaunchStart,
 * which may cast a spell in place of a shot, then takes a pool slot, fills it and ends in Place.
 * InitWeapons has to run first, since aiming reads the tables.
 */
#include "airsea/weapons.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "airsea/spells.h"
#include "airsea/shots.h"
#include "descriptions/monster_type.h"
#include "descriptions/weapon_file.h"
#include "engine/digest.h"
#include "engine/notices.h"
#include "engine/random.h"
#include "units/graphics.h"
#include "units/nation.h"
#include "units/unit.h"

int16_t SinTab[kTrigEntries];
int16_t CosTab[kTrigEntries];
int16_t AtanTab[kTrigEntries];

// Resets the whole weapon first, so Child, Sound, ScatterChance and DrawMode must be set after
// this call.
void Weapon::SetWeaponLook(const Nation& looks, uint16_t index, uint8_t dirs) {
  *this = Weapon{};
  const MonsterType* t = index < looks.NMon ? looks.Mon[index] : nullptr;
  if (!t) return;
  Piercing = static_cast<uint8_t>(t->PiercingDamage);
  Basic = static_cast<uint8_t>(t->BasicDamage);
  Frames = static_cast<uint8_t>(t->Life);
  // With 40 frames and 8 directions each direction gets 5; a remainder is dropped.
  FramesPerDir = dirs > 1 ? static_cast<uint8_t>(Frames / dirs) : Frames;
  Range = static_cast<uint16_t>(t->Range * 3);
  // Shots read their frames from the first animation: the directions they
  // use must be there.
  AnimListEntry first;
  if (!TypeAnim(looks, *t, 0, first)) return;
  const int lastDir = (t->BuildFlags & MonsterType::BF_FACINGS) ? UsedFacings - 1 : 0;
  for (int d = 0; d <= lastDir; d++)
    if (!ValidDirEntry(looks, first.Anim + static_cast<uint32_t>(d) * DirEntrySize)) return;
  // Set last: a type with damaged animation returns earlier and keeps its damages and range, but
  // has no look.
  Look = static_cast<int16_t>(index);
}

void Weapon::SetWeaponEffect(int32_t, int32_t, uint16_t spellType) { SpellType = spellType; }

const Weapon* WeaponAt(int index) { return index >= 0 && index < NWeapons ? &Weapons[index] : nullptr; }

void BuildTrigTables() {
  // Double precision and truncation toward zero, with the constants as
  // written: every machine builds the same tables.
  for (int i = 0; i < kTrigEntries; i++) {
    SinTab[i] = static_cast<int16_t>(std::sin(i * 6.2831854 / 256) * 256);
    CosTab[i] = static_cast<int16_t>(std::cos(i * 6.2831854 / 256) * 256);
    // Entry 256 is the diagonal, hence 257 entries. The written pi is slightly large, so the
    // diagonal comes to just under 32 and truncates to 31.
    AtanTab[i] = static_cast<int16_t>(std::atan2(static_cast<double>(i), 256.0) * 128 / 3.1415927);
  }
}

// Works out the angle in the quarter where both offsets are positive, then mirrors it. Dividing by
// the larger side keeps the index within 0..256. For (-3, 1) the index is 256 / 3 = 85, the table
// gives 13, and the mirror makes it 128 - 13 = 115.
uint8_t DirectionOf(int64_t dx, int64_t dy) {
  const int64_t ax = std::llabs(dx), ay = std::llabs(dy);
  int dir = ax > ay ? AtanTab[(ay * 256) / ax] : 64 - AtanTab[(ax * 256) / ay];
  if (dx < 0) dir = 128 - dir;
  if (dy < 0) dir = 256 - dir;
  return static_cast<uint8_t>(dir & 255);
}

void InitWeapons() {
  // The tables come out the same every time: built once, copied back after.
  struct Trig {
    int16_t sin[kTrigEntries], cos[kTrigEntries], atan[kTrigEntries];
  };
  static const Trig kBuilt = [] {
    BuildTrigTables();
    Trig t;
    std::memcpy(t.sin, SinTab, sizeof SinTab);
    std::memcpy(t.cos, CosTab, sizeof CosTab);
    std::memcpy(t.atan, AtanTab, sizeof AtanTab);
    return t;
  }();
  // Later calls skip the build, and these copies replace whatever the public tables hold by then.
  std::memcpy(SinTab, kBuilt.sin, sizeof SinTab);
  std::memcpy(CosTab, kBuilt.cos, sizeof CosTab);
  std::memcpy(AtanTab, kBuilt.atan, sizeof AtanTab);
  ClearShotPool();
  ClearSpellEffects();
  LoadRandomTable();
}

uint32_t IntSqrt(uint64_t v) {
  // A double cannot hold every 64-bit value exactly, so the estimate can miss; the loops move it
  // until r * r <= v < (r + 1) * (r + 1).
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(v)));
  while (r * r > v) r--;
  while ((r + 1) * (r + 1) <= v) r++;
  return static_cast<uint32_t>(r);
}

namespace {

uint16_t Clamp16(int64_t v) { return static_cast<uint16_t>(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); }

// The direction of (dx, dy) in 1/32768 cell; straight north for none.
uint8_t Heading(int64_t dx, int64_t dy) {
  // DirectionOf would divide by zero here. The test uses the shifted offsets because those are
  // what it receives: an offset of 200 is already 0 after the shift.
  if ((dx >> 8) == 0 && (dy >> 8) == 0) return 192;
  return DirectionOf(dx >> 8, dy >> 8);
}

uint8_t FacingOf(uint8_t dir) { return static_cast<uint8_t>(((dir + 80) & 255) >> 5); }

// Velocity towards (dx, dy) with length 256 x speed; along the direction
// when the offset is shorter than the square root's unit.
void Aim(Shot& s, int64_t dx, int64_t dy, int speed) {
  // The length is taken in 1/128 cell while dx stays in 1/32768, which leaves the factor 256 in
  // the quotient. For 3 cells east and 4 south at speed 10, d is 640 and the velocity (1536,
  // 2048), of length 2560.
  const int64_t ex = dx >> 8, ey = dy >> 8;
  const uint32_t d = (dx || dy) ? IntSqrt(static_cast<uint64_t>(ex * ex + ey * ey)) : 0;
  if (d) {
    s.VelX = static_cast<int32_t>(dx * speed / d);
    s.VelY = static_cast<int32_t>(dy * speed / d);
  } else {
    // Reads s.Dir, so the caller must set the direction before aiming.
    s.VelX = CosTab[s.Dir] * speed;
    s.VelY = SinTab[s.Dir] * speed;
  }
}

// The shooter's weapon letters: water only, air, direct hit, splash.
uint8_t ShooterFlags(const Unit* u) {
  const MonsterType* t = u ? u->Type() : nullptr;
  if (!t) return 0;
  uint8_t f = 0;
  if (t->MoveFlags & MonsterType::MF_LETTER_W) f |= Shot::WaterOnly | Shot::Reserved2 | Shot::Reserved3;
  if (t->FireFlags & MonsterType::FF_LETTER_A) f |= Shot::HitsAir;
  if (t->FireFlags & MonsterType::FF_LETTER_P) f |= Shot::DirectHit;
  if (t->FireFlags & MonsterType::FF_LETTER_T) f |= Shot::Splash;
  return f;
}

// A shot from a unit carries its type's damage scaled by its factor; one
// without a shooter the weapon's own.
void SetDamage(Shot& s, const Weapon& w, const Unit* u) {
  const MonsterType* t = u ? u->Type() : nullptr;
  if (u) {
    // The factor counts in sixteenths: damage 10 with factor 24 gives 240 >> 4 = 15. A shooter
    // without a type deals 0, not the weapon's damage.
    s.Piercing = Clamp16((t ? int64_t{t->PiercingDamage} : 0) * u->DamageFactor >> 4);
    s.Basic = Clamp16((t ? int64_t{t->BasicDamage} : 0) * u->DamageFactor >> 4);
  } else {
    s.Piercing = w.Piercing;
    s.Basic = w.Basic;
  }
}

void SetShooter(Shot& s, const Unit* u) {
  // The serial is kept beside the OID so that a different unit found under the same OID later can
  // be told from the shooter.
  s.Shooter = u ? u->OID : kNoUnit;
  s.ShooterSerial = u ? u->Serial : 0;
}

// Goes from 1/128 to 1/32768 cell. The shift is done unsigned because shifting a negative value
// left was undefined before C++20.
int32_t Fine(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 8); }

// Position, cells, weapon and frames: what every launch ends with.
void Place(int slot, int weapon, const Weapon& w, int32_t x, int32_t y) {
  Shot& s = Shots[slot];
  s.ShotWeapon = static_cast<int16_t>(weapon);
  s.Travelled = 0;
  // From here on single bits of Flags are changed, so the caller must have assigned Flags before
  // calling Place.
  s.Flags &= static_cast<uint8_t>(~Shot::Visible);
  s.PosX = Fine(x);
  s.PosY = Fine(y);
  s.StartX = static_cast<uint8_t>(x >> 7);
  s.StartY = static_cast<uint8_t>(y >> 7);
  SetShotCell(slot, s.StartX, s.StartY);
  SetShotFrames(s);
  // The weapon line's first flag marks a looping look; any other runs once.
  const MonsterType* t = w.Look >= 0 && w.Look < WeaponNation.NMon ? WeaponNation.Mon[w.Look] : nullptr;
  if (t && (t->BuildFlags & MonsterType::BF_LOOP)) s.Flags &= static_cast<uint8_t>(~Shot::OneShot);
  else s.Flags |= Shot::OneShot;
  s.Frame = 0;
  s.Frames = w.Frames;
  s.FramesPerDir = w.FramesPerDir;
}

// The sound and the spell branch every launch starts with: true when the
// weapon cast a spell (or is none) and no shot is to be made.
bool LaunchStart(const Weapon* w, int32_t x, int32_t y, const Unit* u, bool sound) {
  if (!w) return true;
  // The sound comes before the spell branch and before a slot is sought, so a launch that finds
  // the pool full is still heard.
  if (sound && w->Sound >= 0) PlayWarSound(x >> 7, y >> 7, w->Sound);
  if (w->SpellType == 0) return false;
  CastSpell(w->SpellType, u ? u->NNum : 255, x >> 7, y >> 7, u ? u->OID : kNoUnit);
  return true;
}

}  // namespace

uint8_t LaunchShot(int weapon, int32_t x, int32_t y, int speed, uint8_t mask, uint16_t shooter, int tx, int ty,
                   uint16_t target, int range) {
  // Cleared before anything can fail, so that a launch without a shot does not leave the previous
  // slot's number behind.
  LastShot = -1;
  const Weapon* w = WeaponAt(weapon);
  const Unit* u = UnitAt(shooter);
  if (LaunchStart(w, x, y, u, true)) return 0;
  // A cell is 32768 units and a position step 256. The offsets are 64-bit because Aim multiplies
  // them by the speed.
  const int64_t dx = int64_t{tx} * 32768 - int64_t{x} * 256, dy = int64_t{ty} * 32768 - int64_t{y} * 256;
  const int slot = TakeShotSlot();
  if (slot < 0) return 0;
  LastShot = static_cast<int16_t>(slot);
  Shot& s = Shots[slot];
  // Drawn after the slot is secured, so a full pool uses up no random number. Moving the draw
  // would shift the shared random sequence.
  s.Serial = static_cast<uint16_t>(GetRandom());
  s.DrawMode = w->DrawMode;
  s.TargetX = static_cast<uint8_t>(tx);
  s.TargetY = static_cast<uint8_t>(ty);
  s.Speed = static_cast<int16_t>(speed);
  s.Flags = ShooterFlags(u);
  const Unit* t = UnitAt(target);
  s.TargetOID = t ? target : kNoUnit;
  s.TargetSerial = t ? t->Serial : 0;
  s.Dir = Heading(dx, dy);
  // 128 units to the cell: range 128 gives 130 * 128 = 16640. The field has 16 bits, so range may
  // not exceed 509.
  s.MaxTravel = static_cast<uint16_t>((range + 2) * 128);
  s.Mask = mask;
  SetShooter(s, u);
  SetDamage(s, *w, u);
  s.Facing = FacingOf(s.Dir);
  Aim(s, dx, dy, speed);
  Place(slot, weapon, *w, x, y);
  return s.Facing;
}

uint8_t ShootAt(int weapon, int32_t x, int32_t y, int speed, uint8_t mask, uint16_t shooter, int tx, int ty,
                uint16_t target) {
  const Weapon* w = WeaponAt(weapon);
  // An invalid weapon index passes through here and is refused in LaunchShot, which also resets
  // LastShot.
  const int range = UnitAt(shooter) ? 128 : (w ? w->Range : 0) + 8;
  return LaunchShot(weapon, x, y, speed, mask, shooter, tx, ty, target, range);
}

uint8_t ShootUnit(int weapon, int32_t x, int32_t y, uint16_t shooter, uint16_t target) {
  const Unit* u = UnitAt(shooter);
  const Unit* t = UnitAt(target);
  const MonsterType* type = u ? u->Type() : nullptr;
  // A refusal here returns before LaunchShot, so LastShot keeps its earlier value. A returned 0
  // can also be the facing north.
  if (!WeaponAt(weapon) || !type || !t || t->Dead) return 0;
  return LaunchShot(weapon, x, y, type->ShotSpeed, u->NMask, shooter, t->x, t->y, target, type->Range + 8);
}

uint8_t ShootCell(int weapon, int32_t x, int32_t y, int speed, uint8_t mask, uint16_t shooter, int tx, int ty) {
  const Weapon* w = WeaponAt(weapon);
  const Unit* u = UnitAt(shooter);
  const MonsterType* type = u ? u->Type() : nullptr;
  // A shooter without a type counts as range 0 and gets 8 cells; the weapon's range applies just
  // when there is no shooter.
  const int range = (u ? (type ? type->Range : 0) : (w ? w->Range : 0)) + 8;
  return LaunchShot(weapon, x, y, speed, mask, shooter, tx, ty, kNoUnit, range);
}

// LastShot is not touched here, so it goes on naming the slot of the last aimed launch.
void LaunchShotDir(int weapon, int32_t x, int32_t y, int dir, int speed, uint8_t mask, uint16_t shooter) {
  const Weapon* w = WeaponAt(weapon);
  const Unit* u = UnitAt(shooter);
  if (LaunchStart(w, x, y, u, true)) return;
  const int slot = TakeShotSlot();
  if (slot < 0) return;
  Shot& s = Shots[slot];
  s.Serial = static_cast<uint16_t>(GetRandom());
  s.DrawMode = w->DrawMode;
  s.TargetX = s.TargetY = 255;
  s.Speed = static_cast<int16_t>(speed);
  s.TargetOID = kNoUnit;
  s.Mask = mask;
  SetShooter(s, u);
  s.Dir = static_cast<uint8_t>(dir & 255);
  s.Facing = FacingOf(s.Dir);
  s.VelX = CosTab[s.Dir] * speed;
  s.VelY = SinTab[s.Dir] * speed;
  // The shooter's weapon letters are not passed on, although its damage is, through SetDamage
  // below.
  s.Flags = 0;
  SetDamage(s, *w, u);
  const MonsterType* type = u ? u->Type() : nullptr;
  // Reading w is fine at this point because LaunchStart has already turned back a null weapon.
  s.MaxTravel = static_cast<uint16_t>(((u ? (type ? type->Range : 0) : w->Range) + 2) * 128);
  Place(slot, weapon, *w, x, y);
}

void ScatterShot(int weapon, int32_t x, int32_t y, int dir, int speed, int16_t offset, uint8_t spread, uint8_t mask,
                 uint16_t shooter) {
  const int r = GetRandom();
  // A larger spread means less scatter: 255 keeps dir exactly, while 191 leaves 64 to scale, so a
  // draw of 0 gives 64 * -16384 >> 15 = -32, an eighth of a turn back.
  const int d = ((255 - spread) * (r - 16384)) >> 15;
  // Adding 256 and masking brings a negative sum back into 0..255, as the table lookups below
  // need.
  const int newDir = (d + dir + 256) & 255;
  LaunchShotDir(weapon, x + ((offset * CosTab[newDir]) >> 8), y + ((offset * SinTab[newDir]) >> 8), newDir, speed,
                mask, shooter);
}

uint8_t LaunchInterceptor(int weapon, int32_t x, int32_t y, int speed, uint8_t mask, uint16_t shooter,
                          int targetSlot) {
  LastShot = -1;
  if (!ShotLive(targetSlot)) return 0;
  const Weapon* w = WeaponAt(weapon);
  const Unit* u = UnitAt(shooter);
  // This launch passes false and so makes no sound, but a spell weapon still casts.
  if (LaunchStart(w, x, y, u, false)) return 0;
  const Shot& target = Shots[targetSlot];
  // The target's position is already in 1/32768 cell; the launch point alone needs scaling.
  // Offsets and serial are read before the new slot is filled.
  const int64_t dx = int64_t{target.PosX} - int64_t{x} * 256, dy = int64_t{target.PosY} - int64_t{y} * 256;
  const uint16_t targetSerial = target.Serial;
  const int slot = TakeShotSlot();
  if (slot < 0) return 0;
  LastShot = static_cast<int16_t>(slot);
  Shot& s = Shots[slot];
  // For a homing shot this field holds a pool slot, not a unit's OID, and the serial is that of
  // the shot in it.
  s.TargetOID = static_cast<uint16_t>(targetSlot);
  s.TargetSerial = targetSerial;
  s.Serial = static_cast<uint16_t>(GetRandom());
  s.DrawMode = w->DrawMode;
  s.TargetX = s.TargetY = 0;
  s.Speed = static_cast<int16_t>(speed);
  s.Homing = Shot::Homes;
  s.Flags = ShooterFlags(u);
  s.Dir = Heading(dx, dy);
  s.MaxTravel = 33024;  // 258 cells
  s.Mask = mask;
  SetShooter(s, u);
  SetDamage(s, *w, u);
  s.Facing = FacingOf(s.Dir);
  Aim(s, dx, dy, speed);
  Place(slot, weapon, *w, x, y);
  return s.Facing;
}

void SpawnExplosion(int32_t x, int32_t y) {
  // The draw is made even if no shot follows. Up to 511 it picks ID_EXPL1, started 50/128 of a
  // cell above the point, otherwise ID_EXPL2 at 60/128. A role whose index is -1 makes nothing.
  const bool big = GetRandom() > 511;
  LaunchShotDir(IdWeapon[big ? ID_EXPL2 : ID_EXPL1], x, y - (big ? 60 : 50), 64, 4, 0, kNoUnit);
}

void SpawnSmoke(int32_t x, int32_t y) {
  // The reverse of SpawnExplosion: here the low draws choose the nearer start, with ID_FOG1.
  const bool small = GetRandom() < 512;
  LaunchShotDir(IdWeapon[small ? ID_FOG1 : ID_FOG], x, y - (small ? 50 : 60), 64, 4, 0, kNoUnit);
}

// The order and width of the writes shape the digest, so machines agree just when they write
// alike. A new Weapon field that affects play has to be added to the loop.
void DigestWeaponState(DigestWriter& w) {
  w.Array(SinTab, kTrigEntries);
  w.Array(CosTab, kTrigEntries);
  w.Array(AtanTab, kTrigEntries);
  w.I32(NWeapons);
  for (int i = 0; i < NWeapons && i < MaxWeapons; i++) {
    const Weapon& k = Weapons[i];
    w.I16(k.Look);
    w.U8(k.Piercing);
    w.U8(k.Basic);
    w.U8(k.Frames);
    w.U8(k.FramesPerDir);
    w.U8(k.ScatterChance);
    w.U16(k.Range);
    w.U16(k.SpellType);
    w.U8(k.DrawMode);
    w.I16(k.Child);
    w.I16(k.Sound);
  }
  w.Array(IdWeapon, NumWeaponRoles);
  // Occupancy is written for the whole pool, while the contents of free slots are left out below,
  // since leftovers there may differ.
  w.Array(ShotUsed, kShotSlots);
  w.U16(ShotHint);
  w.I16(LastShot);
  for (int i = 0; i < kShotSlots; i++) {
    if (!ShotUsed[i]) continue;
    // The record as saved, but for the flag that tells whether this
    // machine's view shows the shot: each player looks elsewhere.
    Shot s = Shots[i];
    // Cleared in the copy, so the shot in the pool stays visible.
    s.Flags &= static_cast<uint8_t>(~Shot::Visible);
    uint8_t bytes[kShotBytes];
    WriteShotBytes(s, bytes);
    w.Bytes(bytes, kShotBytes);
    w.U16(Shots[i].ShooterSerial);
  }
}
