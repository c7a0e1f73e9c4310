/*
 * Keeps the projectile pool, finds the animation frames of a shot and converts shots to and from
 * their saved bytes. Taking a slot resets its record, while freeing it only clears the mark in
 * ShotUsed, so whoever keeps a slot number must compare Serial as well. Writer and reader walk the
 * same table, kShotLayout, whose coverage of the record is checked at compile time.
 */
#include "airsea/shots.h"

#include <cstring>

#include "airsea/weapons.h"
#include "descriptions/monster_type.h"
#include "units/graphics.h"
#include "units/nation.h"
#include "units/unit.h"

Shot Shots[kShotSlots];
uint8_t ShotUsed[kShotSlots];
uint16_t ShotCells[kShotSlots];
uint16_t ShotHint = 0;
int16_t LastShot = -1;

int TakeShotSlot() {
  // The first free slot from the hint on, wrapping round; memchr, as the
  // pool runs nearly full in a big battle.
  const int start = ShotHint % kShotSlots;
  // With the hint at 8000 this covers 8000 to 8191 and the second search 0 to 7999. With the hint
  // at 0 the second has length 0 and finds nothing.
  const void* free = std::memchr(ShotUsed + start, 0, kShotSlots - start);
  if (!free) free = std::memchr(ShotUsed, 0, start);
  if (!free) return -1;
  const int slot = static_cast<int>(static_cast<const uint8_t*>(free) - ShotUsed);
  ShotUsed[slot] = 1;
  Shots[slot] = Shot{};
  // Kept equal to the CellX and CellY just zeroed.
  ShotCells[slot] = 0;
  // FreeShot leaves the hint alone, so a slot freed behind it is not taken again until the search
  // has wrapped round.
  ShotHint = static_cast<uint16_t>((slot + 1) % kShotSlots);
  return slot;
}

void FreeShot(int slot) {
  // Only the mark is cleared: the shot step goes on reading the record after freeing its slot.
  if (slot >= 0 && slot < kShotSlots) ShotUsed[slot] = 0;
}

void ClearShotPool() {
  std::memset(ShotUsed, 0, sizeof ShotUsed);
  ShotHint = 0;
  LastShot = -1;
}

// The records are a fixed table, so nothing is released: the pool is only
// emptied.
void FreeShotPool() { ClearShotPool(); }

// The range test comes first, so a stored number such as kFreeEntry can be passed in and gives
// false.
bool ShotLive(int slot) { return slot >= 0 && slot < kShotSlots && ShotUsed[slot]; }

void SetShotFrames(Shot& s) {
  // Set to none first, so each early return below leaves a shot without frames rather than with
  // old ones.
  s.FrameList = kNoFrames;
  s.FrameCount = 0;
  const Weapon* w = WeaponAt(s.ShotWeapon);
  if (!w || w->Look < 0 || w->Look >= WeaponNation.NMon || !WeaponNation.Mon[w->Look]) return;
  const MonsterType& look = *WeaponNation.Mon[w->Look];
  AnimListEntry first;
  if (!TypeAnim(WeaponNation, look, 0, first)) return;
  bool mirrored = false;
  const uint32_t entry =
      (look.BuildFlags & MonsterType::BF_FACINGS) ? FacingEntry(first.Anim, s.Facing, mirrored) : first.Anim;
  if (!ValidDirEntry(WeaponNation, entry) || !ValidDirEntry(WeaponNation, first.Anim)) return;
  s.FrameList = entry;
  // Counted on the first animation's own entry, not the facing's, so the count does not depend on
  // the facing.
  s.FrameCount = static_cast<uint8_t>(DirFrameCount(WeaponNation, first.Anim));
}

// ---- Saved record ----

