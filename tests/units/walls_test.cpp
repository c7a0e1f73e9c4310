// Walls: the tile tables, new sets from wall commands, the per-tick pass,
// building and tearing down, the wrecker's search, the wall tool and the
// "WALL" section of map files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/cmdbuf.h"
#include "commands/executor.h"
#include "commands/selection.h"
#include "commands/session.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "platform/platform.h"
#include "tests/units/building_fixture.h"
#include "tests/harness/harness.h"
#include "units/asks.h"
#include "units/walls_draw.h"

namespace {

using namespace buildfix;
using unitfix::Cell;

class Walls : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    world.Make();
    ClearWalls();
    LoadWallInfo("info.dat");  // the kit's
    LocalNation = 0;
    EditorMode = 0;
    NPlayers = 1;
  }
  static int Make(std::vector<uint8_t> xy, int nation = 0, int kind = 0) {
    return CreateWallSet(kind, nation, static_cast<int>(xy.size() / 2), xy.data());
  }
  static int Tile(int x, int y) { return TileMap[(x - 1) * kMapSide + (y - 1)]; }
  World world;
};

TEST_F(Walls, InfoDatGivesBothTablesAndABadFileChangesNothing) {
  // The kit's tables: a lone post, a run across, a run down, a joint.
  EXPECT_EQ(WallTiles[0][0][0], 162);
  EXPECT_EQ(WallTiles[0][0][2 | 8], 163);
  EXPECT_EQ(WallTiles[0][0][1 | 4], 164);
  EXPECT_EQ(WallTiles[0][0][1 | 2], 165);
  EXPECT_EQ(WallTiles[1][2][0], 178 + 8);
  EXPECT_EQ(WallTiles[1][1][15], 178 + 4 + 3);
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"cut in the second table", "a 1 2 3\r\nb 4"},
      {"a word for a number", "a 1 x"},
      {"a tile past 255", "a 300"},
      {"negative", "a -1"},
  };
  for (const Case& c : cases) {
    harness::WriteFile(dir->File("bad.dat"), std::vector<uint8_t>(c.text.begin(), c.text.end()));
    plat::ClearMessageBoxLog();
    WallSetMap[5] = 3;
    LoadWallInfo("bad.dat");
    EXPECT_EQ(WallTiles[0][0][0], 162) << c.what;
    EXPECT_EQ(WallTiles[1][2][15], 178 + 8 + 3) << c.what;
    ASSERT_EQ(plat::MessageBoxLog().size(), 1u) << c.what;
    EXPECT_EQ(WallSetMap[5], kNoWall) << "the maps are emptied all the same";
  }
  plat::ClearMessageBoxLog();
  LoadWallInfo("missing.dat");
  EXPECT_EQ(plat::MessageBoxLog().size(), 1u);
  // Numbers on the last line are read and not needed.
  std::string good;
  for (int t = 0; t < 2; t++) {
    good += "name";
    for (int i = 0; i < 48; i++) good += " " + std::to_string(100 + t * 48 + i);
    good += "\r\n";
  }
  harness::WriteFile(dir->File("good.dat"), std::vector<uint8_t>(good.begin(), good.end()));
  plat::ClearMessageBoxLog();
  LoadWallInfo("good.dat");
  EXPECT_TRUE(plat::MessageBoxLog().empty());
  EXPECT_EQ(WallTiles[0][1][3], 100 + 16 + 3);
  EXPECT_EQ(WallTiles[1][2][15], 100 + 48 + 47);
}

