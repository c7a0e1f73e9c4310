// Selections by rectangle, kind and type, the purge and the stored groups.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "commands/selection.h"
#include "tests/harness/unit_fixture.h"
#include "units/create.h"

namespace {

using namespace unitfix;

// Kinds and type indexes are separate numberings, so a value only means something together with
// its filter: 2 is the soldier under IsKind but the farm under IsType.
constexpr uint8_t kSoldierKind = 2, kArcherKind = 1, kFarmKind = 3, kPlaneKind = 6;
constexpr int kSoldier = 0, kArcher = 1, kFarm = 2, kPlane = 3;  // type indexes, the same in both nations

// Clears the three parallel records of each nation's selection together, since the count has to
// match both arrays, then resets the stored groups, which live in one array of ten per nation.
void EmptySelections() {
  for (int n = 0; n < kSelNations; n++) {
    SelUnits[n].clear();
    SelSerials[n].clear();
    SelCount[n] = 0;
  }
  for (SelectionSet& s : SelSets) InitSelectionSet(s);
}

// A 20 by 20 land map; nations 0 and 1 each with a soldier, an archer, a
// 2 x 2 farm and an aircraft.
class Selection : public ::testing::Test {
 protected:
  // The table test and the random test also call this by hand before each case or seed, so it has
  // to reset everything a previous run could have left: map, units, nations, logs and selections.
  void SetUp() override {
    MakeMap(20, 20);
    FillRandom();
    ResetUnits();
    soldier = GroundType(60, kSoldierKind);
    archer = GroundType(40, kArcherKind);
    farm = BuildingType(400, kFarmKind, 2, 2);
    plane = GroundType(50, kPlaneKind);
    plane.MoveFlags |= MonsterType::MF_AIR;
    // The position in this list is the type index, so the order must stay in step with kSoldier,
    // kArcher, kFarm and kPlane.
    SetNation(0, {&soldier, &archer, &farm, &plane});
    SetNation(1, {&soldier, &archer, &farm, &plane});
    ClearLogs();
    EmptySelections();
  }

  // The new unit's slot is read from the global NewUnitID, so it must be fetched before another
  // creation. A failed creation is only recorded as a test failure; the caller still gets whatever
  // NewUnitID holds.
  uint16_t Make(int nation, int type, int x, int y) {
    EXPECT_EQ(CreateUnit(Nations[nation], x, y, type), 1) << "type " << type << " at " << x << "," << y;
    return NewUnitID;
  }

