/*
 * Holds the tables of all units, the per-nation counters of unit kinds, and two ways of turning a
 * unit record into bytes. Two tables of byte offsets and accessor functions drive the saved form:
 * the same table serves writing and reading, and compile-time checks prove that it covers its byte
 * range without gap or overlap. The state digest bypasses those tables and copies runs of the
 * record straight into the digest's buffer, so a new field has to be considered in both places.
 * The kind counters are reached through an accessor that notes each block it hands out, which lets
 * them be emptied later without clearing the whole array.
 */
#include "units/unit.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "descriptions/monster_type.h"
#include "engine/digest.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "units/create.h"
#include "units/written.h"

Unit UnitStore[kMaxUnits];
// Indexed by slot. A null entry is a slot without a unit, and the walks below skip it.
Unit* UnitTable[kMaxUnits];
// Upper bound, exclusive, of the slots the walks below visit; a unit at or past it would be
// neither counted nor digested.
uint16_t MaxObj;
// One run of kUnitKinds bytes per block, the blocks numbered by KindBlock. Write to it through
// KindCounter, or note the block yourself, so that EmptyKindCount knows of the change.
uint8_t KindCount[8 * kKindCountPerNation];
int32_t MyUnitCount, OtherUnitCount;

namespace {

// The counters of one nation and block, the unit in which they are noted.
constexpr int kKindBlocks = 8 * 4096;
// The blocks handed out for writing since the counters were last emptied.
WrittenEntries<kKindBlocks> KindBlocksWritten;

}  // namespace

// Returns the address of a counter rather than its value, so the caller can raise or lower it in
// place. The result is null for a nation outside 0..7 or an unknown kind, so test it before use.
uint8_t* KindCounter(int nation, uint8_t x, uint8_t y, int kind) {
  if (nation < 0 || nation >= 8 || kind < 0 || kind >= kUnitKinds) return nullptr;
  const int block = KindBlock(nation, x, y);
  // Noted before the caller has written anything, because the write goes through the returned
  // pointer and cannot be seen here. A caller that merely reads marks the block too, which costs
  // some clearing but no correctness.
  KindBlocksWritten.Note(block);
  return &KindCount[block * kUnitKinds + kind];
}

// Passes two ways of clearing: one zeroes the kUnitKinds counters of a single noted block, the
// other zeroes the whole array for when the blocks were not noted one by one.
void EmptyKindCount() {
  KindBlocksWritten.Empty([](int block) { std::memset(&KindCount[block * kUnitKinds], 0, kUnitKinds); },
                          [] { std::memset(KindCount, 0, sizeof KindCount); });
}

// Replaces all counters at once. The source must hold at least sizeof KindCount bytes, as no
// length is passed to check against.
void RestoreKindCount(const uint8_t* counts) {
  std::memcpy(KindCount, counts, sizeof KindCount);
  // Written whole, so emptied whole next time.
  KindBlocksWritten.NoteAll();
}

void CountUnits() {
  // Recounts on ticks 0, 16, 32 and so on. In between both totals keep their last values, so they
  // can lag behind the unit table by up to 15 ticks.
  if (GameTickNo & 15) return;
  MyUnitCount = OtherUnitCount = 0;
  for (int i = 0; i < MaxObj; i++) {
    const Unit* u = UnitTable[i];
    if (!u) continue;
    const MonsterType* t = u->Type();
    // Types flagged SF_UFO count for neither side. A unit whose type cannot be found is still
    // counted.
    if (t && (t->SpecialFlags & MonsterType::SF_UFO)) continue;
    if (u->NNum == LocalNation)
      MyUnitCount++;
    else
      OtherUnitCount++;
  }
}

// Turns a remembered slot and serial back into a unit. A slot can be reused, so the number alone
// could name a stranger; null means that the unit meant is no longer there.
Unit* LiveUnit(uint16_t oid, uint16_t serial) {
  Unit* u = UnitAt(oid);
  return u && u->Serial == serial ? u : nullptr;
}

// ---- Save-file layout ----

