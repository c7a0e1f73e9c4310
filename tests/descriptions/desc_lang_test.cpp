// The description language: words, numbers, comment and keyword lines, the
// line counter, names, and every loader message through the warning box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "descriptions/desc_lang.h"
#include "descriptions/messages.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"

namespace {

// Exercises the description language from raw characters up to whole loader passes, by writing
// small files and reading them back. DescFile gives words, numbers and characters; DescReader
// works record by record, with a header, sections and a line counter; Trace turns one DescReader
// pass into a string a table row can state. Complaints don't come back as return values but go to
// the message box log, which Boxes reads. That log is shared and grows through a test, so a loop
// over rows must clear it before each one.
class DescLangTest : public harness::GameTest {
 protected:
  // The file goes into the fixture's directory, while the tests open it by its bare name. Loader
  // messages quote the path as it was given to Open, so the expected texts hold "t.nds" and no
  // directory.
  void Write(const std::string& name, const std::string& text) { harness::WriteFile(dir->File(name), text); }

  // The box texts so far, joined by "|"; every box must be a loader box.
  static std::string Boxes() {
    // Reading the log doesn't empty it: a second call returns the earlier texts again with the new
    // ones after them. A test that calls this twice has to expect the sum, or clear the log in
    // between.
    std::string out;
    for (const auto& b : plat::MessageBoxLog()) {
      EXPECT_EQ(b.caption, "Nation loading failed...");
      EXPECT_EQ(b.flags, plat::MB_OK | plat::MB_ICONWARNING);
      // The separator goes in only between texts, so no boxes gives "" and one box gives its bare
      // text.
      if (!out.empty()) out += "|";
      out += b.text;
    }
    return out;
  }
};

// A loader in miniature: every record is a word and two numbers. The trace
// shows the header, each keyword as [code@line] and each record as
// line:word=a,b (or line:word! when it was dropped).
std::string Trace(const char* path) {
  // The order of calls is the one a loader follows: Open, ReadHeader, then Next until End, with
  // EndRecord after each record whether it was read or dropped. "noopen" and "nohead" keep a file
  // that can't be opened apart from one that opens but holds no header word.
  DescReader r;
  if (!r.Open(path)) return "noopen";
  char base[WordSize];
  if (!r.ReadHeader(base)) return "nohead";
  std::string out = base;
  char word[WordSize];
  for (;;) {
    // For a record, Next has already taken the first word into word, so only the two numbers are
    // left to read. For a section the code comes from r.Section() instead.
    DescItem item = r.Next(word);
    if (item == DescItem::End) break;
    if (item == DescItem::Section) {
      out += " [" + std::to_string(r.Section()) + "@" + std::to_string(r.Line()) + "]";
      continue;
    }
    int32_t a, b;
    // The || stops at the first failure, so a bad first number isn't followed by an attempt at the
    // second and a record gives one message at most. For "A 1 x 9", a is 1, b fails on x, and
    // EndRecord drops the 9.
    if (!r.Number(a) || !r.Number(b)) {
      out += " " + std::to_string(r.Line()) + ":" + word + "!";
      r.EndRecord();
      continue;
    }
    out += " " + std::to_string(r.Line()) + ":" + word + "=" + std::to_string(a) + "," + std::to_string(b);
    r.EndRecord();
  }
  return out;
}

// One input file with both results it must give: the string Trace returns and the box texts joined
// by "|". Checking both shows that a dropped record is reported as well as skipped.
struct LoopCase {
  const char* name;
  const char* text;
  const char* trace;
  const char* boxes;
};

const LoopCase kLoopCases[] = {
    {"empty file", "", "nohead", ""},
    {"comments only", "// one\n/two 3 4\n   //three\n\n", "nohead", ""},
    {"header after comments, comments after keyword and record",
     "// top\n//\nbase more words\n[MEMBERS] // the units\nA 1 2 // tail\n", "base [1@4] 5:A=1,2", ""},
    {"record split over lines counts once",
     "base\n[MEMBERS]\nA 1\n\t2\nB 3\n4\n[BAD] 5 6\n", "base [1@2] 3:A=1,2 4:B=3,4 5:[BAD]=5,6",
     "Unrecognised command in line 5"},
    {"keywords are matched with their case",
     "base\n[members]\nA 1 2\n[Members]\n[MEMBERS]\nB 3 4\n", "base [1@5] 6:B=3,4",
     "Unrecognised command in line 2|Unrecognised command in line 4"},
    {"words before the first keyword are dropped with their line", "base\nA 1 2\nMEMBERS\n[WEAPON]\nB 3 4\n",
     "base [3@4] 5:B=3,4", ""},
    {"misspelt keyword keeps the section and begins a record", "base\n[WEAPON]\nA 1 2\n[MEMBRES]\nB 3 4\n",
     "base [3@2] 3:A=1,2 4:[MEMBRES]! 5:B=3,4", "Unrecognised command in line 4|( t.nds ) 4 :Number expected : B"},
    {"[END] in mid-file ends the reading", "base\n[MEMBERS]\nA 1 2\n[END] rest\nB 3 4\n[BAD]\n", "base [1@2] 3:A=1,2",
     ""},
    {"comment lines inside a section, numbers and all", "base\n[MEMBERS]\n// 5 6\n/7 8\nA 1 2\n",
     "base [1@2] 5:A=1,2", ""},
    {"blank lines are not counted; CR LF line ends", "base\r\n\r\n\r\n[MEMBERS]\r\nA 1 2\r\n\r\nB 3 4\r\n",
     "base [1@2] 3:A=1,2 4:B=3,4", ""},
    {"a number that is a word drops the rest of the line", "base\n[MEMBERS]\nA 1 x 9\nB 3 4\n",
     "base [1@2] 3:A! 4:B=3,4", "( t.nds ) 3 :Number expected : x"},
    {"a missing number leaves the next line to be read", "base\n[MEMBERS]\nA 1\n[WEAPON]\nB 3 4\n",
     "base [1@2] 3:A! [3@4] 5:B=3,4", "( t.nds ) 3 :Number expected : [WEAPON]"},
    {"the file ends inside a record", "base\n[MEMBERS]\nA 1", "base [1@2] 3:A!", "( t.nds ) 3 :Unexpected end of file."},
    {"the last line needs no line end", "base\n[MEMBERS]\nA 1 2", "base [1@2] 3:A=1,2", ""},
};

// Runs the table through one file name, since the expected messages contain "t.nds"; renaming the
// file here means editing those rows too.
TEST_F(DescLangTest, ReadingLoopTable) {
  for (const LoopCase& c : kLoopCases) {
    SCOPED_TRACE(c.name);
    // Without this the boxes of earlier rows would be joined to this row's and the comparison
    // would fail.
    plat::ClearMessageBoxLog();
    Write("t.nds", c.text);
    EXPECT_EQ(Trace("t.nds"), c.trace);
    EXPECT_EQ(Boxes(), c.boxes);
  }
  // A file that doesn't exist stops at Open, before any header is looked for.
  EXPECT_EQ(Trace("missing.nds"), "noopen");
  EXPECT_EQ(plat::AssertCount(), 0);
}

TEST_F(DescLangTest, KeywordSeenAndTheEndStays) {
  // No keyword at all: the weapon loader reports that from KeywordSeen.
  Write("w.nds", "look\nA 1 2\n");
  // The same reader later opens e.nds, so Open must undo the end reached in w.nds; otherwise the
  // second ReadHeader would fail.
  DescReader r;
  ASSERT_TRUE(r.Open("w.nds"));
  char w[WordSize];
  ASSERT_TRUE(r.ReadHeader(w));
  // "A 1 2" stands before any keyword, so it is dropped with its line and the first Next already
  // gives End.
  EXPECT_EQ(r.Next(w), DescItem::End);
  EXPECT_FALSE(r.KeywordSeen());
  EXPECT_EQ(r.Next(w), DescItem::End);  // stays at the end

  Write("e.nds", "look\n[END]\n[MEMBERS]\n");
  ASSERT_TRUE(r.Open("e.nds"));
  ASSERT_TRUE(r.ReadHeader(w));
  EXPECT_EQ(r.Next(w), DescItem::End);
  // [END] counts as a keyword seen although Next answers End and not Section. The [MEMBERS] after
  // it is never reached, so the section stays SecEnd.
  EXPECT_TRUE(r.KeywordSeen());
  EXPECT_EQ(r.Section(), SecEnd);
}

TEST_F(DescLangTest, WordsAreCutAt127CharactersTheSameWayEveryTime) {
  // The three lengths sit on and past the limit: 127 fits whole, 128 loses one character, and the
  // run of 300 plus its x loses 174.
  std::string w127(127, 'a'), w128(128, 'b'), w300(300, 'c');
  Write("w.txt", w127 + " " + w128 + "\n" + w300 + "x next");
  DescFile f;
  ASSERT_TRUE(f.Open("w.txt"));
  char w[WordSize];
  ASSERT_TRUE(f.ReadWord(w));
  EXPECT_EQ(std::string(w), w127);
  ASSERT_TRUE(f.ReadWord(w));
  EXPECT_EQ(std::string(w), std::string(127, 'b'));
  // PeekWord must cut as ReadWord does and leave the position alone, so the ReadWord after it
  // gives the same 127 characters.
  ASSERT_TRUE(f.PeekWord(w));
  EXPECT_EQ(std::string(w), std::string(127, 'c'));
  ASSERT_TRUE(f.ReadWord(w));
  EXPECT_EQ(std::string(w), std::string(127, 'c'));
  // The rest of the long run is dropped, not read as a word of its own.
  ASSERT_TRUE(f.ReadWord(w));
  EXPECT_STREQ(w, "next");
  // At the end ReadWord fails and also empties the buffer, so a caller can't mistake the previous
  // word for a new one.
  EXPECT_FALSE(f.ReadWord(w));
  EXPECT_STREQ(w, "");
}

// Readers one after another (each reads into memory an earlier one used):
// a short file after a long one gives its own words and nothing after.
TEST_F(DescLangTest, AReaderSeesOnlyItsOwnFile) {
  Write("long.txt", std::string(3000, '7') + " tail words of the long file\n");
  Write("short.txt", "12");
  Write("empty.txt", "");
  char w[WordSize];
  // Repeating the sequence lets the long file also follow the empty one, not just a fresh start.
  for (int round = 0; round < 3; round++) {
    SCOPED_TRACE(round);
    {
      DescFile f;
      ASSERT_TRUE(f.Open("long.txt"));
      // 3000 digits, then 28 characters of text and the line feed.
      EXPECT_EQ(f.Size(), 3029u);
    }
    {
      DescFile f;
      ASSERT_TRUE(f.Open("short.txt"));
      EXPECT_EQ(f.Size(), 2u);
      // The file ends right after its digits and the long file has sevens at the following places.
      // If those leftover bytes were visible, the number would run on past 12.
      int32_t v = 0;
      ASSERT_TRUE(f.ReadNumber(v));
      EXPECT_EQ(v, 12);
      EXPECT_FALSE(f.ReadWord(w));
      EXPECT_EQ(f.ReadChar(), -1);
    }
    {
      // A failed Open leaves the reader closed and reads on it just fail; the same object can then
      // open another file. An empty file does open, with size 0 and no words.
      DescFile f;
      EXPECT_FALSE(f.Open("missing.txt"));
      EXPECT_FALSE(f.IsOpen());
      EXPECT_FALSE(f.ReadWord(w));
      ASSERT_TRUE(f.Open("empty.txt"));
      EXPECT_EQ(f.Size(), 0u);
      EXPECT_FALSE(f.ReadWord(w));
      EXPECT_STREQ(w, "");
    }
  }
}

// The word read afterwards shows where ReadNumber stopped: behind the digits on success, at the
// start of the offending word, sign included, on failure.
struct NumberCase {
  const char* text;
  bool ok;
  int32_t value;
  const char* next;  // the word that follows
};

// Values past the 32-bit range are held at its ends, and the whole run of digits is still
// consumed: 2147483648 gives 2147483647 and the next word is z, not a leftover digit. Digits end
// at the first other character, so "12abc" is 12 followed by abc. The minimum is written as a
// subtraction because 2147483648 doesn't fit an int before the minus applies.
const NumberCase kNumbers[] = {
    {"  42 z", true, 42, "z"},
    {"\n\r\n -7 z", true, -7, "z"},
    {"+5 z", true, 5, "z"},
    {"007 z", true, 7, "z"},
    {"12abc", true, 12, "abc"},
    {"2147483647 z", true, 2147483647, "z"},
    {"2147483648 z", true, 2147483647, "z"},
    {"99999999999999999999999 z", true, 2147483647, "z"},
    {"-2147483648 z", true, -2147483647 - 1, "z"},
    {"-99999999999999999999999 z", true, -2147483647 - 1, "z"},
    {"abc 5", false, 0, "abc"},
    {" -x 5", false, 0, "-x"},
    {"+ 5", false, 0, "+"},
    {"", false, 0, ""},
    // Numbers and signs that run to the file's last byte.
    {"42", true, 42, ""},
    {" -7", true, -7, ""},
    {"-", false, 0, "-"},
};

TEST_F(DescLangTest, NumbersTable) {
  for (const NumberCase& c : kNumbers) {
    SCOPED_TRACE(c.text);
    Write("n.txt", c.text);
    DescFile f;
    ASSERT_TRUE(f.Open("n.txt"));
    // Starting from 99 shows that a failed read writes 0 rather than leaving the variable as it
    // was.
    int32_t v = 99;
    EXPECT_EQ(f.ReadNumber(v), c.ok);
    EXPECT_EQ(v, c.value);
    char w[WordSize];
    // The result is ignored on purpose: at the end of the file the call fails but leaves "", which
    // is what those rows expect.
    f.ReadWord(w);
    EXPECT_STREQ(w, c.next);
  }
}

TEST_F(DescLangTest, AZeroByteIsPartOfAWordAndTheLastWordEndsTheFile) {
  // The explicit length carries the zero bytes along; a plain C string would stop after "ab". The
  // tenth byte is the literal's own terminator, so the second word is "ef" followed by two zero
  // bytes.
  Write("z.txt", std::string("ab\0cd ef\0", 10) + "\t last");
  DescFile f;
  ASSERT_TRUE(f.Open("z.txt"));
  char w[WordSize];
  ASSERT_TRUE(f.ReadWord(w));
  // Six bytes cover the five of the word and the terminator after them. A string comparison would
  // stop at the inner zero and accept a word cut to "ab".
  EXPECT_EQ(std::memcmp(w, "ab\0cd", 6), 0);  // the word runs on past the 0 byte
  ASSERT_TRUE(f.ReadWord(w));
  EXPECT_EQ(std::memcmp(w, "ef\0", 4), 0);
  ASSERT_TRUE(f.PeekWord(w));
  EXPECT_STREQ(w, "last");
  ASSERT_TRUE(f.ReadWord(w));
  EXPECT_STREQ(w, "last");
  // Taking the last word is enough to be at the end, with no line end or further read needed.
  EXPECT_TRUE(f.AtEnd());
  EXPECT_FALSE(f.ReadWord(w));
  EXPECT_STREQ(w, "");
  int32_t v = 5;
  EXPECT_FALSE(f.ReadNumber(v));
  EXPECT_EQ(f.ReadChar(), -1);
}

TEST_F(DescLangTest, SkipLineConsumesTheLineFeedOrStopsAtTheEnd) {
  Write("s.txt", "a b c\r\nd\ne");
  DescFile f;
  ASSERT_TRUE(f.Open("s.txt"));
  char w[WordSize];
  f.ReadWord(w);
  // After the word a, this drops " b c" with its CR and LF, so the next character is the d.
  SkipLine(f);
  EXPECT_EQ(f.ReadChar(), 'd');
  // The d is already read, so this call takes only the line feed behind it. The next one takes the
  // e and stops at the end of the file, and a further call there does nothing.
  SkipLine(f);
  SkipLine(f);
  EXPECT_TRUE(f.AtEnd());
  SkipLine(f);
  EXPECT_EQ(f.ReadChar(), -1);
}

// The keyword table is a file format: every keyword with its fixed code.
TEST_F(DescLangTest, EveryKeywordHasItsCode) {
  // The index is the code. The null entries at 0 and 23 are codes without a keyword and are
  // skipped below, so inserting a name in the middle would shift the codes of those after it.
  const char* byCode[77] = {
      nullptr, "[MEMBERS]", "[REFERENCE]", "[WEAPON]", "[BUILDINGS]", "[PRODUCE]", "[MORERES]", "[UPGRADE]",
      "[UPGRADESTART]", "[UPGRADELINKS]", "[DELAYTIME]", "[WEAPONCENTER]", "[CHILDWEAPON]", "[NUCLI]",
      "[CONSTANT]", "[CHILDMONSTER]", "[VISIBILITY]", "[LIGHTPOINTS]", "[DANGERZONE]", "[NOSEARCHVICTIM]",
      "[NOANSWER]", "[NEEDNOHELP]", "[LIFESHOTLOST]", nullptr, "[ONWATER]", "[ONCOST]", "[ONOIL]", "[CANBUILD]",
      "[USEFUL_FOR_DEFENSE]", "[USEFUL_FOR_ATTACK]", "[USEFUL_FOR_SCIENCE]", "[USEFUL_FOR_NARXOZ]",
      "[ABSOLUTELYNEED]", "[BRANCHPERCENT]", "[AICOEFFICIENTS]", "[MAXAUTOAMOUNT]", "[WARRIORS]", "[AIR]",
      "[WEAPONCENTER8]", "[TELEPORT]", "[ENABLED]", "[AUTO_PERFORM_UPGRADE]", "[ICONS]", "[UNITS_INTERFACE]",
      "[MOREWEAPON]", "[IDWEAPON]", "[TRANSPORT]", "[COMMONMENU]", "[FUNCTIONALITY]", "[MAGICREQUEST]",
      "[ACCESSCONTROL]", "[MAGICCONTROL]", "[RESOURCEABSORBERS]", "[CANFLYUP]", "[WALLKILLER]", "[FEAR]",
      "[USEMAGIC]", "[NUCLEAR]", "[ANTINUCLEAR]", "[UFO]", "[UFOTRANSFORM]", "[MAGACTOR]", "[ON_HIT_SOUND]",
      "[ON_CLICK_SOUND]", "[SOUND]", "[ON_ORDER_SOUND]", "[ON_ATTACK_SOUND]", "[ON_DEATH_SOUND]", "[ON_BORN_SOUND]",
      "[ON_TREE_SOUND]", "[ON_GOLD_SOUND]", "[SOUNDEFFECTS]", "[CANREPAIR]", "[CANSETDEST]", "[EXTMENU]",
      "[RESOURCEUPGRADE]", "[UNITLOCK]"};
  int keywords = 0;
  for (int c = 0; c < 77; c++) {
    if (!byCode[c]) continue;
    // Reset for each keyword, so a call that returned true without setting the code couldn't pass
    // on the value of the one before.
    int code = -1;
    EXPECT_TRUE(GetSectionCode(byCode[c], code, 1)) << byCode[c];
    EXPECT_EQ(code, c) << byCode[c];
    keywords++;
  }
  int code = -1;
  EXPECT_TRUE(GetSectionCode("[END]", code, 1));
  EXPECT_EQ(code, 255);
  // The 75 names above and [END] make 76. A keyword added to the language without a row here fails
  // this line.
  EXPECT_EQ(SectionKeywordCount, keywords + 1);

  // Near misses leave the code alone; only bracketed ones are reported.
  code = 7;
  // The first four begin with "[" and give the four messages expected below; the last three don't,
  // and are refused silently.
  for (const char* w : {"[members]", "[MEMBERS", "[]", "[ MEMBERS]", "MEMBERS", "MEMBERS]", "//[MEMBERS]"})
    EXPECT_FALSE(GetSectionCode(w, code, 12)) << w;
  EXPECT_EQ(code, 7);
  EXPECT_EQ(Boxes(), "Unrecognised command in line 12|Unrecognised command in line 12|"
                     "Unrecognised command in line 12|Unrecognised command in line 12");
}

TEST_F(DescLangTest, NamesAndConstants) {
  std::vector<std::string> table = {"PEASANT", "KNIGHT", "ARCHER", "KNIGHT"};
  EXPECT_EQ(FindName(table, "KNIGHT", 4), 1);  // the first of two equal entries
  EXPECT_EQ(FindName(table, "ARCHER", 4), 2);
  // ARCHER is at index 2, just past the two entries searched.
  EXPECT_EQ(FindName(table, "ARCHER", 2), -1);  // only the first count entries
  EXPECT_EQ(FindName(table, "knight", 4), -1);
  EXPECT_EQ(FindName(table, "KNIGH", 4), -1);  // a name's start or a longer name is no match
  EXPECT_EQ(FindName(table, "KNIGHTS", 4), -1);
  // A count larger than the table is held to its size, and a negative one searches nothing.
  EXPECT_EQ(FindName(table, "PEASANT", 99), 0);
  EXPECT_EQ(FindName(table, "NONE", 99), -1);
  EXPECT_EQ(FindName(table, "PEASANT", -1), -1);

  // The hashed index answers as FindName does, built at once or told of
  // each entry as it is appended (past its first sizes), duplicates and
  // all.
  std::vector<std::string> many;
  // The names repeat after 97 entries: T0 to T96 come first, then T0 to T52 again at 97 to 149, so
  // a lookup that took the later entry would answer T5 with 102 instead of 5.
  for (int i = 0; i < 150; i++) many.push_back("T" + std::to_string(i % 97));
  NameIndex built, grown;
  // Only the first 120 entries are indexed, which is why its answers are compared with FindName
  // given the same count.
  built.Build(many, 120);
  std::vector<std::string> appended;
  for (const std::string& s : many) {
    appended.push_back(s);
    // Called after the push, once for each entry, with the table that already holds the new name
    // at its end.
    grown.Added(appended);
  }
  // T97 to T159 aren't in the table, so misses are compared as well as hits.
  for (int i = 0; i < 160; i++) {
    const std::string w = "T" + std::to_string(i);
    SCOPED_TRACE(w);
    EXPECT_EQ(built.Find(many, w.c_str()), FindName(many, w.c_str(), 120));
    EXPECT_EQ(grown.Find(many, w.c_str()), FindName(many, w.c_str(), 150));
  }
  EXPECT_EQ(grown.Find(many, "t1"), -1);
  EXPECT_EQ(grown.Find(many, nullptr), -1);
  // An index that was never built finds nothing, even when the table passed to it has the name.
  EXPECT_EQ(NameIndex().Find(many, "T1"), -1);

  // An array and not a pointer to a literal, because the text is changed in place. Each underscore
  // becomes one space, so two in a row stay two.
  char name[] = "Great_Hall__of_Orcs";
  UnderscoresToSpaces(name);
  EXPECT_STREQ(name, "Great Hall  of Orcs");
  char plain[] = "Farm";
  UnderscoresToSpaces(plain);
  EXPECT_STREQ(plain, "Farm");

  EXPECT_EQ(CheckConstantName("NUCLUSE"), 1);
  EXPECT_EQ(Boxes(), "");
  // Constants are matched with their case. The failure is also reported, unlike a failed FindName,
  // which left the log empty up to here.
  EXPECT_EQ(CheckConstantName("nucluse"), -1);
  EXPECT_EQ(Boxes(), "Unknown constant : nucluse");
}

// ---- The message catalogue ----

struct MessageCase {
  NdsMsg id;
  const char* text;  // with the arguments of the row below in place
};

// Every message with the file "h.nds", the line 17 and the word "XY".
const MessageCase kMessages[] = {
    {NdsMsg::CouldNotOpen, "Could not open h.nds"},
    {NdsMsg::NoInformation, "h.nds : No information found."},
    {NdsMsg::NoWeaponFile, "Could not find WEAPON.NDS"},
    {NdsMsg::NoWeaponInformation, "No information found in WEAPON.NDS"},
    {NdsMsg::NoWeaponMembers, "[MEMBERS] not found in WEAPON.NDS"},
    {NdsMsg::UnrecognisedCommand, "Unrecognised command in line 17"},
    {NdsMsg::UnknownConstant, "Unknown constant : XY"},
    {NdsMsg::TooManyMembers, "h.nds : Too many members."},
    {NdsMsg::UnexpectedReference, "XY : Unexpected section [REFERENCE]"},
    {NdsMsg::IdentifierNotFound, "h.nds : Identifier XY not found."},
    {NdsMsg::UndefinedIdentifierAt, "h.nds : Undefined identifier XY at line 17"},
    {NdsMsg::UndefinedMonster, "( h.nds ) 17 :Undefined monster : XY"},
    {NdsMsg::UnknuwnMonsterId, "17 ( h.nds ) : Unknuwn monster ID : XY"},
    {NdsMsg::UnknownParentMonster, "17 ( h.nds ) : Unknown parent monster : XY"},
    {NdsMsg::UnknownMonsterId, "17 ( h.nds ) : Unknown monster ID : XY"},
    {NdsMsg::DuplicateIdentifier, "( h.nds ) 17 : Duplicate identifier: XY"},
    {NdsMsg::UnknownIdentifier, "( h.nds ) 17 :Unknown identifier : XY"},
    {NdsMsg::UnknuwnUpgradeType, "( h.nds ) 17 :Unknuwn upgrade type."},
    {NdsMsg::UndeclaredIdentifier, "( h.nds ) 17 :Undeclared identifier : XY"},
    {NdsMsg::UndefinedUpgradeName, "( h.nds ) 17 :Undefined upgrade name : XY"},
    {NdsMsg::UndefinedIdentifier, "( h.nds ) 17 :Undefined identifier : XY"},
    {NdsMsg::UnknownAiCoefficient, "17 ( h.nds ) : Unknown AI coefficient : XY"},
    {NdsMsg::DuplicateIcon, "( h.nds ) 17 : Duplicate icon identifier: XY"},
    {NdsMsg::IncorrectIcon, "(h.nds) 17 :Incorrect icon definition, unknown identifier: XY"},
    {NdsMsg::UnknownButtonIcon, "(h.nds)17 :Unknown identifier :XY"},
    {NdsMsg::InvalidMoreWeaponCount, "(h.nds) 17 : Invalid amount of additional weapon."},
    {NdsMsg::UnknownMenuGroup, "17 (h.nds) :Unknown [COMMONMENU] section : XY"},
    {NdsMsg::UnknownRoleName, "17 (h.nds) :Unknown reference name in section [FUNCTIONALITY]: XY"},
    {NdsMsg::UnknownIconId, "17 ( h.nds ) : Unknown icon identifier : XY"},
    {NdsMsg::UnknownWeaponStatus, "17 ( h.nds ) : Unknown Weapon status : XY"},
    {NdsMsg::UnknownAccessTarget, "17 ( h.nds ) : Unknown monster/upgrade identifief in [ACCESSCONTROL]: XY"},
    {NdsMsg::UnknownAccessMonster, "17 ( h.nds ) : Unknown monster ID in [ACCESSCONTROL] : XY"},
    {NdsMsg::UnknownSoundId, "Unknown Sound ID: XY"},
    {NdsMsg::UnknownSoundFunction, "(h.nds) 17 :Unknown sound function : XY"},
    {NdsMsg::InvalidResourceUpgrade, "( h.nds ) 17 :Invalid [RESOURCEUPGRADE] ID: XY"},
    {NdsMsg::WeaponIdentifierNotFound, "Identifier XY not found."},
    {NdsMsg::UnknownParentWeapon, "17 (WEAPON.NDS) : Unknown parent weapon : XY"},
    {NdsMsg::IllegalNucluse, "Illegal value for NUCLUSE : XY"},
    {NdsMsg::IdWeaponUnknownConstant, "[IDWEAPON] 17 :Unknown constant: XY"},
    {NdsMsg::UnknownWeaponId, "Unknown weapon ID: XY"},
    {NdsMsg::UndefinedAiDirective, "h.nds, line 17 :Undefined AI directive : XY"},
    {NdsMsg::UnknownGroupMonster, "h.nds, line 17 :Unknown monster ID in #DEFGRP: XY"},
    {NdsMsg::UnknownPlanId, "h.nds, line 17 :Unknown ID: XY"},
    {NdsMsg::NumberExpected, "( h.nds ) 17 :Number expected : XY"},
    {NdsMsg::UnexpectedEnd, "( h.nds ) 17 :Unexpected end of file."},
    {NdsMsg::ValueOutOfRange, "( h.nds ) 17 :Value out of range : XY"},
    {NdsMsg::TooManyEntries, "( h.nds ) 17 :Too many entries : XY"},
    {NdsMsg::CircularReference, "17 (WEAPON.NDS) : Circular reference : XY"},
};

TEST_F(DescLangTest, MessageCatalogueTable) {
  // A message added to the enumeration without a row makes the counts differ. The text of each row
  // is checked in the loop.
  ASSERT_EQ(std::size(kMessages), static_cast<size_t>(NdsMsg::Count)) << "every message has a row";
  for (const MessageCase& c : kMessages) {
    SCOPED_TRACE(c.text);
    plat::ClearMessageBoxLog();
    // All three arguments are passed for each message, and one that has no use for them ignores
    // them, as the fixed WEAPON.NDS texts show.
    NdsReport(c.id, "h.nds", 17, "XY");
    EXPECT_EQ(Boxes(), c.text);
  }
  EXPECT_EQ(plat::AssertCount(), 0);
}

TEST_F(DescLangTest, ReaderReportsWithItsPathAndLine) {
  Write("Units.NDS", "// c\nbase\n[MEMBERS]\n");
  DescReader r;
  ASSERT_TRUE(r.Open("Units.NDS"));
  char w[WordSize];
  ASSERT_TRUE(r.ReadHeader(w));
  ASSERT_EQ(r.Next(w), DescItem::Section);
  r.Report(NdsMsg::UndefinedMonster, "KNIGHT");
  // With no word given, a message that needs only the path still comes out complete.
  r.Report(NdsMsg::TooManyMembers);
  EXPECT_EQ(Boxes(), "( Units.NDS ) 3 :Undefined monster : KNIGHT|Units.NDS : Too many members.");
}

TEST_F(DescLangTest, MessagesAreBoundedAndNullArgumentsAreEmpty) {
  // The full text is 556 characters: 400 of path, 127 of word and 29 around them. It has to be at
  // least MessageSize - 1 long, or the cut below isn't reached.
  std::string path(400, 'p'), word(127, 'w');
  char out[MessageSize];
  std::memset(out, 'z', sizeof out);
  FormatNdsMessage(out, sizeof out, NdsMsg::UndefinedMonster, path.c_str(), 17, word.c_str());
  std::string full = "( " + path + " ) 17 :Undefined monster : " + word;
  ASSERT_EQ(std::strlen(out), sizeof out - 1);
  EXPECT_EQ(std::string(out), full.substr(0, sizeof out - 1));

  // Eight bytes hold seven characters and the terminator. With room for one byte, only the
  // terminator is written.
  char small[8];
  FormatNdsMessage(small, sizeof small, NdsMsg::UnrecognisedCommand, nullptr, 123456, nullptr);
  EXPECT_STREQ(small, "Unrecog");
  FormatNdsMessage(small, 1, NdsMsg::UnrecognisedCommand, nullptr, 1, nullptr);
  EXPECT_STREQ(small, "");

  // Every message cut at every length is the start of its whole text,
  // and nothing past the room given is written.
  for (int id = 0; id < static_cast<int>(NdsMsg::Count); id++) {
    SCOPED_TRACE(id);
    char whole[MessageSize];
    FormatNdsMessage(whole, sizeof whole, static_cast<NdsMsg>(id), "F.NDS", INT32_MIN, "W");
    const std::string text = whole;
    ASSERT_FALSE(text.empty());
    // A percent sign left in the result would mean a placeholder that wasn't filled in.
    EXPECT_EQ(text.find('%'), std::string::npos);
    // The last round has room for the whole text and its terminator, so the uncut case is compared
    // too.
    for (size_t room = 1; room <= text.size() + 1; room++) {
      // One byte more than the longest message needs, so that cut[room] is still inside the array
      // at the largest room.
      char cut[MessageSize + 1];
      std::memset(cut, 'z', sizeof cut);
      FormatNdsMessage(cut, room, static_cast<NdsMsg>(id), "F.NDS", INT32_MIN, "W");
      ASSERT_EQ(std::string(cut), text.substr(0, room - 1)) << room;
      // This is the first byte past the room given; it must still hold the fill value.
      ASSERT_EQ(cut[room], 'z') << room;
    }
  }
  char line[MessageSize];
  // The smallest 32-bit number has no positive counterpart of that width, so formatting it by
  // negating an int32_t would overflow.
  FormatNdsMessage(line, sizeof line, NdsMsg::UnrecognisedCommand, nullptr, INT32_MIN, nullptr);
  EXPECT_STREQ(line, "Unrecognised command in line -2147483648");

  // Null path and word print as nothing, which leaves the two spaces in "Identifier  not found.".
  // The formatting calls above open no boxes, so the log holds just these three texts.
  NdsReport(NdsMsg::IdentifierNotFound, nullptr, 0, nullptr);
  NdsReport(NdsMsg::UnrecognisedCommand, nullptr, -3, nullptr);
  NationError("Can't open GMC.");
  EXPECT_EQ(Boxes(), " : Identifier  not found.|Unrecognised command in line -3|Can't open GMC.");
  EXPECT_EQ(plat::AssertCount(), 0);
}

}  // namespace
