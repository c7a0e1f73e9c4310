// The nation description file: a people's unit types with their values,
// flags, weapons, sounds, costs and products, and the nation-wide sections
// (upgrades, icons and menus, roles, spells and access rules, event sounds,
// the computer opponent's settings). One file per people; every nation
// loads the file of its people. The nation keeps the upgrade and icon
// records below (UpgradeList, Icons) and releases them with its data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Loads the file into Nations[number] with the alliance mask; then the
// computer opponent's plan "Default.ai". Problems are reported as they are
// met and loading goes on with the next line. Once the file's header is
// read, the nation's tables that only this file fills are emptied, so
// nothing of an earlier file or game survives; a name that is not a bare
// file name of at most 15 characters (such as one a save file hands back),
// a file that cannot be opened and one with no header change nothing.
void LoadNation(const char* path, uint8_t mask, uint8_t number);
// The same into a nation record of the caller's (the save loader reads a
// saved game's nation files apart before it touches the game). The shared
// coefficients below are set all the same.
struct Nation;
void LoadNationInto(Nation& nation, const char* path, uint8_t mask, uint8_t number);

// The computer opponent's coefficients shared by all nations: every nation
// file read sets the keys it has, so the file read last decides them for
// everybody; a key no file names keeps 0 from the reset before a game's
// nations are loaded.
extern int32_t DEFENCE_HANDLE_ATTACK_PROBABILITY;
extern int32_t DEFENCE_RECALL_PROBABILITY;
extern int32_t DEFENCE_DIVISION_PROBABILITY;
extern int32_t HELP_REQUEST_ANSWER_PROBABILITY;
extern int32_t HELP_REQUEST_RADIUS;
extern int32_t CROWD_MIN_MEMBERS;
extern int32_t HANDLE_CROWD_PROBABILITY;
extern int32_t CROWD_MOVEMENT_C1;
extern int32_t CROWD_MOVEMENT_C2;
extern int32_t CROWD_MOVEMENT_C3;
// All ten to 0: once, before a game's nations are loaded.
void ResetSharedCoefficients();

// A role ("[FUNCTIONALITY]", "[RESOURCEUPGRADE]") the file gives no type.
constexpr uint16_t NoRoleType = 0xFFFF;
// A type's spell codes (its SpellSlot entries).
constexpr int SpellSlots = 12;
// Resource kinds 1..7; the tables they index have 8 columns.
constexpr int ResourceKindCount = 8;

struct Upgrade {
  enum : uint8_t {
    KindNone = 0,  // a line that could not be used: no effect, no owner
    KindResource = 1,
    KindImprove = 2,
    KindConvert = 3,
    KindSpell = 4,
  };
  // Flags
  enum : uint8_t { Enabled = 1 << 0, OnceOnly = 1 << 1, Taken = 1 << 2, Completed = 1 << 3 };
  static constexpr uint16_t NoOwner = 0xFFFF;

  std::string Name;  // "_" turned into blanks
  uint8_t NLinks = 0;
  uint8_t Kind = KindNone;
  std::vector<uint32_t> Links;  // NLinks upgrades enabled when this one is done
  uint8_t NAuto = 0;
  std::vector<uint32_t> AutoList;  // NAuto upgrades applied together with it
  uint8_t Flags = 0;
  uint16_t IconSet = 0;
  uint16_t IconSprite = 0;
  uint16_t Cost = 0;
  uint16_t Reserved1 = 0;
  uint16_t Reserved2 = 0;
  uint16_t Owner = NoOwner;  // the type that researches it
  uint16_t Time = 0;
  uint16_t Progress = 0;
  // Type data by kind: 1 ResKind, Amount; 2 TargetType, SubKind, Amount;
  // 3 TargetType; 4 MagicEntry.
  uint8_t ResKind = 0;
  uint8_t SubKind = 0;
  uint8_t Amount = 0;
  uint16_t TargetType = 0;
  uint16_t MagicEntry = 0;

  // Field by field.
  bool operator==(const Upgrade&) const = default;
};

struct IconDef {
  // IconKind
  enum : uint8_t { Submenu = 0, Order = 1, PointOrder = 2, Research = 3, Produce = 4, Spell = 5 };
  static constexpr uint16_t BackCode = 0xFFFF;  // the submenu icon that goes back
  // An icon whose action could not be used: an order no handler knows.
  static constexpr uint8_t NoOpKind = Order;
  static constexpr uint16_t NoOpCode = 0;

  std::string Hint;  // "_" turned into blanks
  uint16_t IconSet = 0;
  uint16_t IconSprite = 0;
  uint8_t IconKind = NoOpKind;
  uint16_t MagicValue = 0;
  // The line's count; for a spell icon its MagicControl entry instead.
  uint16_t ListCount = 0;
  uint16_t Code = NoOpCode;
  // The icon indexes of the submenu the icon stands for, all below the
  // nation's icon count; empty for none, else ListCount entries.
  std::vector<uint16_t> List;
};
