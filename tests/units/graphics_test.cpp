// Unit graphics collections: a synthetic ".gac"/".gmc" pair read back, the
// facings and their mirroring drawn, damaged collections refused, the
// sprite set list and the kit's collections.
#include "units/graphics_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "descriptions/monster_type.h"
#include "engine/digest.h"
#include "engine/rlc.h"
#include "engine/screen.h"
#include "map/layers.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"
#include "tools/datakit/types.h"
#include "units/nation.h"

namespace {

void Set16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The synthetic pair: two animations over six frames, two types of 60-byte
// records, three list entries.
//   animation 0: facing d (0..4) shows frame d alone; entries 5..7 name
//                frame 5, which the system never reads;
//   animation 1: every facing shows frames 0 and 1 (position 0);
//   frame k: set 0, dx 2k+1, dy -k, sprite k; frame 5 draws nothing;
//   type 0: 2 by 3 cells, list entries 0..1; type 1: entry 2.
constexpr int kAnims = 2, kFrames = 6, kRecords = 2, kRec = 60, kEntries = 3;
constexpr size_t Dir(int anim, int d) { return 12 + 64 * anim + 8 * d; }
constexpr size_t FrameAt(int k) { return 12 + 64 * kAnims + 8 * k; }
constexpr size_t Rec(int t) { return 16 + kRec * t; }
constexpr size_t Entry(int e) { return 16 + kRec * kRecords + 8 * e; }

struct Pair {
  std::vector<uint8_t> gac, gmc;
};

Pair Synthetic() {
  Pair p;
  p.gac.assign(FrameAt(kFrames), 0);
  std::memcpy(p.gac.data(), "GAC\x1b", 4);
  Set32(p.gac, 4, kAnims);
  Set32(p.gac, 8, kFrames);
  for (int d = 0; d < 8; d++) {
    p.gac[Dir(0, d)] = 1;
    Set32(p.gac, Dir(0, d) + 4, 4 * (d < 5 ? d : 5));
    p.gac[Dir(1, d)] = 2;
    p.gac[Dir(0, d) + 1] = 0xEE;  // unread bytes
  }
  for (int k = 0; k < kFrames; k++) {
    Set16(p.gac, FrameAt(k), k < 5 ? 0 : 7);
    p.gac[FrameAt(k) + 2] = static_cast<uint8_t>(2 * k + 1);
    p.gac[FrameAt(k) + 3] = static_cast<uint8_t>(-k);
    Set16(p.gac, FrameAt(k) + 4, k < 5 ? k : 5000);
  }
  p.gmc.assign(Entry(kEntries), 0);
  std::memcpy(p.gmc.data(), "GMC\x1b", 4);
  Set32(p.gmc, 4, kRecords);
  Set32(p.gmc, 8, kRec);
  Set32(p.gmc, 12, kEntries);
  p.gmc[Rec(0) + 20] = 2;  // SizeX
  p.gmc[Rec(0) + 21] = 3;  // SizeY
  p.gmc[Rec(0) + 28] = 0x81;
  p.gmc[Rec(0) + 29] = 0x40;
  Set16(p.gmc, Rec(0) + 44, 2);
  Set32(p.gmc, Rec(0) + 46, 0);
  Set16(p.gmc, Rec(0) + 50, 77);  // Life
  Set16(p.gmc, Rec(0) + 52, 9);   // Armour
  p.gmc[Rec(1) + 20] = 1;
  Set16(p.gmc, Rec(1) + 44, 1);
  Set32(p.gmc, Rec(1) + 46, 16);
  const uint32_t entries[kEntries][3] = {{0, 0, 0}, {64, 1, 5}, {64, 8, 0}};
  for (int e = 0; e < kEntries; e++) {
    Set32(p.gmc, Entry(e), entries[e][0]);
    Set16(p.gmc, Entry(e) + 4, entries[e][1]);
    Set16(p.gmc, Entry(e) + 6, entries[e][2]);
  }
  return p;
}

void Write(const Pair& p, const std::string& base = "syn") {
  harness::WriteFile(base + ".gac", p.gac);
  harness::WriteFile(base + ".gmc", p.gmc);
}

// Sprite k of the test set: 4 by 2, every pixel opaque and distinct, so a
// mirrored copy differs from the plain one.
uint8_t SpritePixel(int k, int col, int row) { return static_cast<uint8_t>(20 * k + 4 * row + col + 1); }

std::vector<uint8_t> TestSet(int count) {
  std::vector<uint8_t> b(8 + 4 * count, 0);
  Set32(b, 4, count);
  for (int k = 0; k < count; k++) {
    Set32(b, 8 + 4 * k, static_cast<uint32_t>(b.size()));
    b.insert(b.end(), {4, 0, 2, 0});
    for (int row = 0; row < 2; row++) {
      b.insert(b.end(), {1, 0, 4});
      for (int col = 0; col < 4; col++) b.push_back(SpritePixel(k, col, row));
    }
  }
  return b;
}

class GraphicsTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    plat::ClearMessageBoxLog();
  }
  static std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (auto& b : plat::MessageBoxLog()) {
      EXPECT_EQ(b.caption, "Nation loading failed...");
      texts.push_back(b.text);
    }
    return texts;
  }
  static void ExpectEmpty(const Nation& n) {
    EXPECT_EQ(n.NMon, 0);
    EXPECT_EQ(n.NAnim, 0);
    EXPECT_EQ(n.NFrames, 0);
    EXPECT_EQ(n.NGmcEntries, 0);
    EXPECT_TRUE(n.GacTable.empty());
    EXPECT_TRUE(n.FrameTable.empty());
    EXPECT_TRUE(n.GmcTable.empty());
    for (int t = 0; t < MaxTypes; t++) ASSERT_EQ(n.Mon[t], nullptr) << t;
  }
};

