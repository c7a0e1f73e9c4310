#include "airsea/flyers.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "airsea/spells.h"
#include "airsea/weapons.h"
#include "descriptions/monster_type.h"
#include "engine/digest.h"
#include "engine/random.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "platform/platform.h"
#include "units/create.h"
#include "units/graphics.h"
#include "units/nation.h"
#include "units/orders.h"
#include "units/target_search.h"
#include "units/unit.h"
#include "units/unit_step.h"

// kNoUnit in every entry, set as bytes: the grid is emptied at every map.
static_assert(kNoUnit == 0xFFFF);
FlyCell::FlyCell() { std::memset(Units, 0xFF, sizeof Units); }
FlyGridTable FlyGrid;
int32_t MoverAltitude = 0;
uint8_t FlyerShadowMode = 0;

namespace {

constexpr int32_t kOrbitRadius = 3072;

// Seek order parameters by record offset.
constexpr int kSeekX = 11, kSeekY = 12, kSeekCountdown = 13, kSeekTarget = 14, kSeekSerial = 16;

int32_t CellCentre(int c) { return c * 512 + 256; }

bool InGrid(int bx, int by) { return bx >= 0 && by >= 0 && bx < kFlyGridSide && by < kFlyGridSide; }

FlyCell* CellAt(int bx, int by) { return InGrid(bx, by) ? &FlyGrid[by * kFlyGridSide + bx] : nullptr; }

FlyCell* CellOf(const Unit& u) { return CellAt(FlyBlockX(u.FineX), FlyBlockY(u.FineY)); }

bool Full(const FlyCell* c) { return !c || c->Count >= kFlyCellRoom; }

void RowEntryAdded(const FlyCell& c, int entry);
void RowEntryRemoved(const FlyCell& c, int entry, uint16_t oid);

void AddToCell(FlyCell& c, uint16_t oid) {
  for (int i = 0; i < kFlyCellRoom; i++)
    if (c.Units[i] == kNoUnit) {
      c.Units[i] = oid;
      c.Count++;
      RowEntryAdded(c, i);
      return;
    }
}

void RemoveFromCell(FlyCell& c, uint16_t oid) {
  for (int i = 0; i < kFlyCellRoom; i++)
    if (c.Units[i] == oid) {
      c.Units[i] = kNoUnit;
      if (c.Count > 0) c.Count--;
      RowEntryRemoved(c, i, oid);
    }
}

bool OnMapCell(int x, int y) { return x >= 0 && y >= 0 && x < kMapSide && y < kMapSide; }

// Turns the heading toward t by at most `rate` per tick.
void TurnToward(Unit& u, uint8_t t, int rate) {
  int d = (t - u.Heading) & 255;
  if (d < 128)
    u.Heading = d < rate ? t : static_cast<uint8_t>(u.Heading + rate);
  else
    u.Heading = 256 - d < rate ? t : static_cast<uint8_t>(u.Heading - rate);
  u.Facing = static_cast<uint8_t>(((u.Heading + 80) & 255) >> 5);
}

// Keeps a fine position on the map: cell 1 at the low edges, msx - 1 or
// msy - 1 at the high ones.
void ClampToMap(Unit& u) {
  if (FlyBlockX(u.FineX) < 0) u.FineX = 768;
  if (FlyBlockY(u.FineY) < 0) u.FineY = 768;
  if (FlyBlockX(u.FineX) >= msx >> 2) u.FineX = msx * 512 - 256;
  if (FlyBlockY(u.FineY) >= msy >> 2) u.FineY = msy * 512 - 256;
}

// ---- The flyers' poses ----
// The push reads some 15 neighbours for every flyer: during the flyers' step
// it reads them from this table of 16-byte rows, a copy of each slot's
// position and altitude, not from three cache lines of each 336-byte
// record. ClearAirMap fills it before the step, each step keeps the rows
// of the units it changes, MarkAirMap ends its use.
struct FlyPose {
  int32_t x = 0, y = 0, altitude = 0;
  bool flying = false;  // a live flyer: FlyerAt finds it
};
FlyPose Poses[kMaxUnits];
bool PosesKept = false;

FlyPose PoseOfSlot(int i) {
  const Unit* f = FlyerAt(static_cast<uint16_t>(i));
  return f ? FlyPose{f->FineX, f->FineY, f->Altitude, true} : FlyPose{};
}

// ---- The blocks' rows ----
// The same poses once more, block by block in the order of its entries, so
// that the push tests a block's entries at once instead of fetching each:
// positions as offsets from the block's corner and altitudes, each held to
// 16 bits. A held value lies far beyond the push's reach of anything the
// push starts from (within 30000 of the corner, altitude within 30000), so
// the entries it passes are those the full values pass, and their offsets
// are exact. A block's row is filled from Poses when the step first reads
// the block; from then on it follows the block's entries and the poses of
// the slots they name, each slot's one listing in a filled row being
// noted. A slot listed twice ends the rows' use for the step (the push
// reads Poses then). Like Poses, a copy of the records and the grid: not
// digested.
// A row is two halves of one cache line each, entries 0-7 and 8-15: a
// block takes its lowest free entries, so most blocks list flyers in the
// first half only and the push reads one line of them. Entry 15 is no
// entry; a lane whose bit is clear holds anything.
struct alignas(64) HalfRow {
  int16_t x[8], y[8], altitude[8];
};
// A row's head apart from the row, 16 bytes a block, so that the walk over
// five blocks learns from a few cache lines which rows to read at all: most
// of them list no flyer but the mover, or none near it. An empty block's
// row is never read nor written.
struct RowHead {
  uint16_t step = 0;  // the step the row was filled in
  uint16_t bits = 0;  // bit i for each entry naming a live flyer, bit 15 for Count not 0
  // The bounds of the held offsets and altitudes of every flyer the row
  // has held since it was filled: they only widen, so they hold the row's
  // flyers of now and maybe more. Low above high: none yet.
  int16_t lowX = 0, highX = 0, lowY = 0, highY = 0, lowAltitude = 0, highAltitude = 0;
};
static_assert(sizeof(RowHead) == 16 && offsetof(RowHead, lowX) == 4 && offsetof(RowHead, highAltitude) == 14);
constexpr int kBlocks = FlyGridTable::kCells;
constexpr int kHeld = 30000;
HalfRow Rows[2][kBlocks];
RowHead Heads[kBlocks];
// A row, and a slot's listing, are current when their step is RowsStep.
struct SlotListing {
  uint16_t step = 0;
  uint16_t at = 0;  // block * 16 + entry
};
SlotListing Listings[kMaxUnits];
uint16_t RowsStep = 0;
bool RowsKept = false;

int16_t Held(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }
// Of a block's index, never negative.
int32_t CornerX(int b) { return static_cast<int32_t>(static_cast<unsigned>(b) % kFlyGridSide) * 2048 + 256; }
int32_t CornerY(int b) { return static_cast<int32_t>(static_cast<unsigned>(b) / kFlyGridSide) * 2048 + 256; }
int BlockIndex(const FlyCell& c) { return static_cast<int>(&c - &std::as_const(FlyGrid)[0]); }
bool RowCurrent(int b) { return RowsKept && Heads[b].step == RowsStep; }
bool Listed(uint16_t oid) { return oid < kMaxUnits && Listings[oid].step == RowsStep; }
uint16_t RowBits(int b) { return Heads[b].bits; }
void SetRowBits(int b, uint32_t bits) { Heads[b].bits = static_cast<uint16_t>(bits); }
void SetCountBit(int b, const FlyCell& c) { SetRowBits(b, (RowBits(b) & 0x7FFFu) | (c.Count != 0 ? 0x8000u : 0u)); }

HalfRow& HalfOf(int b, int i) { return Rows[i >> 3][b]; }

void SetLane(int b, int i, const FlyPose& p) {
  HalfRow& h = HalfOf(b, i);
  const int16_t x = Held(static_cast<int64_t>(p.x) - CornerX(b)), y = Held(static_cast<int64_t>(p.y) - CornerY(b));
  const int16_t altitude = Held(p.altitude);
  h.x[i & 7] = x;
  h.y[i & 7] = y;
  h.altitude[i & 7] = altitude;
  RowHead& head = Heads[b];
  if (!p.flying) {
    head.bits = static_cast<uint16_t>(head.bits & ~(1u << i));
    return;
  }
  const auto bits = static_cast<uint16_t>(head.bits | 1u << i);
#if defined(__SSE2__)
  // The bounds widened in one go: lows to the minimum, highs to the maximum.
  const __m128i was = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&head));
  const __m128i pose = _mm_setr_epi16(0, 0, x, x, y, y, altitude, altitude);
  const __m128i lows = _mm_setr_epi16(0, 0, -1, 0, -1, 0, -1, 0), highs = _mm_setr_epi16(0, 0, 0, -1, 0, -1, 0, -1);
  const __m128i kept = _mm_andnot_si128(_mm_or_si128(lows, highs), was);
  const __m128i widened = _mm_or_si128(_mm_and_si128(lows, _mm_min_epi16(was, pose)),
                                       _mm_and_si128(highs, _mm_max_epi16(was, pose)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&head), _mm_or_si128(kept, widened));
