// The nation-wide sections of a nation description file: icons and their
// actions, the spell chain from an icon to its MagicControl entry, upgrades
// with their kinds, links and lists, the computer opponent's scaled values,
// the coefficients shared by all nations, roles, access rules, sounds, and
// the reset of all of them at every load.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/descriptions/nation_file_fixture.h"

namespace {

using nationfx::Boxes;
using nationfx::NationFileTest;
using MT = MonsterType;
using Strings = std::vector<std::string>;
using List = std::vector<uint16_t>;

// Writes the lines in turn; {L} in a message is the line it belongs to.
struct Scripted {
  std::string body;
  Strings messages;
  int line = 1;  // the header
  void Add(const std::string& text, const char* message = nullptr) {
    body += text + "\n";
    line++;
    if (message) messages.push_back(WithLine(message, line));
  }
  static std::string WithLine(std::string text, int line) {
    // Replaces just the first {L}. A message without the marker passes through unchanged, which
    // suits errors reported with no line number, such as the one for an unknown sound.
    if (size_t at = text.find("{L}"); at != std::string::npos) text.replace(at, 3, std::to_string(line));
    return text;
  }
};

// One row per expected icon record, in index order. A null text stands for a record that has no
// line of its own because it shares the previous row's line. The count and the list are expected
// separately, since for spell icons the count field holds the MagicControl entry while the list
// stays empty.
struct IconCase {
  const char* text;
  const char* message;  // reported at the line itself
  uint8_t kind;
  uint16_t code;
  uint16_t listCount;
  List list;
};

// Row i of the table is checked against icon i, so each line, even a rejected or duplicate one,
// must still take a slot. Were a bad line skipped, the indexes of the icons after it would shift
// and lists naming icons by number would point at the wrong ones.
TEST_F(NationFileTest, IconsTakeKindCodeAndListFromTheirLine) {
  const IconCase icons[] = {
      {"ICON MOVE 3 48 0 /p1 Move_here", nullptr, IconDef::PointOrder, 1, 0, {}},
      {"ICON STOP 3 49 1 /n3 Stop", nullptr, IconDef::Order, 3, 1, {}},
      {"ICON MENU 3 50 3 2 0 1 /d4 A_menu", nullptr, IconDef::Submenu, 4, 3, {2, 0, 1}},
      {"ICON BACK 3 51 0 /e Back", nullptr, IconDef::Submenu, IconDef::BackCode, 0, {}},
      // UP is an upgrade and a type: the upgrade wins.
      {"ICON RES 3 52 0 UP Research", nullptr, IconDef::Research, 0, 0, {}},
      {"ICON MAKE 3 53 0 A Make_A", nullptr, IconDef::Produce, 0, 0, {}},
      {"ICON CAST 3 54 0 /w7 2 Cast", nullptr, IconDef::Spell, 7, 2, {}},
      {"ICON BAD 3 55 0 /x3 Bad", "(t.nds) {L} :Incorrect icon definition, unknown identifier: /x3",
       IconDef::NoOpKind, IconDef::NoOpCode, 0, {}},
      {"ICON NOID 3 56 0 NOPE Hint", "(t.nds) {L} :Incorrect icon definition, unknown identifier: NOPE",
       IconDef::NoOpKind, IconDef::NoOpCode, 0, {}},
      {"ICON NONUM 3 56 0 /n Hint", "(t.nds) {L} :Incorrect icon definition, unknown identifier: /n",
       IconDef::NoOpKind, IconDef::NoOpCode, 0, {}},
      {"ICON MOVE 3 57 0 /p5 Patrol", "( t.nds ) {L} : Duplicate icon identifier: MOVE", IconDef::PointOrder, 5, 0,
       {}},
      // A spell code past the type's twelve slots, an entry past the 256.
      {"ICON FAR 3 58 2 4 5 /w12 3 Too_far", "( t.nds ) {L} :Value out of range : 12", IconDef::NoOpKind,
       IconDef::NoOpCode, 2, {4, 5}},
      {"ICON BIG 3 59 0 /w1 256 Big", "( t.nds ) {L} :Value out of range : 256", IconDef::NoOpKind,
       IconDef::NoOpCode, 0, {}},
      // A list may name icons declared later; one past them all is dropped
      // once the file is read.
      {"ICON FWD 3 60 3 14 99 1 /d2 Forward", nullptr, IconDef::Submenu, 2, 2, {14, 1}},
      // The words after the hint begin the next record.
      {"ICON P1 3 61 0 /n4 Hold ICON P2 3 62 0 /n5 Repair", nullptr, IconDef::Order, 4, 0, {}},
      {nullptr, nullptr, IconDef::Order, 5, 0, {}},
  };
  // The label UP is declared in both [MEMBERS] and [UPGRADE] so that the RES icon has two possible
  // meanings. Both sections must precede [ICONS], whose lines refer to their labels.
  Scripted s;
  s.Add("[MEMBERS]");
  s.Add("A A 2 1 10 0 1 10 0 0 1 0 0 0");
  s.Add("UP B 4 1 10 0 1 10 0 0 1 0 0 0");
  s.Add("[UPGRADE]");
  s.Add("UP A 0 1 10 100 0 0 1 Up_name 1 5");
  s.Add("[ICONS] // label id set sprite n [list] action [entry] hint");
  // Remembers where the FWD line stands, because its error about entry 99 is expected only after
  // the errors of all other lines.
  int fwdLine = 0;
  for (const IconCase& c : icons) {
    if (!c.text) {
      s.line++;  // the second record of the line before
      continue;
    }
    s.Add(c.text, c.message);
    if (std::string(c.text).find("FWD") != std::string::npos) fwdLine = s.line;
  }
  // Appended last on purpose: list entries are checked once all icons are known, so this message
  // comes at the end although its line number is that of FWD. Index 14 is valid there because P1,
  // declared one line later, becomes icon 14.
  s.messages.push_back(Scripted::WithLine("( t.nds ) {L} :Value out of range : 99", fwdLine));
  Load(s.body);
  // The whole sequence is compared, so the order of the messages and their exact text count,
  // including the spacing that differs from one message to another.
  EXPECT_EQ(Boxes(), s.messages);

  // Must stop the test on a mismatch, as the loop below indexes the icon array by the size of the
  // table.
  ASSERT_EQ(N().NIcons, std::size(icons));
  for (size_t i = 0; i < std::size(icons); i++) {
    SCOPED_TRACE(i);
    const IconDef& icon = *N().Icons[i];
    EXPECT_EQ(icon.IconKind, icons[i].kind);
    EXPECT_EQ(icon.Code, icons[i].code);
    EXPECT_EQ(icon.ListCount, icons[i].listCount);
    EXPECT_EQ(icon.List, icons[i].list);
    // Stays 0 for the spell icons too: the value comes from [MAGICREQUEST], which this file does
    // not have.
    EXPECT_EQ(icon.MagicValue, 0);
  }
  // Underscores in the file stand for spaces, since a hint is read as a single word.
  EXPECT_EQ(N().Icons[0]->Hint, "Move here");
  EXPECT_EQ(N().Icons[0]->IconSet, 3);
  EXPECT_EQ(N().Icons[0]->IconSprite, 48);
  // Sprite 62 belongs to P2, which proves that the second record on the shared line was read with
  // its own numbers and not as part of P1's hint.
  EXPECT_EQ(N().Icons[15]->IconSprite, 62);
}

// Follows one spell through four places. "/w7 2" gives the icon code 7 and entry 2; putting the
// icon on a type's buttons sets SpellSlot[7] to 2; the [MAGICREQUEST] line, found by icon label,
// then stores its cost in the icon and in MagicCost[7], and its cost, range and flags in
// MagicControl[2].
TEST_F(NationFileTest, SpellChainFromIconToMagicControl) {
  Scripted s;
  s.Add("[MEMBERS]");
  s.Add("MAGE Mage 2 1 10 100 1 10 0 0 1 0 0 0");
  s.Add("[ICONS]");
  s.Add("ICON CAST7 1 2 0 /w7 2 Cast");
  s.Add("ICON CAST0 1 3 0 /w0 5 Other");
  s.Add("ICON MOVE 1 4 0 /p1 Move");
  s.Add("[UNITS_INTERFACE]");
  // The buttons are named in a different order from their declaration, so the expected list {2, 0,
  // 1} shows that file order is kept and that labels are turned into icon indexes.
  s.Add("MAGE 3 MOVE CAST7 CAST0");
  s.Add("[MAGICREQUEST] // icon cost range status flight");
  s.Add("CAST7 40 9 ENABLED FLY");
  s.Add("CAST0 25 3 DISABLED DIRECT");
  s.Add("NOICON 1 1 ENABLED FLY", "{L} ( t.nds ) : Unknown icon identifier : NOICON");
  s.Add("[MAGICCONTROL] // label entry cost range status flight");
  s.Add("GUN 20 7 300 ENABLED FLY");
  s.Add("GUN 20 7 300 MAYBE SOMETIMES", "{L} ( t.nds ) : Unknown Weapon status : MAYBE");
  // The line before has two unknown words and reports each one, but Add takes one message per
  // line. The second is pushed by hand with the same line number, before the next Add moves it on.
  s.messages.push_back(Scripted::WithLine("{L} ( t.nds ) : Unknown Weapon status : SOMETIMES", s.line));
  s.Add("GUN 21 7 300 DISABLED DIRECT");
  // Entries run from 0 to 255, so 256 and -1 are the nearest values outside on either side.
  s.Add("BAD 256 1 1 ENABLED FLY", "( t.nds ) {L} :Value out of range : 256");
  s.Add("BAD -1 1 1 ENABLED FLY", "( t.nds ) {L} :Value out of range : -1");
  Load(s.body);
  EXPECT_EQ(Boxes(), s.messages);

  const MT& mage = T(0);
  EXPECT_EQ(mage.NButtons, 3);
  EXPECT_EQ(mage.Buttons, (List{2, 0, 1}));
  // Spell code 7 uses entry 2, spell code 0 entry 5.
  for (int k = 0; k < 12; k++) EXPECT_EQ(mage.SpellSlot[k], k == 7 ? 2 : k == 0 ? 5 : MT::NoSpellSlot) << k;
  // Costs are matched by icon, not by button position: CAST7 is icon 0 and costs 40, CAST0 is icon
  // 1 and costs 25.
  EXPECT_EQ(N().Icons[0]->MagicValue, 40);
  EXPECT_EQ(N().Icons[1]->MagicValue, 25);
  EXPECT_EQ(N().MagicCost[7], 40);
  EXPECT_EQ(N().MagicCost[0], 25);
  struct Entry {
    int index;
    uint16_t range;
    uint8_t cost, flags;
  };
  const Entry entries[] = {
      {2, 9, 40, MagicEntry::Enabled | MagicEntry::Flying},
      {5, 3, 25, 0},
      // Unknown status words leave the bits as the line before set them.
      {20, 300, 7, MagicEntry::Enabled | MagicEntry::Flying},
      {21, 300, 7, 0},
      {0, 0, 0, 0},
  };
  // Entries 2 and 5 were filled through icons, 20 and 21 directly by number. Entry 0 must be
  // untouched: had 256 been cut to a byte, the rejected line would have left cost 1 and range 1
  // there.
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.index);
    EXPECT_EQ(N().MagicControl[e.index].Range, e.range);
    EXPECT_EQ(N().MagicControl[e.index].Cost, e.cost);
    EXPECT_EQ(N().MagicControl[e.index].Flags, e.flags);
  }
}

