// The command panel on the kit's data: from a selection to its buttons as
// (cell, handlers, id, hint), the submenus, the common menus, the building
// panel with its queues, and what each handler encodes or arms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/cmdbuf.h"
#include "commands/executor.h"
#include "commands/selection.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "engine/cursor.h"
#include "engine/hotzones.h"
#include "engine/this_machine.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "map/regions.h"
#include "tests/ui/panel_fixture.h"
#include "tools/datakit/types.h"
#include "ui/cmdpanel.h"
#include "ui/infopanel.h"
#include "map/layers.h"
#include "ui/loops.h"
#include "ui/mapmouse.h"
#include "ui/msglines.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/production.h"
#include "units/unit.h"
#include "units/walls.h"

namespace {

using namespace datakit::types;
using panelfix::Commands;
using panelfix::Zone;
using Strings = std::vector<std::string>;

// Checks the command panel by building it for a chosen selection and reading back the hot zones it
// registered, rather than by simulating mouse input. A test makes units, selects them, calls
// Panels() and then compares Buttons() by cell, handler and id; the handlers are also called
// directly, and what they encode is read back as text from the command buffer. The panel, the
// selection, the stocks and the nation's data are globals, so tests change them in place and must
// call Panels() again before the zones show the change. ClearCommands() has to come before a click
// whose commands are compared, or earlier ones would be counted too.
class CmdPanelTest : public panelfix::PanelTest {
 public:
  // The click modes, the handler and the cursor are globals that outlive a test, so they are put
  // back to idle here after the base fixture is up. The 5000 gold and wood go to nation 0, so that
  // cost checks pass unless a test lowers the stock itself.
  void SetUp() override {
    PanelTest::SetUp();
    InitPanelLayout();
    MapClickMode = BuildMode = WallToolArmed = 0;
    MapClickHandler = nullptr;
    CursorFrame = CursorHotX = CursorHotY = 0;
    ResStock[0][kGold] = ResStock[0][kWood] = 5000;
  }
  static Nation& Local() { return Nations[LocalNation]; }
  // The panels as a frame builds them.
  static void Panels() {
    // The order matters: the info panel goes first because drawing it sets CasterMagic, and
    // because its zones are expected ahead of the command panel's. The background then covers the
    // old buttons before the new ones are drawn over it.
    DrawPanel();
    CommandBack->Draw(CommandBack);
    BuildCommandPanel();
  }
  // The command panel's zones (the info panel's come first).
  static std::vector<Zone> Buttons() {
    // Splits the two panels by height alone: a zone at or below the command grid's top edge is a
    // command button. The order of registration is kept, which lets tests address buttons by
    // position, with a building's entries after its own buttons.
    std::vector<Zone> all = Zones(), out;
    for (const Zone& z : all)
      if (z.y >= CmdGridY) out.push_back(z);
    return out;
  }
  // Both divisions drop the remainder, so a zone's top left corner gives its row and column. The
  // grid has three columns: a zone one cell right of and one cell below the grid's corner is 1 * 3
  // + 1 = cell 4.
  static int CmdCell(const Zone& z) {
    return (z.y - CmdGridY) / PanelCellH * CmdGridCols + (z.x - CmdGridX) / PanelCellW;
  }
  // Returns the first icon whose hint matches, skipping empty slots of the table. A missing hint
  // fails the test but does not stop it, and the caller goes on with -1.
  static int Icon(const char* hint) {
    for (int i = 0; i < Local().NIcons; i++)
      if (Local().Icons[i] && Local().Icons[i]->Hint == hint) return i;
    ADD_FAILURE() << "no icon " << hint;
    return -1;
  }
  // Builds the expected hint with the unit text and cost functions, the second appending to the
  // buffer the first filled. It therefore follows the kit's data, and a test that wants to pin a
  // price has to look for the number itself.
  static std::string TypeHint(int type) {
    char text[256];
    GetUnitStatText(Local().Mon[type], text, sizeof text);
    AppendCostText(Local().Mon[type], text, sizeof text);
    return text;
  }
  // An icon of the nation's own, as a description line would add it (the
  // nation frees it with its data).
  static int AddIcon(uint8_t kind, uint16_t code, const char* hint) {
    auto* icon = new IconDef;
    icon->IconKind = kind;
    icon->Code = code;
    icon->Hint = hint;
    Nation& n = Local();
    n.Icons[n.NIcons] = icon;
    // The increment comes after the value is taken, so the result is the slot just filled: with 12
    // icons the new one goes to slot 12, 12 is returned and NIcons becomes 13.
    return n.NIcons++;
  }
  // Presses a hot zone's handler as a click would.
  static void Click(const Zone& z, bool right = false) {
    ClearCommands();
    (right ? z.right : z.left)(z.id);
  }
};

// (cell, left handler, id) of each button; hints checked apart.
struct Button {
  int cell;
  void (*left)(int);
  int id;
  // Lets whole vectors be compared at once, so a missing, extra or reordered button fails as well
  // as a wrong one. Handlers are compared by address.
  bool operator==(const Button&) const = default;
};
std::vector<Button> Layout(const std::vector<Zone>& zones) {
  std::vector<Button> out;
  for (const Zone& z : zones) out.push_back({CmdPanelTest::CmdCell(z), z.left, z.id});
  return out;
}

TEST_F(CmdPanelTest, AWorkersButtonsAndItsBuildMenu) {
  const uint16_t w = Make(kWorker, 10, 50);
  Select({w});
  Panels();
  const int build = Icon("Строить"), build2 = Icon("Строить особое");
  // The ids are of two sorts. An order button carries its icon's code, while a submenu button
  // carries the icon's index in the nation's table, because SubmenuClick stores that index in
  // OpenSubmenu.
  EXPECT_EQ(Layout(Buttons()), (std::vector<Button>{{0, EnterMapClickMode, 1},
                                                     {1, ImmediateOrderClick, 3},
                                                     {2, EnterMapClickMode, 2},
                                                     {3, EnterMapClickMode, 7},
                                                     {4, EnterMapClickMode, 6},
                                                     {5, SubmenuClick, build},
                                                     {6, SubmenuClick, build2},
                                                     {7, ImmediateOrderClick, 7}}));
  EXPECT_EQ(Buttons()[0].hint, "Идти");
  EXPECT_EQ(CmdEntryCount, 0) << "a worker's panel is complete";
  Picture("cmdpanel_worker.png");

  // The build menu: every enabled building of the page, then the way back.
  SubmenuClick(build);
  EXPECT_EQ(OpenSubmenu, build);
  Panels();
  const std::vector<Zone> page = Buttons();
  const std::vector<uint16_t>& list = Local().Icons[build]->List;
  std::vector<Button> expected;
  // The expected cell is the number of buttons accepted so far, so a disabled building takes no
  // cell: if the second of three is disabled, the third lands in cell 1. The way back is an
  // ordinary submenu icon in the same list and is identified by its index.
  for (uint16_t i : list) {
    const IconDef& icon = *Local().Icons[i];
    if (icon.IconKind == IconDef::Produce && (Local().Mon[icon.Code]->UnitFlags & MonsterType::UF_ENABLED))
      expected.push_back({static_cast<int>(expected.size()), ProduceIconClick, icon.Code});
    if (icon.IconKind == IconDef::Submenu) expected.push_back({static_cast<int>(expected.size()), SubmenuClick, i});
  }
  ASSERT_GE(expected.size(), 2u);
  EXPECT_EQ(Layout(page), expected);
  EXPECT_EQ(page[0].hint, TypeHint(kFarm));
  Picture("cmdpanel_build_menu.png");
  // TypeHint uses the nation's data and text functions on the expected side, so the check above
  // would agree with any price. This one pins the farm's 500.
  EXPECT_NE(page[0].hint.find(" : 500"), std::string::npos) << page[0].hint;
  // Back closes it.
  SubmenuClick(page.back().id);
  EXPECT_EQ(OpenSubmenu, -1);
}

TEST_F(CmdPanelTest, AnOpenSubmenuStaysOnlyForTheSameUnit) {
  const uint16_t w1 = Make(kWorker, 10, 50), w2 = Make(kWorker, 12, 50), f = Make(kFootman, 14, 50);
  const int build = Icon("Строить");
  struct Step {
    std::vector<uint16_t> sel;
    bool open;
  };
  // The same worker keeps the submenu open, and another worker closes it although the type is the
  // same. Going back to the first worker does not reopen it, since the earlier choice is not
  // remembered per unit.
  const Step steps[] = {{{w1}, true}, {{w1}, true}, {{w2}, false}, {{w1}, false}};
  for (size_t k = 0; k < std::size(steps); k++) {
    Select(steps[k].sel);
    // The submenu is opened once, after a first build has made this worker the panel's unit. The
    // build below then has to keep it open, which is what step 0 checks.
    if (k == 0) {
      Panels();
      SubmenuClick(build);
    }
    Panels();
    EXPECT_EQ(OpenSubmenu, steps[k].open ? build : -1) << k;
  }
  // A different type closes it too, and so does a common menu.
  Select({w1});
  Panels();
  SubmenuClick(build);
  Select({f});
  Panels();
  EXPECT_EQ(OpenSubmenu, -1);
  Select({w1});
  Panels();
  SubmenuClick(build);
  Select({w1, f});
  Panels();
  EXPECT_EQ(OpenSubmenu, -1);
  EXPECT_EQ(PanelUnit, kCommonMenuUnit);
}

TEST_F(CmdPanelTest, DisabledResearchLeavesNoGapButACommonMenuKeepsTheCell) {
  const uint16_t f = Make(kFootman, 10, 50), a = Make(kArcher, 12, 50);
  Nation& n = Local();
  // UPG_ATTACK2 is not enabled from the start; UPG_ATTACK1 is.
  int off = -1, on = -1;
  // Looks up one disabled and one enabled upgrade instead of naming them, so the test holds for
  // other kit data. The assertions after the loop stop the test if either is missing; otherwise -1
  // would be cast to 65535 and used as an upgrade's number.
  for (int i = 0; i < n.UpgradeCount; i++) {
    if (!(n.UpgradeList[i]->Flags & Upgrade::Enabled) && off < 0) off = i;
    if ((n.UpgradeList[i]->Flags & Upgrade::Enabled) && on < 0) on = i;
  }
  ASSERT_GE(off, 0);
  ASSERT_GE(on, 0);
  const int research = AddIcon(IconDef::Research, static_cast<uint16_t>(off), "research");
  const int research2 = AddIcon(IconDef::Research, static_cast<uint16_t>(on), "research");
  MonsterType& foot = *n.Mon[kFootman];
  const int stop = Icon("Стоп");
  // Four icons are listed but three are shown: the disabled research in position 1 is left out, so
  // stop moves up to cell 1 and the enabled research to cell 2.
  foot.Buttons = {static_cast<uint16_t>(Icon("Идти")), static_cast<uint16_t>(research), static_cast<uint16_t>(stop),
                  static_cast<uint16_t>(research2)};
  foot.NButtons = 4;
  Select({f});
  Panels();
  EXPECT_EQ(Layout(Buttons()), (std::vector<Button>{{0, EnterMapClickMode, 1},
                                                     {1, ImmediateOrderClick, 3},
                                                     {2, UpgradeIconClick, on}}));
  const std::string name = n.UpgradeList[on]->Name;
  EXPECT_EQ(Buttons()[2].hint, name + "( " + ResourceKind[kGold].Name + " : " +
                                   std::to_string(n.UpgradeList[on]->Cost) + ")");

  // The land menu with a produce icon in its middle: the icon's cell stays
  // empty.
  n.LandMenu.List = {static_cast<uint16_t>(Icon("Идти")), static_cast<uint16_t>(research2),
                     static_cast<uint16_t>(stop)};
  n.LandMenu.Count = 3;
  Select({f, a});
  Panels();
  EXPECT_EQ(Layout(Buttons()), (std::vector<Button>{{0, EnterMapClickMode, 1}, {2, ImmediateOrderClick, 3}}));
}

TEST_F(CmdPanelTest, MixedSelectionsGetTheirClassesMenu) {
  const uint16_t f = Make(kFootman, 10, 50), a = Make(kArcher, 12, 50), k = Make(kKnight, 14, 50);
  Nation& n = Local();
  // Reads the menu when called, not when defined, so it must run after a test's edits to that
  // menu. It compares codes, which equal the zone ids only while the menu holds plain order icons.
  auto menuButtons = [&](const NationMenu& m) {
    std::vector<int> ids;
    for (uint16_t i : m.List) ids.push_back(n.Icons[i]->Code);
    return ids;
  };
  auto shown = [&] {
    std::vector<int> ids;
    for (const Zone& z : Buttons()) ids.push_back(z.id);
    return ids;
  };
  Select({f, a});
  Panels();
  EXPECT_EQ(shown(), menuButtons(n.LandMenu));
  EXPECT_EQ(CasterMagic, 0);
  // Kind 5 counts as air: with land units that is two classes.
  Select({k, f});
  Panels();
  EXPECT_EQ(shown(), menuButtons(n.CommonMenu));
  Select({k});
  Panels();
  EXPECT_NE(PanelUnit, kCommonMenuUnit) << "a single type shows its own buttons";
  // A class whose menu is empty falls back to the common menu.
  n.LandMenu.List.clear();
  n.LandMenu.Count = 0;
  Select({f, a});
  Panels();
  EXPECT_EQ(shown(), menuButtons(n.CommonMenu));
}

TEST_F(CmdPanelTest, ABarracksShowsItsButtonThenWhatItTrainsWithTheQueue) {
  const uint16_t b = Make(kBarracks, 20, 50);
  Nation& n = Local();
  Select({b});
  Panels();
  std::vector<Zone> zones = Buttons();
  ASSERT_FALSE(zones.empty());
  EXPECT_EQ(CmdCell(zones[0]), 0);
  EXPECT_EQ(zones[0].left, EnterMapClickMode);
  EXPECT_EQ(zones[0].id, 11);
  // The enabled products in list order are what the panel should offer. An entry's zone id is its
  // position here, not the unit type; the type is kept in CmdEntries under the same position.
  std::vector<int> trained;
  for (uint16_t t : n.ProduceList[kBarracks])
    if (n.Mon[t]->UnitFlags & MonsterType::UF_ENABLED) trained.push_back(t);
  ASSERT_EQ(CmdEntryCount, static_cast<int>(trained.size()));
  ASSERT_EQ(zones.size(), 1 + trained.size());
  for (size_t i = 0; i < trained.size(); i++) {
    EXPECT_EQ(CmdCell(zones[1 + i]), 1 + static_cast<int>(i));
    EXPECT_EQ(zones[1 + i].left, ProduceRowClick);
    EXPECT_EQ(zones[1 + i].right, CancelProductionClick);
    EXPECT_EQ(zones[1 + i].id, static_cast<int>(i));
    EXPECT_EQ(CmdEntries[i].index, trained[i]);
    EXPECT_EQ(zones[1 + i].hint, TypeHint(trained[i]));
  }
  // Four buttons: the entries start in the second row's second cell.
  MonsterType& type = *n.Mon[kBarracks];
  type.Buttons.assign(4, type.Buttons[0]);
  type.NButtons = 4;
  Panels();
  zones = Buttons();
  ASSERT_EQ(zones.size(), 4 + trained.size());
  EXPECT_EQ(CmdCell(zones[4]), 4);
  EXPECT_EQ(zones[4].left, ProduceRowClick);

  // A footman queued: its count and bar on its button.
  type.Buttons.resize(1);
  type.NButtons = 1;
  ASSERT_EQ(trained[0], kFootman);
  n.NFarms = 1;  // room for one more unit
  ClearCommands();
  ProduceRowClick(0);
  // The arguments are the nation and the unit type. The footman's type is 0, the same as its entry
  // number, so this line alone does not tell the two apart; the Shift case in ProductionClicks
  // uses entry 1 for that.
  EXPECT_EQ(Commands(), (Strings{"CmdProduce(0,0)"}));
  // The click only encodes a command. The queue changes when the commands are executed, so the
  // count below would still be 0 without this step.
  ExecuteCommands();
  ASSERT_EQ(SelQueueCount(kFootman), 1);
  Picture("cmdpanel_barracks.png");
  Panels();
  const int x = CmdGridX + PanelCellW, y = CmdGridY;
  // The footman is in cell 1, one cell right of the grid's corner. The columns from x + 1 to x +
  // 44 are 44 pixels, so the whole line has to be in colour 15.
  EXPECT_EQ(RowPixels(x + 1, x + 44, y + PanelCellH - 6, 15), 44) << "the bar's line";
  const std::vector<uint8_t> withCount = Area(x + 2, y + 2, 12, 14);
  // Wipes the cell and draws the same portrait without the count, so that a difference in the 12
  // by 14 corner comes from the number. The lambda is called on the spot because TypeKindFrame
  // fills its result through an argument.
  CommandBack->Draw(CommandBack);
  DrawPanelPicture(x, y, [&] {
    FrameEntry f;
    TypeKindFrame(n, *n.Mon[kFootman], kPortraitAnimKind, false, true, f);
    return f;
  }(), 0);
  EXPECT_NE(Area(x + 2, y + 2, 12, 14), withCount) << "the count is written over the picture";
}

TEST_F(CmdPanelTest, ProductionClicks) {
  const uint16_t b = Make(kBarracks, 20, 50);
  Select({b});
  Panels();
  // The table below reads CmdEntries[1] while it is being built, so there must be at least two
  // entries and the panel must already have been built.
  ASSERT_GT(CmdEntryCount, 1);
  struct Case {
    const char* what;
    bool shift, right;
    int entry;
    Strings commands;
  };
  const Case cases[] = {
      {"a click queues one", false, false, 0, {"CmdProduce(0,0)"}},
      {"Shift queues five", true, false, 1, Strings(5, "CmdProduce(0," + std::to_string(CmdEntries[1].index) + ")")},
      {"the right button cancels one", false, true, 0, {"CmdCancelProduction(0,0)"}},
      {"no such entry", false, false, 40, {}},
      {"no such entry to cancel", false, true, -1, {}},
  };
  for (const Case& c : cases) {
    plat::headless::SetKeyHeld(plat::VK_SHIFT, c.shift);
    ClearCommands();
    (c.right ? CancelProductionClick : ProduceRowClick)(c.entry);
    EXPECT_EQ(Commands(), c.commands) << c.what;
  }
  plat::headless::SetKeyHeld(plat::VK_SHIFT, false);
  // A building entry: the right button does nothing.
  CmdEntries[0] = {&Local(), static_cast<uint16_t>(kFarm), 0};
  ClearCommands();
  CancelProductionClick(0);
  EXPECT_TRUE(Commands().empty());
}

TEST_F(CmdPanelTest, ABuildingButtonArmsThePlacementWhenItCanBePaid) {
  const MonsterType& farm = *Local().Mon[kFarm];
  // The cases lower gold through CostAmount[0] and wood through CostAmount[1], which is right only
  // while the farm's costs are stored in this order.
  ASSERT_EQ(farm.CostKind[0], kGold);
  ASSERT_EQ(farm.CostKind[1], kWood);
  struct Case {
    const char* what;
    int gold, wood;
    const char* warning;
  };
  // One unit short of either resource refuses the placement with that resource's own warning, and
  // a stock equal to the cost is enough. The test of the stock is therefore "at least", not "more
  // than".
  const Case cases[] = {
      {"too little gold", farm.CostAmount[0] - 1, 5000, "Не хватает золота."},
      {"too little wood", 5000, farm.CostAmount[1] - 1, "Не хватает дерева."},
      {"just enough", farm.CostAmount[0], farm.CostAmount[1], nullptr},
  };
  for (const Case& c : cases) {
    BuildMode = 0;
    MsgLine2.timer = 0;
    ResStock[0][kGold] = c.gold;
    ResStock[0][kWood] = c.wood;
    ClearCommands();
    ProduceIconClick(kFarm);
    // Holds for the refused and the accepted cases alike: arming the placement only sets local
    // state and encodes nothing.
    EXPECT_EQ(CmdLen, 0) << c.what;
    if (c.warning) {
      EXPECT_EQ(BuildMode, 0) << c.what;
      EXPECT_STREQ(MsgLine2.text, c.warning) << c.what;
      EXPECT_EQ(MsgLine2.timer, 20) << c.what;
    } else {
      EXPECT_EQ(BuildMode, 1) << c.what;
      EXPECT_EQ(MsgLine2.timer, 0) << c.what;
      EXPECT_EQ(BuildType, kFarm);
      EXPECT_EQ(BuildNation, 0);
      EXPECT_EQ(std::pair(BuildSizeX, BuildSizeY), std::pair(2, 2));
      EXPECT_EQ(BuildSprite.Set, kSetHumanBuildings);
    }
  }
  // A unit type is produced, never placed.
  ClearCommands();
  ProduceIconClick(kWorker);
  EXPECT_EQ(Commands(), (Strings{"CmdProduce(0,1)"}));
}

TEST_F(CmdPanelTest, OrderButtonsEncodeOrArm) {
  // With nation 2 the first argument of each command shows that it comes from LocalNation; with
  // nation 0 a constant zero would pass as well.
  LocalNation = 2;
  struct Case {
    void (*click)(int);
    int code;
    Strings commands;
    int mode, cursor;
    void (*handler)(int, int, int);
    uint8_t wall;
  };
  // A code has meaning only together with its handler: 7 arms the wall tool as an immediate order
  // but harvesting as a map click. Code 9 encodes nothing and still clears the map click handler,
  // and code 3 enters the click mode without a handler.
  const Case cases[] = {
      {ImmediateOrderClick, 3, {"CmdStop(2)"}, 0, 0, nullptr, 0},
      {ImmediateOrderClick, 4, {"CmdHold(2)"}, 0, 0, nullptr, 0},
      {ImmediateOrderClick, 5, {"CmdAutoRepair(2,1)"}, 0, 0, nullptr, 0},
      {ImmediateOrderClick, 6, {"CmdAutoRepair(2,0)"}, 0, 0, nullptr, 0},
      {ImmediateOrderClick, 7, {}, 0, 0, nullptr, 1},
      {ImmediateOrderClick, 9, {}, 0, 0, nullptr, 0},
      {EnterMapClickMode, 1, {}, 1, 2, MapClickMove, 0},
      {EnterMapClickMode, 2, {}, 1, 2, MapClickAttack, 0},
      {EnterMapClickMode, 7, {}, 1, 2, MapClickHarvest, 0},
      {EnterMapClickMode, 11, {}, 1, 2, MapClickRally, 0},
      {EnterMapClickMode, 3, {}, 1, 2, nullptr, 0},
      {UpgradeIconClick, 4, {"CmdUpgrade(2,4)"}, 0, 0, MapClickPatrol, 0},
  };
  for (const Case& c : cases) {
    MapClickMode = WallToolArmed = 0;
    // Starts from a leftover patrol handler so that clearing can be seen. Immediate orders must
    // reset it to null and map modes must replace it, while UpgradeIconClick leaves it alone,
    // which is why its row expects patrol.
    MapClickHandler = MapClickPatrol;
    CursorFrame = 0;
    ClearCommands();
    c.click(c.code);
    const std::string what = std::to_string(c.code);
    EXPECT_EQ(Commands(), c.commands) << what;
    EXPECT_EQ(MapClickMode, c.mode) << what;
    EXPECT_EQ(CursorFrame, c.cursor) << what;
    if (c.mode) EXPECT_EQ(std::pair(CursorHotX, CursorHotY), std::pair(16, 15));
    EXPECT_EQ(MapClickHandler, c.handler) << what;
    EXPECT_EQ(WallToolArmed, c.wall) << what;
  }
}

TEST_F(CmdPanelTest, ACastNeedsTheMagicItCosts) {
  Local().MagicCost[1] = 30;
  Local().MagicCost[8] = 0;
  struct Case {
    uint16_t magic;
    int code;
    bool armed;
    void (*handler)(int, int, int);
  };
  // Spell 1 costs 30, so 29 refuses and 30 is enough. Codes 8 and 11 arm the mode with no handler,
  // even with no magic at all, and 300 does not arm it.
  const Case cases[] = {
      {29, 1, false, nullptr}, {30, 1, true, CastHandlerFor(1)}, {0, 8, true, nullptr}, {0, 11, true, nullptr},
      {0, 300, false, nullptr},
  };
  for (const Case& c : cases) {
    MapClickMode = 0;
    MapClickHandler = MapClickMove;
    CursorFrame = 0;
    CasterMagic = c.magic;
    EnterCastMode(c.code);
    EXPECT_EQ(MapClickMode, c.armed ? 1 : 0) << c.code << " with " << c.magic;
    if (!c.armed) continue;
    EXPECT_EQ(CursorFrame, 3);
    EXPECT_EQ(std::pair(CursorHotX, CursorHotY), std::pair(16, 16));
    EXPECT_EQ(MapClickHandler, c.handler) << c.code;
  }
  for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10}) EXPECT_NE(CastHandlerFor(code), nullptr) << code;
  // The caster's magic comes from the info panel's row.
  const uint16_t m = Make(kMage, 10, 50);
  UnitTable[m]->Magic = 77;
  Select({m});
  Panels();
  EXPECT_EQ(CasterMagic, 77);
  Picture("cmdpanel_mage.png");
}

