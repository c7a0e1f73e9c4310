#include "saves/loadsave.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <type_traits>

#include <strings.h>

#include "airsea/flyers.h"
#include "airsea/missiles.h"
#include "airsea/shots.h"
#include "airsea/spells.h"
#include "ai/city.h"
#include "commands/executor.h"
#include "commands/selection.h"
#include "commands/session.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "descriptions/weapon_file.h"
#include "engine/files.h"
#include "engine/notices.h"
#include "engine/sound_list.h"
#include "engine/random.h"
#include "engine/tick.h"
#include "map/drawn_steps.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "map/regions.h"
#include "map/relief.h"
#include "map/terrain_paint.h"
#include "platform/platform.h"
#include "saves/clear.h"
#include "units/antibug.h"
#include "units/graphics.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/orders.h"
#include "units/create.h"
#include "units/rally.h"
#include "units/seawork.h"
#include "units/unit.h"
#include "units/unit_step.h"
#include "units/walls.h"

char SaveName[kSaveNameSize];

namespace {

constexpr uint32_t kMapMagic = 0x1B46504D;   // "MPF" and 27
constexpr uint32_t kNationTag = 0x4954414E;  // "NATI"
constexpr uint32_t kObjectTag = 0x494A424F;  // "OBJI"
constexpr uint32_t kSelectTag = 0x53454C49;  // "ILES"
constexpr int kKeyBytes = 16;
// No save of the largest game comes near this; a larger file is not read.
constexpr uint32_t kMaxSaveFileBytes = 64u << 20;

// ---- The staging image: the file's contents, decoded, before any check ----

struct HeaderImage {
  int32_t key = 0;
  uint16_t players = 0;
  std::string name;
  int32_t viewX = 1, viewY = 1;
};

// A grid of the whole map's cells: the grid itself when saving; as the file
// holds it when loading, the default and the cells that differ from it, in
// index order.
struct SparseCells {
  const uint16_t* whole = nullptr;
  uint16_t def = 0;
  std::vector<uint16_t> at, value;

