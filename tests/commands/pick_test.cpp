// Picking the unit, the enemy or the own unit under a point.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "airsea/flyers.h"
#include "commands/pick.h"
#include "map/layers.h"
#include "units/create.h"
#include "units/unit.h"

namespace {

// A unit put straight into the layers: on the ground at cell (x, y) with a
// square of side cells, or, when flyer, in the air over the centre of that
// cell (its hit box then spans 60 left and right of the centre pixel, 50
// above and 70 below; its exact box 32 left, 22 above, 64 wide).
struct Placed {
  char name;
  int nation;
  uint8_t mask;
  int x, y;
  int side = 1;
  bool flyer = false;
};

constexpr uint8_t kMask0 = 1, kMask1 = 2, kAllyOf0 = 1 | 4;

void Place(const std::vector<Placed>& layout, std::vector<uint16_t>& oids) {
  std::fill(UnitTable, UnitTable + kMaxUnits, nullptr);
  std::fill(UnitMap, UnitMap + kMapCells, kNoUnit);
  for (FlyCell& c : FlyGrid) c = FlyCell();
  MaxObj = 0;
  oids.clear();
  for (const Placed& p : layout) {
    int slot = LowestFreeSlot();
    Unit& u = OpenSlot(slot);
    u.OID = static_cast<uint16_t>(slot);
    u.Owner = u.NNum = static_cast<uint8_t>(p.nation);
    u.NMask = p.mask;
    u.x = static_cast<uint8_t>(p.x);
    u.y = static_cast<uint8_t>(p.y);
    u.SizeX = u.SizeY = static_cast<uint8_t>(p.side);
    if (p.flyer) {
      u.Layer = 2;
      u.FineX = p.x * 512 + 256;
      u.FineY = p.y * 512 + 256;
      FlyCell& cell = FlyGrid[((u.FineY - 256) >> 11) * kFlyGridSide + ((u.FineX - 256) >> 11)];
      cell.Units[cell.Count++] = u.OID;
    } else {
      for (int y = p.y; y < p.y + p.side; y++)
        for (int x = p.x; x < p.x + p.side; x++) UnitMap[y * kMapSide + x] = u.OID;
    }
    oids.push_back(u.OID);
  }
}

enum Picker { kAny, kEnemy, kOwn };

TEST(Pick, UnitsUnderAPoint) {
  const std::vector<std::vector<Placed>> layouts = {
      // 0: two neighbours on the ground.
      {{'a', 0, kMask0, 4, 5}, {'b', 1, kMask1, 5, 5}},
      // 1: an own unit, an ally of nation 0 and an enemy in a row; a 2 x 2
      // enemy building.
      {{'o', 0, kMask0, 5, 5}, {'l', 2, kAllyOf0, 6, 5}, {'e', 1, kMask1, 7, 5}, {'h', 1, kMask1, 10, 10, 2}},
      // 2: a flyer of nation 1 over cell (10, 10), centre pixel (336, 336),
      // block (2, 2), over a ground unit of nation 1, another ground unit
      // two cells right; a flyer over cell (8, 4), block (2, 1), near the
      // block's left edge.
      {{'f', 1, kMask1, 10, 10, 1, true},
       {'g', 1, kMask1, 10, 10},
       {'m', 1, kMask1, 12, 10},
       {'k', 1, kMask1, 8, 4, 1, true}},
      // 3: flyers of both nations over cell (2, 10), block (0, 2), with a
      // ground unit under the edge of their boxes; a flyer over cell (10, 2),
      // block (2, 0).
      {{'z', 1, kMask1, 2, 10, 1, true},
       {'w', 0, kMask0, 2, 10, 1, true},
       {'q', 1, kMask1, 3, 11},
       {'v', 1, kMask1, 10, 2, 1, true}},
      // 4: a unit on column 255 of the 256-wide layer.
      {{'r', 1, kMask1, 255, 10}},
  };
  struct Case {
    const char* name;
    int layout;
    int px, py;
    Picker picker;
    int nation;
    char want;  // '-' none
  } cases[] = {
      {"a cell's own unit", 0, 176, 176, kOwn, 1, 'b'},
      {"the left neighbour wins at a cell's centre", 0, 176, 176, kAny, 0, 'a'},
      {"no box test for any unit", 0, 191, 191, kAny, 0, 'a'},
      {"the enemy under the point", 0, 176, 176, kEnemy, 0, 'b'},
      {"no enemy of nation 1 there", 0, 176, 176, kEnemy, 1, '-'},
      {"never the nation's own units", 1, 176, 176, kEnemy, 0, '-'},
      {"nor an ally's", 1, 208, 176, kEnemy, 0, '-'},
      {"an enemy 4 pixels outside its box", 1, 220, 176, kEnemy, 0, 'e'},
      {"not 5 pixels outside", 1, 219, 176, kEnemy, 0, '-'},
      {"an own unit exactly in its box", 1, 224, 176, kOwn, 1, 'e'},
      {"not an own unit 1 pixel outside", 1, 223, 176, kOwn, 1, '-'},
      {"an ally's own unit", 1, 208, 176, kOwn, 2, 'l'},
      {"a building by its far corner", 1, 383, 383, kEnemy, 0, 'h'},
      {"a building 4 pixels below", 1, 383, 387, kEnemy, 0, 'h'},
      {"a flyer wins over the ground", 2, 336, 336, kAny, 0, 'f'},
      {"an own flyer wins over the ground", 2, 336, 336, kOwn, 1, 'f'},
      {"an enemy flyer wins over the ground", 2, 336, 336, kEnemy, 0, 'f'},
      {"the hit box's top-left corner", 2, 276, 286, kAny, 0, 'f'},
      {"the hit box's bottom-right corner", 2, 396, 406, kAny, 0, 'f'},
      {"beside the hit box the ground answers", 2, 397, 336, kAny, 0, 'm'},
      {"an enemy flyer by its exact box", 2, 304, 314, kEnemy, 0, 'f'},
      {"not an enemy flyer 1 pixel outside", 2, 303, 340, kEnemy, 0, '-'},
      {"an own flyer 4 pixels outside", 2, 300, 340, kOwn, 1, 'f'},
      {"not an own flyer 5 pixels outside", 2, 299, 340, kOwn, 1, '-'},
      {"any unit: blocks right of the point are not looked at", 2, 250, 150, kAny, 0, '-'},
      {"an enemy in the block to the right", 2, 250, 150, kEnemy, 0, 'k'},
      {"an own flyer in the block to the right", 2, 250, 150, kOwn, 1, 'k'},
      {"block column 0: no flyer for any unit", 3, 100, 356, kAny, 0, 'q'},
      {"block column 0: no enemy flyer", 3, 100, 356, kEnemy, 0, 'q'},
      {"block column 0: no own flyer", 3, 100, 356, kOwn, 0, '-'},
      {"block row 0: no flyer for any unit", 3, 336, 100, kAny, 0, '-'},
      {"block row 0: no enemy flyer", 3, 336, 100, kEnemy, 0, '-'},
      {"block row 0: no own flyer", 3, 336, 100, kOwn, 1, '-'},
      {"nothing left of column 0", 4, 16, 368, kAny, 0, '-'},
      {"the last cell of the layer", 4, 8191, 8191, kOwn, 1, '-'},
      {"a unit on column 255", 4, 8176, 336, kEnemy, 0, 'r'},
      {"a nation out of range", 0, 176, 176, kEnemy, 8, '-'},
      {"a negative nation", 0, 176, 176, kOwn, -1, '-'},
      {"a point off the layers", 0, -5000, 90000, kEnemy, 0, '-'},
  };
  std::vector<uint16_t> oids;
  for (const Case& c : cases) {
    const std::vector<Placed>& layout = layouts[c.layout];
    Place(layout, oids);
    uint16_t got = c.picker == kAny     ? PickUnitAt(c.px, c.py)
                   : c.picker == kEnemy ? PickEnemyAt(c.px, c.py, c.nation)
                                        : PickOwnAt(c.px, c.py, c.nation);
    uint16_t want = kNoUnit;
    for (size_t i = 0; i < layout.size(); i++)
      if (layout[i].name == c.want) want = oids[i];
    EXPECT_EQ(got, want) << c.name;
  }
}

}  // namespace
