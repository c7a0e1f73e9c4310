// Placeholders for work of this subsystem that is not built yet.
#include "units/pending.h"

#include <cstring>

Nation Nations[NumNations];

void Nation::LoadAnimations(const char*, uint8_t mask, uint8_t number) {
  NatMask = mask;
  NatNum = number;
}

bool Nation::HasRoom(NationTable table) {
  switch (table) {
    case NationTable::Types: return NMon < MaxTypes;
    case NationTable::Upgrades: return UpgradeCount < MaxUpgrades;
    case NationTable::Icons: return NIcons < MaxIcons;
    case NationTable::AbsNeed: return NAbsNeed < MaxAbsNeed;
    case NationTable::AccessRules: return NAccess < MaxAccessRules;
    default: return false;
  }
}

bool IsBareFileName(const char* name) {
  return name && *name && !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
}

bool Nation::SetFileName(const char* path) {
  if (!path || std::strlen(path) >= sizeof FileName || !IsBareFileName(path)) return false;
  std::memset(FileName, 0, sizeof FileName);
  std::memcpy(FileName, path, std::strlen(path));
  return true;
}
