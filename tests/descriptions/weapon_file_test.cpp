// The weapon file: declarations and their indexes and looks, references,
// constants, roles and sounds, the loader's messages, and the kit's file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "airsea/shots.h"
#include "airsea/weapons.h"
#include "descriptions/desc_lang.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "descriptions/weapon_file.h"
#include "platform/platform.h"
#include "engine/sound.h"
#include "tests/harness/harness.h"
#include "tests/descriptions/nation_file_fixture.h"
#include "units/graphics.h"
#include "units/nation.h"

namespace {

using nationfx::Boxes;

// A collection "wx" of four looks: look t has life 10 + t, damages 20 + t
// and 30 + t, range t.
void WriteLooks(int types = 4) {
  // The casts keep the low byte, so each value must stay under 256. Life comes back as a weapon's
  // Frames: look 2 gives 12.
  nationfx::WriteCollection("wx", types, [](int t, uint8_t* r) {
    r[50] = static_cast<uint8_t>(10 + t);
    r[60] = static_cast<uint8_t>(20 + t);
    r[62] = static_cast<uint8_t>(30 + t);
    r[66] = static_cast<uint8_t>(t);
  });
}

// Each test starts with the same four looks and two sound names, then loads a small weapon file
// through Load and checks the global tables by weapon name.
class WeaponFile : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    WriteLooks();
    // A sound's place in this list is its ID, so a weapon given S1 ends up with Sound 1.
    nationfx::UseSounds({"S0", "S1"});
  }
  void Load(const std::string& body) {
    harness::WriteFile("w.nds", "// weapons\nwx\n" + body);
    // Cleared just before loading, so Boxes() holds the messages of this load alone.
    plat::ClearMessageBoxLog();
    LoadWeapons("w.nds");
  }
  static int Index(const char* name) { return FindName(WeaponNames, name, NWeapons); }
  // The name must have been declared: Index gives -1 for an unknown one, which is no place in
  // Weapons.
  static const Weapon& W(const char* name) { return Weapons[Index(name)]; }
};

TEST_F(WeaponFile, FlagsGiveTheLoopBitAndTheDrawMode) {
  // Bit 1 is the loop and the rest is the draw mode: 5 = 1 + 4 loops and draws with mode 4.
  struct Case {
    int flags;
    bool loops;
    uint8_t drawMode;
  } cases[] = {{1, true, 0}, {2, false, 2}, {4, false, 4}, {6, false, 6}, {5, true, 4}, {0, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Load("[MEMBERS]\nA " + std::to_string(c.flags) + " 1 7 8\n");
    // Still one after every case: a load replaces the table and does not add to it.
    ASSERT_EQ(NWeapons, 1);
    EXPECT_EQ((WeaponNation.Mon[0]->BuildFlags & MonsterType::BF_LOOP) != 0, c.loops);
    EXPECT_EQ(W("A").DrawMode, c.drawMode);
    EXPECT_EQ(W("A").Sound, -1);
    EXPECT_TRUE(Boxes().empty());
  }
}

TEST_F(WeaponFile, MembersTakeTheLookAtTheirOwnIndexWithAChildBetween) {
  // The child takes an index like a member does: A is 0, C is 1 and B is 2, so B skips look 1.
  Load("[MEMBERS]\n"
       "A 1 8 5 6\n"
       "[CHILDWEAPON]\n"
       "C A 1 40 41\n"
       "[MEMBERS]\n"
       "B 0 1 7 8\n");
  ASSERT_EQ(NWeapons, 3);
  EXPECT_EQ(WeaponNames, (std::vector<std::string>{"A", "C", "B"}));
  const Weapon& a = W("A");
  EXPECT_EQ(a.Look, 0);
  EXPECT_EQ(a.Frames, 10);
  EXPECT_EQ(a.FramesPerDir, 1);  // 10 / 8
  EXPECT_EQ(a.Range, 0);
  EXPECT_EQ(a.Piercing, 5);  // the line's, not the look's
  EXPECT_EQ(a.Basic, 6);
  const Weapon& c = W("C");
  EXPECT_EQ(c.Look, 0);  // the parent's index
  EXPECT_EQ(c.Frames, 10);
  EXPECT_EQ(c.Piercing, 40);
  EXPECT_EQ(c.Basic, 41);
  EXPECT_EQ(c.DrawMode, 0);
  EXPECT_EQ(c.Sound, -1);
  const Weapon& b = W("B");
  EXPECT_EQ(b.Look, 2);  // its own index, though only two members were declared
  EXPECT_EQ(b.Frames, 12);
  EXPECT_EQ(b.FramesPerDir, 12);
  // Look 2 has a range byte of 2, which the weapon holds as 6.
  EXPECT_EQ(b.Range, 6);
  EXPECT_EQ(b.SpellType, 0);
  EXPECT_EQ(b.Child, kNoWeaponKind);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(WeaponFile, ReferencesResolveEarlierNamesOnly) {
  Load("[MEMBERS]\nA 1 1 0 0\nB 0 1 0 0\n"
       "[REFERENCE]\nA B\nB LATER\n"
       "[MEMBERS]\nLATER 0 1 0 0\n"
       "[REFERENCE]\nNONE A\n");
  EXPECT_EQ(W("A").Child, Index("B"));
  // LATER is declared further down, but a reference is looked up when its line is read and is not
  // tried again.
  EXPECT_EQ(W("B").Child, kNoWeaponKind);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Identifier LATER not found.", "Identifier NONE not found."}));
}

// The check follows the whole chain: once A leads to B and B to C, giving C the child A would
// close a ring. The refused line leaves the child as it was, so A can still take B after "A A"
// fails.
TEST_F(WeaponFile, AWeaponCannotBecomeItsOwnChild) {
  Load("[MEMBERS]\nA 0 1 0 0\nB 0 1 0 0\nC 0 1 0 0\n"
       "[REFERENCE]\nA A\nA B\nB C\nC A\n");
  EXPECT_EQ(W("A").Child, Index("B"));
  EXPECT_EQ(W("B").Child, Index("C"));
  EXPECT_EQ(W("C").Child, kNoWeaponKind);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"8 (WEAPON.NDS) : Circular reference : A",
                                               "11 (WEAPON.NDS) : Circular reference : A"}));
}

