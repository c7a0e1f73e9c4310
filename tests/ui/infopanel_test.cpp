// The info panel on the kit's data: from the local selection to its rows,
// cells, bars, hot zones, statistics column and reply sound.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness/call_trace.h"
#include "ai/city.h"
#include "commands/cmdbuf.h"
#include "commands/selection.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "engine/digest.h"
#include "engine/hotzones.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/this_machine.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "tests/ui/panel_fixture.h"
#include "tests/harness/play_fixture.h"
#include "tools/datakit/types.h"
#include "ui/infopanel.h"
#include "ui/interface.h"
#include "map/layers.h"
#include "ui/loops.h"
#include "ui/mapmouse.h"
#include "ui/msglines.h"
#include "ui/widgets.h"
#include "units/create.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/unit.h"
#include "tests/harness/fresh_state.h"

namespace {

using namespace datakit::types;

using panelfix::PanelTest;
using panelfix::Zone;


// The archer stands between the footmen in the selection, so the later footmen must join row 0
// instead of opening a third row. Drawing fills SummaryRows first; the cells and hot zones are
// then checked against those same rows.
TEST_F(PanelTest, RowsFollowTheTypesInTheOrderTheyFirstAppear) {
  const uint16_t f1 = Make(kFootman, 10, 50), a = Make(kArcher, 11, 50), f2 = Make(kFootman, 12, 50),
                 f3 = Make(kFootman, 13, 50);
  // One wounded footman makes the row's life differ from its maximum, which shows that Life is
  // summed over the units and not taken as count times type life.
  UnitTable[f2]->Life = 10;
  Select({f1, a, f2, f3});
  DrawPanel();
  ASSERT_EQ(SummaryRowCount, 2);
  const MonsterType* foot = Nations[0].Mon[kFootman];
  EXPECT_EQ(SummaryRows[0].Type, foot);
  EXPECT_EQ(SummaryRows[0].Count, 3);
  EXPECT_EQ(SummaryRows[0].Life, 2 * foot->Life + 10);
  EXPECT_EQ(SummaryRows[0].MaxLife, 3 * foot->Life);
  EXPECT_EQ(SummaryRows[0].Unit, f3);  // the last ready one
  EXPECT_EQ(SummaryRows[1].Count, 1);
  EXPECT_EQ(SummaryRows[1].NIndex, kArcher);
  EXPECT_EQ(Zones(), (std::vector<Zone>{
                         {CellX(0), CellY(0), 48, 40, SelectTypeClick, nullptr, kFootman, StatText(kFootman)},
                         {CellX(1), CellY(0), 48, 40, SelectTypeClick, nullptr, kArcher, StatText(kArcher)},
                     }));
  // Each cell: its frame, the bar line and the life bar; the archer's at
  // full life, the footmen's a little short of it.
  const int y0 = CellY(0);
  EXPECT_EQ(RowPixels(CellX(0) + 1, CellX(0) + 44, y0 + 34, 15), 44);
  EXPECT_EQ(RowPixels(CellX(1) + 1, CellX(1) + 44, y0 + 35, 255), 44);
  EXPECT_EQ(RowPixels(CellX(1) + 1, CellX(1) + 44, y0 + 36, 255), 44);
  // The product is taken before the integer division, which rounds down. With a type life of 60
  // this would be 44 * 130 / 180 = 31 pixels.
  const int footBar = 44 * (2 * foot->Life + 10) / (3 * foot->Life);
  EXPECT_EQ(RowPixels(CellX(0) + 1, CellX(0) + 44, y0 + 35, 255), footBar);
  // Guards the test data: the bar is short only while a footman's full life is above 10. At 10 or
  // less, the wounded unit would no longer shorten it.
  EXPECT_LT(footBar, 44);
  // The portraits in the nation's colours, and no statistics column: the
  // second row of cells shows the background.
  int nationPixels = 0;
  for (int j = y0 + 1; j < y0 + 33; j++) nationPixels += RowPixels(CellX(0) + 1, CellX(0) + 44, j, 176) +
                                                          RowPixels(CellX(0) + 1, CellX(0) + 44, j, 177);
  EXPECT_GT(nationPixels, 10);
  // The area is copied before Background() paints over it, so the comparison tells whether drawing
  // the panel had left anything there. With three columns, index 3 is the first cell of the second
  // row.
  const std::vector<uint8_t> drawn = Area(InfoGridX, CellY(3), 3 * PanelCellW, PanelCellH);
  Background();
  EXPECT_EQ(Area(InfoGridX, CellY(3), 3 * PanelCellW, PanelCellH), drawn);
}

TEST_F(PanelTest, ThirteenTypesShowTwelveCellsAndAnEmptySelectionClearsTheZones) {
  // Cells appear in this order, so the smithy, the thirteenth type, is the one without a row. The
  // zone ids below are compared with the same array.
  const int types[13] = {kFootman, kWorker, kCatapult, kBrute,  kArcher, kMage,  kKnight,
                         kSapper,  kHealer, kRanger,   kFarm,   kBarracks, kSmithy};
  std::vector<uint16_t> sel;
  for (int t : types) sel.push_back(MakeSomewhere(t));
  Select(sel);
  DrawPanel();
  EXPECT_EQ(SummaryRowCount, 12);
  const std::vector<Zone> zones = Zones();
  ASSERT_EQ(zones.size(), 12u);
  for (int i = 0; i < 12; i++) {
    EXPECT_EQ(zones[i].id, types[i]) << i;
    EXPECT_EQ(std::pair(zones[i].x, zones[i].y), std::pair(CellX(i), CellY(i))) << i;
  }
  // The twelfth cell is the last of the box.
  EXPECT_EQ(CellY(11) + PanelCellH, InfoGridY + InfoGridRows * PanelCellH);
  Picture("infopanel_types.png");

  Select({});
  // The comma operator paints the background first and then copies the box, so the copy holds no
  // cells from the previous drawing. The empty selection must leave these pixels as they are.
  const std::vector<uint8_t> back = (Background(), Area(0, 160, 160, 160));
  DrawSelectionInfo();
  EXPECT_EQ(SummaryRowCount, 0);
  EXPECT_TRUE(Zones().empty());
  EXPECT_EQ(Area(0, 160, 160, 160), back);
}

TEST_F(PanelTest, DeadAndVanishedUnitsAreLeftOut) {
  const uint16_t a = Make(kFootman, 10, 50), b = Make(kArcher, 11, 50), c = Make(kFootman, 12, 50);
  // Four entries, each a different case: a live unit, one that will be dead, one whose serial will
  // not match, and the no-unit marker. Only the first may be counted.
  Select({a, b, c, kNoUnit});
  UnitTable[b]->Dead = true;
  // Index 2 is c's place in the selection. Flipping the lowest bit changes the remembered serial
  // whatever its value was, while the unit itself stays alive in its slot.
  SelSerials[LocalNation][2] ^= 1;  // the slot was taken by another unit
  DrawPanel();
  ASSERT_EQ(SummaryRowCount, 1);
  EXPECT_EQ(SummaryRows[0].Count, 1);
  EXPECT_EQ(SummaryRows[0].Unit, a);
}

TEST_F(PanelTest, ASingleFarmShowsTheFarmLines) {
  const uint16_t farm = Make(kFarm, 20, 50);
  Cities[0].Finished[kFarm] = 3;
  Select({farm});
  const MonsterType& t = *Nations[0].Mon[kFarm];
  const int f = UnitTable[farm]->DamageFactor;
  // DamageFactor counts sixteenths, so 16 leaves damage unchanged. The upper figure adds both
  // damages before the shift: with 3 and 3 at factor 24 it is 144 >> 4 = 9, while shifting each
  // part alone would give 4 + 4 = 8.
  const int dmg = (t.PiercingDamage * f) >> 4, dmg2 = ((t.PiercingDamage + t.BasicDamage) * f) >> 4;
  auto expected = [&](int need, int units) {
    return std::vector<std::string>{
        "Жизнь:" + std::to_string(t.Life) + "/" + std::to_string(t.Life),
        "Броня:" + std::to_string(t.Armour),
        "Удар:" + std::to_string(dmg) + "-" + std::to_string(dmg2),
        "Всего ферм:3",
        "Нужно:" + std::to_string(need),
        "Обитателей:" + std::to_string(units),
    };
  };
  // Pairs of unit count and farms needed, on both sides of each step: the need is units / 15 + 1,
  // so 14 gives 1 and 15 gives 2. The lambda above takes them the other way round, need first.
  const int needs[][2] = {{0, 1}, {14, 1}, {15, 2}, {29, 2}, {30, 3}};
  for (auto [units, need] : needs) {
    // The counter is set by hand and need not match the one farm that exists, because the lines
    // read the counter.
    Nations[0].NUnits = units;
    DrawPanel();
    ASSERT_EQ(SummaryRowCount, 1);
    EXPECT_EQ(InfoDetailLines(SummaryRows[0], *UnitTable[farm]), expected(need, units)) << units;
  }
  // The column is drawn under the cell.
  Background();
  const std::vector<uint8_t> back = Area(InfoGridX, CellY(1) + 4, 3 * PanelCellW, 6 * 16);
  DrawSelectionInfo();
  EXPECT_NE(Area(InfoGridX, CellY(1) + 4, 3 * PanelCellW, 6 * 16), back);
}

TEST_F(PanelTest, StatisticLinesFollowTheirConditions) {
  const uint16_t o = Make(kMage, 10, 50);
  Unit& u = *UnitTable[o];
  u.Magic = 40;
  u.DamageFactor = 24;
  u.Defender = true;
  u.Charges = 4;
  u.Reload = 1500;
  u.NCargo = 2;
  u.AutoWork = true;
  Select({o});
  DrawPanel();
  const MonsterType& t = *u.Type();
  // The lines are built from the unit's present fields at each call, so the later checks change u
  // and ask again without redrawing.
  const std::vector<std::string> lines = InfoDetailLines(SummaryRows[0], u);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[2], "Удар:" + std::to_string((t.PiercingDamage * 24) >> 4) + "-" +
                          std::to_string(((t.PiercingDamage + t.BasicDamage) * 24) >> 4));
  // A Reload of 1500 reads 50%, since the field counts down and the line shows the part already
  // done.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
            (std::vector<std::string>{"Магия:40", "Ракет:4", "Следующая:50%", "Внутри:2", "Ремонтник"}));
  // A countdown past its full length reads 0 %, not below; ten charges
  // need no next one.
  u.Reload = 9000;
  EXPECT_EQ(InfoDetailLines(SummaryRows[0], u)[5], "Следующая:0%");
  u.Charges = 10;
  EXPECT_EQ(InfoDetailLines(SummaryRows[0], u).size(), 7u);
  Picture("infopanel_single.png");
  // The missile silo's charge.
  const uint16_t silo = Make(kMissileSilo, 30, 50);
  UnitTable[silo]->Reload = 2500;
  Select({silo});
  DrawPanel();
  const std::vector<std::string> siloLines = InfoDetailLines(SummaryRows[0], *UnitTable[silo]);
  ASSERT_EQ(siloLines.size(), 4u);
  EXPECT_EQ(siloLines[3], "Ракета:50%");
}