TEST_F(Walls, ACommandsCellsAreCheckedAndANewSetLocksItsFreeCells) {
  unitfix::PutTile(7, 5, unitfix::kRock);
  Unit& standing = World::Make(kFighter, 8, 5);
  ASSERT_EQ(Make({5, 5}), 0);
  // Off the map, rock, repeated, already walled: left out.
  const int set = Make({4, 5, 41, 5, 7, 5, 4, 5, 5, 5, 8, 5, 6, 0});
  ASSERT_EQ(set, 1);
  const WallSet& s = WallSystem[set];
  ASSERT_EQ(s.Count, 2);
  EXPECT_EQ(s.Cells[0].x, 4);
  EXPECT_EQ(s.Cells[1].x, 8);
  EXPECT_EQ(s.Index, 1);
  for (const WallCell& c : s.Cells) {
    EXPECT_EQ(c.state, kWallFoundation);
    EXPECT_EQ(c.life, 1);
    EXPECT_EQ(c.maxLife, kWallMaxLife);
    EXPECT_EQ(c.worker, 0xFFFF);
    EXPECT_EQ(c.activity, 1);
  }
  EXPECT_EQ(WallSetMap[Cell(8, 5)], 1);
  EXPECT_EQ(WallCellMap[Cell(8, 5)], 1);
  // The free cell is locked at once and shows its foundation; the unit's
  // cell waits for it to leave.
  EXPECT_EQ(LMap[Cell(4, 5)], 1);
  EXPECT_EQ(LMap[Cell(8, 5)], 0);
  EXPECT_EQ(Tile(4, 5), WallTiles[1][2][0]);
  EXPECT_TRUE(unitfix::LockCountsFollowLocks());
  // Nothing usable, a bad kind or owner: no set.
  EXPECT_EQ(Make({7, 5, 5, 5}), -1);
  EXPECT_EQ(Make({20, 20}, 8), -1);
  EXPECT_EQ(Make({20, 20}, 0, 2), -1);

  // Told to step aside while it stands there; locked once it has gone.
  standing.IdleTicks = 3;
  ProcessWalls();
  ASSERT_NE(standing.LocalOrder, kNoOrder);
  EXPECT_EQ(OrderAt(standing.LocalOrder).OrderType, OT_StepAside);
  EXPECT_EQ(LMap[Cell(8, 5)], 0);
  UnitMap[Cell(8, 5)] = kNoUnit;
  LLock[Cell(8, 5)] = 0;
  DecCellLocks(8, 5);
  standing.x = 9;
  UnitMap[Cell(9, 5)] = standing.OID;
  LLock[Cell(9, 5)] = 1;
  IncCellLocks(9, 5);
  ProcessWalls();
  EXPECT_EQ(LLock[Cell(8, 5)], 1);
  EXPECT_EQ(LMap[Cell(8, 5)], 1);
  ProcessWalls();  // already locked: counted once
  EXPECT_TRUE(unitfix::LockCountsFollowLocks());
}

TEST_F(Walls, AWorkerRaisesAFoundationInFourCyclesAndThenStops) {
  Unit& w = World::Make(kWorker, 10, 11);
  const int set = Make({10, 10, 20, 20});
  ASSERT_TRUE(BuildWall(w, set, 16));
  EXPECT_TRUE(w.Engaged);
  EXPECT_EQ(OrderAt(w.LocalOrder).OrderType, OT_BuildWall);
  EXPECT_EQ(OrderAt(w.LocalOrder).Word(11), set);
  const WallCell& c = WallSystem[set].Cells[0];
  const uint16_t states[] = {kWallFoundation, kWallHalfBuilt, kWallHalfBuilt, kWallComplete};
  const uint16_t lives[] = {4001, 8001, 12001, 16000};
  for (int cycle = 0; cycle < 4; cycle++) {
    BuildWallLink(w);
    EXPECT_EQ(c.life, lives[cycle]) << cycle;
    EXPECT_EQ(c.state, states[cycle]) << cycle;
    EXPECT_EQ(c.worker, w.OID);
    EXPECT_EQ(w.Facing, DirTable[1 * 3 + 0]) << "it faces the cell above";
    EXPECT_EQ(Tile(10, 10), WallTiles[0][states[cycle]][0]) << "the wall's own table";
    ProcessWalls();
    EXPECT_EQ(Tile(10, 10), WallTiles[1][states[cycle]][0]) << "then the pass's";
  }
  // The far cell needs work too: the worker walks to a free cell beside it.
  BuildWallLink(w);
  EXPECT_TRUE(w.Motion != kNoBlock || w.AskMade);
  EXPECT_EQ(WallSystem[set].Cells[1].worker, w.OID);
  // A set with nothing left to build ends the order.
  WallSystem[set].Cells[1].life = kWallMaxLife;
  ProcessWalls();
  BuildWallLink(w);
  EXPECT_EQ(w.LocalOrder, kNoOrder);
  EXPECT_FALSE(w.Engaged);
  // Refused: a fighter, a building, a free set, a lower priority.
  Unit& f = World::Make(kFighter, 15, 15);
  EXPECT_FALSE(BuildWall(f, set, 16));
  EXPECT_FALSE(BuildWall(w, 5, 16));
  EXPECT_FALSE(BuildWall(w, -1, 16));
  EXPECT_FALSE(BuildWall(w, 70000, 16));
  w.OrderPrio = 20;
  EXPECT_FALSE(BuildWall(w, set, 16));
}