TEST_F(GraphicsTest, SyntheticPairRoundTripsAndResetsTheNation) {
  Write(Synthetic());
  Nation& n = Nations[3];
  n.NUnits = 5, n.NFarms = 2, n.TaxStock = 900, n.ProduceCount[7] = 2;
  n.ProduceList[7] = {1, 2};
  n.LoadAnimations("syn", 0x48, 3);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(n.NatMask, 0x48);
  EXPECT_EQ(n.NatNum, 3);
  EXPECT_EQ(n.CityLink, nullptr);
  EXPECT_EQ(n.NUnits + n.NFarms + n.TaxStock + n.ProduceCount[7], 0);
  EXPECT_TRUE(n.ProduceList[7].empty());

  ASSERT_EQ(n.NMon, kRecords);
  EXPECT_EQ(n.NAnim, kAnims);
  EXPECT_EQ(n.NFrames, kFrames);
  EXPECT_EQ(n.NGmcEntries, kEntries);
  // The records' bytes become the collection block; past S it stays zero.
  const MonsterType& t0 = *n.Mon[0];
  EXPECT_EQ(t0.SizeX, 2);
  EXPECT_EQ(t0.SizeY, 3);
  EXPECT_EQ(t0.BuildFlags, 0x81);
  EXPECT_EQ(t0.KindFlags, 0x40);
  EXPECT_EQ(t0.Life, 77);
  EXPECT_EQ(t0.Armour, 9);
  EXPECT_EQ(t0.PiercingDamage, 0);
  EXPECT_EQ(t0.Range, 0);
  EXPECT_EQ(t0.MainWeapon, MonsterType::NoWeapon);
  EXPECT_EQ(n.Mon[2], nullptr);

  // Each type's list resolves to its own entries and animation records.
  AnimListEntry e;
  ASSERT_TRUE(TypeAnim(n, t0, 1, e));
  EXPECT_EQ(e.Anim, 64u);
  EXPECT_EQ(e.Kind, 1);
  EXPECT_EQ(e.SubKind, 5);
  EXPECT_FALSE(TypeAnim(n, t0, 2, e));
  ASSERT_TRUE(TypeAnim(n, *n.Mon[1], 0, e));
  EXPECT_EQ(e.Anim, 64u);
  EXPECT_EQ(e.Kind, 8);

  // A direction entry whose frame position is 0 starts at the first frame.
  bool mirrored;
  uint32_t dir = FacingEntry(64, 3, mirrored);
  EXPECT_EQ(DirFrameCount(n, dir), 2);
  FrameEntry f;
  ASSERT_TRUE(DirFrame(n, dir, 0, f));
  EXPECT_EQ(f.Sprite, 0);
  EXPECT_EQ(f.DX, 1);
  ASSERT_TRUE(DirFrame(n, dir, 1, f));
  EXPECT_EQ(f.Sprite, 1);
  EXPECT_EQ(f.DY, -1);
  EXPECT_FALSE(DirFrame(n, dir, 2, f));

  // Stored animation offsets are checked before use.
  EXPECT_TRUE(ValidDirEntry(n, 64 + 4 * 8));
  for (uint32_t bad : {5u * 8, 4u, 128u, 0xFFFFFFF8u}) EXPECT_FALSE(ValidDirEntry(n, bad)) << bad;
}

