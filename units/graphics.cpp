#include "units/graphics.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "descriptions/messages.h"
#include "descriptions/monster_type.h"
#include "engine/files.h"
#include "engine/kept_reads.h"
#include "units/antibug.h"

RlcSet* MonSprites[MaxSpriteSets];
RlcSet* MonSpritesHalf[MaxSpriteSets];
uint8_t ModTable[64][256];

namespace {

uint32_t Get16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
int32_t GetInt(const uint8_t* p) { return static_cast<int32_t>(Get32(p)); }

enum class Read { Ok, NoFile, BadFormat };

// A file's bytes, read whole; false when it cannot be opened. A read that
// falls short keeps what it got.
bool ReadWhole(const std::string& name, std::vector<uint8_t>& out) {
  FileHandle f = FileOpenRead(name.c_str());
  if (FileError() != 0) {
    if (f != InvalidFile) FileClose(f);
    out.clear();
    return false;
  }
  if (f == InvalidFile) {
    out.clear();
    return false;
  }
  // The read overwrites the room it takes: only room beyond what the
  // buffer already holds is cleared first.
  out.resize(FileSize(f));
  const uint32_t got = out.empty() ? 0 : FileRead(f, out.data(), static_cast<uint32_t>(out.size()));
  FileClose(f);
  out.resize(got);
  return true;
}

bool MagicIs(const std::vector<uint8_t>& file, const char* tag) {
  return file.size() >= 4 && std::memcmp(file.data(), tag, 3) == 0 && file[3] == 27;
}

struct Gac {
  int32_t nAnim = 0, nFrames = 0;
  std::vector<uint8_t> anims, frames;
};

Read ParseGac(const std::vector<uint8_t>& file, Gac& g) {
  if (file.size() < GacHeaderSize || !MagicIs(file, "GAC")) return Read::BadFormat;
  const uint8_t* head = file.data();
  g.nAnim = GetInt(&head[4]);
  g.nFrames = GetInt(&head[8]);
  if (g.nAnim < 0 || g.nFrames < 0) return Read::BadFormat;
  const uint64_t animBytes = uint64_t(g.nAnim) * AnimRecordSize, frameBytes = uint64_t(g.nFrames) * FrameEntrySize;
  if (GacHeaderSize + animBytes + frameBytes > file.size()) return Read::BadFormat;
  const auto anims = file.begin() + GacHeaderSize;
  g.anims.assign(anims, anims + std::ptrdiff_t(animBytes));
  g.frames.assign(anims + std::ptrdiff_t(animBytes), anims + std::ptrdiff_t(animBytes + frameBytes));

  // Every used direction entry holds whole frames of the table, frame 0 at
  // least (drawing always shows the current frame, 0 for an empty entry).
  for (int32_t a = 0; a < g.nAnim; a++)
    for (int d = 0; d < UsedFacings; d++) {
      const uint8_t* e = &g.anims[size_t(a) * AnimRecordSize + size_t(d) * DirEntrySize];
      const uint32_t pos = Get32(e + 4);
      if (pos % 4 != 0) return Read::BadFormat;
      if (uint64_t(pos / 4) + std::max<uint32_t>(e[0], 1) > uint64_t(g.nFrames)) return Read::BadFormat;
    }
  // A sprite past its set's count is left to the drawer, which draws
  // nothing for it.
  for (int32_t k = 0; k < g.nFrames; k++)
    if (Get16(&g.frames[size_t(k) * FrameEntrySize]) >= static_cast<uint32_t>(MaxSpriteSets)) return Read::BadFormat;
  return Read::Ok;
}

struct Gmc {
  int32_t nMon = 0, recSize = 0, nEntries = 0;
  std::vector<uint8_t> records, entries;