TEST_F(Walls, SixtyFourBlowsRemoveACompleteCell) {
  Unit& f = World::Make(kFighter, 11, 10);
  const int set = Make({10, 10});
  WallCell& c = WallSystem[set].Cells[0];
  c.life = kWallMaxLife;
  c.state = kWallComplete;
  ProcessWalls();
  ASSERT_TRUE(DestroyWall(f, set, 16));
  for (int blow = 1; blow <= 64; blow++) {
    DestroyWallLink(f);
    EXPECT_EQ(c.life, kWallMaxLife - 250 * blow) << blow;
    EXPECT_EQ(c.state, blow < 32 ? kWallComplete : kWallHalfBuilt) << blow;
    if (blow < 64) ProcessWalls();
  }
  EXPECT_LE(Tile(10, 10), 1) << "ground where it stood";
  EXPECT_EQ(WallSetMap[Cell(10, 10)], set) << "removed by the next pass";
  ProcessWalls();
  EXPECT_EQ(c.state, kWallRemoved);
  EXPECT_EQ(WallSetMap[Cell(10, 10)], kNoWall);
  EXPECT_EQ(LLock[Cell(10, 10)], 0);
  EXPECT_EQ(LMap[Cell(10, 10)], 0);
  EXPECT_TRUE(unitfix::LockCountsFollowLocks());
  EXPECT_EQ(WallSystem[set].Count, 1) << "the set keeps its entry";
  DestroyWallLink(f);
  EXPECT_EQ(f.LocalOrder, kNoOrder) << "no cell stands: the order ends";
  // Only melee units tear walls down.
  world.types[kFighter].Range = 4;
  EXPECT_FALSE(DestroyWall(f, Make({20, 20}), 16));
}

TEST_F(Walls, TheWallTableGrowsAndKeepsEveryIndex) {
  std::vector<int> sets;
  for (int i = 0; i < kWallTableStep + 1; i++) {
    const int x = 1 + i % 40, y = 1 + i / 40;
    sets.push_back(Make({static_cast<uint8_t>(x), static_cast<uint8_t>(y)}));
    ASSERT_EQ(sets.back(), i);
  }
  EXPECT_EQ(WallSystemSize(), 2 * kWallTableStep);
  for (int i = 0; i < kWallTableStep + 1; i++) {
    const int x = 1 + i % 40, y = 1 + i / 40;
    EXPECT_EQ(WallSystem[i].Index, i);
    ASSERT_EQ(WallSystem[i].Count, 1);
    EXPECT_EQ(WallSystem[i].Cells[0].x, x);
    EXPECT_EQ(WallSetMap[Cell(x, y)], i);
  }
}

TEST_F(Walls, AWreckerSeeksOnlyOtherNationsWalls) {
  // A shooter: the wall it finds is fired at.
  world.types[kFighter].Range = 8;
  world.types[kFighter].MainWeapon = 0;
  Unit& f = World::Make(kFighter, 20, 20);
  // Every cell the search can pick holds a wall of nation 0.
  std::vector<uint8_t> xy;
  for (int y = 4; y <= 35; y++)
    for (int x = 4; x <= 35; x++)
      if (x != 20 || y != 20) xy.insert(xy.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y)});
  const int own = Make(xy);
  ASSERT_GE(own, 0);
  uint16_t before = RandIndex;
  SeekWallNear(f);
  EXPECT_EQ(f.LocalOrder, kNoOrder);
  EXPECT_EQ(RandIndex, static_cast<uint16_t>(before + 16)) << "eight tries of two draws";
  WallSystem[own].Nation = 1;
  before = RandIndex;
  SeekWallNear(f);
  ASSERT_NE(f.LocalOrder, kNoOrder);
  const Order& o = OrderAt(f.LocalOrder);
  // A draw takes the entry after the index.
  const int x = 20 + (RandTable[before + 1] & 31) - 16, y = 20 + (RandTable[before + 2] & 31) - 16;
  EXPECT_EQ(o.DoLink, H_ShootWallLink);
  EXPECT_EQ(o.Byte(11), x);
  EXPECT_EQ(o.Byte(12), y);
  EXPECT_EQ(o.priority, 0) << "128 kept in seven bits";
}

