// The mouse pass on the map: what each click, mode and key selection
// encodes, the editor's tools, scrolling and the half view.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/harness/call_trace.h"
#include "commands/cmdbuf.h"
#include "commands/executor.h"
#include "commands/selection.h"
#include "engine/cursor.h"
#include "engine/this_machine.h"
#include "map/terrain_paint.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "tests/harness/mapview_fixture.h"
#include "units/nature.h"
#include "units/orders.h"
#include "units/seawork.h"
#include "units/walls.h"
#include "tests/harness/fresh_state.h"

namespace {

// The mouse at view pixel (100, 70): map point (132, 102), cell (4, 3).
constexpr int kX = viewfix::kViewX + 100, kY = viewfix::kViewY + 70;

// The commands in CmdBuf written out, each as "CmdName(nation,fields...)",
// read by the byte layout of each opcode (b byte, w little-endian word).
std::vector<std::string> DecodeCommands() {
  // A row gives an opcode's name and the fields after the opcode and nation bytes, so it also
  // fixes the command's length. CmdHarvest with "bbb" takes 2 + 3 = 5 bytes.
  struct Layout {
    uint8_t op;
    const char* name;
    const char* fields;
  };
  static const Layout kLayouts[] = {
      {2, "CmdGroupMove", "bb"},       {3, "CmdAttack", "w"},           {4, "CmdPlaceUnit", "bbw"},
      {5, "CmdBuild", "bbw"},          {9, "CmdRepair", "w"},           {11, "CmdRepairWall", "w"},
      {12, "CmdDestroyWall", "w"},     {13, "CmdHarvest", "bbb"},       {15, "CmdOilHarvest", "w"},
      {18, "CmdSelectBox", "wwwwb"},   {19, "CmdSelectBoxKind", "wwwwbb"}, {20, "CmdSelectBoxType", "wwwwwb"},
      {21, "CmdSetRally", "bb"},       {22, "CmdMoveAll", "bb"},        {31, "CmdBoard", "w"},
      {33, "CmdDestroySelf", ""},      {36, "CmdLand", ""},
  };
  std::vector<std::string> out;
  int at = 0;
  while (at < CmdLen) {
    const Layout* l = nullptr;
    for (const Layout& k : kLayouts)
      if (k.op == CmdBuf[at]) l = &k;
    // An opcode without a row has no known length, so the next command cannot be found and the
    // walk stops. A lone opcode byte with no nation byte after it ends here too.
    if (!l || at + 2 > CmdLen) {
      out.push_back("unknown opcode " + std::to_string(CmdBuf[at]));
      break;
    }
    std::string e = std::string(l->name) + "(" + std::to_string(CmdBuf[at + 1]);
    at += 2;
    for (const char* f = l->fields; *f; f++) {
      const int size = *f == 'w' ? 2 : 1;
      // Bytes missing at the end give a visible entry instead of a read past CmdLen, so a
      // comparison with the expected list fails with a readable message.
      if (at + size > CmdLen) return out.push_back(e + " cut short"), out;
      // The low byte comes first: 0x80 then 0x02 reads as 0x0280, which is 640.
      const int v = size == 2 ? CmdBuf[at] | CmdBuf[at + 1] << 8 : CmdBuf[at];
      e += "," + std::to_string(v);
      at += size;
    }
    out.push_back(e + ")");
  }
  return out;
}

// Runs single mouse passes on a small map and compares the commands they encode. Fresh puts the
// shared globals into a known idle state, a test then sets buttons, modes and units, and Pass runs
// ProcessMapMouse and decodes what it wrote. Pass leaves the click latches and modes as the pass
// left them, so successive calls act as successive frames.
class MapMouseTest : public viewfix::ViewTest {
 public:
  MonsterType farm = unitfix::BuildingType(400, 3, 2, 2);
  MonsterType mill = unitfix::BuildingType(400, 3, 2, 2);
  MonsterType wide = unitfix::BuildingType(400, 3, 17, 17);

  void SetUp() override {
    viewfix::ViewTest::SetUp();
    // One minimap pixel covers two cells: a click at (10, 12) is (2, 4) pixels in and names cell
    // (4, 8).
    minix = miniy = 8;  // the 20 by 20 map's minimap: 10 by 10 pixels
    mill.FireFlags |= MonsterType::FF_TAKES_GOLD;
    // Set 1 is the one the wall rows name. It is filled here and not among Fresh's own
    // assignments, so the row that expects an own wall stands before the row that gives the set to
    // nation 3.
    WallSystem.assign(2, WallSet{});
    WallSystem[1].Count = 3;
    Fresh();
  }
  void TearDown() override {
    // The wall table is global and would otherwise carry over into the next test.
    ClearWalls();
    viewfix::ViewTest::TearDown();
  }

