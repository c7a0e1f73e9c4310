// The map layers, the lock table, the border ring and the lock counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "map/layers.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"
#include "tools/datakit/tiles.h"

namespace {

using harness::GameTest;

// Test tiles: 0 free land, 1 blocks ground (rock), 2 open water, 3 blocks both.
constexpr uint8_t kLand = 0, kRock = 1, kSea = 2, kSolid = 3;

// Tiles 4 to 255 are left with flag 0, so they block nothing; the maps here use digits 0 to 3. A
// test sets the flags before MakeMap, because the locks laid down there are expected to follow
// them.
void SetTestFlags() {
  std::memset(TileFlags, 0, sizeof TileFlags);
  TileFlags[kLand] = kTileBlocksShips;
  TileFlags[kRock] = kTileBlocksGround | kTileBlocksShips;
  TileFlags[kSea] = kTileBlocksGround;
  TileFlags[kSolid] = kTileBlocksGround | kTileBlocksShips;
}

// Tiles are stored column by column from cell (1, 1), unlike the layers, which are stored row by
// row and have room for the ring. Cell (2, 3) is TileMap[258] but LLock[770].
void SetTile(int x, int y, uint8_t t) { TileMap[(x - 1) * 256 + (y - 1)] = t; }

// A map as a reader leaves it: layers cleared, tiles in, terrain locked.
// rows[y - 1][x - 1] is the tile of cell (x, y), one digit per tile.
void MakeMap(const std::vector<std::string>& rows) {
  std::memset(TileMap, 0, sizeof TileMap);
  // Cases run one after another in the same arrays, and the checks also cover cells beyond the
  // ring, so the locks and counts of the previous map must be gone first.
  EmptyLockLayers();
  // The size comes from the rows and must be set before LockTerrain, which does nothing for an
  // invalid one. There must be at least one row, and none may be shorter than the first.
  msy = static_cast<int>(rows.size());
  msx = static_cast<int>(rows[0].size());
  for (int y = 1; y <= msy; y++)
    for (int x = 1; x <= msx; x++) SetTile(x, y, static_cast<uint8_t>(rows[y - 1][x - 1] - '0'));
  LockTerrain();
}

std::vector<std::string> Filled(int w, int h, char tile) { return std::vector<std::string>(h, std::string(w, tile)); }

// The ring is one cell wide around columns 1..msx and rows 1..msy: for a 5x3 map it is columns 0
// and 6 and rows 0 and 4, 20 cells in all. Without the span test a cell such as (0, 200) would
// pass for ring because its x is 0.
bool OnRing(int x, int y) {
  bool inSpan = x >= 0 && x <= msx + 1 && y >= 0 && y <= msy + 1;
  return inSpan && (x == 0 || y == 0 || x == msx + 1 || y == msy + 1);
}

// CellLocks against a count of the LLock cells, with the two ring cells
// that are set twice, (0, 0) and (0, msy + 1), counted twice.
void ExpectCountsFollowLocks() {
  // A block is 4 by 4 cells, so 64 by 64 blocks cover the 256 by 256 layer, and cell (x, y)
  // belongs to block (x / 4, y / 4).
  for (int by = 0; by < 64; by++)
    for (int bx = 0; bx < 64; bx++) {
      // Cells are counted, not lock values: a ring cell holding 2 adds one, just like a locked
      // terrain cell holding 1.
      int n = 0;
      for (int y = by * 4; y < by * 4 + 4; y++)
        for (int x = bx * 4; x < bx * 4 + 4; x++) n += LLock[y * 256 + x] != 0;
      if (bx == 0 && by == 0) n++;
      // Separate from the test above on purpose: with msy 1 or 2 the row msy + 1 is still in block
      // row 0, so block (0, 0) gets both extras.
      if (bx == 0 && by == (msy + 1) / 4) n++;
      // A failed ASSERT leaves this helper only; the calling test carries on.
      ASSERT_EQ(CellLocks[by * 64 + bx], n) << "block " << bx << "," << by;
    }
}

// The ring needs index 0 and index size + 1, and the layers end at index 255, so 254 is the
// largest side. INT_MAX is there because adding 1 to it overflows.
TEST(MapSize, OnlySizesWhoseRingFitsAreValid) {
  struct Case {
    int w, h;
    bool valid;
  } cases[] = {{1, 1, true},      {254, 254, true}, {5, 3, true},    {0, 5, false},  {5, 0, false},
               {255, 10, false}, {10, 255, false}, {-1, 5, false},  {256, 256, false}, {INT_MAX, 1, false}};
  for (const Case& c : cases) EXPECT_EQ(ValidMapSize(c.w, c.h), c.valid) << c.w << "x" << c.h;
}

TEST(Layers, LockedTerrainRingAndCountsOverSmallMaps) {
  SetTestFlags();
  struct Case {
    const char* name;
    std::vector<std::string> rows;
  } cases[] = {
      {"1x1", {"0"}},
      {"1x1 rock", {"1"}},
      {"5x3", {"00000", "00000", "00000"}},
      {"5x3 mixed", {"01230", "11002", "22223"}},
      {"9x6 rock and sea", {"110000002", "110000022", "000033022", "000030222", "111000222", "000000222"}},
      {"7x2, both doubled ring cells in block 0", Filled(7, 2, '1')},
      {"254x254 sea", Filled(254, 254, '2')},
      {"254x1", Filled(254, 1, '3')},
  };
  // The order matters: 254x1 follows 254x254, so rows 3 to 255, filled by the larger map, have to
  // read zero again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeMap(c.rows);
    for (int y = 0; y < 256; y++)
      for (int x = 0; x < 256; x++) {
        int i = y * 256 + x;
        if (OnRing(x, y)) {
          ASSERT_EQ(LLock[i], 2) << x << "," << y;
          ASSERT_EQ(LMap[i], 2) << x << "," << y;
          ASSERT_EQ(WLock[i], 2) << x << "," << y;
          ASSERT_EQ(WMap[i], 2) << x << "," << y;
        } else if (x >= 1 && x <= msx && y >= 1 && y <= msy) {
          // Bit 0 of the flags goes to the ground layers and bit 1 to the water layers. Sea has
          // flags 1, so LLock is 1 and WLock 0; land has flags 2 and gives the reverse.
          uint8_t t = TileFlags[c.rows[y - 1][x - 1] - '0'];
          ASSERT_EQ(LLock[i], t & 1) << x << "," << y;
          ASSERT_EQ(LMap[i], t & 1) << x << "," << y;
          ASSERT_EQ(WLock[i], (t >> 1) & 1) << x << "," << y;
          ASSERT_EQ(WMap[i], (t >> 1) & 1) << x << "," << y;
        } else {
          // The OR is zero only if all four layers are zero at this cell.
          ASSERT_EQ(LLock[i] | LMap[i] | WLock[i] | WMap[i], 0) << x << "," << y;
        }
      }
    ExpectCountsFollowLocks();
  }
}

