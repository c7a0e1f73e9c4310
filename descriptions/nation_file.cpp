/*
 * Reads a nation's description file and turns its records into the nation's types, upgrades,
 * icons, menus, spells, access rules and settings. Load checks the header, empties the old tables,
 * brings in the graphics collection and then passes each record to Record, which picks a handler
 * by the current section. Handlers find names through lists of the identifiers declared so far,
 * whose positions equal the indexes in the nation's tables; a name must therefore be declared
 * before a record uses it. After the last line the submenu entries are checked, the computer's
 * plan is loaded and the upgrades are listed under their owners.
 */
#include "descriptions/nation_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "descriptions/ai_plan.h"
#include "descriptions/desc_lang.h"
#include "descriptions/messages.h"
#include "descriptions/monster_type.h"
#include "descriptions/weapon_file.h"
#include "engine/files.h"
#include "engine/sound_list.h"
#include "units/nation.h"

// These ten coefficients belong to no single nation: a file that names one overwrites it for all,
// so the last file loaded decides. Loading a nation does not reset them; ResetSharedCoefficients
// does.
int32_t DEFENCE_HANDLE_ATTACK_PROBABILITY = 0;
int32_t DEFENCE_RECALL_PROBABILITY = 0;
int32_t DEFENCE_DIVISION_PROBABILITY = 0;
int32_t HELP_REQUEST_ANSWER_PROBABILITY = 0;
int32_t HELP_REQUEST_RADIUS = 0;
int32_t CROWD_MIN_MEMBERS = 0;
int32_t HANDLE_CROWD_PROBABILITY = 0;
int32_t CROWD_MOVEMENT_C1 = 0;
int32_t CROWD_MOVEMENT_C2 = 0;
int32_t CROWD_MOVEMENT_C3 = 0;