TEST_F(CmdPanelTest, MapClicksEncodeTheirOrders) {
  Make(kFootman, 10, 50);
  const uint16_t ally = Make(kFootman, 12, 50, 1), enemy = Make(kFootman, 14, 50, 3);
  UnitTable[ally]->NMask |= Local().NatMask;  // allied with us
  // 0xFFFF stands for no wall. Cells are indexed as y * 256 + x, so the one wall at (20, 52) is
  // entry 52 * 256 + 20 = 13332; the cell beside it, (21, 52), stays bare and gets the order
  // against the ground.
  std::fill(std::begin(WallSetMap), std::end(WallSetMap), 0xFFFF);
  WallSetMap[52 * 256 + 20] = 0;
  struct Case {
    const char* what;
    void (*handler)(int, int, int);
    int x, y;
    Strings commands;
  };
  // An attack click names a unit only when an enemy stands there; an ally, our own unit or an
  // empty cell turns it into a group move. A cast is wider: it also targets an ally's unit, and on
  // our own unit's cell it becomes an order to fire at the cell, with the spell last.
  const Case cases[] = {
      {"move", MapClickMove, 30, 40, {"CmdGroupMove(0,30,40)"}},
      {"attack an enemy", MapClickAttack, 14, 50, {"CmdAttack(0," + std::to_string(enemy) + ")"}},
      {"attack an ally moves", MapClickAttack, 12, 50, {"CmdGroupMoveHigh(0,12,50)"}},
      {"attack our own moves", MapClickAttack, 10, 50, {"CmdGroupMoveHigh(0,10,50)"}},
      {"attack nothing moves", MapClickAttack, 30, 40, {"CmdGroupMoveHigh(0,30,40)"}},
      {"patrol", MapClickPatrol, 5, 6, {"CmdPatrol(0,5,6)"}},
      {"repair", MapClickAutoRepair, 5, 6, {"CmdAutoRepair(0,1)"}},
      {"unload", MapClickUnload, 5, 6, {"CmdUnload(0,5,6)"}},
      {"ground", MapClickAttackGround, 21, 52, {"CmdAttackPoint(0,21,52)"}},
      {"a wall", MapClickAttackGround, 20, 52, {"CmdShootWall(0,20,52)"}},
      {"launch", MapClickLaunch, 5, 6, {"CmdLaunchSpecial(0,5,6)"}},
      {"rally", MapClickRally, 5, 6, {"CmdSetRally(0,5,6)"}},
      {"cast at an enemy", CastHandlerFor(3), 14, 50, {"CmdAttackWith(0," + std::to_string(enemy) + ",3)"}},
      {"cast at an ally's cell", CastHandlerFor(3), 12, 50, {"CmdAttackWith(0," + std::to_string(ally) + ",3)"}},
      {"cast at our own cell", CastHandlerFor(10), 10, 50, {"CmdFireAt(0,10,50,10)"}},
  };
  for (const Case& c : cases) {
    ClearCommands();
    c.handler(7, c.x, c.y);  // the nation argument is not used
    EXPECT_EQ(Commands(), c.commands) << c.what;
  }
}