#else
  head.lowX = std::min(head.lowX, x);
  head.highX = std::max(head.highX, x);
  head.lowY = std::min(head.lowY, y);
  head.highY = std::max(head.highY, y);
  head.lowAltitude = std::min(head.lowAltitude, altitude);
  head.highAltitude = std::max(head.highAltitude, altitude);
#endif
  head.bits = bits;
}

// Notes entry i of block b as oid's listing; a second listing ends the rows.
bool NoteListing(int b, int i, uint16_t oid) {
  if (oid >= kMaxUnits) return true;
  if (Listed(oid)) {
    RowsKept = false;
    return false;
  }
  Listings[oid] = SlotListing{RowsStep, static_cast<uint16_t>(b * 16 + i)};
  SetLane(b, i, Poses[oid]);
  return true;
}

// Block b's row filled from Poses; false once the rows end. The lanes of
// the entries naming no flyer are left as they were, and the bounds are
// those of the flyers' lanes, as NoteListing would leave them entry by
// entry.
[[gnu::noinline]] bool FillRow(int b) {
  RowHead& h = Heads[b];
  const FlyCell& c = std::as_const(FlyGrid)[b];
  const int32_t cornerX = CornerX(b), cornerY = CornerY(b);
  int32_t lowX = INT16_MAX, highX = INT16_MIN, lowY = INT16_MAX, highY = INT16_MIN;
  int32_t lowAltitude = INT16_MAX, highAltitude = INT16_MIN;
  uint32_t flying = 0;
  for (uint32_t listed = c.Others(kNoUnit); listed != 0; listed &= listed - 1) {
    const int i = std::countr_zero(listed);
    const uint16_t oid = c.Units[i];
    if (oid >= kMaxUnits) continue;
    if (Listed(oid)) {
      RowsKept = false;
      return false;
    }
    Listings[oid] = SlotListing{RowsStep, static_cast<uint16_t>(b * 16 + i)};
    const FlyPose& p = Poses[oid];
    if (!p.flying) continue;
    HalfRow& r = HalfOf(b, i);
    const int16_t x = Held(static_cast<int64_t>(p.x) - cornerX), y = Held(static_cast<int64_t>(p.y) - cornerY);
    const int16_t altitude = Held(p.altitude);
    r.x[i & 7] = x;
    r.y[i & 7] = y;
    r.altitude[i & 7] = altitude;
    flying |= 1u << i;
    lowX = std::min<int32_t>(lowX, x);
    highX = std::max<int32_t>(highX, x);
    lowY = std::min<int32_t>(lowY, y);
    highY = std::max<int32_t>(highY, y);
    lowAltitude = std::min<int32_t>(lowAltitude, altitude);
    highAltitude = std::max<int32_t>(highAltitude, altitude);
  }
  h.bits = static_cast<uint16_t>(flying | (c.Count != 0 ? 0x8000u : 0u));
  h.lowX = static_cast<int16_t>(lowX);
  h.highX = static_cast<int16_t>(highX);
  h.lowY = static_cast<int16_t>(lowY);
  h.highY = static_cast<int16_t>(highY);
  h.lowAltitude = static_cast<int16_t>(lowAltitude);
  h.highAltitude = static_cast<int16_t>(highAltitude);
  h.step = RowsStep;
  return true;
}

void RowEntryAdded(const FlyCell& c, int entry) {
  const int b = BlockIndex(c);
  if (!RowCurrent(b)) return;
  SetCountBit(b, c);
  NoteListing(b, entry, c.Units[entry]);
}

void RowEntryRemoved(const FlyCell& c, int entry, uint16_t oid) {
  const int b = BlockIndex(c);
  if (!RowCurrent(b)) return;
  SetCountBit(b, c);
  SetLane(b, entry, FlyPose{});
  if (Listed(oid) && Listings[oid].at == b * 16 + entry) Listings[oid].step = 0;
}

void KeepPose(uint16_t slot) {
  const FlyPose p = PoseOfSlot(slot);
  Poses[slot] = p;
  if (RowsKept && Listed(slot)) SetLane(Listings[slot].at >> 4, Listings[slot].at & 15, p);
}
// Keeps the row of a slot when its unit leaves scope changed.
class PoseKeeper {
 public:
  explicit PoseKeeper(uint16_t slot) : slot_(slot) {}
  ~PoseKeeper() {
    if (PosesKept && slot_ < kMaxUnits) KeepPose(slot_);
  }
  PoseKeeper(const PoseKeeper&) = delete;
  PoseKeeper& operator=(const PoseKeeper&) = delete;

 private:
  uint16_t slot_;
};

// The push on (x0, y0) from the block's flyers (but own) near MoverAltitude,
// each pose given by poseOf(entry, pose) (false: no flyer).
template <class PoseOf>
void Push(const FlyCell& c, int32_t x0, int32_t y0, int32_t& outX, int32_t& outY, uint16_t own, PoseOf poseOf) {
  outX = outY = 0;
  if (c.Count == 0) return;
  for (uint32_t listed = c.Others(own); listed != 0; listed &= listed - 1) {
    FlyPose o;
    if (!poseOf(c.Units[std::countr_zero(listed)], o) || std::abs(o.altitude - MoverAltitude) >= 8) continue;
    int32_t ox = o.x, oy = o.y;
    // Two at one point push as if the other stood just right and below.
    if (ox == x0 && oy == y0) {
      ox += 3;
      oy += 3;
    }
    const int32_t s = std::abs(x0 - ox) + std::abs(y0 - oy);
    if (s > 0 && s < 1360) {
      outX += (x0 - ox) * 32 / s;
      outY += (y0 - oy) * 32 / s;
    }
  }
}