TEST_F(Walls, TheDragCutsBackAtARevisitedCellAndFitsOneFrame) {
  ArmWallTool();
  unitfix::PutTile(9, 5, unitfix::kRock);
  for (int x : {5, 6, 7, 8, 9}) AddDragCell(WallDrag, x, 5);
  ASSERT_EQ(WallDrag.Count, 4) << "rock is no wall ground";
  EXPECT_EQ(WallDrag.Cells[1].tile, WallTiles[1][0][2 | 8]);
  EXPECT_EQ(WallDrag.Cells[3].tile, WallTiles[1][0][8]);
  AddDragCell(WallDrag, 6, 5);
  ASSERT_EQ(WallDrag.Count, 2);
  EXPECT_EQ(WallDrag.Cells[1].x, 6);
  EXPECT_EQ(WallDrag.Cells[1].tile, WallTiles[1][0][8]);
  EXPECT_EQ(WallSetMap[Cell(5, 5)], kNoWall) << "the preview leaves no mark";
  // Network play: the longest drag's command fits one frame's bytes.
  NPlayers = 2;
  ArmWallTool();
  for (int y = 1; y <= 40; y++)
    for (int x = 1; x <= 40; x++) AddDragCell(WallDrag, x, y);
  EXPECT_EQ(WallDrag.Count, MaxDragCells());
  std::vector<uint8_t> xy;
  for (const WallCell& c : WallDrag.Cells) xy.insert(xy.end(), {c.x, c.y});
  ClearCommands();
  EXPECT_TRUE(CmdBuildWall(0, 0, static_cast<uint16_t>(xy.size() / 2), xy.data()));
  ClearCommands();
  xy.insert(xy.end(), {40, 40});
  EXPECT_FALSE(CmdBuildWall(0, 0, static_cast<uint16_t>(xy.size() / 2), xy.data()));
  ClearCommands();
}

TEST_F(Walls, ReleasingTheButtonSendsTheWallCommand) {
  smapx = 0;
  smapy = 0;
  smaplx = smaply = 20;
  mapx = mapy = 1;
  HalfView = 0;
  EditorMode = 1;  // no fog to test
  ArmWallTool();
  ClearCommands();
  lp = 1;
  DragWall(4 * 32 + 5, 2 * 32);  // cell (5, 3)
  DragWall(5 * 32, 2 * 32);
  lp = 0;
  DragWall(5 * 32, 2 * 32 + 31);
  EXPECT_FALSE(WallToolArmed);
  EXPECT_EQ(WallDrag.Count, 0);
  ASSERT_EQ(CmdLen, 10);
  EXPECT_EQ(std::vector<uint8_t>(CmdBuf, CmdBuf + CmdLen), (std::vector<uint8_t>{10, 0, 0, 0, 2, 0, 5, 3, 6, 3}));
  Unit& w = World::Make(kWorker, 5, 4);
  w.Selected = true;
  SelUnits[0] = {w.OID};
  SelSerials[0] = {w.Serial};
  SelCount[0] = 1;
  ExecuteCommands();
  ASSERT_NE(WallSetAt(0), nullptr);
  EXPECT_EQ(WallSystem[0].Count, 2);
  EXPECT_EQ(OrderAt(w.LocalOrder).OrderType, OT_BuildWall);
}

