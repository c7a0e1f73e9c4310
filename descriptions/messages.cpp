/*
 * Builds the loaders' messages from a fixed catalogue and shows them in a warning box. NdsReport
 * formats into a local buffer through FormatNdsMessage and passes the result to NdsError, which
 * NationError also uses. The catalogue is indexed directly by message id, and compile-time checks
 * tie its order, its size and its argument lists to the texts. Formatting relies on those checks
 * and does not test the arguments again at run time.
 */
#include "descriptions/messages.h"

#include "platform/platform.h"

namespace {

// Each text with the order of its arguments: f file, l line, w word.
struct CatalogueEntry {
  // Repeats the entry's own position, so that the compile-time check can catch an entry out of
  // order.
  NdsMsg id;
  const char* text;
  // One letter per conversion, from left to right: "%s : Undefined identifier %s at line %d" has
  // "fwl". It is empty, not null, when the text has no conversions.
  const char* args;
};

// Kept in the order of NdsMsg: a new message goes at the same place in both, or the build stops.
constexpr CatalogueEntry Catalogue[] = {
    {NdsMsg::CouldNotOpen, "Could not open %s", "f"},
    {NdsMsg::NoInformation, "%s : No information found.", "f"},
    {NdsMsg::NoWeaponFile, "Could not find WEAPON.NDS", ""},
    {NdsMsg::NoWeaponInformation, "No information found in WEAPON.NDS", ""},
    {NdsMsg::NoWeaponMembers, "[MEMBERS] not found in WEAPON.NDS", ""},
    {NdsMsg::UnrecognisedCommand, "Unrecognised command in line %d", "l"},
    {NdsMsg::UnknownConstant, "Unknown constant : %s", "w"},
    {NdsMsg::TooManyMembers, "%s : Too many members.", "f"},
    {NdsMsg::UnexpectedReference, "%s : Unexpected section [REFERENCE]", "w"},
    {NdsMsg::IdentifierNotFound, "%s : Identifier %s not found.", "fw"},
    {NdsMsg::UndefinedIdentifierAt, "%s : Undefined identifier %s at line %d", "fwl"},
    {NdsMsg::UndefinedMonster, "( %s ) %d :Undefined monster : %s", "flw"},
    {NdsMsg::UnknuwnMonsterId, "%d ( %s ) : Unknuwn monster ID : %s", "lfw"},
    {NdsMsg::UnknownParentMonster, "%d ( %s ) : Unknown parent monster : %s", "lfw"},
    {NdsMsg::UnknownMonsterId, "%d ( %s ) : Unknown monster ID : %s", "lfw"},
    {NdsMsg::DuplicateIdentifier, "( %s ) %d : Duplicate identifier: %s", "flw"},
    {NdsMsg::UnknownIdentifier, "( %s ) %d :Unknown identifier : %s", "flw"},
    {NdsMsg::UnknuwnUpgradeType, "( %s ) %d :Unknuwn upgrade type.", "fl"},
    {NdsMsg::UndeclaredIdentifier, "( %s ) %d :Undeclared identifier : %s", "flw"},
    {NdsMsg::UndefinedUpgradeName, "( %s ) %d :Undefined upgrade name : %s", "flw"},
    {NdsMsg::UndefinedIdentifier, "( %s ) %d :Undefined identifier : %s", "flw"},
    {NdsMsg::UnknownAiCoefficient, "%d ( %s ) : Unknown AI coefficient : %s", "lfw"},
    {NdsMsg::DuplicateIcon, "( %s ) %d : Duplicate icon identifier: %s", "flw"},
    {NdsMsg::IncorrectIcon, "(%s) %d :Incorrect icon definition, unknown identifier: %s", "flw"},
    {NdsMsg::UnknownButtonIcon, "(%s)%d :Unknown identifier :%s", "flw"},
    {NdsMsg::InvalidMoreWeaponCount, "(%s) %d : Invalid amount of additional weapon.", "fl"},
    {NdsMsg::UnknownMenuGroup, "%d (%s) :Unknown [COMMONMENU] section : %s", "lfw"},
    {NdsMsg::UnknownRoleName, "%d (%s) :Unknown reference name in section [FUNCTIONALITY]: %s", "lfw"},
    {NdsMsg::UnknownIconId, "%d ( %s ) : Unknown icon identifier : %s", "lfw"},
    {NdsMsg::UnknownWeaponStatus, "%d ( %s ) : Unknown Weapon status : %s", "lfw"},
    {NdsMsg::UnknownAccessTarget, "%d ( %s ) : Unknown monster/upgrade identifief in [ACCESSCONTROL]: %s", "lfw"},
    {NdsMsg::UnknownAccessMonster, "%d ( %s ) : Unknown monster ID in [ACCESSCONTROL] : %s", "lfw"},
    {NdsMsg::UnknownSoundId, "Unknown Sound ID: %s", "w"},
    {NdsMsg::UnknownSoundFunction, "(%s) %d :Unknown sound function : %s", "flw"},
    {NdsMsg::InvalidResourceUpgrade, "( %s ) %d :Invalid [RESOURCEUPGRADE] ID: %s", "flw"},
    {NdsMsg::WeaponIdentifierNotFound, "Identifier %s not found.", "w"},
    {NdsMsg::UnknownParentWeapon, "%d (WEAPON.NDS) : Unknown parent weapon : %s", "lw"},
    {NdsMsg::IllegalNucluse, "Illegal value for NUCLUSE : %s", "w"},
    {NdsMsg::IdWeaponUnknownConstant, "[IDWEAPON] %d :Unknown constant: %s", "lw"},
    {NdsMsg::UnknownWeaponId, "Unknown weapon ID: %s", "w"},
    {NdsMsg::UndefinedAiDirective, "%s, line %d :Undefined AI directive : %s", "flw"},
    {NdsMsg::UnknownGroupMonster, "%s, line %d :Unknown monster ID in #DEFGRP: %s", "flw"},
    {NdsMsg::UnknownPlanId, "%s, line %d :Unknown ID: %s", "flw"},
    {NdsMsg::NumberExpected, "( %s ) %d :Number expected : %s", "flw"},
    {NdsMsg::UnexpectedEnd, "( %s ) %d :Unexpected end of file.", "fl"},
    {NdsMsg::ValueOutOfRange, "( %s ) %d :Value out of range : %s", "flw"},
    {NdsMsg::TooManyEntries, "( %s ) %d :Too many entries : %s", "flw"},
    {NdsMsg::CircularReference, "%d (WEAPON.NDS) : Circular reference : %s", "lw"},
};

constexpr size_t CatalogueSize = sizeof Catalogue / sizeof Catalogue[0];
// Count has to stay the last enumerator for this to hold.
static_assert(CatalogueSize == static_cast<size_t>(NdsMsg::Count), "one text per message");

// Every entry sits at its own index, and each conversion of its text takes
// an argument of its kind: %d the line, %s the file or the word.
constexpr bool CatalogueIsConsistent() {
  for (size_t i = 0; i < CatalogueSize; i++) {
    if (static_cast<size_t>(Catalogue[i].id) != i) return false;
    const char* a = Catalogue[i].args;
    for (const char* p = Catalogue[i].text; *p; p++) {
      if (*p != '%') continue;
      p++;
      // Each conversion uses up one letter. "%s" accepts both f and w, so a swap of these two is
      // not noticed here; a "%%" or a width is refused, which lets the formatter step over exactly
      // two characters.
      if (*p == 'd' && *a == 'l') a++;
      else if (*p == 's' && (*a == 'f' || *a == 'w')) a++;
      else return false;
    }
    // A letter left over means the list names more arguments than the text has conversions.
    if (*a) return false;
  }
  return true;
}
static_assert(CatalogueIsConsistent(), "message texts and argument lists agree");

// The line as "%d" writes it; returns its length.
size_t DecimalText(char (&out)[12], int value) {
  // At most a sign and ten digits: room for the terminator.
  char digits[10];
  size_t n = 0;
  // Negated as unsigned, because the lowest int has no positive counterpart: -2147483648 gives the
  // magnitude 2147483648, still ten digits.
  uint32_t v = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  // Runs at least once, so 0 is written as "0". Digits come out lowest first: 305 is stored as 5,
  // 0, 3 and turned round below.
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  size_t len = 0;
  if (value < 0) out[len++] = '-';
  while (n) out[len++] = digits[--n];
  // No terminator is written; the length tells the caller where to put it.
  return len;
}

}  // namespace