bool RecordPose(uint16_t e, FlyPose& pose) {
  pose = e < kMaxUnits ? PoseOfSlot(e) : FlyPose{};
  return pose.flying;
}

bool KeptPose(uint16_t e, FlyPose& pose) {
  if (e >= kMaxUnits) return false;
  pose = Poses[e];
#ifndef NDEBUG
  const FlyPose r = PoseOfSlot(e);
  assert(r.flying == pose.flying && r.x == pose.x && r.y == pose.y && r.altitude == pose.altitude);
#endif
  return pose.flying;
}

#ifndef NDEBUG
// Every entry of a read row but own's as the records and the grid have it.
void CheckRow(int b, uint16_t own) {
  const FlyCell& c = std::as_const(FlyGrid)[b];
  assert(((RowBits(b) >> 15) != 0) == (c.Count != 0));
  for (int i = 0; i < kFlyCellRoom; i++) {
    const uint16_t e = c.Units[i];
    if (e == own) continue;
    const FlyPose p = e < kMaxUnits ? PoseOfSlot(e) : FlyPose{};
    assert(((RowBits(b) >> i) & 1) == p.flying);
    const HalfRow& r = HalfOf(b, i);
    assert(!p.flying || (r.x[i & 7] == Held(static_cast<int64_t>(p.x) - CornerX(b)) &&
                         r.y[i & 7] == Held(static_cast<int64_t>(p.y) - CornerY(b)) &&
                         r.altitude[i & 7] == Held(p.altitude)));
    assert(e >= kMaxUnits || (Listed(e) && Listings[e].at == b * 16 + i));
    const RowHead& h = Heads[b];
    assert(!p.flying || (h.lowX <= r.x[i & 7] && r.x[i & 7] <= h.highX && h.lowY <= r.y[i & 7] &&
                         r.y[i & 7] <= h.highY && h.lowAltitude <= r.altitude[i & 7] &&
                         r.altitude[i & 7] <= h.highAltitude));
  }
}
#endif

// The push on the mover from the fly grid's blocks: with the rows kept and
// the mover's offsets from the corners held, from each block's row, else
// from Poses or the records.
#if defined(__SSE2__)
// The mover seen from one block's corner: its offsets and altitude in every
// lane, and against a head's lanes (none, none, x, x, y, y, altitude,
// altitude).
struct RowMover {
  __m128i x, y, alt, bounds;
};

RowMover MoverAt(int32_t mx, int32_t my, int32_t altitude) {
  const auto x = static_cast<int16_t>(mx), y = static_cast<int16_t>(my), a = static_cast<int16_t>(altitude);
  return {_mm_set1_epi16(x), _mm_set1_epi16(y), _mm_set1_epi16(a), _mm_setr_epi16(0, 0, x, x, y, y, a, a)};
}

// The same mover seen from the corner dx blocks right and dy below.
RowMover Beside(const RowMover& m, int dx, int dy) {
  const auto sx = static_cast<int16_t>(-dx * 2048), sy = static_cast<int16_t>(-dy * 2048);
  return {_mm_add_epi16(m.x, _mm_set1_epi16(sx)), _mm_add_epi16(m.y, _mm_set1_epi16(sy)), m.alt,
          _mm_add_epi16(m.bounds, _mm_setr_epi16(0, 0, sx, sx, sy, sy, 0, 0))};
}

// False when the head's bounds lie beyond the push's reach of the mover, so
// that the row need not be read: every entry's distance (held to 2047 a
// side) and altitude difference is at least the bounds'.
[[gnu::always_inline]] inline bool MayReach(const RowHead& h, const RowMover& m) {
  const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&h));
  const __m128i highs = _mm_setr_epi16(0, 0, 0, -1, 0, -1, 0, -1);
  // low - mover and mover - high, saturated.
  __m128i d = _mm_subs_epi16(head, m.bounds);
  d = _mm_subs_epi16(_mm_xor_si128(d, highs), highs);
  // Each side's gap in both lanes of its pair, then x's and y's summed.
  const __m128i swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(d, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
  const __m128i gap = _mm_max_epi16(_mm_max_epi16(d, swapped), _mm_setzero_si128());
  const __m128i sums = _mm_adds_epi16(gap, _mm_srli_si128(gap, 4));
  const __m128i beyond = _mm_setr_epi16(INT16_MAX, INT16_MAX, 1359, INT16_MAX, INT16_MAX, INT16_MAX, 7, INT16_MAX);
  return _mm_movemask_epi8(_mm_cmpgt_epi16(sums, beyond)) == 0;
}

// The push of one half of a row on the mover, added to sumX and sumY lane
// by lane, from the entries whose bits of `lanes` are set (bit i for entry
// i of the half). An entry pushes when its altitude differs by less than 8
// and its distance s (each side held to 2047; one at the very point counts
// as 3 right and below) is above 0 and below 1360; then each side is exact,
// and so is the push (mover - entry) * 32 / s in floats: the quotient is at
// most 32 and an integer or at least 1 / s off one, far above the rounding.
[[gnu::always_inline]] inline void PushFromHalf(const HalfRow& r, uint32_t lanes, const RowMover& m, __m128i& sumX,
                                                __m128i& sumY) {
  const __m128i zero = _mm_setzero_si128(), three = _mm_set1_epi16(3), far = _mm_set1_epi16(2047);
  const __m128i laneBits = _mm_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128);
  __m128i ox = _mm_load_si128(reinterpret_cast<const __m128i*>(r.x));
  __m128i oy = _mm_load_si128(reinterpret_cast<const __m128i*>(r.y));
  const __m128i da = _mm_subs_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(r.altitude)), m.alt);
  const __m128i listed =
      _mm_cmpeq_epi16(_mm_and_si128(_mm_set1_epi16(static_cast<int16_t>(lanes)), laneBits), laneBits);
  const __m128i same = _mm_and_si128(_mm_cmpeq_epi16(ox, m.x), _mm_cmpeq_epi16(oy, m.y));
  ox = _mm_add_epi16(ox, _mm_and_si128(same, three));
  oy = _mm_add_epi16(oy, _mm_and_si128(same, three));
  const __m128i dx = _mm_subs_epi16(m.x, ox), dy = _mm_subs_epi16(m.y, oy);
  auto size = [&](__m128i d) { return _mm_min_epi16(_mm_max_epi16(d, _mm_subs_epi16(zero, d)), far); };
  const __m128i s = _mm_add_epi16(size(dx), size(dy));
  // -8 < da < 8 and 0 < s < 1360 as unsigned ranges from 0: da + 7 at most
  // 14 and s - 1 at most 1358 (da + 7 wraps only above 32760, where it
  // stays above 14; s is 0 to 4094, and 0 wraps to 65535).
  const __m128i off = _mm_or_si128(_mm_subs_epu16(_mm_add_epi16(da, _mm_set1_epi16(7)), _mm_set1_epi16(14)),
                                   _mm_subs_epu16(_mm_sub_epi16(s, _mm_set1_epi16(1)), _mm_set1_epi16(1358)));
  const __m128i pass = _mm_and_si128(listed, _mm_cmpeq_epi16(off, zero));
  const int pushing = _mm_movemask_epi8(pass);
  if (pushing == 0) return;
  // Lanes 0-3 and 4-7 widened to 32 bits, each four only where one of them
  // pushes (a block takes its lowest free entries: mostly lanes 0-3); a
  // lane that does not push divides by 1 and is masked out.
  const __m128i divisor = _mm_max_epi16(s, _mm_set1_epi16(1));
  auto four = [&](auto widen) __attribute__((always_inline)) {
    const __m128 size = _mm_cvtepi32_ps(widen(divisor));
    const __m128i mask = widen(pass);
    auto push = [&](__m128i d) {
      const __m128 n = _mm_cvtepi32_ps(_mm_slli_epi32(widen(d), 5));
      return _mm_and_si128(_mm_cvttps_epi32(_mm_div_ps(n, size)), mask);
    };
    sumX = _mm_add_epi32(sumX, push(dx));
    sumY = _mm_add_epi32(sumY, push(dy));
  };
  if ((pushing & 0x00FF) != 0) four([](__m128i v) { return _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16); });
  if ((pushing & 0xFF00) != 0) four([](__m128i v) { return _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16); });
}

