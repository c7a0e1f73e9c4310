// The description language: text files read word by word, with comment
// lines, bracketed section keywords and records that begin with their first
// word. The nation, weapon and plan loaders read it; SkipLine and
// UnderscoresToSpaces also serve the sound list and tile-compatibility
// readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "descriptions/messages.h"

// Words are kept in buffers of this size, so a word has at most 127
// characters; a longer run keeps its first 127 and drops the rest.
constexpr int WordSize = 128;

// A text file read as a stream of code page 1251 characters. Blanks are
// space, tab, line feed, carriage return, vertical tab and form feed.
class DescFile {
 public:
  DescFile();
  ~DescFile();
  DescFile(const DescFile&) = delete;
  DescFile& operator=(const DescFile&) = delete;
  // Opens through the game's file wrappers and reads the whole file.
  bool Open(const char* path);
  void Close();
  bool IsOpen() const { return open_; }
  bool AtEnd() const { return pos_ >= size_; }
  // The file's bytes as read.
  const uint8_t* Bytes() const { return data_.data(); }
  size_t Size() const { return size_; }

  // Skips blanks (line ends included) and reads the run of other characters.
  // False, with an empty word, when the file ends first.
  bool ReadWord(char (&word)[WordSize]);
  // The word ReadWord would read, without reading it.
  bool PeekWord(char (&word)[WordSize]) const;
  // Skips blanks, then an optional sign and decimal digits; a value past
  // the 32-bit range saturates. When no digit follows, nothing is consumed,
  // value becomes 0 and the result is false.
  bool ReadNumber(int32_t& value);
  // The next character (0..255), or -1 at the end.
  int ReadChar();
  // Reads characters up to and including the next line feed, or to the end.
  void SkipLine();

 private:
  size_t SkipBlanksFrom(size_t p) const;
  // Copies the next word into word and says where it ends; false when
  // there is none.
  bool ScanWord(char (&word)[WordSize], size_t& end) const;
  // The file's bytes and two sentinels after them (see desc_lang.cpp).
  std::vector<uint8_t> data_;
  size_t size_ = 0;
  size_t pos_ = 0;
  bool open_ = false;
};

// Reads characters up to and including the next line feed, or to the end.
void SkipLine(DescFile& file);

// Section codes: the loaders' numbering of the keywords, fixed.
enum SectionCode : int {
  SecNone = 0,
  SecMembers = 1,
  SecReference = 2,
  SecWeapon = 3,
  SecBuildings = 4,
  SecProduce = 5,
  SecMoreRes = 6,
  SecUpgrade = 7,
  SecUpgradeStart = 8,
  SecUpgradeLinks = 9,
  SecDelayTime = 10,
  SecWeaponCenter = 11,
  SecChildWeapon = 12,
  SecNucli = 13,
  SecConstant = 14,
  SecChildMonster = 15,
  SecVisibility = 16,
  SecLightPoints = 17,
  SecDangerZone = 18,
  SecNoSearchVictim = 19,
  SecNoAnswer = 20,
  SecNeedNoHelp = 21,
  SecLifeShotLost = 22,
  // 23 has no keyword.
  SecOnWater = 24,
  SecOnCost = 25,
  SecOnOil = 26,
  SecCanBuild = 27,
  SecUsefulForDefense = 28,
  SecUsefulForAttack = 29,
  SecUsefulForScience = 30,
  SecUsefulForNarxoz = 31,
  SecAbsolutelyNeed = 32,
  SecBranchPercent = 33,
  SecAiCoefficients = 34,
  SecMaxAutoAmount = 35,
  SecWarriors = 36,
  SecAir = 37,
  SecWeaponCenter8 = 38,
  SecTeleport = 39,
  SecEnabled = 40,
  SecAutoPerformUpgrade = 41,
  SecIcons = 42,
  SecUnitsInterface = 43,
  SecMoreWeapon = 44,
  SecIdWeapon = 45,
  SecTransport = 46,
  SecCommonMenu = 47,
  SecFunctionality = 48,
  SecMagicRequest = 49,
  SecAccessControl = 50,
  SecMagicControl = 51,
  SecResourceAbsorbers = 52,
  SecCanFlyUp = 53,
  SecWallKiller = 54,
  SecFear = 55,
  SecUseMagic = 56,
  SecNuclear = 57,
  SecAntiNuclear = 58,
  SecUfo = 59,
  SecUfoTransform = 60,
  SecMagActor = 61,
  SecOnHitSound = 62,
  SecOnClickSound = 63,
  SecSound = 64,
  SecOnOrderSound = 65,
  SecOnAttackSound = 66,
  SecOnDeathSound = 67,
  SecOnBornSound = 68,
  SecOnTreeSound = 69,
  SecOnGoldSound = 70,
  SecSoundEffects = 71,
  SecCanRepair = 72,
  SecCanSetDest = 73,
  SecExtMenu = 74,
  SecResourceUpgrade = 75,
  SecUnitLock = 76,
  SecEnd = 255,
};