// Upgrade lines of each kind carry different data after the name: resource and amount for 1, type,
// sub-kind and amount for 2, a type for 3, a MagicControl entry for 4. The later sections then
// refer to upgrades by label, so the indexes checked at the end depend on the rejected lines
// keeping their places.
TEST_F(NationFileTest, UpgradeKindsOnceOnlyLinksAndOwners) {
  Scripted s;
  s.Add("[MEMBERS]");
  s.Add("SMITH Smith 4 1 10 0 1 10 0 0 1 0 0 0");
  s.Add("HALL Hall 4 1 10 0 1 10 0 0 1 0 0 0");
  s.Add("KEEP Keep 4 1 10 0 1 10 0 0 1 0 0 0");
  s.Add("FOOT Foot 2 1 10 0 1 10 0 0 1 0 0 0");
  s.Add("IDLE Idle 2 1 10 0 1 10 0 0 1 0 0 0");
  s.Add("[UPGRADE] // id owner set sprite time cost - - kind name data");
  s.Add("U_RES SMITH 3 80 100 500 7 7 1 Gold_bonus 3 5");
  s.Add("U_IMP SMITH 3 81 120 600 0 0 2 Sharp FOOT 0 2");
  s.Add("U_CONV HALL 3 82 200 900 0 0 3 Keep_up KEEP");
  s.Add("U_SPELL SMITH 3 83 50 300 0 0 4 Fire 9");
  // Kind 5 has no known layout, so its trailing numbers must be dropped with the line. If they
  // were left over, they would be taken for the start of the next record and cause further
  // messages.
  s.Add("U_ODD SMITH 3 84 1 1 0 0 5 Odd 1 2 3", "( t.nds ) {L} :Unknuwn upgrade type.");
  // The repeated label still makes a record, at index 5, but the name keeps meaning the first one:
  // U_RES in [UPGRADESTART] and in the automatic list below resolves to index 0.
  s.Add("U_RES SMITH 3 85 1 1 0 0 1 Again 2 2", "( t.nds ) {L} : Duplicate identifier: U_RES");
  s.Add("U_NOOWN NOBODY 3 86 1 1 0 0 1 Lost 2 2", "( t.nds ) {L} :Undeclared identifier : NOBODY");
  s.Add("U_NOTYPE SMITH 3 87 1 1 0 0 3 Lost NOTYPE", "( t.nds ) {L} :Unknown identifier : NOTYPE");
  s.Add("U_BADRES SMITH 3 88 1 1 0 0 1 Lost 9 2", "( t.nds ) {L} :Value out of range : 9");
  s.Add("U_BADMAG SMITH 3 88 1 1 0 0 4 Lost 256", "( t.nds ) {L} :Value out of range : 256");
  s.Add("U_A SMITH 3 89 1 1 0 0 1 A 1 1 U_B SMITH 3 90 1 1 0 0 1 B 1 1");
  // Without this step the numbers expected for the later [UPGRADESTART] and link messages would be
  // one too low, as the expected line number advances per record here.
  s.line++;  // U_B begins a record of its own
  s.Add("U_AFTER HALL 3 91 10 10 0 0 4 After 2");
  s.Add("[UPGRADESTART]");
  s.Add("U_RES");
  s.Add("U_CONV");
  s.Add("NOPE", "( t.nds ) {L} :Undefined upgrade name : NOPE");
  s.Add("[UPGRADELINKS] // upgrade n upgrades");
  // An unknown name inside a list drops that entry alone, while an unknown name at the start of
  // the line, as in the next one, drops the whole line.
  s.Add("U_IMP 2 U_CONV NOPE", "( t.nds ) {L} :Undefined identifier : NOPE");
  s.Add("NOPE 1 U_RES", "( t.nds ) {L} :Undefined upgrade name : NOPE");
  s.Add("[AUTO_PERFORM_UPGRADE]");
  s.Add("U_CONV 2 U_SPELL U_RES");
  s.Add("NOPE 1 U_RES", "( t.nds ) {L} :Undefined upgrade name : NOPE");
  Load(s.body);
  EXPECT_EQ(Boxes(), s.messages);

  // The owner is an index into the types of [MEMBERS]: SMITH is 0 and HALL is 1. A rejected
  // upgrade keeps its name but has no kind, no flags and no owner.
  struct UpgradeCase {
    const char* name;
    uint8_t kind, flags;
    uint16_t owner;
  };
  // Resource, improve and spell upgrades get the once-only bit when they are read; a conversion
  // does not, so the started U_CONV carries the enabled bit alone.
  const uint8_t once = Upgrade::OnceOnly, on = Upgrade::Enabled;
  const uint16_t none = Upgrade::NoOwner;
  // Every line keeps its place, so the indexes match the identifiers.
  const UpgradeCase cases[] = {
      {"Gold bonus", Upgrade::KindResource, uint8_t(once | on), 0},
      {"Sharp", Upgrade::KindImprove, once, 0},
      {"Keep up", Upgrade::KindConvert, on, 1},
      {"Fire", Upgrade::KindSpell, once, 0},
      {"Odd", Upgrade::KindNone, 0, none},
      {"Again", Upgrade::KindResource, once, 0},  // the first U_RES was started
      {"Lost", Upgrade::KindNone, 0, none},
      {"Lost", Upgrade::KindNone, 0, none},
      {"Lost", Upgrade::KindNone, 0, none},
      {"Lost", Upgrade::KindNone, 0, none},
      {"A", Upgrade::KindResource, once, 0},
      {"B", Upgrade::KindResource, once, 0},
      {"After", Upgrade::KindSpell, once, 1},
  };
  // The count includes the five rejected lines. The loop relies on it, since it dereferences one
  // record per row.
  ASSERT_EQ(N().UpgradeCount, static_cast<int>(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); i++) {
    SCOPED_TRACE(i);
    const Upgrade& u = *N().UpgradeList[i];
    EXPECT_EQ(u.Name, cases[i].name);
    EXPECT_EQ(u.Kind, cases[i].kind);
    EXPECT_EQ(u.Flags, cases[i].flags);
    EXPECT_EQ(u.Owner, cases[i].owner);
    EXPECT_EQ(u.Progress, 0);
  }
  const Upgrade& res = *N().UpgradeList[0];
  EXPECT_EQ(res.IconSet, 3);
  EXPECT_EQ(res.IconSprite, 80);
  EXPECT_EQ(res.Time, 100);
  EXPECT_EQ(res.Cost, 500);
  EXPECT_EQ(res.ResKind, 3);
  EXPECT_EQ(res.Amount, 5);
  const Upgrade& imp = *N().UpgradeList[1];
  // FOOT is the fourth type, hence 3. The sub-kind 0 and amount 2 come from the two numbers after
  // it.
  EXPECT_EQ(imp.TargetType, 3);
  EXPECT_EQ(imp.SubKind, 0);
  EXPECT_EQ(imp.Amount, 2);
  // The line announces two links, but the stored count follows what was resolved: NOPE is gone and
  // only U_CONV, index 2, remains.
  EXPECT_EQ(imp.NLinks, 1);
  EXPECT_EQ(imp.Links, (std::vector<uint32_t>{2}));
  const Upgrade& conv = *N().UpgradeList[2];
  EXPECT_EQ(conv.TargetType, 2);
  EXPECT_EQ(conv.NAuto, 2);
  // U_SPELL is named first, so the result is {3, 0}: the order of the file, not that of the
  // indexes.
  EXPECT_EQ(conv.AutoList, (std::vector<uint32_t>{3, 0}));
  EXPECT_EQ(N().UpgradeList[3]->MagicEntry, 9);
  EXPECT_EQ(N().UpgradeList[12]->MagicEntry, 2);

  // Each type lists the upgrades it researches, in their order.
  const std::vector<List> owned = {{0, 1, 3, 5, 10, 11}, {2, 12}, {}, {}, {}};
  // The rejected upgrades 4 and 6 to 9 must not show up in any list, although all but one of them
  // name SMITH as owner. The last three types research nothing and have empty lists.
  for (int t = 0; t < 5; t++) {
    SCOPED_TRACE(t);
    EXPECT_EQ(T(t).Upgrades, owned[t]);
    EXPECT_EQ(T(t).NUpgrades, owned[t].size());
  }
}

