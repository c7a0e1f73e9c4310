// The save file's layout, written down once: each section is one Transfer
// function over the staging image (saves/save_image.h), run by the Writer
// to produce bytes and by the Reader to take them, so that the two cannot
// drift apart.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <vector>

#include "saves/loadsave.h"
#include "saves/save_image.h"
#include "units/unit.h"
#include "units/walls.h"

namespace savefile {

constexpr uint32_t kMapMagic = 0x1B46504D;   // "MPF" and 27
constexpr uint32_t kNationTag = 0x4954414E;  // "NATI"
constexpr uint32_t kObjectTag = 0x494A424F;  // "OBJI"
constexpr uint32_t kSelectTag = 0x53454C49;  // "ILES"
constexpr int kKeyBytes = 16;

// ---- The two directions over one layout ----

inline void Put(std::vector<uint8_t>& b, uint32_t v, int bytes) {
  for (int k = 0; k < bytes; k++) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// Produces the bytes of an image.
class Writer {
 public:
  static constexpr bool kReading = false;
  explicit Writer(std::vector<uint8_t>& out) : b_(out) {}
  bool ok = true;
  SaveSection section = SaveSection::None;

  void U8(uint8_t& v) { b_.push_back(v); }
  template <class T>
  void U16(T& v) { Put(b_, static_cast<uint16_t>(v), 2); }
  template <class T>
  void U32(T& v) { Put(b_, static_cast<uint32_t>(v), 4); }
  void Raw(uint8_t* p, size_t n) { b_.insert(b_.end(), p, p + n); }
  void Key(const char* k) { WriteKey(b_, k); }
  void KeyNum(const char* k, int n) { WriteKeyNum(b_, k, n); }
  void Tag(uint32_t tag) { Put(b_, tag, 4); }
  // Bytes that mean nothing: written as 0, skipped.
  void Zero(size_t n) { b_.insert(b_.end(), n, 0); }
  // A count of items of at least `each` bytes, at most max.
  template <class T>
  void Count16(T& n, uint32_t, size_t) { Put(b_, static_cast<uint16_t>(n), 2); }
  template <class T>
  void Count32(T& n, uint32_t, size_t) { Put(b_, static_cast<uint32_t>(n), 4); }
  void Check(bool) {}
  // Bytes kept where they stand.
  void View(const uint8_t*& p, size_t n) { b_.insert(b_.end(), p, p + n); }
  void Sparse(SparseCells& grid) {
    if (!WriteSparseGrid(b_, grid.def, grid.whole, kMapCells)) ok = false;
  }
  // The present walls (the image holds none when writing).
  void Walls(WallTable&, int, int) { PutWallSection(b_); }

 private:
  std::vector<uint8_t>& b_;
};

// Takes the bytes back; after the first failure every read yields 0 and
// changes nothing, and the section where it happened is kept.
class Reader {
 public:
  static constexpr bool kReading = true;
  explicit Reader(const std::vector<uint8_t>& in) : b_(in) {}
  bool ok = true;
  SaveSection section = SaveSection::None;

  bool Has(size_t n) const { return ok && n <= b_.size() - pos_; }
  size_t Left() const { return b_.size() - pos_; }
  bool AtEnd() const { return pos_ == b_.size(); }

  void U8(uint8_t& v) { v = static_cast<uint8_t>(Take<1>()); }
  template <class T>
  void U16(T& v) { v = static_cast<T>(static_cast<uint16_t>(Take<2>())); }
  template <class T>
  void U32(T& v) { v = static_cast<T>(Take<4>()); }
  void Raw(uint8_t* p, size_t n) {
    if (!Need(n)) return;
    std::memcpy(p, b_.data() + pos_, n);
    pos_ += n;
  }
  void Key(const char*) { Skip(kKeyBytes); }
  void KeyNum(const char*, int) { Skip(kKeyBytes); }
  void Tag(uint32_t tag) { Check(Take<4>() == tag); }
  void Zero(size_t n) { Skip(n); }
  template <class T>
  void Count16(T& n, uint32_t max, size_t each) { n = static_cast<T>(CountOf(Take<2>(), max, each)); }
  template <class T>
  void Count32(T& n, uint32_t max, size_t each) { n = static_cast<T>(CountOf(Take<4>(), max, each)); }
  void Check(bool good) {
    if (!good) ok = false;
  }
  // The bytes left where they are, for as long as the input lives.
  void View(const uint8_t*& p, size_t n) {
    if (!Need(n)) return;
    p = b_.data() + pos_;
    pos_ += n;
  }
  void Sparse(SparseCells& grid) {
    const uint32_t count = Take<2>();
    grid.def = static_cast<uint16_t>(Take<2>());
    if (!Need(4 * static_cast<size_t>(count))) return;
    grid.at.resize(count);
    grid.value.resize(count);
    int64_t last = -1;
    for (uint32_t i = 0; i < count && ok; i++) {
      // A cell index of 16 bits is on the grid; listed in index order,
      // each cell once.
      const uint32_t at = Take<2>(), value = Take<2>();
      Check(static_cast<int64_t>(at) > last);
      if (!ok) return;
      grid.at[i] = static_cast<uint16_t>(at);
      grid.value[i] = static_cast<uint16_t>(value);
      last = at;
    }
  }
  void Walls(WallTable& walls, int w, int h) {
    size_t at = pos_;
    if (ok && ParseWallSection(b_.data(), b_.size(), at, w, h, walls))
      pos_ = at;
    else
      ok = false;
  }

 private:
  bool Need(size_t n) {
    if (!Has(n)) ok = false;
    return ok;
  }
  // Little-endian; the size is fixed where it is read, so the bytes are
  // gathered without a loop.
  template <int kBytes>
  uint32_t Take() {
    static_assert(kBytes == 1 || kBytes == 2 || kBytes == 4);
    if (!Need(kBytes)) return 0;
    const uint8_t* p = b_.data() + pos_;
    pos_ += kBytes;
    uint32_t v = p[0];
    if constexpr (kBytes > 1) v |= static_cast<uint32_t>(p[1]) << 8;
    if constexpr (kBytes > 2) v |= static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    return v;
  }
  void Skip(size_t n) {
    if (Need(n)) pos_ += n;
  }
  // A count from the file: within its table and within what is left of it.
  uint32_t CountOf(uint32_t n, uint32_t max, size_t each) {
    Check(n <= max && (each == 0 || n <= Left() / each));
    return ok ? n : 0;
  }

  const std::vector<uint8_t>& b_;
  size_t pos_ = 0;
};

// A record with its own serialiser: bytes from the value when writing, the
// value from the bytes when reading (read reports whether they were sound).
template <class IO, class T, size_t N, class W, class R>
void Record(IO& io, T& value, W write, R read) {
  uint8_t bytes[N] = {};
  if constexpr (!IO::kReading) write(value, bytes);
  io.Raw(bytes, N);
  if constexpr (IO::kReading)
    if (io.ok) io.Check(read(value, bytes));
}

template <class IO, class T>
void Resize(IO&, std::vector<T>& v, size_t n) {
  if constexpr (IO::kReading) v.resize(n);
}

// A run of n values whose bytes in memory are those of the file (little
// endian, no padding), taken or given whole.
template <class IO, class T>
void Packed(IO& io, T* values, size_t n) {
  static_assert(std::endian::native == std::endian::little && std::has_unique_object_representations_v<T>);
  if (n) io.Raw(reinterpret_cast<uint8_t*>(values), n * sizeof(T));
}

// ---- The sections ----

template <class IO>
void HeaderSection(IO& io, HeaderImage& h) {
  io.section = SaveSection::Header;
  uint32_t tag = kSaveTag;
  io.U32(tag);
  int32_t version = SaveVersion;
  io.U32(version);
  io.Check(tag == kSaveTag && version == SaveVersion);
  io.U32(h.key);
  io.U16(h.players);
  uint8_t length = static_cast<uint8_t>(h.name.size() + 1);
  io.U8(length);
  io.Check(length >= 1 && length <= kSaveNameSize);
  uint8_t name[kSaveNameSize] = {};
  if constexpr (!IO::kReading) std::memcpy(name, h.name.data(), h.name.size());
  io.Raw(name, io.ok ? length : 0);
  if constexpr (IO::kReading) {
    if (io.ok) io.Check(name[length - 1] == 0);
    if (io.ok) h.name = reinterpret_cast<const char*>(name);
  }
  io.U32(h.viewX);
  io.U32(h.viewY);
}

template <class IO>
void MapSection(IO& io, MapImage& m) {
  io.section = SaveSection::Map;
  io.Tag(kMapMagic);
  io.Key("MAPSIZE");
  io.U32(m.w);
  io.U32(m.h);
  io.Check(ValidMapSize(m.w, m.h));
  if (!io.ok) return;
  io.Zero(8);
  io.Key("TILEMAP");
  Resize(io, m.tiles, static_cast<size_t>(m.w) * m.h);
  for (int r = 0; r < m.w && io.ok; r++) {
    io.KeyNum("TMLINE:", r);
    io.Raw(m.tiles.data() + static_cast<size_t>(r) * m.h, static_cast<size_t>(m.h));
  }
  io.Key("DEATHMAP");
  io.Sparse(m.corpses);
}

template <class IO>
void CrowdBlock(IO& io, CrowdImage& c) {
  io.U8(c.spare[0]);
  io.U8(c.spare[1]);
  io.U8(c.nation);
  uint16_t n = static_cast<uint16_t>(c.members.size());
  io.Count16(n, kCrowdMembersMax, 2);
  Resize(io, c.members, n);
  Packed(io, c.members.data(), c.members.size());
  Packed(io, c.middle, kCrowdMiddleInts);
  Packed(io, c.enemies, std::size(c.enemies));
}

constexpr size_t kTypeBytes = 11;
constexpr uint16_t TypeImage::*kTypeWords[5] = {&TypeImage::armour, &TypeImage::piercing, &TypeImage::basic,
                                                &TypeImage::life, &TypeImage::range};

template <class IO>
void NationSection(IO& io, NationImage (&nations)[NumNations]) {
  io.section = SaveSection::Nations;
  io.Tag(kNationTag);
  io.Key(" NATSAVE");
  uint8_t count = NumNations;
  io.U8(count);
  io.Check(count == NumNations);
  for (int i = 0; i < NumNations && io.ok; i++) {
    NationImage& n = nations[i];
    io.KeyNum(" NATION: ", i);
    io.Raw(reinterpret_cast<uint8_t*>(n.file), sizeof n.file);
    io.U8(n.mask);
    io.U8(n.number);
    io.KeyNum(" MONSAMOUNT :", n.nmon);
    io.Count32(n.nmon, MaxTypes, 11);
    Resize(io, n.types, static_cast<size_t>(n.nmon));
    // Each type: its flags byte, then armour, piercing, basic damage, life
    // and range (2 bytes each), taken as one record.
    for (int k = 0; k < n.nmon && io.ok; k++) {
      io.KeyNum(" NMONSTER:", k);
      Record<IO, TypeImage, kTypeBytes>(
          io, n.types[k],
          [](const TypeImage& t, uint8_t* b) {
            b[0] = t.flags;
            for (int f = 0; f < 5; f++) {
              const uint16_t v = t.*kTypeWords[f];
              b[1 + 2 * f] = static_cast<uint8_t>(v);
              b[2 + 2 * f] = static_cast<uint8_t>(v >> 8);
            }
          },
          [](TypeImage& t, const uint8_t* b) {
            t.flags = b[0];
            for (int f = 0; f < 5; f++) t.*kTypeWords[f] = static_cast<uint16_t>(b[1 + 2 * f] | b[2 + 2 * f] << 8);
            return true;
          });
    }
    io.Key("CITYINFO");
    CityImage& c = n.city;
    for (int32_t& v : c.area) io.U32(v);
    io.U16(c.const32);
    io.U8(c.flagsA);
    if (c.flagsA & 2) {
      for (CrowdImage& s : c.squads) CrowdBlock(io, s);
      Packed(io, c.enemies, std::size(c.enemies));
    }
    io.Key("UPGRADEINFO");
    io.U32(n.units);
    io.U32(n.farms);
    io.Count32(n.upgradeCount, MaxUpgrades, 3);
    Resize(io, n.upgrades, static_cast<size_t>(n.upgradeCount));
    // Each upgrade: done (1 byte), progress (2), all taken at once.
    uint8_t upgradeBytes[3 * MaxUpgrades];
    const size_t upgradeSize = 3 * n.upgrades.size();
    if constexpr (!IO::kReading)
      for (size_t k = 0; k < n.upgrades.size(); k++) {
        upgradeBytes[3 * k] = n.upgrades[k].done;
        upgradeBytes[3 * k + 1] = static_cast<uint8_t>(n.upgrades[k].progress);
        upgradeBytes[3 * k + 2] = static_cast<uint8_t>(n.upgrades[k].progress >> 8);
      }
    if (upgradeSize) io.Raw(upgradeBytes, upgradeSize);
    if constexpr (IO::kReading)
      for (size_t k = 0; k < n.upgrades.size() && io.ok; k++)
        n.upgrades[k] = {upgradeBytes[3 * k], static_cast<uint16_t>(upgradeBytes[3 * k + 1] | upgradeBytes[3 * k + 2] << 8)};
    io.Key("GENERALAI");
    io.U32(n.tax);
    io.U32(n.aiLevel);
    // Each entry: Range (2 bytes), Cost, Flags.
    static_assert(sizeof(MagicEntry) == 4 && offsetof(MagicEntry, Cost) == 2 && offsetof(MagicEntry, Flags) == 3);
    Packed(io, n.magic, MaxMagicControl);
  }
}

// Bytes of the smallest unit entry: key, record, CurAnim, NCargo, group,
// order key, order count, OrderPrio.
constexpr size_t kMinUnitEntry = kKeyBytes + kUnitSavedSize + 4 + 2 + 1 + kKeyBytes + 2 + 1;

template <class IO>
void ObjectSection(IO& io, uint16_t& maxObj, std::vector<UnitImage>& units) {
  io.section = SaveSection::Objects;
  io.Tag(kObjectTag);
  io.Key(" OBJECTSINFO");
  int32_t live = static_cast<int32_t>(units.size());
  io.Count32(live, kMaxUnits, kMinUnitEntry);
  io.U16(maxObj);
  io.Zero(2);
  Resize(io, units, static_cast<size_t>(live));
  for (UnitImage& e : units) {
    if (!io.ok) return;
    Unit& u = e.u;
    io.KeyNum(" OBJECT:", u.OID);
    Record<IO, Unit, kUnitSavedSize>(
        io, u, [](const Unit& v, uint8_t* b) { WriteUnitBytes(v, *reinterpret_cast<uint8_t(*)[kUnitSavedSize]>(b)); },
        [](Unit& v, const uint8_t* b) {
          ReadUnitBytes(v, *reinterpret_cast<const uint8_t(*)[kUnitSavedSize]>(b));
          return true;
        });
    io.U32(u.CurAnim);
    io.Count16(u.NCargo, kCargoRoom, 2);
    for (int k = 0; k < u.NCargo; k++) io.U16(u.Cargo[k]);
    // The aircraft block follows the stored layer, so the file can be read
    // without the nation files.
    if (u.Layer == 2)
      Record<IO, Unit, kAircraftSize>(
          io, u,
          [](const Unit& v, uint8_t* b) { WriteAircraftBytes(v, *reinterpret_cast<uint8_t(*)[kAircraftSize]>(b)); },
          [](Unit& v, const uint8_t* b) {
            ReadAircraftBytes(v, *reinterpret_cast<const uint8_t(*)[kAircraftSize]>(b));
            return true;
          });
    io.U8(u.GroupLink);
    io.Key(" ORDERINFO");
    uint16_t orders = static_cast<uint16_t>(e.orders.size());
    io.Count16(orders, 0xFFFF, kOrderBytes);
    Resize(io, e.orders, orders);
    for (Order& o : e.orders)
      Record<IO, Order, kOrderBytes>(
          io, o, [](const Order& v, uint8_t* b) { EncodeOrder(v, *reinterpret_cast<uint8_t(*)[kOrderBytes]>(b)); },
          [](Order& v, const uint8_t* b) { return DecodeOrder(*reinterpret_cast<const uint8_t(*)[kOrderBytes]>(b), v); });
    io.U8(u.OrderPrio);
  }
}

template <class IO>
void SelectionSection(IO& io, SelImage (&sets)[kSelSetCount], SelImage (&selections)[kSelNations]) {
  io.section = SaveSection::Selections;
  io.Tag(kSelectTag);
  io.Key(" SELECTINFO");
  auto list = [&io](SelImage& s, bool flags) {
    uint16_t n = static_cast<uint16_t>(s.units.size());
    io.Count16(n, kMaxUnits, 4);
    if (flags) io.U8(s.flags);
    Resize(io, s.units, n);
    Resize(io, s.serials, n);
    for (uint16_t& v : s.units) io.U16(v);
    for (uint16_t& v : s.serials) io.U16(v);
  };
  for (SelImage& s : sets) list(s, true);
  for (SelImage& s : selections) list(s, false);
}

// The wall table, by the walls' own reader and writer (map files hold the
// same section).
template <class IO>
void WallSection(IO& io, WallTable& walls, const MapImage& m) {
  io.section = SaveSection::Walls;
  io.Walls(walls, m.w, m.h);
}

template <class IO>
void ResourceSection(IO& io, SaveImage& s) {
  io.section = SaveSection::Resources;
  io.Key(" RESOURCES");
  for (auto* table : {&s.stock, &s.bonus})
    for (auto& row : *table)
      for (int32_t& v : row) io.U32(v);
  io.U16(s.maxObjAgain);
  io.Zero(2);
  io.View(s.kindCount, sizeof KindCount);
}

// Eight slots' bytes as one word.
inline uint64_t EightFlags(const uint8_t* at) {
  uint64_t eight;
  std::memcpy(&eight, at, 8);
  return eight;
}

// Calls f(slot) for each slot whose byte is not 0, in slot order, passing
// over eight free slots at a time.
static_assert(kShotSlots % 8 == 0);
template <class F>
void ForEachUsedSlot(const uint8_t* used, int slots, F f) {
  for (int w = 0; w < slots; w += 8) {
    if (!EightFlags(used + w)) continue;
    for (int s = w; s < w + 8; s++)
      if (used[s]) f(s);
  }
}

template <class IO>
void ShotSection(IO& io, std::vector<uint8_t>& used, std::vector<Shot>& shots) {
  io.section = SaveSection::Shots;
  io.Key(" ANIMATEINFO");
  io.Raw(used.data(), used.size());
  io.Key(" ANIMATEMAIN");
  // Each byte 0 or 1, looked at eight at a time; the records follow for the
  // slots in use.
  const uint8_t* flags = used.data();
  for (int w = 0; w < kShotSlots && io.ok; w += 8) io.Check((EightFlags(flags + w) & 0xFEFEFEFEFEFEFEFEull) == 0);
  size_t k = 0;
  ForEachUsedSlot(flags, kShotSlots, [&](int s) {
    if (!io.ok) return;
    io.KeyNum(" ANMOBJECT:", s);
    if constexpr (IO::kReading) shots.emplace_back();
    // A value the record cannot hold (a shooter past the table, a weapon
    // below -1) would be read as another: the bytes must read back alike.
    Record<IO, Shot, kShotBytes>(
        io, shots[k++], [](const Shot& v, uint8_t* b) { WriteShotBytes(v, *reinterpret_cast<uint8_t(*)[kShotBytes]>(b)); },
        [](Shot& v, const uint8_t* b) {
          const auto& in = *reinterpret_cast<const uint8_t(*)[kShotBytes]>(b);
          ReadShotBytes(v, in);
          uint8_t again[kShotBytes];
          WriteShotBytes(v, again);
          return std::memcmp(in, again, kShotBytes) == 0;
        });
  });
}

template <class IO>
void SpellSection(IO& io, uint8_t (&active)[kSpellSlots], SpellEffect (&spells)[kSpellSlots]) {
  io.section = SaveSection::Spells;
  io.Key(" MAGIC");
  io.Raw(active, kSpellSlots);
  for (int s = 0; s < kSpellSlots && io.ok; s++) {
    io.Check(active[s] <= 1);
    if (!active[s]) continue;
    io.KeyNum(" MAGOBJ:", s);
    Record<IO, SpellEffect, kSpellBytes>(
        io, spells[s],
        [](const SpellEffect& v, uint8_t* b) { WriteSpellBytes(v, *reinterpret_cast<uint8_t(*)[kSpellBytes]>(b)); },
        [](SpellEffect& v, const uint8_t* b) {
          return ReadSpellBytes(v, *reinterpret_cast<const uint8_t(*)[kSpellBytes]>(b));
        });
  }
}

template <class IO>
void TailSection(IO& io, SaveImage& s) {
  io.section = SaveSection::Tail;
  io.U8(s.localNation);
  io.Zero(3);
  io.U16(s.randIndex);
  for (TrackedShot& t : s.tracked) io.U16(t.Slot);
  for (TrackedShot& t : s.tracked) io.U16(t.Serial);
  for (TrackedShot& t : s.tracked) io.U8(t.Sent);
  io.U16(s.nTracked);
}

// The whole file, in order.
template <class IO>
void TransferSave(IO& io, SaveImage& s) {
  HeaderSection(io, s.header);
  if (io.ok) MapSection(io, s.map);
  if (io.ok) NationSection(io, s.nations);
  if (io.ok) ObjectSection(io, s.maxObj, s.units);
  if (io.ok) SelectionSection(io, s.sets, s.selections);
  if (io.ok) WallSection(io, s.walls, s.map);
  if (io.ok) ResourceSection(io, s);
  if (io.ok) ShotSection(io, s.shotUsed, s.shots);
  if (io.ok) SpellSection(io, s.spellActive, s.spells);
  if (io.ok) TailSection(io, s);
}

}  // namespace savefile