TEST(Layers, OneByOneMapCountsItsRingInBlockZero) {
  SetTestFlags();
  MakeMap({"0"});
  // Eight ring cells, of which (0, 0) and (0, 2) are counted twice.
  EXPECT_EQ(CellLocks[0], 10);
  EXPECT_EQ(LLock[1 * 256 + 1], 0);
  MakeMap({"1"});
  // The rock cell (1, 1) is in block 0 as well, which makes 10 + 1.
  EXPECT_EQ(CellLocks[0], 11);
}

TEST(Layers, LockTerrainRefusesAnInvalidSize) {
  SetTestFlags();
  // With rock everywhere, a lock set for a refused size would show up in both the ground and the
  // water layers.
  std::memset(TileMap, kRock, sizeof TileMap);
  // Each bad value is tried as the width and then as the height, with a valid 10 on the other
  // side, so both sides have to be checked.
  for (int w : {0, 255, 300, -4}) {
    msx = w;
    msy = 10;
    LockTerrain();
    msx = 10;
    msy = w;
    LockTerrain();
  }
  for (int i = 0; i < kMapCells; i++) ASSERT_EQ(LLock[i] | LMap[i] | WLock[i] | WMap[i], 0) << i;
  for (uint8_t c : CellLocks) ASSERT_EQ(c, 0);
}