int32_t SumOfLanes(__m128i v) {
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(v);
}
#else
// The mover's offsets from one block's corner and its altitude.
struct RowMover {
  int32_t x, y, alt;
};
RowMover MoverAt(int32_t mx, int32_t my, int32_t altitude) { return {mx, my, altitude}; }
RowMover Beside(const RowMover& m, int dx, int dy) { return {m.x - dx * 2048, m.y - dy * 2048, m.alt}; }
bool MayReach(const RowHead& h, const RowMover& m) {
  const int32_t gapX = std::max({h.lowX - m.x, m.x - h.highX, 0}), gapY = std::max({h.lowY - m.y, m.y - h.highY, 0});
  return gapX + gapY < 1360 && m.alt > h.lowAltitude - 8 && m.alt < h.highAltitude + 8;
}
#endif

// The push on the mover from block b's flyers (but own), from its row,
// added to the sums; inlined in the walk over five blocks, which calls it
// for every flyer. The mover's own block is nearly always in reach (its
// bounds hold the mover's pose of the last step) and is read without
// testing them: the test passes over rows that push nothing, nothing more.
template <bool kOwnBlock, class Sum>
[[gnu::always_inline]] inline void PushFromRow(int b, const RowMover& m, uint16_t own, Sum& sumX, Sum& sumY) {
#ifndef NDEBUG
  CheckRow(b, own);
#endif
  const RowHead& h = Heads[b];
  uint32_t listed = h.bits;
  if (listed < 0x8000u || (!kOwnBlock && !MayReach(h, m))) return;  // Count 0, or none near
  listed &= 0x7FFFu;
  if (Listed(own) && Listings[own].at >> 4 == b) listed &= ~(1u << (Listings[own].at & 15));
  if (listed == 0) return;
#if defined(__SSE2__)
  if ((listed & 0xFFu) != 0) PushFromHalf(Rows[0][b], listed & 0xFFu, m, sumX, sumY);
  if ((listed >> 8) != 0) PushFromHalf(Rows[1][b], listed >> 8, m, sumX, sumY);
#else
  for (; listed != 0; listed &= listed - 1) {
    const int i = std::countr_zero(listed);
    const HalfRow& r = HalfOf(b, i);
    int32_t ox = r.x[i & 7], oy = r.y[i & 7];
    if (ox == m.x && oy == m.y) ox += 3, oy += 3;
    const int32_t dx = m.x - ox, dy = m.y - oy;
    const int32_t s = std::min(std::abs(dx), 2047) + std::min(std::abs(dy), 2047);
    if (std::abs(r.altitude[i & 7] - m.alt) >= 8 || s <= 0 || s >= 1360) continue;
    sumX += dx * 32 / s;
    sumY += dy * 32 / s;
  }
#endif
}

// The push on (x0, y0) from block b's flyers (but own) without the rows,
// added to the sums.
[[gnu::noinline]] void PushFromPoses(int b, int32_t x0, int32_t y0, int32_t& sumX, int32_t& sumY, uint16_t own) {
  int32_t ox = 0, oy = 0;
  if (PosesKept)
    Push(std::as_const(FlyGrid)[b], x0, y0, ox, oy, own, KeptPose);
  else
    Push(std::as_const(FlyGrid)[b], x0, y0, ox, oy, own, RecordPose);
  sumX += ox;
  sumY += oy;
}

// Repulsion from the unit's block and its four neighbours.
void Repulsion(const Unit& u, int bx, int by, int32_t& px, int32_t& py) {
  MoverAltitude = u.Altitude;
  const int32_t x0 = u.FineX, y0 = u.FineY;
  const uint16_t own = u.OID;
  // In block (bx, by) the mover lies within 4095 of the five blocks'
  // corners: its offsets are held.
  const bool held = MoverAltitude >= -kHeld && MoverAltitude <= kHeld && InGrid(bx, by) && FlyBlockX(x0) == bx &&
                    FlyBlockY(y0) == by;
  const RowMover mover = held ? MoverAt(x0 - CornerX(by * kFlyGridSide + bx), y0 - CornerY(by * kFlyGridSide + bx),
                                        MoverAltitude)
                              : RowMover{};
#if defined(__SSE2__)
  __m128i rowX = _mm_setzero_si128(), rowY = _mm_setzero_si128();
#else
  int32_t rowX = 0, rowY = 0;
#endif
  // The push of the blocks read without the rows, summed apart.
  int32_t sum[2] = {0, 0};
  auto fromPoses = [x0, y0, own, sum = &sum[0]](int b) { PushFromPoses(b, x0, y0, sum[0], sum[1], own); };
  if (held && RowsKept) {
    // Block (bx, by) is in the grid, and so are the neighbours the tests
    // below let through. A row that cannot be filled ends the rows' use
    // (kept follows RowsKept, which only FillRow changes here).
    const uint16_t step = RowsStep;
    bool kept = true;
    auto current = [&](int b) __attribute__((always_inline)) {
      return kept && (Heads[b].step == step || (kept = FillRow(b)));
    };
    auto add = [&](int dx, int dy) __attribute__((always_inline)) {
      const int b = (by + dy) * kFlyGridSide + bx + dx;
      if (current(b)) {
        PushFromRow<false>(b, Beside(mover, dx, dy), own, rowX, rowY);
        return;
      }
      fromPoses(b);
    };
    const int b = by * kFlyGridSide + bx;
    if (current(b))
      PushFromRow<true>(b, mover, own, rowX, rowY);
    else
      fromPoses(b);
    if (bx > 0) add(-1, 0);
    if (by > 0) add(0, -1);
    if (bx <= msx >> 2 && bx < kFlyGridSide - 1) add(1, 0);
    if (by <= msy >> 2 && by < kFlyGridSide - 1) add(0, 1);
  } else {
    auto add = [&](int dx, int dy) {
      if (InGrid(bx + dx, by + dy)) fromPoses((by + dy) * kFlyGridSide + bx + dx);
    };
    add(0, 0);
    if (bx > 0) add(-1, 0);
    if (by > 0) add(0, -1);
    if (bx <= msx >> 2) add(1, 0);
    if (by <= msy >> 2) add(0, 1);
  }
#if defined(__SSE2__)
  px = sum[0] + SumOfLanes(rowX);
  py = sum[1] + SumOfLanes(rowY);
#else
  px = sum[0] + rowX;
  py = sum[1] + rowY;
#endif
}