// Covers the three lists whose length is kept in a byte: a type's buttons, an upgrade's links and
// its automatic upgrades.
TEST_F(NationFileTest, ByteCountedListsKeepAtMost255Entries) {
  // 300 entries would wrap a byte count to 44 while the list held 300.
  std::string buttons = "A 300", links = "U0 300";
  // The labels alternate so that a position can be told from its value: button i is I0 for even i
  // and I1 for odd i.
  for (int i = 0; i < 300; i++) {
    buttons += " I" + std::to_string(i % 2);
    links += " U" + std::to_string(1 + i % 2);
  }
  Load(
      "[MEMBERS]\nA A 2 1 10 0 1 10 0 0 1 0 0 0\n"
      "[UPGRADE]\n"
      "U0 A 0 1 10 100 0 0 1 Zero 1 5\n"
      "U1 A 0 1 10 100 0 0 1 One 1 5\n"
      "U2 A 0 1 10 100 0 0 1 Two 1 5\n"
      "[ICONS]\nICON I0 0 1 0 /p1 Zero\nICON I1 0 2 0 /n3 One\n"
      "[UNITS_INTERFACE]\n" + buttons + "\n"
      "[UPGRADELINKS]\n" + links + "\n"
      "[AUTO_PERFORM_UPGRADE]\n" + links + "\n");
  EXPECT_EQ(Boxes(), (Strings{"( t.nds ) 12 :Value out of range : 300", "( t.nds ) 14 :Value out of range : 300",
                              "( t.nds ) 16 :Value out of range : 300"}));
  EXPECT_EQ(T(0).NButtons, 255);
  EXPECT_EQ(T(0).Buttons.size(), 255u);
  // Position 254 is the last one kept, and being even it must hold I0.
  EXPECT_EQ(T(0).Buttons[254], 0);
  const Upgrade& u = *N().UpgradeList[0];
  EXPECT_EQ(u.NLinks, 255);
  EXPECT_EQ(u.Links.size(), 255u);
  EXPECT_EQ(u.NAuto, 255);
  EXPECT_EQ(u.AutoList.size(), 255u);
}