  // The state between passes with nothing going on.
  void Fresh() {
    // lp and rp are the clicks waiting to be handled, LeftHeld and RightHeld the buttons still
    // being down. A pass may spend a click while its button stays held, so the tests set and check
    // them separately.
    lp = rp = LeftHeld = RightHeld = 0;
    for (int n = 0; n < 8; n++) {
      SelCount[n] = 0;
      SelUnits[n].clear();
      SelSerials[n].clear();
    }
    LocalNation = 0;
    EditorMode = 0;
    CommandMode = MapClickMode = BuildMode = WallToolArmed = 0;
    HillMode = PaintMode = PickStartPos = 0;
    MapClickHandler = nullptr;
    // 255 stands for no placement: with it a left click selects, while a value such as 5 makes the
    // same click place that type.
    PlaceType = 255;
    DragActive = ReplyPending = 0;
    // The anchor lies on the map point under the default mouse position, so a plain click gives a
    // box of one point, 132,102,132,102.
    DragAnchorX = 132;
    DragAnchorY = 102;
    // The expected numbers rest on this origin: view pixel (100, 70) plus one cell of 32 pixels on
    // each axis is map point (132, 102).
    mapx = mapy = 1;
    plat::headless::SetKeyHeld(plat::VK_SHIFT, false);
    plat::headless::SetKeyHeld(plat::VK_CONTROL, false);
    calls::Answers.clear();
    // This value counts as explored. The rows that write 999 or 0 into a cell do so to have a
    // building refused there.
    std::fill(FogMap, FogMap + kMapCells, 16383);
    std::memset(CornerKind, 0, sizeof CornerKind);
    std::memset(CornerAmount, 0, sizeof CornerAmount);
    // In both this map and UnitMap 0xFFFF marks an empty cell; other values are indices into
    // WallSystem or the unit table.
    std::fill(std::begin(WallSetMap), std::end(WallSetMap), 0xFFFF);
    unitfix::ResetUnits();
    std::fill(UnitMap, UnitMap + kMapCells, 0xFFFF);
    // The position in the list is the type index used by BuildType and TypeRec: 1 is the farm for
    // both nations, and 2, the mill, exists for nation 0 alone.
    unitfix::SetNation(0, {&ground, &farm, &mill});
    unitfix::SetNation(2, {&ground, &farm});
    BuildNation = 0;
    BuildType = 1;
  }

  // Writes the selection's three parallel parts directly and places no unit. The serial stored is
  // 0, so a test whose unit has another serial must store that one as well.
  void Select(uint16_t oid = 0) {
    SelUnits[LocalNation] = {oid};
    SelSerials[LocalNation] = {0};
    SelCount[LocalNation] = 1;
  }