TEST_F(WeaponFile, SpellCastersConstantsRolesAndSounds) {
  // The indexes expected below follow from the order of declaration: A is 0, B is 1 and RING, a
  // spell caster without a look, is 2.
  Load("[MEMBERS]\nA 0 1 0 0\nB 0 1 0 0\n"
       "[NUCLI]\nRING 7 8 9\n"
       "[CONSTANT]\nNUCLUSE A B X RING\nOTHER A B A B\n"
       "[IDWEAPON]\nID_FIREX RING\nID_FOG B\nID_NONE A\nID_FIRE X\n"
       "[SOUND]\nA S1\nB NOISE\nX S0\n");
  const Weapon& ring = W("RING");
  EXPECT_EQ(ring.SpellType, 9);
  EXPECT_EQ(ring.Look, kNoLook);
  EXPECT_EQ(ring.Sound, -1);
  EXPECT_EQ(ring.DrawMode, 0);
  EXPECT_EQ(NucluseWeapons[0], 0);
  EXPECT_EQ(NucluseWeapons[1], 1);
  // An unknown name fills its own slot with -1, so RING after it still lands in slot 3.
  EXPECT_EQ(NucluseWeapons[2], -1);
  EXPECT_EQ(NucluseWeapons[3], 2);
  EXPECT_EQ(IdWeapon[ID_FIREX], 2);
  EXPECT_EQ(IdWeapon[ID_FOG], 1);
  // Roles with no line keep NoRoleWeapon, and so does ID_FIRE, whose line names the unknown weapon
  // X.
  for (int r : {ID_FIRE, ID_FIRE1, ID_MAGW, ID_EXPL1, ID_EXPL2, ID_GLASSFLY, ID_GLASSBROKEN, ID_MAGEXP, ID_FOG1})
    EXPECT_EQ(IdWeapon[r], NoRoleWeapon) << WeaponRoleKeys[r];
  EXPECT_EQ(W("A").Sound, 1);
  EXPECT_EQ(W("B").Sound, -1);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "Illegal value for NUCLUSE : X", "Unknown constant : OTHER",
                         "[IDWEAPON] 14 :Unknown constant: ID_NONE", "Identifier X not found.",
                         "Unknown Sound ID: NOISE", "Unknown weapon ID: X"}));
  // Launching a role that was never named makes nothing.
  InitWeapons();
  SpawnExplosion(1000, 1000);
  LaunchShotDir(IdWeapon[ID_FIRE], 1000, 1000, 0, 4, 0, 0xFFFF);
  // ShotHint still at 0 is the sign that neither call above took a shot slot.
  EXPECT_EQ(ShotHint, 0);
}

