// The nation record: one player's side with its unit types, production and
// upgrade tables, icons and menus, counters, sounds, spell settings, the
// computer opponent's coefficients and plan, and its graphics collection.
#pragma once

#include <cstdint>
#include <vector>

struct MonsterType;
struct City;
struct Upgrade;
struct IconDef;

// ---- Limits of the nation's tables ----
constexpr int MaxTypes = 2048;          // Mon, ProduceList
constexpr int MaxDeclaredTypes = 1024;  // type identifiers one description file may declare
constexpr int MaxUpgrades = 1024;
constexpr int MaxIcons = 1024;
constexpr int MaxAbsNeed = 1024;
constexpr int MaxAccessRules = 256;
// Types the city's census counts: access and lock rules name no others.
constexpr int MaxCensusTypes = 512;
constexpr int MaxMagicControl = 256;
constexpr int MaxSpellCodes = 256;  // MagicCost
constexpr int MaxAiGroups = 32;
constexpr int MaxAiSteps = 256;
constexpr int NationFileNameSize = 16;  // 15 characters and the terminator, as the save stores it
constexpr int NumRoles = 12;
constexpr int NumNations = 8;

// An access rule's target: a type index, or this plus an upgrade index.
constexpr uint16_t AccessUpgradeBase = 8192;
constexpr uint16_t NoNationSound = 0xFFFF;

// RoleType slots, in the order the record keeps them.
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

// The tables whose room HasRoom checks.
enum class NationTable : uint8_t { Types, Upgrades, Icons, AbsNeed, AccessRules, AiGroups, AiSteps, Count };

// The command buttons of one kind of selection: icon indexes.
struct NationMenu {
  uint16_t Count = 0;
  std::vector<uint16_t> List;
};

// One "[ABSOLUTELYNEED]" entry; nothing reads the table.
struct AbsNeedEntry {
  uint8_t Kind = 0;  // 0 unit type, 1 upgrade
  uint16_t Index = 0;
  uint8_t A = 0, B = 0;
  uint16_t C = 0, D = 0;
};

// One MagicControl entry; saved as its 4 bytes.
struct MagicEntry {
  enum : uint8_t { Enabled = 1 << 0, Flying = 1 << 1 };
  uint16_t Range = 0;
  uint8_t Cost = 0;
  uint8_t Flags = 0;
};

// ---- The computer opponent's plan ("Default.ai") ----
// One condition of a plan step.
struct AiReq {
  enum : uint8_t { Type = 0, Upgrade = 1, Group = 2 };
  uint8_t Kind = Type;
  uint16_t Id = 0;      // type, upgrade or group index
  uint16_t Amount = 0;  // the count asked for
};
// One action of a plan step.
struct AiTodo {
  enum : uint8_t { Produce = 0, Research = 1 };
  static constexpr uint8_t CountsGroup = 2;  // ByGroup when the target count is a group's
  uint8_t Kind = Produce;
  uint8_t ByGroup = 0;
  uint16_t Id = 0;       // type or upgrade index
  uint16_t Counted = 0;  // the group index when by group, else Id
  uint16_t Amount = 0;   // the target count
  uint16_t Limit = 0;    // the file's percentage x 256 / 100: 0..256
  uint16_t Chance = 0;   // the file's percentage x 32768 / 100: 0..32768
};