namespace {

using Word = char[WordSize];
using MT = MonsterType;

// The longest lists a file may give; longer ones keep their first entries.
constexpr int MaxMoreWeapons = 12;
constexpr int MaxButtons = 255;  // NButtons is a byte
constexpr int MaxUpgradeList = 255;  // NLinks and NAuto are bytes
constexpr int MaxListEntries = 1024;  // products, menus, icon lists, access requirements
constexpr int MaxKind = 9;  // unit kinds 0..9

// Saturates instead of wrapping, so an extreme number in the file keeps its sign and stays
// extreme.
int32_t ClampToInt32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// (d x factor) / 100, truncated toward zero, without overflow.
int32_t Percent(int32_t d, int64_t factor) { return ClampToInt32(int64_t{d} * factor / 100); }
// The 16-bit form of Percent, held to 0..65535. With factor 32768, 50 gives 16384 and 100 gives
// 32768, while 200 would give 65536 and is held at 65535; a negative percentage gives 0.
uint16_t PercentU16(int32_t d, int64_t factor) {
  int64_t v = int64_t{d} * factor / 100;
  return static_cast<uint16_t>(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v);
}

// ---- Section tables ----

struct FlagSection {
  int section;
  // A pointer to member lets the single handler FlagRecord reach whichever flag byte the section
  // belongs to.
  uint8_t MT::*field;
  uint8_t bit;
};
// A record of these sections can set its bit but not clear it. To add a plain flag section, one
// row here is enough, since the route table is built from this one.
constexpr FlagSection kFlagSections[] = {
    {SecNoSearchVictim, &MT::UnitFlags, MT::UF_NOSEARCHVICTIM},
    {SecNoAnswer, &MT::UnitFlags, MT::UF_NOANSWER},
    {SecNeedNoHelp, &MT::UnitFlags, MT::UF_NEEDNOHELP},
    {SecEnabled, &MT::UnitFlags, MT::UF_ENABLED},
    {SecOnCost, &MT::UnitFlags, MT::UF_ONCOST},
    {SecOnOil, &MT::UnitFlags, MT::UF_ONOIL},
    {SecOnWater, &MT::MoveFlags, MT::MF_ONWATER},
    {SecWarriors, &MT::MoveFlags, MT::MF_WARRIORS},
    {SecAir, &MT::MoveFlags, MT::MF_AIR},
    {SecTeleport, &MT::MoveFlags, MT::MF_TELEPORT},
    {SecTransport, &MT::MoveFlags, MT::MF_TRANSPORT},
    {SecCanFlyUp, &MT::SpecialFlags, MT::SF_CANFLYUP},
    {SecWallKiller, &MT::SpecialFlags, MT::SF_WALLKILLER},
    {SecFear, &MT::SpecialFlags, MT::SF_FEAR},
    {SecUseMagic, &MT::SpecialFlags, MT::SF_USEMAGIC},
    {SecNuclear, &MT::SpecialFlags, MT::SF_NUCLEAR},
    {SecAntiNuclear, &MT::SpecialFlags, MT::SF_ANTINUCLEAR},
    {SecUfo, &MT::SpecialFlags, MT::SF_UFO},
    {SecCanRepair, &MT::MenuFlags, MT::MNF_CANREPAIR},
    {SecExtMenu, &MT::MenuFlags, MT::MNF_EXTMENU},
    {SecCanSetDest, &MT::MenuFlags, MT::MNF_CANSETDEST},
    {SecCanBuild, &MT::BuildFlags, MT::BF_CANBUILD},
};

struct SoundSection {
  int section;
  // The sound field the section fills; SoundRecord stores an index into the sound list there, or
  // NoSound.
  uint16_t MT::*field;
};
constexpr SoundSection kSoundSections[] = {
    {SecOnHitSound, &MT::HitSound},       {SecOnClickSound, &MT::ClickSound}, {SecOnOrderSound, &MT::OrderSound},
    {SecOnAttackSound, &MT::AttackSound}, {SecOnDeathSound, &MT::DeathSound}, {SecOnBornSound, &MT::BornSound},
    {SecOnTreeSound, &MT::TreeSound},     {SecOnGoldSound, &MT::GoldSound},
};

// Sections of a type and a few numbers.
struct ValueSection {
  int section;
  // How many numbers follow the type's name. ValueRecord reads them into a buffer of 16, so no
  // section may ask for more; SecWeaponCenter8 uses all of it.
  int count;
  // The message for a type that is not declared; the wording differs between sections.
  NdsMsg unknownType;
  // Runs after every number was read and the type was found, so it may use v[0] to v[count - 1]
  // and needs no checks of its own.
  void (*apply)(MT& t, const int32_t* v);
};
// The casts in these rows cut a number to the width of its field: a delay of 65544 is stored as 8.
// A function here must not read past the count given in its row.
constexpr ValueSection kValueSections[] = {
    {SecDelayTime, 1, NdsMsg::UndefinedMonster, [](MT& t, const int32_t* v) { t.DelayTime = static_cast<uint16_t>(v[0]); }},
    {SecWeaponCenter, 2, NdsMsg::UnknuwnMonsterId,
     [](MT& t, const int32_t* v) {
       t.WeaponCenterX = static_cast<int16_t>(v[0]);
       t.WeaponCenterY = static_cast<int16_t>(v[1]);
     }},
    {SecVisibility, 2, NdsMsg::UndefinedMonster,
     [](MT& t, const int32_t* v) {
       t.Vision = static_cast<uint8_t>(v[0]);
       t.SearchTries = static_cast<uint8_t>(v[1]);
     }},
    {SecLightPoints, 2, NdsMsg::UndefinedMonster,
     [](MT& t, const int32_t* v) {
       t.LightMode = static_cast<uint8_t>(v[0]);
       t.LightRange = static_cast<uint8_t>(v[1]);
     }},
    {SecDangerZone, 1, NdsMsg::UndefinedMonster, [](MT& t, const int32_t* v) { t.DangerZone = static_cast<uint8_t>(v[0]); }},
    {SecLifeShotLost, 1, NdsMsg::UndefinedMonster,
     [](MT& t, const int32_t* v) { t.LifeShotLost = static_cast<uint16_t>(v[0]); }},
    {SecUsefulForDefense, 2, NdsMsg::UndefinedMonster,
     [](MT& t, const int32_t* v) {
       t.Useful[0] = static_cast<uint16_t>(v[0]);
       t.Useful2[0] = static_cast<uint16_t>(v[1]);
     }},
    {SecUsefulForAttack, 2, NdsMsg::UndefinedMonster,
     [](MT& t, const int32_t* v) {
       t.Useful[1] = static_cast<uint16_t>(v[0]);
       t.Useful2[1] = static_cast<uint16_t>(v[1]);
     }},
    {SecUsefulForScience, 2, NdsMsg::UndefinedMonster,
     [](MT& t, const int32_t* v) {
       t.Useful[2] = static_cast<uint16_t>(v[0]);
       t.Useful2[2] = static_cast<uint16_t>(v[1]);
     }},
    {SecUsefulForNarxoz, 2, NdsMsg::UndefinedMonster,
     [](MT& t, const int32_t* v) {
       t.Useful[3] = static_cast<uint16_t>(v[0]);
       t.Useful2[3] = static_cast<uint16_t>(v[1]);
     }},
    {SecMaxAutoAmount, 1, NdsMsg::UndefinedMonster,
     [](MT& t, const int32_t* v) { t.MaxAutoAmount = static_cast<uint16_t>(v[0]); }},
    {SecMagActor, 2, NdsMsg::UndefinedMonster,
     [](MT& t, const int32_t* v) {
       t.MagActor = static_cast<uint16_t>(v[0]);
       t.MagActor2 = static_cast<uint16_t>(v[1]);
     }},
    {SecWeaponCenter8, 16, NdsMsg::UndefinedMonster,
     [](MT& t, const int32_t* v) {
       // The 16 numbers are eight x, y pairs: v[6] and v[7] become the x and y of element 3.
       for (int f = 0; f < 8; f++) {
         t.WeaponCenter8X[f] = static_cast<int8_t>(v[2 * f]);
         t.WeaponCenter8Y[f] = static_cast<int8_t>(v[2 * f + 1]);
       }
     }},
};

// The table a section's records go to, settled by one look-up per record
// instead of a pass over the three tables.
struct SectionRoute {
  // Own is the default, so a section that none of the three tables names falls through to the
  // switch in Record.
  enum Table : uint8_t { Own, Flag, Sound, Value } table = Own;
  uint8_t index = 0;
};
// Built at compile time and indexed by section number. A section number of 256 or more in one of
// the tables would stop the build, as constant evaluation does not allow the write outside the
// array.
constexpr std::array<SectionRoute, 256> kSectionRoutes = [] {
  std::array<SectionRoute, 256> routes{};
  // In reverse order of precedence: a section the flag table names goes
  // there first.
  for (size_t i = 0; i < std::size(kValueSections); i++)
    routes[kValueSections[i].section] = {SectionRoute::Value, static_cast<uint8_t>(i)};
  for (size_t i = 0; i < std::size(kSoundSections); i++)
    routes[kSoundSections[i].section] = {SectionRoute::Sound, static_cast<uint8_t>(i)};
  for (size_t i = 0; i < std::size(kFlagSections); i++)
    routes[kFlagSections[i].section] = {SectionRoute::Flag, static_cast<uint8_t>(i)};
  return routes;
}();

struct RoleName {
  const char* name;
  int role;
};
// The words of the functionality section and the RoleType index each one fills. The resource
// upgrade section has its own list below, so a word of one list is unknown in the other.
constexpr RoleName kFunctionRoles[] = {
    {"TOWN0", ROLE_TOWN0}, {"TOWN1", ROLE_TOWN1},       {"TOWN2", ROLE_TOWN2},       {"SUBMARINE", ROLE_SUBMARINE},
    {"PORT", ROLE_PORT},   {"REFINERY", ROLE_REFINERY}, {"FOUNDARY", ROLE_FOUNDARY}, {"TANKER", ROLE_TANKER},
    {"OILBASE", ROLE_OILBASE},
};
constexpr RoleName kResourceRoles[] = {
    {"TOWNHALL1", ROLE_TOWNHALL1}, {"TOWNHALL2", ROLE_TOWNHALL2}, {"LUMBERMILL", ROLE_LUMBERMILL}};

template <size_t N>
int FindRole(const RoleName (&table)[N], const char* word) {
  // The comparison is exact, case included. -1 means the word is not in the table, and Roles
  // reports it.
  for (const RoleName& r : table)
    if (std::strcmp(r.name, word) == 0) return r.role;
  return -1;
}

// The coefficients of "[AICOEFFICIENTS]": a nation's own, or shared.
enum class Coef { CashPush, Tax, LevelMin, LevelMax, Forward, Shared };
struct CoefKey {
  const char* key;
  Coef coef;
  // Where a shared coefficient is stored, null for a nation's own. ResetSharedCoefficients clears
  // whatever is not null here, so a new shared row is reset without further work.
  int32_t* shared;
};
const CoefKey kCoefKeys[] = {
    {"CASH_PUSH_PROBABILITY", Coef::CashPush, nullptr},
    {"TAX_PERCENT", Coef::Tax, nullptr},
    {"AI_LEVEL_MIN", Coef::LevelMin, nullptr},
    {"AI_LEVEL_MAX", Coef::LevelMax, nullptr},
    {"AI_FORWARD_MULTIPLY", Coef::Forward, nullptr},
    {"DEFENCE_HANDLE_ATTACK_PROBABILITY", Coef::Shared, &DEFENCE_HANDLE_ATTACK_PROBABILITY},
    {"DEFENCE_RECALL_PROBABILITY", Coef::Shared, &DEFENCE_RECALL_PROBABILITY},
    {"DEFENCE_DIVISION_PROBABILITY", Coef::Shared, &DEFENCE_DIVISION_PROBABILITY},
    {"HELP_REQUEST_ANSWER_PROBABILITY", Coef::Shared, &HELP_REQUEST_ANSWER_PROBABILITY},
    {"HELP_REQUEST_RADIUS", Coef::Shared, &HELP_REQUEST_RADIUS},
    {"CROWD_MIN_MEMBERS", Coef::Shared, &CROWD_MIN_MEMBERS},
    {"HANDLE_CROWD_PROBABILITY", Coef::Shared, &HANDLE_CROWD_PROBABILITY},
    {"CROWD_MOVEMENT_C1", Coef::Shared, &CROWD_MOVEMENT_C1},
    {"CROWD_MOVEMENT_C2", Coef::Shared, &CROWD_MOVEMENT_C2},
    {"CROWD_MOVEMENT_C3", Coef::Shared, &CROWD_MOVEMENT_C3},
};

// The nation's tables that only the description file fills: emptied before
// every load so that nothing of an earlier file or game remains.
void ResetNationTables(Nation& n) {
  for (int i = 0; i < 4; i++) n.BranchPercent[i] = 0;
  // Records an earlier load left (the nation was not emptied) go first:
  // those below the count, then any past it.
  auto release = [](auto* const table, int from, int to) {
    // Each pointer is nulled once its record is deleted, so releasing the same range again does no
    // harm.
    for (int i = from; i < to; i++) {
      delete table[i];
      table[i] = nullptr;
    }
  };
  // The counts serve as loop bounds and as offsets into the tables, so they are first held within
  // the tables' sizes.
  const int upgrades = std::clamp(n.UpgradeCount, 0, MaxUpgrades);
  const int abs = std::clamp<int>(n.NAbsNeed, 0, MaxAbsNeed), icons = std::clamp<int>(n.NIcons, 0, MaxIcons);
  release(n.UpgradeList, 0, upgrades);
  // The slots past the count are walked only when one of them holds something; a table whose tail
  // is all null pointers is left after one look over its bytes.
  if (!AllZeroBytes(n.UpgradeList + upgrades, sizeof(Upgrade*) * (MaxUpgrades - upgrades)))
    release(n.UpgradeList, upgrades, MaxUpgrades);
  n.UpgradeCount = 0;
  n.TaxPercent = n.CashPushProbability = 0;
  n.AiLevel = n.AiLevelMin = n.AiLevelMax = n.AiForwardMultiply = 0;
  n.AlarmSound = n.VictorySound = n.ConstructSound = n.BuildingDieSound = n.UnitDieSound = NoNationSound;
  n.AlarmTimer = 0;
  n.WeaponCooldown = 0;
  for (NationMenu* m : {&n.LandMenu, &n.AirMenu, &n.WaterMenu, &n.CommonMenu}) *m = NationMenu{};
  n.NAbsNeed = 0;
  // An entry of zero bytes is an empty one already.
  const bool restEmpty = AllZeroBytes(n.AbsNeed + abs, sizeof(AbsNeedEntry) * (MaxAbsNeed - abs));
  // With an empty tail only the entries below the old count need resetting, otherwise the whole
  // table does.
  for (int i = 0; i < (restEmpty ? abs : MaxAbsNeed); i++) n.AbsNeed[i] = AbsNeedEntry{};
  release(n.Icons, 0, icons);
  if (!AllZeroBytes(n.Icons + icons, sizeof(IconDef*) * (MaxIcons - icons))) release(n.Icons, icons, MaxIcons);
  n.NIcons = 0;
  // Index 0 is a real type, so a role that no line fills needs the separate mark NoRoleType.
  for (uint16_t& r : n.RoleType) r = NoRoleType;
  for (uint16_t& c : n.MagicCost) c = 0;
  for (MagicEntry& e : n.MagicControl) e = MagicEntry{};
  n.NAccess = 0;
  for (int i = 0; i < MaxAccessRules; i++) {
    n.AccessCount[i] = 0;
    n.AccessList[i].clear();
  }
}

// Works on a copy, as the underscores are replaced in place and the caller's word must stay as
// read. strncpy writes no terminator when the word fills the buffer, hence the explicit one.
void DisplayName(std::string& out, const char* word) {
  char text[WordSize];
  std::strncpy(text, word, WordSize - 1);
  text[WordSize - 1] = 0;
  UnderscoresToSpaces(text);
  out = text;
}

// "/x123": the number after the action's letter; false when there is none.
bool ActionNumber(const char* action, int32_t& value) {
  // The caller has already matched the slash and the letter, so this position exists, if only as
  // the terminator. "/n12" gives 12, and "/n" alone gives false. Reading stops at the first
  // character that is not a digit.
  const char* p = action + 2;
  if (*p < '0' || *p > '9') return false;
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    v = v * 10 + (*p - '0');
    // Once past 0xFFFF the value sticks at 0x10000: one more digit makes it larger and it is set
    // back again, so no length of digits can overflow it.
    if (v > 0xFFFF) v = 0x10000;  // past every table; refused below
  }
  value = static_cast<int32_t>(v);
  return true;
}