TEST_F(PanelTest, AResearchingBuildingShowsItsProgressAndNoColumn) {
  const uint16_t o = Make(kSmithy, 20, 50);
  Unit& u = *UnitTable[o];
  // A building that is not ready gets a progress bar in its cell in place of the statistics
  // column.
  u.Ready = false;
  u.ProgressMax = 200;
  u.Progress = 50;
  Select({o});
  Background();
  const std::vector<uint8_t> column = Area(InfoGridX, CellY(3), 3 * PanelCellW, 2 * PanelCellH);
  DrawSelectionInfo();
  const int x = CellX(0), y = CellY(0);
  // 44 * 50 / 200 = 11 pixels, on two rows of the cell.
  EXPECT_EQ(RowPixels(x + 1, x + 44, y + 32, 250), 11);
  EXPECT_EQ(RowPixels(x + 1, x + 44, y + 33, 250), 11);
  EXPECT_EQ(Area(InfoGridX, CellY(3), 3 * PanelCellW, 2 * PanelCellH), column);
  // Progress past its length fills the cell and no more; no length, no bar.
  u.Progress = 900;
  DrawPanel();
  // Unclamped, 900 of 200 would be 198 pixels. The count covers all 48 columns of the cell, so a
  // bar running into the margins would show as more than 44.
  EXPECT_EQ(RowPixels(x, x + 47, y + 32, 250), 44);
  u.ProgressMax = 0;
  DrawPanel();
  EXPECT_EQ(RowPixels(x, x + 47, y + 32, 250), 0);
}

