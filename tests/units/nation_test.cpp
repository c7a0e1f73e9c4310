// The nation record: its tables' limits and the description file's name
// as the save keeps it.
#include "units/nation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/harness/harness.h"

namespace {

// Drives the global nation records through their counters and their file name setter, and reads
// the outcome from the return values and the platform's message box log. Both tests count boxes
// exactly, so the log is emptied before each step that expects one. The limit test fills no
// tables: it only sets the counters that HasRoom compares.
class NationTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    plat::ClearMessageBoxLog();
  }
};

// The counters are separate fields, some of them 16 bits wide, so each row brings a setter that
// takes an int and narrows it where needed.
struct Limit {
  NationTable table;
  int limit;
  std::function<void(Nation&, int)> setCount;
  const char* words;
};

TEST_F(NationTest, EachTableRefusesOnePastItsLimitAndReportsItOncePerLoad) {
  const Limit limits[] = {
      {NationTable::Types, 2048, [](Nation& n, int c) { n.NMon = c; }, "unit types"},
      {NationTable::Upgrades, 1024, [](Nation& n, int c) { n.UpgradeCount = c; }, "upgrades"},
      {NationTable::Icons, 1024, [](Nation& n, int c) { n.NIcons = static_cast<uint16_t>(c); }, "icons"},
      {NationTable::AbsNeed, 1024, [](Nation& n, int c) { n.NAbsNeed = static_cast<uint16_t>(c); }, "[ABSOLUTELYNEED]"},
      {NationTable::AccessRules, 256, [](Nation& n, int c) { n.NAccess = static_cast<uint16_t>(c); }, "access rules"},
      {NationTable::AiGroups, 32, [](Nation& n, int c) { n.AiGroupCount = static_cast<uint16_t>(c); }, "plan groups"},
      {NationTable::AiSteps, 256, [](Nation& n, int c) { n.AiStepCount = static_cast<uint16_t>(c); }, "plan steps"},
  };
  ASSERT_TRUE(Nations[4].SetFileName("PEOPLES.nds"));
  for (const Limit& l : limits) {
    SCOPED_TRACE(l.words);
    Nation& n = Nations[4];
    plat::ClearMessageBoxLog();
    // The last free slot still counts as room: with 31 of 32 plan groups the answer is yes, with
    // 32 it is no.
    l.setCount(n, l.limit - 1);
    EXPECT_TRUE(n.HasRoom(l.table));
    EXPECT_TRUE(plat::MessageBoxLog().empty());
    l.setCount(n, l.limit);
    EXPECT_FALSE(n.HasRoom(l.table));
    // The repeated refusal must add no second box, hence the size of 1 below.
    EXPECT_FALSE(n.HasRoom(l.table));
    ASSERT_EQ(plat::MessageBoxLog().size(), 1u);
    EXPECT_EQ(plat::MessageBoxLog()[0].caption, "Nation loading failed...");
    const std::string& text = plat::MessageBoxLog()[0].text;
    // A result of 0 from rfind with start 0 means the text begins with these words.
    EXPECT_EQ(text.rfind("PEOPLES.nds : Too many ", 0), 0u) << text;
    EXPECT_NE(text.find(l.words), std::string::npos) << text;
    l.setCount(n, 0);
  }
  // The next load reports again.
  Nations[4].LoadAnimations("absent", 16, 4);
  plat::ClearMessageBoxLog();
  // The loop already had this table reported, so a new box shows that LoadAnimations rearmed the
  // report.
  Nations[4].AiStepCount = 256;
  EXPECT_FALSE(Nations[4].HasRoom(NationTable::AiSteps));
  EXPECT_EQ(plat::MessageBoxLog().size(), 1u);
}

TEST_F(NationTest, FileNameTakesABareNameOfFifteenCharacters) {
  Nation& n = Nations[0];
  const std::string fifteen = "abcdefghijk.nds";
  ASSERT_EQ(fifteen.size(), 15u);
  ASSERT_TRUE(n.SetFileName(fifteen.c_str()));
  // The 16 bytes a save stores hold the name and its terminator.
  EXPECT_EQ(std::string(n.FileName, sizeof n.FileName), fifteen + '\0');
  EXPECT_TRUE(plat::MessageBoxLog().empty());

  // The first name has 12 + 4 = 16 characters, leaving no byte for the terminator.
  for (const char* bad : {"abcdefghijkl.nds", "dir/Orcs.nds", "dir\\Orcs.nds", "..nds", ""}) {
    SCOPED_TRACE(bad);
    plat::ClearMessageBoxLog();
    EXPECT_FALSE(n.SetFileName(bad));
    // A refused name leaves the earlier one in place.
    EXPECT_EQ(std::string(n.FileName), fifteen);
    ASSERT_EQ(plat::MessageBoxLog().size(), 1u);
    EXPECT_EQ(plat::MessageBoxLog()[0].caption, "Nation loading failed...");
  }
}

}  // namespace