// The state of one load. The identifiers live only as long as this object; what stays in the
// nation are indexes, which is why each name list must grow in step with its table.
class NationLoader {
 public:
  explicit NationLoader(Nation& nation) : n_(nation) {}

  void Load(const char* path, uint8_t mask, uint8_t number);

 private:
  // Field reading: a failure is reported by the reader; the record is then
  // dropped and its line ended.
  bool W(Word& w) { return r_.Word(w); }
  bool N(int32_t& v) { return r_.Number(v); }
  // Stops at the first field that is not a number. The array may then be partly filled, so callers
  // drop the record without using it.
  bool Ns(int32_t* v, int count) {
    for (int i = 0; i < count; i++)
      if (!N(v[i])) return false;
    return true;
  }
  // Handlers call this after a good read too, so that surplus words on the line are not taken for
  // a new record. Most do it before their checks, which lets them return from any check without
  // further care.
  void Drop() { r_.EndRecord(); }
  void Report(NdsMsg id, const char* word = nullptr) { r_.Report(id, word); }
  void ReportValue(int32_t v) { Report(NdsMsg::ValueOutOfRange, std::to_string(v).c_str()); }
  // Room for one more declared type: within the identifier table (which
  // is smaller than the type table) and, for a "[MEMBERS]" line, the
  // collection's records.
  bool TypeRoom(bool child) {
    // A type's place in the identifier list is also its index in Mon, so every identifier that
    // fits the first must fit the second.
    static_assert(MaxDeclaredTypes <= MaxTypes);
    const int t = static_cast<int>(types_.size());
    if (t >= MaxDeclaredTypes) return false;
    // A child brings its own record. A member line takes over one that the collection made, so the
    // record has to be there.
    return child || (t < n_.NMon && n_.Mon[t] != nullptr);
  }

  // Lookups against the declarations so far; -1 when unknown.
  // Every record looks its identifiers up: by a hashed index of each table
  // (the first declaration of a name, as FindName answers) rather than a
  // pass over the table.
  int TypeIndex(const char* w) const {
    // A known name is not enough: the record must exist as well, so callers may pass the result to
    // Type without a null check.
    int i = typeAt_.Find(types_, w);
    return (i >= 0 && i < n_.NMon && n_.Mon[i]) ? i : -1;
  }
  // The result is also the index into UpgradeList, because UpgradeRecord adds the name and the
  // record together.
  int UpgradeIndex(const char* w) const { return upgradeAt_.Find(upgrades_, w); }
  int IconIndex(const char* w) const { return iconAt_.Find(icons_, w); }
  // The weapon and sound lists stay as loaded while a file is read: each is
  // indexed at its first look-up.
  int WeaponIndex(const char* w) {
    if (!weaponsIndexed_) weaponAt_.Build(WeaponNames, NWeapons);
    weaponsIndexed_ = true;
    return weaponAt_.Find(WeaponNames, w);
  }
  int SoundIndex(const char* w) {
    if (!soundsIndexed_) soundAt_.Build(SoundNames, NSoundIds);
    soundsIndexed_ = true;
    return soundAt_.Find(SoundNames, w);
  }
  // Adds a name to its list and to the index in one step. A name pushed without the index would
  // take up a position that look-ups do not know of.
  static void Declare(std::vector<std::string>& table, NameIndex& at, const char* id) {
    table.push_back(id);
    at.Added(table);
  }
  // Does no checking: the index must come from TypeIndex, from a successful TypeRoom, or from a
  // loop over the declared types.
  MT& Type(int i) { return *n_.Mon[i]; }

  // Reads the n words of a list. Each is looked up with find; an unknown one
  // is reported with the message and dropped; of the known ones at most
  // bound are kept. False when the file ends inside the list.
  template <class Find, class T>
  bool ReadList(int32_t n, int bound, NdsMsg unknown, Find find, std::vector<T>& out) {
    out.clear();
    // An overlong list is reported once, yet all its words are still read, so the reader ends up
    // behind it. With a bound of 12 and 15 words, two of them unknown, 13 are known and the first
    // 12 of those are kept. A count of 0 or less reads nothing and gives an empty list.
    if (n > bound) ReportValue(n);
    // Room for the entries at once, rather than grown entry by entry.
    if (n > 0) out.reserve(static_cast<size_t>(std::min(n, static_cast<int32_t>(bound))));
    for (int32_t i = 0; i < n; i++) {
      Word w;
      if (!W(w)) return false;
      int index = find(w);
      if (index < 0) {
        Report(unknown, w);
        continue;
      }
      if (static_cast<int>(out.size()) < bound) out.push_back(static_cast<T>(index));
    }
    return true;
  }
  // The n words of a list whose owner is unknown: read and dropped.
  bool SkipWords(int32_t n) {
    // The words must be consumed even though nobody wants them; left unread, they would be taken
    // for the records that follow.
    for (int32_t i = 0; i < n; i++) {
      Word w;
      if (!W(w)) return false;
    }
    return true;
  }
  template <class Find, class T>
  bool ReadOwnedList(bool ownerKnown, int32_t n, int bound, NdsMsg unknown, Find find, std::vector<T>& out) {
    // Handlers report an unknown owner before calling this, so the skipped words cause no messages
    // of their own.
    if (!ownerKnown) return SkipWords(n);
    return ReadList(n, bound, unknown, find, out);
  }

  void Record(const char* first);
  void Members(const char* id);
  void ChildMonster(const char* id);
  void ValueRecord(const ValueSection& s, const char* type);
  void FlagRecord(const FlagSection& s, const char* type);
  void SoundRecord(const SoundSection& s, const char* type);
  void Buildings(const char* type);
  void MoreRes(const char* type);
  void WeaponRecord(const char* type);
  void MoreWeapon(const char* type);
  void Produce(const char* type);
  void UfoTransform(const char* type);
  void UnitLock(const char* type);
  void ResourceAbsorbers(const char* type);
  void UpgradeRecord(const char* id);
  void UpgradeStart(const char* id);
  void UpgradeLinks(const char* id, bool links);
  void IconRecord();
  void UnitsInterface(const char* type);
  void CommonMenu(const char* group);
  void Roles(const char* role, bool functionality);
  void Statuses(uint8_t& flags, const char* s1, const char* s2);
  void MagicRequest(const char* icon);
  void MagicControl();
  void AccessControl(const char* target);
  void AbsolutelyNeed(const char* id);
  void BranchPercent();
  void AiCoefficient(const char* key);
  void SoundEffect(const char* function);
  uint16_t SoundId(const char* name);
  uint8_t CheckedKind(int32_t d);
  void CheckIconLists();
  void ListUpgradesByOwner();

  Nation& n_;
  DescReader r_;
  // Positions in these lists equal the indexes in Mon, UpgradeList and Icons. Removing or
  // reordering an entry in one but not the other would make every later reference point to the
  // wrong record.
  std::vector<std::string> types_, upgrades_, icons_;
  NameIndex typeAt_, upgradeAt_, iconAt_;
  NameIndex weaponAt_, soundAt_;
  bool weaponsIndexed_ = false, soundsIndexed_ = false;
  // Grows with icons_, so iconLines_[i] belongs to Icons[i].
  std::vector<int> iconLines_;  // the line of each icon, for the checks at the end
};

