// The shared random table and its file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/random.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"

namespace {

using harness::GameTest;

// Each value becomes two bytes, low byte first, so 0x8005 is stored as 05 80. Bits above the low
// 16 are dropped.
std::vector<uint8_t> Numbers(const std::vector<unsigned>& values) {
  std::vector<uint8_t> b;
  for (unsigned v : values) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  }
  return b;
}

// A full table whose entry i is i, with the given first entries.
std::vector<uint8_t> Table(std::vector<unsigned> first = {}) {
  // Entries past the end of `first` hold their own index, so a drawn number tells which entry it
  // came from.
  std::vector<unsigned> v(kRandTableSize);
  for (int i = 0; i < kRandTableSize; i++) v[i] = i < static_cast<int>(first.size()) ? first[i] : i;
  return Numbers(v);
}

// Write replaces random.lst in the test's own directory. A test that does not call it reads the
// copy the base fixture put there.
class RandomTest : public GameTest {
 protected:
  void Write(const std::vector<uint8_t>& bytes) { harness::WriteFile(dir->File("random.lst"), bytes); }
};

TEST_F(RandomTest, KitTableLoadsAsTheFileHoldsIt) {
  std::vector<uint8_t> file = harness::ReadFile(dir->File("random.lst"));
  ASSERT_EQ(file.size(), 16384u);
  ASSERT_TRUE(LoadRandomTable());
  EXPECT_TRUE(plat::MessageBoxLog().empty());
  int distinct = 0;
  for (int i = 0; i < kRandTableSize; i++) {
    // The expected value is not masked here, so this also requires every number in the kit's file
    // to have its top bit clear.
    ASSERT_EQ(RandTable[i], file[2 * i] | (file[2 * i + 1] << 8)) << i;
    // Counts neighbours that differ, not different values; it is enough to refuse a table that is
    // blank or mostly constant.
    distinct += i > 0 && RandTable[i] != RandTable[i - 1];
  }
  EXPECT_GT(distinct, 8000);
}

TEST_F(RandomTest, DrawsStartAtEntryOneAndWrapAfter8192) {
  Write(Table());
  ASSERT_TRUE(LoadRandomTable());
  EXPECT_EQ(RandIndex, 0);
  EXPECT_EQ(GetRandom(), 1);
  EXPECT_EQ(GetRandom(), 2);
  // Two draws are done and this makes 8189 more, 8191 in all, which leaves the index on the last
  // entry.
  for (int i = 3; i < kRandTableSize; i++) GetRandom();
  EXPECT_EQ(RandIndex, kRandTableSize - 1);
  EXPECT_EQ(GetRandom(), 0);  // the 8192nd draw is entry 0
  EXPECT_EQ(RandIndex, 0);
  EXPECT_EQ(GetRandom(), 1);  // the 8193rd is the first again
}

TEST_F(RandomTest, ReloadRestartsTheSequence) {
  Write(Table());
  ASSERT_TRUE(LoadRandomTable());
  // Had the reload kept the index at 100, the next draw would be 101 instead of 1.
  for (int i = 0; i < 100; i++) GetRandom();
  ASSERT_TRUE(LoadRandomTable());
  EXPECT_EQ(RandIndex, 0);
  EXPECT_EQ(GetRandom(), 1);
}

TEST_F(RandomTest, NumbersAreMaskedTo15Bits) {
  struct Case {
    // The table is signed 16-bit, so a kept top bit would come out negative. With it cleared,
    // 0x9234 loads as 0x1234 and 0x8000 as 0.
    unsigned stored;
    int16_t loaded;
  } cases[] = {{0x0000, 0}, {0x7FFF, 32767}, {0x8000, 0}, {0xFFFF, 32767}, {0x9234, 0x1234}, {0x0001, 1}};
  std::vector<unsigned> first;
  for (const Case& c : cases) first.push_back(c.stored);
  Write(Table(first));
  ASSERT_TRUE(LoadRandomTable());
  for (size_t i = 0; i < std::size(cases); i++) EXPECT_EQ(RandTable[i], cases[i].loaded) << "entry " << i;
  for (int i = 0; i < kRandTableSize; i++) ASSERT_GE(RandTable[i], 0);
}