TEST(Layers, CellLockCountersWrapAsBytes) {
  // From 0, 256 increments bring a byte round to 0 again, and the decrement that follows takes it
  // to 255.
  for (int i = 0; i < 256; i++) IncCellLocks(255, 255);
  EXPECT_EQ(CellLocks[63 * 64 + 63], 0);
  DecCellLocks(255, 255);
  EXPECT_EQ(CellLocks[63 * 64 + 63], 255);
  DecCellLocks(4, 8);  // block (1, 2)
  EXPECT_EQ(CellLocks[2 * 64 + 1], 255);
  // (7, 11) is the opposite corner of the block that (4, 8) opens: 7 / 4 = 1 and 11 / 4 = 2, so
  // the same counter goes from 255 to 0.
  IncCellLocks(7, 11);
  EXPECT_EQ(CellLocks[2 * 64 + 1], 0);
}

TEST(Layers, RelockAreaRebuildsLocksFromTheTiles) {
  SetTestFlags();
  MakeMap({"00000", "01200", "00030", "00000"});
  // 7 stands in for old contents, so cells reset to 0xFFFF can be told from cells left alone.
  std::fill(std::begin(UnitMap), std::end(UnitMap), 7);
  // A unit stands on free land (2, 3); the rock (2, 2) was cleared by hand;
  // the water cell (3, 2) holds a stale ship mark.
  LLock[3 * 256 + 2] = LMap[3 * 256 + 2] = 1;
  // Whoever changes LLock by hand must move the block's counter too, or the count check at the end
  // would fail for a reason unrelated to RelockArea.
  IncCellLocks(2, 3);
  LLock[2 * 256 + 2] = LMap[2 * 256 + 2] = 0;
  DecCellLocks(2, 2);
  // No counter changes here, because CellLocks follows LLock and not the water layers.
  WLock[2 * 256 + 3] = WMap[2 * 256 + 3] = 1;

  RelockArea(2, 2, 3, 2);  // columns 2..4, rows 2..3
  struct Expect {
    int x, y;
    uint8_t ground, water;
  } cells[] = {{2, 2, 1, 1}, {3, 2, 1, 0}, {4, 2, 0, 1}, {2, 3, 0, 1}, {3, 3, 0, 1}, {4, 3, 1, 1}};
  for (const Expect& e : cells) {
    int i = e.y * 256 + e.x;
    EXPECT_EQ(LLock[i], e.ground) << e.x << "," << e.y;
    EXPECT_EQ(LMap[i], e.ground) << e.x << "," << e.y;
    EXPECT_EQ(WLock[i], e.water) << e.x << "," << e.y;
    EXPECT_EQ(WMap[i], e.water) << e.x << "," << e.y;
    EXPECT_EQ(UnitMap[i], 0xFFFF) << e.x << "," << e.y;
  }
  // (2, 1) is just above the area and (5, 2) just right of it, so an area one cell too large would
  // be noticed.
  EXPECT_EQ(UnitMap[1 * 256 + 2], 7);  // outside the area
  EXPECT_EQ(UnitMap[2 * 256 + 5], 7);
  ExpectCountsFollowLocks();
}