  // Type t's record as the block it fills: bytes past a short record are 0.
  std::array<uint8_t, MaxTypeRecordSize> Block(int32_t t) const {
    std::array<uint8_t, MaxTypeRecordSize> b{};
    std::copy_n(records.begin() + std::ptrdiff_t(t) * recSize, recSize, b.begin());
    return b;
  }
};

Read ParseGmc(const std::vector<uint8_t>& file, int32_t nAnim, Gmc& g) {
  if (file.size() < GmcHeaderSize || !MagicIs(file, "GMC")) return Read::BadFormat;
  const uint8_t* head = file.data();
  g.nMon = GetInt(&head[4]);
  g.recSize = GetInt(&head[8]);
  g.nEntries = GetInt(&head[12]);
  if (g.nMon < 0 || g.nMon > MaxTypes || g.recSize < 0 || g.recSize > MaxTypeRecordSize || g.nEntries < 0)
    return Read::BadFormat;
  const uint64_t recBytes = uint64_t(g.nMon) * uint64_t(g.recSize),
                 entryBytes = uint64_t(g.nEntries) * AnimListEntrySize;
  if (GmcHeaderSize + recBytes + entryBytes > file.size()) return Read::BadFormat;
  const auto records = file.begin() + GmcHeaderSize;
  g.records.assign(records, records + std::ptrdiff_t(recBytes));
  g.entries.assign(records + std::ptrdiff_t(recBytes), records + std::ptrdiff_t(recBytes + entryBytes));

  // Each type's list lies within the table and holds entry 0 at least, the
  // fallback of every animation choice.
  for (int32_t t = 0; t < g.nMon; t++) {
    const auto r = g.Block(t);
    const uint32_t count = Get16(&r[44]), first = Get32(&r[46]);
    if (first % AnimListEntrySize != 0) return Read::BadFormat;
    if (uint64_t(first / AnimListEntrySize) + std::max<uint32_t>(count, 1) > uint64_t(g.nEntries))
      return Read::BadFormat;
  }
  for (int32_t e = 0; e < g.nEntries; e++) {
    const uint32_t anim = Get32(&g.entries[size_t(e) * AnimListEntrySize]);
    if (anim % AnimRecordSize != 0 || anim / AnimRecordSize >= uint32_t(nAnim)) return Read::BadFormat;
  }
  return Read::Ok;
}

// The last few collections read: each pair's two files' bytes and what they
// gave. What is read from a pair depends on its bytes alone, so a pair with
// the same bytes as one kept (every nation of a people, a save's check and
// the game it loads) takes the tables and types as checked and decoded
// then.
struct KeptPair {
  std::vector<uint8_t> gacBytes, gmcBytes;
  bool gmcKept = false;  // only with the gac it was read after
  Read gacRead = Read::NoFile, gmcRead = Read::NoFile;
  Gac gac;
  Gmc gmc;
  std::vector<MonsterType> types;
};
struct KeptCollections {
  // As many as the kit has peoples and weapons.
  KeptReads<KeptPair, 4> pairs;
  std::vector<uint8_t> scratch;
};
KeptCollections& Kept() {
  static KeptCollections kept;
  return kept;
}

// The kept pair read from these .gac bytes, or the slot used longest ago
// read from them afresh (the bytes move into it).
KeptPair& KeptGac(KeptCollections& k, std::vector<uint8_t>& bytes) {
  if (KeptPair* p = k.pairs.Find([&bytes](const KeptPair& p) { return p.gacBytes == bytes; })) {
    k.pairs.Take(*p);
    return *p;
  }
  KeptPair& p = k.pairs.Room();
  p.gacBytes.swap(bytes);
  p.gac = Gac();
  p.gacRead = ParseGac(p.gacBytes, p.gac);
  p.gmcKept = false;
  k.pairs.Keep(p);
  return p;
}

// The nation's types and their product lists, emptied the same way for
// every collection (only the types below the count are the nation's).
void ClearTypeTables(Nation& n) {
  const int types = std::clamp(n.NMon, 0, MaxTypes);
  for (int t = 0; t < types; t++) delete n.Mon[t];
  std::fill(std::begin(n.Mon), std::end(n.Mon), nullptr);
  n.NMon = 0;
  // Only the lists a file gave its types hold memory; the others are empty
  // already, and one of no room is all zero bytes (a caller may have given
  // one past the types: then they are all looked at).
  auto release = [&n](int from, int to) {
    for (int t = from; t < to; t++)
      if (n.ProduceList[t].capacity() != 0) std::vector<uint16_t>().swap(n.ProduceList[t]);
  };
  release(0, types);
  if (!AllZeroBytes(n.ProduceList + types, sizeof n.ProduceList[0] * static_cast<size_t>(MaxTypes - types)))
    release(types, MaxTypes);
  std::fill(std::begin(n.ProduceCount), std::end(n.ProduceCount), 0);
}

}  // namespace

// ---- Sprite sets ----

void LoadMonsterSprites() {
  FileHandle f = FileOpenRead("monsters.lst");
  if (FileError() != 0 || f == InvalidFile) {
    NationError("Could not open monsters.lst");
  } else {
    std::vector<char> text(FileSize(f));
    const uint32_t got = text.empty() ? 0 : FileRead(f, text.data(), static_cast<uint32_t>(text.size()));
    FileClose(f);
    text.resize(got);

    // One name per line; each keeps its line's number even when it is
    // refused, since frames name their set by that number.
    int index = 0;
    size_t p = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    for (;;) {
      while (p < text.size() && blank(text[p])) p++;
      if (p >= text.size()) break;
      size_t end = p;
      while (end < text.size() && !blank(text[end])) end++;
      const std::string name(text.data() + p, end - p);
      p = end;
      char msg[160];
      if (index >= MaxSpriteSets) {
        std::snprintf(msg, sizeof msg, "monsters.lst : Too many sprite sets (at most %d).", MaxSpriteSets);
        NationError(msg);
        break;
      }
      if (name.size() > static_cast<size_t>(MaxSpriteSetName) || !IsBareFileName(name.c_str()) ||
          name.find('\0') != std::string::npos) {
        std::snprintf(msg, sizeof msg, "monsters.lst : Invalid sprite set name in line %d : %.64s", index + 1,
                      name.c_str());
        NationError(msg);
      } else {
        LoadRlc((name + ".rlc").c_str(), MonSprites[index]);
        LoadRlc((name + ".rlx").c_str(), MonSpritesHalf[index]);
      }
      index++;
    }
  }
  GuardMemory(MonSprites, static_cast<int>(sizeof MonSprites));
  for (int r = 0; r < 64; r++)
    for (int j = 0; j < 256; j++) ModTable[r][j] = static_cast<uint8_t>(j % (r + 1));
}

