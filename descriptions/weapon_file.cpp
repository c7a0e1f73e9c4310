/*
 * Parses the weapon file into the global weapon tables. Load empties the tables, loads the
 * graphics collection named in the header, then takes one record at a time and hands it to the
 * handler of the current section. Declaring handlers append a name and a record at the same index;
 * the others look names up and store indexes into records already there. Lookups see just what has
 * been declared so far, so a line that refers to a weapon must come after its declaration.
 */
#include "descriptions/weapon_file.h"

#include <cstring>

#include "descriptions/desc_lang.h"
#include "descriptions/messages.h"
#include "descriptions/monster_type.h"
#include "engine/sound_list.h"
#include "units/nation.h"

Weapon Weapons[MaxWeapons];
std::vector<std::string> WeaponNames;
int NWeapons = 0;
int16_t NucluseWeapons[4] = {-1, -1, -1, -1};
// Must keep the order of WeaponRole: the position where a key matches is used directly as the
// index into IdWeapon.
const char* const WeaponRoleKeys[NumWeaponRoles] = {
    "ID_FIRE", "ID_FIRE1", "ID_MAGW", "ID_EXPL1", "ID_EXPL2", "ID_GLASSFLY", "ID_GLASSBROKEN",
    "ID_MAGEXP", "ID_FOG", "ID_FOG1", "ID_FIREX",
};
// Each entry is spelled out because 0 is a valid weapon index; a role added without an initializer
// here would start out as weapon 0.
uint16_t IdWeapon[NumWeaponRoles] = {NoRoleWeapon, NoRoleWeapon, NoRoleWeapon, NoRoleWeapon,
                                     NoRoleWeapon, NoRoleWeapon, NoRoleWeapon, NoRoleWeapon,
                                     NoRoleWeapon, NoRoleWeapon, NoRoleWeapon};

namespace {

using Word = char[WordSize];

class WeaponLoader {
 public:
  void Load(const char* path);

 private:
  bool W(Word& w) { return r_.Word(w); }
  bool N(int32_t& v) { return r_.Number(v); }
  // Each record handler calls this exactly once on every path, broken lines included.
  void Drop() { r_.EndRecord(); }
  void Report(NdsMsg id, const char* word = nullptr) { r_.Report(id, word); }
  int Find(const char* name) const { return FindName(WeaponNames, name, NWeapons); }

  // The next index for a declaration: a fresh record with the name, or
  // null when the table is full (reported once).
  Weapon* Declare(const char* name);
  void Members(const char* name);
  void ChildWeapon(const char* name);
  void Nucli(const char* name);
  void Reference(const char* name);
  void Constant(const char* name);
  void IdWeaponRecord(const char* key);
  void SoundRecord(const char* name);