TEST_F(PanelTest, LifeBarsAreClampedAndNeedALife) {
  const uint16_t o = Make(kFootman, 10, 50);
  Unit& u = *UnitTable[o];
  Select({o});
  const int x = CellX(0), row = CellY(0) + PanelCellH - 5;
  u.Life = static_cast<uint16_t>(u.MaxLife * 3);
  DrawPanel();
  EXPECT_EQ(RowPixels(x, x + 47, row, 255), 44);
  // A zero maximum must be caught before the division. The unit is not marked Dead, so it still
  // keeps its row even with no life.
  u.Life = u.MaxLife = 0;
  DrawPanel();
  EXPECT_EQ(RowPixels(x, x + 47, row, 255), 0);
  EXPECT_EQ(SummaryRowCount, 1);
}

TEST_F(PanelTest, TheReplyWaitsForALiveFirstUnit) {
  const uint16_t a = Make(kFootman, 10, 50), b = Make(kArcher, 11, 50);
  const MonsterType& ta = *UnitTable[a]->Type();
  struct Case {
    int kind;
    uint16_t id;
  };
  for (Case c : {Case{0, ta.ClickSound}, Case{1, ta.OrderSound}}) {
    Select({a, b});
    // The archer is still alive here, but it does not answer in the footman's place: the request
    // stays pending until the first entry can reply.
    UnitTable[a]->Dead = true;
    ReplyPending = 1;
    ReplyKind = c.kind;
    calls::SoundRequests.clear();
    calls::StartRecording();
    DrawPanel();
    EXPECT_EQ(ReplyPending, 1) << "a dead first entry keeps the request";
    EXPECT_TRUE(calls::SoundRequests.empty());
    UnitTable[a]->Dead = false;
    DrawPanel();
    EXPECT_EQ(ReplyPending, 0);
    ASSERT_EQ(calls::SoundRequests.size(), 1u) << c.kind;
    EXPECT_EQ(calls::SoundRequests[0].rule, 'O');
    // The sound is requested at the first unit's own cell, with the type's click sound for kind 0
    // and its order sound for kind 1.
    EXPECT_EQ((std::vector<int>{calls::SoundRequests[0].x, calls::SoundRequests[0].y, calls::SoundRequests[0].id}),
              (std::vector<int>{10, 50, c.id}));
    DrawPanel();
    EXPECT_EQ(calls::SoundRequests.size(), 1u) << "played once";
  }
}