// Levels are percentages scaled to 32768 and the forward factor is scaled to 256: 50 gives 50 *
// 32768 / 100 = 16384, and 150 gives 150 * 256 / 100 = 384. The product can exceed 32 bits, so it
// has to be formed in a wider type and then limited to the range of the field.
TEST_F(NationFileTest, ScaledValuesAreComputedWideAndHeldInRange) {
  struct Case {
    const char* line;
    // A pointer to member lets one table check different fields. AI_LEVEL_MIN appears twice
    // because it sets both the minimum and the current level.
    int32_t Nation::*field;
    int32_t value;
  };
  const Case cases[] = {
      {"TAX_PERCENT 3277", &Nation::TaxPercent, 3277},
      {"CASH_PUSH_PROBABILITY 9000", &Nation::CashPushProbability, 9000},
      {"AI_LEVEL_MIN 50", &Nation::AiLevelMin, 16384},
      {"AI_LEVEL_MIN 50", &Nation::AiLevel, 16384},
      {"AI_LEVEL_MAX 100", &Nation::AiLevelMax, 32768},
      {"AI_FORWARD_MULTIPLY 150", &Nation::AiForwardMultiply, 384},
      {"AI_FORWARD_MULTIPLY -150", &Nation::AiForwardMultiply, -384},
      {"AI_LEVEL_MIN -1", &Nation::AiLevelMin, -327},
      {"AI_LEVEL_MAX 99999999", &Nation::AiLevelMax, INT32_MAX},
      {"AI_LEVEL_MAX -99999999", &Nation::AiLevelMax, INT32_MIN},
      {"AI_FORWARD_MULTIPLY 2000000000", &Nation::AiForwardMultiply, INT32_MAX},
  };
  // The negative rows pin the rounding: -1 * 32768 / 100 is -327.68 and becomes -327, towards
  // zero. For the limit, 99999999 * 32768 / 100 is about 32.8 billion, far above INT32_MAX.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Load(std::string("[AICOEFFICIENTS]\n") + c.line + "\n");
    EXPECT_EQ(Boxes(), Strings{});
    EXPECT_EQ(N().*c.field, c.value);
  }

  // C is scaled to 32768 and D to 256, but both are held in 16 unsigned bits. 300 percent would be
  // 98304 and is held at 65535, and negative input becomes 0 instead of wrapping to a large value.
  struct NeedCase {
    const char* line;
    uint16_t c, d;
  };
  const NeedCase needs[] = {
      {"A 1 2 50 150", 16384, 384},
      {"A 1 2 100 100", 32768, 256},
      {"A 1 2 300 -5", 65535, 0},
      {"A 1 2 -300 99999999", 0, 65535},
  };
  for (const NeedCase& c : needs) {
    SCOPED_TRACE(c.line);
    Load(std::string("[MEMBERS]\nA A 2 1 10 0 1 10 0 0 1 0 0 0\n[ABSOLUTELYNEED]\n") + c.line + "\n");
    EXPECT_EQ(Boxes(), Strings{});
    ASSERT_EQ(N().NAbsNeed, 1);
    // Kind 0 marks an entry for a type; an entry for an upgrade has kind 1.
    EXPECT_EQ(N().AbsNeed[0].Kind, 0);
    EXPECT_EQ(N().AbsNeed[0].A, 1);
    EXPECT_EQ(N().AbsNeed[0].B, 2);
    EXPECT_EQ(N().AbsNeed[0].C, c.c);
    EXPECT_EQ(N().AbsNeed[0].D, c.d);
  }
}