  MonsterType soldier, archer, farm, plane;
};

// Trusts SelCount: a count larger than the array would build the range past its end.
// FlagsFollowSelections compares the two sizes.
std::vector<uint16_t> Selected(int nation) {
  return std::vector<uint16_t>(SelUnits[nation].begin(), SelUnits[nation].begin() + SelCount[nation]);
}

// Every live unit is Selected exactly when one entry of its nation's
// selection names it with its serial; the count matches the arrays.
::testing::AssertionResult FlagsFollowSelections() {
  // The sizes are checked before anything else because the loops below index both arrays up to
  // SelCount.
  for (int n = 0; n < kSelNations; n++)
    if (SelUnits[n].size() != SelCount[n] || SelSerials[n].size() != SelCount[n])
      return ::testing::AssertionFailure() << "nation " << n << ": count " << SelCount[n] << ", arrays "
                                           << SelUnits[n].size() << " and " << SelSerials[n].size();
  for (int i = 0; i < MaxObj; i++) {
    const Unit* u = UnitTable[i];
    if (!u) continue;
    int entries = 0;
    // Only the selection of the unit's own nation is searched, and slot and serial must both
    // match. An entry left by a dead unit therefore doesn't count for a newcomer in the same slot,
    // which must then be unselected.
    for (int k = 0; k < SelCount[u->NNum]; k++)
      entries += SelUnits[u->NNum][k] == i && SelSerials[u->NNum][k] == u->Serial;
    if (entries > 1) return ::testing::AssertionFailure() << "unit " << i << " selected " << entries << " times";
    if (u->Selected != (entries == 1))
      return ::testing::AssertionFailure() << "unit " << i << " Selected " << u->Selected << ", in selection "
                                           << entries;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(Selection, SelectInRect) {
  struct Placed {
    int nation, type, x, y;
    int subX = 0, subY = 0;  // a unit that just stepped in from the left is drawn 32 pixels left
  };
  // Corners in map pixels, both inclusive, at 32 pixels a cell: a soldier on cell (5, 5) covers
  // 160 to 191 each way, so x = 191 still hits it and x = 192 belongs to cell 6.
  struct Rect {
    int x0, y0, x1, y1;
  };
  // Two rows worth working out. The farm on (4, 4) covers 128 to 191; the band 120..200 by
  // 150..160 crosses it, yet neither has a corner inside the other, and nothing is expected. The
  // plane on (5, 5) has its centre at 176, so its box runs 136..216 by 146..226 and is reached by
  // a rectangle starting at (210, 220), outside its cell.
  struct Case {
    const char* name;
    std::vector<Placed> units;
    std::vector<Rect> before;  // selections made first, without keep
    Rect rect;
    // With nullptr every unit of the nation passes and value plays no part; otherwise value is the
    // kind or type to look for.
    UnitFilter filter;
    int value;
    bool keep;
    // The order matters, not just the membership. In the rows and columns case the units stand on
    // (6, 5), (5, 6) and (5, 5); row 5 is walked first from the left, which gives 2, 0, and then
    // row 6 gives 1.
    std::vector<int> want;  // indexes into units, in selection order
  } cases[] = {
      {"a point takes the unit whose box holds it",
       {{0, kSoldier, 5, 5}, {0, kSoldier, 6, 5}, {0, kSoldier, 5, 6}}, {}, {170, 170, 170, 170}, nullptr, 0, false,
       {0}},
      {"a point on a box edge",
       {{0, kSoldier, 5, 5}, {0, kSoldier, 6, 5}}, {}, {191, 160, 191, 160}, nullptr, 0, false, {0}},
      {"a unit sliding in from the left is taken where it is drawn", {{0, kSoldier, 6, 5, -32}}, {},
       {170, 170, 170, 170}, nullptr, 0, false, {0}},
      {"a unit sliding in from the right is taken where it is drawn", {{0, kSoldier, 4, 5, 32}}, {},
       {170, 170, 170, 170}, nullptr, 0, false, {0}},
      {"a unit sliding in from above is taken where it is drawn", {{0, kSoldier, 5, 6, 0, -32}}, {},
       {170, 170, 170, 170}, nullptr, 0, false, {0}},
      {"rows outer, columns inner",
       {{0, kSoldier, 6, 5}, {0, kSoldier, 5, 6}, {0, kSoldier, 5, 5}}, {}, {160, 160, 223, 223}, nullptr, 0, false,
       {2, 0, 1}},
      {"only the nation's own units", {{1, kSoldier, 5, 5}, {0, kSoldier, 6, 5}}, {}, {160, 160, 223, 191}, nullptr,
       0, false, {1}},
      {"a new selection replaces the old", {{0, kSoldier, 5, 5}, {0, kSoldier, 9, 9}}, {{170, 170, 170, 170}},
       {300, 300, 300, 300}, nullptr, 0, false, {1}},
      {"an empty rectangle leaves nothing selected", {{0, kSoldier, 5, 5}}, {{170, 170, 170, 170}},
       {400, 400, 410, 410}, nullptr, 0, false, {}},
      {"keep adds behind the old ones", {{0, kSoldier, 5, 5}, {0, kSoldier, 9, 9}}, {{170, 170, 170, 170}},
       {300, 300, 300, 300}, nullptr, 0, true, {0, 1}},
      {"keep takes no unit twice", {{0, kSoldier, 5, 5}, {0, kSoldier, 6, 5}}, {{170, 170, 170, 170}},
       {160, 160, 223, 191}, nullptr, 0, true, {0, 1}},
      {"a 2x2 building is taken once", {{0, kFarm, 4, 4}, {0, kSoldier, 7, 4}}, {}, {100, 100, 200, 200}, nullptr, 0,
       false, {0}},
      {"a point on a building's far cell", {{0, kFarm, 4, 4}}, {}, {190, 190, 190, 190}, nullptr, 0, false, {0}},
      {"a band across a box with no corner inside either", {{0, kFarm, 4, 4}}, {}, {120, 150, 200, 160}, nullptr, 0,
       false, {}},
      {"the kind filter", {{0, kSoldier, 5, 5}, {0, kArcher, 6, 5}, {1, kArcher, 7, 5}}, {}, {160, 160, 255, 191},
       IsKind, kArcherKind, false, {1}},
      {"the type filter", {{0, kSoldier, 5, 5}, {0, kArcher, 6, 5}, {0, kFarm, 8, 5}}, {}, {160, 160, 300, 200},
       IsType, kFarm, false, {2}},
      {"a filtered keep keeps the old ones", {{0, kSoldier, 5, 5}, {0, kArcher, 6, 5}}, {{170, 170, 170, 170}},
       {160, 160, 223, 191}, IsKind, kArcherKind, true, {0, 1}},
      {"the top-left corner", {{0, kSoldier, 1, 1}, {0, kSoldier, 3, 3}}, {}, {0, 0, 40, 40}, nullptr, 0, false, {0}},
      // A flyer's box: 40 pixels either side of its centre, 30 above, 50 below.
      {"flyers come behind the ground units", {{0, kPlane, 5, 5}, {0, kSoldier, 6, 5}, {1, kPlane, 5, 5}}, {},
       {160, 160, 223, 191}, nullptr, 0, false, {1, 0}},
      {"a flyer taken by its box, beyond its cell", {{0, kPlane, 5, 5}}, {}, {210, 220, 300, 300}, nullptr, 0, false,
       {0}},
      {"the filter passes flyers too", {{0, kPlane, 5, 5}, {0, kArcher, 6, 5}}, {}, {160, 160, 223, 191}, IsKind,
       kArcherKind, false, {1}},
      {"keep takes no flyer twice", {{0, kPlane, 5, 5}}, {{170, 170, 170, 170}}, {170, 170, 170, 170}, nullptr, 0,
       true, {0}},
      {"a rectangle past the map's edges", {{0, kSoldier, 20, 20}, {0, kSoldier, 1, 1}}, {}, {0, 0, 65535, 65535},
       nullptr, 0, false, {1, 0}},
  };
  for (const Case& c : cases) {
    SetUp();
    std::vector<uint16_t> oids;
    for (const Placed& p : c.units) {
      oids.push_back(Make(p.nation, p.type, p.x, p.y));
      // The offset shifts the drawn box, not the cell: a unit on cell 6 with SubX -32 is drawn
      // from 6 * 32 - 32 = 160, so the point 170 finds it.
      UnitStore[oids.back()].SubX = static_cast<int8_t>(p.subX);
      UnitStore[oids.back()].SubY = static_cast<int8_t>(p.subY);
    }
    for (const Rect& r : c.before) SelectInRect(0, r.x0, r.y0, r.x1, r.y1, nullptr, 0, false);

    SelectInRect(0, c.rect.x0, c.rect.y0, c.rect.x1, c.rect.y1, c.filter, c.value, c.keep);

    std::vector<uint16_t> want;
    for (int i : c.want) want.push_back(oids[i]);
    EXPECT_EQ(Selected(0), want) << c.name;
    EXPECT_TRUE(FlagsFollowSelections()) << c.name;
  }
}

TEST_F(Selection, TheCountIsWhatWasWritten) {
  uint16_t a = Make(0, kSoldier, 5, 5);
  SelectInRect(0, 160, 160, 191, 191, nullptr, 0, false);
  EXPECT_EQ(Selected(0), std::vector<uint16_t>{a});
  EXPECT_TRUE(FlagsFollowSelections());

  SelectInRect(0, 400, 400, 400, 400, nullptr, 0, false);
  EXPECT_EQ(SelCount[0], 0);
  // Calling clear() on a vector keeps its capacity, so this holds only if the storage itself is
  // given up.
  EXPECT_EQ(SelUnits[0].capacity(), 0u);  // an empty selection holds nothing
  EXPECT_EQ(SelSerials[0].capacity(), 0u);
}

TEST_F(Selection, AGroupWhoseUnitsDiedIsRecalledStaleThenPurged) {
  uint16_t a = Make(0, kSoldier, 5, 5), b = Make(0, kSoldier, 6, 5), f = Make(0, kFarm, 9, 9);
  SelectInRect(0, 160, 160, 320, 320, nullptr, 0, false);
  // Groups are indexed by nation * 10 + number, so this is group 3 of nation 0.
  SelectionSet& group = SelSets[0 * 10 + 3];
  StoreGroup(group, 0);
  ASSERT_EQ(group.Count, 3);
  // Saved now because the slot is about to be reused, and the new unit's serial will overwrite
  // this one in UnitStore.
  const uint16_t serialA = UnitStore[a].Serial;

  // The three members end in different states: a's slot is emptied by hand and reused, b is dead
  // but still in UnitTable, and f loses its slot inside Die.
  Die(UnitStore[a]);
  Die(UnitStore[b]);
  Die(UnitStore[f]);  // a building's slot is freed at once
  UnitTable[a] = nullptr;  // a's corpse is gone; b is still dying
  uint16_t c = Make(0, kSoldier, 12, 12);
  uint16_t g = Make(0, kSoldier, 14, 14);
  ASSERT_EQ(c, a);  // a's slot, another serial
  ASSERT_NE(UnitStore[c].Serial, serialA);
  // 448 is 14 * 32, the top-left pixel of g's cell. Selecting g first lets the test see that the
  // recall drops it and clears its flag.
  SelectInRect(0, 448, 448, 448, 448, nullptr, 0, false);
  ASSERT_EQ(Selected(0), std::vector<uint16_t>{g});

  // Recalling brings back all stored pairs of slot and serial, dead members included. Only a unit
  // whose serial still matches gets its flag, so c stays unselected although its slot is listed.
  RecallGroup(group, 0);
  EXPECT_EQ(Selected(0), (std::vector<uint16_t>{a, b, f}));
  EXPECT_EQ(SelSerials[0][0], serialA);
  EXPECT_FALSE(UnitStore[c].Selected);  // lives in a reused slot
  EXPECT_FALSE(UnitStore[g].Selected);
  EXPECT_TRUE(UnitStore[b].Selected);  // dying, but still b
  EXPECT_TRUE(FlagsFollowSelections());

  // The purge drops entries whose slot is empty or now holds another serial. b survives it until
  // its UnitTable entry is cleared.
  PurgeSelection(0);
  EXPECT_EQ(Selected(0), std::vector<uint16_t>{b});
  UnitTable[b] = nullptr;
  PurgeSelection(0);
  EXPECT_EQ(SelCount[0], 0);
  EXPECT_EQ(SelUnits[0].capacity(), 0u);  // the emptied arrays are released
  EXPECT_EQ(SelSerials[0].capacity(), 0u);
  EXPECT_EQ(group.Count, 3);  // dead members stay in the group

  // Gaps never come back from a group.
  group.Units[1] = kSelGap;
  // The group still counts 3 entries, but the gap in the middle is skipped and the others close up
  // in order.
  RecallGroup(group, 0);
  EXPECT_EQ(Selected(0), (std::vector<uint16_t>{a, f}));
}

TEST_F(Selection, AnEmptyGroupEmptiesTheSelection) {
  uint16_t a = Make(0, kSoldier, 5, 5);
  StoreGroup(SelSets[7], 0);
  EXPECT_EQ(SelSets[7].Count, 0);
  SelectInRect(0, 170, 170, 170, 170, nullptr, 0, false);
  ASSERT_EQ(Selected(0), std::vector<uint16_t>{a});
  // Recalling an empty group is still a replacement: it has to deselect a and clear its flag, not
  // leave the old selection standing.
  RecallGroup(SelSets[7], 0);
  EXPECT_EQ(SelCount[0], 0);
  EXPECT_FALSE(UnitStore[a].Selected);
}

TEST_F(Selection, StoringCopiesAndRecallingReplaces) {
  uint16_t a = Make(0, kSoldier, 5, 5), b = Make(0, kSoldier, 9, 9), e = Make(1, kSoldier, 12, 12);
  SelectInRect(0, 170, 170, 170, 170, nullptr, 0, false);
  StoreGroup(SelSets[2], 0);
  SelectInRect(0, 300, 300, 300, 300, nullptr, 0, false);
  StoreGroup(SelSets[2], 0);  // storing again replaces the group
  SelectInRect(1, 400, 400, 400, 400, nullptr, 0, false);
  StoreGroup(SelSets[1 * 10 + 2], 1);
  SelectInRect(0, 170, 170, 170, 170, nullptr, 0, false);
  ASSERT_EQ(Selected(0), std::vector<uint16_t>{a});

  RecallGroup(SelSets[2], 0);
  EXPECT_EQ(Selected(0), std::vector<uint16_t>{b});
  EXPECT_EQ(Selected(1), std::vector<uint16_t>{e});  // the other nation's selection is its own
  EXPECT_TRUE(FlagsFollowSelections());

  // Clearing a group leaves the current selection alone, even when it was recalled from that
  // group.
  ClearGroup(SelSets[2], 0);
  EXPECT_EQ(SelSets[2].Count, 0);
  EXPECT_EQ(Selected(0), std::vector<uint16_t>{b});
}

TEST_F(Selection, GroupsStartEmptyWithTheirFlags) {
  SelectionSet s;
  EXPECT_EQ(s.Count, 0);
  EXPECT_EQ(s.Flags, 7);
  s.Flags = 0xA0;
  InitSelectionSet(s);
  // Initialising sets the low four bits to 7 and keeps the high four, so 0xA0 becomes 0xA7. The
  // loop below masks with 0x0F for the same reason.
  EXPECT_EQ(s.Flags, 0xA7);
  for (const SelectionSet& g : SelSets) EXPECT_EQ(g.Flags & 0x0F, 7);
}

TEST_F(Selection, ACountBeyondTheArraysIsCutToThem) {
  uint16_t a = Make(0, kSoldier, 5, 5), b = Make(0, kSoldier, 6, 5);
  SelectInRect(0, 160, 160, 223, 191, nullptr, 0, false);
  // A caller that shortened the selection without its arrays, and a group
  // whose count runs past its members (as a damaged save could leave them).
  SelCount[0] = 1;
  // One member against a count of 40: the recall must stop at the arrays' end and also write the
  // corrected count back to the group.
  SelSets[4].Units = {b};
  SelSets[4].Serials = {UnitStore[b].Serial};
  SelSets[4].Count = 40;
  // b is outside the shortened selection, so its flag is cleared by hand to match.
  UnitStore[b].Selected = false;
  // The rectangle hits no unit; with keep set, the call only has to trim the arrays to the count
  // of 1, leaving a.
  SelectInRect(0, 400, 400, 400, 400, nullptr, 0, true);
  EXPECT_EQ(Selected(0), std::vector<uint16_t>{a});
  RecallGroup(SelSets[4], 0);
  EXPECT_EQ(Selected(0), std::vector<uint16_t>{b});
  EXPECT_EQ(SelSets[4].Count, 1);
  EXPECT_TRUE(FlagsFollowSelections());
}

TEST_F(Selection, FlagsFollowSelectionsThroughRandomCommands) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SetUp();
    std::mt19937 rng(seed);
    // Returns 0 to n - 1, and n must not be 0. The sequence of mt19937 is fixed by the standard,
    // and taking a plain remainder keeps it the same on every platform, so a reported seed and
    // step can be replayed.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // A slot appears again each time it is reused, and may be empty or hold a dying unit, hence
    // the UnitTable checks before use.
    std::vector<uint16_t> units;  // every slot ever used
    for (int step = 0; step < 600; step++) {
      // Nine values weight the commands: 0 and 1 create, 4 and 5 select, the rest have one each.
      // While no unit exists yet, 2 and 3 fall through to the select branch.
      int op = pick(9);
      int nation = pick(2);
      std::string what;
      if (op <= 1) {
        int type = pick(3), x = 1 + pick(19), y = 1 + pick(19);
        what = "create";
        // Creation may be refused, for instance on an occupied cell; the step then adds nothing
        // and the check below still runs.
        if (CreateUnit(Nations[nation], x, y, type)) units.push_back(NewUnitID);
      } else if (op == 2 && !units.empty()) {
        uint16_t oid = units[pick(static_cast<int>(units.size()))];
        what = "kill " + std::to_string(oid);
        if (UnitTable[oid]) Die(UnitStore[oid]);
      } else if (op == 3 && !units.empty()) {
        uint16_t oid = units[pick(static_cast<int>(units.size()))];
        what = "corpse gone " + std::to_string(oid);
        // Emptying the slot of a dead unit lets a later creation reuse it, which is how selections
        // and groups come to hold outdated serials.
        if (UnitTable[oid] && UnitStore[oid].Dead) UnitTable[oid] = nullptr;
      } else if (op <= 5) {
        // Units stand within pixels 32 to 671, so corners up to 699 also give rectangles that lie
        // partly or wholly off the map.
        int x0 = pick(700), y0 = pick(700), x1 = x0 + pick(200), y1 = y0 + pick(200);
        int f = pick(3);
        UnitFilter filter = f == 0 ? nullptr : f == 1 ? IsKind : IsType;
        int value = f == 1 ? pick(4) : pick(3);
        bool keep = pick(2);
        what = "select";
        SelectInRect(nation, x0, y0, x1, y1, filter, value, keep);
      } else if (op == 6) {
        what = "store";
        StoreGroup(SelSets[nation * 10 + pick(10)], nation);
      } else if (op == 7) {
        what = "recall";
        RecallGroup(SelSets[nation * 10 + pick(10)], nation);
      } else {
        what = "purge";
        PurgeSelection(nation);
        // Only right after a purge must every entry name a live unit; a recall may bring dead ones
        // back, so this isn't checked after other commands.
        for (int k = 0; k < SelCount[nation]; k++)
          ASSERT_NE(LiveUnit(SelUnits[nation][k], SelSerials[nation][k]), nullptr) << "seed " << seed;
      }
      // Checked after every command, so a failure names the step that broke the match rather than
      // a later one that merely shows it.
      ASSERT_TRUE(FlagsFollowSelections()) << "seed " << seed << ", step " << step << ": " << what;
    }
  }
}

}  // namespace
