#include "descriptions/desc_lang.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

#include "engine/files.h"

namespace {

// The blanks, for the C library's span functions: they scan a run in a
// call, with none of the per-character tests the fuzz build traces.
constexpr char kBlankSet[] = " \t\n\r\v\f";
constexpr char kDigitSet[] = "0123456789";

// After the file's bytes: a blank, which ends a word or a number that runs
// to the end, then a 0, which is no blank, no sign and no digit and ends
// the string the span functions read. The scanning loops need no test of
// the end.
constexpr uint8_t kSentinels[] = {'\n', 0};

}  // namespace

// ---- The character stream ----

DescFile::DescFile() : data_(std::begin(kSentinels), std::end(kSentinels)) {}

bool DescFile::Open(const char* path) {
  Close();
  FileHandle f = FileOpenRead(path);
  if (f == InvalidFile) return false;
  uint32_t size = FileSize(f);
  data_.resize(size_t{size} + sizeof kSentinels);
  uint32_t got = size ? FileRead(f, data_.data(), size) : 0;
  FileClose(f);
  data_.resize(got);
  data_.insert(data_.end(), std::begin(kSentinels), std::end(kSentinels));
  size_ = got;
  open_ = true;
  return true;
}

void DescFile::Close() {
  data_.assign(std::begin(kSentinels), std::end(kSentinels));
  size_ = 0;
  pos_ = 0;
  open_ = false;
}

size_t DescFile::SkipBlanksFrom(size_t p) const {
  return p + std::strspn(reinterpret_cast<const char*>(data_.data()) + p, kBlankSet);
}

bool DescFile::ScanWord(char (&word)[WordSize], size_t& end) const {
  const size_t p = SkipBlanksFrom(pos_);
  if (p >= size_) {
    word[0] = 0;
    end = size_;
    return false;
  }
  const uint8_t* const d = data_.data();
  // A 0 in the file is part of a word: the scan goes on past it.
  size_t q = p;
  for (;;) {
    q += std::strcspn(reinterpret_cast<const char*>(d) + q, kBlankSet);
    if (d[q] != 0) break;
    q++;
  }
  const size_t n = q - p < size_t{WordSize - 1} ? q - p : size_t{WordSize - 1};
  std::memcpy(word, d + p, n);
  word[n] = 0;
  end = q;
  return true;
}

bool DescFile::PeekWord(char (&word)[WordSize]) const {
  size_t end;
  return ScanWord(word, end);
}

bool DescFile::ReadWord(char (&word)[WordSize]) {
  return ScanWord(word, pos_);
}

bool DescFile::ReadNumber(int32_t& value) {
  value = 0;
  const uint8_t* const d = data_.data();
  size_t p = SkipBlanksFrom(pos_);
  bool negative = false;
  if (d[p] == '+' || d[p] == '-') negative = d[p++] == '-';
  const size_t digits = std::strspn(reinterpret_cast<const char*>(d) + p, kDigitSet);
  if (digits == 0) return false;
  // Past 2^31 the magnitude stops growing: the value saturates. Nine
  // digits cannot pass it.
  const int64_t limit = int64_t{1} << 31;
  int64_t magnitude = 0;
  const size_t stop = p + digits;
  if (digits <= 9) {
    for (; p < stop; p++) magnitude = magnitude * 10 + (d[p] - '0');
  } else {
    for (; p < stop; p++) {
      magnitude = magnitude * 10 + (d[p] - '0');
      if (magnitude > limit) magnitude = limit;
    }
  }
  if (negative) value = static_cast<int32_t>(-magnitude);
  else value = static_cast<int32_t>(magnitude >= limit ? limit - 1 : magnitude);
  pos_ = p;
  return true;
}

int DescFile::ReadChar() { return pos_ < size_ ? data_[pos_++] : -1; }

void DescFile::SkipLine() {
  if (pos_ >= size_) return;
  const void* lf = std::memchr(data_.data() + pos_, '\n', size_ - pos_);
  pos_ = lf ? static_cast<size_t>(static_cast<const uint8_t*>(lf) - data_.data()) + 1 : size_;
}