TEST_F(PanelTest, DrawingThePanelChangesNoSimulationState) {
  std::vector<uint16_t> sel;
  for (int t : {kFootman, kArcher, kFarm}) sel.push_back(Make(t, 10 + 4 * static_cast<int>(sel.size()), 50));
  Select(sel);
  const uint64_t before = StateDigest();
  for (int f = 0; f < 3; f++) DrawPanel();
  // A single unit takes the path that also draws the statistics column, which the mixed selection
  // does not reach.
  Select({sel[0]});
  DrawPanel();
  // The first selection is put back so that the digests compare equal states, with drawing as the
  // only thing in between.
  Select(sel);
  EXPECT_EQ(StateDigest(), before);
}

TEST_F(PanelTest, ACellClickKeepsOrWithShiftDropsItsType) {
  // A nation other than 0 shows that the command carries the local nation and not a default.
  LocalNation = 3;
  for (bool shift : {false, true}) {
    plat::headless::SetKeyHeld(plat::VK_SHIFT, shift);
    ClearCommands();
    SelectTypeClick(kArcher);
    Command c;
    ASSERT_EQ(DecodeCommand(CmdBuf, CmdLen, 0, c), CmdScan::Command);
    // The first command fills the whole buffer, so one click queues exactly one command.
    EXPECT_EQ(c.size, CmdLen);
    EXPECT_EQ(c.op, shift ? OP_DROP_TYPE : OP_KEEP_TYPE);
    EXPECT_EQ(c.nation, 3);
    EXPECT_EQ(c.arg[0], static_cast<uint32_t>(kArcher));
  }
}