void NationLoader::Load(const char* path, uint8_t mask, uint8_t number) {
  // Only a bare name that fits the saved FileName is opened: a save file
  // hands its stored name back here. Nothing of the nation changes until
  // the file has shown its header, so a refused name, a missing file or one
  // of comments only leaves what loaded before, its name included.
  if (!n_.FileNameAllowed(path)) return;
  if (!r_.Open(path)) return NdsReport(NdsMsg::CouldNotOpen, path, 0, nullptr);
  Word base;
  if (!r_.ReadHeader(base)) {
    Report(NdsMsg::NoInformation);
    r_.Close();
    return;
  }
  // The old tables go only now that the header has been read, and before the collection and the
  // records begin to fill the nation.
  ResetNationTables(n_);
  n_.SetFileName(path);
  n_.WeaponCooldown = 0;
  // Has to run before the first record: a member line takes over a record of this collection and
  // is refused when there is none. The header's word names the collection.
  n_.LoadAnimations(base, mask, number);
  n_.NatNum = number;
  n_.UpgradeCount = 0;

  Word word;
  for (;;) {
    DescItem item = r_.Next(word);
    if (item == DescItem::End) break;
    // The reader keeps track of the current section itself, so a heading needs no handling beyond
    // the message for the one section that does not belong in this file.
    if (item == DescItem::Section) {
      if (r_.Section() == SecReference) Report(NdsMsg::UnexpectedReference, "[REFERENCE]");
      continue;
    }
    Record(word);
  }
  r_.Close();

  // These steps wait for the end of the file: a submenu may name an icon declared further down,
  // and the plan and the owners' lists need every type and upgrade.
  CheckIconLists();
  LoadAiPlan("Default.ai", n_, types_, typeAt_, upgrades_, upgradeAt_);
  ListUpgradesByOwner();
}

void NationLoader::Record(const char* first) {
  // The section number is checked before it is used as an index; one outside the route table gets
  // the default route and ends at the switch below.
  const int s = r_.Section();
  const SectionRoute route = s >= 0 && s < static_cast<int>(kSectionRoutes.size()) ? kSectionRoutes[s] : SectionRoute{};
  switch (route.table) {
    case SectionRoute::Flag: return FlagRecord(kFlagSections[route.index], first);
    case SectionRoute::Sound: return SoundRecord(kSoundSections[route.index], first);
    case SectionRoute::Value: return ValueRecord(kValueSections[route.index], first);
    case SectionRoute::Own: break;
  }
  switch (s) {
    case SecMembers: return Members(first);
    case SecChildMonster: return ChildMonster(first);
    case SecBuildings: return Buildings(first);
    case SecMoreRes: return MoreRes(first);
    case SecWeapon: return WeaponRecord(first);
    case SecMoreWeapon: return MoreWeapon(first);
    case SecProduce: return Produce(first);
    case SecUfoTransform: return UfoTransform(first);
    case SecUnitLock: return UnitLock(first);
    case SecResourceAbsorbers: return ResourceAbsorbers(first);
    case SecUpgrade: return UpgradeRecord(first);
    case SecUpgradeStart: return UpgradeStart(first);
    case SecUpgradeLinks: return UpgradeLinks(first, true);
    case SecAutoPerformUpgrade: return UpgradeLinks(first, false);
    case SecIcons: return IconRecord();
    case SecUnitsInterface: return UnitsInterface(first);
    case SecCommonMenu: return CommonMenu(first);
    case SecFunctionality: return Roles(first, true);
    case SecResourceUpgrade: return Roles(first, false);
    case SecMagicRequest: return MagicRequest(first);
    case SecMagicControl: return MagicControl();
    case SecAccessControl: return AccessControl(first);
    case SecAbsolutelyNeed: return AbsolutelyNeed(first);
    case SecBranchPercent: return BranchPercent();
    case SecAiCoefficients: return AiCoefficient(first);
    case SecSoundEffects: return SoundEffect(first);
    default: break;
  }
  // The weapon file's sections have no records here: their lines are
  // skipped up to the next keyword.
  Drop();
}

// ---- Declaring types ----

uint8_t NationLoader::CheckedKind(int32_t d) {
  // A bad kind does not cost the type its place: 12 is reported and stored as 9, and so is -1.
  // Refusing the line instead would leave every later use of the name undefined.
  if (d >= 0 && d <= MaxKind) return static_cast<uint8_t>(d);
  ReportValue(d);
  return MaxKind;
}

void NationLoader::Members(const char* id) {
  Word name;
  int32_t d[12];
  // All fields are read before anything is stored, so a broken line leaves the collection's record
  // and the identifier list untouched.
  if (!W(name) || !Ns(d, 12)) return Drop();
  Drop();
  // The type takes the collection's next record; past the collection (or
  // the identifier table) the line is refused.
  if (!TypeRoom(false)) return Report(NdsMsg::TooManyMembers);
  // The next free index: the first member line takes record 0, the second record 1, and so on, so
  // the lines must follow the order of the collection.
  const int t = static_cast<int>(types_.size());
  MT& m = Type(t);
  // Discards the costs the collection record carried in slots 1 to 3. MoreRes later looks for
  // slots marked NoCost, so an unused one must hold that mark and not 0.
  for (int s = 1; s < 4; s++) {
    m.CostKind[s] = MT::NoCost;
    m.CostAmount[s] = 0;
  }
  // The defaults come before the line's own values, as they also set the magic, the vision and
  // both light fields, which the following lines overwrite.
  SetTypeDefaults(m);
  // The defaults keep these two bits. Only a later buildings record may give them, so a record
  // fresh from the collection must not bring them along.
  m.UnitFlags &= static_cast<uint8_t>(~(MT::UF_TOWN | MT::UF_FARM));
  DisplayName(m.Name, name);
  m.Kind = CheckedKind(d[0]);
  m.LightRange = static_cast<uint8_t>(d[1]);
  // The mode follows from the range: a range of 1 or 2 gives mode 1, a range of 3 gives mode 2.
  m.LightMode = d[1] > 2 ? 2 : 1;
  m.Life = static_cast<uint16_t>(d[2]);
  m.MaxMagic = static_cast<uint16_t>(d[3]);
  m.BuildTime = static_cast<uint8_t>(d[4]);
  m.Price = d[5];
  m.CostKind[0] = 1;
  m.CostAmount[0] = static_cast<uint16_t>(d[5]);
  // A zero amount leaves the slot empty for MoreRes. With d[6] = 0 and d[7] = 50, slot 1 stays
  // free and slot 2 holds 50 of kind 3.
  if (d[6] != 0) {
    m.CostKind[1] = 2;
    m.CostAmount[1] = static_cast<uint16_t>(d[6]);
  }
  if (d[7] != 0) {
    m.CostKind[2] = 3;
    m.CostAmount[2] = static_cast<uint16_t>(d[7]);
  }
  // One number gives both the range and the vision; the vision keeps the low 8 bits. A later
  // SecVisibility record can replace the vision alone.
  m.Range = static_cast<uint16_t>(d[8]);
  m.Vision = static_cast<uint8_t>(d[8]);
  m.Armour = static_cast<uint16_t>(d[9]);
  m.BasicDamage = static_cast<uint16_t>(d[10]);
  m.PiercingDamage = static_cast<uint16_t>(d[11]);
  // Declared last, so the identifier becomes known together with a complete record, and refused
  // lines use up no index.
  Declare(types_, typeAt_, id);
}

