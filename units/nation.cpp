#include "units/nation.h"

#include <cstdio>
#include <cstring>

#include "descriptions/messages.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "engine/digest.h"

Nation Nations[NumNations];
Nation WeaponNation;

namespace {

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
static_assert(sizeof(kLimits) / sizeof(kLimits[0]) == static_cast<size_t>(NationTable::Count));
static_assert(static_cast<int>(NationTable::Count) <= 8, "LimitReported holds one bit per table");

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

bool IsBareFileName(const char* name) {
  if (!name || !*name) return false;
  if (std::strchr(name, '/') || std::strchr(name, '\\')) return false;
  return std::strstr(name, "..") == nullptr;
}

bool Nation::HasRoom(NationTable table) {
  const int i = static_cast<int>(table);
  if (i < 0 || i >= static_cast<int>(NationTable::Count)) return false;
  if (CountOf(*this, table) < kLimits[i].limit) return true;
  const uint8_t bit = static_cast<uint8_t>(1u << i);
  if (!(LimitReported & bit)) {
    LimitReported |= bit;
    char text[160];
    std::snprintf(text, sizeof text, "%.*s : Too many %s.", NationFileNameSize, FileName, kLimits[i].what);
    NationError(text);
  }
  return false;
}

void Nation::CopyFrom(const Nation& other) {
  if (&other == this) return;
  FreeNationData();
  *this = other;
  // The pointers still name the other's records: each gets a copy of its own.
  for (MonsterType*& t : Mon)
    if (t) t = new MonsterType(*t);
  for (Upgrade*& u : UpgradeList)
    if (u) u = new Upgrade(*u);
  for (IconDef*& i : Icons)
    if (i) i = new IconDef(*i);
  CityLink = nullptr;
}

bool Nation::SetFileName(const char* path) {
  if (!FileNameAllowed(path)) return false;
  std::memset(FileName, 0, sizeof FileName);
  std::memcpy(FileName, path, std::strlen(path));
  return true;
}

bool Nation::FileNameAllowed(const char* path) const {
  const char* p = path ? path : "";
  if (std::strlen(p) < sizeof FileName && IsBareFileName(p)) return true;
  char text[200];
  std::snprintf(text, sizeof text, "%.100s : Invalid nation file name (a bare name of at most %d characters).", p,
                NationFileNameSize - 1);
  NationError(text);
  return false;
}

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