// Loads two files into two nations to separate the global coefficients from the per-nation fields.
// A load does not clear the globals, so the values of a.nds outlive the load of b.nds until
// ResetSharedCoefficients is called.
TEST_F(NationFileTest, TheFileReadLastDecidesTheSharedCoefficients) {
  Load(
      "[AICOEFFICIENTS]\n"
      "CROWD_MIN_MEMBERS 5\n"
      "HELP_REQUEST_RADIUS 12\n"
      "CROWD_MOVEMENT_C3 4\n"
      "TAX_PERCENT 100\n",
      0, "a.nds");
  EXPECT_EQ(CROWD_MIN_MEMBERS, 5);
  EXPECT_EQ(HELP_REQUEST_RADIUS, 12);
  Load(
      "[AICOEFFICIENTS]\n"
      "CROWD_MIN_MEMBERS 7\n"
      "DEFENCE_RECALL_PROBABILITY 4000\n"
      "TAX_PERCENT 200\n"
      "SPEED 3\n",
      1, "b.nds");
  // An unknown key is reported and the keys before it still take effect.
  EXPECT_EQ(Boxes(), Strings{"6 ( b.nds ) : Unknown AI coefficient : SPEED"});
  // The last file's values for everybody; a key it leaves out keeps what
  // the file before set, and one no file names stays 0.
  EXPECT_EQ(CROWD_MIN_MEMBERS, 7);
  EXPECT_EQ(DEFENCE_RECALL_PROBABILITY, 4000);
  EXPECT_EQ(HELP_REQUEST_RADIUS, 12);
  EXPECT_EQ(CROWD_MOVEMENT_C3, 4);
  EXPECT_EQ(CROWD_MOVEMENT_C1, 0);
  // A nation's own values stay its own.
  EXPECT_EQ(N(0).TaxPercent, 100);
  EXPECT_EQ(N(1).TaxPercent, 200);
  // The reset before a game's nations are loaded clears all ten.
  ResetSharedCoefficients();
  EXPECT_EQ(CROWD_MIN_MEMBERS, 0);
  EXPECT_EQ(DEFENCE_RECALL_PROBABILITY, 0);
  EXPECT_EQ(HELP_REQUEST_RADIUS, 0);
}