TEST_F(GraphicsTest, FacingsFiveToSevenDrawThreeToOneMirrored) {
  harness::WriteFile("s.rlc", TestSet(5));
  ASSERT_TRUE(LoadRlc("s.rlc", MonSprites[0]));
  Write(Synthetic());
  Nations[0].LoadAnimations("syn", 1, 0);
  ASSERT_TRUE(Messages().empty());
  ASSERT_TRUE(InitDirectDraw());
  ResetClipWindow();

  constexpr int kX = 200, kY = 100;
  for (int facing = 0; facing < 8; facing++) {
    SCOPED_TRACE(facing);
    const int shown = facing <= 4 ? facing : 8 - facing;
    bool mirrored;
    uint32_t dir = FacingEntry(0, facing, mirrored);
    EXPECT_EQ(mirrored, facing >= 5);
    FrameEntry f;
    ASSERT_TRUE(DirFrame(Nations[0], dir, 0, f));
    ASSERT_EQ(f.Sprite, shown);

    std::memset(OffscreenBuf, 0, static_cast<size_t>(BufRows + 128) * BufPitch);
    DrawAnimFrame(kX, kY, f, mirrored, 0, false);
    const int dx = 2 * shown + 1, dy = -shown;
    int drawn = 0;
    for (int y = kY - 10; y < kY + 10; y++)
      for (int x = kX - 10; x < kX + 50; x++) {
        uint8_t got = DrawBase[y * ImagePitch + x];
        // Plain: columns x + dx onwards; mirrored: from x + 32 - dx leftwards.
        int col = mirrored ? kX + 32 - dx - x : x - (kX + dx), row = y - (kY + dy);
        bool inside = col >= 0 && col < 4 && row >= 0 && row < 2;
        ASSERT_EQ(got, inside ? SpritePixel(shown, col, row) : 0) << x << "," << y;
        drawn += inside;
      }
    EXPECT_EQ(drawn, 8);
  }
  // A frame whose set did not load, or whose sprite is 4096 or more, draws nothing.
  std::memset(OffscreenBuf, 0, static_cast<size_t>(BufRows + 128) * BufPitch);
  for (FrameEntry e : {FrameEntry{1, 0, 0, 0}, FrameEntry{0, 0, 0, 4096}, FrameEntry{2000, 0, 0, 0}})
    DrawAnimFrame(kX, kY, e, false, 0, false);
  for (size_t i = 0; i < static_cast<size_t>(BufRows + 128) * BufPitch; i++) ASSERT_EQ(OffscreenBuf[i], 0);
}

struct Damage {
  const char* what;
  std::function<void(Pair&)> apply;
  const char* message;
};

const char* const kNoGac = "Can't open global animation collection.";
const char* const kBadGac = "Incorrect format GAC.";
const char* const kNoGmc = "Can't open GMC.";
const char* const kBadGmc = "Incorrect GMC format.";