void SkipLine(DescFile& file) { file.SkipLine(); }

// ---- Keywords and names ----

const SectionKeyword SectionKeywords[] = {
    {"[MEMBERS]", SecMembers},
    {"[REFERENCE]", SecReference},
    {"[WEAPON]", SecWeapon},
    {"[BUILDINGS]", SecBuildings},
    {"[PRODUCE]", SecProduce},
    {"[MORERES]", SecMoreRes},
    {"[UPGRADE]", SecUpgrade},
    {"[UPGRADESTART]", SecUpgradeStart},
    {"[UPGRADELINKS]", SecUpgradeLinks},
    {"[DELAYTIME]", SecDelayTime},
    {"[WEAPONCENTER]", SecWeaponCenter},
    {"[CHILDWEAPON]", SecChildWeapon},
    {"[NUCLI]", SecNucli},
    {"[CONSTANT]", SecConstant},
    {"[CHILDMONSTER]", SecChildMonster},
    {"[VISIBILITY]", SecVisibility},
    {"[LIGHTPOINTS]", SecLightPoints},
    {"[DANGERZONE]", SecDangerZone},
    {"[NOSEARCHVICTIM]", SecNoSearchVictim},
    {"[NOANSWER]", SecNoAnswer},
    {"[NEEDNOHELP]", SecNeedNoHelp},
    {"[LIFESHOTLOST]", SecLifeShotLost},
    {"[ONWATER]", SecOnWater},
    {"[ONCOST]", SecOnCost},
    {"[ONOIL]", SecOnOil},
    {"[CANBUILD]", SecCanBuild},
    {"[USEFUL_FOR_DEFENSE]", SecUsefulForDefense},
    {"[USEFUL_FOR_ATTACK]", SecUsefulForAttack},
    {"[USEFUL_FOR_SCIENCE]", SecUsefulForScience},
    {"[USEFUL_FOR_NARXOZ]", SecUsefulForNarxoz},
    {"[ABSOLUTELYNEED]", SecAbsolutelyNeed},
    {"[BRANCHPERCENT]", SecBranchPercent},
    {"[AICOEFFICIENTS]", SecAiCoefficients},
    {"[MAXAUTOAMOUNT]", SecMaxAutoAmount},
    {"[WARRIORS]", SecWarriors},
    {"[AIR]", SecAir},
    {"[WEAPONCENTER8]", SecWeaponCenter8},
    {"[TELEPORT]", SecTeleport},
    {"[ENABLED]", SecEnabled},
    {"[AUTO_PERFORM_UPGRADE]", SecAutoPerformUpgrade},
    {"[ICONS]", SecIcons},
    {"[UNITS_INTERFACE]", SecUnitsInterface},
    {"[MOREWEAPON]", SecMoreWeapon},
    {"[IDWEAPON]", SecIdWeapon},
    {"[TRANSPORT]", SecTransport},
    {"[COMMONMENU]", SecCommonMenu},
    {"[FUNCTIONALITY]", SecFunctionality},
    {"[MAGICREQUEST]", SecMagicRequest},
    {"[ACCESSCONTROL]", SecAccessControl},
    {"[MAGICCONTROL]", SecMagicControl},
    {"[RESOURCEABSORBERS]", SecResourceAbsorbers},
    {"[CANFLYUP]", SecCanFlyUp},
    {"[WALLKILLER]", SecWallKiller},
    {"[FEAR]", SecFear},
    {"[USEMAGIC]", SecUseMagic},
    {"[NUCLEAR]", SecNuclear},
    {"[ANTINUCLEAR]", SecAntiNuclear},
    {"[UFO]", SecUfo},
    {"[UFOTRANSFORM]", SecUfoTransform},
    {"[MAGACTOR]", SecMagActor},
    {"[ON_HIT_SOUND]", SecOnHitSound},
    {"[ON_CLICK_SOUND]", SecOnClickSound},
    {"[SOUND]", SecSound},
    {"[ON_ORDER_SOUND]", SecOnOrderSound},
    {"[ON_ATTACK_SOUND]", SecOnAttackSound},
    {"[ON_DEATH_SOUND]", SecOnDeathSound},
    {"[ON_BORN_SOUND]", SecOnBornSound},
    {"[ON_TREE_SOUND]", SecOnTreeSound},
    {"[ON_GOLD_SOUND]", SecOnGoldSound},
    {"[SOUNDEFFECTS]", SecSoundEffects},
    {"[CANREPAIR]", SecCanRepair},
    {"[CANSETDEST]", SecCanSetDest},
    {"[EXTMENU]", SecExtMenu},
    {"[RESOURCEUPGRADE]", SecResourceUpgrade},
    {"[UNITLOCK]", SecUnitLock},
    {"[END]", SecEnd},
};
const int SectionKeywordCount = sizeof SectionKeywords / sizeof SectionKeywords[0];