// Scales (x, y) down to the length `limit` (sum of absolute values) when it
// is longer.
void Limit(int32_t& x, int32_t& y, int32_t limit) {
  const int32_t n = std::abs(x) + std::abs(y);
  if (n > limit) {
    x = static_cast<int32_t>(static_cast<int64_t>(x) * limit / n);
    y = static_cast<int32_t>(static_cast<int64_t>(y) * limit / n);
  }
}

// The opening of a steering step: the position back on the map, its
// block, the repulsion there and the raw desire toward the destination.
struct Steering {
  int bx, by;
  int32_t px, py;  // repulsion
  int32_t dx, dy, m;  // destination - position, and its length
};
Steering BeginSteering(Unit& u) {
  ClampToMap(u);
  Steering s;
  s.bx = FlyBlockX(u.FineX);
  s.by = FlyBlockY(u.FineY);
  Repulsion(u, s.bx, s.by, s.px, s.py);
  s.dx = u.FlyDestX - u.FineX;
  s.dy = u.FlyDestY - u.FineY;
  s.m = std::abs(s.dx) + std::abs(s.dy);
  return s;
}

// The rest of a steering step: the velocity change toward a, the stop
// rule, the move and the change of block.
void Accelerate(Unit& u, int32_t ax, int32_t ay, int bx, int by) {
  int32_t gx = ax - (u.FlySpeedX >> 3), gy = ay - (u.FlySpeedY >> 3);
  Limit(gx, gy, 32);
  u.FlySpeedX += gx;
  u.FlySpeedY += gy;
  if (gx == 0 && gy == 0 && std::abs(u.FlySpeedX) < 8 && std::abs(u.FlySpeedY) < 8) u.FlySpeedX = u.FlySpeedY = 0;

  const int32_t oldX = u.FineX, oldY = u.FineY;
  u.FineX += u.FlySpeedX;
  u.FineY += u.FlySpeedY;
  ClampToMap(u);
  const int nbx = FlyBlockX(u.FineX), nby = FlyBlockY(u.FineY);
  if (nbx == bx && nby == by) return;
  FlyCell* to = CellAt(nbx, nby);
  if (Full(to)) {
    // A full block stops the flyer at its border; it keeps pressing.
    u.FineX = oldX;
    u.FineY = oldY;
    return;
  }
  if (FlyCell* from = CellAt(bx, by)) RemoveFromCell(*from, u.OID);
  AddToCell(*to, u.OID);
}

// The cell from the fine position; the unit's KindCount entry follows it
// into another 4 x 4 block, so that death and landing take it from where
// it is.
void SettleCell(Unit& u) {
  const uint8_t nx = static_cast<uint8_t>(u.FineX >> 9), ny = static_cast<uint8_t>(u.FineY >> 9);
  if ((nx >> 2) != (u.x >> 2) || (ny >> 2) != (u.y >> 2)) {
    if (uint8_t* c = KindCounter(u.NNum, u.x, u.y, u.UnitKind)) --*c;
    if (uint8_t* c = KindCounter(u.NNum, nx, ny, u.UnitKind)) ++*c;
  }
  u.x = nx;
  u.y = ny;
}

// ---- The slots that may hold a flyer ----
// Bit i % 64 of word i / 64 for every slot holding a flyer and some that
// held one, so that the air-map passes and the flyers' step pass over the
// other slots without reading their records. A unit becomes a flyer only
// by StartFlying, which sets its bit, or by a load, which empties the grid
// first: ClearFlyGrid has the next ClearAirMap look at every slot again.
// ClearAirMap clears the bits of slots it finds holding no flyer; their
// Poses rows are empty. A copy of the records: not digested.
static_assert(kMaxUnits % 64 == 0);
uint64_t MayFly[kMaxUnits / 64];
bool MayFlyLost = true;

// The lowest slot from i up whose bit is set, or kMaxUnits.
int NextMayFly(int i) {
  if (i >= kMaxUnits) return kMaxUnits;
  int w = i >> 6;
  uint64_t bits = MayFly[w] & (~uint64_t{0} << (i & 63));
  while (bits == 0) {
    if (++w == kMaxUnits / 64) return kMaxUnits;
    bits = MayFly[w];
  }
  return w * 64 + std::countr_zero(bits);
}

// The flyer-specific set-up shared by creation and lifting.
void StartFlying(Unit& u) {
  if (&u >= UnitStore && &u < UnitStore + kMaxUnits) {
    const auto slot = static_cast<size_t>(&u - UnitStore);
    MayFly[slot >> 6] |= uint64_t{1} << (slot & 63);
  }
  u.Layer = 2;
  u.IsShip = false;
  u.Altitude = 0;
  u.OrbitRadius = kOrbitRadius;
  u.Circling = false;
  SetAnimSlot(u, 1, 2, 0);
  SetAnimSlot(u, 2, 3, 0);
}

void PlaceAt(Unit& u, int x, int y) {
  u.FineX = u.FlyDestX = CellCentre(x);
  u.FineY = u.FlyDestY = CellCentre(y);
}

// The verbs' common opening: the running order's type before the change
// decides IdleTicks.
uint16_t GiveFlyOrder(Unit& u, int priority, uint8_t type, uint8_t handler) {
  const uint8_t before = u.LocalOrder != kNoOrder ? OrderAt(u.LocalOrder).OrderType : 0;
  const uint16_t slot = GiveOrder(u, priority, VerbNeed::Mobile, VerbLink::Replace, type, handler);
  if (slot == kNoOrder) return kNoOrder;
  if (before != OT_Move) u.IdleTicks = 0;
  return slot;
}

void EndAttack(Unit& u) {
  FreeMotion(u);
  DropRunningOrder(u);
  u.Circling = false;
}

bool Hostile(const Unit& u, const Unit& t) { return (t.NMask & u.NMask) == 0; }

// The seeker's catch becomes a unit of its type's UfoType. Refused (false)
// for a type index the nation has no type for and for a loaded transport,
// whose passengers the new set-up would lose.
bool Transform(Unit& t) {
  const PoseKeeper keep(t.OID);
  const MonsterType* old = t.Type();
  if (!old || t.Owner >= NumNations) return false;
  Nation& n = Nations[t.Owner];
  const int index = old->UfoType;
  if (index >= n.NMon || index >= MaxTypes || !n.Mon[index] || t.NCargo != 0) return false;
  MonsterType& type = *n.Mon[index];
  FreeUnitData(t);
  if (uint8_t* c = KindCounter(t.NNum, t.x, t.y, t.UnitKind)) --*c;
  InitUnit(t, type);
  CopyTypeFields(t, type);
  if (uint8_t* c = KindCounter(t.NNum, t.x, t.y, t.UnitKind)) ++*c;
  t.NIndex = t.TypeRec = static_cast<uint16_t>(index);
  StartStanding(t);
  return true;
}

}  // namespace

Unit* FlyerAt(uint16_t oid) {
  Unit* u = UnitAt(oid);
  return u && u->Layer == 2 ? u : nullptr;
}

int FlyBlockX(int32_t fineX) { return (fineX - 256) >> 11; }
int FlyBlockY(int32_t fineY) { return (fineY - 256) >> 11; }