TEST_F(RandomTest, IndexOutOfRangeStillDrawsFromTheTable) {
  // As a damaged save file could leave it.
  Write(Table());
  ASSERT_TRUE(LoadRandomTable());
  RandIndex = 9000;
  // The index is advanced first and masked after: 9001 & 8191 is 809, and entry 809 holds 809.
  EXPECT_EQ(GetRandom(), 9001 & 8191);
  RandIndex = 0xFFFF;
  // 0xFFFF plus one has its low 13 bits clear, so the draw lands on entry 0.
  EXPECT_EQ(GetRandom(), 0);
  EXPECT_EQ(RandIndex, 0);
}

TEST_F(RandomTest, MissingOrShortFileIsReportedAndKeepsTheTable) {
  struct Case {
    const char* name;
    int bytes;  // -1: no file
    bool loads;
  } cases[] = {
      {"missing", -1, false}, {"empty", 0, false},       {"one byte short", 16383, false},
      {"half", 8192, false},  {"longer", 16386, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(Table());
    ASSERT_TRUE(LoadRandomTable());
    // Moves the index off 0, so that the check after the second load shows that even a refused
    // file restarts the sequence.
    for (int i = 0; i < 10; i++) GetRandom();
    plat::ClearMessageBoxLog();

    // Entries 0 to 3 differ from the good table, so anything taken from a refused file would show
    // there.
    std::vector<uint8_t> other = Table({7, 7, 7, 7});
    // 16383 bytes cut the last entry in half; 16386 append one extra number, which the load must
    // ignore.
    other.resize(c.bytes < 0 ? 0 : c.bytes, 0xAB);
    if (c.bytes < 0)
      plat::RemoveFile("random.lst");
    else
      Write(other);

    EXPECT_EQ(LoadRandomTable(), c.loads);
    EXPECT_EQ(RandIndex, 0);
    if (c.loads) {
      EXPECT_TRUE(plat::MessageBoxLog().empty());
      EXPECT_EQ(RandTable[1], 7);
      EXPECT_EQ(RandTable[kRandTableSize - 1], kRandTableSize - 1);
    } else {
      ASSERT_EQ(plat::MessageBoxLog().size(), 1u);
      EXPECT_EQ(plat::MessageBoxLog()[0].caption, "Loading failed...");
      EXPECT_EQ(plat::MessageBoxLog()[0].text, "Can't load random.lst.");
      // Nothing of the bad file was taken.
      for (int i = 0; i < kRandTableSize; i++) ASSERT_EQ(RandTable[i], i) << i;
    }
  }
}

// Reading the same bytes again gives the table a first reading gives,
// whatever became of the table between; other bytes are read anew.
TEST_F(RandomTest, TheSameFileGivesTheSameTableAndAnotherIsReadAgain) {
  // The third file equals the first, so going back to earlier bytes after different ones is
  // covered too.
  const std::vector<uint8_t> files[] = {Table(), Table({0x8005, 9}), Table()};
  for (const std::vector<uint8_t>& file : files) {
    Write(file);
    ASSERT_TRUE(LoadRandomTable());
    for (int i = 0; i < kRandTableSize; i++) ASSERT_EQ(RandTable[i], (file[2 * i] | (file[2 * i + 1] << 8)) & 0x7FFF) << i;
    RandTable[3] = 1234;  // a load or a test that writes the table
    ASSERT_TRUE(LoadRandomTable());
    ASSERT_EQ(RandTable[3], 3);
    for (int i = 0; i < 50; i++) GetRandom();
    ASSERT_TRUE(LoadRandomTable());
    EXPECT_EQ(RandIndex, 0);
    // Only the second file starts with 0x8005, which the mask turns into 5.
    EXPECT_EQ(RandTable[0], file == files[1] ? 5 : 0);
  }
  // A short file after a good one: refused, the good one's table stays.
  Write(std::vector<uint8_t>(files[1].begin(), files[1].end() - 1));
  // The refused file has 9 in entry 1, while the table loaded last has 1 there.
  EXPECT_FALSE(LoadRandomTable());
  EXPECT_EQ(RandTable[1], 1);
}

TEST_F(RandomTest, MissingFileBeforeAnyLoadLeavesZeros) {
  plat::RemoveFile("random.lst");
  EXPECT_FALSE(LoadRandomTable());
  EXPECT_EQ(plat::MessageBoxLog().size(), 1u);
  // This draw is entry 1. A table left over from another test would give 1, so the zero depends on
  // each test starting with a blank table.
  EXPECT_EQ(GetRandom(), 0);
}

}  // namespace
