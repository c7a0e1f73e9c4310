/*
 * Keeps the nation records and the rules for filling, copying and digesting them. HasRoom measures
 * a table's count against kLimits and, like FileNameAllowed, reports a refusal through
 * NationError. SetFileName stores a path only after FileNameAllowed has passed it. CopyFrom first
 * releases what the record holds, then rebuilds it through three helpers: plain arrays, lists, and
 * owned records that need a new object each. DigestNationState covers the records of Nations and
 * leaves WeaponNation out.
 */
#include "units/nation.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "descriptions/messages.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "engine/digest.h"

Nation Nations[NumNations];
Nation WeaponNation;

namespace {

// The limit is the first count refused, and the text completes "Too many ...".
struct TableLimit {
  int limit;
  const char* what;
};

// Indexed by NationTable.
constexpr TableLimit kLimits[] = {
    {MaxTypes, "unit types"},
    {MaxUpgrades, "upgrades"},
    {MaxIcons, "icons"},
    {MaxAbsNeed, "[ABSOLUTELYNEED] entries"},
    {MaxAccessRules, "access rules"},
    {MaxAiGroups, "plan groups"},
    {MaxAiSteps, "plan steps"},
};
// Catches a table added without its row here, but not rows in the wrong order: those would compile
// and apply another table's limit.
static_assert(sizeof(kLimits) / sizeof(kLimits[0]) == static_cast<size_t>(NationTable::Count));
// The seven tables use bits 0 to 6, so one more still fits.
static_assert(static_cast<int>(NationTable::Count) <= 8, "LimitReported holds one bit per table");

// The 0 returned for Count would look like an empty table, so HasRoom turns that value away before
// asking.
int CountOf(const Nation& n, NationTable t) {
  switch (t) {
    case NationTable::Types:
      return n.NMon;
    case NationTable::Upgrades:
      return n.UpgradeCount;
    case NationTable::Icons:
      return n.NIcons;
    case NationTable::AbsNeed:
      return n.NAbsNeed;
    case NationTable::AccessRules:
      return n.NAccess;
    case NationTable::AiGroups:
      return n.AiGroupCount;
    case NationTable::AiSteps:
      return n.AiStepCount;
    case NationTable::Count:
      break;
  }
  return 0;
}

}  // namespace

// The null test must come first, as strchr and strstr need a real string. Two dots in a row are
// refused anywhere, so "a..b" fails while "a.b" passes.
bool IsBareFileName(const char* name) {
  if (!name || !*name) return false;
  if (std::strchr(name, '/') || std::strchr(name, '\\')) return false;
  return std::strstr(name, "..") == nullptr;
}

// Only tests and reports; the count stays as it was. With 2047 types there is room for one more,
// with 2048 there is none.
bool Nation::HasRoom(NationTable table) {
  const int i = static_cast<int>(table);
  if (i < 0 || i >= static_cast<int>(NationTable::Count)) return false;
  if (CountOf(*this, table) < kLimits[i].limit) return true;
  const uint8_t bit = static_cast<uint8_t>(1u << i);
  if (!(LimitReported & bit)) {
    LimitReported |= bit;
    char text[160];
    // The precision stops the read at 16 bytes even if the field had no terminator.
    std::snprintf(text, sizeof text, "%.*s : Too many %s.", NationFileNameSize, FileName, kLimits[i].what);
    NationError(text);
  }
  return false;
}

namespace {

template <class T, size_t N>
void CopyTable(T (&to)[N], const T (&from)[N]) {
  std::copy(std::begin(from), std::end(from), to);
}
// Most of a nation's thousands of lists are empty: only the others are
// copied (the record is emptied first, so an empty one stays empty).
template <class T, size_t N>
void CopyLists(std::vector<T> (&to)[N], const std::vector<T> (&from)[N]) {
  for (size_t i = 0; i < N; i++)
    if (!from[i].empty() || !to[i].empty()) to[i] = from[i];
}
// Old pointers in the target are overwritten, not released, so they must be freed beforehand. Null
// slots stay null, which keeps every index pointing at the same entry.
template <class T, size_t N>
void CopyRecords(T* (&to)[N], T* const (&from)[N]) {
  for (size_t i = 0; i < N; i++) to[i] = from[i] ? new T(*from[i]) : nullptr;
}

}  // namespace

// Member by member, so that the record's thousands of mostly empty lists
// and empty slots cost little; a member added to Nation is added here too.
static_assert(sizeof(void*) != 8 || sizeof(Nation) == 119040, "Nation::CopyFrom copies every member");