const std::vector<Damage>& Damages() {
  static const std::vector<Damage> d = {
      {"no .gac", [](Pair& p) { p.gac.clear(); }, kNoGac},
      {"wrong .gac magic", [](Pair& p) { p.gac[3] = 26; }, kBadGac},
      {".gac shorter than its header", [](Pair& p) { p.gac.resize(10); }, kBadGac},
      {"negative animation count", [](Pair& p) { Set32(p.gac, 4, 0xFFFFFFFF); }, kBadGac},
      {"animation count past the file", [](Pair& p) { Set32(p.gac, 4, 0x7FFFFFFF); }, kBadGac},
      {"frame count past the file", [](Pair& p) { Set32(p.gac, 8, kFrames + 1); }, kBadGac},
      {"frame position between frames", [](Pair& p) { Set32(p.gac, Dir(0, 2) + 4, 6); }, kBadGac},
      {"frames past the table", [](Pair& p) { p.gac[Dir(0, 4)] = 3; }, kBadGac},
      {"empty direction at the table's end",
       [](Pair& p) { p.gac[Dir(1, 0)] = 0, Set32(p.gac, Dir(1, 0) + 4, 4 * kFrames); }, kBadGac},
      {"sprite set past the table", [](Pair& p) { Set16(p.gac, FrameAt(1), 1024); }, kBadGac},
      {"no .gmc", [](Pair& p) { p.gmc.clear(); }, kNoGmc},
      {"wrong .gmc magic", [](Pair& p) { p.gmc[0] = 'g'; }, kBadGmc},
      {".gmc shorter than its header", [](Pair& p) { p.gmc.resize(12); }, kBadGmc},
      {"more types than a nation holds", [](Pair& p) { Set32(p.gmc, 4, MaxTypes + 1); }, kBadGmc},
      {"negative type count", [](Pair& p) { Set32(p.gmc, 4, 0x80000000u); }, kBadGmc},
      {"negative record size", [](Pair& p) { Set32(p.gmc, 8, 0xFFFFFFFFu); }, kBadGmc},
      {"record size 83", [](Pair& p) { Set32(p.gmc, 8, 83); }, kBadGmc},
      {"list entries past the file", [](Pair& p) { Set32(p.gmc, 12, kEntries + 1); }, kBadGmc},
      {"records past the file", [](Pair& p) { Set32(p.gmc, 4, 200); }, kBadGmc},
      {"type list between entries", [](Pair& p) { Set32(p.gmc, Rec(1) + 46, 12); }, kBadGmc},
      {"type list past the table", [](Pair& p) { Set16(p.gmc, Rec(0) + 44, 4); }, kBadGmc},
      {"type without entries at the table's end",
       [](Pair& p) { Set16(p.gmc, Rec(1) + 44, 0), Set32(p.gmc, Rec(1) + 46, 24); }, kBadGmc},
      {"animation between records", [](Pair& p) { Set32(p.gmc, Entry(1), 72); }, kBadGmc},
      {"animation past the table", [](Pair& p) { Set32(p.gmc, Entry(2), 128); }, kBadGmc},
  };
  return d;
}

TEST_F(GraphicsTest, DamagedCollectionsAreReportedOnceAndLeaveTheNationEmpty) {
  harness::WriteFile("s.rlc", TestSet(5));
  ASSERT_TRUE(LoadRlc("s.rlc", MonSprites[0]));
  for (const Damage& d : Damages()) {
    SCOPED_TRACE(d.what);
    Pair p = Synthetic();
    Write(p);
    Nation& n = Nations[1];
    n.LoadAnimations("syn", 2, 1);  // a good collection first: the damaged one must replace it
    ASSERT_EQ(n.NMon, kRecords);
    d.apply(p);
    std::filesystem::remove("syn.gac");
    std::filesystem::remove("syn.gmc");
    if (!p.gac.empty()) harness::WriteFile("syn.gac", p.gac);
    if (!p.gmc.empty()) harness::WriteFile("syn.gmc", p.gmc);
    plat::ClearMessageBoxLog();
    n.LoadAnimations("syn", 2, 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{d.message});
    ExpectEmpty(n);
    EXPECT_EQ(n.NatNum, 1);
  }
}

