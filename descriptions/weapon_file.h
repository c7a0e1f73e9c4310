// The weapon file "weapon.nds": every weapon kind of the game with its look
// (a type of the weapons' graphics collection, loaded into WeaponNation),
// its child weapon, the weapons of the spells' roles and the weapons'
// sounds. Read once at start-up, before the nation files, which give their
// types weapons by these names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "airsea/weapons.h"

constexpr int MaxWeapons = 1024;

// The weapons in declaration order; a weapon's index is its place.
extern Weapon Weapons[MaxWeapons];
extern std::vector<std::string> WeaponNames;
extern int NWeapons;

// The four weapons of "[CONSTANT] NUCLUSE"; -1 for a name not found.
// Stored only: nothing in the game reads them.
extern int16_t NucluseWeapons[4];

// The weapons the spells launch by role.
enum WeaponRole : int {
  ID_FIRE,
  ID_FIRE1,
  ID_MAGW,
  ID_EXPL1,
  ID_EXPL2,
  ID_GLASSFLY,
  ID_GLASSBROKEN,
  ID_MAGEXP,
  ID_FOG,
  ID_FOG1,
  ID_FIREX,
  NumWeaponRoles
};
extern const char* const WeaponRoleKeys[NumWeaponRoles];
// A role the file never names has none, and launching none makes nothing.
constexpr uint16_t NoRoleWeapon = 0xFFFF;
extern uint16_t IdWeapon[NumWeaponRoles];

// Reads the weapon file (its problems are reported in the loader's box and
// loading goes on with the next line). Every declaration takes the next
// index, also one whose line cannot be used (it keeps no look), so the
// indexes the nation files and the program rely on stay in place; past
// MaxWeapons declarations are refused. A "[REFERENCE]" that would make a
// weapon its own child, directly or through others, is refused.
void LoadWeapons(const char* file);