TEST(Layers, RelockAreaStaysInsideTheMap) {
  SetTestFlags();
  MakeMap(Filled(6, 5, '0'));
  // Copies taken straight after the load are what each area must reproduce, since the map holds no
  // changes to undo.
  std::vector<uint8_t> ll(LLock, LLock + kMapCells), wl(WLock, WLock + kMapCells);
  std::vector<uint8_t> counts(CellLocks, CellLocks + 4096);
  std::fill(std::begin(UnitMap), std::end(UnitMap), 7);
  // The areas reach over the ring, start on it, miss the map or have no cells. The last ones sit
  // at the limits of int: INT_MAX - 1 plus INT_MAX does not fit, so clipping cannot simply add
  // start and size.
  struct Area {
    int x0, y0, w, h;
  } areas[] = {{0, 0, 8, 7},     {-20, -20, 300, 300}, {6, 5, 10, 10},         {7, 1, 3, 3},
               {250, 250, 9, 9}, {3, 3, 0, 5},         {3, 3, -4, 2},          {INT_MAX - 1, 2, INT_MAX, 1},
               {2, INT_MIN, 1, INT_MAX}};
  for (const Area& a : areas) {
    RelockArea(a.x0, a.y0, a.w, a.h);
    // The land tiles block nothing on the ground and keep ships out: the
    // layers look exactly as after the load, ring included.
    ASSERT_EQ(std::vector<uint8_t>(LLock, LLock + kMapCells), ll) << a.x0 << "," << a.y0;
    ASSERT_EQ(std::vector<uint8_t>(WLock, WLock + kMapCells), wl) << a.x0 << "," << a.y0;
    ASSERT_EQ(std::vector<uint8_t>(CellLocks, CellLocks + 4096), counts) << a.x0 << "," << a.y0;
  }
  for (int y = 0; y < 256; y++)
    for (int x = 0; x < 256; x++) {
      bool inMap = x >= 1 && x <= 6 && y >= 1 && y <= 5;
      // The ring cells keep their 7 as well: the first area, 8 by 7 from (0, 0), covers them, yet
      // only cells 1..6 by 1..5 are reset.
      ASSERT_EQ(UnitMap[y * 256 + x], inMap ? 0xFFFF : 7) << x << "," << y;
    }
}

TEST(Layers, InRectIncludesEdgesAndCorners) {
  struct Case {
    int px, py;
    bool in;
  } cases[] = {{15, 25, true},  {10, 20, true},  {30, 40, true},  {10, 40, true}, {30, 20, true}, {10, 30, true},
               {9, 25, false},  {31, 25, false}, {15, 19, false}, {15, 41, false}, {9, 19, false}, {31, 41, false}};
  for (const Case& c : cases) EXPECT_EQ(InRect(10, 20, 30, 40, c.px, c.py), c.in) << c.px << "," << c.py;
  EXPECT_TRUE(InRect(5, 5, 5, 5, 5, 5));
  // With the left edge past the right one, no point can be inside.
  EXPECT_FALSE(InRect(6, 5, 5, 5, 5, 5));
}