// A pair read again with the same bytes gives what reading it afresh gave,
// whatever the nation did to its types in between; changed bytes are read
// again, a damaged pair after a good one with the same name is refused.
TEST_F(GraphicsTest, APairReadAgainGivesWhatAFreshReadGave) {
  struct Snapshot {
    std::vector<uint8_t> gac, frames, gmc;
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<std::string> names;
  };
  auto snap = [](const Nation& n) {
    Snapshot s{n.GacTable, n.FrameTable, n.GmcTable, {}, {}};
    for (int t = 0; t < n.NMon; t++) {
      uint8_t b[CollectionBlockSize];
      EncodeCollectionBlock(*n.Mon[t], b);
      s.blocks.emplace_back(std::begin(b), std::end(b));
      s.names.push_back(n.Mon[t]->Name);
    }
    return s;
  };
  auto same = [](const Snapshot& a, const Snapshot& b) {
    return a.gac == b.gac && a.frames == b.frames && a.gmc == b.gmc && a.blocks == b.blocks && a.names == b.names;
  };
  Pair other = Synthetic();
  Set16(other.gmc, Rec(0) + 50, 1234);   // Life
  other.gac[FrameAt(2) + 2] = 99;        // dx
  Write(other, "oth");
  Nation& n = Nations[1];
  // Pairs that differ in a type's life, more of them than are kept, read
  // in turns: each gives its own.
  for (int round = 0; round < 3; round++)
    for (int v = 0; v < 6; v++) {
      Pair p = Synthetic();
      Set16(p.gmc, Rec(0) + 50, 100 + v);
      if (v % 2) p.gac[FrameAt(3) + 2] = static_cast<uint8_t>(v);
      Write(p, "v" + std::to_string(v));
      n.LoadAnimations(("v" + std::to_string(v)).c_str(), 2, 1);
      ASSERT_EQ(n.NMon, kRecords);
      ASSERT_EQ(n.Mon[0]->Life, 100 + v) << round;
      ASSERT_EQ(n.FrameTable[size_t(3) * FrameEntrySize + 2], v % 2 ? v : 7) << round;
    }
  for (int v = 0; v < 3; v++)
    for (int again = 0; again < 2; again++) {
      n.LoadAnimations(("v" + std::to_string(v)).c_str(), 2, 1);
      ASSERT_EQ(n.Mon[0]->Life, 100 + v);
    }
  Write(Synthetic());
  n.LoadAnimations("syn", 2, 1);  // read afresh: six others were read since
  ASSERT_EQ(n.NMon, kRecords);
  const Snapshot fresh = snap(n);
  const uint64_t freshDigest = StateDigest();

  n.Mon[0]->Life = 5;
  n.Mon[1]->Name = "changed";
  n.FrameTable[2] = 0;
  n.LoadAnimations("syn", 2, 1);
  EXPECT_TRUE(same(snap(n), fresh));
  EXPECT_EQ(StateDigest(), freshDigest);
  Nations[2].LoadAnimations("syn", 4, 2);
  EXPECT_TRUE(same(snap(Nations[2]), fresh));
  EXPECT_NE(Nations[2].Mon[0], n.Mon[0]);

  // The same name with other bytes.
  Write(other);
  n.LoadAnimations("syn", 2, 1);
  EXPECT_EQ(n.Mon[0]->Life, 1234);
  EXPECT_EQ(n.FrameTable[size_t(2) * FrameEntrySize + 2], 99);
  Write(Synthetic());
  n.LoadAnimations("syn", 2, 1);
  EXPECT_TRUE(same(snap(n), fresh));

  // Only the .gmc changes: the types follow it.
  Pair gmcOnly = Synthetic();
  Set16(gmcOnly.gmc, Rec(1) + 52, 42);  // Armour
  Write(gmcOnly);
  n.LoadAnimations("syn", 2, 1);
  EXPECT_EQ(n.Mon[1]->Armour, 42);
  EXPECT_EQ(n.FrameTable, fresh.frames);

  Pair bad = Synthetic();
  Set32(bad.gmc, Entry(2), 128);
  Write(bad);
  plat::ClearMessageBoxLog();
  n.LoadAnimations("syn", 2, 1);
  EXPECT_EQ(Messages(), std::vector<std::string>{kBadGmc});
  ExpectEmpty(n);
  plat::ClearMessageBoxLog();
  n.LoadAnimations("syn", 2, 1);  // and again, from what was kept
  EXPECT_EQ(Messages(), std::vector<std::string>{kBadGmc});
  ExpectEmpty(n);
}

// A load over a nation that holds types (changed since, with lists and
// names of their own, and more of them than the collection gives, one slot
// empty) leaves exactly the types a load into an empty nation gives.
TEST_F(GraphicsTest, TypesLoadedOverOldOnesAreThoseOfAFreshLoad) {
  Write(Synthetic());
  Nation& fresh = Nations[2];
  fresh.LoadAnimations("syn", 4, 2);
  ASSERT_EQ(fresh.NMon, kRecords);
  Nation& n = Nations[1];
  for (int pass = 0; pass < 2; pass++) {
    SCOPED_TRACE(pass);
    n.LoadAnimations("syn", 2, 1);
    for (int t = 0; t < kRecords; t++) {
      MonsterType& m = *n.Mon[t];
      m.Name = "a name too long to sit in the string itself";
      m.Buttons = {3, 1, 2};
      m.NButtons = 3;
      m.Upgrades = {7};
      m.NUpgrades = 1;
      m.Life = 1;
      m.Kind = 4;
    }
    n.Mon[kRecords] = new MonsterType(*n.Mon[0]);
    n.Mon[kRecords + 2] = new MonsterType();
    n.NMon = kRecords + 3;
    n.LoadAnimations("syn", 2, 1);
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(n.NMon, kRecords);
    for (int t = 0; t < kRecords; t++) {
      ASSERT_NE(n.Mon[t], nullptr);
      EXPECT_NE(n.Mon[t], fresh.Mon[t]);
      EXPECT_TRUE(*n.Mon[t] == *fresh.Mon[t]) << t;
    }
    for (int t = kRecords; t < MaxTypes; t++) ASSERT_EQ(n.Mon[t], nullptr) << t;
  }
  // A refused pair after types were held leaves none.
  Pair bad = Synthetic();
  Set32(bad.gmc, Entry(2), 128);
  Write(bad);
  n.LoadAnimations("syn", 2, 1);
  ExpectEmpty(n);
}

