#include "descriptions/nation_reads.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "descriptions/nation_file.h"
#include "descriptions/weapon_file.h"
#include "engine/files.h"
#include "engine/kept_reads.h"
#include "engine/sound_list.h"
#include "platform/platform.h"
#include "units/antibug.h"
#include "units/nation.h"

namespace {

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

bool SameCoefficients(const SharedCoefficients& a, const SharedCoefficients& b) {
  return std::equal(std::begin(a.values), std::end(a.values), std::begin(b.values));
}

// Whether the read was asked for with these.
bool SameRequest(const KeptRead& r, const char* path, uint8_t mask, uint8_t number, const SharedCoefficients& before) {
  return r.mask == mask && r.number == number && r.path == path && SameCoefficients(r.before, before);
}

struct KeptFile {
  std::string name;
  bool ok = false;  // it could be opened and read
  std::vector<uint8_t> bytes;
  uint64_t seenIn = 0;  // the load that last compared it with the disk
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
    reads_.DropAll();
    files_.clear();
    weaponNames_ = Names(WeaponNames, NWeapons);
    soundNames_ = Names(SoundNames, NSoundIds);
  }

  // The kept read of the request whose files are still as it read them.
  std::shared_ptr<const KeptRead> Find(const char* path, uint8_t mask, uint8_t number,
                                       const SharedCoefficients& before) {
    const std::shared_ptr<KeptRead>* r =
        reads_.Find([&](const std::shared_ptr<KeptRead>& k) { return SameRequest(*k, path, mask, number, before); });
    if (!r) return nullptr;
    const std::shared_ptr<const KeptRead> kept = *r;  // a changed file drops it from the list
    for (size_t f : kept->files)
      if (!Unchanged(f)) return nullptr;
    return kept;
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
    reads_.DropIf([&](const std::shared_ptr<KeptRead>& k) {
      return SameRequest(*k, read.path.c_str(), read.mask, read.number, read.before);
    });
    // With all kept, the read kept first makes room (a read taken again is
    // not counted as taken).
    std::shared_ptr<KeptRead>& room = reads_.Room();
    room = std::make_shared<KeptRead>(std::move(read));
    reads_.Keep(room);
    return room;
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
    reads_.DropIf([f](const std::shared_ptr<KeptRead>& r) {
      return std::find(r->files.begin(), r->files.end(), f) != r->files.end();
    });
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
  KeptReads<std::shared_ptr<KeptRead>, kMaxReads> reads_;
  std::vector<uint8_t> scratch_;
};

NationReadCache& NationReads() {
  static NationReadCache cache;
  return cache;
}

}  // namespace

// Once before a load's reads.
void StartNationReads() { NationReads().StartLoad(); }

void ForgetNationReads() { NationReads() = NationReadCache(); }

// Reads the file into a record of its own, or finds the read kept for it.
void ReadNation(const char* file, uint8_t mask, uint8_t number, int i, ReadNations& read) {
  NationReadCache& cache = NationReads();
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
