// The spell weapons the kit's nation files give their casters in
// "[MOREWEAPON]". "weapon.nds" declares them (with "[NUCLI]", after the
// weapon looks of types.h) under these names, each casting its spell type.
#pragma once

namespace datakit::weapons {

// The kit writes "weapon.nds", so the nation files give their types the
// weapons it declares.
constexpr bool kWeaponFileWritten = true;

struct SpellWeapon {
  const char* name;
  int spellType;
};

constexpr SpellWeapon kSpellWeapons[] = {
    {"FIRERING", 1},   {"FIRERAIN", 3},   {"GLASSRAIN", 4}, {"BOOSTRING", 5},
    {"WEAKENRING", 6}, {"FIRESHIELD", 7}, {"FARSIGHT", 8},  {"LIFTRING", 9},
};
constexpr int kSpellWeaponCount = sizeof kSpellWeapons / sizeof kSpellWeapons[0];

}  // namespace datakit::weapons