TEST_F(WeaponFile, LinesThatCannotBeUsedKeepTheirIndex) {
  Load("[MEMBERS]\n"
       "A 1 1 3 4\n"
       "BROKEN x 1 3 4\n"
       "[CHILDWEAPON]\n"
       "ORPHAN NOBODY 1 5 5\n"
       "[MEMBERS]\n"
       "D 0 1 9 9\n"
       "E 0 1 9 9\n");  // index 4: past the four looks
  EXPECT_EQ(WeaponNames, (std::vector<std::string>{"A", "BROKEN", "ORPHAN", "D", "E"}));
  EXPECT_EQ(W("A").Look, 0);
  EXPECT_EQ(W("BROKEN").Look, kNoLook);
  EXPECT_EQ(W("ORPHAN").Look, kNoLook);
  // BROKEN and ORPHAN hold indexes 1 and 2 although they failed, so D is 3 and takes look 3.
  // Dropping failed lines would shift the look of every member after them.
  EXPECT_EQ(W("D").Look, 3);
  EXPECT_EQ(W("E").Look, kNoLook);
  // The line's 9 is not taken over either: a member past the looks gets no values.
  EXPECT_EQ(W("E").Piercing, 0);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"( w.nds ) 5 :Number expected : x",
                                               "7 (WEAPON.NDS) : Unknown parent weapon : NOBODY",
                                               "w.nds : Too many members."}));
}

TEST_F(WeaponFile, NoMoreThanTheTableHolds) {
  std::string body = "[NUCLI]\n";
  for (int i = 0; i < MaxWeapons + 3; i++) body += "N" + std::to_string(i) + " 0 0 1\n";
  body += "[REFERENCE]\nN0 N1\n";
  Load(body);
  EXPECT_EQ(NWeapons, MaxWeapons);
  // The section after the overflow is still read: N0 gets N1, index 1, as its child.
  EXPECT_EQ(W("N0").Child, 1);
  EXPECT_EQ(Index("N1024"), -1);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"( w.nds ) 1028 :Too many entries : N1024"}));
}

TEST_F(WeaponFile, TheFilesOwnMessages) {
  struct Case {
    const char* name;
    const char* text;  // null: no file
    std::vector<std::string> boxes;
  } cases[] = {
      {"missing", nullptr, {"Could not find WEAPON.NDS"}},
      {"comments only", "// a\n// b\n", {"No information found in WEAPON.NDS"}},
      {"no keyword", "wx\nA 1 1 1 1\n", {"[MEMBERS] not found in WEAPON.NDS"}},
      {"a nation section is skipped", "wx\n[BUILDINGS]\nA\n[MEMBERS]\nB 0 1 0 0\n", {}},
      {"[END] ends it", "wx\n[MEMBERS]\nA 0 1 0 0\n[END]\nB 0 1 0 0\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the file of the case before, so that a null text really means no file.
    std::remove("w.nds");
    // Written without Load's two header lines, because some cases are about what the file starts
    // with.
    if (c.text) harness::WriteFile("w.nds", std::string(c.text));
    plat::ClearMessageBoxLog();
    LoadWeapons("w.nds");
    EXPECT_EQ(Boxes(), c.boxes);
  }
  // Only the last case's table is left here, and B, which stands after [END], is not in it.
  EXPECT_EQ(WeaponNames, (std::vector<std::string>{"A"}));
}

TEST_F(WeaponFile, TheKitsFileAndNationsLoadWithoutAMessage) {
  LoadMonsterSprites();
  LoadSoundList("SoundList.txt");  // the names only: no device here
  // Without sound names the file's sound lines would each give a message, and the check below
  // would fail for the wrong reason.
  ASSERT_GT(NSoundIds, 0);
  plat::ClearMessageBoxLog();
  LoadWeapons("weapon.nds");
  // Nations come after the weapons, since their units look up weapons that must already be in the
  // table.
  for (const char* file : {"PEOPLES.nds", "Orcs.nds"}) LoadNation(file, 1, 0);
  EXPECT_TRUE(plat::MessageBoxLog().empty());
  // The fixed kinds: a building's debris and the teleport mark.
  ASSERT_GT(NWeapons, 21);
  // These indexes depend on the order of lines in the kit's file: a weapon inserted before them
  // would move both.
  EXPECT_EQ(WeaponNames[3], "BUILDINGBLAST");
  EXPECT_EQ(WeaponNames[21], "TELEPORTFLASH");
  for (int r = 0; r < NumWeaponRoles; r++) EXPECT_NE(IdWeapon[r], NoRoleWeapon) << WeaponRoleKeys[r];
  for (int i = 0; i < NWeapons; i++) {
    const Weapon& w = Weapons[i];
    EXPECT_TRUE(w.SpellType != 0 || w.Look >= 0) << WeaponNames[i] << " has a look or casts";
  }
  // The nation's shooters got their weapons, the mage its spells.
  int armed = 0;
  // A type slot can be null, so the pointer is tested before MainWeapon, which is negative for a
  // type without a weapon.
  for (int t = 0; t < Nations[0].NMon; t++) armed += Nations[0].Mon[t] && Nations[0].Mon[t]->MainWeapon >= 0;
  EXPECT_GT(armed, 10);
}

}  // namespace