// Makes a type from an earlier one. What the line does not give and the defaults do not set, such
// as the size, the animations and the build time, comes from the parent as it stands at this
// point; later lines about the parent do not reach the child.
void NationLoader::ChildMonster(const char* id) {
  Word parent, name;
  int32_t d[7];
  if (!W(parent) || !W(name) || !Ns(d, 7)) return Drop();
  Drop();
  // The parent first: an unknown one leaves everything as it was.
  const int p = TypeIndex(parent);
  if (p < 0) return Report(NdsMsg::UnknownParentMonster, parent);
  if (!TypeRoom(true)) return Report(NdsMsg::TooManyMembers);
  const int t = static_cast<int>(types_.size());

  // A copy of the parent as it stands; its own lists are not shared.
  MT* child = new MT(Type(p));
  // The copy duplicated the parent's lists. NButtons is zeroed by SetTypeDefaults below, while
  // NUpgrades is not among the defaults and has to be cleared by hand.
  child->Buttons.clear();
  child->NUpgrades = 0;
  child->Upgrades.clear();
  MT& m = *child;
  for (int s = 1; s < 4; s++) {
    m.CostKind[s] = MT::NoCost;
    m.CostAmount[s] = 0;
  }
  // Takes away the flags, sounds, extra weapons and spell slots copied from the parent, so a child
  // needs its own records for them. The main weapon belongs to the collection block and is
  // inherited.
  SetTypeDefaults(m);
  DisplayName(m.Name, name);
  m.Price = d[1];
  m.Kind = CheckedKind(d[0]);
  m.UnitFlags &= static_cast<uint8_t>(~(MT::UF_TOWN | MT::UF_FARM));
  m.CostKind[0] = 1;
  m.CostAmount[0] = static_cast<uint16_t>(d[1]);
  m.MoveFlags &= static_cast<uint8_t>(~MT::MF_ONWATER);
  m.Life = static_cast<uint16_t>(d[2]);
  m.PiercingDamage = static_cast<uint16_t>(d[3]);
  m.BasicDamage = static_cast<uint16_t>(d[4]);
  m.Range = static_cast<uint16_t>(d[5]);
  m.Armour = static_cast<uint16_t>(d[6]);
  // The parent's index is below t, so this cannot delete the record just copied. Deleting a null
  // slot does nothing.
  delete n_.Mon[t];  // the collection's record at this index, if any
  n_.Mon[t] = child;
  Declare(types_, typeAt_, id);
  // The type count becomes the declared count: collection records past it
  // that no line declared are no type of the nation any more.
  const int old = n_.NMon;
  // With 40 collection records and 30 member lines, the first child takes index 30, the count
  // becomes 31 and records 31 to 39 are deleted. A member line after a child finds no record left
  // and is refused, so all member lines must come first.
  n_.NMon = static_cast<int32_t>(types_.size());
  for (int k = n_.NMon; k < old && k < MaxTypes; k++) {
    delete n_.Mon[k];
    n_.Mon[k] = nullptr;
  }
}

// ---- Values, flags and sounds of a type ----

void NationLoader::ValueRecord(const ValueSection& s, const char* type) {
  int32_t v[16];
  // Stops before the type is looked up, so a short line gives the reader's message and changes
  // nothing.
  if (!Ns(v, s.count)) return Drop();
  Drop();
  const int t = TypeIndex(type);
  if (t < 0) return Report(s.unknownType, type);
  s.apply(Type(t), v);
}

void NationLoader::FlagRecord(const FlagSection& s, const char* type) {
  // The type's name is the whole record; there are no further fields to read.
  Drop();
  const int t = TypeIndex(type);
  if (t < 0) return Report(NdsMsg::UndefinedMonster, type);
  Type(t).*s.field |= s.bit;
}

// An unknown name gives NoSound and the caller stores it, so a misspelt sound replaces the earlier
// value instead of leaving it.
uint16_t NationLoader::SoundId(const char* name) {
  int id = SoundIndex(name);
  if (id >= 0) return static_cast<uint16_t>(id);
  Report(NdsMsg::UnknownSoundId, name);
  return MT::NoSound;
}

void NationLoader::SoundRecord(const SoundSection& s, const char* type) {
  Word sound;
  if (!W(sound)) return Drop();
  Drop();
  const int t = TypeIndex(type);
  if (t < 0) return Report(NdsMsg::UndefinedMonster, type);
  Type(t).*s.field = SoundId(sound);
}

void NationLoader::Buildings(const char* type) {
  Drop();
  const int t = TypeIndex(type);
  if (t < 0) return Report(NdsMsg::UndefinedIdentifierAt, type);
  MT& m = Type(t);
  // Marks the type as a building and takes back the loop bit that the defaults gave it. A child
  // copied from a building gets the loop bit again, so it needs a line of its own here.
  m.KindFlags |= MT::KF_BUILDING;
  m.BuildFlags &= static_cast<uint8_t>(~MT::BF_LOOP);
  // Compares the identifier from the file, not the display name: the types declared as exactly
  // TOWN and FARM get these bits.
  if (std::strcmp(type, "TOWN") == 0) m.UnitFlags |= MT::UF_TOWN;
  if (std::strcmp(type, "FARM") == 0) m.UnitFlags |= MT::UF_FARM;
}

void NationLoader::MoreRes(const char* type) {
  int32_t kind, amount;
  if (!N(kind) || !N(amount)) return Drop();
  Drop();
  const int t = TypeIndex(type);
  if (t < 0) return Report(NdsMsg::UndefinedIdentifierAt, type);
  // Resource kinds index tables of eight, kind 0 unused.
  if (kind < 1 || kind >= ResourceKindCount) return ReportValue(kind);
  MT& m = Type(t);
  // Slot 0 holds the price, so the search starts at 1 and takes the first empty slot. A type whose
  // member line filled slot 1 gets its next cost in slot 2. The same kind given twice takes two
  // slots, as amounts are not merged.
  for (int s = 1; s < 4; s++) {
    if (m.CostKind[s] != MT::NoCost) continue;
    m.CostKind[s] = static_cast<uint8_t>(kind);
    m.CostAmount[s] = static_cast<uint16_t>(amount);
    return;
  }
  Report(NdsMsg::TooManyEntries, type);
}

void NationLoader::WeaponRecord(const char* type) {
  int32_t speed, reload;
  Word letters, weapon;
  if (!N(speed) || !N(reload) || !W(letters) || !W(weapon)) return Drop();
  Drop();
  const int t = TypeIndex(type);
  const int w = WeaponIndex(weapon);
  // Both names are checked before giving up, so a line with two mistakes shows both in one load.
  if (t < 0) Report(NdsMsg::IdentifierNotFound, type);
  if (w < 0) Report(NdsMsg::IdentifierNotFound, weapon);
  if (t < 0 || w < 0) return;
  MT& m = Type(t);
  m.ShotSpeed = static_cast<uint8_t>(speed);
  m.ShotReload = static_cast<uint8_t>(reload);
  // The letters are spread over two flag bytes: "SA" sets MF_LETTER_S and FF_LETTER_A. Unknown
  // letters are passed over, and a second weapon line adds its letters to those already set.
  for (const char* c = letters; *c; c++) {
    switch (*c) {
      case 'S': m.MoveFlags |= MT::MF_LETTER_S; break;
      case 'U': m.MoveFlags |= MT::MF_LETTER_U; break;
      case 'W': m.MoveFlags |= MT::MF_LETTER_W; break;
      case 'A': m.FireFlags |= MT::FF_LETTER_A; break;
      case 'P': m.FireFlags |= MT::FF_LETTER_P; break;
      case 'T': m.FireFlags |= MT::FF_LETTER_T; break;
      case 'F': m.FireFlags |= MT::FF_LETTER_F; break;
      default: break;
    }
  }
  m.MainWeapon = static_cast<int16_t>(w);
}

void NationLoader::MoreWeapon(const char* type) {
  int32_t n;
  // Reads through the file directly and not through N, so that a bad count gives this section's
  // own message.
  if (!r_.File().ReadNumber(n)) {
    Report(NdsMsg::InvalidMoreWeaponCount);
    return Drop();
  }
  const int t = TypeIndex(type);
  if (t < 0) Report(NdsMsg::IdentifierNotFound, type);
  std::vector<int16_t> weapons;
  // Weapons are looked up in the loaded weapon list, so the weapon file has to be loaded before a
  // nation.
  auto find = [this](const char* w) { return WeaponIndex(w); };
  bool ok = ReadOwnedList(t >= 0, n, MaxMoreWeapons, NdsMsg::IdentifierNotFound, find, weapons);
  Drop();
  if (!ok || t < 0) return;
  MT& m = Type(t);
  m.NMoreWeapons = static_cast<uint16_t>(weapons.size());
  // Every slot is rewritten, so a shorter second list leaves no weapon of the first behind.
  for (int i = 0; i < MaxMoreWeapons; i++)
    m.MoreWeapons[i] = i < static_cast<int>(weapons.size()) ? weapons[i] : MT::NoWeapon;
}

void NationLoader::Produce(const char* type) {
  int32_t n;
  if (!N(n)) return Drop();
  // The products follow the end of this line.
  Drop();
  const int t = TypeIndex(type);
  if (t < 0) Report(NdsMsg::UndefinedIdentifierAt, type);
  std::vector<uint16_t> list;
  auto find = [this](const char* w) { return TypeIndex(w); };
  bool ok = ReadOwnedList(t >= 0, n, MaxListEntries, NdsMsg::UndefinedIdentifierAt, find, list);
  // The list has its own line, which needs ending too. With a count of 0 there is no such line,
  // and a second call would work on the record that follows.
  if (n > 0) Drop();
  if (!ok || t < 0) return;
  // The size is taken before the list is moved away. A later line for the same type replaces its
  // products and does not add to them.
  n_.ProduceCount[t] = static_cast<uint16_t>(list.size());
  n_.ProduceList[t] = std::move(list);
}