TEST(Layers, UnitRectTable) {
  // Fields a case does not set keep the defaults of UnitPose, and the expected 32 pixel size of a
  // plain ground unit depends on them.
  auto ground = [](uint8_t x, uint8_t y) {
    UnitPose u;
    u.x = x;
    u.y = y;
    return u;
  };
  struct Case {
    const char* name;
    UnitPose u;
    int left, top, size;
  };
  std::vector<Case> cases;
  {
    UnitPose u = ground(10, 5);
    u.SizeX = 2;
    // A cell is 32 pixels: 10 * 32 = 320, 5 * 32 = 160 and a side of 2 * 32 = 64.
    cases.push_back({"building of size 2 standing", u, 320, 160, 64});
  }
  {
    UnitPose u;
    u.Layer = 2;
    u.FineX = 5376;
    u.FineY = 2816;
    u.Altitude = 8;
    u.x = 99;  // the cell plays no part for a flyer
    cases.push_back({"flyer", u, 304, 146, 64});
  }
  {
    UnitPose u = ground(10, 5);
    u.Sliding = true;
    u.SubX = -32;
    u.Facing = 2;
    u.AnimFrames = 8;
    u.AnimFrame = 4;
    // The slide adds to the offset: 320 - 32 + 4 * 32 / 8 = 304.
    cases.push_back({"walking east, half way", u, 304, 160, 32});
  }
  {
    UnitPose u = ground(10, 5);
    u.Sliding = true;
    u.SubX = 32;
    u.SubY = 32;
    u.Facing = 7;
    u.AnimFrames = 6;
    u.AnimFrame = 5;
    // 5 * 32 * -1 / 6 truncates towards zero: -26, not -27.
    cases.push_back({"walking north-west", u, 326, 166, 32});
  }
  {
    UnitPose u = ground(10, 5);
    u.Sliding = true;
    u.SubY = -32;
    u.Facing = 4;
    u.AnimFrames = 3;
    u.AnimFrame = 2;
    // Only the offset counts, 160 - 32 = 128; a slide of 2 * 32 / 3 = 21 would have given 149.
    cases.push_back({"short animation does not slide", u, 320, 128, 32});
  }
  {
    UnitPose u = ground(10, 5);
    u.SubY = -32;
    u.Facing = 4;
    u.AnimFrames = 8;
    u.AnimFrame = 4;
    cases.push_back({"not sliding", u, 320, 128, 32});
  }
  {
    UnitPose u = ground(10, 6);
    u.IsShip = true;
    u.Layer = 1;
    u.Sliding = true;
    u.SubY = -64;
    u.Facing = 4;
    u.AnimFrames = 4;
    u.AnimFrame = 2;
    // A ship's square is 64 wide and starts 16 before its cell, and its step is 64: 192 - 16 - 64
    // + 2 * 64 / 4 = 144.
    cases.push_back({"ship sailing south", u, 304, 144, 64});
  }
  {
    UnitPose u = ground(10, 6);
    u.IsShip = true;
    u.capBuilding = true;
    u.SizeX = 3;
    // The 64 pixel square is centred in three cells of 96, so it starts (96 - 64) / 2 = 16 further
    // in: 336 and 208.
    cases.push_back({"sea building", u, 336, 208, 64});
  }
  {
    UnitPose u = ground(10, 6);
    u.IsShip = true;
    u.Layer = 2;
    cases.push_back({"ship flag wins over the air layer", u, 304, 176, 64});
  }
  {
    UnitPose u = ground(10, 5);
    u.Sliding = true;
    u.Facing = 10;  // a damaged record: read as facing 2
    u.AnimFrames = 8;
    u.AnimFrame = 4;
    cases.push_back({"facing past 7", u, 336, 160, 32});
  }
  for (const Case& c : cases) {
    // No case expects -1, so an output that was never written fails the check.
    int left = -1, top = -1, size = -1;
    GetUnitRect(c.u, left, top, size);
    EXPECT_EQ(left, c.left) << c.name;
    EXPECT_EQ(top, c.top) << c.name;
    EXPECT_EQ(size, c.size) << c.name;
  }
}

class LockTableTest : public GameTest {};