  // The commands one pass appends to the buffer.
  std::vector<std::string> Pass(int x = kX, int y = kY) {
    // Clearing first keeps the commands of an earlier pass out of the result. The pass only
    // encodes: nothing is carried out until a test calls ExecuteCommands.
    ClearCommands();
    ProcessMapMouse(x, y);
    return DecodeCommands();
  }
};

using Strings = std::vector<std::string>;

TEST_F(MapMouseTest, EachSituationEncodesItsCommands) {
  // The commands are compared as a whole list, so their order and any repeats count. x and y
  // default to cell (4, 3) and are given only where the place matters.
  struct Case {
    const char* what;
    std::function<void(MapMouseTest&)> setup;
    Strings commands;
    int x = kX, y = kY;
  };
  // A unit of the local nation, or of nation 1, on the cell under the mouse.
  auto unitAt = [](MapMouseTest& t, int slot, bool own) -> Unit& {
    // The mask is the nation's bit, 1 for nation 0 and 2 for nation 1. The allied row works by
    // giving nation 0 the mask 3, which contains both.
    Unit& u = t.Place(slot, 4, 3, 0);
    u.NNum = u.Owner = own ? 0 : 1;
    u.NMask = own ? 1 : 2;
    return u;
  };
  const Case cases[] = {
      {"left click selects a point", [](MapMouseTest&) { lp = 1; }, {"CmdSelectBox(0,132,102,132,102,0)"}},
      {"Shift left click adds to the selection",
       [](MapMouseTest&) {
         lp = 1;
         plat::headless::SetKeyHeld(plat::VK_SHIFT, true);
       },
       {"CmdSelectBox(0,132,102,132,102,1)"}},
      {"left click of another nation",
       [](MapMouseTest&) {
         lp = 1;
         LocalNation = 2;
       },
       {"CmdSelectBox(2,132,102,132,102,0)"}},
      {"band from the anchor",
       [](MapMouseTest&) {
         lp = 1;
         // The mouse is left of and below this anchor, and the box is sorted on each axis: x runs
         // from 132 to 200, y from 40 to 102.
         DragAnchorX = 200;
         DragAnchorY = 40;
       },
       {"CmdSelectBox(0,132,40,200,102,0)"}},
      {"nothing pressed", [](MapMouseTest&) {}, {}},
      {"right click without a selection", [](MapMouseTest&) { rp = 1; }, {}},
      {"right click on open ground",
       [](MapMouseTest& t) {
         rp = 1;
         t.Select();
       },
       {"CmdGroupMove(0,4,3)"}},
      {"right click after the mouse moved goes to the point",
       [](MapMouseTest& t) {
         rp = 1;
         t.Select();
         // With the left button up the anchor has no say in the order, unlike in the next row.
         DragAnchorX = 40;
         DragAnchorY = 50;
       },
       {"CmdGroupMove(0,4,3)"}},
      {"right click with the band held goes to its corner",
       [](MapMouseTest& t) {
         lp = rp = 1;
         t.Select();
         // The order goes to the band's upper left corner: (40, 50) divided by 32 is cell (1, 1),
         // not the mouse's cell (4, 3).
         DragAnchorX = 40;
         DragAnchorY = 50;
       },
       {"CmdSelectBox(0,40,50,132,102,0)", "CmdGroupMove(0,1,1)"}},
      {"Ctrl right click sets the rally point",
       [](MapMouseTest& t) {
         rp = 1;
         t.Select();
         plat::headless::SetKeyHeld(plat::VK_CONTROL, true);
       },
       {"CmdSetRally(0,4,3)"}},
      {"right click on gold",
       [](MapMouseTest& t) {
         rp = 1;
         t.Select();
         // Gold lies on cell corners, not in cells, so corner (5, 3) counts for cell (4, 3).
         CornerKind[3 * kMapSide + 5] = 1;  // the cell's top-right corner
         CornerAmount[3 * kMapSide + 5] = 7;
       },
       {"CmdHarvest(0,4,3,1)", "CmdGroupMove(0,4,3)"}},
      {"right click on an own wall",
       [](MapMouseTest& t) {
         rp = 1;
         t.Select();
         // The map cell holds an index into WallSystem, and the command carries that index instead
         // of the cell.
         WallSetMap[3 * kMapSide + 4] = 1;
       },
       {"CmdRepairWall(0,1)"}},
      {"right click on another nation's wall",
       [](MapMouseTest& t) {
         rp = 1;
         t.Select();
         WallSetMap[3 * kMapSide + 4] = 1;
         WallSystem[1].Nation = 3;
       },
       {"CmdDestroyWall(0,1)"}},
      {"a wall index past the table is no wall",
       [](MapMouseTest& t) {
         rp = 1;
         t.Select();
         // The table has two entries, so index 7 must be refused before it is used to read one.
         WallSetMap[3 * kMapSide + 4] = 7;
       },
       {"CmdGroupMove(0,4,3)"}},
      {"right click on an own damaged building",
       [unitAt](MapMouseTest& t) {
         rp = 1;
         t.Select();
         Unit& u = unitAt(t, 30, true);
         u.capBuilding = true;
         u.Life = 40;
       },
       {"CmdRepair(0,30)", "CmdGroupMove(0,4,3)"}},
      {"right click on an own unit",
       [unitAt](MapMouseTest& t) {
         rp = 1;
         t.Select();
         // A plain own unit under the mouse yields the same move twice, and the row expects both.
         unitAt(t, 30, true);
       },
       {"CmdGroupMove(0,4,3)", "CmdGroupMove(0,4,3)"}},
      {"right click on an own transport",
       [unitAt](MapMouseTest& t) {
         rp = 1;
         t.Select();
         unitAt(t, 30, true).IsTransport = true;
       },
       {"CmdBoard(0,30)"}},
      {"right click on a ready teleport",
       [unitAt](MapMouseTest& t) {
         rp = 1;
         t.Select();
         Unit& u = unitAt(t, 30, true);
         u.Teleport = u.Ready = true;
       },
       {"CmdMoveAll(0,5,5)"}},
      {"right click on a finished own oil platform",
       [unitAt](MapMouseTest& t) {
         rp = 1;
         t.Select();
         t.farm.UnitFlags |= MonsterType::UF_ONOIL;
         Unit& u = unitAt(t, 30, true);
         u.Owner = 0;
         // Index 1 in nation 0's list is the farm, which the line above has just marked as
         // standing on oil.
         u.TypeRec = 1;
         u.BuildDone = u.BuildTotal = 5;
       },
       {"CmdOilHarvest(0,30)", "CmdGroupMove(0,4,3)"}},
      {"right click on a hostile unit",
       [unitAt](MapMouseTest& t) {
         rp = 1;
         t.Select();
         unitAt(t, 31, false).NMask = 2;
       },
       {"CmdAttack(0,31)"}},
      {"right click on an allied unit",
       [unitAt](MapMouseTest& t) {
         rp = 1;
         t.Select();
         Nations[0].NatMask = 3;  // allied with nation 1
         unitAt(t, 31, false).NMask = 2;
       },
       {"CmdGroupMove(0,4,3)"}},
      {"right click on a hostile ready teleport",
       [unitAt](MapMouseTest& t) {
         rp = 1;
         t.Select();
         Unit& u = unitAt(t, 31, false);
         u.NMask = 2;
         u.Teleport = u.Ready = true;
       },
       {"CmdMoveAll(0,5,5)"}},
      {"a cell naming an empty slot holds nothing",
       [](MapMouseTest& t) {
         rp = 1;
         t.Select();
         // Unlike 0xFFFF this looks like a real unit number, but its slot is empty, so the slot
         // itself has to be checked too.
         UnitMap[3 * kMapSide + 4] = 5000;
       },
       {"CmdGroupMove(0,4,3)"}},
      {"right click on the minimap",
       [](MapMouseTest& t) {
         rp = 1;
         t.Select();
       },
       {"CmdGroupMove(0,4,8)"},
       10,
       12},
      {"left click placing a unit", [](MapMouseTest&) {
         lp = 1;
         PlaceType = 5;
       },
       {"CmdPlaceUnit(0,4,3,5)"}},
      {"left click placing a building",
       [](MapMouseTest&) {
         lp = 1;
         BuildMode = 1;
       },
       {"CmdBuild(0,4,3,1)"}},
      {"a building too near gold",
       [](MapMouseTest&) {
         lp = 1;
         BuildMode = 1;
         // The mill is the type with FF_TAKES_GOLD. The gold is 9 columns and 9 rows from the
         // clicked cell and still blocks it.
         BuildType = 2;
         CornerKind[12 * kMapSide + 13] = 1;
         CornerAmount[12 * kMapSide + 13] = 1;
       },
       {}},
      {"a building on unexplored ground",
       [](MapMouseTest&) {
         lp = 1;
         BuildMode = 1;
         // Cell (5, 4) is the far corner of the farm's 2 by 2 area from (4, 3): one unexplored
         // cell is enough to refuse the whole building.
         FogMap[4 * kMapSide + 5] = 999;
       },
       {}},
      {"a building on the border",
       [](MapMouseTest&) {
         // View pixel 6 is map x 32 + 6 = 38, which is column 1, the map's outermost.
         lp = 1;
         BuildMode = 1;
       },
       {},
       viewfix::kViewX + 6},
      {"a building on the border in the editor",
       [](MapMouseTest&) {
         lp = 1;
         BuildMode = 1;
         EditorMode = 1;
         // The whole map is unexplored here, yet the editor places the building: neither the fog
         // nor the border rule holds in it.
         std::fill(FogMap, FogMap + kMapCells, 0);
       },
       {"CmdBuild(0,1,3,1)"},
       viewfix::kViewX + 6},
      {"the area is that of the building's own nation",
       [](MapMouseTest& t) {
         lp = 1;
         BuildMode = 1;
         // The area comes from nation 2's farm, while the command still carries local nation 0.
         BuildNation = 2;
         fresh::Lend(Nations[0].Mon[1], &t.wide);  // the local nation's type of that index would not fit
       },
       {"CmdBuild(0,4,3,1)"}},
      {"a building type the nation lacks",
       [](MapMouseTest&) {
         lp = 1;
         BuildMode = 1;
         BuildType = 9;
       },
       {}},
      {"the wall tool takes the left click", [](MapMouseTest&) {
         // With no tool armed this click would give a CmdSelectBox. The empty list here and in the
         // next three rows shows that the tool kept it from the selection.
         lp = 1;
         WallToolArmed = 1;
       },
       {}},
      {"the relief brush takes the left click", [](MapMouseTest&) {
         lp = 1;
         HillMode = 1;
         HillStep = 1;
       },
       {}},
      {"the paint brush takes the left click", [](MapMouseTest&) {
         lp = 1;
         PaintMode = 1;
       },
       {}},
      {"a map-click mode takes the left click", [](MapMouseTest&) {
         lp = 1;
         MapClickMode = 1;
       },
       {}},
      {"a right click ends a map-click mode with no order",
       [](MapMouseTest& t) {
         rp = 1;
         RightHeld = 1;
         t.Select();
         MapClickMode = 1;
       },
       {}},
  };
  for (const Case& c : cases) {
    // The rows share one fixture, so each starts from the idle state again before its own set-up.
    Fresh();
    c.setup(*this);
    EXPECT_EQ(Pass(c.x, c.y), c.commands) << c.what;
  }
}

TEST_F(MapMouseTest, KeySelectionsRunOnceWithTheMapOrTheView) {
  mapx = 3;
  mapy = 2;
  // The map is 20 cells of 32 pixels, hence 640. The view box starts at 3 * 32 and 2 * 32 and ends
  // at the start of its last cell: (3 + 8 - 1) * 32 = 320 and (2 + 5 - 1) * 32 = 192.
  const std::string map = "0,0,640,640", view = "96,64,320,192";
  struct Case {
    int mode;
    Strings commands;
  };
  // From 1 to 14 an odd mode takes the whole map and the even one after it the view. Mode 99 has
  // no meaning and must still be cleared.
  const Case cases[] = {
      {1, {"CmdSelectBox(0," + map + ",0)"}},
      {2, {"CmdSelectBox(0," + view + ",0)"}},
      {3, {"CmdSelectBoxKind(0," + map + ",0,0)"}},
      {4, {"CmdSelectBoxKind(0," + view + ",0,0)"}},
      {5, {"CmdSelectBoxKind(0," + map + ",2,0)"}},
      {6, {"CmdSelectBoxKind(0," + view + ",2,0)"}},
      {7, {"CmdSelectBoxKind(0," + map + ",1,0)"}},
      {8, {"CmdSelectBoxKind(0," + view + ",1,0)"}},
      {9, {"CmdSelectBoxKind(0," + map + ",4,0)"}},
      {10, {"CmdSelectBoxKind(0," + view + ",4,0)"}},
      {13, {"CmdSelectBoxKind(0," + map + ",5,0)"}},
      {14, {"CmdSelectBoxKind(0," + view + ",5,0)"}},
      {11, {"CmdSelectBoxType(0," + map + ",7,0)"}},
      {12, {"CmdSelectBoxType(0," + view + ",7,0)"}},
      {200, {"CmdDestroySelf(0)"}},
      {201, {"CmdLand(0)"}},
      {99, {}},
  };
  for (const Case& c : cases) {
    Fresh();
    // Fresh has moved the view back to (1, 1), so the origin the expected boxes rest on is set
    // again.
    mapx = 3;
    mapy = 2;
    Unit& u = Place(40, 9, 9, 0);
    // This is the type number that modes 11 and 12 put into CmdSelectBoxType.
    u.NIndex = 7;
    u.Serial = 5;
    Select(40);
    SelSerials[0][0] = 5;
    CommandMode = static_cast<uint8_t>(c.mode);
    EXPECT_EQ(Pass(200, 200), c.commands) << c.mode;
    EXPECT_EQ(CommandMode, 0) << c.mode;
    // The mode was cleared by the first pass, so a second one encodes nothing.
    EXPECT_EQ(Pass(200, 200), Strings{}) << c.mode;
  }
  // Selection by type needs a live first entry.
  for (int variant = 0; variant < 3; variant++) {
    Fresh();
    Unit& u = Place(40, 9, 9, 0);
    u.Serial = 5;
    Select(40);
    // Variant 0 has a serial that no longer matches the unit, variant 1 a dead unit, and variant 2
    // a count of zero with the old entry still in the list.
    SelSerials[0][0] = variant == 0 ? 6 : 5;  // a reused slot
    if (variant == 1) u.Dead = true;
    if (variant == 2) SelCount[0] = 0;
    CommandMode = 11;
    EXPECT_EQ(Pass(200, 200), Strings{}) << variant;
  }
}

TEST_F(MapMouseTest, HoldingTheButtonGrowsTheBandFrameByFrame) {
  Select();
  std::vector<std::string> all;
  // The pass before the press: the anchor follows the mouse.
  EXPECT_EQ(Pass(kX, kY), Strings{});
  lp = LeftHeld = 1;
  for (int step = 0; step < 3; step++) {
    // The anchor stays at (132, 102) while the mouse moves by (10, 5), so each frame sends a
    // larger box from the same corner.
    Strings s = Pass(kX + 10 * step, kY + 5 * step);
    all.insert(all.end(), s.begin(), s.end());
    EXPECT_EQ(lp, 1);
  }
  EXPECT_EQ(all, (Strings{"CmdSelectBox(0,132,102,132,102,0)", "CmdSelectBox(0,132,102,142,107,0)",
                          "CmdSelectBox(0,132,102,152,112,0)"}));
  EXPECT_EQ(ReplyPending, 1);
  EXPECT_EQ(ReplyKind, 0);
  // The band's frame is drawn in colour 254 from the anchor to the mouse.
  EXPECT_EQ(At(kX, kY), 254);
  EXPECT_EQ(At(kX + 20, kY + 10), 254);
  EXPECT_EQ(At(kX + 15, kY + 3), viewfix::kBack);  // inside the frame
  // Released: the anchor follows again and the reply is over.
  lp = LeftHeld = 0;
  // The mouse is now 40 pixels to the right, so the anchor that follows it becomes 132 + 40 = 172.
  EXPECT_EQ(Pass(kX + 40, kY), Strings{});
  EXPECT_EQ(DragAnchorX, 172);
  EXPECT_EQ(DragActive, 0);
}

// The view of a map narrower than itself shows cells past the map's edge:
// a band drawn out there and a right click there still reach the units.
TEST_F(MapMouseTest, ABandAndAClickPastANarrowMapsEdgeStillCount) {
  unitfix::MakeMap(5, 4);
  Fresh();
  Unit& u = Place(0, 5, 3, 0);
  u.Ready = u.Mobile = true;
  // The map ends at column 5 and row 4 while the view shows 8 by 5 cells, so column 7 and row 5
  // can be pointed at but do not exist.
  const int insideX = CellX(5) + 4, insideY = CellY(2) + 4, pastX = CellX(7) + 10, pastY = CellY(5) + 10;
  EXPECT_EQ(Pass(insideX, insideY), Strings{});  // the anchor
  lp = LeftHeld = 1;
  Pass(pastX, pastY);
  // Pass has only written the box into the buffer; the selection changes when the command is
  // carried out.
  ExecuteCommands();
  EXPECT_EQ(SelCount[0], 1);
  EXPECT_TRUE(u.Selected);
  lp = LeftHeld = 0;
  // A pass with the button up ends the band, so the right click below goes to the mouse and not to
  // a band corner.
  Pass(pastX, pastY);
  rp = 1;
  const Strings click = Pass(pastX, insideY);
  ExecuteCommands();
  ASSERT_FALSE(click.empty());
  // The command keeps the cell as clicked, column 7. The limit to column 5 is applied when the
  // order is made.
  EXPECT_EQ(click.back(), "CmdGroupMove(0,7,2)") << testing::PrintToString(click);
  ASSERT_NE(u.LocalOrder, kNoOrder);
  EXPECT_EQ(OrderAt(u.LocalOrder).Byte(11), 5);  // held to the map's last column
  EXPECT_EQ(OrderAt(u.LocalOrder).Byte(12), 2);
}

TEST_F(MapMouseTest, LatchesAndModesAfterAPass) {
  // A held placement button places again next frame.
  PlaceType = 5;
  lp = LeftHeld = 1;
  Pass();
  EXPECT_EQ(lp, 1);
  // A placement without Shift ends the build mode and spends the click; with
  // Shift the mode stays, also after a refused place.
  for (bool shift : {false, true})
    for (bool refused : {false, true}) {
      Fresh();
      plat::headless::SetKeyHeld(plat::VK_SHIFT, shift);
      BuildMode = 1;
      if (refused) FogMap[3 * kMapSide + 4] = 0;
      lp = LeftHeld = 1;
      EXPECT_EQ(Pass().size(), refused ? 0u : 1u);
      EXPECT_EQ(BuildMode, shift ? 1 : 0) << shift << refused;
      // The click is spent although the button is still down, so holding it does not place a
      // second building.
      EXPECT_EQ(lp, 0);
    }
  // A right click on the minimap repeats while held; on the view it is spent.
  Fresh();
  Select();
  rp = RightHeld = 1;
  Pass(10, 12);
  EXPECT_EQ(rp, 1);
  // The same held button, now over the view, gives its order once and is spent.
  Pass();
  EXPECT_EQ(rp, 0);
  EXPECT_EQ(ReplyPending, 1);
  EXPECT_EQ(ReplyKind, 1);
  // A map-click mode: the handler gets nation 0 and the cell; the right
  // button cancels and its click is spent, so no order follows.
  static std::vector<int> calls;
  // The handler below captures nothing and can reach this list because it is static. A static list
  // also outlives the test, so it is emptied before use.
  calls.clear();
  Fresh();
  MapClickMode = 1;
  CursorFrame = 4;
  MapClickHandler = [](int n, int x, int y) { calls.insert(calls.end(), {n, x, y}); };
  lp = LeftHeld = 1;
  Pass();
  EXPECT_EQ(calls, (std::vector<int>{0, 4, 3}));
  EXPECT_EQ(MapClickMode, 0);
  EXPECT_EQ(CursorFrame, 0);
  EXPECT_EQ(lp, 0);
  EXPECT_EQ(ReplyKind, 1);
  Fresh();
  Select();
  MapClickMode = 1;
  rp = RightHeld = 1;
  Pass();
  EXPECT_EQ(rp, 0);
  // The button is still held, but its click was spent on the cancel, so the selected unit gets no
  // order on the next pass either.
  EXPECT_EQ(Pass(), Strings{});
}

TEST_F(MapMouseTest, EditorToolsChangeTheMapDirectly) {
  EditorMode = 1;
  PickStartPos = 1;
  lp = 1;
  LocalNation = 3;
  PlaceType = 254;
  // The tools change the map within the pass itself; the one command is the usual selection box,
  // under local nation 3.
  EXPECT_EQ(Pass(), Strings{"CmdSelectBox(3,132,102,132,102,0)"});
  EXPECT_EQ(StartPos[3].x, 4);
  EXPECT_EQ(StartPos[3].y, 3);
  EXPECT_EQ(PickStartPos, 0);
  // ResMap has one entry for 2 by 2 cells in rows of 128, so cell (4, 3) falls into entry (2, 1).
  EXPECT_EQ(ResMap[1 * 128 + 2], 60000);

  Fresh();
  EditorMode = 1;
  HillMode = 1;
  HillStep = -1;
  HillPen = 2;
  lp = 1;
  Pass();
  EXPECT_LT(HeightMap[2 * kMapSide + 3], 0);  // around corner (3, 2)
}

TEST_F(MapMouseTest, EdgesScrollTheViewOneCellPerPass) {
  mapx = 4;
  // Three passes bring the view from column 4 to 1; the other three check that it stops there.
  for (int i = 0; i < 6; i++) Pass(5, 100);
  EXPECT_EQ(mapx, 1);
  // To the right and down the last two columns and rows stay out of view.
  for (int i = 0; i < 30; i++) Pass(ModeWidth - 28, ModeHeight - 5);
  // On the 20 by 20 map with a view of 8 by 5 cells these limits are 11 and 14, reached from 1
  // well within the 30 passes.
  EXPECT_EQ(mapx, msx - smaplx - 1);
  EXPECT_EQ(mapy, msy - smaply - 1);
}

TEST_F(MapMouseTest, AMinimapClickCentresTheViewClampedToTheMap) {
  struct Case {
    int x, y, mapx, mapy;
  };
  // The minimap is 10 by 10 pixels at (8, 8); the view 8 by 5 cells.
  const Case cases[] = {{13, 13, 6, 8}, {9, 9, 1, 1}, {17, 17, 13, 16}, {11, 15, 2, 12}};
  // The clicked cell goes to the view's middle, 4 columns and 2 rows in: (13, 13) is cell (10, 10)
  // and gives (6, 8). For (17, 17), cell (18, 18), column 14 is cut to 13, the last that keeps 8
  // columns on the map.
  for (const Case& c : cases) {
    Fresh();
    lp = LeftHeld = 1;
    // The globals and the arguments name the same point, so the pass sees one mouse position
    // whichever of them it reads.
    mx = c.x;
    my = c.y;
    Pass(c.x, c.y);
    EXPECT_EQ(mapx, c.mapx) << c.x << "," << c.y;
    EXPECT_EQ(mapy, c.mapy) << c.x << "," << c.y;
    EXPECT_EQ(lp, 1);
  }
}

// Every way the view moves or changes size keeps it on the map, for small,
// middling and the largest maps in every display mode and both views.
TEST_F(MapMouseTest, TheViewStaysOnTheMapInEveryMode) {
  const int modes[][2] = {{800, 600}, {1024, 768}, {1152, 864}, {1280, 1024}};
  for (int side : {32, 128, 254})
    for (const auto& mode : modes)
      for (bool half : {false, true}) {
        const std::string what = std::to_string(side) + " " + std::to_string(mode[0]) + (half ? " half" : "");
        std::vector<std::function<void()>> moves = {
            [&] { Pass(2, 300); },
            [&] { Pass(mode[0] - 1, mode[1] - 1); },
            [&] {
              lp = 1;
              // This is the last pixel of the minimap, which has side / 2 pixels a side; the next
              // move clicks near its first.
              mx = minix + side / 2 - 1;
              my = miniy + side / 2 - 1;
              Pass(mx, my);
              lp = 0;
            },
            [&] {
              lp = 1;
              mx = minix + 1;
              my = miniy + 1;
              Pass(mx, my);
              lp = 0;
            },
            [&] {
              // Going back and forth between the views many times must not let the origin drift
              // off the map.
              SetFullView();
              if (half) SetHalfView();
            },
            [&] {
              // Puts the origin off the map on both axes without any scrolling, so drawing the
              // view has to bring it back.
              mapx = 400;
              mapy = -7;
              DrawMapView();
            },
        };
        unitfix::MakeMap(side, side);
        ModeWidth = ScreenWidth = mode[0];
        ModeHeight = ScreenHeight = mode[1];
        // The old target goes first; a plain assignment would build the new one while the old
        // still existed and destroy the old one last.
        image.reset();
        image = std::make_unique<harness::DrawTarget>(mode[0], mode[1], 0);
        ImageRows = mode[1];
        smapx = 160;
        smapy = 0;
        smaplx = (mode[0] - 160) / 32;
        smaply = mode[1] / 32;
        // The previous combination may have ended in the half view, so the full layout is restored
        // before SetHalfView derives its sizes from it.
        HalfView = 0;
        CellShift = 5;
        minix = (160 - side / 2) / 2;
        miniy = minix;
        mapx = mapy = 1;
        if (half) SetHalfView();
        for (int round = 0; round < 3; round++)
          for (size_t m = 0; m < moves.size(); m++) {
            // The moves are repeated 40 times to run well into the limits. The last one sets fixed
            // values, so once is enough.
            for (int k = 0; k < (m + 1 < moves.size() ? 40 : 1); k++) moves[m]();
            ASSERT_GE(mapx, 1) << what << " move " << m;
            ASSERT_GE(mapy, 1) << what << " move " << m;
            // The sizes are read after each move because the half view doubles them. With side 32
            // and 20 columns mapx may reach 13; with 40 columns the map is narrower than the view
            // and mapx must stay 1.
            if (side >= smaplx) {
              ASSERT_LE(mapx + smaplx - 1, side) << what << " move " << m;
            }
            if (side < smaplx) {
              ASSERT_EQ(mapx, 1) << what << " move " << m;
            }
            if (side >= smaply) {
              ASSERT_LE(mapy + smaply - 1, side) << what << " move " << m;
            }
            if (side < smaply) {
              ASSERT_EQ(mapy, 1) << what << " move " << m;
            }
          }
      }
}

TEST_F(MapMouseTest, HalfViewSwitchesOnceAndBackToTheLayout) {
  unitfix::MakeMap(128, 128);
  ModeWidth = ScreenWidth = 1024;
  ModeHeight = ScreenHeight = 768;
  image.reset();
  image = std::make_unique<harness::DrawTarget>(1024, 768, 0);
  ImageRows = 768;
  smaplx = 27;
  smaply = 24;
  mapx = 40;
  mapy = 50;
  SetHalfView();
  EXPECT_EQ(HalfView, 1);
  EXPECT_EQ(CellShift, 4);
  EXPECT_EQ(smaplx, 54);
  EXPECT_EQ(smaply, 48);
  // The origin moves back by half the old view, so the middle stays in place: 40 - 27 / 2 = 27 and
  // 50 - 24 / 2 = 38.
  EXPECT_EQ(mapx, 27);
  EXPECT_EQ(mapy, 38);
  // A second call must change nothing; doubling again would give 108 columns.
  SetHalfView();
  EXPECT_EQ(smaplx, 54);
  EXPECT_EQ(mapx, 27);
  SetFullView();
  EXPECT_EQ(HalfView, 0);
  EXPECT_EQ(CellShift, 5);
  EXPECT_EQ(smaplx, 27);
  EXPECT_EQ(smaply, 24);
  EXPECT_EQ(mapx, 40);
  EXPECT_EQ(mapy, 50);
  // In the half view the mouse maps 16-pixel cells onto map pixels.
  SetHalfView();
  smapx = 160;
  smapy = 0;
  lp = 1;
  DragAnchorX = 0;
  DragAnchorY = 0;
  // The mouse is 40 and 20 pixels into the view. A map pixel is half a screen pixel here, so these
  // count as 80 and 40 from the origin at cell (27, 38).
  EXPECT_EQ(Pass(160 + 40, 20), Strings{"CmdSelectBox(0,0,0," + std::to_string(27 * 32 + 80) + "," +
                                        std::to_string(38 * 32 + 40) + ",0)"});
}

TEST_F(MapMouseTest, OneReplyPerPress) {
  RequestUnitReply(1);
  // The first request of a press wins: the kind stays 1, and DragActive stays set until a pass
  // with the button up clears it.
  RequestUnitReply(0);
  EXPECT_EQ(ReplyPending, 1);
  EXPECT_EQ(ReplyKind, 1);
  EXPECT_EQ(DragActive, 1);
}

}  // namespace