// The section's bytes for a small table, read back into the same table.
TEST_F(Walls, TheWallSectionsBytes) {
  WallSystem.assign(3, WallSet{});
  ASSERT_EQ(Make({2, 3, 3, 3}, 5, 1), 0);
  ASSERT_EQ(Make({9, 9}, 1, 0), 1);
  WallCell& c = WallSystem[0].Cells[1];
  c.life = 0x1234;
  c.busy = 7;
  c.worker = 0x0102;
  WallSystem[1].Cells[0].state = kWallRemoved;  // removed: out of the map
  WallSetMap[Cell(9, 9)] = kNoWall;
  WallSystem[1].Count = 1;
  std::vector<uint8_t> b;
  PutWallSection(b);
  const int wt0 = WallTiles[1][2][2], wt1 = WallTiles[1][2][8], wt2 = WallTiles[1][2][0];
  const std::vector<uint8_t> expected = {
      'W', 'A', 'L', 'L', 3, 0, 0, 0, 2, 0, 0, 0,
      // set 0: slot, count, nation, kind, own index
      0, 0, 0, 0, 2, 0, 0, 0, 5, 1, 0, 0, 0, 0,
      // x, y, state, tile, life, max, worker, busy, work count, free count, activity
      2, 3, 2, 0, static_cast<uint8_t>(wt0), 0, 1, 0, 0x80, 0x3E, 0xFF, 0xFF, 0, 7, 7, 1, 0,
      3, 3, 2, 0, static_cast<uint8_t>(wt1), 0, 0x34, 0x12, 0x80, 0x3E, 0x02, 0x01, 7, 7, 7, 1, 0,
      // set 1
      1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0,
      9, 9, 32, 0, static_cast<uint8_t>(wt2), 0, 1, 0, 0x80, 0x3E, 0xFF, 0xFF, 0, 8, 8, 1, 0,
      // WallSetMap: two cells differ
      2, 0, 0xFF, 0xFF, 2, 3, 0, 0, 3, 3, 0, 0,
      // WallCellMap: three (the removed cell keeps its entry)
      3, 0, 0xFF, 0xFF, 2, 3, 0, 0, 3, 3, 1, 0, 9, 9, 0, 0,
  };
  EXPECT_EQ(b, expected);

  const std::vector<WallSet> was = WallSystem;
  ClearWalls();
  WallTable t;
  size_t pos = 0;
  ASSERT_TRUE(ParseWallSection(b.data(), b.size(), pos, 40, 40, t));
  EXPECT_EQ(pos, b.size());
  ApplyWallTable(std::move(t));
  std::vector<uint8_t> again;
  PutWallSection(again);
  EXPECT_EQ(again, b);
  ASSERT_EQ(WallSystemSize(), 3);
  EXPECT_EQ(WallSystem[0].Cells[1].worker, 0x0102);
  EXPECT_EQ(FindWallCell(3, 3), &WallSystem[0].Cells[1]);

  // Damage that the reader refuses: each byte offset and its bad value.
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
  } cases[] = {
      {"wrong tag", 0, 'X'},
      {"capacity past 65535", 7, 0x7F},
      {"more sets than the table", 8, 4},
      {"slot past the table", 12, 3},
      {"nation 8", 20, 8},
      {"kind 2", 21, 2},
      {"cell off the map", 26, 41},
      {"state 3", 28, 3},
      {"life above the maximum", 33, 0x3F},
      {"a map entry naming a free set", 97, 2},
      {"a map entry naming no cell there", 99, 1},
      {"a set map whose fill walls every cell", 93, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = b;
    bad[c.at] = c.value;
    WallTable out;
    size_t p = 0;
    EXPECT_FALSE(ParseWallSection(bad.data(), bad.size(), p, 40, 40, out)) << c.what;
  }
  for (size_t cut = 0; cut < b.size(); cut++) {
    WallTable out;
    size_t p = 0;
    EXPECT_FALSE(ParseWallSection(b.data(), cut, p, 40, 40, out)) << cut;
  }

  // Any fill of the cell map stands on every cell the section does not
  // list.
  for (const uint16_t fill : {0x0000, 0x0102, 0xFFFE}) {
    std::vector<uint8_t> filled = b;
    filled[105] = static_cast<uint8_t>(fill);
    filled[106] = static_cast<uint8_t>(fill >> 8);
    WallTable out;
    size_t p = 0;
    ASSERT_TRUE(ParseWallSection(filled.data(), filled.size(), p, 40, 40, out)) << fill;
    ApplyWallTable(std::move(out));
    EXPECT_EQ(WallCellMap[Cell(1, 1)], fill);
    EXPECT_EQ(WallCellMap[Cell(255, 255)], fill);
    EXPECT_EQ(WallCellMap[Cell(3, 3)], 1) << "a listed cell keeps its entry";
    // Written again, such a map still fits its count and reads back whole.
    const std::vector<uint16_t> cells(WallCellMap, WallCellMap + kMapCells);
    std::vector<uint8_t> written;
    PutWallSection(written);
    ClearWalls();
    p = 0;
    ASSERT_TRUE(ParseWallSection(written.data(), written.size(), p, 40, 40, out)) << fill;
    EXPECT_EQ(p, written.size());
    ApplyWallTable(std::move(out));
    EXPECT_TRUE(std::equal(cells.begin(), cells.end(), WallCellMap)) << fill;
    EXPECT_EQ(FindWallCell(3, 3), &WallSystem[0].Cells[1]);
  }
}