namespace {

// A whole field: its bits out as they stand, in by the conversion of the
// field's type (modular, so a 16-bit 0xFFFF reads back as -1 when signed).
#define FIELD(off, size, f)                                                     \
  SavedField {                                                                  \
    off, size, 0, 0, #f, [](const Unit& u) { return static_cast<uint32_t>(u.f); }, \
        [](Unit& u, uint32_t v) { u.f = static_cast<decltype(u.f)>(v); }         \
  }
// A group of bits inside one byte: the size is fixed at 1, so a group cannot straddle two bytes.
// Neither accessor masks the value; WriteRange and ReadRange cut it to its width.
#define BITS(off, shift, bits, f)                                                    \
  SavedField {                                                                       \
    off, 1, shift, bits, #f, [](const Unit& u) { return static_cast<uint32_t>(u.f); }, \
        [](Unit& u, uint32_t v) { u.f = static_cast<decltype(u.f)>(v); }              \
  }

// Offsets are those of the saved record, not of the C++ struct, so members of Unit may move
// without changing the format. The entries run from byte 27 to byte 109, which makes 83 bytes.
// Each entry carries its own offset, so their order here does not affect the bytes.
constexpr SavedField kUnitLayout[] = {
    FIELD(27, 2, OID),
    FIELD(29, 2, NIndex),
    BITS(31, 0, 1, Selected),
    BITS(31, 1, 1, Spare31_1),
    BITS(31, 2, 1, Mirrored),
    BITS(31, 3, 1, Deferred),
    BITS(31, 4, 1, Dead),
    BITS(31, 5, 1, Sliding),
    BITS(31, 6, 1, Spare31_6),
    BITS(31, 7, 1, StepWanted),
    BITS(32, 0, 1, Engaged),
    BITS(32, 1, 1, AttackMode),
    BITS(32, 2, 1, Fleeing),
    BITS(32, 3, 4, Spare32),
    BITS(32, 7, 1, FormMark),
    BITS(33, 0, 1, Spare33_0),
    BITS(33, 1, 1, FormMove),
    BITS(33, 2, 1, Confined),
    BITS(33, 3, 1, StepRefused),
    BITS(33, 4, 1, capBuilding),
    BITS(33, 5, 1, Mobile),
    BITS(33, 6, 1, Worker),
    BITS(33, 7, 1, IsTown),
    BITS(34, 0, 1, Ready),
    BITS(34, 1, 1, NoSearchVictim),
    BITS(34, 2, 1, NoAnswer),
    BITS(34, 3, 1, NeedNoHelp),
    BITS(34, 4, 1, IsShip),
    BITS(34, 5, 1, AskMade),
    BITS(34, 6, 1, Circling),
    BITS(34, 7, 1, Teleporting),
    BITS(35, 0, 1, Teleport),
    BITS(35, 1, 1, HoldGround),
    BITS(35, 2, 2, Spare35),
    BITS(35, 4, 1, IsTransport),
    BITS(35, 5, 1, Aboard),
    BITS(35, 6, 1, Burning),
    BITS(35, 7, 1, Regenerates),
    BITS(36, 0, 1, SeekWalls),
    BITS(36, 1, 1, AIUnit),
    BITS(36, 2, 1, Defender),
    BITS(36, 3, 1, Transformable),
    BITS(36, 4, 1, AutoWork),
    BITS(36, 5, 3, Spare36),
    FIELD(37, 2, Lifter),
    FIELD(39, 1, DepotFlags),
    FIELD(40, 1, DamageFactor),
    FIELD(41, 2, FactorTimer),
    FIELD(43, 2, MaxMagic),
    FIELD(45, 2, Magic),
    FIELD(47, 2, ProgressMax),
    FIELD(49, 2, Progress),
    FIELD(51, 2, Serial),
    FIELD(53, 1, UnitKind),
    FIELD(54, 1, SizeX),
    FIELD(55, 1, SizeY),
    FIELD(56, 1, Countdown),
    FIELD(57, 2, Life),
    FIELD(59, 2, MaxLife),
    FIELD(61, 1, x),
    FIELD(62, 1, y),
    FIELD(63, 1, DestX),
    FIELD(64, 1, DestY),
    FIELD(65, 1, ZoneX0),
    FIELD(66, 1, ZoneY0),
    FIELD(67, 1, ZoneX1),
    FIELD(68, 1, ZoneY1),
    FIELD(69, 1, FormX),
    FIELD(70, 1, FormY),
    FIELD(71, 2, ShotDX),
    FIELD(73, 2, ShotDY),
    FIELD(75, 2, Reload),
    FIELD(77, 1, ReloadTime),
    FIELD(78, 1, Reserved78),
    FIELD(79, 1, ArriveTries),
    FIELD(80, 1, IdleTicks),
    FIELD(81, 1, BuildTotal),
    FIELD(82, 1, BuildDone),
    FIELD(83, 1, NNum),
    FIELD(84, 1, SubX),
    FIELD(85, 1, SubY),
    FIELD(86, 2, EnemyDist),
    FIELD(88, 2, EnemyID),
    FIELD(90, 2, EnemySerial),
    FIELD(92, 1, NMask),
    FIELD(93, 1, WorkState),
    FIELD(94, 1, Carried),
    FIELD(95, 1, Charges),
    FIELD(96, 2, WorkTarget),
    FIELD(98, 1, SeeRange),
    FIELD(99, 1, SearchTries),
    FIELD(100, 1, LightMode),
    FIELD(101, 1, LightRange),
    FIELD(102, 1, DangerZone),
    FIELD(103, 1, Facing),
    FIELD(104, 1, AnimFrame),
    FIELD(105, 1, AnimTick),
    FIELD(106, 1, AnimSpeed),
    FIELD(107, 1, IdleAnim),
    FIELD(108, 1, MoveAnim),
    FIELD(109, 1, Layer),
};

// A second range with its own base, bytes 124 to 160, thus 37 bytes. It is written and read apart
// from the main range.
constexpr SavedField kAircraftLayout[] = {
    FIELD(124, 4, FineX),       FIELD(128, 4, FineY),     FIELD(132, 4, FlyDestX),
    FIELD(136, 4, FlyDestY),    FIELD(140, 4, FlySpeedX), FIELD(144, 4, FlySpeedY),
    FIELD(148, 4, OrbitRadius), FIELD(152, 4, Reserved152), FIELD(156, 4, Altitude),
    FIELD(160, 1, Heading),
};

#undef FIELD
#undef BITS

// Every bit of the range belongs to exactly one entry.
template <size_t N>
constexpr bool TilesRange(const SavedField (&layout)[N], int base, int size) {
  // One mask per byte of the range, a set bit meaning already claimed. Byte 32 shows the sum:
  // three single bits give 0x07, Spare32 with 4 bits at shift 3 gives 0x78, FormMark gives 0x80,
  // together 0xFF.
  uint8_t used[128] = {};
  for (const SavedField& f : layout) {
    // Tested first, since the offset less the base indexes the mask array below.
    if (f.offset < base || f.offset + f.size > base + size) return false;
    uint32_t mask = f.bits ? ((1u << f.bits) - 1) << f.shift : 0xFF;
    if (f.bits && (f.size != 1 || f.shift + f.bits > 8)) return false;
    // Values travel through a uint32_t, so a whole field can have at most 4 bytes.
    if (!f.bits && f.size != 1 && f.size != 2 && f.size != 4) return false;
    for (int k = 0; k < f.size; k++) {
      // A bit claimed twice would let one field overwrite or mix with another when saved.
      if (used[f.offset - base + k] & mask) return false;
      used[f.offset - base + k] = static_cast<uint8_t>(used[f.offset - base + k] | mask);
    }
  }
  // Any bit left over is a gap, whose content would be lost in a save. This is why the spare and
  // reserved fields are listed as well.
  for (int k = 0; k < size; k++)
    if (used[k] != 0xFF) return false;
  return true;
}
static_assert(TilesRange(kUnitLayout, kUnitSavedBase, kUnitSavedSize), "unit range covered bit for bit, once");
static_assert(TilesRange(kAircraftLayout, kAircraftBase, kAircraftSize), "aircraft block covered once");

// Fills exactly size bytes at out. The layout must lie within that range, which the static_asserts
// above establish for both tables.
void WriteRange(std::span<const SavedField> layout, int base, const Unit& u, uint8_t* out, int size) {
  // Needed because bit groups are OR-ed into their byte: without it, old bits of the buffer would
  // show through.
  std::memset(out, 0, size);
  for (const SavedField& f : layout) {
    uint32_t v = f.get(u);
    uint8_t* p = out + (f.offset - base);
    // The value is masked before the shift, so one too large for its group cannot spill into the
    // neighbouring flags.
    if (f.bits) {
      *p = static_cast<uint8_t>(*p | ((v & ((1u << f.bits) - 1)) << f.shift));
    } else {
      // Low byte first whatever the machine. A Life of 0x0123 becomes 23 01 at bytes 30 and 31 of
      // the range (57 - 27 = 30). For a negative 16-bit field the extended sign bits above the
      // second byte are dropped.
      for (int k = 0; k < f.size; k++) p[k] = static_cast<uint8_t>(v >> (8 * k));
    }
  }
}

// The inverse of WriteRange. It sets only the fields named in the layout; the rest of the unit,
// such as its waypoint lists, keeps what it had.
void ReadRange(std::span<const SavedField> layout, int base, Unit& u, const uint8_t* in) {
  for (const SavedField& f : layout) {
    const uint8_t* p = in + (f.offset - base);
    uint32_t v = 0;
    if (f.bits) {
      // With byte 32 holding 0x28, Spare32 reads as (0x28 >> 3) & 15 = 5.
      v = (*p >> f.shift) & ((1u << f.bits) - 1);
    } else {
      for (int k = 0; k < f.size; k++) v |= static_cast<uint32_t>(p[k]) << (8 * k);
    }
    f.set(u, v);
  }
}

}  // namespace