TEST_F(GraphicsTest, ShortRecordsAndSpritesPastTheirSetKeepTheCollection) {
  harness::WriteFile("s.rlc", TestSet(5));
  ASSERT_TRUE(LoadRlc("s.rlc", MonSprites[0]));
  Pair p = Synthetic();
  Set16(p.gac, FrameAt(2) + 4, 5);  // the set holds sprites 0..4
  // Records of 22 bytes: the types' list fields (44..49) are not in them.
  constexpr int kShort = 22;
  std::vector<uint8_t> gmc(p.gmc.begin(), p.gmc.begin() + 16);
  Set32(gmc, 8, kShort);
  for (int t = 0; t < kRecords; t++) gmc.insert(gmc.end(), p.gmc.begin() + Rec(t), p.gmc.begin() + Rec(t) + kShort);
  gmc.insert(gmc.end(), p.gmc.begin() + Entry(0), p.gmc.end());
  p.gmc = gmc;
  Write(p);
  Nation& n = Nations[0];
  n.LoadAnimations("syn", 1, 0);
  EXPECT_TRUE(Messages().empty());
  ASSERT_EQ(n.NMon, kRecords);
  // The bytes the record holds are taken, the rest of the block is 0: each
  // type's list is entry 0 alone.
  const MonsterType& t0 = *n.Mon[0];
  EXPECT_EQ(t0.SizeX, 2);
  EXPECT_EQ(t0.SizeY, 3);
  EXPECT_EQ(t0.Life, 0);
  AnimListEntry e;
  ASSERT_TRUE(TypeAnim(n, t0, 0, e));
  EXPECT_EQ(e.Anim, 0u);
  EXPECT_FALSE(TypeAnim(n, t0, 1, e));

  // Facing 2 of animation 0 shows the sprite the set lacks: it draws nothing.
  ASSERT_TRUE(InitDirectDraw());
  ResetClipWindow();
  bool mirrored;
  FrameEntry f;
  ASSERT_TRUE(DirFrame(n, FacingEntry(0, 2, mirrored), 0, f));
  EXPECT_EQ(f.Sprite, 5);
  std::memset(OffscreenBuf, 0, static_cast<size_t>(BufRows + 128) * BufPitch);
  DrawAnimFrame(200, 100, f, false, 0, false);
  DrawAnimFrame(200, 100, f, true, 0, false);
  for (size_t i = 0; i < static_cast<size_t>(BufRows + 128) * BufPitch; i++) ASSERT_EQ(OffscreenBuf[i], 0);
}

TEST_F(GraphicsTest, AnEmptyCollectionLeavesTheNationWithoutTypes) {
  Pair p;
  p.gac = {'G', 'A', 'C', 27, 0, 0, 0, 0, 0, 0, 0, 0};
  p.gmc = {'G', 'M', 'C', 27, 0, 0, 0, 0, 82, 0, 0, 0, 0, 0, 0, 0};
  Write(p);
  Nations[5].LoadAnimations("syn", 32, 5);
  EXPECT_TRUE(Messages().empty());
  ExpectEmpty(Nations[5]);
}

TEST_F(GraphicsTest, CollectionNamesStayInTheDataDirectory) {
  std::filesystem::create_directory("sub");
  Write(Synthetic(), "sub/syn");
  Write(Synthetic(), "syn");
  for (const char* base : {"sub/syn", "sub\\syn", "../syn", "", "sub/../syn"}) {
    SCOPED_TRACE(base);
    plat::ClearMessageBoxLog();
    Nations[2].LoadAnimations(base, 4, 2);
    EXPECT_EQ(Messages(), std::vector<std::string>{kNoGac});
    ExpectEmpty(Nations[2]);
  }
}