// ---- Collections ----

void Nation::FreeAnimations() {
  // A freed table must not stay in the checks' registry (a nation read only
  // for a check, or read again, frees the tables it registered).
  for (const std::vector<uint8_t>* t : {&GacTable, &FrameTable, &GmcTable}) UnguardMemory(t->data());
  std::vector<uint8_t>().swap(GacTable);
  std::vector<uint8_t>().swap(FrameTable);
  std::vector<uint8_t>().swap(GmcTable);
  NAnim = NFrames = NGmcEntries = 0;
}

void Nation::LoadAnimations(const char* base, uint8_t mask, uint8_t number) {
  NatMask = mask;
  CityLink = nullptr;
  NatNum = number;
  NUnits = 0;
  NFarms = 0;
  TaxStock = 0;
  LimitReported = 0;

  // Whatever an earlier load left goes first, so that a failure below
  // leaves the nation without a collection rather than with half of one.
  KeptCollections& kept = Kept();
  ClearTypeTables(*this);
  // As FreeAnimations, but the tables keep their room for the copy below:
  // the same bytes then land in memory already in use, not in new pages.
  for (const std::vector<uint8_t>* t : {&GacTable, &FrameTable, &GmcTable}) UnguardMemory(t->data());
  GacTable.clear();
  FrameTable.clear();
  GmcTable.clear();
  NAnim = NFrames = NGmcEntries = 0;

  const std::string name = base ? base : "";
  if (!IsBareFileName(name.c_str()) || !ReadWhole(name + ".gac", kept.scratch)) {
    NationError("Can't open global animation collection.");
    return;
  }
  KeptPair& k = KeptGac(kept, kept.scratch);
  if (k.gacRead != Read::Ok) {
    NationError("Incorrect format GAC.");
    return;
  }
  if (!ReadWhole(name + ".gmc", kept.scratch)) {
    NationError("Can't open GMC.");
    return;
  }
  if (!k.gmcKept || kept.scratch != k.gmcBytes) {
    k.gmcBytes.swap(kept.scratch);
    k.gmc = Gmc();
    k.types.clear();
    k.gmcRead = ParseGmc(k.gmcBytes, k.gac.nAnim, k.gmc);
    if (k.gmcRead == Read::Ok) {
      k.types.resize(static_cast<size_t>(k.gmc.nMon));
      for (int32_t t = 0; t < k.gmc.nMon; t++) {
        const auto block = k.gmc.Block(t);
        DecodeCollectionBlock(k.types[size_t(t)], block.data(), static_cast<uint32_t>(block.size()));
      }
    }
    k.gmcKept = true;
  }
  if (k.gmcRead != Read::Ok) {
    NationError("Incorrect GMC format.");
    return;
  }

  // An empty table holds no room, as a copy of an empty one holds none.
  auto take = [](std::vector<uint8_t>& table, const std::vector<uint8_t>& from) {
    if (from.empty()) std::vector<uint8_t>().swap(table);
    else table.assign(from.begin(), from.end());
  };
  take(GacTable, k.gac.anims);
  take(FrameTable, k.gac.frames);
  take(GmcTable, k.gmc.entries);
  NAnim = k.gac.nAnim;
  NFrames = k.gac.nFrames;
  NGmcEntries = k.gmc.nEntries;
  for (int32_t t = 0; t < k.gmc.nMon; t++) Mon[t] = new MonsterType(k.types[size_t(t)]);
  NMon = k.gmc.nMon;
  GuardMemory(GacTable.data(), static_cast<int>(GacTable.size()));
  GuardMemory(FrameTable.data(), static_cast<int>(FrameTable.size()));
  GuardMemory(GmcTable.data(), static_cast<int>(GmcTable.size()));
}

// ---- Reading the tables ----

int DirFrameCount(const Nation& n, uint32_t dirEntry) { return ValidDirEntry(n, dirEntry) ? n.GacTable[dirEntry] : 0; }

bool TypeAnim(const Nation& n, const MonsterType& t, int i, AnimListEntry& out) {
  out = AnimListEntry{};
  if (i < 0 || i >= std::max<int>(t.NAnims, 1)) return false;
  const uint64_t off = uint64_t(t.Anims) + uint64_t(i) * AnimListEntrySize;
  if (off + AnimListEntrySize > n.GmcTable.size()) return false;
  const uint8_t* p = &n.GmcTable[size_t(off)];
  out.Anim = Get32(p);
  out.Kind = static_cast<uint16_t>(Get16(p + 4));
  out.SubKind = static_cast<uint16_t>(Get16(p + 6));
  return true;
}
