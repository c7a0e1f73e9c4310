// The kit's smallest map, which fills every section of the map file: what a
// game started on it holds, and a second game on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ai/city.h"
#include "engine/digest.h"
#include "engine/random.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "map/terrain_paint.h"
#include "platform/platform.h"
#include "tests/harness/play_fixture.h"
#include "tools/datakit/tiles.h"
#include "tools/datakit/types.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/seawork.h"
#include "units/unit.h"
#include "units/walls.h"

namespace {

using namespace datakit::types;

class SmallKitMapTest : public play::PlayTest {
 protected:
  // As the set-up menu starts a game: the terrain, each nation's city and
  // first worker, then the map's objects.
  static void Start() {
    ASSERT_TRUE(LoadMapaTerrain("wilds64.kv"));
    for (int n = 0; n < 8; n++) {
      Cities[n].InitCity(StartPos[n].x + 4, StartPos[n].y + 4, static_cast<uint8_t>(n));
      ASSERT_EQ(CreateUnit(Nations[n], StartPos[n].x, StartPos[n].y, kWorker), 1);
    }
    ASSERT_TRUE(LoadMapaObjects("wilds64.kv"));
  }
  static int Count(int nation, int type) {
    int c = 0;
    for (const Unit* u : UnitTable) c += u && u->NNum == nation && u->NIndex == type;
    return c;
  }
};

TEST_F(SmallKitMapTest, AGameOnItHoldsSomethingOfEverySection) {
  Start();
  EXPECT_EQ(msx, 64);
  EXPECT_EQ(msy, 64);
  // Every kind of ground at the corners, gold among the resources.
  std::set<int> kinds;
  bool gold = false;
  for (int y = 0; y <= msy; y++)
    for (int x = 0; x <= msx; x++) {
      kinds.insert(CornerMap[y * 256 + x]);
      gold = gold || CornerKind[y * 256 + x] == kGold;
    }
  using namespace datakit::tiles;
  for (int k : {kGrassKind, kDesertKind, kForestKind, kWaterKind, kRocksKind, kScorchedKind})
    EXPECT_TRUE(kinds.count(k)) << "no ground of kind " << k;
  EXPECT_TRUE(gold);
  // Oil on open water, relief, start stocks.
  int oil = 0;
  for (int gy = 0; gy < 128; gy++)
    for (int gx = 0; gx < 128; gx++)
      if (ResMap[gy * 128 + gx]) {
        oil++;
        EXPECT_EQ(WLock[(2 * gy) * 256 + 2 * gx], 0) << "oil spot off open water";
      }
  EXPECT_GT(oil, 0);
  EXPECT_TRUE(std::any_of(std::begin(HeightMap), std::end(HeightMap), [](int16_t h) { return h != 0; }));
  EXPECT_GT(ResStock[0][kGold], 0);
  // The objects: a finished farm by each of the first two start cells, a
  // second worker for nation 0.
  EXPECT_EQ(Count(0, kFarm), 1);
  EXPECT_EQ(Count(1, kFarm), 1);
  EXPECT_EQ(Count(0, kWorker), 2);
  EXPECT_EQ(Count(1, kWorker), 1);
  for (const Unit* u : UnitTable)
    if (u && u->NIndex == kFarm) {
      EXPECT_TRUE(u->Ready);
      EXPECT_EQ(u->Life, u->MaxLife);
    }
  // The walls: nation 0's line standing at full strength, nation 1's laid
  // out as foundations, each cell drawn on the map.
  int standing = 0, laid = 0;
  for (const WallSet& s : WallSystem)
    for (int k = 0; k < s.Count; k++) {
      const WallCell& c = s.Cells[k];
      EXPECT_EQ(FindWallCell(c.x, c.y), &c);
      EXPECT_EQ(TileMap[(c.x - 1) * 256 + (c.y - 1)], c.tile);
      if (s.Nation == 0 && c.state == kWallComplete && c.life == kWallMaxLife) standing++;
      if (s.Nation == 1 && c.state == kWallFoundation) laid++;
    }
  EXPECT_EQ(standing, 3);
  EXPECT_EQ(laid, 3);
  EXPECT_TRUE(plat::MessageBoxLog().empty());
}

// The second game on the map reads what the first read: its walls too,
// though the first game took them into its wall table and played on.
TEST_F(SmallKitMapTest, ASecondGameStartsAsTheFirst) {
  auto digest = [] {
    DigestWriter w;
    DigestWallState(w);
    DigestMapState(w);
    DigestUnitState(w);
    return w.Finish();
  };
  RandIndex = 0;
  Start();
  const uint64_t first = digest();
  for (int t = 0; t < 30; t++) GameTick();
  DamageWall(WallSystem[0].Cells[0].x, WallSystem[0].Cells[0].y, 500);
  GameTick();
  ASSERT_NE(digest(), first);
  RandIndex = 0;
  Start();
  EXPECT_EQ(digest(), first);
}

}  // namespace