TEST(CostText, NamesEachCostSlotWithinTheBuffer) {
  std::strcpy(ResourceKind[1].Name, "Gold");
  std::strcpy(ResourceKind[2].Name, "Wood");
  std::strcpy(ResourceKind[3].Name, "Oil");
  struct Case {
    const char* what;
    uint8_t kind[4];
    uint16_t amount[4];
    size_t room;
    const char* text;
  };
  // Kind 255 marks an empty slot, and a kind past the table is skipped too. Slot 0 starts with two
  // spaces and later slots with a comma, even when slot 0 wrote nothing. The room counts the text
  // already there and the terminator: "hint:  Gold" is 11 characters, which fills 12.
  const Case cases[] = {
      {"gold and wood", {1, 2, 255, 255}, {500, 100}, 64, "hint:  Gold : 500, Wood : 100"},
      {"no cost", {255, 255, 255, 255}, {}, 64, "hint:"},
      {"slot 0 empty", {255, 3, 255, 1}, {0, 7, 0, 9}, 64, "hint:, Oil : 7, Gold : 9"},
      {"a kind past the table", {9, 1, 255, 255}, {5, 6}, 64, "hint:, Gold : 6"},
      {"cut at the buffer", {1, 2, 255, 255}, {500, 100}, 12, "hint:  Gold"},
  };
  for (const Case& c : cases) {
    MonsterType t;
    std::memcpy(t.CostKind, c.kind, 4);
    std::memcpy(t.CostAmount, c.amount, sizeof t.CostAmount);
    char text[64] = "hint:";
    AppendCostText(&t, text, c.room);
    EXPECT_STREQ(text, c.text) << c.what;
  }
  Nation& n = Nations[6];
  Upgrade up;
  up.Cost = 1200;
  fresh::Lend(n.UpgradeList[0], &up);
  n.UpgradeCount = 1;
  char text[64] = "Броня (";
  // Only index 0 is below UpgradeCount. The calls with 1 and -1 must append nothing, so the cost
  // appears once.
  AppendUpgradeCostText(n, text, sizeof text, 0);
  AppendUpgradeCostText(n, text, sizeof text, 1);  // no such upgrade
  AppendUpgradeCostText(n, text, sizeof text, -1);
  EXPECT_STREQ(text, "Броня ( Gold : 1200");
  // The upgrade is a local of this test while the nation table is global, so the pointer and the
  // count are reset before it goes out of scope.
  n.UpgradeList[0] = nullptr;
  n.UpgradeCount = 0;
}

}  // namespace