void NationLoader::UfoTransform(const char* type) {
  Word target;
  if (!W(target)) return Drop();
  Drop();
  const int t = TypeIndex(type), u = TypeIndex(target);
  if (t < 0) Report(NdsMsg::UndefinedMonster, type);
  if (u < 0) Report(NdsMsg::UndefinedMonster, target);
  if (t < 0 || u < 0) return;
  // The flag and the target are set together, as UfoType has a meaning only while the flag is set.
  Type(t).SpecialFlags |= MT::SF_UFOTRANSFORM;
  Type(t).UfoType = static_cast<uint16_t>(u);
}

void NationLoader::UnitLock(const char* type) {
  Word other;
  int32_t limit;
  if (!W(other) || !N(limit)) return Drop();
  Drop();
  const int t = TypeIndex(type), o = TypeIndex(other);
  if (t < 0) Report(NdsMsg::UndefinedMonster, type);
  if (o < 0) Report(NdsMsg::UndefinedMonster, other);
  if (t < 0 || o < 0) return;
  // The limit applies to a number of units, and only the types below MaxCensusTypes are counted.
  if (o >= MaxCensusTypes) return ReportValue(o);
  Type(t).UnitLockType = static_cast<uint16_t>(o);
  Type(t).UnitLockLimit = static_cast<uint8_t>(limit);
}

void NationLoader::ResourceAbsorbers(const char* type) {
  Word what;
  if (!W(what)) return Drop();
  Drop();
  const int t = TypeIndex(type);
  if (t < 0) return Report(NdsMsg::UnknownMonsterId, type);
  // Each line adds what it names, so a type may take both. Any other word changes nothing and
  // gives no message.
  if (std::strcmp(what, "GOLD") == 0) Type(t).FireFlags |= MT::FF_TAKES_GOLD;
  if (std::strcmp(what, "WOOD") == 0) Type(t).FireFlags |= MT::FF_TAKES_WOOD;
}

// ---- Upgrades ----

void NationLoader::UpgradeRecord(const char* id) {
  Word owner, name, type;
  // a and b start at 0 because a conversion gives neither, yet both are stored for it. Of the six
  // numbers, the last two are read just to reach the kind behind them.
  int32_t d[6], kind, a = 0, b = 0;
  if (!W(owner) || !Ns(d, 6) || !N(kind) || !W(name)) return Drop();
  type[0] = 0;
  bool read = true;
  // The kind decides which fields follow the name: two numbers for a resource, a type and two
  // numbers for an improvement, a type for a conversion, one number for a spell. They must be read
  // exactly, or the next record starts in the wrong place.
  switch (kind) {
    case Upgrade::KindResource: read = N(a) && N(b); break;
    case Upgrade::KindImprove: read = W(type) && N(a) && N(b); break;
    case Upgrade::KindConvert: read = W(type); break;
    case Upgrade::KindSpell: read = N(a); break;
    default: break;
  }
  if (!read) return Drop();
  // The words after the type data begin the next record; after a kind
  // whose data is not known the rest of the line cannot be read.
  const bool knownKind = kind >= Upgrade::KindResource && kind <= Upgrade::KindSpell;
  if (!knownKind) Drop();
  // The identifier and the record go in together, so that the identifier
  // table and the upgrade list keep the same indexes.
  if (!n_.HasRoom(NationTable::Upgrades)) return;
  // Looked up before the name is declared, or it would find itself. A duplicate is still stored;
  // later references go to the first record of that name.
  if (UpgradeIndex(id) >= 0) Report(NdsMsg::DuplicateIdentifier, id);
  Declare(upgrades_, upgradeAt_, id);

  Upgrade* u = new Upgrade();
  // Cleared by any bad field below. The checks go on after the first one fails, so one load shows
  // all the mistakes of a record.
  bool effective = true;
  switch (kind) {
    case Upgrade::KindResource:
      if (a < 1 || a >= ResourceKindCount) {
        ReportValue(a);
        effective = false;
      }
      u->ResKind = static_cast<uint8_t>(a);
      u->Amount = static_cast<uint8_t>(b);
      break;
    case Upgrade::KindImprove:
    case Upgrade::KindConvert: {
      const int t = TypeIndex(type);
      if (t < 0) {
        Report(NdsMsg::UnknownIdentifier, type);
        effective = false;
      }
      // The 0 for an unknown type is a mere filler: the record becomes KindNone further down, so
      // it does not act on type 0.
      u->TargetType = static_cast<uint16_t>(t < 0 ? 0 : t);
      u->SubKind = static_cast<uint8_t>(a);
      u->Amount = static_cast<uint8_t>(b);
      break;
    }
    case Upgrade::KindSpell:
      if (a < 0 || a >= MaxMagicControl) {
        ReportValue(a);
        effective = false;
      }
      u->MagicEntry = static_cast<uint16_t>(a);
      break;
    default:
      Report(NdsMsg::UnknuwnUpgradeType);
      effective = false;
      break;
  }
  const int o = TypeIndex(owner);
  if (o < 0) {
    Report(NdsMsg::UndeclaredIdentifier, owner);
    effective = false;
  }
  u->IconSet = static_cast<uint16_t>(d[0]);
  u->IconSprite = static_cast<uint16_t>(d[1]);
  u->Time = static_cast<uint16_t>(d[2]);
  u->Cost = static_cast<uint16_t>(d[3]);
  u->Progress = 0;
  u->NLinks = 0;
  u->NAuto = 0;
  DisplayName(u->Name, name);
  if (effective) {
    // A conversion is the one kind that may be researched again; the others get OnceOnly.
    u->Kind = static_cast<uint8_t>(kind);
    u->Owner = static_cast<uint16_t>(o);
    u->Flags = kind == Upgrade::KindConvert ? 0 : Upgrade::OnceOnly;
  } else {
    // Kept so that the identifiers and the list keep the same indexes; it
    // does nothing and no type researches it.
    u->Kind = Upgrade::KindNone;
    u->Owner = Upgrade::NoOwner;
    u->Flags = 0;
  }
  // The count now equals the number of declared identifiers, which is what makes UpgradeIndex
  // usable as an index here.
  n_.UpgradeList[n_.UpgradeCount++] = u;
}

void NationLoader::UpgradeStart(const char* id) {
  Drop();
  const int u = UpgradeIndex(id);
  if (u < 0) return Report(NdsMsg::UndefinedUpgradeName, id);
  // The record must come before this line: UpgradeRecord assigns the flags, and this adds a bit to
  // them.
  n_.UpgradeList[u]->Flags |= Upgrade::Enabled;
}

void NationLoader::UpgradeLinks(const char* id, bool links) {
  int32_t n;
  if (!N(n)) return Drop();
  const int u = UpgradeIndex(id);
  if (u < 0) Report(NdsMsg::UndefinedUpgradeName, id);
  std::vector<uint32_t> list;
  // Finds the upgrades declared so far, so a link can point to an earlier upgrade or to the
  // upgrade itself, but not to a later one.
  auto find = [this](const char* w) { return UpgradeIndex(w); };
  bool ok = ReadOwnedList(u >= 0, n, MaxUpgradeList, NdsMsg::UndefinedIdentifier, find, list);
  Drop();
  if (!ok || u < 0) return;
  Upgrade& up = *n_.UpgradeList[u];
  // The two sections have the same form and differ in the list they fill. The bound of 255 keeps
  // the size within the byte that holds the count.
  if (links) {
    up.NLinks = static_cast<uint8_t>(list.size());
    up.Links = std::move(list);
  } else {
    up.NAuto = static_cast<uint8_t>(list.size());
    up.AutoList = std::move(list);
  }
}

// ---- Icons and menus ----