// The span refers to a constant table of static lifetime, so it may be kept.
std::span<const SavedField> UnitSavedLayout() { return kUnitLayout; }
std::span<const SavedField> AircraftLayout() { return kAircraftLayout; }

// The array reference makes the compiler reject a buffer of another length, so no size check is
// needed at run time.
void WriteUnitBytes(const Unit& u, uint8_t (&out)[kUnitSavedSize]) {
  WriteRange(kUnitLayout, kUnitSavedBase, u, out, kUnitSavedSize);
}
void ReadUnitBytes(Unit& u, const uint8_t (&in)[kUnitSavedSize]) { ReadRange(kUnitLayout, kUnitSavedBase, u, in); }
void WriteAircraftBytes(const Unit& u, uint8_t (&out)[kAircraftSize]) {
  WriteRange(kAircraftLayout, kAircraftBase, u, out, kAircraftSize);
}
void ReadAircraftBytes(Unit& u, const uint8_t (&in)[kAircraftSize]) {
  ReadRange(kAircraftLayout, kAircraftBase, u, in);
}

// ---- State digest ----

namespace {

// The digest walks every unit every tick, so a record is packed straight
// into the digest's buffer, its long runs of fields copied whole; the
// saved-range serialiser, which goes through a function per field, is ten
// times slower.
static_assert(std::endian::native == std::endian::little, "fields are digested little-endian");
// Runs of consecutive fields of the record, each listed whole: their sizes
// add up to the run's span, so no padding lies inside and no field is left
// out; on a little-endian machine the run's bytes are then exactly its
// fields written one after the other.
#define UNIT_RUN(first, last) (offsetof(Unit, last) + sizeof(Unit::last) - offsetof(Unit, first))
// Padding bytes have no defined value, so copying them could give two equal units different
// digests. A field inserted in the middle of a run makes the span exceed this sum and stops the
// build until it is listed.
static_assert(UNIT_RUN(NWay, SubY) ==
                  sizeof(Unit::NWay) + sizeof(Unit::CurWay) + sizeof(Unit::OID) + sizeof(Unit::NIndex) +
                  sizeof(Unit::Selected) + sizeof(Unit::Spare31_1) + sizeof(Unit::Mirrored) + sizeof(Unit::Deferred) +
                  sizeof(Unit::Dead) + sizeof(Unit::Sliding) + sizeof(Unit::Spare31_6) + sizeof(Unit::StepWanted) +
                  sizeof(Unit::Engaged) + sizeof(Unit::AttackMode) + sizeof(Unit::Fleeing) + sizeof(Unit::Spare32) +
                  sizeof(Unit::FormMark) + sizeof(Unit::Spare33_0) + sizeof(Unit::FormMove) + sizeof(Unit::Confined) +
                  sizeof(Unit::StepRefused) + sizeof(Unit::capBuilding) + sizeof(Unit::Mobile) + sizeof(Unit::Worker) +
                  sizeof(Unit::IsTown) + sizeof(Unit::Ready) + sizeof(Unit::NoSearchVictim) + sizeof(Unit::NoAnswer) +
                  sizeof(Unit::NeedNoHelp) + sizeof(Unit::IsShip) + sizeof(Unit::AskMade) + sizeof(Unit::Circling) +
                  sizeof(Unit::Teleporting) + sizeof(Unit::Teleport) + sizeof(Unit::HoldGround) + sizeof(Unit::Spare35) +
                  sizeof(Unit::IsTransport) + sizeof(Unit::Aboard) + sizeof(Unit::Burning) + sizeof(Unit::Regenerates) +
                  sizeof(Unit::SeekWalls) + sizeof(Unit::AIUnit) + sizeof(Unit::Defender) + sizeof(Unit::Transformable) +
                  sizeof(Unit::AutoWork) + sizeof(Unit::Spare36) + sizeof(Unit::Lifter) + sizeof(Unit::DepotFlags) +
                  sizeof(Unit::DamageFactor) + sizeof(Unit::FactorTimer) + sizeof(Unit::MaxMagic) + sizeof(Unit::Magic) +
                  sizeof(Unit::ProgressMax) + sizeof(Unit::Progress) + sizeof(Unit::Serial) + sizeof(Unit::UnitKind) +
                  sizeof(Unit::SizeX) + sizeof(Unit::SizeY) + sizeof(Unit::Countdown) + sizeof(Unit::Life) +
                  sizeof(Unit::MaxLife) + sizeof(Unit::x) + sizeof(Unit::y) + sizeof(Unit::DestX) + sizeof(Unit::DestY) +
                  sizeof(Unit::ZoneX0) + sizeof(Unit::ZoneY0) + sizeof(Unit::ZoneX1) + sizeof(Unit::ZoneY1) +
                  sizeof(Unit::FormX) + sizeof(Unit::FormY) + sizeof(Unit::ShotDX) + sizeof(Unit::ShotDY) +
                  sizeof(Unit::Reload) + sizeof(Unit::ReloadTime) + sizeof(Unit::Reserved78) + sizeof(Unit::ArriveTries) +
                  sizeof(Unit::IdleTicks) + sizeof(Unit::BuildTotal) + sizeof(Unit::BuildDone) + sizeof(Unit::NNum) +
                  sizeof(Unit::SubX) + sizeof(Unit::SubY),
              "the run NWay .. SubY lists every field and holds no padding");
static_assert(UNIT_RUN(EnemyDist, NCargo) ==
                  sizeof(Unit::EnemyDist) + sizeof(Unit::EnemyID) + sizeof(Unit::EnemySerial) + sizeof(Unit::NMask) +
                  sizeof(Unit::WorkState) + sizeof(Unit::Carried) + sizeof(Unit::Charges) + sizeof(Unit::WorkTarget) +
                  sizeof(Unit::SeeRange) + sizeof(Unit::SearchTries) + sizeof(Unit::LightMode) + sizeof(Unit::LightRange)
                  + sizeof(Unit::DangerZone) + sizeof(Unit::Facing) + sizeof(Unit::AnimFrame) + sizeof(Unit::AnimTick) +
                  sizeof(Unit::AnimSpeed) + sizeof(Unit::IdleAnim) + sizeof(Unit::MoveAnim) + sizeof(Unit::Layer) +
                  sizeof(Unit::CurAnim) + sizeof(Unit::Cargo) + sizeof(Unit::Reserved118) + sizeof(Unit::NCargo),
              "the run EnemyDist .. NCargo lists every field and holds no padding");
static_assert(UNIT_RUN(FineX, Heading) ==
                  sizeof(Unit::FineX) + sizeof(Unit::FineY) + sizeof(Unit::FlyDestX) + sizeof(Unit::FlyDestY) +
                  sizeof(Unit::FlySpeedX) + sizeof(Unit::FlySpeedY) + sizeof(Unit::OrbitRadius) +
                  sizeof(Unit::Reserved152) + sizeof(Unit::Altitude) + sizeof(Unit::Heading),
              "the run FineX .. Heading lists every field and holds no padding");
static_assert(UNIT_RUN(Motion, WeaponRec) ==
                  sizeof(Unit::Motion) + sizeof(Unit::MotionPos) + sizeof(Unit::AnimSlot) + sizeof(Unit::WeaponRec),
              "the run Motion .. WeaponRec lists every field and holds no padding");
// The run above counts AnimSlot as one item, so a hole inside its entries would not show in that
// sum; it is ruled out here.
static_assert(sizeof(AnimSlotEntry) == sizeof(AnimSlotEntry::Anim) + sizeof(AnimSlotEntry::Kind) +
                                         sizeof(AnimSlotEntry::SubKind),
              "an animation slot holds no padding");
// A field added to the record needs its place in PackUnit.
static_assert(sizeof(Unit) == 336, "every field of Unit is packed by PackUnit");

// A write cursor without a bounds check: the caller must provide room for all that is packed, here
// kUnitDigestBytes.
struct RecordPacker {
  uint8_t* __restrict p;  // never the record itself, so loads need not wait for stores
  void U8(uint8_t v) { *p++ = v; }
  // Written low byte first, the same order in which Run copies 16-bit fields from memory.
  void U16(uint16_t v) {
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::memcpy(p, b, 2);
    p += 2;
  }
  // Copies N bytes starting at the first field and going on through the ones declared after it. N
  // is a constant, so the copy can be expanded inline.
  template <size_t N>
  void Run(const void* first) {
    std::memcpy(p, first, N);
    p += N;
  }
};

// Every field of the record in declaration order (the waypoint lists follow
// apart, being of any length); returns the bytes written.
constexpr size_t kUnitDigestBytes = 272;  // 268 used
// The two pointers must not overlap, as __restrict promises the compiler. Changing the order or
// width of anything packed here changes the digest of an unchanged game.
size_t PackUnit(const Unit& __restrict u, uint8_t* __restrict out) {
  RecordPacker r{out};
  // The fields packed singly lie outside the checked runs, so no assertion vouches for the space
  // between them; going field by field leaves any padding out.
  r.U8(u.Owner);
  r.U16(static_cast<uint16_t>(u.CrowdLink));
  r.U16(u.TypeRec);
  r.U8(u.PathValid);
  r.U8(u.PathDestX);
  r.U8(u.PathDestY);
  r.Run<UNIT_RUN(NWay, SubY)>(&u.NWay);
  r.Run<UNIT_RUN(EnemyDist, NCargo)>(&u.EnemyDist);
  r.Run<UNIT_RUN(FineX, Heading)>(&u.FineX);
  r.U16(static_cast<uint16_t>(u.FormLink));
  r.U8(u.GroupLink);
  r.U16(u.LocalOrder);
  r.U8(u.OrderPrio);
  r.Run<UNIT_RUN(Motion, WeaponRec)>(&u.Motion);
  return static_cast<size_t>(r.p - out);
}
#undef UNIT_RUN

}  // namespace