TEST_F(LockTableTest, KitTableLoadsAndFollowsTheTileNumbering) {
  namespace tiles = datakit::tiles;
  std::vector<uint8_t> file = harness::ReadFile(dir->File("lock.dat"));
  ASSERT_EQ(file.size(), 256u);
  LoadLockTable();
  EXPECT_TRUE(plat::MessageBoxLog().empty());
  ASSERT_EQ(std::vector<uint8_t>(TileFlags, TileFlags + 256), file);

  auto each = [](tiles::Range r, auto f) {
    for (int t = r.first; t < r.first + r.count; t++) f(t);
  };
  each(tiles::kGrass, [](int t) { EXPECT_EQ(TileFlags[t], kTileBlocksShips) << t; });
  each(tiles::kDesert, [](int t) { EXPECT_EQ(TileFlags[t], kTileBlocksShips) << t; });
  each(tiles::kWater, [](int t) { EXPECT_EQ(TileFlags[t], kTileBlocksGround) << t; });
  each(tiles::kRocks, [](int t) { EXPECT_EQ(TileFlags[t], 3) << t; });
  each(tiles::kForest, [](int t) { EXPECT_EQ(TileFlags[t], 3) << t; });
  each(tiles::kWalls0, [](int t) { EXPECT_EQ(TileFlags[t], 3) << t; });
  each(tiles::kWalls1, [](int t) { EXPECT_EQ(TileFlags[t], 3) << t; });
  // Masks run from 1 to 15, and mask m has the tile kGoldFirst + m - 1; there is no tile for mask
  // 0.
  for (int m = 1; m < 16; m++) EXPECT_EQ(TileFlags[tiles::kGoldFirst + m - 1], 3) << "gold " << m;
  // The ruined-wall ground and every coast tile: no ship passes.
  EXPECT_EQ(TileFlags[0] & 1, 0);
  EXPECT_EQ(TileFlags[1] & 1, 0);
  for (int t = tiles::kCoastFirst; t <= tiles::kCoastLast; t++) EXPECT_EQ(TileFlags[t] & 2, 2) << t;
  // Coast by water corners (mask bits = water): one or two are beach, three
  // keep ground units out too.
  struct Coast {
    int mask;
    uint8_t flags;
  } coast[] = {{1, 2}, {3, 2}, {6, 2}, {7, 3}, {14, 3}};
  // Masks 3 and 6 have two water bits and give 2, while 7 and 14 have three and give 3.
  for (const Coast& c : coast) EXPECT_EQ(TileFlags[tiles::kCoastFirst + c.mask - 1], c.flags) << c.mask;
  // Any forest or rock corner keeps ground units out.
  EXPECT_EQ(TileFlags[69 + 1 - 1], 3);  // grass / forest, one forest corner
  EXPECT_EQ(TileFlags[51 + 8 - 1], 3);  // desert / rocks, one rock corner
  EXPECT_EQ(TileFlags[15 + 5 - 1], 2);  // grass / desert
}

TEST_F(LockTableTest, BadFilesAreHandledSafely) {
  std::vector<uint8_t> earlier(256);
  // This pattern differs from the file's from byte 0 on (0 against 3), so even a partly copied
  // short file would show.
  for (int i = 0; i < 256; i++) earlier[i] = static_cast<uint8_t>(i * 7);
  struct Case {
    const char* name;
    int bytes;  // -1: no file
    bool loads;
  } cases[] = {{"missing", -1, false}, {"empty", 0, false}, {"short", 100, false}, {"255 bytes", 255, false},
               {"exact", 256, true},   {"longer", 300, true}, {"much longer", 70000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is put back for each case, since a case that loads overwrites it.
    std::memcpy(TileFlags, earlier.data(), 256);
    plat::ClearMessageBoxLog();
    std::vector<uint8_t> file(c.bytes < 0 ? 0 : c.bytes);
    for (size_t i = 0; i < file.size(); i++) file[i] = static_cast<uint8_t>(3 - i % 4);
    if (c.bytes < 0)
      plat::RemoveFile("lock.dat");
    else
      harness::WriteFile(dir->File("lock.dat"), file);
    LoadLockTable();
    if (c.loads) {
      EXPECT_TRUE(plat::MessageBoxLog().empty());
      // Bytes past the first 256 of a longer file are ignored, without a message.
      ASSERT_EQ(std::vector<uint8_t>(TileFlags, TileFlags + 256), std::vector<uint8_t>(file.begin(), file.begin() + 256));
    } else {
      // An ASSERT, because the next lines read entry 0 of the log.
      ASSERT_EQ(plat::MessageBoxLog().size(), 1u);
      EXPECT_EQ(plat::MessageBoxLog()[0].caption, "Loading failed...");
      EXPECT_EQ(plat::MessageBoxLog()[0].text, "Can't load locking.");
      ASSERT_EQ(std::vector<uint8_t>(TileFlags, TileFlags + 256), earlier);
    }
  }
}

}  // namespace