void NationLoader::IconRecord() {
  Word id, action, hint;
  int32_t set, sprite, n, magic = 0;
  std::vector<uint16_t> list;
  if (!W(id) || !N(set) || !N(sprite) || !N(n)) return Drop();
  // A list of numbers follows only for a count above 1. For 0 or 1 the count itself is stored and
  // the list stays empty.
  if (n > 1) {
    if (n > MaxListEntries) ReportValue(n);
    list.reserve(static_cast<size_t>(std::min(n, static_cast<int32_t>(MaxListEntries))));
    for (int32_t i = 0; i < n; i++) {
      int32_t v;
      // Leaving in the middle of the list loses the whole icon; nothing has been declared yet, so
      // the indexes stay in step.
      if (!N(v)) return Drop();
      // Entries name icons; they are checked once every icon is known.
      if (static_cast<int>(list.size()) < MaxListEntries) list.push_back(static_cast<uint16_t>(v < 0 || v > 0xFFFF ? 0xFFFF : v));
    }
  }
  if (!W(action)) return Drop();
  // A spell action has one more number between the action and the hint, so it must be recognised
  // before reading on.
  const bool spell = action[0] == '/' && action[1] == 'w';
  if (spell && !N(magic)) return Drop();
  if (!W(hint)) return Drop();
  // The words after the hint begin the next record.

  if (!n_.HasRoom(NationTable::Icons)) return;
  // Must come before the declaration, as with upgrades. The duplicate keeps its own index, while
  // its name leads to the first icon.
  if (IconIndex(id) >= 0) Report(NdsMsg::DuplicateIcon, id);
  Declare(icons_, iconAt_, id);
  iconLines_.push_back(r_.Line());

  IconDef* icon = new IconDef();
  icon->IconSet = static_cast<uint16_t>(set);
  icon->IconSprite = static_cast<uint16_t>(sprite);
  // A count of 3 gives the 3 entries read, 1 stays 1 with an empty list, -2 becomes 0, and 2000
  // becomes the 1024 entries that were kept.
  icon->ListCount = static_cast<uint16_t>(n < 0 ? 0 : n > 1 ? list.size() : n);
  icon->List = std::move(list);
  // Until the action is known the icon is a no-op.
  icon->IconKind = IconDef::NoOpKind;
  icon->Code = IconDef::NoOpCode;
  if (action[0] == '/') {
    int32_t code = 0;
    const char letter = action[1];
    // These letters need a number after them; "/e", the way back out of a submenu, stands alone
    // and is handled first.
    const bool numbered = letter == 'n' || letter == 'p' || letter == 'd' || letter == 'w';
    if (letter == 'e') {
      icon->IconKind = IconDef::Submenu;
      icon->Code = IconDef::BackCode;
    } else if (!numbered || !ActionNumber(action, code)) {
      Report(NdsMsg::IncorrectIcon, action);
    } else if (letter == 'w') {
      // The spell code picks the type's spell slot, the extra number the
      // MagicControl entry: both must lie in their tables.
      if (code >= SpellSlots) ReportValue(code);
      else if (magic < 0 || magic >= MaxMagicControl) ReportValue(magic);
      else {
        icon->IconKind = IconDef::Spell;
        icon->Code = static_cast<uint16_t>(code);
        // For a spell, ListCount holds the MagicControl entry. UnitsInterface and MagicRequest
        // both read it in that sense.
        icon->ListCount = static_cast<uint16_t>(magic);
        icon->List.clear();  // the count now names an entry, not a list
      }
    } else {
      icon->IconKind = letter == 'n' ? IconDef::Order : letter == 'p' ? IconDef::PointOrder : IconDef::Submenu;
      icon->Code = static_cast<uint16_t>(code);
    }
  } else if (int u = UpgradeIndex(action); u >= 0) {
    // Upgrades are tried before types, so a name used for both makes a research icon.
    // AccessControl tries them the other way round.
    icon->IconKind = IconDef::Research;
    icon->Code = static_cast<uint16_t>(u);
  } else if (int t = TypeIndex(action); t >= 0) {
    icon->IconKind = IconDef::Produce;
    icon->Code = static_cast<uint16_t>(t);
  } else {
    Report(NdsMsg::IncorrectIcon, action);
  }
  DisplayName(icon->Hint, hint);
  icon->MagicValue = 0;
  // An icon with a bad action is stored as well, as a no-op, so that the indexes of the icons
  // after it do not shift.
  n_.Icons[n_.NIcons++] = icon;
}

void NationLoader::UnitsInterface(const char* type) {
  int32_t n;
  if (!N(n)) return Drop();
  const int t = TypeIndex(type);
  if (t < 0) Report(NdsMsg::UndefinedMonster, type);
  std::vector<uint16_t> buttons;
  auto find = [this](const char* w) { return IconIndex(w); };
  bool ok = ReadOwnedList(t >= 0, n, MaxButtons, NdsMsg::UnknownButtonIcon, find, buttons);
  Drop();
  if (!ok || t < 0) return;
  MT& m = Type(t);
  // A spell button also tells the type which spell entry it casts from: an icon with action "/w2"
  // and extra number 5 sets SpellSlot[2] to 5. IconRecord has checked both numbers, so they are
  // used here without another check.
  for (uint16_t b : buttons) {
    const IconDef& icon = *n_.Icons[b];
    if (icon.IconKind == IconDef::Spell) m.SpellSlot[icon.Code] = static_cast<uint8_t>(icon.ListCount);
  }
  // The count is taken before the list is moved; the loop above needs the list as well.
  m.NButtons = static_cast<uint8_t>(buttons.size());
  m.Buttons = std::move(buttons);
}

void NationLoader::CommonMenu(const char* group) {
  int32_t n;
  if (!N(n)) return Drop();
  // Picks the menu by its group word. An unknown group is reported, and its icon names are still
  // read so that the next record starts in the right place.
  NationMenu* menu = std::strcmp(group, "LAND") == 0     ? &n_.LandMenu
                   : std::strcmp(group, "AIR") == 0    ? &n_.AirMenu
                   : std::strcmp(group, "WATER") == 0  ? &n_.WaterMenu
                   : std::strcmp(group, "COMMON") == 0 ? &n_.CommonMenu
                                                       : nullptr;
  if (!menu) Report(NdsMsg::UnknownMenuGroup, group);
  std::vector<uint16_t> list;
  auto find = [this](const char* w) { return IconIndex(w); };
  bool ok = ReadOwnedList(menu != nullptr, n, MaxListEntries, NdsMsg::UnknownButtonIcon, find, list);
  Drop();
  if (!ok || !menu) return;
  menu->Count = static_cast<uint16_t>(list.size());
  menu->List = std::move(list);
}

// A submenu's entries are icon indexes: those past the nation's icons are
// dropped once the whole file is read.
void NationLoader::CheckIconLists() {
  for (int i = 0; i < n_.NIcons; i++) {
    IconDef& icon = *n_.Icons[i];
    // Icons without a list keep their ListCount, which may be a plain 0 or 1 or a spell's entry
    // number.
    if (icon.List.empty()) continue;
    std::vector<uint16_t> kept;
    for (uint16_t v : icon.List) {
      // With 40 icons, 39 is the last valid entry and 40 is dropped. The entries kept stay in
      // their order.
      if (v < n_.NIcons) {
        kept.push_back(v);
        continue;
      }
      // The reader is past the end of the file by now, so the line noted when the icon was
      // declared is reported.
      NdsReport(NdsMsg::ValueOutOfRange, r_.Path(), iconLines_[i], std::to_string(v).c_str());
    }
    icon.ListCount = static_cast<uint16_t>(kept.size());
    icon.List = std::move(kept);
  }
}

// ---- Roles, spells and access ----

void NationLoader::Roles(const char* role, bool functionality) {
  Word type;
  if (!W(type)) return Drop();
  Drop();
  // Both sections write to the same RoleType table and differ in the words they accept. A role
  // given twice goes to the later type.
  const int r = functionality ? FindRole(kFunctionRoles, role) : FindRole(kResourceRoles, role);
  if (r < 0) Report(functionality ? NdsMsg::UnknownRoleName : NdsMsg::InvalidResourceUpgrade, role);
  const int t = TypeIndex(type);
  if (t < 0) Report(NdsMsg::UndefinedMonster, type);
  if (r < 0 || t < 0) return;
  n_.RoleType[r] = static_cast<uint16_t>(t);
  if (r == ROLE_SUBMARINE) Type(t).FireFlags |= MT::FF_SUBMARINE;
}

// The two status words of a spell entry: ENABLED or DISABLED, then FLY or
// DIRECT; an unknown word leaves its bit.
void NationLoader::Statuses(uint8_t& flags, const char* s1, const char* s2) {
  // Works on the caller's copy of the flags, so the spell entry changes only when the caller
  // stores them back. "ENABLED FLY" sets both bits, "DISABLED DIRECT" clears both.
  if (std::strcmp(s1, "ENABLED") == 0) flags |= MagicEntry::Enabled;
  else if (std::strcmp(s1, "DISABLED") == 0) flags &= static_cast<uint8_t>(~MagicEntry::Enabled);
  else Report(NdsMsg::UnknownWeaponStatus, s1);
  if (std::strcmp(s2, "FLY") == 0) flags |= MagicEntry::Flying;
  else if (std::strcmp(s2, "DIRECT") == 0) flags &= static_cast<uint8_t>(~MagicEntry::Flying);
  else Report(NdsMsg::UnknownWeaponStatus, s2);
}