uint32_t FlyCell::Others(uint16_t own) const {
  static_assert(sizeof(FlyCell) == 32 && offsetof(FlyCell, Units) == 2);
#if defined(__SSE2__)
  // The count and the 15 entries are 16 words: two loads and compares.
  const __m128i* p = reinterpret_cast<const __m128i*>(this);
  const __m128i lo = _mm_loadu_si128(p), hi = _mm_loadu_si128(p + 1);
  const __m128i none = _mm_set1_epi16(static_cast<int16_t>(kNoUnit)), self = _mm_set1_epi16(static_cast<int16_t>(own));
  const __m128i skipLo = _mm_or_si128(_mm_cmpeq_epi16(lo, none), _mm_cmpeq_epi16(lo, self));
  const __m128i skipHi = _mm_or_si128(_mm_cmpeq_epi16(hi, none), _mm_cmpeq_epi16(hi, self));
  const uint32_t skip = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(skipLo, skipHi)));
  return (~skip & 0xFFFEu) >> 1;
#else
  uint32_t bits = 0;
  for (int i = 0; i < kFlyCellRoom; i++)
    if (Units[i] != kNoUnit && Units[i] != own) bits |= 1u << i;
  return bits;
#endif
}

void FlyCell::FlyRepulsion(int32_t x0, int32_t y0, int32_t& outX, int32_t& outY, uint16_t own) const {
  Push(*this, x0, y0, outX, outY, own, RecordPose);
}

void RemoveFromFlyCell(const Unit& u) {
  if (FlyCell* c = CellOf(u)) RemoveFromCell(*c, u.OID);
}

void FlyGridTable::Empty() {
  written_.Empty([this](int i) { cells_[i] = FlyCell(); },
                 [this] {
                   for (FlyCell& c : cells_) c = FlyCell();
                 });
}

void ClearFlyGrid() {
  FlyGrid.Empty();
  PosesKept = RowsKept = false;
  MayFlyLost = true;
  // The last steered flyer's altitude is the digest's too.
  MoverAltitude = 0;
}

bool CreateFlyObject(Nation& nation, int x, int y, int typeIndex) {
  NewUnitID = kNoUnit;
  FlyCell* cell = CellAt(x >> 2, y >> 2);
  if (Full(cell) || x < 0 || y < 0) return false;
  const int slot = LowestFreeSlot();
  if (slot < 0) return false;
  const PoseKeeper keep(static_cast<uint16_t>(slot));
  if (typeIndex < 0 || typeIndex >= nation.NMon || typeIndex >= MaxTypes || !nation.Mon[typeIndex]) return false;
  MonsterType& type = *nation.Mon[typeIndex];

  Unit& u = OpenSlot(slot);
  AddToCell(*cell, static_cast<uint16_t>(slot));
  OpenUnit(u, nation, type, typeIndex, x, y);
  PlaceAt(u, x, y);
  u.FlySpeedX = u.FlySpeedY = 0;
  u.Heading = static_cast<uint8_t>(GetRandom() & 255);
  StartFlying(u);
  nation.NUnits++;
  if (type.SpecialFlags & MonsterType::SF_UFO) FlySeek(u);
  return true;
}

void LiftObject(Unit& u, uint16_t lifter) {
  const PoseKeeper keep(u.OID);
  const MonsterType* type = u.Type();
  if (lifter == kNoUnit || u.Layer == 2 || !type || !(type->SpecialFlags & MonsterType::SF_CANFLYUP)) return;
  u.Lifter = lifter;
  ClearOrders(u);
  FreeMotion(u);
  FlyCell* cell = CellAt(u.x >> 2, u.y >> 2);
  if (Full(cell)) return;  // stays on the ground, orderless
  if (OnMapCell(u.x, u.y)) {
    const int i = u.y * kMapSide + u.x;
    if (LLock[i] != 0) {
      DecCellLocks(u.x, u.y);
      LLock[i] = 0;
    }
    UnitMap[i] = kNoUnit;
  }
  AddToCell(*cell, u.OID);
  PlaceAt(u, u.x, u.y);
  u.FlySpeedX = 0;
  u.FlySpeedY = -128;  // a jump northward
  u.Heading = static_cast<uint8_t>(u.Facing * 32 + 16);
  u.Ready = true;
  u.Reload = 0;
  u.WorkTarget = kNoUnit;
  for (AnimSlotEntry& s : u.AnimSlot) s = AnimSlotEntry{};
  SetAnimSlot(u, 0, 0, 0);
  StartAnim(u, 0);
  u.OrderPrio = 0;
  u.AnimTick = 0;
  u.SubX = u.SubY = 0;
  u.Reserved78 = 0;
  u.IdleTicks = 100;
  u.Dead = false;
  u.EnemyDist = 5000;
  u.AttackMode = u.Fleeing = false;
  u.EnemyID = kNoUnit;
  StartFlying(u);
}

void LandFlyObject(Unit& u) {
  const PoseKeeper keep(u.OID);
  const MonsterType* type = u.Type();
  if (u.Layer != 2 || !type || !(type->SpecialFlags & MonsterType::SF_CANFLYUP)) return;
  for (int k = 0; k < 4; k++) {
    const int r1 = GetRandom();
    const int r2 = GetRandom();
    SpawnSmoke((u.FineX >> 2) + (r2 & 255) - 128, (u.FineY >> 2) + (r1 & 255) - 128);
  }
  if (!OnMapCell(u.x, u.y)) return;
  const int i = u.y * kMapSide + u.x;
  if (LLock[i] != 0) {
    Die(u);
    return;
  }
  ClearOrders(u);
  FreeMotion(u);
  RemoveFromFlyCell(u);
  u.Layer = 0;
  AirMap[i] = kNoUnit;
  UnitMap[i] = u.OID;
  LLock[i] = 1;
  IncCellLocks(u.x, u.y);
}

void ProcessFlyObject(Unit* unit) {
  if (!unit || unit->Layer != 2) return;
  Unit& u = *unit;
  const PoseKeeper keep(unit >= UnitStore && unit < UnitStore + kMaxUnits ? static_cast<uint16_t>(unit - UnitStore)
                                                                          : kNoUnit);
  if (u.NNum == LocalNation) LightUnit(u);

  if (u.Lifter != kNoUnit) {
    // A lifter that died lets go as one that vanished does.
    Unit* l = UnitAt(u.Lifter);
    if (!l || l->Dead || l->Magic == 0) {
      LandFlyObject(u);
      return;
    }
    if ((GameTickNo & 31) == 0) l->Magic--;
    if (l->Magic < 8) {
      LandFlyObject(u);
      return;
    }
  }

  const uint8_t tick = u.AnimTick;
  if (u.Circling)
    MoveFlyObjectAround(u);
  else
    MoveFlyObject(u);
  u.AnimTick = tick;

  if (u.Dead) u.AnimSpeed = 1;
  if (!AnimCycleEnds(u)) return;

  if (u.Dead) {
    UnitTable[u.OID] = nullptr;
    return;
  }
  if (!u.NoSearchVictim) SearchVictim(u);
  if (u.Life == 0) {
    Die(u);
    return;
  }
  StartAnim(u, 0);
  if (u.LocalOrder == kNoOrder) {
    u.OrderPrio = 0;
    u.FlyDestX = u.FineX;
    u.FlyDestY = u.FineY;
  } else {
    RunHandler(OrderAt(u.LocalOrder), u);
  }
}