  void Fill(uint16_t* grid) const {
    std::fill(grid, grid + kMapCells, def);
    for (size_t k = 0; k < at.size(); k++) grid[at[k]] = value[k];
  }
};

struct MapImage {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> tiles;  // w lines of h tiles: column x + 1 in line x
  SparseCells corpses;
};

// The five changeable values of a type and its UnitFlags bits 4..7.
struct TypeImage {
  uint8_t flags = 0;
  uint16_t armour = 0, piercing = 0, basic = 0, life = 0, range = 0;
};

// A squad: bytes 4 and 5, the nation, the members, bytes 14..105 as
// 23 integers, the enemies.
constexpr int kSquadsSaved = kCrowdsPerCity;  // ten attack squads and the guard
constexpr int kCrowdMiddleInts = 23;
struct CrowdImage {
  uint8_t spare[2] = {};
  uint8_t nation = 0;
  std::vector<uint16_t> members;
  int32_t middle[kCrowdMiddleInts] = {};
  uint16_t enemies[32] = {};
};

struct CityImage {
  int32_t area[8] = {};  // centre block x, y; start cell x, y; area x0, y0, x1, y1
  uint16_t const32 = 0;  // the low two bytes of the first constant
  uint8_t flagsA = 0;
  CrowdImage squads[kSquadsSaved];
  uint16_t enemies[kCityEnemies] = {};
};

struct UpgradeImage {
  uint8_t done = 0;
  uint16_t progress = 0;
};

struct NationImage {
  char file[NationFileNameSize] = {};
  uint8_t mask = 0, number = 0;
  int32_t nmon = 0;
  std::vector<TypeImage> types;
  CityImage city;
  int32_t units = 0, farms = 0;
  int32_t upgradeCount = 0;
  std::vector<UpgradeImage> upgrades;
  int32_t tax = 0, aiLevel = 0;
  MagicEntry magic[MaxMagicControl] = {};
};

struct UnitImage {
  Unit u;  // the saved ranges, CurAnim, the cargo, the group and OrderPrio
  std::vector<Order> orders;
};

struct SelImage {
  uint8_t flags = 0;
  std::vector<uint16_t> units, serials;
};

struct SaveImage {
  HeaderImage header;
  MapImage map;
  NationImage nations[NumNations];
  uint16_t maxObj = 0;
  std::vector<UnitImage> units;
  SelImage sets[kSelSetCount];
  SelImage selections[kSelNations];
  WallTable walls;
  int32_t stock[8][8] = {}, bonus[8][8] = {};
  uint16_t maxObjAgain = 0;
  // The counts as they stand: KindCount itself when saving, the file's
  // bytes when loading (the image lives no longer than they do).
  const uint8_t* kindCount = nullptr;
  std::vector<uint8_t> shotUsed = std::vector<uint8_t>(kShotSlots);
  std::vector<Shot> shots;  // the used slots' records, in slot order
  uint8_t spellActive[kSpellSlots] = {};
  SpellEffect spells[kSpellSlots];
  uint8_t localNation = 0;
  uint16_t randIndex = 0;
  TrackedShot tracked[kTrackedShots];
  uint16_t nTracked = 0;
};

// ---- The two directions over one layout ----

void Put(std::vector<uint8_t>& b, uint32_t v, int bytes) {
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
uint64_t EightFlags(const uint8_t* at) {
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

// ---- The present game into an image ----

// Bytes 14..105 of a squad: 23 integers in record order.
std::array<int32_t*, kCrowdMiddleInts> CrowdMiddle(Crowd& q) {
  return {&q.LastMoveX, &q.LastMoveY, &q.LastMoveLen, &q.Target[0], &q.Target[1], &q.Target[2], &q.Target[3],
          &q.Target[4], &q.Target[5], &q.Box[0],      &q.Box[1],     &q.Box[2],    &q.Box[3],    &q.Box[4],
          &q.Box[5],    &q.Spare74[0], &q.Spare74[1], &q.GoalX,      &q.GoalY,     &q.Idle,      &q.Total,
          &q.Mode,      &q.Spare102};
}
Crowd& SquadOf(City& city, int k) { return k < kCitySquads ? city.Squads[k] : city.Guard; }

// The City fields the save keeps, in record order.
std::array<int32_t*, 8> CityArea(City& c) {
  return {&c.CentreX, &c.CentreY, &c.StartX, &c.StartY, &c.AreaX0, &c.AreaY0, &c.AreaX1, &c.AreaY1};
}

void CaptureCity(City& city, CityImage& c) {
  const auto area = CityArea(city);
  for (int k = 0; k < 8; k++) c.area[k] = *area[k];
  c.const32 = static_cast<uint16_t>(city.Const32);
  c.flagsA = city.FlagsA & 3;
  for (int k = 0; k < kSquadsSaved; k++) {
    Crowd& q = SquadOf(city, k);
    CrowdImage& e = c.squads[k];
    std::copy(std::begin(q.Spare4), std::end(q.Spare4), e.spare);
    e.nation = q.Nation;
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
  s.header.name.assign(name, strnlen(name, kSaveNameSize - 1));
  s.header.viewX = mapx;
  s.header.viewY = mapy;

  MapImage& m = s.map;
  m.w = msx;
  m.h = msy;
  m.tiles.resize(static_cast<size_t>(msx) * msy);
  for (int r = 0; r < msx; r++) std::memcpy(&m.tiles[static_cast<size_t>(r) * msy], &TileMap[r * kMapSide], msy);
  m.corpses.whole = CorpseMap;
  m.corpses.def = kNoUnit;

  for (int i = 0; i < NumNations; i++) {
    const Nation& n = Nations[i];
    NationImage& e = s.nations[i];
    std::memcpy(e.file, n.FileName, sizeof e.file);
    e.file[sizeof e.file - 1] = 0;
    e.mask = n.NatMask;
    e.number = n.NatNum;
    e.nmon = std::clamp(n.NMon, 0, MaxTypes);
    e.types.resize(static_cast<size_t>(e.nmon));
    for (int k = 0; k < e.nmon; k++) {
      const MonsterType* t = n.Mon[k];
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
    for (uint16_t o = u->LocalOrder; o < kOrderPoolSize && e.orders.size() < kOrderPoolSize; o = OrderAt(o).next)
      e.orders.push_back(OrderAt(o));
  }

  for (int i = 0; i < kSelSetCount; i++) {
    const SelectionSet& set = SelSets[i];
    SelImage& e = s.sets[i];
    e.flags = set.Flags;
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

// ---- The checks of an image that need nothing but the image ----

bool OnMapCell(const MapImage& m, int x, int y) { return x >= 1 && x <= m.w && y >= 1 && y <= m.h; }
bool UnitRef(uint16_t oid) { return oid == kNoUnit || oid < kMaxUnits; }
bool Within(int32_t v, int32_t bound) { return v >= -bound && v <= bound; }
// A shot's position in 1/32768 cell, and a spell's radius, front, limit and
// timer: far beyond anything play reaches, well inside the arithmetic.
constexpr int32_t kMaxShotPos = 1 << 30, kMaxSpellReach = 1 << 20;

// A squad's numbers as its steps leave them, which they also compute with
// safely. The box holds the blocks its members stand on (the 64-block grid);
// the target square, drawn from the box or chosen on the grid, lies within a
// grid's width of it, and so does the goal; the last move is the step
// between two such squares. The spare words are read by nothing and stay as
// they stand.
constexpr int32_t kSquadBlocks = 64;
struct SquadRange {
  int32_t lo, hi;
};
constexpr SquadRange kAnyValue = {INT32_MIN, INT32_MAX};
constexpr SquadRange kGridBlock = {-kSquadBlocks, 2 * kSquadBlocks}, kBoxBlock = {0, kSquadBlocks - 1},
                     kSide = {0, kSquadBlocks}, kMove = {-2 * kSquadBlocks, 2 * kSquadBlocks},
                     kMembers = {0, kCrowdMembersMax};
// Bytes 14..105 as CrowdMiddle lists them.
constexpr SquadRange kSquadRanges[kCrowdMiddleInts] = {
    kMove,      kMove,     {0, 2 * (2 * kSquadBlocks) * (2 * kSquadBlocks)},     // last move x, y, its length
    kGridBlock, kGridBlock, kSide, kSide, kGridBlock, kGridBlock,                  // target square
    kBoxBlock,  kBoxBlock,  kSide, kSide, kBoxBlock,  kBoxBlock,                   // member box
    kAnyValue,  kAnyValue,                                                          // spare
    kGridBlock, kGridBlock,                                                         // goal
    kMembers,   kMembers,   {0, 2}, kAnyValue,                                      // idle, total, mode, spare
};

bool SquadSound(const CrowdImage& c) {
  if (c.nation >= NumNations) return false;
  for (int i = 0; i < kCrowdMiddleInts; i++)
    if (c.middle[i] < kSquadRanges[i].lo || c.middle[i] > kSquadRanges[i].hi) return false;
  return true;
}

// The index of a unit in the image by slot, -1 when it holds none.
using SlotIndex = std::vector<int32_t>;

SaveSection CheckImage(const SaveImage& s, SlotIndex& bySlot) {
  const MapImage& m = s.map;
  if (!OnMapCell(m, s.header.viewX, s.header.viewY)) return SaveSection::Header;
  // A cell that holds a corpse holds a unit's slot and is on the map.
  const SparseCells& corpses = m.corpses;
  int listedOff = 0;
  for (size_t k = 0; k < corpses.at.size(); k++) {
    const int i = corpses.at[k], c = corpses.value[k];
    const bool on = OnMapCell(m, i % kMapSide, i / kMapSide);
    if (c != kNoUnit && (c >= kMaxUnits || !on)) return SaveSection::Map;
    if (!on) listedOff++;
  }
  // The cells not listed hold the default: if that is a corpse, none of
  // them may lie off the map (the listed cells are each listed once).
  const bool unlisted = corpses.at.size() < static_cast<size_t>(kMapCells);
  if (corpses.def != kNoUnit && unlisted && (corpses.def >= kMaxUnits || listedOff < kMapCells - m.w * m.h))
    return SaveSection::Map;

  for (int i = 0; i < NumNations; i++) {
    const NationImage& n = s.nations[i];
    // The file is opened again: only a bare ".nds" name of this directory.
    const size_t len = strnlen(n.file, sizeof n.file);
    if (len == sizeof n.file || !IsBareFileName(n.file) || len < 5 || strcasecmp(n.file + len - 4, ".nds") != 0)
      return SaveSection::Nations;
    if (n.number != i) return SaveSection::Nations;
    for (const CrowdImage& c : n.city.squads) {
      if (!std::all_of(c.members.begin(), c.members.end(), UnitRef)) return SaveSection::Nations;
      if (!std::all_of(std::begin(c.enemies), std::end(c.enemies), UnitRef)) return SaveSection::Nations;
      if (!SquadSound(c)) return SaveSection::Nations;
    }
    if (!std::all_of(std::begin(n.city.enemies), std::end(n.city.enemies), UnitRef)) return SaveSection::Nations;
  }

  bySlot.assign(kMaxUnits, -1);
  if (s.maxObj > kMaxUnits) return SaveSection::Objects;
  size_t orders = 0;
  int last = -1;
  for (size_t k = 0; k < s.units.size(); k++) {
    const Unit& u = s.units[k].u;
    // Slot order, each slot once.
    if (u.OID <= last || u.OID >= s.maxObj) return SaveSection::Objects;
    last = u.OID;
    bySlot[u.OID] = static_cast<int32_t>(k);
    if (u.NNum >= NumNations || u.Layer > 2 || !OnMapCell(m, u.x, u.y)) return SaveSection::Objects;
    if (u.GroupLink != kNoGroup && u.GroupLink >= kSelSetCount) return SaveSection::Objects;
    if (u.NCargo && !u.IsTransport) return SaveSection::Objects;
    orders += s.units[k].orders.size();
  }
  if (orders > kOrderPoolSize) return SaveSection::Objects;
  // A passenger rides in one transport, which is not itself.
  std::vector<uint8_t> carried(kMaxUnits);
  for (const UnitImage& e : s.units)
    for (int k = 0; k < e.u.NCargo; k++) {
      const uint16_t p = e.u.Cargo[k];
      if (p >= kMaxUnits || bySlot[p] < 0 || p == e.u.OID || carried[p]) return SaveSection::Objects;
      carried[p] = 1;
    }

  for (const SelImage& e : s.sets)
    if (!std::all_of(e.units.begin(), e.units.end(), UnitRef)) return SaveSection::Selections;
  for (const SelImage& e : s.selections)
    if (!std::all_of(e.units.begin(), e.units.end(), UnitRef)) return SaveSection::Selections;

  if (s.maxObjAgain != s.maxObj) return SaveSection::Resources;

  for (const Shot& sh : s.shots) {
    if (sh.ShotWeapon < 0 || sh.ShotWeapon >= NWeapons) return SaveSection::Shots;
    // The step rounds the position to a cell with an addition.
    if (!Within(sh.PosX, kMaxShotPos) || !Within(sh.PosY, kMaxShotPos)) return SaveSection::Shots;
  }
  for (int i = 0; i < kSpellSlots; i++) {
    if (!s.spellActive[i]) continue;
    const SpellEffect& e = s.spells[i];
    if (!OnMapCell(m, e.CenterX >> 7, e.CenterY >> 7)) return SaveSection::Spells;
    // The steps grow these and strike as many points as they say.
    for (int32_t v : {e.Radius, e.Limit, e.Timer, e.Front})
      if (!Within(v, kMaxSpellReach)) return SaveSection::Spells;
  }

  if (s.localNation >= NumNations || s.randIndex >= kRandTableSize || s.nTracked > kTrackedShots)
    return SaveSection::Tail;
  for (const TrackedShot& t : s.tracked)
    if (t.Slot != kFreeEntry && t.Slot >= kShotSlots) return SaveSection::Tail;
  return SaveSection::None;
}

// ---- The checks against the nation files the save names ----

// The ten coefficients every nation file read sets.
struct SharedCoefficients {
  static constexpr int kCount = 10;
  static constexpr int32_t* const kFields[kCount] = {
      &DEFENCE_HANDLE_ATTACK_PROBABILITY, &DEFENCE_RECALL_PROBABILITY, &DEFENCE_DIVISION_PROBABILITY,
      &HELP_REQUEST_ANSWER_PROBABILITY,   &HELP_REQUEST_RADIUS,        &CROWD_MIN_MEMBERS,
      &HANDLE_CROWD_PROBABILITY,          &CROWD_MOVEMENT_C1,          &CROWD_MOVEMENT_C2,
      &CROWD_MOVEMENT_C3};
  int32_t values[kCount] = {};

  static SharedCoefficients Now() {
    SharedCoefficients c;
    for (int i = 0; i < kCount; i++) c.values[i] = *kFields[i];
    return c;
  }
  void Set() const {
    for (int i = 0; i < kCount; i++) *kFields[i] = values[i];
  }
};

// The consistency checks' registry as it stands.
struct GuardRegistry {
  GuardArea areas[kGuardAreas];
  int32_t count = 0;

  static GuardRegistry Now() {
    GuardRegistry g;
    g.count = std::clamp(GuardCount, 0, kGuardAreas);
    std::copy(GuardAreas, GuardAreas + g.count, g.areas);
    return g;
  }
  void Set() const {
    std::copy(areas, areas + count, GuardAreas);
    GuardCount = count;
  }
};

// ---- The nation reads a load keeps ----
//
// Reading eight nation files with their collections and plan is most of a
// load, and a game's saves name the same files again and again. A read that
// showed no box is kept for the program's life, with everything it
// depended on: the name, mask and number it was asked for, the shared
// coefficients it started from, the weapon and sound names it looked up
// and the bytes of every file it opened, which a later load compares with
// the disk (once a load for each file). While all of these stay the same,
// a read gives the same nation again, so the kept record stands for it.

// A table a read registered with the consistency checks.
enum class GuardedTable : uint8_t { Gac, Frame, Gmc };

const std::vector<uint8_t>& TableOf(const Nation& n, GuardedTable t) {
  return t == GuardedTable::Gac ? n.GacTable : t == GuardedTable::Frame ? n.FrameTable : n.GmcTable;
}

bool SameCoefficients(const SharedCoefficients& a, const SharedCoefficients& b) {
  return std::equal(std::begin(a.values), std::end(a.values), std::begin(b.values));
}

struct KeptFile {
  std::string name;
  bool ok = false;  // it could be opened and read
  std::vector<uint8_t> bytes;
  uint64_t seenIn = 0;  // the load that last compared it with the disk
};

// A record that releases what the nation holds when it goes.
struct NationRecordDeleter {
  void operator()(Nation* n) const {
    n->FreeNationData();
    delete n;
  }
};
using NationRecord = std::unique_ptr<Nation, NationRecordDeleter>;

struct KeptRead {
  std::string path;
  uint8_t mask = 0, number = 0;
  SharedCoefficients before, after;
  std::vector<size_t> files;          // indexes of the kept files it opened
  std::vector<GuardedTable> guarded;  // what it registered, in order
  std::shared_ptr<const Nation> nation;
};

class NationReadCache {
 public:
  // A larger file is never kept: its bytes are not compared whole.
  static constexpr uint32_t kMaxFileBytes = 16u << 20;
  static constexpr size_t kMaxReads = 24;
  static constexpr size_t kMaxFiles = 64;

  // Once before a load's reads: the kept reads hold only for the weapon and
  // sound names they looked up.
  void StartLoad() {
    load_++;
    if (Same(weaponNames_, WeaponNames, NWeapons) && Same(soundNames_, SoundNames, NSoundIds) &&
        files_.size() <= kMaxFiles)
      return;
    reads_.clear();
    files_.clear();
    weaponNames_ = Names(WeaponNames, NWeapons);
    soundNames_ = Names(SoundNames, NSoundIds);
  }

  // The kept read of the request whose files are still as it read them.
  std::shared_ptr<const KeptRead> Find(const char* path, uint8_t mask, uint8_t number,
                                       const SharedCoefficients& before) {
    for (const auto& r : reads_) {
      if (r->mask != mask || r->number != number || r->path != path || !SameCoefficients(r->before, before))
        continue;
      const std::shared_ptr<const KeptRead> kept = r;  // a changed file drops it from the list
      for (size_t f : kept->files)
        if (!Unchanged(f)) return nullptr;
      return kept;
    }
    return nullptr;
  }

  // The kept files a read opened, given their names, into its list; false
  // when one of them cannot be kept.
  bool ListFiles(KeptRead& read, const std::vector<std::string>& opened) {
    for (const std::string& name : opened) {
      const size_t f = FileIndex(name);
      if (f == kNoFile) return false;
      if (std::find(read.files.begin(), read.files.end(), f) == read.files.end()) read.files.push_back(f);
    }
    return true;
  }

  // Keeps a read that showed no box, its files listed.
  std::shared_ptr<const KeptRead> Keep(KeptRead read) {
    // One read for each request: an older one's files have changed.
    std::erase_if(reads_, [&](const auto& r) {
      return r->mask == read.mask && r->number == read.number && r->path == read.path &&
             SameCoefficients(r->before, read.before);
    });
    if (reads_.size() >= kMaxReads) reads_.erase(reads_.begin());
    reads_.push_back(std::make_shared<KeptRead>(std::move(read)));
    return reads_.back();
  }

 private:
  static constexpr size_t kNoFile = static_cast<size_t>(-1);

  // The names a read can look up: the first count.
  static std::vector<std::string> Names(const std::vector<std::string>& names, int count) {
    const size_t n = std::min(names.size(), static_cast<size_t>(std::max(count, 0)));
    return {names.begin(), names.begin() + static_cast<std::ptrdiff_t>(n)};
  }
  static bool Same(const std::vector<std::string>& kept, const std::vector<std::string>& names, int count) {
    const size_t n = std::min(names.size(), static_cast<size_t>(std::max(count, 0)));
    return kept.size() == n && std::equal(kept.begin(), kept.end(), names.begin());
  }

  // Whether the file still holds the kept bytes. A changed one takes its
  // new bytes, and the reads that opened it are dropped.
  bool Unchanged(size_t f) {
    KeptFile& k = files_[f];
    if (k.seenIn == load_) return true;
    k.seenIn = load_;
    const bool ok = ReadWholeFile(k.name.c_str(), scratch_, kMaxFileBytes);
    if (ok == k.ok && scratch_ == k.bytes) return true;
    k.ok = ok;
    k.bytes.swap(scratch_);
    std::erase_if(reads_,
                  [f](const auto& r) { return std::find(r->files.begin(), r->files.end(), f) != r->files.end(); });
    return false;
  }

  size_t FileIndex(const std::string& name) {
    size_t f = 0;
    while (f < files_.size() && files_[f].name != name) f++;
    if (f == files_.size()) {
      files_.push_back({name, false, {}, 0});
      KeptFile& k = files_.back();
      k.seenIn = load_;
      k.ok = ReadWholeFile(name.c_str(), k.bytes, kMaxFileBytes);
    } else {
      Unchanged(f);
    }
    return files_[f].bytes.size() < kMaxFileBytes ? f : kNoFile;
  }

  uint64_t load_ = 0;
  std::vector<std::string> weaponNames_, soundNames_;
  std::vector<KeptFile> files_;
  std::vector<std::shared_ptr<KeptRead>> reads_;
  std::vector<uint8_t> scratch_;
};

NationReadCache& KeptReads() {
  static NationReadCache cache;
  return cache;
}

// Once before a load's reads.
void StartNationReads() { KeptReads().StartLoad(); }

}  // namespace

void ForgetNationReads() { KeptReads() = NationReadCache(); }

namespace {

// The nations the check read from the files the save names, with what the
// eight reads left in the shared coefficients, when made from nothing, as
// the load of a new game's nations leaves them: an accepted save takes them
// as they are, so each file is read once a load at most. A nation is a kept
// read, which the game gets a copy of, or a record of the load's own.
struct ReadNations {
  std::shared_ptr<const KeptRead> kept[NumNations];
  NationRecord fresh[NumNations];
  // What a read of the load's own registered with the checks.
  std::vector<GuardArea> freshGuards[NumNations];
  SharedCoefficients coefficients;

  const Nation& Of(int i) const { return kept[i] ? *kept[i]->nation : *fresh[i]; }
};

// Reads the file into a record of its own, or finds the read kept for it.
void ReadNation(const char* file, uint8_t mask, uint8_t number, int i, ReadNations& read) {
  NationReadCache& cache = KeptReads();
  const SharedCoefficients before = SharedCoefficients::Now();
  if ((read.kept[i] = cache.Find(file, mask, number, before))) {
    read.kept[i]->after.Set();
    return;
  }
  NationRecord n(new Nation());
  std::vector<std::string> opened;
  const size_t boxes = plat::MessageBoxLog().size();
  const int32_t guards = std::clamp(GuardCount, 0, kGuardAreas);
  RecordFileOpens(&opened);
  LoadNationInto(*n, file, mask, number);
  RecordFileOpens(nullptr);
  const int32_t guarded = std::clamp(GuardCount, 0, kGuardAreas);
  read.freshGuards[i].assign(GuardAreas + guards, GuardAreas + std::max(guards, guarded));

  KeptRead k;
  bool keep = plat::MessageBoxLog().size() == boxes && n->FileName[0];
  for (const GuardArea& g : read.freshGuards[i]) {
    bool found = false;
    for (GuardedTable t : {GuardedTable::Gac, GuardedTable::Frame, GuardedTable::Gmc}) {
      const std::vector<uint8_t>& table = TableOf(*n, t);
      if (g.area == table.data() && g.words == static_cast<int32_t>(table.size() >> 2)) {
        k.guarded.push_back(t);
        found = true;
        break;
      }
    }
    keep = keep && found;
  }
  if (keep) {
    k.path = file;
    k.mask = mask;
    k.number = number;
    k.before = before;
    k.after = SharedCoefficients::Now();
    if (cache.ListFiles(k, opened)) {
      k.nation = std::shared_ptr<const Nation>(n.release(), NationRecordDeleter{});
      read.kept[i] = cache.Keep(std::move(k));
      return;
    }
  }
  read.fresh[i] = std::move(n);
}

// How a unit stands on the map, by its type; a teleport with its pad open
// holds its pad's own cells only where nothing else stands.
enum class Stand : uint8_t { Nowhere, Air, Footprint, OpenPad, Water, Ground };

struct TypeFacts {
  uint8_t moveFlags = 0, kindFlags = 0;
  int16_t mainWeapon = kNoWeapon;
};
struct NationFacts {
  std::vector<TypeFacts> types;
};

// The flyer-grid block of a fine position (in 64 bits: the position comes
// from the file).
int64_t FlyBlock(int32_t fine) { return (int64_t{fine} - 256) >> 11; }

Stand StandOf(const UnitImage& e, const TypeFacts& t) {
  const Unit& u = e.u;
  const Order* running = e.orders.empty() ? nullptr : &e.orders.front();
  // A corpse, a passenger, a tanker loading inside its platform.
  if (u.Dead || u.Aboard || InsidePlatform(u, running)) return Stand::Nowhere;
  // An aircraft, or a ground unit lifted into the air.
  if (u.Layer == 2) return Stand::Air;
  // A sea building holds its square like any building.
  if (t.kindFlags & MonsterType::KF_BUILDING)
    return PadOpen(u, e.orders.data(), static_cast<int>(e.orders.size())) ? Stand::OpenPad : Stand::Footprint;
  if (t.moveFlags & MonsterType::MF_ONWATER) return Stand::Water;
  return Stand::Ground;
}

// Reads each nation file into a nation of its own and checks the units
// against its types: their indexes and animations, an aircraft's layer and
// block, every cell a unit takes on the map held by one unit only. The
// game's coefficients and registry stay as they were.
SaveSection CheckNationFiles(const SaveImage& s, NationFacts (&facts)[NumNations], ReadNations& read) {
  const SharedCoefficients gameCoefficients = SharedCoefficients::Now();
  const GuardRegistry gameGuards = GuardRegistry::Now();
  ResetSharedCoefficients();
  ClearGuards();
  StartNationReads();
  bool sound = true;
  for (int i = 0; i < NumNations; i++) {
    const NationImage& e = s.nations[i];
    ReadNation(e.file, e.mask, e.number, i, read);
    const Nation& n = read.Of(i);
    sound = sound && n.NMon == e.nmon && n.UpgradeCount == e.upgradeCount;
    for (int k = 0; sound && k < n.NMon; k++) {
      const MonsterType* t = n.Mon[k];
      TypeFacts f;
      if (t) f = {t->MoveFlags, t->KindFlags, t->MainWeapon};
      facts[i].types.push_back(f);
    }
    for (const UnitImage& u : s.units)
      if (sound && u.u.NNum == i && u.u.CurAnim != kNoAnim)
        sound = u.u.CurAnim >= 0 && ValidDirEntry(n, static_cast<uint32_t>(u.u.CurAnim));
  }
  read.coefficients = SharedCoefficients::Now();
  gameCoefficients.Set();
  gameGuards.Set();
  if (!sound) return SaveSection::NationFiles;

  // Each cell a unit takes is taken once; an open pad's own cells are the
  // teleport's only where nothing else stands, so one other unit may stand
  // on each, and no two pads share one.
  std::vector<uint8_t> taken(kMapCells), pads(kMapCells);
  std::vector<uint8_t> flyers(kFlyGridSide * kFlyGridSide);
  for (const UnitImage& e : s.units) {
    const Unit& u = e.u;
    const NationFacts& nf = facts[u.NNum];
    if (u.NIndex >= nf.types.size()) return SaveSection::Objects;
    const TypeFacts& t = nf.types[u.NIndex];
    // Every unit of an [AIR] type flies; others only while lifted.
    if ((t.moveFlags & MonsterType::MF_AIR) && u.Layer != 2) return SaveSection::Objects;
    const Stand stand = StandOf(e, t);
    if (stand == Stand::Nowhere) continue;
    if (stand == Stand::Air) {
      const int64_t bx = FlyBlock(u.FineX), by = FlyBlock(u.FineY);
      if (bx < 0 || bx >= kFlyGridSide || by < 0 || by >= kFlyGridSide) return SaveSection::Objects;
      if (++flyers[by * kFlyGridSide + bx] > kFlyCellRoom) return SaveSection::Objects;
      continue;
    }
    const int side = stand == Stand::Footprint || stand == Stand::OpenPad ? u.SizeX : 1;
    if (side < 1 || !OnMapCell(s.map, u.x + side - 1, u.y + side - 1)) return SaveSection::Objects;
    for (int y = u.y; y < u.y + side; y++)
      for (int x = u.x; x < u.x + side; x++) {
        const bool pad = stand == Stand::OpenPad && OnOwnPad(u, x, y);
        if ((pad ? pads : taken)[y * kMapSide + x]++) return SaveSection::Objects;
      }
  }
  return SaveSection::None;
}

// ---- Applying a checked image ----

void ApplyMap(const SaveImage& s) {
  const MapImage& m = s.map;
  std::memset(FogMap, 0, sizeof FogMap);
  std::fill(std::begin(UnitMap), std::end(UnitMap), kNoUnit);
  std::fill(std::begin(AirMap), std::end(AirMap), kNoUnit);
  if (Notify.MapCleared) Notify.MapCleared();
  msx = m.w;
  msy = m.h;
  for (int r = 0; r < msx; r++) std::memcpy(&TileMap[r * kMapSide], &m.tiles[static_cast<size_t>(r) * msy], msy);
  m.corpses.Fill(CorpseMap);
  mapx = s.header.viewX;
  mapy = s.header.viewY;
  MiniMapValid = 0;
  // The layers, corners and regions of these tiles, as a map start lays
  // them out.
  const bool asLast = TerrainAsLast();
  if (!asLast) EmptyLockLayers();
  DeriveTerrainTables(asLast);
  CornersFromTiles();
  ResetRelief();
}

void ApplyCity(City& city, const CityImage& c) {
  const auto area = CityArea(city);
  for (int k = 0; k < 8; k++) *area[k] = c.area[k];
  city.Const32 = static_cast<int32_t>((static_cast<uint32_t>(city.Const32) & 0xFFFF0000u) | c.const32);
  // No project is under way after a load: what it was building is not
  // stored, and the city's project fields are those of a new city.
  city.FlagsA = static_cast<uint8_t>((city.FlagsA & ~3) | (c.flagsA & 2));
  for (int k = 0; k < kSquadsSaved; k++) {
    Crowd& q = SquadOf(city, k);
    const CrowdImage& e = c.squads[k];
    std::copy(std::begin(e.spare), std::end(e.spare), q.Spare4);
    q.Nation = e.nation;
    q.Members = e.members;
    q.MemberCount = static_cast<uint16_t>(e.members.size());
    const auto middle = CrowdMiddle(q);
    for (int i = 0; i < kCrowdMiddleInts; i++) *middle[i] = e.middle[i];
    std::copy(std::begin(e.enemies), std::end(e.enemies), q.Enemies);
    // Not stored: a squad is active while it holds members; its last score
    // starts again.
    q.Flags = q.MemberCount ? 1 : 0;
    q.LastScore = 0;
  }
  std::copy(std::begin(c.enemies), std::end(c.enemies), city.Enemies);
}

// Each squad's members link back to it (the links are not stored); a
// member listed twice belongs to the later list.
void LinkSquads() {
  for (int n = 0; n < NumNations; n++)
    for (int k = 0; k < kSquadsSaved; k++)
      for (uint16_t oid : SquadOf(Cities[n], k).Members)
        if (Unit* u = UnitAt(oid)) u->CrowdLink = CrowdLinkOf(n, k);
}

// The nations as the check read them, with the saved values on them.
void ApplyNations(const SaveImage& s, ReadNations& read) {
  for (int i = 0; i < NumNations; i++) {
    const NationImage& e = s.nations[i];
    Nation& n = Nations[i];
    // A file that showed no header was not read into the nation at all.
    if (read.kept[i]) {
      n.CopyFrom(*read.kept[i]->nation);
    } else if (read.fresh[i]->FileName[0]) {
      n.TakeFrom(*read.fresh[i]);
      read.fresh[i].reset();  // it holds nothing now
    }
    Cities[i].InitCity(20, 20, static_cast<uint8_t>(i));
    for (int k = 0; k < e.nmon; k++) {
      MonsterType* t = n.Mon[k];
      if (!t) continue;
      const TypeImage& v = e.types[k];
      t->UnitFlags = static_cast<uint8_t>((t->UnitFlags & 0x0F) | (v.flags << 4));
      t->Armour = v.armour;
      t->PiercingDamage = v.piercing;
      t->BasicDamage = v.basic;
      t->Life = v.life;
      t->Range = v.range;
    }
    ApplyCity(Cities[i], e.city);
    n.NUnits = e.units;
    n.NFarms = e.farms;
    for (int k = 0; k < e.upgradeCount; k++) {
      Upgrade* u = n.UpgradeList[k];
      if (!u) continue;
      u->Flags = static_cast<uint8_t>((u->Flags & ~1) | (e.upgrades[k].done & 1));
      u->Progress = e.upgrades[k].progress;
    }
    n.TaxStock = e.tax;
    n.AiLevel = e.aiLevel;
    std::copy(std::begin(e.magic), std::end(e.magic), n.MagicControl);
  }
  read.coefficients.Set();
  // The registry as the eight reads left it, each entry naming the table
  // the game's nation now holds.
  ClearGuards();
  for (int i = 0; i < NumNations; i++) {
    if (read.kept[i]) {
      for (GuardedTable t : read.kept[i]->guarded) {
        const std::vector<uint8_t>& table = TableOf(Nations[i], t);
        GuardMemory(table.data(), static_cast<int>(table.size()));
      }
    } else {
      for (const GuardArea& g : read.freshGuards[i])
        if (GuardCount < kGuardAreas) GuardAreas[GuardCount++] = g;
    }
  }
}

void PlaceUnit(Unit& u, Stand stand) {
  const int i = u.y * kMapSide + u.x;
  switch (stand) {
    case Stand::Nowhere:
      break;
    case Stand::Air: {
      AirMap[i] = u.OID;
      FlyCell& c = FlyGrid[FlyBlock(u.FineY) * kFlyGridSide + FlyBlock(u.FineX)];
      for (uint16_t& e : c.Units)
        if (e == kNoUnit) {
          e = u.OID;
          c.Count++;
          break;
        }
      break;
    }
    case Stand::Footprint:
    case Stand::OpenPad:
      for (int y = u.y; y < u.y + u.SizeX; y++)
        for (int x = u.x; x < u.x + u.SizeX; x++) {
          const int c = y * kMapSide + x;
          if (stand == Stand::OpenPad && OnOwnPad(u, x, y)) {
            // Open as the teleport left it, unless a unit stands there: a
            // unit that walked on keeps the cell, a building laid there
            // holds it whole.
            WMap[c] = WLock[c] = 1;
            const Unit* there = UnitAt(UnitMap[c]);
            if (!there) {
              UnitMap[c] = u.OID;
              if (LLock[c] != 0) DecCellLocks(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
              LLock[c] = LMap[c] = 0;
            } else if (!there->capBuilding) {
              LMap[c] = 0;
            }
            continue;
          }
          if (LLock[c] == 0) IncCellLocks(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
          LLock[c] = LMap[c] = WMap[c] = WLock[c] = 1;
          UnitMap[c] = u.OID;
        }
      break;
    case Stand::Water:
      UnitMap[i] = u.OID;
      WLock[i] = 1;
      break;
    case Stand::Ground:
      if (LLock[i] == 0) IncCellLocks(u.x, u.y);
      LLock[i] = 1;
      UnitMap[i] = u.OID;
      break;
  }
}

void ApplyObjects(const SaveImage& s, const NationFacts (&facts)[NumNations]) {
  // The pools start empty before any order is restored.
  ResetOrderPools();
  MaxObj = s.maxObj;
  NewUnitID = kNoUnit;
  for (const UnitImage& e : s.units) {
    Unit& u = UnitStore[e.u.OID];
    u = e.u;
    UnitTable[u.OID] = &u;
    u.Owner = u.NNum;
    u.TypeRec = u.NIndex;
    const TypeFacts& t = facts[u.NNum].types[u.NIndex];
    // Not stored: the waypoints, the formation, the motion program, the
    // deferred ring.
    u.WayX.clear();
    u.WayY.clear();
    u.NWay = u.CurWay = 0;
    u.PathDestX = u.PathDestY = 0;
    u.PathValid = 0;
    u.FormLink = kNoLink;
    u.CrowdLink = kNoLink;
    u.Motion = kNoBlock;
    u.MotionPos = 0;
    u.Reserved118 = 0;
    u.Deferred = false;
    for (AnimSlotEntry& a : u.AnimSlot) a = AnimSlotEntry{};
    u.WeaponRec = t.mainWeapon;
    // The stand slot holds the idle animation the unit keeps (a platform
    // while its tanker loads, a worker carrying), as its next cycle starts it.
    SetAnimSlot(u, 0, u.IdleAnim, 0);
    if (u.Layer == 2) {
      SetAnimSlot(u, 1, 2, 0);
      SetAnimSlot(u, 2, 3, 0);
    }
    PlaceUnit(u, StandOf(e, t));
    u.LocalOrder = kNoOrder;
    uint16_t* link = &u.LocalOrder;
    for (const Order& o : e.orders) {
      const uint16_t slot = NewOrder();
      Order& to = OrderAt(slot);
      to = o;
      to.next = kNoOrder;
      to.defer = 0;
      *link = slot;
      link = &to.next;
    }
  }
}

void ApplySelections(const SaveImage& s) {
  for (int i = 0; i < kSelSetCount; i++) {
    SelectionSet& set = SelSets[i];
    set.Units = s.sets[i].units;
    set.Serials = s.sets[i].serials;
    set.Count = static_cast<uint16_t>(set.Units.size());
    set.Flags = s.sets[i].flags;
  }
  for (int i = 0; i < kSelNations; i++) {
    SelUnits[i] = s.selections[i].units;
    SelSerials[i] = s.selections[i].serials;
    SelCount[i] = static_cast<uint16_t>(SelUnits[i].size());
  }
}

void ApplyRest(const SaveImage& s) {
  std::memcpy(ResStock, s.stock, sizeof ResStock);
  std::memcpy(ResBonus, s.bonus, sizeof ResBonus);
  RestoreKindCount(s.kindCount);

  ClearShotPool();
  size_t k = 0;
  ForEachUsedSlot(s.shotUsed.data(), kShotSlots, [&](int i) {
    Shot sh = s.shots[k++];
    const Unit* shooter = UnitAt(sh.Shooter);
    sh.ShooterSerial = shooter ? shooter->Serial : 0;
    // The frame list is rebuilt; the frame count stays as it was saved.
    Shot frames = sh;
    SetShotFrames(frames);
    sh.FrameList = frames.FrameList;
    Shots[i] = sh;
    ShotUsed[i] = 1;
  });
  for (int i = 0; i < kSpellSlots; i++) {
    if (s.spellActive[i]) {
      SpellEffects[i] = s.spells[i];
      SpellEffects[i].Active = 1;
    } else {
      // A free slot's bytes pass on to the next spell cast there: after a
      // load they are the same everywhere.
      SpellEffects[i] = SpellEffect{};
    }
  }
  // In network play every machine keeps its own nation.
  if (NPlayers <= 1) LocalNation = s.localNation;
  RandIndex = s.randIndex;
  std::copy(std::begin(s.tracked), std::end(s.tracked), TrackedShots);
  NTrackedShots = s.nTracked;
}

const char* RefusalText(SaveSection at) {
  switch (at) {
    case SaveSection::File:
      return "Can't load save file.";
    case SaveSection::Header:
      return "Not a saved game of this version.";
    case SaveSection::Map:
      return "Incorrect map file format.";
    case SaveSection::Nations:
      return "Save file is corrupted.Я не доктор по save- файлам.";
    case SaveSection::NationFiles:
      return "The nation files do not match the saved game.";
    case SaveSection::Objects:
      return "SAVE file is corrupted. Игры не будет.";
    default:
      return "Save file is corrupted.";
  }
}

SaveSection ParseAndCheck(const std::vector<uint8_t>& bytes, SaveImage& s, NationFacts (&facts)[NumNations],
                          ReadNations& read) {
  Reader r(bytes);
  TransferSave(r, s);
  if (!r.ok) return r.section;
  if (!r.AtEnd()) return SaveSection::Tail;
  SlotIndex bySlot;
  SaveSection at = CheckImage(s, bySlot);
  if (at != SaveSection::None) return at;
  return CheckNationFiles(s, facts, read);
}

}  // namespace

// ---- Field kinds ----

void WriteKey(std::vector<uint8_t>& out, const char* keyword) {
  char key[kKeyBytes] = {};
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

// ---- Loading ----

void LoadFailMsg(const char* text) {
  plat::MessageBox(text, "Loading failed...", plat::MB_OK | plat::MB_ICONWARNING);
}

namespace {
// The room of the staged wall grids' listed cells, kept from load to load.
struct WallGridRoom {
  WallGrid setMap, cellMap;
};
WallGridRoom KeptWallRoom;

struct LentWallRoom {
  WallTable& walls;
  explicit LentWallRoom(WallTable& w) : walls(w) {
    walls.setMap = std::move(KeptWallRoom.setMap);
    walls.cellMap = std::move(KeptWallRoom.cellMap);
  }
  ~LentWallRoom() {
    KeptWallRoom.setMap = std::move(walls.setMap);
    KeptWallRoom.cellMap = std::move(walls.cellMap);
  }
};
}  // namespace

SaveSection LoadSaveBytes(const std::vector<uint8_t>& bytes) {
  auto s = std::make_unique<SaveImage>();
  const LentWallRoom room(s->walls);
  NationFacts facts[NumNations];
  ReadNations read;
  SaveSection at = ParseAndCheck(bytes, *s, facts, read);
  if (at != SaveSection::None) {
    LoadFailMsg(RefusalText(at));
    return at;
  }
  // Rebuilding the resource corners and the cities draws from the shared
  // table: from the saved position, so that the game loaded is the file's
  // alone; the position is set back to it at the end.
  RandIndex = s->randIndex;
  ClearGameState();
  ApplyMap(*s);
  ApplyNations(*s, read);
  ApplyObjects(*s, facts);
  LinkSquads();
  ApplySelections(*s);
  ApplyWallTable(std::move(s->walls));
  ApplyRest(*s);
  // Derived from the units, not saved: built now, so the first tick after
  // the load searches for targets as the saved game's next tick would.
  BuildPresenceMap();
  // The tick count is not saved: a loaded game counts from 0, as a load by
  // command does, whatever game ran before, and no drawing before its first
  // tick moves its shots, as in a fresh program.
  GameTickNo = 0;
  DrawnStepsDoneForThisTick();
  std::snprintf(SaveName, sizeof SaveName, "%s", s->header.name.c_str());
  return SaveSection::None;
}

bool ReadSaveHeader(const char* file, int32_t& key, std::string& name) {
  // The longest header: tag, version, key, players, length, name, view.
  constexpr uint32_t kHeaderMaxBytes = 4 + 4 + 4 + 2 + 1 + kSaveNameSize + 4 + 4;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(file, bytes, kHeaderMaxBytes)) return false;
  Reader r(bytes);
  HeaderImage h;
  HeaderSection(r, h);
  if (!r.ok) return false;
  key = h.key;
  name = h.name;
  return true;
}

bool LoadGame(const char* file) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(file, bytes, kMaxSaveFileBytes)) {
    LoadFailMsg(RefusalText(SaveSection::File));
    return false;
  }
  return LoadSaveBytes(bytes) == SaveSection::None;
}