void NationLoader::MagicRequest(const char* iconId) {
  int32_t cost, range;
  Word s1, s2;
  if (!N(cost) || !N(range) || !W(s1) || !W(s2)) return Drop();
  Drop();
  const int i = IconIndex(iconId);
  if (i < 0) return Report(NdsMsg::UnknownIconId, iconId);
  IconDef& icon = *n_.Icons[i];
  // For a spell icon this is the MagicControl entry it was declared with, so the icon must come
  // before this record.
  const int entry = icon.ListCount;
  // An entry outside the table starts from 0, so that the status words are still checked before
  // the entry is refused below.
  uint8_t flags = entry < MaxMagicControl ? n_.MagicControl[entry].Flags : 0;
  Statuses(flags, s1, s2);
  icon.MagicValue = static_cast<uint16_t>(cost);
  // MagicCost is indexed by the spell code and not by the entry, so it can be filled for spell
  // icons alone.
  if (icon.IconKind == IconDef::Spell) n_.MagicCost[icon.Code] = static_cast<uint16_t>(cost);
  if (entry >= MaxMagicControl) return ReportValue(entry);
  MagicEntry& e = n_.MagicControl[entry];
  // The entry keeps the low 8 bits of the cost, the icon and MagicCost keep 16: a cost of 300 is
  // 300 there and 44 here.
  e.Cost = static_cast<uint8_t>(cost);
  e.Range = static_cast<uint16_t>(range);
  e.Flags = flags;
}

void NationLoader::MagicControl() {
  Word s1, s2;
  int32_t entry, cost, range;
  if (!N(entry) || !N(cost) || !N(range) || !W(s1) || !W(s2)) return Drop();
  Drop();
  const bool inTable = entry >= 0 && entry < MaxMagicControl;
  if (!inTable) return ReportValue(entry);
  // Starts from the flags already there, so that an unknown status word leaves its bit as it was.
  // This section and MagicRequest write the same entries, and the later line wins.
  uint8_t flags = n_.MagicControl[entry].Flags;
  Statuses(flags, s1, s2);
  MagicEntry& e = n_.MagicControl[entry];
  e.Cost = static_cast<uint8_t>(cost);
  e.Range = static_cast<uint16_t>(range);
  e.Flags = flags;
}

void NationLoader::AccessControl(const char* target) {
  int32_t n;
  if (!N(n)) return Drop();
  int value = TypeIndex(target);
  if (value < 0) {
    const int u = UpgradeIndex(target);
    // Upgrades share one number range with types by being moved up: upgrade 4 becomes
    // AccessUpgradeBase + 4. A value below the base is a type.
    if (u >= 0) value = AccessUpgradeBase + u;
  }
  if (value < 0) Report(NdsMsg::UnknownAccessTarget, target);
  std::vector<uint16_t> required;
  auto find = [this](const char* w) { return TypeIndex(w); };
  bool ok = ReadOwnedList(value >= 0, n, MaxListEntries, NdsMsg::UnknownAccessMonster, find, required);
  Drop();
  if (!ok || value < 0) return;
  // The city's census counts the first MaxCensusTypes types only.
  for (int t : required)
    if (t >= MaxCensusTypes) return ReportValue(t);
  // A type as target has to be one the census counts. Upgrades lie at or above the base and are
  // exempt. One bad index refuses the whole rule, so no rule is kept with a requirement missing.
  if (value < AccessUpgradeBase && value >= MaxCensusTypes) return ReportValue(value);
  if (!n_.HasRoom(NationTable::AccessRules)) return;
  const int rule = n_.NAccess++;
  // The count covers the requirements only, while the list starts with the target: type 7 needing
  // types 2 and 3 gives a count of 2 and the list 7, 2, 3.
  n_.AccessCount[rule] = static_cast<uint16_t>(required.size());
  std::vector<uint16_t>& list = n_.AccessList[rule];
  list.clear();
  list.push_back(static_cast<uint16_t>(value));
  list.insert(list.end(), required.begin(), required.end());
}

// ---- The computer opponent's settings and the nation's sounds ----

void NationLoader::AbsolutelyNeed(const char* id) {
  int32_t v[4];
  if (!Ns(v, 4)) return Drop();
  Drop();
  AbsNeedEntry e;
  int index = TypeIndex(id);
  if (index < 0) {
    index = UpgradeIndex(id);
    // Marks the index as one into the upgrades. Types are tried first, so a name used for both
    // means the type.
    e.Kind = 1;
  }
  if (index < 0) return Report(NdsMsg::UndefinedMonster, id);
  if (!n_.HasRoom(NationTable::AbsNeed)) return;
  e.Index = static_cast<uint16_t>(index);
  e.A = static_cast<uint8_t>(v[0]);
  e.B = static_cast<uint8_t>(v[1]);
  // The two percentages use different scales: 50 gives 16384 in C, where 100 is 32768, and 128 in
  // D, where 100 is 256.
  e.C = PercentU16(v[2], 32768);
  e.D = PercentU16(v[3], 256);
  n_.AbsNeed[n_.NAbsNeed++] = e;
}

void NationLoader::BranchPercent() {
  int32_t p[4];
  // The four shares are read first and replaced together, so a line cut short changes none of
  // them.
  if (!Ns(p, 4)) return Drop();
  Drop();
  for (int i = 0; i < 4; i++) n_.BranchPercent[i] = p[i];
}

void NationLoader::AiCoefficient(const char* key) {
  int32_t d;
  if (!N(d)) return Drop();
  Drop();
  for (const CoefKey& k : kCoefKeys) {
    if (std::strcmp(k.key, key) != 0) continue;
    switch (k.coef) {
      case Coef::CashPush: n_.CashPushProbability = d; break;
      case Coef::Tax: n_.TaxPercent = d; break;
      // The current level starts at the minimum, so both are set from the same number: 50 gives
      // 16384 for each.
      case Coef::LevelMin: n_.AiLevelMin = n_.AiLevel = Percent(d, 32768); break;
      case Coef::LevelMax: n_.AiLevelMax = Percent(d, 32768); break;
      case Coef::Forward: n_.AiForwardMultiply = Percent(d, 256); break;
      // Writes to a global and not to this nation, so the value holds for every nation until
      // another file or a reset changes it.
      case Coef::Shared: *k.shared = d; break;
    }
    return;
  }
  Report(NdsMsg::UnknownAiCoefficient, key);
}

void NationLoader::SoundEffect(const char* function) {
  Word sound;
  if (!W(sound)) return Drop();
  Drop();
  uint16_t* field = std::strcmp(function, "ATTACK") == 0      ? &n_.AlarmSound
                    : std::strcmp(function, "VICTORY") == 0   ? &n_.VictorySound
                    : std::strcmp(function, "CONSTRUCT") == 0 ? &n_.ConstructSound
                    : std::strcmp(function, "BUILDDIE") == 0  ? &n_.BuildingDieSound
                    : std::strcmp(function, "UNITDIE") == 0   ? &n_.UnitDieSound
                                                              : nullptr;
  // Checked before the sound is looked up, so an unknown function gives one message, even if the
  // sound name is wrong as well.
  if (!field) return Report(NdsMsg::UnknownSoundFunction, function);
  *field = SoundId(sound);
}

// ---- After the last line ----

void NationLoader::ListUpgradesByOwner() {
  // Covers the declared types only; collection records that no line declared get no list.
  const int declared = static_cast<int>(types_.size());
  for (int t = 0; t < declared; t++) {
    MT& m = Type(t);
    m.Upgrades.clear();
    // Going through the upgrades in order leaves each type's list in the order of the file.
    // Records that do nothing have NoOwner and appear under no type. The lists are rebuilt from
    // scratch, so this must run after the last upgrade is added.
    for (int u = 0; u < n_.UpgradeCount; u++)
      if (n_.UpgradeList[u]->Owner == t) m.Upgrades.push_back(static_cast<uint16_t>(u));
    m.NUpgrades = static_cast<uint16_t>(m.Upgrades.size());
  }
}

}  // namespace

// Kept apart from loading because several nations fill the same values: a reset inside each load
// would wipe what an earlier nation's file had set. Call it before the first nation is loaded, not
// between two.
void ResetSharedCoefficients() {
  for (const CoefKey& k : kCoefKeys)
    if (k.shared) *k.shared = 0;
}

void LoadNation(const char* path, uint8_t mask, uint8_t number) {
  // Must come before Nations is indexed; a number past the table loads nothing and shows no
  // message.
  if (number >= NumNations) return;
  LoadNationInto(Nations[number], path, mask, number);
}

void LoadNationInto(Nation& nation, const char* path, uint8_t mask, uint8_t number) {
  if (number >= NumNations) return;
  // A new loader for every load: identifiers declared by one nation's file are unknown to the
  // next.
  NationLoader loader(nation);
  loader.Load(path, mask, number);
}