// What a section reads does not depend on the sections read before it: each
// one, read after every other (sound or damaged), is taken or refused as
// when read first, and a taken one gives the same walls.
TEST_F(Walls, ASectionReadsTheSameWhateverWasReadBefore) {
  WallSystem.assign(3, WallSet{});
  ASSERT_EQ(Make({2, 3, 3, 3}, 5, 1), 0);
  std::vector<uint8_t> b;
  PutWallSection(b);
  // After the header and the one set of two cells: the set map (count,
  // fill, then (2,3) and (3,3) naming set 0), the cell map (count, fill,
  // then (2,3) and (3,3) naming cells 0 and 1).
  const size_t setMap = 12 + 14 + 2 * kWallCellBytes, cellMap = setMap + 12;
  ASSERT_EQ(b.size(), cellMap + 12);
  auto with = [&](std::initializer_list<std::pair<size_t, uint8_t>> bytes) {
    std::vector<uint8_t> v = b;
    for (auto [at, value] : bytes) v[at] = value;
    return v;
  };
  std::vector<uint8_t> unnamed = with({{setMap, 1}});  // (3,3) stands, the set map leaves it out
  unnamed.erase(unnamed.begin() + setMap + 8, unnamed.begin() + setMap + 12);
  std::vector<uint8_t> twice = with({{cellMap, 3}});  // (3,3) listed first as cell 9: the last entry stands
  const uint8_t first[] = {3, 3, 9, 0};
  twice.insert(twice.begin() + cellMap + 4, first, first + 4);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool taken;
  } cases[] = {
      {"sound", b, true},
      {"a standing cell the set map leaves out", unnamed, false},
      {"a set map whose fill walls every cell", with({{setMap + 2, 0}, {setMap + 3, 0}}), false},
      {"a cell map filled with 0x0102", with({{cellMap + 2, 2}, {cellMap + 3, 1}}), true},
      {"a map entry naming a free set", with({{setMap + 10, 1}}), false},
      {"a cell listed twice", twice, true},
      {"cut in the cell map", std::vector<uint8_t>(b.begin(), b.end() - 2), false},
  };
  auto read = [](const std::vector<uint8_t>& bytes, std::vector<uint8_t>* walls) {
    WallTable t;
    size_t pos = 0;
    if (!ParseWallSection(bytes.data(), bytes.size(), pos, 40, 40, t)) return false;
    ApplyWallTable(std::move(t));
    // The section again, and the cell map whole (a fill is not written back).
    walls->clear();
    PutWallSection(*walls);
    walls->insert(walls->end(), reinterpret_cast<const uint8_t*>(WallCellMap),
                  reinterpret_cast<const uint8_t*>(WallCellMap + kMapCells));
    return true;
  };
  std::vector<std::vector<uint8_t>> alone(std::size(cases));
  for (size_t i = 0; i < std::size(cases); i++) {
    ClearWalls();
    ASSERT_EQ(read(cases[i].bytes, &alone[i]), cases[i].taken) << cases[i].what;
  }
  EXPECT_EQ(std::vector<uint8_t>(alone[5].begin(), alone[5].begin() + b.size()), b) << "the last entry stands";
  for (const Case& before : cases)
    for (size_t i = 0; i < std::size(cases); i++) {
      std::vector<uint8_t> walls;
      read(before.bytes, &walls);
      EXPECT_EQ(read(cases[i].bytes, &walls), cases[i].taken) << cases[i].what << " after " << before.what;
      if (cases[i].taken) EXPECT_EQ(walls, alone[i]) << cases[i].what << " after " << before.what;
    }
}

