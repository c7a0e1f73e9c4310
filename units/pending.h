// Stand-ins for work of this subsystem that is not built yet.
#pragma once

#include <cstdint>
#include <vector>

// ---- The nation record (until it is built): the fields the nation file fills ----
struct MonsterType;
struct Upgrade;
struct IconDef;

constexpr int MaxTypes = 2048;
constexpr int MaxDeclaredTypes = 1024;
constexpr int MaxUpgrades = 1024;
constexpr int MaxIcons = 1024;
constexpr int MaxAbsNeed = 1024;
constexpr int MaxAccessRules = 256;
constexpr int MaxMagicControl = 256;
constexpr int MaxSpellCodes = 256;
constexpr int NationFileNameSize = 16;
constexpr int NumRoles = 12;
constexpr int NumNations = 8;
constexpr uint16_t AccessUpgradeBase = 8192;
constexpr uint16_t NoNationSound = 0xFFFF;

enum NationRole : int {
  ROLE_TOWN0,
  ROLE_TOWN1,
  ROLE_TOWN2,
  ROLE_SUBMARINE,
  ROLE_PORT,
  ROLE_REFINERY,
  ROLE_FOUNDARY,
  ROLE_TANKER,
  ROLE_OILBASE,
  ROLE_TOWNHALL1,
  ROLE_TOWNHALL2,
  ROLE_LUMBERMILL,
};

enum class NationTable : uint8_t { Types, Upgrades, Icons, AbsNeed, AccessRules, AiGroups, AiSteps, Count };

struct NationMenu {
  uint16_t Count = 0;
  std::vector<uint16_t> List;
};

struct AbsNeedEntry {
  uint8_t Kind = 0;
  uint16_t Index = 0;
  uint8_t A = 0, B = 0;
  uint16_t C = 0, D = 0;
};

struct MagicEntry {
  enum : uint8_t { Enabled = 1 << 0, Flying = 1 << 1 };
  uint16_t Range = 0;
  uint8_t Cost = 0;
  uint8_t Flags = 0;
};

struct Nation {
  char FileName[NationFileNameSize] = {};
  int32_t NMon = 0;
  MonsterType* Mon[MaxTypes] = {};
  std::vector<uint16_t> ProduceList[MaxTypes];
  uint16_t ProduceCount[MaxTypes] = {};
  int32_t BranchPercent[4] = {};
  Upgrade* UpgradeList[MaxUpgrades] = {};
  int32_t UpgradeCount = 0;
  int32_t TaxPercent = 0;
  int32_t CashPushProbability = 0;
  int32_t AiLevel = 0;
  int32_t AiLevelMin = 0;
  int32_t AiLevelMax = 0;
  int32_t AiForwardMultiply = 0;
  uint16_t AlarmSound = 0;
  uint16_t VictorySound = 0;
  uint16_t ConstructSound = 0;
  uint16_t BuildingDieSound = 0;
  uint16_t UnitDieSound = 0;
  uint16_t AlarmTimer = 0;
  uint8_t WeaponCooldown = 0;
  NationMenu LandMenu, AirMenu, WaterMenu, CommonMenu;
  uint16_t NAbsNeed = 0;
  AbsNeedEntry AbsNeed[MaxAbsNeed] = {};
  uint8_t NatNum = 0;
  uint8_t NatMask = 0;
  uint16_t NIcons = 0;
  IconDef* Icons[MaxIcons] = {};
  uint16_t RoleType[NumRoles] = {};
  uint16_t MagicCost[MaxSpellCodes] = {};
  uint16_t NAccess = 0;
  uint16_t AccessCount[MaxAccessRules] = {};
  std::vector<uint16_t> AccessList[MaxAccessRules];
  MagicEntry MagicControl[MaxMagicControl] = {};

  // Makes the collection's types; does nothing yet.
  void LoadAnimations(const char* base, uint8_t mask, uint8_t number);
  bool HasRoom(NationTable table);
  bool SetFileName(const char* path);
};

extern Nation Nations[NumNations];
bool IsBareFileName(const char* name);