// Feeds the whole unit state to the writer in slot order, so the same units in different slots
// give a different digest.
void DigestUnitState(DigestWriter& w) {
  w.U16(MaxObj);
  w.U16(NewUnitID);
  for (int i = 0; i < MaxObj && i < kMaxUnits; i++) {
    const Unit* u = UnitTable[i];
    // An empty slot leaves a byte as well, so that a unit moving to another slot, or a slot
    // falling free, changes the digest.
    w.U8(u != nullptr);
    if (!u) continue;
    // Reserve offers room for the largest record and Advance then takes up only the bytes PackUnit
    // really wrote; the unused tail does not enter the digest.
    w.Advance(PackUnit(*u, w.Reserve(kUnitDigestBytes)));
    // The length goes before each list to mark where it ends. Otherwise X {1, 2} with an empty Y
    // would read the same as X {1} with Y {2}.
    w.U16(static_cast<uint16_t>(u->WayX.size()));
    w.Array(u->WayX.data(), u->WayX.size());
    w.U16(static_cast<uint16_t>(u->WayY.size()));
    w.Array(u->WayY.data(), u->WayY.size());
  }
  // Digested whole, blocks never touched included, so the result does not depend on which blocks
  // happen to be noted as written.
  w.Array(KindCount, sizeof KindCount);
}