void MoveFlyObject(Unit& u) {
  Steering s = BeginSteering(u);
  if (s.m < 128)
    s.dx = s.dy = 0;
  else
    Limit(s.dx, s.dy, 256);
  int32_t ax = s.px + (s.dx >> 3), ay = s.py + (s.dy >> 3);
  Limit(ax, ay, 32);
  Accelerate(u, ax, ay, s.bx, s.by);

  u.Altitude = 0;
  const int32_t vx = std::abs(u.FlySpeedX), vy = std::abs(u.FlySpeedY);
  if (vx > 32 || vy > 32) {
    u.Altitude = (vx + vy) >> 3;
    TurnToward(u, DirectionOf(u.FlySpeedX, u.FlySpeedY), 5);
  }
  SettleCell(u);
  const uint8_t frame = u.AnimFrame;
  StartAnim(u, 0);
  u.AnimFrame = frame;
  u.AnimSpeed = 2;
}

void MoveFlyObjectAround(Unit& u) {
  Steering s = BeginSteering(u);
  int32_t ax = s.px, ay = s.py;
  if (s.m < u.OrbitRadius) {
    Limit(s.dx, s.dy, 256);
    ax -= s.dx >> 4;
    ay -= s.dy >> 4;
  } else if (s.m > u.OrbitRadius + 1024) {
    Limit(s.dx, s.dy, 256);
    ax += s.dx >> 3;
    ay += s.dy >> 3;
  } else {
    u.FlySpeedX -= u.FlySpeedX >> 3;
    u.FlySpeedY -= u.FlySpeedY >> 3;
  }
  Accelerate(u, ax, ay, s.bx, s.by);

  u.Altitude = (std::abs(u.FlySpeedX) + std::abs(u.FlySpeedY)) >> 3;
  const int32_t tx = u.FlyDestX - u.FineX, ty = u.FlyDestY - u.FineY;
  if (std::abs(tx) > 32 || std::abs(ty) > 32) TurnToward(u, DirectionOf(tx, ty), 16);
  SettleCell(u);
  u.AnimSpeed = 2;
}

// ---- Orders ----

void FlyMoveTo(Unit& u, int x, int y, int priority) {
  const uint16_t slot = GiveFlyOrder(u, priority, OT_Move, H_FlyMoveLink);
  if (slot == kNoOrder) return;
  Order& o = OrderAt(slot);
  o.SetByte(11, static_cast<uint8_t>(x));
  o.SetByte(12, static_cast<uint8_t>(y));
  u.FlyDestX = CellCentre(x);
  u.FlyDestY = CellCentre(y);
}

void FlyMoveLink(Unit& u) {
  u.Circling = false;
  if (std::abs(u.FineX - u.FlyDestX) + std::abs(u.FineY - u.FlyDestY) < 2048) DropRunningOrder(u);
}

void FlyAttackObj(Unit& u, int target, int priority) {
  if (target == kNoUnit) {
    plat::AssertReport("OID!=0xFFFF", "Flyers", __LINE__);
    return;
  }
  const Unit* t = target >= 0 && target < kMaxUnits ? UnitAt(static_cast<uint16_t>(target)) : nullptr;
  if (!t || !Fightable(*t) || !Hostile(u, *t) || !VerbAccepts(u, priority, VerbNeed::Mobile)) return;
  const uint16_t slot = GiveFlyOrder(u, priority, OT_Attack, H_FlyAttackObjLink);
  if (slot == kNoOrder) return;
  OrderAt(slot).SetWord(11, static_cast<uint16_t>(target));
  u.EnemyID = static_cast<uint16_t>(target);
  u.EnemySerial = t->Serial;
  u.FlyDestX = CellCentre(u.x);
  u.FlyDestY = CellCentre(u.y);
  u.Circling = true;
}

void FlyAttackObjLink(Unit& u) {
  StartAnim(u, 0);
  u.Circling = true;
  const uint16_t target = OrderAt(u.LocalOrder).Word(11);
  if (target == kNoUnit) {
    EndAttack(u);
    return;
  }
  const Unit* t = UnitAt(target);
  if (!t || !Hostile(u, *t) || !Fightable(*t) || t->Serial != u.EnemySerial) {
    DropRunningOrder(u);
    u.Circling = false;
    return;
  }
  if (t->Layer == 2) {
    u.FlyDestX = t->FineX;
    u.FlyDestY = t->FineY;
  } else {
    u.FlyDestX = CellCentre(t->x);
    u.FlyDestY = CellCentre(t->y);
  }
  if (u.Reload > 0) u.Reload--;
  const MonsterType* type = u.Type();
  if (u.WeaponRec == kNoWeapon || !type) return;
  const int facing = u.Facing & 7;
  const int32_t bx = u.FineX + 16 * (u.ShotDX + type->WeaponCenter8X[facing]) - 256;
  const int32_t by = u.FineY + 16 * (u.ShotDY + type->WeaponCenter8Y[facing]) - 16 * u.Altitude - 256;
  if (std::abs(u.FlyDestX - bx - 256) + std::abs(u.FlyDestY - by - 256) >= u.OrbitRadius + 2048 || u.Reload != 0)
    return;
  u.Reload = u.ReloadTime;
  StartAnim(u, 1);
  const uint16_t serial = t->Serial;
  ShootAt(u.WeaponRec, bx >> 2, by >> 2, 64, u.NMask, u.OID, t->x, t->y, target);
  // Every shot costs the flyer some of its own life.
  MakeDamage(u, 0, type->LifeShotLost, Attacker{target, serial});
}

void FlySeek(Unit& u) {
  if (!u.Mobile) return;
  ClearOrders(u);
  u.NMask = 255;
  FreeMotion(u);
  const uint16_t slot = NewOrder();
  if (slot == kNoOrder) return;
  InstallOrder(u, slot, 0, VerbLink::Replace, OT_FlySeek, H_FlySeekLink);
  Order& o = OrderAt(slot);
  o.SetByte(kSeekX, static_cast<uint8_t>(msx >> 1));
  o.SetByte(kSeekY, static_cast<uint8_t>(msy >> 1));
  o.SetByte(kSeekCountdown, 0);
  o.SetWord(kSeekTarget, kNoUnit);
  o.SetWord(kSeekSerial, kNoUnit);
  u.OrderPrio = 255;  // no verb replaces it
}

void FlySeekLink(Unit& u) {
  Order& o = OrderAt(u.LocalOrder);
  const uint16_t target = o.Word(kSeekTarget);
  if (target == kNoUnit) {
    const uint8_t c = o.Byte(kSeekCountdown);
    if (c > 0) {
      o.SetByte(kSeekCountdown, static_cast<uint8_t>(c - 1));
      return;
    }
    o.SetByte(kSeekCountdown, 50);
    const int r1 = GetRandom();
    const int r2 = GetRandom();
    const int x = ((r1 * (msx - 16)) >> 15) + 8, y = ((r2 * (msy - 16)) >> 15) + 8;
    o.SetByte(kSeekX, static_cast<uint8_t>(x));
    o.SetByte(kSeekY, static_cast<uint8_t>(y));
    u.FlyDestX = CellCentre(x);
    u.FlyDestY = CellCentre(y);
    return;
  }
  auto drop = [&o] {
    o.SetWord(kSeekTarget, kNoUnit);
    o.SetWord(kSeekSerial, kNoUnit);
    o.SetByte(kSeekCountdown, 0);
  };
  Unit* t = target < kMaxUnits ? UnitAt(target) : nullptr;
  if (!t || t->Serial != o.Word(kSeekSerial) || !Fightable(*t)) {
    drop();
    return;
  }
  u.FlyDestX = t->x * 512 + 768;
  u.FlyDestY = t->y * 512 + 768;
  if (std::abs(u.FineX - u.FlyDestX) + std::abs(u.FineY - u.FlyDestY) >= 64) return;
  CastSpell(kSpellFlashRing, u.NNum, (u.FineX >> 9) + 1, (u.FineY >> 9) + 1, u.OID);
  // A refused change leaves the seeker roaming rather than hovering.
  if (!Transform(*t)) drop();
}

