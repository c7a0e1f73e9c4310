// The nation description file's unit-type sections: declarations with
// their defaults and costs, children, weapons and their letters, buildings,
// products, the messages of unknown identifiers, the limits, the file name,
// and the kit's two files loaded as start-up loads them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/descriptions/nation_file_fixture.h"
#include "engine/sound.h"
#include "tools/datakit/sound_names.h"
#include "tools/datakit/types.h"
#include "tools/datakit/weapon_names.h"

namespace {

using nationfx::Boxes;
using nationfx::NationFileTest;
using MT = MonsterType;
using Strings = std::vector<std::string>;

// Three declarations, each for its own rules: A for the plain defaults, B for a record over two
// lines with three costs, C for a kind out of range and a full cost table.
TEST_F(NationFileTest, DeclaredTypesTakeTheDefaultsAndTheCostRule) {
  // The collection's record 0 holds the facings bit and a stray CANBUILD
  // bit: the declaration keeps the first and clears the second.
  nationfx::WriteCollection("fx", 8, [](int t, uint8_t* r) {
    // Offset 28 of the record is BuildFlags. The defaults clear CANBUILD and set the loop bit, so
    // only the facings bit survives from the collection.
    if (t == 0) r[28] = MT::BF_FACINGS | MT::BF_CANBUILD;
  });
  Load(
      "[MEMBERS] // id name and twelve values\n"
      "// 1 2 3 4 5 6 7 8 9 10 11 12 a comment of numbers\n"
      "A Plain_name 2 2 50 0 10 100 0 0 3 1 4 5\n"
      "B Two_words_here 4 3 600 7 11 200 30\n"
      "   40 6 2 1 5\n"
      "C C 12 1 1 0 1 5 0 9 1 0 0 0\n"
      "[MORERES]\n"
      "C 5 70\n"
      "C 6 1\n"
      "C 7 1\n"
      "A 0 5\n"
      "A 8 5\n"
      "A 2 12\n");
  // Message numbers count a record continued on a second line as one line, while a comment line
  // counts as usual. C stands on the seventh line of the file and is reported as 6; the lines
  // after it are shown one lower likewise.
  EXPECT_EQ(Boxes(), (Strings{"( t.nds ) 6 :Value out of range : 12", "( t.nds ) 10 :Too many entries : C",
                              "( t.nds ) 11 :Value out of range : 0", "( t.nds ) 12 :Value out of range : 8"}));

  const MT& a = T(0);
  EXPECT_EQ(a.Name, "Plain name");
  EXPECT_EQ(a.Kind, 2);
  EXPECT_EQ(a.LightRange, 2);
  EXPECT_EQ(a.LightMode, 1);
  EXPECT_EQ(a.Life, 50);
  EXPECT_EQ(a.BuildTime, 10);
  EXPECT_EQ(a.Price, 100);
  EXPECT_EQ(a.Range, 3);
  EXPECT_EQ(a.Vision, 3);
  EXPECT_EQ(a.Armour, 1);
  EXPECT_EQ(a.BasicDamage, 4);
  EXPECT_EQ(a.PiercingDamage, 5);
  // The defaults of a type no other section names.
  EXPECT_EQ(a.UnitFlags, 0);
  EXPECT_EQ(a.MoveFlags, MT::MF_WARRIORS);
  EXPECT_EQ(a.FireFlags, 0);
  EXPECT_EQ(a.SpecialFlags, 0);
  EXPECT_EQ(a.MenuFlags, 0);
  EXPECT_EQ(a.BuildFlags, MT::BF_FACINGS | MT::BF_LOOP);
  EXPECT_EQ(a.DelayTime, 8);
  EXPECT_EQ(a.ShotSpeed, 64);
  EXPECT_EQ(a.ShotReload, 16);
  EXPECT_EQ(a.SearchTries, 3);
  EXPECT_EQ(a.MaxAutoAmount, 2048);
  EXPECT_EQ(a.MainWeapon, MT::NoWeapon);
  EXPECT_EQ(a.NMoreWeapons, 0);
  EXPECT_EQ(a.NButtons, 0);
  EXPECT_TRUE(a.Buttons.empty());
  EXPECT_EQ(a.NUpgrades, 0);
  EXPECT_EQ(a.UnitLockType, MT::NoType);
  for (uint16_t s : {a.HitSound, a.ClickSound, a.OrderSound, a.DeathSound, a.BornSound, a.AttackSound, a.TreeSound,
                     a.GoldSound})
    EXPECT_EQ(s, MT::NoSound);
  for (int k = 0; k < 12; k++) EXPECT_EQ(a.SpellSlot[k], MT::NoSpellSlot);

  // A light above 2 lights nine points; the record continued on the next
  // line is read whole.
  const MT& b = T(1);
  EXPECT_EQ(b.Name, "Two words here");
  EXPECT_EQ(b.LightMode, 2);
  EXPECT_EQ(b.MaxMagic, 7);
  EXPECT_EQ(b.PiercingDamage, 5);

  struct Costs {
    int type;
    uint8_t kind[4];
    uint16_t amount[4];
  };
  // Kind 255 marks an empty slot. C's line has 5 gold, no wood and 9 oil, so oil goes to slot 2
  // and slot 1 stays free. "C 5 70" takes slot 1, "C 6 1" takes slot 3, and "C 7 1" finds no room.
  // Kinds 0 and 8 for A are refused, so "A 2 12" still finds slot 1.
  const Costs costs[] = {
      {0, {1, 2, 255, 255}, {100, 12, 0, 0}},  // gold only, then one more line
      {1, {1, 2, 3, 255}, {200, 30, 40, 0}},   // gold, wood and oil
      {2, {1, 5, 3, 6}, {5, 70, 9, 1}},        // oil leaves slot 1 to the next line
  };
  for (const Costs& c : costs) {
    SCOPED_TRACE(c.type);
    for (int s = 0; s < 4; s++) {
      EXPECT_EQ(T(c.type).CostKind[s], c.kind[s]) << s;
      EXPECT_EQ(T(c.type).CostAmount[s], c.amount[s]) << s;
    }
  }
  // A kind past the ten counters of a block is held at the last.
  EXPECT_EQ(T(2).Kind, 9);
}

// The child is a copy made when its line is read, followed by the defaults and its own values, so
// the order of the sections in the file decides what it inherits. EARLY and LATE have the same
// parent, on either side of its [WEAPON] line.
TEST_F(NationFileTest, ChildCopiesItsParentAsItStandsAtTheLine) {
  nationfx::WriteCollection("fx", 8, [](int t, uint8_t* r) {
    // Offsets 20 and 21 are SizeX and SizeY, so the footprint of 3 by 2 comes from the collection,
    // through the parent.
    if (t == 0) r[20] = 3, r[21] = 2;
  });
  // A child line gives kind, price, life, piercing damage, basic damage, range and armour after
  // the name. This order is not that of [MEMBERS], where range and armour come before the damages
  // and basic before piercing.
  Load(
      "[MEMBERS]\n"
      "P Parent 2 2 80 0 9 300 10 0 4 2 3 4\n"
      "Q Other 2 1 20 0 1 10 0 0 1 0 0 0\n"
      "[BUILDINGS]\n"
      "P\n"
      "[ON_CLICK_SOUND]\n"
      "P S1\n"
      "[VISIBILITY]\n"
      "P 7 5\n"
      "[CHILDMONSTER]\n"
      "EARLY P Early_child 5 77 99 1 2 3 4\n"
      "[WEAPON]\n"
      "P 30 20 AT W2\n"
      "[CHILDMONSTER]\n"
      "LATE P Late_child 6 78 98 5 6 7 8\n"
      "ORPHAN NOBODY Orphan 1 1 1 1 1 1 1\n"
      "[DELAYTIME]\n"
      "ORPHAN 3\n"
      "LATE 12\n");
  // The second message follows from the first: ORPHAN was never registered, so its later
  // [DELAYTIME] line finds no type.
  EXPECT_EQ(Boxes(), (Strings{"17 ( t.nds ) : Unknown parent monster : NOBODY",
                              "( t.nds ) 19 :Undefined monster : ORPHAN"}));
  // Two declared, two children: the type count follows the declarations.
  ASSERT_EQ(N().NMon, 4);
  // The collection's records that no line declared are gone with them.
  for (int t = 4; t < 8; t++) EXPECT_EQ(N().Mon[t], nullptr) << t;
  // Children take the places after the declared types in file order: P is 0, Q is 1, EARLY 2 and
  // LATE 3. The refused ORPHAN uses up no place.
  const MT& early = T(2);
  const MT& late = T(3);
  EXPECT_EQ(early.Name, "Early child");
  EXPECT_EQ(early.MainWeapon, MT::NoWeapon);  // the parent had none yet
  // Index 2 is W2, given to P before LATE's line. The speed and letters of that same [WEAPON] line
  // are back at the defaults in the child, as the loop below checks.
  EXPECT_EQ(late.MainWeapon, 2);
  EXPECT_EQ(late.DelayTime, 12);
  for (const MT* c : {&early, &late}) {
    // Kept from the parent: build time, footprint, building bit.
    EXPECT_EQ(c->BuildTime, 9);
    EXPECT_EQ(c->SizeX, 3);
    EXPECT_EQ(c->SizeY, 2);
    EXPECT_EQ(c->KindFlags & MT::KF_BUILDING, MT::KF_BUILDING);
    // The defaults: none of the parent's letters, sounds or sight, and
    // the animations loop again.
    EXPECT_EQ(c->FireFlags, 0);
    EXPECT_EQ(c->MoveFlags, MT::MF_WARRIORS);
    EXPECT_EQ(c->ShotSpeed, 64);
    EXPECT_EQ(c->ClickSound, MT::NoSound);
    EXPECT_EQ(c->Vision, 10);
    EXPECT_EQ(c->SearchTries, 3);
    EXPECT_EQ(c->LightMode, 1);
    EXPECT_EQ(c->BuildFlags & MT::BF_LOOP, MT::BF_LOOP);
    // Its own costs: gold only.
    EXPECT_EQ(c->CostKind[1], MT::NoCost);
  }
  EXPECT_EQ(late.Kind, 6);
  EXPECT_EQ(late.Price, 78);
  // The one price on the child line fills both Price and the gold slot. The parent's 300 gold and
  // 10 wood are dropped, which is why slot 1 is empty above.
  EXPECT_EQ(late.CostAmount[0], 78);
  EXPECT_EQ(late.Life, 98);
  EXPECT_EQ(late.PiercingDamage, 5);
  EXPECT_EQ(late.BasicDamage, 6);
  EXPECT_EQ(late.Range, 7);
  EXPECT_EQ(late.Armour, 8);
  // The parent keeps what it had.
  EXPECT_EQ(T(0).MainWeapon, 2);
  EXPECT_EQ(T(0).ShotSpeed, 30);
  EXPECT_EQ(T(0).Vision, 7);
}

// The letters of a [WEAPON] line are added to MoveFlags and FireFlags, while speed, reload and
// weapon are overwritten; the second line for T0 tells the two apart.
TEST_F(NationFileTest, WeaponLettersSetTheirBitsAndNeverClearThem) {
  struct Case {
    const char* letters;
    uint8_t move, fire;
  };
  // The expected bits are those added to the defaults. "xsAzS" shows that small and unknown
  // letters are passed over and that a letter may stand anywhere; "-" adds none. The last row
  // holds all seven letters: three bits in MoveFlags (0xE0) and four in FireFlags (0x0F).
  const Case cases[] = {
      {"AT", 0, MT::FF_LETTER_A | MT::FF_LETTER_T},
      {"SUW", MT::MF_LETTER_S | MT::MF_LETTER_U | MT::MF_LETTER_W, 0},
      {"PF", 0, MT::FF_LETTER_P | MT::FF_LETTER_F},
      {"-", 0, 0},
      {"xsAzS", MT::MF_LETTER_S, MT::FF_LETTER_A},
      {"FTPAWUS", 0xE0, 0x0F},
  };
  std::string members = "[MEMBERS]\n", weapons = "[WEAPON]\n";
  for (size_t i = 0; i < std::size(cases); i++) {
    members += "T" + std::to_string(i) + " N 2 1 1 0 1 1 0 0 1 0 0 0\n";
    weapons += "T" + std::to_string(i) + " 40 " + std::to_string(10 + i) + " " + cases[i].letters + " W1\n";
  }
  // A second line for T0: other values, no letters, no bits lost.
  weapons += "T0 50 9 - W3\n";
  Load(members + weapons);
  EXPECT_EQ(Boxes(), Strings{});
  for (size_t i = 0; i < std::size(cases); i++) {
    SCOPED_TRACE(cases[i].letters);
    const MT& t = T(static_cast<int>(i));
    EXPECT_EQ(t.MoveFlags, MT::MF_WARRIORS | cases[i].move);
    EXPECT_EQ(t.FireFlags, cases[i].fire);
    // T0 is left out because its second line has replaced these three values; its flags above are
    // still those of "AT".
    if (i > 0) {
      EXPECT_EQ(t.ShotSpeed, 40);
      EXPECT_EQ(t.ShotReload, 10 + i);
      EXPECT_EQ(t.MainWeapon, 1);
    }
  }
  EXPECT_EQ(T(0).ShotSpeed, 50);
  EXPECT_EQ(T(0).ShotReload, 9);
  EXPECT_EQ(T(0).MainWeapon, 3);
}

TEST_F(NationFileTest, TownFarmAndProductsOverLinesGivenTwice) {
  Load(
      "[MEMBERS]\n"
      "TOWN Town 4 3 900 0 50 500 0 0 1 5 0 0\n"
      "FARM Farm 3 1 300 0 30 200 0 0 1 5 0 0\n"
      "HUT Hut 4 1 200 0 20 100 0 0 1 5 0 0\n"
      "W Worker 0 1 30 0 10 50 0 0 1 0 1 1\n"
      "[BUILDINGS]\n"
      "TOWN\n"
      "FARM\n"
      "HUT\n"
      "[PRODUCE]\n"
      "TOWN 3 // the products follow, one per line\n"
      "  W\n"
      "  NOPE\n"
      "  FARM\n"
      "HUT 1\n"
      "W\n"
      "TOWN 1\n"
      "HUT\n"
      "W 0\n"
      "[DELAYTIME]\n"
      "W 4\n");
  // The product words belong to their record: its line is the one shown.
  EXPECT_EQ(Boxes(), Strings{"t.nds : Undefined identifier NOPE at line 12"});
  const uint8_t town = MT::UF_TOWN, farm = MT::UF_FARM;
  EXPECT_EQ(T(0).UnitFlags & (town | farm), town);
  EXPECT_EQ(T(1).UnitFlags & (town | farm), farm);
  // HUT has kind 4 like TOWN but gets neither bit, so the kind alone does not make a town.
  EXPECT_EQ(T(2).UnitFlags & (town | farm), 0);
  for (int t = 0; t < 3; t++) {
    EXPECT_EQ(T(t).KindFlags & MT::KF_BUILDING, MT::KF_BUILDING) << t;
    // [BUILDINGS] sets the building bit and clears the loop bit that the defaults had set.
    EXPECT_EQ(T(t).BuildFlags & MT::BF_LOOP, 0) << t;
  }
  EXPECT_EQ(T(3).KindFlags & MT::KF_BUILDING, 0);
  // The second TOWN list replaced the first (which had lost NOPE).
  EXPECT_EQ(N().ProduceCount[0], 1);
  // Products are kept as type indices: the first TOWN list was W and FARM, {3, 1}; the later line
  // leaves only HUT, {2}. Had the lists been joined, there would be three entries.
  EXPECT_EQ(N().ProduceList[0], (std::vector<uint16_t>{2}));
  EXPECT_EQ(N().ProduceCount[2], 1);
  EXPECT_EQ(N().ProduceList[2], (std::vector<uint16_t>{3}));
  // An empty list leaves the next line to be read.
  EXPECT_EQ(N().ProduceCount[3], 0);
  // A count of 0 must not take a word from the next line, or the [DELAYTIME] header would be lost
  // and W would keep the default 8.
  EXPECT_EQ(T(3).DelayTime, 4);
}

// Each line of the table, written in turn after a few declarations, gives
// exactly its message ({L} is its line number) or none.
struct MessageLine {
  const char* text;
  // Null when the line is to pass without a box. The test fills in "{L}"; some messages carry no
  // line number.
  const char* message;
};

const MessageLine kTypeSectionMessages[] = {
    {"[MEMBERS]", nullptr},
    {"A A 2 1 10 0 1 10 0 0 1 0 0 0", nullptr},
    {"B B 2 1 10 0 1 10 0 0 1 0 0 0", nullptr},
    {"[WEAPON]", nullptr},
    {"NOTYPE 1 1 - W1", "t.nds : Identifier NOTYPE not found."},
    {"A 1 1 - NOWEAPON", "t.nds : Identifier NOWEAPON not found."},
    {"[MOREWEAPON]", nullptr},
    {"NOTYPE 1 W1", "t.nds : Identifier NOTYPE not found."},
    {"A 1 NOWEAPON", "t.nds : Identifier NOWEAPON not found."},
    {"A many W1", "(t.nds) {L} : Invalid amount of additional weapon."},
    {"[BUILDINGS]", nullptr},
    {"NOTYPE", "t.nds : Undefined identifier NOTYPE at line {L}"},
    {"[PRODUCE]", nullptr},
    {"NOTYPE 0", "t.nds : Undefined identifier NOTYPE at line {L}"},
    {"[MORERES]", nullptr},
    {"NOTYPE 2 5", "t.nds : Undefined identifier NOTYPE at line {L}"},
    {"[WEAPONCENTER]", nullptr},
    {"NOTYPE 1 1", "{L} ( t.nds ) : Unknuwn monster ID : NOTYPE"},
    {"[RESOURCEABSORBERS]", nullptr},
    {"NOTYPE GOLD", "{L} ( t.nds ) : Unknown monster ID : NOTYPE"},
    {"A SILVER", nullptr},
    {"[CHILDMONSTER]", nullptr},
    {"KID NOTYPE Kid 1 1 1 1 1 1 1", "{L} ( t.nds ) : Unknown parent monster : NOTYPE"},
    {"[DELAYTIME]", nullptr},
    {"NOTYPE 1", "( t.nds ) {L} :Undefined monster : NOTYPE"},
    {"[VISIBILITY]", nullptr},
    {"NOTYPE 1 1", "( t.nds ) {L} :Undefined monster : NOTYPE"},
    {"[LIGHTPOINTS]", nullptr},
    {"NOTYPE 1 1", "( t.nds ) {L} :Undefined monster : NOTYPE"},
    {"[DANGERZONE]", nullptr},
    {"NOTYPE 1", "( t.nds ) {L} :Undefined monster : NOTYPE"},
    {"[LIFESHOTLOST]", nullptr},
    {"NOTYPE 1", "( t.nds ) {L} :Undefined monster : NOTYPE"},
    {"[USEFUL_FOR_DEFENSE]", nullptr},
    {"NOTYPE 1 1", "( t.nds ) {L} :Undefined monster : NOTYPE"},
    {"[USEFUL_FOR_ATTACK]", nullptr},
    {"NOTYPE 1 1", "( t.nds ) {L} :Undefined monster : NOTYPE"},
    {"[USEFUL_FOR_SCIENCE]", nullptr},
    {"NOTYPE 1 1", "( t.nds ) {L} :Undefined monster : NOTYPE"},
    {"[USEFUL_FOR_NARXOZ]", nullptr},
    {"NOTYPE 1 1", "( t.nds ) {L} :Undefined monster : NOTYPE"},
    {"[MAXAUTOAMOUNT]", nullptr},
    {"NOTYPE 1", "( t.nds ) {L} :Undefined monster : NOTYPE"},
    {"[MAGACTOR]", nullptr},
    {"NOTYPE 1 1", "( t.nds ) {L} :Undefined monster : NOTYPE"},
    {"[WEAPONCENTER8]", nullptr},
    {"NOTYPE 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "( t.nds ) {L} :Undefined monster : NOTYPE"},
    {"[UFOTRANSFORM]", nullptr},
    {"A NOTYPE", "( t.nds ) {L} :Undefined monster : NOTYPE"},
    {"[UNITLOCK]", nullptr},
    {"NOTYPE B 1", "( t.nds ) {L} :Undefined monster : NOTYPE"},
    {"[ENABLED]", nullptr},
    {"NOTYPE", "( t.nds ) {L} :Undefined monster : NOTYPE"},
    {"[CANREPAIR]", nullptr},
    {"NOTYPE", "( t.nds ) {L} :Undefined monster : NOTYPE"},
    {"[ON_DEATH_SOUND]", nullptr},
    {"NOTYPE S1", "( t.nds ) {L} :Undefined monster : NOTYPE"},
    {"A NOSOUND", "Unknown Sound ID: NOSOUND"},
    {"[UNITS_INTERFACE]", nullptr},
    {"NOTYPE 0", "( t.nds ) {L} :Undefined monster : NOTYPE"},
    {"[REFERENCE]", "[REFERENCE] : Unexpected section [REFERENCE]"},
    {"W1 W2", nullptr},
    {"[NUCLI]", nullptr},
    {"N1 1 2 3", nullptr},
};

TEST_F(NationFileTest, EveryUnknownIdentifierGivesItsOwnMessage) {
  std::string body;
  Strings expected;
  int line = 1;  // the header
  for (const MessageLine& m : kTypeSectionMessages) {
    body += std::string(m.text) + "\n";
    line++;
    if (!m.message) continue;
    std::string text = m.message;
    if (size_t at = text.find("{L}"); at != std::string::npos) text.replace(at, 3, std::to_string(line));
    expected.push_back(text);
  }
  Load(body);
  EXPECT_EQ(Boxes(), expected);
  // Nothing was written for the unknown types: the two known ones are as
  // declared, but for the sound that fell back to none.
  for (int t = 0; t < 2; t++) {
    SCOPED_TRACE(t);
    EXPECT_EQ(T(t).DelayTime, 8);
    EXPECT_EQ(T(t).KindFlags, 0);
    EXPECT_EQ(T(t).UnitFlags, 0);
    EXPECT_EQ(T(t).MenuFlags, 0);
    EXPECT_EQ(T(t).FireFlags, 0);
    EXPECT_EQ(T(t).MainWeapon, MT::NoWeapon);
    EXPECT_EQ(T(t).NMoreWeapons, 0);
    EXPECT_EQ(T(t).SpecialFlags, 0);
    EXPECT_EQ(T(t).UnitLockType, MT::NoType);
    EXPECT_EQ(T(t).CostKind[1], MT::NoCost);
    EXPECT_EQ(T(t).DeathSound, MT::NoSound);
  }
  // The child of an unknown parent took no place: the collection's count
  // stands.
  EXPECT_EQ(N().NMon, 8);
  // Index 2 is the place KID would have taken after A and B.
  EXPECT_TRUE(T(2).Name.empty());
  for (int t = 0; t < 8; t++) EXPECT_EQ(N().ProduceCount[t], 0);
}

TEST_F(NationFileTest, RefusedAndBoundedLines) {
  // Two records hold two types, so the third declaration, X, is refused, and its [DELAYTIME] line
  // then finds no such type.
  nationfx::WriteCollection("fx", 2);
  Load(
      "[MEMBERS]\n"
      "A A 2 1 10 0 1 10 0 0 1 0 0 0\n"
      "B B 2 1 10 0 1 10 0 0 1 0 0 0\n"
      "X X 2 1 10 0 1 10 0 0 1 0 0 0\n"
      "[DELAYTIME]\n"
      "X 5\n"
      "[MOREWEAPON]\n"
      "A 14 W0 W1 W2 W3 W0 W1 W2 W3 W0 W1 W2 W3 W0 W1\n"
      "B 3 W1 NOPE\n"
      "  W2\n"
      "[UFOTRANSFORM]\n"
      "A NOTYPE\n"
      "B A\n"
      "[MOREWEAPON]\n"
      "B -2\n");
  // B's weapon list runs over two lines and counts as one, so "A NOTYPE", the thirteenth line, is
  // reported as 12.
  EXPECT_EQ(Boxes(), (Strings{"t.nds : Too many members.", "( t.nds ) 7 :Undefined monster : X",
                              "( t.nds ) 9 :Value out of range : 14", "t.nds : Identifier NOPE not found.",
                              "( t.nds ) 12 :Undefined monster : NOTYPE"}));
  EXPECT_EQ(N().NMon, 2);
  // At most twelve additional weapons, in their order; unknown ones take no
  // place; a negative count empties the list.
  EXPECT_EQ(T(0).NMoreWeapons, 12);
  // The list repeats W0 to W3, so slot i holds i % 4; the count 14 is reported and held at 12, the
  // size of the array.
  for (int i = 0; i < 12; i++) EXPECT_EQ(T(0).MoreWeapons[i], i % 4) << i;
  EXPECT_EQ(T(1).NMoreWeapons, 0);
  for (int i = 0; i < 12; i++) EXPECT_EQ(T(1).MoreWeapons[i], MT::NoWeapon) << i;
  // A transformation into nothing is not marked.
  EXPECT_EQ(T(0).SpecialFlags & MT::SF_UFOTRANSFORM, 0);
  EXPECT_EQ(T(1).SpecialFlags & MT::SF_UFOTRANSFORM, MT::SF_UFOTRANSFORM);
  // The target is A, index 0, which cannot be told from a zeroed field; the flag is what says that
  // a transformation exists.
  EXPECT_EQ(T(1).UfoType, 0);
}

TEST_F(NationFileTest, AdditionalWeaponsSkipUnknownOnesAndComments) {
  Load(
      "[MEMBERS]\n"
      "A A 2 1 10 0 1 10 0 0 1 0 0 0\n"
      "[MOREWEAPON]\n"
      "// 3 W1 W2 W3\n"
      "A 3 W1 NOPE W2\n");
  EXPECT_EQ(Boxes(), Strings{"t.nds : Identifier NOPE not found."});
  EXPECT_EQ(T(0).NMoreWeapons, 2);
  EXPECT_EQ(T(0).MoreWeapons[0], 1);
  // W2 moves up into slot 1, so the slots in use have no gap and the count is 2, not the 3
  // written.
  EXPECT_EQ(T(0).MoreWeapons[1], 2);
  EXPECT_EQ(T(0).MoreWeapons[2], MT::NoWeapon);
}

TEST_F(NationFileTest, OnlyABareNameThatFitsTheSavedFieldIsOpened) {
  // These files exist and are well formed, so their refusal below is owed to the name. With
  // ".nds", eleven letters make 15 characters, which with the closing zero fill the 16 bytes of
  // FileName; twelve letters leave no room for the zero.
  harness::WriteFile("abcdefghijk.nds", std::string("fx\n[MEMBERS]\nA A 2 1 10 0 1 10 0 0 1 0 0 0\n"));
  harness::WriteFile("abcdefghijkl.nds", std::string("fx\n[MEMBERS]\nA A 2 1 10 0 1 10 0 0 1 0 0 0\n"));
  std::filesystem::create_directory("sub");
  harness::WriteFile("sub/t.nds", std::string("fx\n[MEMBERS]\nA A 2 1 10 0 1 10 0 0 1 0 0 0\n"));
  for (const char* bad : {"abcdefghijkl.nds", "sub/t.nds", "sub\\t.nds", "../t.nds"}) {
    SCOPED_TRACE(bad);
    plat::ClearMessageBoxLog();
    LoadNation(bad, 1, 0);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(N().NMon, 0);
  }
  plat::ClearMessageBoxLog();
  LoadNation("abcdefghijk.nds", 1, 0);
  EXPECT_EQ(Boxes(), Strings{});
  EXPECT_EQ(std::string(N().FileName, sizeof N().FileName), std::string("abcdefghijk.nds") + '\0');
  EXPECT_EQ(N().NMon, 8);

  plat::ClearMessageBoxLog();
  LoadNation("missing.nds", 2, 1);
  harness::WriteFile("c.nds", std::string("// only\n/ comments\n"));
  LoadNation("c.nds", 4, 2);
  EXPECT_EQ(Boxes(), (Strings{"Could not open missing.nds", "c.nds : No information found."}));
}

// A good file first gives nation 0 an upgrade, an icon and a menu; then four loads fail before a
// header is read. The old data must not be dropped until a header has been found, or the types
// would count upgrades that are gone.
TEST_F(NationFileTest, AReloadThatFailsBeforeItsHeaderChangesNothing) {
  Load(
      "[MEMBERS]\n"
      "A A 2 1 10 0 1 10 0 0 1 0 0 0\n"
      "[UPGRADE]\n"
      "UP A 0 1 10 100 0 0 1 Up 1 5\n"
      "[ICONS]\n"
      "ICON I1 0 1 0 /w3 4 Spell\n"
      "[COMMONMENU]\n"
      "LAND 1 I1\n",
      0, "good.nds");
  ASSERT_EQ(Boxes(), Strings{});
  ASSERT_EQ(T(0).NUpgrades, 1);
  harness::WriteFile("c.nds", std::string("// only\n/ comments\n"));
  for (const char* bad : {"much_too_long_a_name.nds", "sub/t.nds", "missing.nds", "c.nds"}) {
    SCOPED_TRACE(bad);
    plat::ClearMessageBoxLog();
    LoadNation(bad, 1, 0);
    EXPECT_EQ(Boxes().size(), 1u);
    // The types keep their upgrades and the tables behind them stay.
    const Nation& n = N();
    EXPECT_STREQ(n.FileName, "good.nds");
    EXPECT_EQ(n.NMon, 8);
    ASSERT_EQ(n.UpgradeCount, 1);
    ASSERT_NE(n.UpgradeList[0], nullptr);
    EXPECT_EQ(n.UpgradeList[0]->Owner, 0);
    EXPECT_EQ(T(0).NUpgrades, 1);
    ASSERT_EQ(n.NIcons, 1);
    EXPECT_NE(n.Icons[0], nullptr);
    EXPECT_EQ(n.LandMenu.Count, 1);
  }
}

// Start-up loads the two peoples' files into the eight nations in this
// order, each with its own bit as the mask.
TEST(NationKitTest, BothPeoplesLoadIntoTheEightNationsWithoutAMessage) {
  // There is no fixture here, so the test starts the platform and makes its own directory.
  plat::Init(plat::Backend::Headless);
  harness::TempDir dir;
  Strings weapons;
  // The loader turns weapon names into positions in this list, so it has to be filled before the
  // first load.
  for (const auto& w : datakit::types::kWeapons) weapons.push_back(w.name);
  for (const auto& w : datakit::weapons::kSpellWeapons) weapons.push_back(w.name);
  nationfx::UseWeapons(weapons);
  nationfx::UseSounds(Strings(std::begin(datakit::sounds::kSoundNames), std::end(datakit::sounds::kSoundNames)));
  plat::ClearMessageBoxLog();

  // The two spellings of the orc file must both open, and each nation keeps the one it was given.
  const char* files[8] = {"PEOPLES.nds", "Orcs.nds", "PEOPLES.nds", "Orcs.nds",
                          "orcs.nds",    "PEOPLES.nds", "orcs.nds", "PEOPLES.nds"};
  for (int n = 0; n < 8; n++) LoadNation(files[n], static_cast<uint8_t>(1 << n), static_cast<uint8_t>(n));
  EXPECT_EQ(Boxes(), Strings{});

  using namespace datakit::types;
  for (int n = 0; n < 8; n++) {
    SCOPED_TRACE(n);
    const Nation& nat = Nations[n];
    EXPECT_STREQ(nat.FileName, files[n]);
    EXPECT_EQ(nat.NatMask, 1 << n);
    EXPECT_EQ(nat.NatNum, n);
    ASSERT_EQ(nat.NMon, kTypeCount);
    EXPECT_EQ(nat.Mon[kTownCentre]->UnitFlags & MT::UF_TOWN, MT::UF_TOWN);
    EXPECT_EQ(nat.Mon[kFarm]->UnitFlags & MT::UF_FARM, MT::UF_FARM);
    EXPECT_EQ(nat.Mon[kWorker]->BuildFlags & MT::BF_CANBUILD, MT::BF_CANBUILD);
    EXPECT_GT(nat.ProduceCount[kWorker], 0);
    EXPECT_EQ(nat.RoleType[ROLE_TOWN0], kTownCentre);
    EXPECT_EQ(nat.RoleType[ROLE_OILBASE], kOilPlatform);
    EXPECT_EQ(nat.RoleType[ROLE_LUMBERMILL], kLumberMill);
    EXPECT_GT(nat.UpgradeCount, 0);
    EXPECT_GT(nat.Mon[kSmithy]->NUpgrades, 0);
    EXPECT_GT(nat.NIcons, 0);
    EXPECT_GT(nat.Mon[kWorker]->NButtons, 0);
    EXPECT_GT(nat.LandMenu.Count, 0);
    EXPECT_GT(nat.NAccess, 0);
    if (datakit::sounds::kSoundListWritten) {
      EXPECT_NE(nat.AlarmSound, NoNationSound);
    }
  }
  EXPECT_EQ(CROWD_MIN_MEMBERS, 5);
  EXPECT_EQ(plat::AssertCount(), 0);
}

// The city's census counts the first 512 types: access and lock rules that
// name a later one are refused at load.
TEST_F(NationFileTest, RulesNamingTypesPastTheCensusAreRefused) {
  nationfx::WriteCollection("fx", 600);
  std::string members = "[MEMBERS]\n";
  // Type "T" + i gets index i, so the numbers in the rules below are type indices.
  for (int i = 0; i < 600; i++) members += "T" + std::to_string(i) + " N 2 1 1 0 1 1 0 0 1 0 0 0\n";
  Load(members +
       "[ACCESSCONTROL]\n"
       "T1 1 T2\n"
       "T3 1 T550\n"
       "T520 1 T2\n"
       "[UNITLOCK]\n"
       "T4 T5 3\n"
       "T6 T511 2\n"
       "T7 T512 2\n");
  Nation& n = N();
  ASSERT_EQ(n.NMon, 600);
  // Only "T1 1 T2" is kept. A rule is refused both when it names a late type (T550) and when it
  // belongs to one (T520).
  ASSERT_EQ(n.NAccess, 1);
  EXPECT_EQ(n.AccessList[0], (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(T(4).UnitLockType, 5);
  // 511 is the last index within the first 512 types and 512 the first one outside, so T7 below
  // keeps NoType.
  EXPECT_EQ(T(6).UnitLockType, 511);
  EXPECT_EQ(T(7).UnitLockType, MonsterType::NoType);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  for (const std::string& b : boxes) EXPECT_NE(b.find("Value out of range"), std::string::npos) << b;
}

}  // namespace