TEST_F(GraphicsTest, ModTableRowsHoldTheRemainders) {
  LoadMonsterSprites();
  for (int j = 0; j < 256; j++) {
    ASSERT_EQ(ModTable[0][j], 0) << j;
    ASSERT_EQ(ModTable[63][j], j % 64) << j;
  }
}

TEST_F(GraphicsTest, SpriteSetListRefusesUnsafeAndOverlongNamesKeepingLineNumbers) {
  const std::string longest(MaxSpriteSetName, 'a'), tooLong(MaxSpriteSetName + 1, 'b');
  for (const std::string& name : {std::string("s"), longest, tooLong})
    for (const char* ext : {".rlc", ".rlx"}) harness::WriteFile(name + ext, TestSet(1));
  std::filesystem::create_directory("d");
  harness::WriteFile("d/s.rlc", TestSet(1));
  harness::WriteFile("monsters.lst", "s\r\n" + longest + "\r\n" + tooLong + "\r\nd/s\r\n..\\s\r\nmissing\r\n  s  \r\n");
  LoadMonsterSprites();
  const bool loaded[] = {true, true, false, false, false, false, true};
  for (int i = 0; i < 7; i++) {
    EXPECT_EQ(MonSprites[i] != nullptr, loaded[i]) << i;
    EXPECT_EQ(MonSpritesHalf[i] != nullptr, loaded[i]) << i;
  }
  auto m = Messages();
  ASSERT_EQ(m.size(), 3u);  // the missing set is not reported
  EXPECT_NE(m[0].find("line 3"), std::string::npos) << m[0];
  EXPECT_NE(m[1].find("line 4"), std::string::npos) << m[1];
  EXPECT_NE(m[2].find("line 5"), std::string::npos) << m[2];
}

TEST_F(GraphicsTest, SpriteSetListPastItsTableIsReportedOnce) {
  harness::WriteFile("s.rlc", TestSet(1));
  std::string list;
  for (int i = 0; i < MaxSpriteSets + 3; i++) list += "s\n";
  harness::WriteFile("monsters.lst", list);
  LoadMonsterSprites();
  EXPECT_NE(MonSprites[MaxSpriteSets - 1], nullptr);
  auto m = Messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_NE(m[0].find("Too many sprite sets"), std::string::npos);
}

TEST_F(GraphicsTest, TheKitsSpriteSetsAndCollectionsLoadWithoutAMessage) {
  using namespace datakit::types;
  LoadMonsterSprites();
  for (int s = 0; s < kSpriteSetCount; s++) {
    EXPECT_NE(MonSprites[s], nullptr) << s;
    EXPECT_NE(MonSpritesHalf[s], nullptr) << s;
  }
  for (int p = 0; p < kPeopleCount; p++)
    Nations[p].LoadAnimations(kCollection[p], static_cast<uint8_t>(1 << p), static_cast<uint8_t>(p));
  WeaponNation.LoadAnimations(kWeaponCollection, 255, 9);
  EXPECT_TRUE(Messages().empty());

  auto kinds = [](const Nation& n, const MonsterType& t) {
    std::vector<int> k;
    AnimListEntry e;
    for (int i = 0; i < t.NAnims && TypeAnim(n, t, i, e); i++) k.push_back(e.Kind);
    return k;
  };
  auto has = [](const std::vector<int>& k, int kind) { return std::find(k.begin(), k.end(), kind) != k.end(); };
  for (int p = 0; p < kPeopleCount; p++) {
    const Nation& n = Nations[p];
    ASSERT_EQ(n.NMon, kTypeCount);
    for (int t = 0; t < kTypeCount; t++) {
      SCOPED_TRACE(kTypes[t].id);
      const MonsterType& m = *n.Mon[t];
      const bool building = kTypes[t].place >= Place::Building;
      auto k = kinds(n, m);
      EXPECT_EQ(k.front(), kAnimStand);
      EXPECT_TRUE(has(k, kAnimPortrait));
      for (int need : building ? std::vector<int>{kAnimSite} : std::vector<int>{kAnimWalk, kAnimAct, kAnimDie})
        EXPECT_TRUE(has(k, need)) << need;
      EXPECT_EQ(m.SizeX, kTypes[t].size);
      EXPECT_EQ(m.SizeY, kTypes[t].size);
      EXPECT_EQ((m.KindFlags & MonsterType::KF_BUILDING) != 0, building);
      // The portrait is the panel's 46 by 38 picture of the people's icon set.
      AnimListEntry e;
      for (int i = 0; TypeAnim(n, m, i, e); i++)
        if (e.Kind == kAnimPortrait) {
          FrameEntry f;
          ASSERT_TRUE(DirFrame(n, e.Anim, 0, f));
          EXPECT_EQ(f.Set, IconSet(static_cast<People>(p)));
          EXPECT_EQ(RlcWidth(MonSprites[f.Set], f.Sprite), kPortraitW);
        }
    }
  }
  ASSERT_EQ(WeaponNation.NMon, kWeaponCount);
  for (int w = 0; w < kWeaponCount; w++) {
    const MonsterType& m = *WeaponNation.Mon[w];
    EXPECT_EQ((m.BuildFlags & MonsterType::BF_FACINGS) != 0, kWeapons[w].directional) << w;
    AnimListEntry e;
    ASSERT_TRUE(TypeAnim(WeaponNation, m, 0, e));
    EXPECT_EQ(DirFrameCount(WeaponNation, e.Anim), kWeapons[w].frames) << w;
  }
}