void AssignSeekers() {
  for (int i = 0; i < MaxObj && i < kMaxUnits; i++) {
    Unit* u = UnitTable[i];
    if (!u || !u->Transformable || !u->Ready) continue;
    for (int j = 0; j < kMaxUnits; j++) {
      Unit* s = UnitTable[j];
      if (!s || s->LocalOrder == kNoOrder) continue;
      const MonsterType* st = s->Type();
      Order& o = OrderAt(s->LocalOrder);
      if (!st || !(st->SpecialFlags & MonsterType::SF_UFO) || o.OrderType != OT_FlySeek ||
          o.Word(kSeekTarget) != kNoUnit)
        continue;
      o.SetWord(kSeekTarget, static_cast<uint16_t>(i));
      o.SetWord(kSeekSerial, u->Serial);
      u->Transformable = false;
      break;
    }
  }
}

// ---- AirMap ----

void ClearAirMap() {
  if (MayFlyLost) {
    for (int i = 0; i < kMaxUnits; i++) {
      Poses[i] = FlyPose{};
      const uint64_t bit = uint64_t{1} << (i & 63);
      MayFly[i >> 6] = FlyerAt(static_cast<uint16_t>(i)) ? MayFly[i >> 6] | bit : MayFly[i >> 6] & ~bit;
    }
    MayFlyLost = false;
  }
  // The flyers' cells in AirMap emptied (those below MaxObj), their poses
  // taken.
  const int used = std::clamp<int>(MaxObj, 0, kMaxUnits);
  for (int i = NextMayFly(0); i < kMaxUnits; i = NextMayFly(i + 1)) {
    const Unit* u = UnitTable[i];
    if (u && u->Layer == 2) {
      const int x = u->FineX >> 9, y = u->FineY >> 9;
      if (i < used && OnMapCell(x, y)) AirMap[y * kMapSide + x] = kNoUnit;
      Poses[i] = FlyPose{u->FineX, u->FineY, u->Altitude, true};
    } else {
      Poses[i] = FlyPose{};
      MayFly[i >> 6] &= ~(uint64_t{1} << (i & 63));
    }
  }
#ifndef NDEBUG
  for (int i = 0; i < kMaxUnits; i++) {
    const FlyPose p = PoseOfSlot(i);
    assert(Poses[i].flying == p.flying && Poses[i].x == p.x && Poses[i].y == p.y && Poses[i].altitude == p.altitude);
  }
#endif
  PosesKept = RowsKept = true;
  if (++RowsStep == 0) {
    // Once in 65535 steps: no row or listing may pass for current.
    for (RowHead& h : Heads) h.step = 0;
    for (SlotListing& l : Listings) l.step = 0;
    RowsStep = 1;
  }
}

namespace {
// Every unit below MaxObj whose slot may hold a flyer, in index order; every
// unit when the bits are lost. The bound and the entry are read again for
// each slot: a step may create or end units.
template <class F>
void ForEachMayFly(F step) {
  for (int i = MayFlyLost ? 0 : NextMayFly(0); i < MaxObj && i < kMaxUnits; i = MayFlyLost ? i + 1 : NextMayFly(i + 1))
    if (Unit* u = UnitTable[i]) step(u);
}
}  // namespace

void StepFlyers() { ForEachMayFly(ProcessFlyObject); }

void MarkAirMap() {
  PosesKept = RowsKept = false;
  ForEachMayFly([](const Unit* u) {
    if (u->Layer == 2 && !u->Dead && OnMapCell(u->x, u->y)) AirMap[u->y * kMapSide + u->x] = u->OID;
  });
}

// ---- Selection ----

uint16_t SelectFlyObjects(int nation, int x0, int y0, int x1, int y1, std::vector<uint16_t>* oids,
                          std::vector<uint16_t>* serials, uint8_t mark) {
  return SelectFlyObjectsIf(nation, x0, y0, x1, y1, oids, serials, mark, nullptr, 0);
}

uint16_t SelectFlyObjectsIf(int nation, int x0, int y0, int x1, int y1, std::vector<uint16_t>* oids,
                            std::vector<uint16_t>* serials, uint8_t mark, bool (*filter)(const Unit&, int),
                            int value) {
  auto low = [](int c) { return std::clamp(c > 3 ? (c >> 2) - 1 : 0, 0, kFlyGridSide - 1); };
  auto high = [](int c) { return std::clamp((c >> 2) + 1 + (c % 4 != 0 ? 1 : 0), 0, kFlyGridSide - 1); };
  const int cx0 = std::min(x0, x1) >> 5, cx1 = std::max(x0, x1) >> 5;
  const int cy0 = std::min(y0, y1) >> 5, cy1 = std::max(y0, y1) >> 5;
  const int rx0 = std::min(x0, x1), rx1 = std::max(x0, x1), ry0 = std::min(y0, y1), ry1 = std::max(y0, y1);
  auto inRect = [&](int px, int py) { return px >= rx0 && px <= rx1 && py >= ry0 && py <= ry1; };

  uint16_t count = 0;
  for (int by = low(cy0); by <= high(cy1); by++)
    for (int bx = low(cx0); bx <= high(cx1); bx++) {
      const FlyCell& cell = std::as_const(FlyGrid)[by * kFlyGridSide + bx];
      // Most blocks hold no flyer: a rectangle over the whole map passes
      // 4096 of them.
      if (cell.Count == 0) continue;
      for (uint16_t e : cell.Units) {
        Unit* u = FlyerAt(e);
        if (!u || u->NNum != nation || u->Selected) continue;
        if (filter && !filter(*u, value)) continue;
        const int bl = (u->FineX >> 4) - 40, br = (u->FineX >> 4) + 40;
        const int bt = (u->FineY >> 4) - 30, bb = (u->FineY >> 4) + 50;
        auto inBox = [&](int px, int py) { return px >= bl && px <= br && py >= bt && py <= bb; };
        const bool meets = inRect(bl, bt) || inRect(br, bt) || inRect(bl, bb) || inRect(br, bb) ||
                           inBox(x0, y0) || inBox(x1, y0) || inBox(x0, y1) || inBox(x1, y1);
        if (!meets) continue;
        count++;
        if (!mark) continue;
        if (oids) oids->push_back(u->OID);
        if (serials) serials->push_back(u->Serial);
        u->Selected = true;
      }
    }
  return count;
}

void DigestFlyerState(DigestWriter& w) {
  for (const FlyCell& c : std::as_const(FlyGrid)) {
    w.U16(c.Count);
    w.Array(c.Units, kFlyCellRoom);
  }
  w.I32(MoverAltitude);
}
