/*
 * Turns the words of a description file into section codes, records and table indexes.
 * DescReader::Next reads the first word of each line, lets GetSectionCode switch the current
 * section, and hands other words to the loader as records. The loader then takes the fields with
 * Word and Number and must finish with EndRecord, so that Next starts on a fresh line. FindName
 * and NameIndex turn identifiers into positions in tables the caller owns; both give the first
 * equal entry. Problems go out through NdsReport and reading can go on, since a failed look-up or
 * field only returns false or -1.
 */
#include "descriptions/desc_lang.h"

#include <cstring>
#include <string_view>
#include <unordered_map>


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
  // Built on the first call and kept. The string_view keys point at the literals of
  // SectionKeywords, so nothing is copied and they stay valid for the whole run.
  static const std::unordered_map<std::string_view, int> byKeyword = [] {
    std::unordered_map<std::string_view, int> m;
    for (int i = 0; i < SectionKeywordCount; i++) m.emplace(SectionKeywords[i].keyword, SectionKeywords[i].code);
    return m;
  }();
  if (auto it = byKeyword.find(word); it != byKeyword.end()) {
    code = it->second;
    return true;
  }
  // Only the line goes into this text, so file and word are passed as null. code keeps its value:
  // the reader stays in the section it was in.
  NdsReport(NdsMsg::UnrecognisedCommand, nullptr, line, nullptr);
  return false;
}

int FindName(const std::vector<std::string>& table, const char* word, int count) {
  if (!word) return -1;
  // Measured once; an entry of another length is passed without comparing.
  const std::string_view w(word);
  // A count larger than the table is cut to its size; zero or a negative count searches nothing
  // and gives -1.
  int n = count < static_cast<int>(table.size()) ? count : static_cast<int>(table.size());
  for (int i = 0; i < n; i++)
    if (table[i].size() == w.size() && std::string_view(table[i]) == w) return i;
  return -1;
}

namespace {
size_t NameHash(std::string_view s) { return std::hash<std::string_view>{}(s); }
}  // namespace

void NameIndex::Build(const std::vector<std::string>& table, int count) {
  const int n = count < static_cast<int>(table.size()) ? count : static_cast<int>(table.size());
  // The size is a power of two so that a mask can replace a division, and at least twice the
  // entries so that probing meets a free slot. For example, 8 names fit in 16 slots, while 100
  // names need 256, because 128 is less than 200.
  size_t size = 16;
  while (size < 2 * static_cast<size_t>(n > 0 ? n : 0)) size *= 2;
  slots_.assign(size, 0);
  entries_ = 0;
  for (int i = 0; i < n; i++) Insert(table, i);
}

void NameIndex::Added(const std::vector<std::string>& table) {
  const int i = static_cast<int>(table.size()) - 1;
  if (i < 0) return;
  // Rebuilds before the index would pass half full: with 16 slots and 8 entries, the ninth gives
  // 18 > 16 and Build moves to 32. An index never built has no slots, so its first entry comes
  // this way too, before Insert could mask with a size of zero.
  if (2 * static_cast<size_t>(entries_ + 1) > slots_.size()) return Build(table, i + 1);
  Insert(table, i);
}

void NameIndex::Insert(const std::vector<std::string>& table, int i) {
  const size_t mask = slots_.size() - 1;
  // Linear probing from the name's hash, wrapping at the end. It ends only because a free slot
  // exists, which Build and Added see to before calling.
  for (size_t s = NameHash(table[i]) & mask;; s = (s + 1) & mask) {
    if (slots_[s] == 0) {
      slots_[s] = i + 1;
      // Counts distinct names only; a duplicate takes no slot and so does not bring the next
      // rebuild nearer.
      entries_++;
      return;
    }
    // An equal name declared earlier keeps the slot: the first one answers.
    if (table[slots_[s] - 1] == table[i]) return;
  }
}

int NameIndex::Find(const std::vector<std::string>& table, const char* word) const {
  if (!word || slots_.empty()) return -1;
  const std::string_view w(word);
  const size_t mask = slots_.size() - 1;
  // A free slot ends the search: entries are never removed singly, so a name that was inserted
  // lies before the first gap on its probe path. The table must be the one that was indexed, as
  // slots hold positions and not names.
  for (size_t s = NameHash(w) & mask; slots_[s] != 0; s = (s + 1) & mask)
    if (table[slots_[s] - 1] == w) return slots_[s] - 1;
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
  // The path is copied, so Report can still name the file after the caller's string is gone. The
  // resets below let one reader open several files in turn.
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
    // Keywords are not looked at here: the first word that is no comment is the header, even a
    // bracketed one.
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
    // The code goes straight into section_. An unknown bracketed word is reported and leaves it
    // alone, then falls through: it is skipped before the first keyword, and afterwards returned
    // as a record of the current section.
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
    // The rest of the line is left unread for Word and Number.
    return DescItem::Record;
  }
  // Once set, later calls give End without reading, even if text follows "[END]".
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
  // A failed ReadNumber consumed nothing, so the peeked word is the one that stood in the number's
  // place. Text such as "12abc" does not come here: it gives 12 and leaves "abc" for the next
  // field.
  char next[WordSize];
  if (file_.PeekWord(next)) Report(NdsMsg::NumberExpected, next);
  else Report(NdsMsg::UnexpectedEnd);
  return false;
}

void DescReader::Report(NdsMsg id, const char* word) const { NdsReport(id, path_.c_str(), line_, word); }