namespace {

using S = Shot;

#define SHOT_FIELD(off, size, field)                                                     \
  ShotField {                                                                            \
    off, size, #field, [](const S& s) { return static_cast<uint32_t>(s.field); },        \
        [](S& s, uint32_t v) { s.field = static_cast<decltype(S::field)>(v); }          \
  }
// Goes through int32_t to keep the sign. A Speed of -1 becomes 0xFFFFFFFF, of which two bytes are
// saved; they read back as 0xFFFF, and the cast to int16_t makes that -1 again.
#define SHOT_SIGNED(off, size, field)                                                          \
  ShotField {                                                                                  \
    off, size, #field, [](const S& s) { return static_cast<uint32_t>(static_cast<int32_t>(s.field)); }, \
        [](S& s, uint32_t v) { s.field = static_cast<decltype(S::field)>(static_cast<int32_t>(v)); }    \
  }

// The shooter is saved as its OID or -1, the weapon as its index; the frame
// list's bytes mean nothing in a file and are written as 0.
constexpr ShotField kShotLayout[] = {
    SHOT_FIELD(0, 1, CellX),
    SHOT_FIELD(1, 1, CellY),
    SHOT_FIELD(2, 1, StartX),
    SHOT_FIELD(3, 1, StartY),
    SHOT_SIGNED(4, 4, PosX),
    SHOT_SIGNED(8, 4, PosY),
    SHOT_SIGNED(12, 4, VelX),
    SHOT_SIGNED(16, 4, VelY),
    SHOT_SIGNED(20, 2, Speed),
    SHOT_FIELD(22, 2, Serial),
    SHOT_FIELD(24, 1, Dir),
    SHOT_FIELD(25, 1, Facing),
    SHOT_FIELD(26, 1, Mask),
    ShotField{27, 4, "Shooter",
              [](const S& s) { return s.Shooter < kMaxUnits ? uint32_t{s.Shooter} : 0xFFFFFFFFu; },
              [](S& s, uint32_t v) { s.Shooter = v < kMaxUnits ? static_cast<uint16_t>(v) : kNoUnit; }},
    ShotField{31, 4, "ShotWeapon",
              [](const S& s) { return static_cast<uint32_t>(static_cast<int32_t>(s.ShotWeapon)); },
              [](S& s, uint32_t v) { s.ShotWeapon = v < 0x8000 ? static_cast<int16_t>(v) : kNoWeaponKind; }},
    SHOT_FIELD(35, 2, Travelled),
    SHOT_FIELD(37, 2, MaxTravel),
    SHOT_FIELD(39, 1, Flags),
    SHOT_FIELD(40, 1, Homing),
    SHOT_FIELD(41, 1, DrawMode),
    SHOT_FIELD(42, 1, FrameCount),
    SHOT_FIELD(43, 1, Frame),
    SHOT_FIELD(44, 1, Frames),
    SHOT_FIELD(45, 1, FramesPerDir),
    SHOT_FIELD(46, 2, Piercing),
    SHOT_FIELD(48, 2, Basic),
    ShotField{50, 4, "FrameList", [](const S&) { return 0u; }, [](S&, uint32_t) {}},
    SHOT_FIELD(54, 1, TargetX),
    SHOT_FIELD(55, 1, TargetY),
    SHOT_FIELD(56, 2, TargetOID),
    SHOT_FIELD(58, 2, TargetSerial),
};
#undef SHOT_FIELD
#undef SHOT_SIGNED

// Every byte of the record belongs to exactly one field, in order.
constexpr bool LayoutCoversRecord() {
  int next = 0;
  for (const ShotField& f : kShotLayout) {
    // A gap or an overlap shows as an offset that differs from the sum of the sizes so far:
    // FrameList at 50 takes 4 bytes, so the next field must be at 54.
    if (f.offset != next || (f.size != 1 && f.size != 2 && f.size != 4)) return false;
    next += f.size;
  }
  return next == kShotBytes;
}
static_assert(LayoutCoversRecord(), "the shot layout covers its 60 bytes once, in order");

}  // namespace

std::span<const ShotField> ShotLayout() { return kShotLayout; }

void WriteShotBytes(const Shot& s, uint8_t (&out)[kShotBytes]) {
  for (const ShotField& f : kShotLayout) {
    const uint32_t v = f.get(s);
    // Low byte first whatever the machine's own order: 0x1234 in two bytes is written as 0x34,
    // 0x12.
    for (int i = 0; i < f.size; i++) out[f.offset + i] = static_cast<uint8_t>(v >> (8 * i));
  }
}

void ReadShotBytes(Shot& s, const uint8_t (&in)[kShotBytes]) {
  for (const ShotField& f : kShotLayout) {
    uint32_t v = 0;
    // Widened before the shift, since a byte promoted to int could run into the sign bit when
    // shifted by 24.
    for (int i = 0; i < f.size; i++) v |= uint32_t{in[f.offset + i]} << (8 * i);
    // The cell is stored without SetShotCell, so ShotCells must be set separately after a read.
    f.set(s, v);
  }
}