// Writes the message into out, cut to fit and always terminated when size is not zero. Callers
// pass every argument they have; the entry picks those its text uses and their order.
void FormatNdsMessage(char* out, size_t size, NdsMsg id, const char* file, int line, const char* word) {
  if (!out || size == 0) return;
  // Every report of a loader passes here, hundreds for a damaged file: one
  // loop over the bytes, no call per piece (each library call is checked
  // whole by the sanitizers, which costs more than these short copies).
  size_t n = 0;
  // The last byte is kept for the terminator: a buffer of 8 takes at most 7 characters, and a
  // buffer of 1 gives an empty text.
  const size_t last = size - 1;
  auto put = [&](const char* s) {
    while (*s && n < last) out[n++] = *s++;
  };
  size_t index = static_cast<size_t>(id);
  // An id outside the catalogue gives an empty text instead of a read past the table.
  if (index < CatalogueSize) {
    const CatalogueEntry& e = Catalogue[index];
    const char* a = e.args;
    // Every "%" of a text begins a conversion (checked above).
    for (const char* p = e.text; *p && n < last; p++) {
      if (*p != '%') {
        out[n++] = *p;
        continue;
      }
      // Moves in step with the conversions; the check above ensures there is a letter for each.
      const char kind = *a++;
      if (kind == 'l') {
        char num[12];
        // At most 11 characters come back, so the terminator still fits in the 12.
        num[DecimalText(num, line)] = 0;
        put(num);
      } else if (const char* s = kind == 'f' ? file : word) {
        put(s);
      }
      // Steps over the conversion's letter, while the loop's own step passes the "%". This also
      // happens when file or word is null, which leaves its place in the text empty.
      p++;
    }
  }
  out[n] = 0;
}

void NdsReport(NdsMsg id, const char* file, int line, const char* word) {
  // A long path or word is cut at MessageSize and cannot overrun the buffer.
  char text[MessageSize];
  FormatNdsMessage(text, sizeof text, id, file, line, word);
  NdsError(text);
}

// Null is shown as an empty text under the caption.
void NdsError(const char* text) { plat::MessageBox(text ? text : "", NationLoadingCaption, plat::MB_OK | plat::MB_ICONWARNING); }

void NationError(const char* text) { NdsError(text); }