// Every field starts zeroed. Pointers to records of other subsystems
// (types, upgrades, icons, the plan, the city) are owned by the nation and
// released when the game state is cleared, before the record is filled
// again; the collection's tables are kept as the files hold them, with
// their offsets (never pointers written over them), so an animation is
// named by its byte offset into GacTable.
struct Nation {
  char FileName[NationFileNameSize] = {};
  int32_t NMon = 0;
  MonsterType* Mon[MaxTypes] = {};
  City* CityLink = nullptr;
  int32_t NUnits = 0;
  int32_t NFarms = 0;
  std::vector<uint16_t> ProduceList[MaxTypes];  // per type, the type indexes it produces
  uint16_t ProduceCount[MaxTypes] = {};
  int32_t BranchPercent[4] = {};
  Upgrade* UpgradeList[MaxUpgrades] = {};
  int32_t UpgradeCount = 0;
  int32_t NAnim = 0;    // animation records of the collection
  int32_t NFrames = 0;  // frame entries of the collection
  int32_t TaxStock = 0;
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
  // The collection: 64-byte animation records, 8-byte frame entries and
  // 8-byte animation list entries, each as read from its file.
  std::vector<uint8_t> GacTable;
  std::vector<uint8_t> FrameTable;
  std::vector<uint8_t> GmcTable;
  int32_t NGmcEntries = 0;
  uint8_t NatMask = 0;
  uint16_t NIcons = 0;
  IconDef* Icons[MaxIcons] = {};
  uint16_t RoleType[NumRoles] = {};
  uint16_t MagicCost[MaxSpellCodes] = {};
  uint16_t NAccess = 0;
  uint16_t AccessCount[MaxAccessRules] = {};
  std::vector<uint16_t> AccessList[MaxAccessRules];  // the target, then AccessCount required types
  MagicEntry MagicControl[MaxMagicControl] = {};
  uint16_t AiGroupCount = 0;
  uint16_t AiGroupSize[MaxAiGroups] = {};
  std::vector<uint16_t> AiGroupList[MaxAiGroups];
  uint16_t AiGroupTotal[MaxAiGroups] = {};
  uint16_t AiStepCount = 0;
  uint16_t AiReqCount[MaxAiSteps] = {};
  uint16_t AiTodoCount[MaxAiSteps] = {};
  std::vector<AiReq> AiReqList[MaxAiSteps];    // AiReqCount entries each
  std::vector<AiTodo> AiTodoList[MaxAiSteps];  // AiTodoCount entries each
  int16_t AiStep = 0;

  // Tables whose limit was already reported in the present load; a new
  // load (LoadAnimations) forgets them.
  uint8_t LimitReported = 0;

  Nation() = default;
  Nation(const Nation&) = delete;
  Nation& operator=(const Nation&) = delete;

  // Loads the ".gac" and ".gmc" collection of the base name into the
  // nation, allocating its types, and resets its counters (graphics.cpp).
  void LoadAnimations(const char* base, uint8_t mask, uint8_t number);
  // Releases the collection's three tables (the counts become 0).
  void FreeAnimations();
  // Releases everything the description gave the nation (defined with the
  // clearing of the game state). It leaves NMon 0 and Mon null: a load
  // releases the types it still finds there.
  void FreeNationData();
  // Releases what this record holds, then takes over all of the other's,
  // which is left holding nothing (the save loader reads a game's nation
  // files into records of its own and keeps them once the save is taken).
  void TakeFrom(Nation& other);
  // Releases what this record holds, then holds a copy of everything the
  // other holds, its types, upgrades and icons as records of its own; the
  // city link is not copied (the save loader keeps the nations it read and
  // gives the game copies of them while their files stay the same).
  void CopyFrom(const Nation& other);

  // True while the table has room for one more entry. At its limit the
  // entry is refused: false, and the first refusal of each table in a
  // load is reported in the loader's box.
  bool HasRoom(NationTable table);
  // Stores the description file's path, which the save keeps in 16
  // bytes: a bare file name of at most 15 characters. Another is refused
  // and reported, and the field is left as it was.
  bool SetFileName(const char* path);
  // Whether SetFileName would take the path; a refused one is reported.
  bool FileNameAllowed(const char* path) const;
  // A delivery of amount of the kind: the new stock. Gold also puts
  // TaxPercent / 32768 of it aside in TaxStock (nature.cpp).
  int32_t AddResource(uint8_t kind, int32_t amount);

 private:
  // Member by member, pointers and all: only TakeFrom, which then empties
  // the other record, may use it.
  Nation& operator=(Nation&&) = default;
};

extern Nation Nations[NumNations];
// Holds only the weapons' graphics collection and its types.
extern Nation WeaponNation;

// A file name that stays in the data directory: not empty, no directory
// separator, no "..".
bool IsBareFileName(const char* name);

class DigestWriter;
// What play changes in the nations into the state digest: the counters, the
// computer opponent's running values and the changeable values of the types
// (those a save keeps).
void DigestNationState(DigestWriter& w);