// Gives each section at least one good line, and most of them a bad one as well, so that the state
// below shows both that the good lines were applied and that the bad ones left nothing behind.
TEST_F(NationFileTest, RolesMenusAccessAndSoundsWithTheirMessages) {
  Scripted s;
  s.Add("[MEMBERS]");
  s.Add("A A 2 1 10 0 1 10 0 0 1 0 0 0");
  s.Add("SUB Sub 2 1 10 0 1 10 0 0 1 0 0 0");
  s.Add("[UPGRADE]");
  s.Add("UP A 0 1 10 100 0 0 1 Up 1 5");
  s.Add("[ICONS]");
  s.Add("ICON I1 0 1 0 /p1 One");
  s.Add("ICON I2 0 2 0 /n3 Two");
  s.Add("[UNITS_INTERFACE]");
  s.Add("A 2 I1 NOICON", "(t.nds){L} :Unknown identifier :NOICON");
  s.Add("NOTYPE 1 I1", "( t.nds ) {L} :Undefined monster : NOTYPE");
  s.Add("[COMMONMENU]");
  // The unknown icon sits in the middle, so the result {1, 0} shows that reading goes on after it
  // and that the gap is closed.
  s.Add("LAND 3 I2 NOICON I1", "(t.nds){L} :Unknown identifier :NOICON");
  s.Add("SEA 1 I1", "{L} (t.nds) :Unknown [COMMONMENU] section : SEA");
  s.Add("COMMON 1 I1");
  s.Add("COMMON 1 I2");
  s.Add("[FUNCTIONALITY]");
  // This role does more than fill RoleType: it also sets the submarine bit in the type's
  // FireFlags, checked below.
  s.Add("SUBMARINE SUB");
  s.Add("TOWN0 NOTYPE", "( t.nds ) {L} :Undefined monster : NOTYPE");
  s.Add("CASTLE A", "{L} (t.nds) :Unknown reference name in section [FUNCTIONALITY]: CASTLE");
  s.Add("[RESOURCEUPGRADE]");
  // The roles of this section go into the same RoleType array as those of [FUNCTIONALITY].
  s.Add("LUMBERMILL A");
  s.Add("TOWNHALL1 NOTYPE", "( t.nds ) {L} :Undefined monster : NOTYPE");
  s.Add("MILL A", "( t.nds ) {L} :Invalid [RESOURCEUPGRADE] ID: MILL");
  s.Add("[ACCESSCONTROL]");
  s.Add("NOTHING 1 A", "{L} ( t.nds ) : Unknown monster/upgrade identifief in [ACCESSCONTROL]: NOTHING");
  s.Add("A 2 SUB NOTYPE", "{L} ( t.nds ) : Unknown monster ID in [ACCESSCONTROL] : NOTYPE");
  s.Add("UP 1 A");
  s.Add("[ABSOLUTELYNEED]");
  s.Add("NOTHING 1 1 1 1", "( t.nds ) {L} :Undefined monster : NOTHING");
  s.Add("UP 1 2 3 4");
  s.Add("[BRANCHPERCENT]");
  s.Add("BRANCH 40 30 20 10");
  s.Add("[SOUNDEFFECTS]");
  s.Add("ATTACK S2");
  s.Add("UNITDIE S1");
  // This message carries no line number, so it is expected as it stands.
  s.Add("VICTORY NOSOUND", "Unknown Sound ID: NOSOUND");
  s.Add("DANCE S1", "(t.nds) {L} :Unknown sound function : DANCE");
  Load(s.body);
  EXPECT_EQ(Boxes(), s.messages);

  const Nation& n = N();
  EXPECT_EQ(T(0).NButtons, 1);
  EXPECT_EQ(T(0).Buttons, List{0});
  EXPECT_EQ(n.LandMenu.Count, 2);
  EXPECT_EQ(n.LandMenu.List, (List{1, 0}));
  EXPECT_EQ(n.CommonMenu.Count, 1);
  EXPECT_EQ(n.CommonMenu.List, List{1});  // given twice: the second
  EXPECT_EQ(n.AirMenu.Count, 0);
  EXPECT_TRUE(n.WaterMenu.List.empty());

  EXPECT_EQ(n.RoleType[ROLE_SUBMARINE], 1);
  EXPECT_EQ(T(1).FireFlags & MT::FF_SUBMARINE, MT::FF_SUBMARINE);
  EXPECT_EQ(n.RoleType[ROLE_LUMBERMILL], 0);
  // TOWN0 and TOWNHALL1 were given with an unknown type and the others not at all; both cases must
  // end as NoRoleType, not as 0, which would mean the first type.
  for (int r : {ROLE_TOWN0, ROLE_TOWN1, ROLE_TOWN2, ROLE_PORT, ROLE_OILBASE, ROLE_TOWNHALL1, ROLE_TOWNHALL2})
    EXPECT_EQ(n.RoleType[r], NoRoleType) << r;

  // Two rules out of three lines, as the one with the unknown subject takes no slot. In each list
  // the first element is the subject and the count covers just the types after it: "A 2 SUB
  // NOTYPE" leaves count 1 and {0, 1}. An upgrade as subject is stored as AccessUpgradeBase plus
  // its index, which keeps it apart from the type indexes.
  ASSERT_EQ(n.NAccess, 2);
  EXPECT_EQ(n.AccessCount[0], 1);
  EXPECT_EQ(n.AccessList[0], (List{0, 1}));
  EXPECT_EQ(n.AccessCount[1], 1);
  EXPECT_EQ(n.AccessList[1], (List{AccessUpgradeBase, 0}));

  ASSERT_EQ(n.NAbsNeed, 1);
  EXPECT_EQ(n.AbsNeed[0].Kind, 1);
  EXPECT_EQ(n.AbsNeed[0].Index, 0);
  // Integer division drops the fraction: 3 * 32768 / 100 is 983 and 4 * 256 / 100 is 10.
  EXPECT_EQ(n.AbsNeed[0].C, 3 * 32768 / 100);
  EXPECT_EQ(n.AbsNeed[0].D, 4 * 256 / 100);

  EXPECT_EQ(n.BranchPercent[0], 40);
  EXPECT_EQ(n.BranchPercent[3], 10);
  // The key ATTACK fills AlarmSound. An unknown sound name, as for VICTORY, leaves the field at
  // NoNationSound, the same as a key that was never given.
  EXPECT_EQ(n.AlarmSound, 2);
  EXPECT_EQ(n.UnitDieSound, 1);
  EXPECT_EQ(n.VictorySound, NoNationSound);
  EXPECT_EQ(n.ConstructSound, NoNationSound);
  EXPECT_EQ(n.BuildingDieSound, NoNationSound);
}

