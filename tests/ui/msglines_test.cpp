// The hint and warning lines under the map view, and the statistics text
// of a unit type.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "descriptions/monster_type.h"
#include "engine/font.h"
#include "engine/rlc.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/this_machine.h"
#include "tests/harness/harness.h"
#include "ui/msglines.h"

namespace {

class MsgLinesTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    ModeWidth = 1024;
    ModeHeight = 768;
    ASSERT_TRUE(InitDirectDraw());
    ResetClipWindow();
    Clear();
    RlcSet* set = nullptr;
    ASSERT_TRUE(LoadRlc("16x16dr1.rlc", set));
    InitGlyphFont(&Font16dr1, set, 0);
    smapx = 160;
    smapy = 0;
    smaply = 24;
    InitMessageLines();
  }
  void Clear() {
    for (int y = 0; y < ImageRows; y++) std::memset(DrawBase + y * ImagePitch, 0, ImagePitch);
  }
  std::vector<uint8_t> Image() const { return std::vector<uint8_t>(DrawBase, DrawBase + ImageRows * ImagePitch); }
  // The image as the text alone draws it at a line's place.
  std::vector<uint8_t> Alone(const char* text, int y) {
    std::vector<uint8_t> saved = Image();
    Clear();
    DrawFontText(MsgX, y, text, &Font16dr1);
    std::vector<uint8_t> img = Image();
    std::memcpy(DrawBase, saved.data(), saved.size());
    return img;
  }
  std::vector<uint8_t> Blank() const { return std::vector<uint8_t>(static_cast<size_t>(ImageRows) * ImagePitch, 0); }
  // One drawn frame of the map view: a fresh image, then the lines.
  std::vector<uint8_t> Frame() {
    Clear();
    TickMessageLines();
    return Image();
  }
};

TEST_F(MsgLinesTest, StartUpPlacesTheLinesAtTheMapViewsFoot) {
  EXPECT_EQ(MsgX, 160);
  EXPECT_EQ(MsgY, 0 + 32 * 24 - 20);
  EXPECT_EQ(MsgLine1.timer, 0);
}

TEST_F(MsgLinesTest, WarningIsDrawnForItsFramesAndNoMore) {
  const char* text = "Не хватает золота.";
  std::vector<uint8_t> blank = Blank();
  SetMessageLine2(text, 4);
  EXPECT_EQ(Image(), blank);  // shown from the next drawing on
  std::vector<uint8_t> shown = Alone(text, MsgY - 20);
  ASSERT_NE(shown, blank);
  for (int f = 0; f < 4; f++) EXPECT_EQ(Frame(), shown) << "frame " << f;
  EXPECT_EQ(Frame(), blank);
  EXPECT_EQ(Frame(), blank);
}

TEST_F(MsgLinesTest, NewTextReplacesTheOldAndRestartsItsTimer) {
  SetMessageLine2("Слишком близко к золоту.", 4);
  Frame();
  Frame();
  Frame();
  SetMessageLine2("Недостаточно ферм.", 4);
  std::vector<uint8_t> shown = Alone("Недостаточно ферм.", MsgY - 20);
  for (int f = 0; f < 4; f++) EXPECT_EQ(Frame(), shown) << "frame " << f;
  EXPECT_EQ(Frame(), Blank());
}

TEST_F(MsgLinesTest, SecondWarningOfAFrameWins) {
  SetMessageLine2("Не хватает золота.", 20);
  SetMessageLine2("Недостаточно ферм.", 20);
  EXPECT_EQ(Frame(), Alone("Недостаточно ферм.", MsgY - 20));
}

// The hint line draws the lines as they stand before it starts its timer:
// a first hint shows at the next drawing, a hint over a running one at once.
TEST_F(MsgLinesTest, HintShowsAtOnceOnlyOverARunningHint) {
  std::vector<uint8_t> blank = Blank();
  SetMessageLine("Ферма", 3);
  EXPECT_EQ(Image(), blank);
  EXPECT_EQ(Frame(), Alone("Ферма", MsgY));
  Clear();
  SetMessageLine("Казарма", 3);
  EXPECT_EQ(Image(), Alone("Казарма", MsgY));
  for (int f = 0; f < 3; f++) EXPECT_EQ(Frame(), Alone("Казарма", MsgY)) << "frame " << f;
  EXPECT_EQ(Frame(), blank);
}

TEST_F(MsgLinesTest, BothLinesAtTheirPlaces) {
  SetMessageLine("Ферма", 2);
  SetMessageLine2("Недостаточно ферм.", 2);
  std::vector<uint8_t> want = Alone("Ферма", MsgY);
  std::vector<uint8_t> two = Alone("Недостаточно ферм.", MsgY - 20);
  for (size_t i = 0; i < want.size(); i++)
    if (two[i]) want[i] = two[i];
  EXPECT_EQ(Frame(), want);
}

// A text longer than its line's room keeps what fits.
TEST_F(MsgLinesTest, LongTextsAreCutToTheirLinesRoom) {
  std::string longText(400, 'x');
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
  EXPECT_EQ(out[150], '#');

  MonsterType farm = Type("Ферма", 4);
  char small[12];
  std::memset(small, '#', sizeof small);
  GetUnitStatText(&farm, small, 10);
  EXPECT_STREQ(small, "Ферма :За");
  EXPECT_EQ(small[10], '#');

  GetUnitStatText(nullptr, out, sizeof out);
  EXPECT_STREQ(out, "");
}

}  // namespace