// A ground unit starts each step a cell back (SubX, SubY) and its box
// slides into the new cell over the walk cycle; the walking pictures must
// move with it in every facing, mirrored ones too, or a walking unit hops
// a cell per cycle with its selection frame running ahead of it.
TEST_F(GraphicsTest, TheKitsWalkCyclesMoveThePictureWithTheUnitsBox) {
  using namespace datakit::types;
  constexpr int kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1}, kStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  for (int p = 0; p < kPeopleCount; p++) {
    Nation& n = Nations[p];
    n.LoadAnimations(kCollection[p], static_cast<uint8_t>(1 << p), static_cast<uint8_t>(p));
    ASSERT_EQ(n.NMon, kTypeCount);
    int cycles = 0;
    for (int t = 0; t < kTypeCount; t++) {
      if (kTypes[t].place != Place::Land) continue;
      const MonsterType& m = *n.Mon[t];
      AnimListEntry e;
      for (int i = 0; TypeAnim(n, m, i, e); i++) {
        if (e.Kind != kAnimWalk && e.Kind != kAnimCarryGoldWalk && e.Kind != kAnimCarryWoodWalk) continue;
        for (int facing = 0; facing < 8; facing++) {
          SCOPED_TRACE(std::string(kTypes[t].id) + " kind " + std::to_string(e.Kind) + " facing " +
                       std::to_string(facing));
          bool mirrored = false;
          const uint32_t dir = FacingEntry(e.Anim, facing, mirrored);
          const int frames = DirFrameCount(n, dir);
          ASSERT_GT(frames, 3);  // a shorter cycle has no slide
          FrameEntry first, f;
          ASSERT_TRUE(DirFrame(n, dir, 0, first));
          UnitPose u;
          u.x = u.y = 10;
          u.SubX = static_cast<int8_t>(-32 * kStepX[facing]);
          u.SubY = static_cast<int8_t>(-32 * kStepY[facing]);
          u.Sliding = true;
          u.AnimFrames = static_cast<uint8_t>(frames);
          u.Facing = static_cast<uint8_t>(facing);
          int left0 = 0, top0 = 0, size = 0;
          GetUnitRect(u, left0, top0, size);
          for (int k = 1; k < frames; k++) {
            ASSERT_TRUE(DirFrame(n, dir, k, f));
            u.AnimFrame = static_cast<uint8_t>(k);
            int left = 0, top = 0;
            GetUnitRect(u, left, top, size);
            // A mirrored picture is placed from the cell's right edge back.
            const int moved = mirrored ? first.DX - f.DX : f.DX - first.DX;
            EXPECT_EQ(moved, left - left0) << "frame " << k;
            EXPECT_EQ(f.DY - first.DY, top - top0) << "frame " << k;
          }
          cycles++;
        }
      }
    }
    EXPECT_GE(cycles, 8 * 12) << p;  // every fighter and the worker, loaded or not
  }
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