// The first load puts something into each of the nation-wide sections it names; the second has
// types only, so whatever is still there afterwards must come from a missing reset.
TEST_F(NationFileTest, NothingNationWideSurvivesTheNextLoad) {
  Load(
      "[MEMBERS]\n"
      "A A 2 1 10 0 1 10 0 0 1 0 0 0\n"
      "[UPGRADE]\n"
      "UP A 0 1 10 100 0 0 1 Up 1 5\n"
      "[ICONS]\n"
      "ICON I1 0 1 0 /w3 4 Spell\n"
      "[COMMONMENU]\n"
      "LAND 1 I1\n"
      "[MAGICREQUEST]\n"
      "I1 30 5 ENABLED FLY\n"
      "[MAGICCONTROL]\n"
      "X 9 1 2 ENABLED FLY\n"
      "[FUNCTIONALITY]\n"
      "TOWN0 A\n"
      "[ACCESSCONTROL]\n"
      "UP 1 A\n"
      "[ABSOLUTELYNEED]\n"
      "A 1 1 1 1\n"
      "[BRANCHPERCENT]\n"
      "B 1 2 3 4\n"
      "[AICOEFFICIENTS]\n"
      "AI_LEVEL_MIN 50\n"
      "TAX_PERCENT 7\n"
      "[SOUNDEFFECTS]\n"
      "ATTACK S1\n");
  // These checks make sure that the first load really left data behind. Without them the zeros
  // expected later would prove nothing.
  ASSERT_EQ(Boxes(), Strings{});
  ASSERT_EQ(N().NIcons, 1);
  ASSERT_EQ(N().MagicControl[4].Cost, 30);
  ASSERT_EQ(N().RoleType[ROLE_TOWN0], 0);

  // The same nation loaded again from a file with types only, without the
  // nation being emptied in between.
  Load("[MEMBERS]\nA A 2 1 10 0 1 10 0 0 1 0 0 0\n");
  ASSERT_EQ(Boxes(), Strings{});
  const Nation& n = N();
  EXPECT_EQ(n.UpgradeCount, 0);
  EXPECT_EQ(n.NIcons, 0);
  EXPECT_EQ(n.LandMenu.Count, 0);
  EXPECT_TRUE(n.LandMenu.List.empty());
  // Runs over the whole table, since the data was in entry 4, through the icon, and in entry 9,
  // set directly.
  for (int i = 0; i < MaxMagicControl; i++) {
    EXPECT_EQ(n.MagicControl[i].Cost, 0) << i;
    EXPECT_EQ(n.MagicControl[i].Range, 0) << i;
    EXPECT_EQ(n.MagicControl[i].Flags, 0) << i;
  }
  for (int i = 0; i < MaxSpellCodes; i++) EXPECT_EQ(n.MagicCost[i], 0) << i;
  for (int r = 0; r < NumRoles; r++) EXPECT_EQ(n.RoleType[r], NoRoleType) << r;
  EXPECT_EQ(n.NAccess, 0);
  // The list itself must be emptied, not just the count, or old entries could be seen again when
  // the next rule is added.
  EXPECT_TRUE(n.AccessList[0].empty());
  EXPECT_EQ(n.NAbsNeed, 0);
  for (int i = 0; i < 4; i++) EXPECT_EQ(n.BranchPercent[i], 0);
  EXPECT_EQ(n.AiLevel, 0);
  EXPECT_EQ(n.AiLevelMin, 0);
  EXPECT_EQ(n.TaxPercent, 0);
  EXPECT_EQ(n.AlarmSound, NoNationSound);
  EXPECT_EQ(T(0).NUpgrades, 0);
}