struct SectionKeyword {
  const char* keyword;
  int code;
};
extern const SectionKeyword SectionKeywords[];
extern const int SectionKeywordCount;

// A keyword (matched exactly, case included) stores its code and returns
// true. Any other word leaves code alone; one that begins with "[" is
// reported as "Unrecognised command in line %d".
bool GetSectionCode(const char* word, int& code, int line);

// A word that begins with "/" starts a comment to the end of its line.
inline bool IsCommentWord(const char* word) { return word && word[0] == '/'; }

// Index of the first of the first count entries equal to word, or -1.
int FindName(const std::vector<std::string>& table, const char* word, int count);

// A hashed index of a table of names, answering as FindName does (the first
// equal entry) with a probe or two instead of a pass: the loaders look up
// an identifier on nearly every record. The table stays the caller's; the
// index is told of each entry appended to it.
class NameIndex {
 public:
  // Indexes the first count entries of the table, afresh.
  void Build(const std::vector<std::string>& table, int count);
  // The table's last entry was just appended.
  void Added(const std::vector<std::string>& table);
  int Find(const std::vector<std::string>& table, const char* word) const;

 private:
  void Insert(const std::vector<std::string>& table, int i);
  // Each slot holds 1 + an entry's index, 0 when free; a power of two in
  // size, at most half full.
  std::vector<int32_t> slots_;
  int entries_ = 0;
};

// Display names: every "_" becomes a blank, in place.
void UnderscoresToSpaces(char* text);

// 1 for "NUCLUSE"; otherwise reports "Unknown constant : %s" and returns -1.
int CheckConstantName(const char* word);

// What DescReader::Next met.
enum class DescItem {
  Record,   // the word begins a record of Section()
  Section,  // a keyword switched Section(); the rest of its line is dropped
  End,      // the end of the file, or "[END]"
};

// The reading loop of the nation and weapon files: a header, then records
// of the current section until the end of the file or "[END]". Line()
// counts the lines read so far, the current one included; blank lines are
// skipped unread, and a record continued over several lines counts once.
class DescReader {
 public:
  bool Open(const char* path);
  void Close() { file_.Close(); }

  // Skips the comment lines at the top and reads the first other word (the
  // graphics collection's base name), dropping the rest of its line. False
  // when the file holds nothing else.
  bool ReadHeader(char (&base)[WordSize]);

  // The first word of the next line, after the comment lines, keyword lines
  // and the lines before the first keyword have been taken care of.
  DescItem Next(char (&word)[WordSize]);

  // Fields of the current record; they may continue on the next lines.
  // A field that is missing or (for a number) not a number is reported
  // with this file and line and consumes nothing; the caller then drops the
  // record and ends it as any other, so a word on a later line that stood
  // where the number should be is read again as the first of its line.
  bool Word(char (&word)[WordSize]);
  bool Number(int32_t& value);
  // After the fields: drops the rest of the line.
  void EndRecord() { SkipLine(file_); }

  // A catalogue message with this file's path and the current line.
  void Report(NdsMsg id, const char* word = nullptr) const;

  int Section() const { return section_; }
  int Line() const { return line_; }
  // Whether any keyword (even "[END]") has been met.
  bool KeywordSeen() const { return keywordSeen_; }
  const char* Path() const { return path_.c_str(); }
  DescFile& File() { return file_; }

 private:
  DescFile file_;
  std::string path_;
  int section_ = SecNone;
  int line_ = 0;
  bool keywordSeen_ = false;
  bool ended_ = false;
};