  DescReader r_;
  bool fullReported_ = false;
};

// NWeapons and WeaponNames must be cleared together, since a name's position is its weapon's
// index.
void ResetWeaponTables() {
  for (Weapon& w : Weapons) w = Weapon{};
  WeaponNames.clear();
  NWeapons = 0;
  for (int16_t& n : NucluseWeapons) n = -1;
  for (uint16_t& r : IdWeapon) r = NoRoleWeapon;
}

void WeaponLoader::Load(const char* path) {
  // Comes before the open, so a file that cannot be opened leaves empty tables and not those of an
  // earlier load.
  ResetWeaponTables();
  if (!r_.Open(path)) return NdsReport(NdsMsg::NoWeaponFile, nullptr, 0, nullptr);
  Word base;
  if (!r_.ReadHeader(base)) {
    Report(NdsMsg::NoWeaponInformation);
    r_.Close();
    return;
  }
  // Needed before the first record: Members takes its looks from this collection.
  WeaponNation.LoadAnimations(base, 255, 9);

  Word word;
  for (;;) {
    DescItem item = r_.Next(word);
    if (item == DescItem::End) break;
    if (item == DescItem::Section) continue;
    switch (r_.Section()) {
      case SecMembers: Members(word); break;
      case SecChildWeapon: ChildWeapon(word); break;
      case SecNucli: Nucli(word); break;
      case SecReference: Reference(word); break;
      case SecConstant: Constant(word); break;
      case SecIdWeapon: IdWeaponRecord(word); break;
      case SecSound: SoundRecord(word); break;
      // The nation file's sections have no records here.
      default: Drop(); break;
    }
  }
  if (!r_.KeywordSeen()) Report(NdsMsg::NoWeaponMembers);
  r_.Close();
}

Weapon* WeaponLoader::Declare(const char* name) {
  if (NWeapons >= MaxWeapons) {
    if (!fullReported_) Report(NdsMsg::TooManyEntries, name);
    fullReported_ = true;
    return nullptr;
  }
  // Name and record grow in step, which keeps the name's position equal to the weapon's index.
  WeaponNames.emplace_back(name);
  Weapon* w = &Weapons[NWeapons++];
  *w = Weapon{};
  return w;
}

// NAME flags dirs piercing basic. The look is the collection's type at the
// weapon's own index; a line with a broken field, or beyond the
// collection, keeps its index with no look.
void WeaponLoader::Members(const char* name) {
  int32_t flags = 0, dirs = 0, piercing = 0, basic = 0;
  const bool ok = N(flags) && N(dirs) && N(piercing) && N(basic);
  Drop();
  // Taken before Declare raises NWeapons, so n is the index this weapon gets.
  const int n = NWeapons;
  Weapon* w = Declare(name);
  if (!w || !ok) return;
  MonsterType* look = n < WeaponNation.NMon ? WeaponNation.Mon[n] : nullptr;
  if (!look) return Report(NdsMsg::TooManyMembers);
  // The flag is set on the collection's type itself, so child weapons that share this look loop,
  // or do not, along with it.
  if (flags & 1) look->BuildFlags |= MonsterType::BF_LOOP;
  else look->BuildFlags &= static_cast<uint8_t>(~MonsterType::BF_LOOP);
  w->SetWeaponLook(WeaponNation, static_cast<uint16_t>(n), static_cast<uint8_t>(dirs));
  // Only the low 8 bits are kept: a piercing of 300 is stored as 44.
  w->Piercing = static_cast<uint8_t>(piercing);
  w->Basic = static_cast<uint8_t>(basic);
  w->DrawMode = static_cast<uint8_t>(flags & (kDrawBlended | kDrawTinted));
  w->Sound = -1;
}

// NAME PARENT dirs piercing basic: the look of the weapon at PARENT's index.
void WeaponLoader::ChildWeapon(const char* name) {
  Word parent;
  int32_t dirs = 0, piercing = 0, basic = 0;
  const bool ok = W(parent) && N(dirs) && N(piercing) && N(basic);
  Drop();
  // Looked up before Declare, so the weapon's own new entry cannot be taken for its parent.
  // Declare still runs after a failed lookup, to use up the index.
  const int p = ok ? Find(parent) : -1;
  Weapon* w = Declare(name);
  if (!w || !ok) return;
  if (p < 0) return Report(NdsMsg::UnknownParentWeapon, parent);
  w->SetWeaponLook(WeaponNation, static_cast<uint16_t>(p), static_cast<uint8_t>(dirs));
  w->Piercing = static_cast<uint8_t>(piercing);
  w->Basic = static_cast<uint8_t>(basic);
}

// NAME a b spell: a weapon that casts the spell.
void WeaponLoader::Nucli(const char* name) {
  int32_t a = 0, b = 0, spell = 0;
  const bool ok = N(a) && N(b) && N(spell);
  Drop();
  Weapon* w = Declare(name);
  if (w && ok) w->SetWeaponEffect(a, b, static_cast<uint16_t>(spell));
}

// WEAPON CHILD: shots of WEAPON launch CHILD where they end.
void WeaponLoader::Reference(const char* name) {
  Word child;
  if (!W(child)) return Drop();
  Drop();
  // Both names are looked up before returning, so a line with two unknown names reports both.
  const int w = Find(name), c = Find(child);
  if (w < 0) Report(NdsMsg::WeaponIdentifierNotFound, name);
  if (c < 0) Report(NdsMsg::WeaponIdentifierNotFound, child);
  if (w < 0 || c < 0) return;
  // An impact that launches its own weapon again never ends.
  for (int k = c, steps = 0; k >= 0 && steps <= MaxWeapons; k = Weapons[k].Child, steps++)
    if (k == w) return Report(NdsMsg::CircularReference, child);
  // A weapon has one child, so a later accepted line replaces an earlier one. With 0 launching 1
  // and 1 launching 2, a line making 0 the child of 2 walks 0, 1, 2, meets the weapon itself and
  // never gets here.
  Weapons[w].Child = static_cast<int16_t>(c);
}

// NUCLUSE W1 W2 W3 W4.
void WeaponLoader::Constant(const char* name) {
  if (CheckConstantName(name) < 0) return Drop();
  for (int i = 0; i < 4; i++) {
    Word w;
    // A line that ends early keeps the entries stored so far and leaves the rest as they were.
    if (!W(w)) return Drop();
    const int k = Find(w);
    if (k < 0) Report(NdsMsg::IllegalNucluse, w);
    NucluseWeapons[i] = static_cast<int16_t>(k);
  }
  Drop();
}

// KEY WEAPON.
void WeaponLoader::IdWeaponRecord(const char* key) {
  Word weapon;
  if (!W(weapon)) return Drop();
  Drop();
  int role = -1;
  for (int i = 0; i < NumWeaponRoles; i++)
    if (std::strcmp(key, WeaponRoleKeys[i]) == 0) role = i;
  if (role < 0) return Report(NdsMsg::IdWeaponUnknownConstant, key);
  const int k = Find(weapon);
  if (k < 0) return Report(NdsMsg::WeaponIdentifierNotFound, weapon);
  // Reached only when key and weapon are both known; a refused line leaves the role's earlier
  // weapon, and a later valid line for the same role wins.
  IdWeapon[role] = static_cast<uint16_t>(k);
}

// WEAPON SOUND.
void WeaponLoader::SoundRecord(const char* name) {
  Word sound;
  if (!W(sound)) return Drop();
  Drop();
  const int k = Find(name);
  if (k < 0) return Report(NdsMsg::UnknownWeaponId, name);
  const int id = FindName(SoundNames, sound, NSoundIds);
  if (id < 0) Report(NdsMsg::UnknownSoundId, sound);
  // An id above 32767 would turn negative in 16 bits (40000 becomes -25536), so it is stored as
  // -1, as an unknown sound is. Either way an earlier sound of the weapon is replaced.
  Weapons[k].Sound = static_cast<int16_t>(id < 0 || id > 0x7FFF ? -1 : id);
}

}  // namespace

void LoadWeapons(const char* file) {
  WeaponLoader loader;
  loader.Load(file);
}