TEST_F(CmdPanelTest, AHarvestClickPicksTheNearerResourceGoldOnATie) {
  // Corners of a kind east and west of a cell of the open plain: the cells
  // a worker walks to lie as far on both sides.
  std::memset(CornerKind, 0, sizeof CornerKind);
  std::memset(CornerAmount, 0, sizeof CornerAmount);
  auto put = [](int x, int y, uint8_t kind) {
    CornerKind[y * 256 + x] = kind;
    CornerAmount[y * 256 + x] = 10;
  };
  struct Case {
    const char* what;
    int gold, wood;  // columns east (gold) and west (wood) of the click, 0 none
    Strings commands;
  };
  // The command carries the clicked cell and the kind of resource, 1 for gold and 2 for wood, not
  // the resource's own position. With neither on the map, nothing is encoded.
  const Case cases[] = {
      {"gold nearer", 3, 6, {"CmdHarvest(0,20,46,1)"}},
      {"wood nearer", 6, 3, {"CmdHarvest(0,20,46,2)"}},
      {"equally near", 4, 4, {"CmdHarvest(0,20,46,1)"}},
      {"only wood", 0, 5, {"CmdHarvest(0,20,46,2)"}},
      {"none", 0, 0, {}},
  };
  for (const Case& c : cases) {
    // The corners of the case before would otherwise stay on the map: gold left from the third
    // case would still be there in "only wood".
    std::memset(CornerKind, 0, sizeof CornerKind);
    std::memset(CornerAmount, 0, sizeof CornerAmount);
    // Gold gets one column more than wood because a corner lies between cells. With 4 and 4 the
    // corners are at columns 25 and 16, and the cells beside them on the click's side, 24 and 16,
    // are both four from column 20.
    if (c.gold) put(21 + c.gold, 46, kGold);
    if (c.wood) put(20 - c.wood, 46, kWood);
    // Must follow the corner changes and precede the click, so that the regions match this case's
    // resources and not the last one's.
    BuildRegionMap();
    ClearCommands();
    MapClickHarvest(0, 20, 46);
    EXPECT_EQ(Commands(), c.commands) << c.what;
  }
}

