// The loaders' messages: every text the description, weapon and plan loaders
// can show, and the warning box they go through.
#pragma once

#include <cstddef>
#include <cstdint>

// Caption of every box of the description and graphics-collection loaders.
inline constexpr const char* NationLoadingCaption = "Nation loading failed...";

// A formatted message never grows past this (the rest is cut off).
constexpr int MessageSize = 512;

// One entry per message. Each takes a subset of (file, line, word), placed
// where its text wants them; the comment gives the text.
enum class NdsMsg : uint8_t {
  CouldNotOpen,              // "Could not open %s" (file)
  NoInformation,             // "%s : No information found." (file)
  NoWeaponFile,              // "Could not find WEAPON.NDS"
  NoWeaponInformation,       // "No information found in WEAPON.NDS"
  NoWeaponMembers,           // "[MEMBERS] not found in WEAPON.NDS"
  UnrecognisedCommand,       // "Unrecognised command in line %d" (line)
  UnknownConstant,           // "Unknown constant : %s" (word)
  TooManyMembers,            // "%s : Too many members." (file)
  UnexpectedReference,       // "%s : Unexpected section [REFERENCE]" (word: the keyword)
  IdentifierNotFound,        // "%s : Identifier %s not found." (file, word)
  UndefinedIdentifierAt,     // "%s : Undefined identifier %s at line %d" (file, word, line)
  UndefinedMonster,          // "( %s ) %d :Undefined monster : %s" (file, line, word)
  UnknuwnMonsterId,          // "%d ( %s ) : Unknuwn monster ID : %s" (line, file, word)
  UnknownParentMonster,      // "%d ( %s ) : Unknown parent monster : %s" (line, file, word)
  UnknownMonsterId,          // "%d ( %s ) : Unknown monster ID : %s" (line, file, word)
  DuplicateIdentifier,       // "( %s ) %d : Duplicate identifier: %s" (file, line, word)
  UnknownIdentifier,         // "( %s ) %d :Unknown identifier : %s" (file, line, word)
  UnknuwnUpgradeType,        // "( %s ) %d :Unknuwn upgrade type." (file, line)
  UndeclaredIdentifier,      // "( %s ) %d :Undeclared identifier : %s" (file, line, word)
  UndefinedUpgradeName,      // "( %s ) %d :Undefined upgrade name : %s" (file, line, word)
  UndefinedIdentifier,       // "( %s ) %d :Undefined identifier : %s" (file, line, word)
  UnknownAiCoefficient,      // "%d ( %s ) : Unknown AI coefficient : %s" (line, file, word)
  DuplicateIcon,             // "( %s ) %d : Duplicate icon identifier: %s" (file, line, word)
  IncorrectIcon,             // "(%s) %d :Incorrect icon definition, unknown identifier: %s"
  UnknownButtonIcon,         // "(%s)%d :Unknown identifier :%s" (file, line, word)
  InvalidMoreWeaponCount,    // "(%s) %d : Invalid amount of additional weapon." (file, line)
  UnknownMenuGroup,          // "%d (%s) :Unknown [COMMONMENU] section : %s" (line, file, word)
  UnknownRoleName,           // "%d (%s) :Unknown reference name in section [FUNCTIONALITY]: %s"
  UnknownIconId,             // "%d ( %s ) : Unknown icon identifier : %s" (line, file, word)
  UnknownWeaponStatus,       // "%d ( %s ) : Unknown Weapon status : %s" (line, file, word)
  UnknownAccessTarget,       // "%d ( %s ) : Unknown monster/upgrade identifief in [ACCESSCONTROL]: %s"
  UnknownAccessMonster,      // "%d ( %s ) : Unknown monster ID in [ACCESSCONTROL] : %s"
  UnknownSoundId,            // "Unknown Sound ID: %s" (word)
  UnknownSoundFunction,      // "(%s) %d :Unknown sound function : %s" (file, line, word)
  InvalidResourceUpgrade,    // "( %s ) %d :Invalid [RESOURCEUPGRADE] ID: %s" (file, line, word)
  WeaponIdentifierNotFound,  // "Identifier %s not found." (word)
  UnknownParentWeapon,       // "%d (WEAPON.NDS) : Unknown parent weapon : %s" (line, word)
  IllegalNucluse,            // "Illegal value for NUCLUSE : %s" (word)
  IdWeaponUnknownConstant,   // "[IDWEAPON] %d :Unknown constant: %s" (line, word)
  UnknownWeaponId,           // "Unknown weapon ID: %s" (word)
  UndefinedAiDirective,      // "%s, line %d :Undefined AI directive : %s" (file, line, word)
  UnknownGroupMonster,       // "%s, line %d :Unknown monster ID in #DEFGRP: %s" (file, line, word)
  UnknownPlanId,             // "%s, line %d :Unknown ID: %s" (file, line, word)
  // A record whose number field holds something else, or is cut off by the
  // end of the file: the record is dropped.
  NumberExpected,            // "( %s ) %d :Number expected : %s" (file, line, word)
  UnexpectedEnd,             // "( %s ) %d :Unexpected end of file." (file, line)
  // A kind, index or count that its table cannot hold: the value (or the
  // entry) is refused.
  ValueOutOfRange,           // "( %s ) %d :Value out of range : %s" (file, line, word)
  // A table of the nation (upgrades, icons, access rules, cost slots...)
  // is full: the record is refused.
  TooManyEntries,            // "( %s ) %d :Too many entries : %s" (file, line, word)
  // A weapon file reference that would make a weapon its own child.
  CircularReference,         // "%d (WEAPON.NDS) : Circular reference : %s" (line, word)
  Count
};

// The message's text with its arguments in place, cut to size - 1
// characters and always terminated. A null file or word counts as "".
void FormatNdsMessage(char* out, size_t size, NdsMsg id, const char* file, int line, const char* word);

// Formats the message and shows it with NdsError.
void NdsReport(NdsMsg id, const char* file, int line, const char* word);

// The description loaders' warning box: the text under "Nation loading
// failed...", an OK button; returns when it is closed.
void NdsError(const char* text);
// The same box for the graphics-collection loader.
void NationError(const char* text);
