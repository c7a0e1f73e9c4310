// The hint and warning lines under the map view, and the statistics text
// of a unit type.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "descriptions/monster_type.h"
#include "tests/harness/harness.h"
#include "ui/msglines.h"
#include "ui/pending.h"

namespace {

// Checks the message lines and the unit statistics text by calling the UI functions and comparing
// the resulting strings. The fixture sets a fixed map view before InitMessageLines, because the
// lines' place follows from it. The statistics tests need no game: they hand a MonsterType from
// Type to GetUnitStatText.
class MsgLinesTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    smapx = 160;
    smapy = 0;
    smaply = 24;
    InitMessageLines();
  }
};

TEST_F(MsgLinesTest, StartUpPlacesTheLinesAtTheMapViewsFoot) {
  EXPECT_EQ(MsgX, 160);
  // 24 cells of 32 pixels make 768; 20 pixels up from there is 748.
  EXPECT_EQ(MsgY, 0 + 32 * 24 - 20);
  EXPECT_EQ(MsgLine1.timer, 0);
}

// A text longer than its line's room keeps what fits.
TEST_F(MsgLinesTest, LongTextsAreCutToTheirLinesRoom) {
  std::string longText(400, 'x');
  // A repeating alphabet shows a shifted copy too, where equal letters would show only a wrong
  // length.
  for (size_t i = 0; i < longText.size(); i++) longText[i] = static_cast<char>('a' + i % 26);
  SetMessageLine(longText.c_str(), 5);
  SetMessageLine2(longText.c_str(), 5);
  EXPECT_EQ(std::string(MsgLine1.text), longText.substr(0, 191));
  EXPECT_EQ(std::string(MsgLine2.text), longText.substr(0, 127));
  SetMessageLine2(nullptr, 5);
  EXPECT_STREQ(MsgLine2.text, "");
}

MonsterType Type(const char* name, int kind) {
  MonsterType t;
  t.Name = name;
  t.Kind = static_cast<uint8_t>(kind);
  // Damage prints as a range from piercing to piercing plus basic: 3 to 3 + 9 = 12.
  t.PiercingDamage = 3;
  t.BasicDamage = 9;
  t.Armour = 2;
  t.Life = 60;
  return t;
}

TEST(UnitStatText, EachKindOfUnit) {
  struct Case {
    int kind;
    const char* want;
  };
  const Case cases[] = {
      {0, "Рабочий"},
      {1, "Рабочий : Удар:3-12, Защита:2, Макс.прочность:60"},
      {2, "Рабочий : Удар:3-12, Защита:2, Макс.прочность:60"},
      {3, "Рабочий"},
      {4, "Рабочий :Защита:2, Макс.прочность:60"},
      {5, "Рабочий"},
      {9, "Рабочий"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    MonsterType t = Type("Рабочий", c.kind);
    char out[128];
    GetUnitStatText(&t, out, sizeof out);
    EXPECT_STREQ(out, c.want);
  }
}

TEST(UnitStatText, LargestValuesFit) {
  MonsterType t = Type("Башня", 1);
  // The upper damage, 65535 + 65535 = 131070, exceeds 16 bits, so the sum must not wrap.
  t.PiercingDamage = t.BasicDamage = t.Armour = t.Life = 65535;
  char out[128];
  GetUnitStatText(&t, out, sizeof out);
  EXPECT_STREQ(out, "Башня : Удар:65535-131070, Защита:65535, Макс.прочность:65535");
}

// The name comes from a description file: however long, the text stays
// within 127 characters and within the caller's buffer.
TEST(UnitStatText, LongNameIsCutNotOverrun) {
  std::string name(300, 'N');
  MonsterType t = Type(name.c_str(), 1);
  char out[200];
  std::memset(out, '#', sizeof out);
  GetUnitStatText(&t, out, sizeof out);
  EXPECT_EQ(std::string(out), name.substr(0, 127));
  // The 127-character limit holds even though this buffer has room for 199.
  EXPECT_EQ(out[150], '#');

  MonsterType farm = Type("Ферма", 4);
  char small[12];
  std::memset(small, '#', sizeof small);
  // At one byte per letter, size 10 leaves nine characters and the terminator, so small[10] keeps
  // its filler.
  GetUnitStatText(&farm, small, 10);
  EXPECT_STREQ(small, "Ферма :За");
  EXPECT_EQ(small[10], '#');

  GetUnitStatText(nullptr, out, sizeof out);
  EXPECT_STREQ(out, "");
}

}  // namespace