TEST_F(CmdPanelTest, ASmithyShowsItsEnabledResearchWithProgress) {
  const uint16_t s = Make(kSmithy, 20, 50);
  Nation& n = Local();
  const MonsterType& t = *n.Mon[kSmithy];
  std::vector<int> enabled;
  for (uint16_t u : t.Upgrades)
    if (n.UpgradeList[u]->Flags & Upgrade::Enabled) enabled.push_back(u);
  ASSERT_FALSE(enabled.empty());
  n.UpgradeList[enabled[0]]->Progress = n.UpgradeList[enabled[0]]->Time / 2;
  Select({s});
  Panels();
  const std::vector<Zone> zones = Buttons();
  ASSERT_EQ(zones.size(), enabled.size());
  for (size_t i = 0; i < enabled.size(); i++) {
    EXPECT_EQ(CmdCell(zones[i]), static_cast<int>(i));
    EXPECT_EQ(zones[i].left, UpgradeRowClick);
    EXPECT_EQ(CmdEntries[i].kind, 1);
    EXPECT_EQ(CmdEntries[i].index, enabled[i]);
  }
  // The progress was set to half of the research time, so half of the bar's 44 pixels, 22, are
  // filled in colour 240.
  EXPECT_EQ(RowPixels(CmdGridX + 1, CmdGridX + 44, CmdGridY + PanelCellH - 5, 240), 22);
  ClearCommands();
  UpgradeRowClick(0);
  UpgradeRowClick(5);  // past the entries
  EXPECT_EQ(Commands(), (Strings{"CmdUpgrade(0," + std::to_string(enabled[0]) + ")"}));
  n.UpgradeList[enabled[0]]->Progress = 0;
}