bool GetSectionCode(const char* word, int& code, int line) {
  // Every keyword begins with "[": the first word of a record is settled
  // at once, and a bracketed one by one hashed look-up (the loaders ask
  // this of every line they read).
  if (!word || word[0] != '[') return false;
  static const std::unordered_map<std::string_view, int> byKeyword = [] {
    std::unordered_map<std::string_view, int> m;
    for (int i = 0; i < SectionKeywordCount; i++) m.emplace(SectionKeywords[i].keyword, SectionKeywords[i].code);
    return m;
  }();
  if (auto it = byKeyword.find(word); it != byKeyword.end()) {
    code = it->second;
    return true;
  }
  NdsReport(NdsMsg::UnrecognisedCommand, nullptr, line, nullptr);
  return false;
}

int FindName(const std::vector<std::string>& table, const char* word, int count) {
  if (!word) return -1;
  // Measured once; an entry of another length is passed without comparing.
  const std::string_view w(word);
  int n = count < static_cast<int>(table.size()) ? count : static_cast<int>(table.size());
  for (int i = 0; i < n; i++)
    if (table[i].size() == w.size() && std::string_view(table[i]) == w) return i;
  return -1;
}

void UnderscoresToSpaces(char* text) {
  for (; text && *text; text++)
    if (*text == '_') *text = ' ';
}

int CheckConstantName(const char* word) {
  if (word && std::strcmp(word, "NUCLUSE") == 0) return 1;
  NdsReport(NdsMsg::UnknownConstant, nullptr, 0, word);
  return -1;
}

// ---- The reading loop ----

bool DescReader::Open(const char* path) {
  path_ = path ? path : "";
  section_ = SecNone;
  line_ = 0;
  keywordSeen_ = false;
  ended_ = false;
  return file_.Open(path_.c_str());
}

bool DescReader::ReadHeader(char (&base)[WordSize]) {
  while (file_.ReadWord(base)) {
    line_++;
    SkipLine(file_);
    if (!IsCommentWord(base)) return true;
  }
  return false;
}

DescItem DescReader::Next(char (&word)[WordSize]) {
  while (!ended_) {
    if (!file_.ReadWord(word)) break;
    line_++;
    if (IsCommentWord(word)) {
      SkipLine(file_);
      continue;
    }
    if (GetSectionCode(word, section_, line_)) {
      keywordSeen_ = true;
      if (section_ == SecEnd) break;
      SkipLine(file_);
      return DescItem::Section;
    }
    if (section_ == SecNone) {
      SkipLine(file_);
      continue;
    }
    return DescItem::Record;
  }
  ended_ = true;
  word[0] = 0;
  return DescItem::End;
}

bool DescReader::Word(char (&word)[WordSize]) {
  if (file_.ReadWord(word)) return true;
  Report(NdsMsg::UnexpectedEnd);
  return false;
}

bool DescReader::Number(int32_t& value) {
  if (file_.ReadNumber(value)) return true;
  char next[WordSize];
  if (file_.PeekWord(next)) Report(NdsMsg::NumberExpected, next);
  else Report(NdsMsg::UnexpectedEnd);
  return false;
}

void DescReader::Report(NdsMsg id, const char* word) const { NdsReport(id, path_.c_str(), line_, word); }