void Nation::CopyFrom(const Nation& o) {
  // Must precede the release, which would otherwise destroy the source of the copy.
  if (&o == this) return;
  FreeNationData();
  CopyTable(FileName, o.FileName);
  NMon = o.NMon;
  CopyRecords(Mon, o.Mon);
  // The nation owns its city, so two records sharing the pointer would both release it.
  CityLink = nullptr;
  NUnits = o.NUnits;
  NFarms = o.NFarms;
  CopyLists(ProduceList, o.ProduceList);
  CopyTable(ProduceCount, o.ProduceCount);
  CopyTable(BranchPercent, o.BranchPercent);
  CopyRecords(UpgradeList, o.UpgradeList);
  UpgradeCount = o.UpgradeCount;
  NAnim = o.NAnim;
  NFrames = o.NFrames;
  TaxStock = o.TaxStock;
  TaxPercent = o.TaxPercent;
  CashPushProbability = o.CashPushProbability;
  AiLevel = o.AiLevel;
  AiLevelMin = o.AiLevelMin;
  AiLevelMax = o.AiLevelMax;
  AiForwardMultiply = o.AiForwardMultiply;
  AlarmSound = o.AlarmSound;
  VictorySound = o.VictorySound;
  ConstructSound = o.ConstructSound;
  BuildingDieSound = o.BuildingDieSound;
  UnitDieSound = o.UnitDieSound;
  AlarmTimer = o.AlarmTimer;
  WeaponCooldown = o.WeaponCooldown;
  LandMenu = o.LandMenu;
  AirMenu = o.AirMenu;
  WaterMenu = o.WaterMenu;
  CommonMenu = o.CommonMenu;
  NAbsNeed = o.NAbsNeed;
  CopyTable(AbsNeed, o.AbsNeed);
  // AddResource picks the row of ResStock by this number, so the copy credits the same stock as
  // its source.
  NatNum = o.NatNum;
  // Animations are named by byte offsets into this table, so they hold in the copy without
  // adjustment.
  GacTable = o.GacTable;
  FrameTable = o.FrameTable;
  GmcTable = o.GmcTable;
  NGmcEntries = o.NGmcEntries;
  NatMask = o.NatMask;
  NIcons = o.NIcons;
  CopyRecords(Icons, o.Icons);
  CopyTable(RoleType, o.RoleType);
  CopyTable(MagicCost, o.MagicCost);
  NAccess = o.NAccess;
  CopyTable(AccessCount, o.AccessCount);
  CopyLists(AccessList, o.AccessList);
  CopyTable(MagicControl, o.MagicControl);
  AiGroupCount = o.AiGroupCount;
  CopyTable(AiGroupSize, o.AiGroupSize);
  CopyLists(AiGroupList, o.AiGroupList);
  CopyTable(AiGroupTotal, o.AiGroupTotal);
  AiStepCount = o.AiStepCount;
  CopyTable(AiReqCount, o.AiReqCount);
  CopyTable(AiTodoCount, o.AiTodoCount);
  CopyLists(AiReqList, o.AiReqList);
  CopyLists(AiTodoList, o.AiTodoList);
  AiStep = o.AiStep;
  // Tables already reported for the source stay silent in the copy.
  LimitReported = o.LimitReported;
}

bool Nation::SetFileName(const char* path) {
  // Checked before the field is cleared, so a refused path leaves the old name.
  if (!FileNameAllowed(path)) return false;
  // A 15-character name fills bytes 0 to 14; the cleared byte 15 ends it.
  std::memset(FileName, 0, sizeof FileName);
  std::memcpy(FileName, path, std::strlen(path));
  return true;
}

bool Nation::FileNameAllowed(const char* path) const {
  // Null is treated as an empty name, which IsBareFileName refuses.
  const char* p = path ? path : "";
  if (std::strlen(p) < sizeof FileName && IsBareFileName(p)) return true;
  char text[200];
  std::snprintf(text, sizeof text, "%.100s : Invalid nation file name (a bare name of at most %d characters).", p,
                NationFileNameSize - 1);
  NationError(text);
  return false;
}

// Digests compare equal only if the same values come in the same order and widths, so reordering
// or resizing a write changes the result.
void DigestNationState(DigestWriter& w) {
  for (const Nation& n : Nations) {
    w.U8(n.NatMask);
    w.U8(n.NatNum);
    w.I32(n.NUnits);
    w.I32(n.NFarms);
    w.I32(n.TaxStock);
    w.I32(n.AiLevel);
    w.U16(n.AlarmTimer);
    w.U8(n.WeaponCooldown);
    w.I16(n.AiStep);
    w.I32(n.NMon);
    for (int k = 0; k < n.NMon && k < MaxTypes; k++) {
      const MonsterType* t = n.Mon[k];
      // The presence byte marks empty slots, so the same types in different slots give different
      // input.
      w.U8(t != nullptr);
      if (!t) continue;
      w.U8(t->UnitFlags);
      w.U16(t->Life);
      w.U16(t->Armour);
      w.U16(t->PiercingDamage);
      w.U16(t->BasicDamage);
      w.U16(t->Range);
    }
  }
}