// Emptied walls are those of a fresh program, whatever table came before.
TEST_F(Walls, ClearedWallsAreAFreshTable) {
  for (int i = 0; i < kWallTableStep + 1; i++)
    ASSERT_EQ(Make({static_cast<uint8_t>(1 + i % 40), static_cast<uint8_t>(1 + i / 40)}), i);
  ASSERT_EQ(WallSystemSize(), 2 * kWallTableStep);
  ClearWalls();
  ASSERT_EQ(WallSystemSize(), kWallTableStep);
  for (const WallSet& s : WallSystem) ASSERT_TRUE(s.Count == 0 && s.Cells.empty() && s.Index == 0);
  for (int i = 0; i < kMapCells; i++) ASSERT_TRUE(WallSetMap[i] == kNoWall && WallCellMap[i] == kNoWall) << i;
  EXPECT_EQ(Make({30, 30}), 0) << "the first set takes the first slot again";
}

// A map file keeps its walls: saved, loaded into another table, the same;
// and the same again at the next start on it, whatever the game did to them.
TEST_F(Walls, AMapFileKeepsItsWalls) {
  ASSERT_EQ(Make({5, 5, 6, 5}, 2), 0);
  WallSystem[0].Cells[0].life = 9000;
  std::vector<uint8_t> before;
  PutWallSection(before);
  ASSERT_TRUE(SaveMapa("walled.kv"));
  ClearWalls();
  ASSERT_EQ(Make({30, 30}), 0);
  for (int start = 0; start < 2; start++) {
    SCOPED_TRACE(start);
    ASSERT_TRUE(LoadMapaTerrain("walled.kv"));
    ASSERT_TRUE(LoadMapaObjects("walled.kv"));
    std::vector<uint8_t> after;
    PutWallSection(after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(WallSetMap[Cell(30, 30)], kNoWall);
    EXPECT_EQ(FindWallCell(5, 5)->life, 9000);
    // The game works on its walls: another set, damage, a repair.
    ASSERT_EQ(Make({30, 30}), 1);
    DamageWall(5, 5, 4000);
    RepairWallCell(6, 5, 2, 100, 0);
    ProcessWalls();
  }
}

// A map's walls given again at a new start on it, over walls the last game
// changed: the table and both maps as the first start gave them, however
// they were changed.
TEST_F(Walls, AMapsWallsGivenAgainOverWhatAGameChanged) {
  ASSERT_EQ(Make({5, 5, 6, 5, 7, 5}, 2), 0);
  ASSERT_EQ(Make({20, 9, 20, 10}, 1, 1), 1);
  ASSERT_TRUE(SaveMapa("walled.kv"));
  ClearWalls();
  ASSERT_TRUE(LoadMapaTerrain("walled.kv"));
  ASSERT_TRUE(LoadMapaObjects("walled.kv"));
  std::vector<uint8_t> given;
  PutWallSection(given);
  const std::vector<uint16_t> setMap(WallSetMap, WallSetMap + kMapCells), cellMap(WallCellMap, WallCellMap + kMapCells);
  const struct {
    const char* what;
    void (*change)();
  } changes[] = {
      {"a cell torn down", [] {
         DamageWall(6, 5, kWallMaxLife);
         ProcessWalls();
       }},
      {"a new set", [] { ASSERT_EQ(Make({40, 40, 41, 40}), 2); }},
      {"a cell's life", [] { WallSystem[1].Cells[1].life = 5; }},
      {"the table grown", [] {
         WallSystem.resize(2 * kWallTableStep);
         WallSystem[1500] = WallSystem[0];
         WallSystem[1500].Index = 1500;
       }},
      {"a far cell of the cell map", [] { WallCellMap[Cell(200, 200)] = 3; }},
      {"the last cell of the set map", [] { WallSetMap[kMapCells - 1] = 1; }},
      {"every wall gone", [] { ClearWalls(); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    c.change();
    ASSERT_TRUE(LoadMapaObjects("walled.kv"));
    std::vector<uint8_t> again;
    PutWallSection(again);
    EXPECT_EQ(again, given);
    EXPECT_EQ(WallSystemSize(), kWallTableStep);
    EXPECT_TRUE(std::equal(setMap.begin(), setMap.end(), WallSetMap));
    EXPECT_TRUE(std::equal(cellMap.begin(), cellMap.end(), WallCellMap));
  }
}

}  // namespace