TEST_F(CmdPanelTest, EntriesStopAtTheLastCell) {
  // Eighteen enabled products of a building with a full top list: the
  // entries that would fall past the box are not placed.
  Nation& n = Local();
  MonsterType& type = *n.Mon[kBarracks];
  const uint16_t rally = type.Buttons[0];
  type.Buttons.assign(16, rally);
  type.NButtons = 16;
  // The sixteen buttons above fill cells 0 to 15, which leaves cells 16 and 17 for these five
  // products. Entries 0 and 1 get them and the rest have no zone, so the last zone has id 1.
  n.ProduceList[kBarracks] = {kFootman, kArcher, kCatapult, kKnight, kRanger};
  const uint16_t b = Make(kBarracks, 20, 50);
  Select({b});
  Panels();
  const std::vector<Zone> zones = Buttons();
  ASSERT_EQ(zones.size(), 18u);
  EXPECT_EQ(CmdCell(zones.back()), 17);
  EXPECT_EQ(zones.back().left, ProduceRowClick);
  EXPECT_EQ(zones.back().id, 1);
  // A button list naming icons past the table places nothing for them.
  type.Buttons = {9999, rally};
  type.NButtons = 2;
  Panels();
  ASSERT_FALSE(Buttons().empty());
  EXPECT_EQ(CmdCell(Buttons()[0]), 0);
  EXPECT_EQ(Buttons()[0].left, EnterMapClickMode);
}

}  // namespace