// A load over a nation that holds upgrades and icons (changed since, with
// names and lists of their own, and records past the counts) leaves exactly
// the records a load into an empty nation gives, and none past them.
TEST_F(NationFileTest, RecordsLoadedOverOldOnesAreThoseOfAFreshLoad) {
  // The long name and hint exceed what a string usually stores inside itself, so replacing them
  // involves separately allocated memory. Links, automatic upgrades and an icon list give the
  // records vectors of their own too.
  const std::string full =
      "[MEMBERS]\n"
      "A A 2 1 10 0 1 10 0 0 1 0 0 0\n"
      "B B 2 1 10 0 1 10 0 0 1 0 0 0\n"
      "[UPGRADE]\n"
      "UP A 0 1 10 100 0 0 1 A_name_longer_than_a_short_string 1 5\n"
      "UP2 B 0 2 10 100 0 0 2 Up2 A 1 2\n"
      "UP3 A 0 3 10 100 0 0 4 Up3 9\n"
      "[UPGRADELINKS]\n"
      "UP 2 UP2 UP3\n"
      "[AUTO_PERFORM_UPGRADE]\n"
      "UP2 1 UP\n"
      "[ICONS]\n"
      "ICON I1 0 1 0 /w3 4 A_hint_longer_than_a_short_string\n"
      "ICON I2 0 2 3 0 0 1 /e Back\n"
      "ICON I3 0 3 0 /n5 Order\n";
  // Fewer records than the full body, so the load has to remove those beyond its new counts as
  // well as overwrite the first ones.
  const std::string small =
      "[MEMBERS]\n"
      "A A 2 1 10 0 1 10 0 0 1 0 0 0\n"
      "[UPGRADE]\n"
      "UP A 0 1 10 100 0 0 1 Other 1 5\n"
      "[ICONS]\n"
      "ICON I1 0 1 0 /n2 Other\n";
  // IconDef is compared field by field here. A field added to it has to be added to this list too,
  // or a stale value in it would go unnoticed.
  auto sameIcon = [](const IconDef& a, const IconDef& b) {
    return a.Hint == b.Hint && a.IconSet == b.IconSet && a.IconSprite == b.IconSprite && a.IconKind == b.IconKind &&
           a.MagicValue == b.MagicValue && a.ListCount == b.ListCount && a.Code == b.Code && a.List == b.List;
  };
  // Each round compares nation 0, loaded over dirty records, with nation 1, loaded from empty. The
  // pointers tell the two bodies apart in the trace.
  for (const std::string* body : {&full, &small, &full}) {
    SCOPED_TRACE(body == &full ? "full" : "small");
    // Nation 1 is emptied first, as a fresh program holds it.
    Nations[1].FreeNationData();
    Load(*body, 1);
    ASSERT_EQ(Boxes(), Strings{});
    const Nation& fresh = N(1);
    Nation& n = N();
    // Always the full body first, so that there are three upgrades and three icons to dirty before
    // the body under test replaces them.
    Load(full);
    ASSERT_EQ(Boxes(), Strings{});
    for (int u = 0; u < n.UpgradeCount; u++) {
      n.UpgradeList[u]->Name = "changed, and long enough to need room of its own";
      n.UpgradeList[u]->Links = {7, 8, 9};
      n.UpgradeList[u]->Progress = 99;
      n.UpgradeList[u]->Flags |= Upgrade::Taken;
    }
    for (int i = 0; i < n.NIcons; i++) {
      n.Icons[i]->Hint = "changed, and long enough to need room of its own";
      n.Icons[i]->List = {1, 2};
      n.Icons[i]->Code = 77;
    }
    // Planted beyond the count with empty slots in between: with three upgrades it lands at index
    // 5, after 3 and 4. A cleanup that stops at the count or at the first null would miss it. The
    // test never deletes these two records, so the nation's cleanup has to release them.
    n.UpgradeList[n.UpgradeCount + 2] = new Upgrade(*n.UpgradeList[0]);
    n.Icons[n.NIcons + 1] = new IconDef(*n.Icons[0]);
    n.AbsNeed[n.NAbsNeed + 5] = AbsNeedEntry{1, 2, 3, 4, 5, 6};
    n.ProduceList[n.NMon + 100] = {1, 2};
    Load(*body);
    // Neither body has an [ABSOLUTELYNEED] section, so the whole array must be zero, including the
    // planted entry beyond the count.
    for (int i = 0; i < MaxAbsNeed; i++) {
      const AbsNeedEntry& a = n.AbsNeed[i];
      ASSERT_EQ(a.Kind + a.Index + a.A + a.B + a.C + a.D, 0) << i;
    }
    // Compares capacity rather than size, because clearing a vector normally keeps its storage.
    // The vector planted 100 places past the last type must have given its memory back to match
    // the fresh nation.
    for (int t = 0; t < MaxTypes; t++) ASSERT_EQ(n.ProduceList[t].capacity(), fresh.ProduceList[t].capacity()) << t;
    ASSERT_EQ(Boxes(), Strings{});
    ASSERT_EQ(n.UpgradeCount, fresh.UpgradeCount);
    ASSERT_EQ(n.NIcons, fresh.NIcons);
    // Goes through all slots, not just the counted ones, to see that each slot past the count is
    // null.
    for (int u = 0; u < MaxUpgrades; u++) {
      if (u >= n.UpgradeCount) {
        ASSERT_EQ(n.UpgradeList[u], nullptr) << u;
        continue;
      }
      // Two nations must not share a record; otherwise the comparison that follows would hold
      // trivially, and both would refer to the same object.
      ASSERT_NE(n.UpgradeList[u], fresh.UpgradeList[u]);
      EXPECT_TRUE(*n.UpgradeList[u] == *fresh.UpgradeList[u]) << u;
    }
    for (int i = 0; i < MaxIcons; i++) {
      if (i >= n.NIcons) {
        ASSERT_EQ(n.Icons[i], nullptr) << i;
        continue;
      }
      ASSERT_NE(n.Icons[i], fresh.Icons[i]);
      EXPECT_TRUE(sameIcon(*n.Icons[i], *fresh.Icons[i])) << i;
    }
  }
}

}  // namespace
