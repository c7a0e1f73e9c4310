// The map files: MAPA bytes at their offsets and read back, malformed MAPA
// and MPF files, blank maps, the minimap and pictures, and the kit's maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/digest.h"
#include "engine/files.h"
#include "engine/notices.h"
#include "engine/tick.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/this_machine.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "map/relief.h"
#include "map/relief_draw.h"
#include "map/terrain_paint.h"
#include "platform/platform.h"
#include "tests/harness/call_trace.h"
#include "tests/harness/harness.h"
#include "tests/harness/unit_fixture.h"
#include "commands/selection.h"
#include "units/create.h"
#include "units/formation.h"
#include "units/move_orders.h"
#include "units/nature.h"
#include "units/orders.h"
#include "units/seawork.h"
#include "units/unit.h"

namespace {

using harness::GameTest;
using Bytes = std::vector<uint8_t>;

uint32_t Get32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Get16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
void Set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint8_t& Tile(int x, int y) { return TileMap[(x - 1) * 256 + (y - 1)]; }
int16_t& Height(int x, int y) { return HeightMap[y * 256 + x]; }

// A 5 by 3 map with every field set to something of its own.
void MakeSmallMap() {
  msx = 5;
  msy = 3;
  for (int i = 0; i < 128; i++) MapaSpare[i] = static_cast<uint8_t>(i + 1);
  for (int n = 0; n < 8; n++) StartPos[n] = {static_cast<uint8_t>(10 + n), static_cast<uint8_t>(20 + n)};
  for (int n = 0; n < 8; n++)
    for (int k = 0; k < 8; k++) StartRes[n][k] = n * 100 + k;
  StartRes[2][3] = -7;
  for (int x = 1; x <= 5; x++)
    for (int y = 1; y <= 3; y++) Tile(x, y) = static_cast<uint8_t>(x * 16 + y);
  std::memset(HeightMap, 0, sizeof HeightMap);
  for (int y = 0; y <= 3; y++)
    for (int x = 0; x <= 5; x++) Height(x, y) = static_cast<int16_t>(x * 10 - y * 3);
  std::memset(ResMap, 0, sizeof ResMap);
  ResMap[1 * 128 + 3] = 500;    // gx 3, gy 1
  ResMap[2 * 128 + 1] = 60000;  // gx 1, gy 2
  ResMap[0 * 128 + 1] = 7;      // gx 1, gy 0
  for (int n = 0; n < 8; n++)
    for (int k = 0; k < 8; k++) ResStock[n][k] = 1000 + n * 8 + k;
}

// Everything a MAPA read writes, to show that a refused file wrote none of it.
struct MapState {
  int w, h;
  Bytes tiles, heights, locks, cellLocks, spare, start, res, oil, stock;
  explicit MapState() {
    w = msx;
    h = msy;
    auto grab = [](const void* p, size_t n) { return Bytes(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); };
    tiles = grab(TileMap, sizeof TileMap);
    heights = grab(HeightMap, sizeof HeightMap);
    locks = grab(LLock, sizeof LLock);
    cellLocks = grab(CellLocks, sizeof CellLocks);
    spare = grab(MapaSpare, sizeof MapaSpare);
    start = grab(StartPos, sizeof StartPos);
    res = grab(StartRes, sizeof StartRes);
    oil = grab(ResMap, sizeof ResMap);
    stock = grab(ResStock, sizeof ResStock);
  }
  bool operator==(const MapState& o) const {
    return w == o.w && h == o.h && tiles == o.tiles && heights == o.heights && locks == o.locks &&
           cellLocks == o.cellLocks && spare == o.spare && start == o.start && res == o.res && oil == o.oil &&
           stock == o.stock;
  }
};

class MapFilesTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    LoadLockTable();
    LoadTileCompat();
    ASSERT_TRUE(plat::MessageBoxLog().empty());
  }
  static std::string LastBox() {
    const auto& log = plat::MessageBoxLog();
    return log.empty() ? std::string() : log.back().caption + " / " + log.back().text;
  }
};

TEST_F(MapFilesTest, SavedMapaHoldsEveryFieldAtItsOffsetAndReadsBack) {
  MakeSmallMap();
  ASSERT_TRUE(SaveMapa("small.kv"));
  Bytes b = harness::ReadFile(dir->File("small.kv"));
  // 412 header, 15 tiles, 6 x 4 heights, 3 oil spots, no objects, the wall
  // section of an empty table with its resources tail.
  ASSERT_EQ(b.size(), 412u + 15 + 48 + 4 + 12 + 4 + 552);
  EXPECT_EQ(Get32(b, 0), 0x4150414Du);
  for (int i = 0; i < 128; i++) EXPECT_EQ(b[4 + i], i + 1) << i;
  for (int n = 0; n < 8; n++) {
    EXPECT_EQ(b[132 + 2 * n], 10 + n);
    EXPECT_EQ(b[133 + 2 * n], 20 + n);
  }
  EXPECT_EQ(Get32(b, 148), 5u);
  EXPECT_EQ(Get32(b, 152), 3u);
  EXPECT_EQ(Get32(b, 156 + (0 * 8 + 1) * 4), 1u);
  EXPECT_EQ(Get32(b, 156 + (7 * 8 + 6) * 4), 706u);
  EXPECT_EQ(static_cast<int32_t>(Get32(b, 156 + (2 * 8 + 3) * 4)), -7);
  // Tiles column by column: cell (x, y) at 412 + (x - 1) * 3 + (y - 1).
  EXPECT_EQ(b[412], 0x11);
  EXPECT_EQ(b[414], 0x13);
  EXPECT_EQ(b[415], 0x21);
  EXPECT_EQ(b[426], 0x53);
  // Relief rows 0..3 of corners 0..5 from 427.
  EXPECT_EQ(static_cast<int16_t>(Get16(b, 427)), 0);
  EXPECT_EQ(static_cast<int16_t>(Get16(b, 427 + 2 * 5)), 50);
  EXPECT_EQ(static_cast<int16_t>(Get16(b, 427 + 2 * (3 * 6 + 0))), -9);
  EXPECT_EQ(static_cast<int16_t>(Get16(b, 427 + 2 * (2 * 6 + 4))), 34);
  // Oil spots by x / 2 first, then y / 2.
  EXPECT_EQ(Get32(b, 475), 3u);
  EXPECT_EQ(Bytes(b.begin() + 479, b.begin() + 491),
            (Bytes{1, 0, 7, 0, 1, 2, 0x60, 0xEA, 3, 1, 0xF4, 0x01}));
  EXPECT_EQ(Get32(b, 491), 0u);
  // The wall section.
  EXPECT_EQ(std::string(b.begin() + 495, b.begin() + 499), "WALL");
  EXPECT_EQ(Get32(b, 499), 1024u);
  EXPECT_EQ(Get32(b, 503), 0u);
  EXPECT_EQ(Bytes(b.begin() + 507, b.begin() + 515), (Bytes{0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF}));
  EXPECT_EQ(std::string(b.begin() + 515, b.begin() + 531), std::string(" RESOURCES\0\0\0\0\0\0", 16));
  EXPECT_EQ(Get32(b, 531), 1000u);
  EXPECT_EQ(Get32(b, 531 + 63 * 4), 1063u);
  EXPECT_EQ(Get32(b, 787), 0u);  // no bonuses
  EXPECT_EQ(Get16(b, 1043), 0u);

  // Read back over a different state.
  MapState saved;
  std::memset(TileMap, 9, sizeof TileMap);
  std::memset(HeightMap, 0, sizeof HeightMap);
  std::memset(MapaSpare, 0, sizeof MapaSpare);
  std::fill(std::begin(StartPos), std::end(StartPos), StartCell{});
  std::memset(StartRes, 0, sizeof StartRes);
  std::memset(ResMap, 0, sizeof ResMap);
  ResMap[50] = 1;  // a spot of another map
  msx = msy = 40;
  ASSERT_TRUE(LoadMapaTerrain("small.kv"));
  EXPECT_EQ(msx, 5);
  EXPECT_EQ(msy, 3);
  for (int x = 1; x <= 5; x++)
    for (int y = 1; y <= 3; y++) EXPECT_EQ(Tile(x, y), saved.tiles[(x - 1) * 256 + (y - 1)]);
  for (int y = 0; y <= 3; y++)
    for (int x = 0; x <= 5; x++) EXPECT_EQ(Height(x, y), x * 10 - y * 3);
  EXPECT_EQ(Bytes(MapaSpare, MapaSpare + 128), saved.spare);
  EXPECT_EQ(StartPos[7].x, 17);
  EXPECT_EQ(StartPos[7].y, 27);
  EXPECT_EQ(StartRes[2][3], -7);
  EXPECT_EQ(std::memcmp(ResStock, StartRes, sizeof ResStock), 0);
  EXPECT_EQ(ResMap[1 * 128 + 3], 500);
  EXPECT_EQ(ResMap[2 * 128 + 1], 60000);
  EXPECT_EQ(ResMap[0 * 128 + 1], 7);
  EXPECT_EQ(ResMap[50], 0);
  // The derived layers: the border ring and the minimap.
  EXPECT_EQ(LLock[0], 2);
  EXPECT_EQ(LLock[4 * 256 + 6], 2);
  EXPECT_EQ(MiniMapValid, 1);
  EXPECT_EQ(FogMap[2 * 256 + 2], 0);

  FogMap[300] = 77;
  EXPECT_TRUE(LoadMapaObjects("small.kv"));
  EXPECT_EQ(FogMap[300], 0);
  EXPECT_TRUE(plat::MessageBoxLog().empty());
}

// The objects: every unit in slot order but the dying, and read back as the
// same types of the same nations on the same cells.
TEST_F(MapFilesTest, ObjectsAreSavedInSlotOrderWithoutTheDying) {
  MonsterType peon = unitfix::GroundType(30, 1), grunt = unitfix::GroundType(60, 2);
  unitfix::SetNation(0, {&peon, &grunt});
  unitfix::SetNation(3, {&peon, &grunt});
  unitfix::ResetUnits();
  NewMap(8, 6);
  ASSERT_EQ(CreateUnit(Nations[0], 2, 2, 1), 1);
  ASSERT_EQ(CreateUnit(Nations[3], 5, 4, 0), 1);
  ASSERT_EQ(CreateUnit(Nations[0], 7, 5, 0), 1);
  Die(*UnitTable[1]);  // in its death animation: still in its slot
  ASSERT_NE(UnitTable[1], nullptr);
  ASSERT_TRUE(SaveMapa("units.kv"));
  Bytes b = harness::ReadFile(dir->File("units.kv"));
  const size_t objects = 412 + 48 + 2 * 9 * 7 + 4;
  ASSERT_EQ(Get32(b, objects), 2u);
  EXPECT_EQ(Bytes(b.begin() + objects + 4, b.begin() + objects + 14), (Bytes{1, 0, 0, 2, 2, 0, 0, 0, 7, 5}));
  EXPECT_EQ(std::string(b.begin() + objects + 14, b.begin() + objects + 18), "WALL");

  unitfix::ResetUnits();
  ASSERT_TRUE(LoadMapaTerrain("units.kv"));
  EXPECT_EQ(MaxObj, 0);
  ASSERT_TRUE(LoadMapaObjects("units.kv"));
  ASSERT_EQ(MaxObj, 2);
  const Unit* first = UnitAt(0);
  const Unit* second = UnitAt(1);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->NIndex, 1);
  EXPECT_EQ(first->NNum, 0);
  EXPECT_EQ(first->x, 2);
  EXPECT_EQ(first->y, 2);
  EXPECT_EQ(second->NIndex, 0);
  EXPECT_EQ(second->x, 7);
  EXPECT_EQ(second->y, 5);
  EXPECT_EQ(UnitMap[5 * 256 + 7], 1);
  EXPECT_EQ(FogMap[5 * 256 + 7], 0);
}

// Each pass reads the file as it is then: a map replaced between the
// terrain and the objects, or between two games, gives its own objects.
TEST_F(MapFilesTest, EachPassReadsTheFileAsItIsThen) {
  MonsterType peon = unitfix::GroundType(30, 1);
  unitfix::SetNation(0, {&peon});
  unitfix::ResetUnits();
  NewMap(8, 6);
  ASSERT_EQ(CreateUnit(Nations[0], 2, 2, 0), 1);
  ASSERT_TRUE(SaveMapa("a.kv"));
  unitfix::ResetUnits();
  NewMap(8, 6);
  ASSERT_EQ(CreateUnit(Nations[0], 6, 5, 0), 1);
  ASSERT_TRUE(SaveMapa("b.kv"));
  const Bytes a = harness::ReadFile(dir->File("a.kv")), b = harness::ReadFile(dir->File("b.kv"));
  ASSERT_EQ(a.size(), b.size());
  auto only = [](int x, int y) { return MaxObj == 1 && UnitAt(0) && UnitAt(0)->x == x && UnitAt(0)->y == y; };

  harness::WriteFile("m.kv", a);
  ASSERT_TRUE(LoadMapaTerrain("m.kv"));
  harness::WriteFile("m.kv", b);
  ASSERT_TRUE(LoadMapaObjects("m.kv"));
  EXPECT_TRUE(only(6, 5)) << "the objects of the file read second";
  harness::WriteFile("m.kv", a);
  ASSERT_TRUE(LoadMapaTerrain("m.kv"));
  ASSERT_TRUE(LoadMapaObjects("m.kv"));
  EXPECT_TRUE(only(2, 2)) << "the next game's file";
  EXPECT_TRUE(plat::MessageBoxLog().empty());
}

// Every new map starts a game from nothing: what the last game's units held
// goes back to the pools, which start afresh, and no count, selection or
// group of the last game stays, so every machine starts the same.
TEST_F(MapFilesTest, EveryNewMapFreesWhatTheLastGameHeld) {
  MonsterType peon = unitfix::GroundType(30, 1);
  unitfix::SetNation(0, {&peon});
  unitfix::SetNation(2, {&peon});
  unitfix::FillRandom();
  const std::function<void()> loaders[] = {
      [] { NewMap(40, 40); },
      [] { ASSERT_TRUE(LoadMapaTerrain("plains96.kv")); },
      [] { ASSERT_TRUE(LoadMPF("map13h.mpf")); },
  };
  for (int round = 0; round < 2; round++)
    for (size_t l = 0; l < std::size(loaders); l++) {
      SCOPED_TRACE(l);
      // The last game: units walking with orders, programs and waypoints,
      // selected, stored in a group and in the formation group.
      NewMap(40, 40);
      for (int i = 0; i < 6; i++) {
        ASSERT_EQ(CreateUnit(Nations[i % 2 ? 2 : 0], 3 + i, 5, 0), 1);
        Unit& u = *UnitTable[NewUnitID];
        MoveTo(u, 30, 30 - i, 16);
        u.Motion = NewPathBlock();  // a program of two blocks
        BlockAt(u.Motion).next = NewPathBlock();
        u.WayX = {9, 10};
        u.WayY = {9, 10};
        u.NWay = 2;
      }
      SelectInRect(0, 0, 0, 40 * 32, 40 * 32, nullptr, 0, false);
      StoreGroup(SelSets[3], 0);
      FormGroupFromSel(0);
      ASSERT_EQ(SelCount[0], 3);
      ASSERT_GT(FormGroup.NMembers, 0);
      ASSERT_GT(std::count(std::begin(OrderPool.used), std::end(OrderPool.used), 1), 0);
      ASSERT_GT(std::count(std::begin(PathPool.used), std::end(PathPool.used), 1), 0);
      const Unit* last = UnitTable[0];

      loaders[l]();
      EXPECT_EQ(MaxObj, 0);
      EXPECT_EQ(std::count(std::begin(UnitTable), std::end(UnitTable), nullptr), kMaxUnits);
      EXPECT_EQ(last->LocalOrder, kNoOrder);
      EXPECT_EQ(last->Motion, kNoBlock);
      EXPECT_TRUE(last->WayX.empty());
      EXPECT_EQ(last->NWay, 0);
      EXPECT_EQ(std::count(std::begin(OrderPool.used), std::end(OrderPool.used), 0), kOrderPoolSize);
      EXPECT_EQ(std::count(std::begin(PathPool.used), std::end(PathPool.used), 0), kPathPoolSize);
      EXPECT_EQ(OrderPool.cursor, 0);
      EXPECT_EQ(PathPool.cursor, 0);
      EXPECT_EQ(DeferHead, DeferTail);
      EXPECT_EQ(std::count(std::begin(KindCount), std::end(KindCount), 0), static_cast<long>(sizeof KindCount));
      for (const Nation& n : Nations) EXPECT_EQ(n.NUnits + n.NFarms, 0);
      EXPECT_EQ(SelCount[0], 0);
      EXPECT_TRUE(SelUnits[0].empty());
      EXPECT_EQ(SelSets[3].Count, 0);
      EXPECT_TRUE(SelSets[3].Units.empty());
      EXPECT_EQ(FormGroup.NMembers, 0);
      EXPECT_EQ(plat::AssertCount(), 0);

      // The next game's first orders take the pools' first slots, as on a
      // machine that played nothing before.
      for (int y = 1; y <= msy && MaxObj == 0; y++)
        for (int x = 1; x <= msx / 2 && MaxObj == 0; x++)
          if (!LLock[y * kMapSide + x]) CreateUnit(Nations[0], x, y, 0);
      ASSERT_EQ(MaxObj, 1);
      Unit& u = *UnitTable[0];
      MoveTo(u, msx, u.y, 16);
      EXPECT_EQ(u.LocalOrder, 0);
      EXPECT_EQ(NewPathBlock(), 0);
    }
}

// Two machines that played different games before start the next one alike.
TEST_F(MapFilesTest, DifferentHistoriesStartTheNextGameAlike) {
  MonsterType peon = unitfix::GroundType(30, 1);
  unitfix::SetNation(0, {&peon});
  unitfix::SetNation(2, {&peon});
  unitfix::FillRandom();
  auto play = [](int games, int units) {
    for (int g = 0; g < games; g++) {
      NewMap(40, 40);
      for (int i = 0; i < units; i++) {
        if (!CreateUnit(Nations[i % 2 ? 2 : 0], 3 + i, 5 + g, 0)) continue;
        Unit& u = *UnitTable[NewUnitID];
        MoveTo(u, 30, 30 - i, 16);
        u.Motion = NewPathBlock();
      }
      SelectInRect(0, 0, 0, 40 * 32, 40 * 32, nullptr, 0, false);
      StoreGroup(SelSets[1], 0);
    }
  };
  auto nextGame = [] {
    RandIndex = 0;
    GameTickNo = 0;
    NewMap(40, 40);
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(CreateUnit(Nations[0], 10 + i, 10, 0), 1);
      MoveTo(*UnitTable[NewUnitID], 20, 20 + i, 16);
    }
    return StateDigest();
  };
  play(1, 4);
  const uint64_t first = nextGame();
  play(3, 9);
  EXPECT_EQ(nextGame(), first);
}

// A map that holds no oil and no objects still ends with the wall section.
TEST_F(MapFilesTest, MapWithoutOilOrObjectsEndsWithTheWallSection) {
  MakeSmallMap();
  std::memset(ResMap, 0, sizeof ResMap);
  ASSERT_TRUE(SaveMapa("bare.kv"));
  Bytes b = harness::ReadFile(dir->File("bare.kv"));
  ASSERT_EQ(b.size(), 412u + 15 + 48 + 4 + 4 + 552);
  EXPECT_EQ(Get32(b, 475), 0u);
  EXPECT_EQ(Get32(b, 479), 0u);
  EXPECT_EQ(std::string(b.begin() + 483, b.begin() + 487), "WALL");
}

// Offsets into the 5 by 3 file of MakeSmallMap.
constexpr size_t kOilCount = 475, kFirstSpot = 479, kObjectCount = 491, kWall = 495;

// The small map with one object of nation n at (x, y) appended.
Bytes WithObject(Bytes b, uint8_t nation, uint8_t x, uint8_t y) {
  Set32(b, kObjectCount, 1);
  Bytes object{4, 0, nation, x, y};
  b.insert(b.begin() + kWall, object.begin(), object.end());
  return b;
}

// The small map with a wall section holding one set of the given cells.
Bytes WithWalls(Bytes b, int32_t slot, int32_t cells, size_t cellBytes) {
  Bytes wall;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; i++) wall.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put32(0x4C4C4157);
  put32(1024);
  put32(1);
  put32(static_cast<uint32_t>(slot));
  put32(static_cast<uint32_t>(cells));
  wall.insert(wall.end(), 6, 0);
  wall.insert(wall.end(), cellBytes, 0x11);
  Bytes grids{1, 0, 0xFF, 0xFF, 0x23, 0x01, 0, 0, 0, 0, 0xFF, 0xFF};
  wall.insert(wall.end(), grids.begin(), grids.end());
  b.resize(kWall);
  b.insert(b.end(), wall.begin(), wall.end());
  return b;
}

TEST_F(MapFilesTest, MalformedMapaIsRefusedAndLeavesThePreviousMap) {
  MakeSmallMap();
  ASSERT_TRUE(SaveMapa("small.kv"));
  const Bytes good = harness::ReadFile(dir->File("small.kv"));

  // Only a damaged structure refuses the file; a record that cannot be used
  // is skipped, and a damaged wall section loses the walls alone.
  enum Outcome { Refused, Taken, WallsDropped };
  struct Case {
    const char* name;
    std::function<Bytes(Bytes)> make;
    Outcome outcome;
  };
  const Case cases[] = {
      {"width 300", [](Bytes b) { Set32(b, 148, 300); return b; }, Refused},
      {"height 0", [](Bytes b) { Set32(b, 152, 0); return b; }, Refused},
      {"negative width", [](Bytes b) { Set32(b, 148, 0xFFFFFFFB); return b; }, Refused},
      {"negative oil count", [](Bytes b) { Set32(b, kOilCount, 0xFFFFFFFF); return b; }, Refused},
      {"oil count past the end", [](Bytes b) { Set32(b, kOilCount, 0x7FFFFFFF); return b; }, Refused},
      {"oil byte 200", [](Bytes b) { b[kFirstSpot] = 200; return b; }, Taken},
      {"oil row byte 128", [](Bytes b) { b[kFirstSpot + 5] = 128; return b; }, Taken},
      {"negative object count", [](Bytes b) { Set32(b, kObjectCount, 0xFFFFFFF0); return b; }, Refused},
      {"object count past the end", [](Bytes b) { Set32(b, kObjectCount, 200); return b; }, Refused},
      {"object of nation 9", [](Bytes b) { return WithObject(b, 9, 2, 2); }, Taken},
      {"object in column 0", [](Bytes b) { return WithObject(b, 1, 0, 2); }, Taken},
      {"object below the map", [](Bytes b) { return WithObject(b, 1, 2, 4); }, Taken},
      {"object of nation 7 on the last cell", [](Bytes b) { return WithObject(b, 7, 5, 3); }, Taken},
      {"cut after the tiles", [](Bytes b) { b.resize(412 + 15); return b; }, Refused},
      {"cut in the header", [](Bytes b) { b.resize(150); return b; }, Refused},
      {"cut a byte short of the header's end", [](Bytes b) { b.resize(411); return b; }, Refused},
      {"cut at the header's end", [](Bytes b) { b.resize(412); return b; }, Refused},
      {"cut inside the relief", [](Bytes b) { b.resize(440); return b; }, Refused},
      {"cut inside the objects", [](Bytes b) { b = WithObject(b, 1, 2, 2); b.resize(kWall + 3); return b; }, Refused},
      {"no wall section", [](Bytes b) { b.resize(kWall); return b; }, WallsDropped},
      {"wrong wall tag", [](Bytes b) { b[kWall] = 'X'; return b; }, WallsDropped},
      {"wall maps cut", [](Bytes b) { b.resize(kWall + 16); return b; }, WallsDropped},
      {"wall tail missing", [](Bytes b) { b.resize(kWall + 20); return b; }, Taken},
      {"wall cells off the map", [](Bytes b) { return WithWalls(b, 3, 2, 34); }, WallsDropped},
      {"wall cells past the end", [](Bytes b) { return WithWalls(b, 3, 1000, 34); }, WallsDropped},
      {"wall slot past the table", [](Bytes b) { return WithWalls(b, 1024, 2, 34); }, WallsDropped},
      {"wrong magic", [](Bytes b) { b[0] = 'X'; return b; }, Refused},
  };

  // The previous map: another size, other tiles.
  msx = 7;
  msy = 6;
  std::memset(TileMap, 4, sizeof TileMap);
  std::memset(ResMap, 0, sizeof ResMap);
  ResMap[9] = 123;
  ASSERT_TRUE(SaveMapa("previous.kv"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(LoadMapaTerrain("previous.kv"));
    MapState before;
    harness::WriteFile(dir->File("bad.kv"), c.make(good));
    plat::ClearMessageBoxLog();
    EXPECT_EQ(LoadMapaTerrain("bad.kv"), c.outcome != Refused);
    if (c.outcome != Refused) {
      EXPECT_TRUE(plat::MessageBoxLog().empty());
      EXPECT_EQ(msx, 5);
      EXPECT_EQ(Tile(5, 3), 0x53);
      EXPECT_TRUE(LoadMapaObjects("bad.kv"));
      if (c.outcome == WallsDropped)
        EXPECT_EQ(LastBox(), "Loading failed... / Save file is corrupted.");
      else
        EXPECT_TRUE(plat::MessageBoxLog().empty());
    } else {
      EXPECT_EQ(LastBox(), "Loading failed... / Incorrect map file format.");
      EXPECT_TRUE(MapState() == before);
      EXPECT_FALSE(LoadMapaObjects("bad.kv"));
      EXPECT_TRUE(MapState() == before);
    }
  }
}

// Objects of no nation or off the map and oil spots off the oil grid are
// skipped; the others are still placed.
TEST_F(MapFilesTest, RecordsThatCannotBeUsedAreSkipped) {
  MakeSmallMap();
  ASSERT_TRUE(SaveMapa("small.kv"));
  Bytes b = harness::ReadFile(dir->File("small.kv"));
  b[kFirstSpot] = 200;  // the first spot (gx 1, gy 0) off the grid
  Set32(b, kObjectCount, 4);
  Bytes objects{0, 0, 9, 2, 2,  0, 0, 1, 0, 2,  0, 0, 1, 3, 1,  0, 0, 1, 6, 1};
  b.insert(b.begin() + kWall, objects.begin(), objects.end());
  harness::WriteFile(dir->File("skip.kv"), b);
  MonsterType peon = unitfix::GroundType(30, 1);
  unitfix::SetNation(1, {&peon});
  ASSERT_TRUE(LoadMapaTerrain("skip.kv"));
  EXPECT_EQ(ResMap[0 * 128 + 1], 0);
  EXPECT_EQ(ResMap[1 * 128 + 3], 500);
  EXPECT_EQ(ResMap[2 * 128 + 1], 60000);
  ASSERT_TRUE(LoadMapaObjects("skip.kv"));
  EXPECT_TRUE(plat::MessageBoxLog().empty());
  ASSERT_EQ(MaxObj, 1);
  EXPECT_EQ(UnitTable[0]->NNum, 1);
  EXPECT_EQ(UnitTable[0]->x, 3);
  EXPECT_EQ(UnitTable[0]->y, 1);
}

// A read gives the file's bytes, up to the limit, whatever the buffer held
// before: longer, shorter or empty; a file that cannot be opened leaves it
// empty.
TEST_F(MapFilesTest, AWholeFileReadGivesTheFileWhateverTheBufferHeld) {
  Bytes file(300);
  for (size_t i = 0; i < file.size(); i++) file[i] = static_cast<uint8_t>(i * 7 + 1);
  harness::WriteFile(dir->File("f.bin"), file);
  struct Case {
    const char* what;
    size_t held;
    uint32_t limit;
    size_t want;
  };
  const Case cases[] = {
      {"an empty buffer", 0, 1000, 300},      {"a longer buffer", 5000, 1000, 300},
      {"a shorter buffer", 17, 1000, 300},    {"a buffer as long", 300, 1000, 300},
      {"a limit below the file", 5000, 120, 120}, {"a limit below, short buffer", 3, 120, 120},
  };
  for (const Case& c : cases) {
    Bytes out(c.held, 0xAA);
    ASSERT_TRUE(ReadWholeFile("f.bin", out, c.limit)) << c.what;
    EXPECT_EQ(out, Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(c.want))) << c.what;
  }
  Bytes out(64, 0xAA);
  EXPECT_FALSE(ReadWholeFile("missing.bin", out, 1000));
  EXPECT_TRUE(out.empty());
}

// A MAPA file of a w by h map of one tile, with `spots` oil spots and the
// given object records, without a wall section.
Bytes Mapa(int w, int h, uint8_t tile, int spots, const Bytes& records) {
  Bytes b(412, 0);
  Set32(b, 0, mapa::kMagic);
  Set32(b, 148, static_cast<uint32_t>(w));
  Set32(b, 152, static_cast<uint32_t>(h));
  b.insert(b.end(), static_cast<size_t>(w) * h, tile);
  b.insert(b.end(), 2 * static_cast<size_t>(w + 1) * (h + 1), 0);
  b.resize(b.size() + 4);
  Set32(b, b.size() - 4, static_cast<uint32_t>(spots));
  for (int s = 0; s < spots; s++) b.insert(b.end(), {static_cast<uint8_t>(s), 1, 9, 0});
  b.resize(b.size() + 4);
  Set32(b, b.size() - 4, static_cast<uint32_t>(records.size() / 5));
  b.insert(b.end(), records.begin(), records.end());
  return b;
}

// The objects a parse kept, as (type, nation, x, y).
std::vector<std::array<int, 4>> Kept(const MapaFile& f) {
  std::vector<std::array<int, 4>> out;
  for (const MapaObject& o : f.objects) out.push_back({o.type, o.nation, o.x, o.y});
  return out;
}

// Records that come again byte for byte, on a map of the same size or of
// another, after a parse of other records or straight after their own:
// the objects kept are those a fresh read judges on the map's size.
TEST_F(MapFilesTest, ObjectRecordsReadAgainKeepWhatTheMapsSizeAllows) {
  const Bytes records{4, 0, 1, 2, 2,  4, 0, 9, 2, 2,  5, 1, 7, 5, 3,  6, 0, 1, 6, 1,  7, 0, 2, 1, 4,  4, 0, 1, 2, 2};
  const Bytes other{4, 0, 1, 1, 1};
  using K = std::vector<std::array<int, 4>>;
  const K onFiveByThree{{4, 1, 2, 2}, {261, 7, 5, 3}, {4, 1, 2, 2}};
  struct Case {
    const char* name;
    int w, h;
    uint8_t tile;
    int spots;
    K kept;
  } cases[] = {
      {"same size, other tiles", 5, 3, 0x22, 0, onFiveByThree},
      {"same size, records further on", 5, 3, 0x11, 3, onFiveByThree},
      {"wider and taller", 6, 4, 0x11, 0, {{4, 1, 2, 2}, {261, 7, 5, 3}, {6, 1, 6, 1}, {7, 2, 1, 4}, {4, 1, 2, 2}}},
      {"narrower", 4, 3, 0x11, 0, {{4, 1, 2, 2}, {4, 1, 2, 2}}},
      {"no records", 5, 3, 0x11, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes mine = c.kept.empty() ? Bytes{} : records;
    MapaFile first, again, fresh, between;
    ASSERT_TRUE(ParseMapa(Mapa(5, 3, 0x11, 0, records), first));
    EXPECT_EQ(Kept(first), onFiveByThree);
    ASSERT_TRUE(ParseMapa(Mapa(c.w, c.h, c.tile, c.spots, mine), again));
    ASSERT_TRUE(ParseMapa(Mapa(5, 3, 0x11, 0, other), between));
    EXPECT_EQ(Kept(between), (K{{4, 1, 1, 1}}));
    ASSERT_TRUE(ParseMapa(Mapa(c.w, c.h, c.tile, c.spots, mine), fresh));
    EXPECT_EQ(Kept(again), c.kept);
    EXPECT_EQ(Kept(fresh), c.kept);
    EXPECT_EQ(again.wallAt, fresh.wallAt);
  }
}

// A long object section read after another on a map of the same size, which
// shares some of its records: what it keeps is what a read of it alone, after
// a map of another size, keeps.
TEST_F(MapFilesTest, LongObjectSectionsReadAfterOthersKeepTheirOwnRecords) {
  std::mt19937 rng(11);
  // Records of which about half fit a 9 by 7 map.
  Bytes base;
  for (int n = 0; n < 1100; n++) {
    const uint8_t rec[5] = {static_cast<uint8_t>(rng() % 40), 0, static_cast<uint8_t>(rng() % 10),
                            static_cast<uint8_t>(rng() % 11), static_cast<uint8_t>(rng() % 9)};
    base.insert(base.end(), rec, rec + 5);
  }
  auto cut = [&](size_t records) { return Bytes(base.begin(), base.begin() + 5 * static_cast<std::ptrdiff_t>(records)); };
  auto changed = [&](size_t byte, uint8_t v) {
    Bytes b = base;
    b[byte] = v;
    return b;
  };
  Bytes shifted = base;
  shifted.insert(shifted.begin() + 700, 3);
  shifted.pop_back();
  struct Case {
    const char* name;
    Bytes before, after;
  } cases[] = {
      {"one record changed in the middle", base, changed(5 * 600 + 3, 1)},
      {"a record that fitted no longer fits", base, changed(5 * 2 + 2, 9)},
      {"the last record changed", base, changed(5 * 1099 + 4, 2)},
      {"fewer records, the last run cut short", base, cut(300)},
      {"fewer records, ending on a run", base, cut(512)},
      {"more records than before", cut(300), base},
      {"a run grown from short to whole", cut(200), cut(256)},
      {"the records after a byte moved along", base, shifted},
      {"the same records", base, base},
      {"none after many", base, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapaFile before, after, reset, alone;
    ASSERT_TRUE(ParseMapa(Mapa(9, 7, 0x11, 0, c.before), before));
    ASSERT_TRUE(ParseMapa(Mapa(9, 7, 0x22, 2, c.after), after));
    ASSERT_TRUE(ParseMapa(Mapa(4, 4, 0x11, 0, c.after), reset));
    ASSERT_TRUE(ParseMapa(Mapa(9, 7, 0x11, 0, c.after), alone));
    EXPECT_EQ(Kept(after), Kept(alone));
    EXPECT_EQ(after.wallAt, Mapa(9, 7, 0x22, 2, c.after).size());
  }
}

TEST_F(MapFilesTest, ObjectsOfAMapOfAnotherSizeAreNotRead) {
  MakeSmallMap();
  ASSERT_TRUE(SaveMapa("small.kv"));
  msx = msy = 8;
  ASSERT_TRUE(SaveMapa("other.kv"));
  ASSERT_TRUE(LoadMapaTerrain("other.kv"));
  FogMap[100] = 5;
  EXPECT_FALSE(LoadMapaObjects("small.kv"));
  EXPECT_EQ(LastBox(), "Loading failed... / Incorrect map file format.");
  EXPECT_EQ(FogMap[100], 5);
}

TEST_F(MapFilesTest, MissingMapaIsReported) {
  msx = msy = 8;
  EXPECT_FALSE(LoadMapaTerrain("nothere.kv"));
  EXPECT_FALSE(LoadMapaObjects("nothere.kv"));
  ASSERT_EQ(plat::MessageBoxLog().size(), 2u);
  EXPECT_EQ(LastBox(), "Loading failed... / Can't load map file.");
  EXPECT_EQ(msx, 8);
}

TEST_F(MapFilesTest, FailedSaveIsReported) {
  MakeSmallMap();
  std::filesystem::create_directory(dir->File("folder.kv"));
  const std::string refused = "Saving failed... / Can't save map file: a map's name holds no \"/\", \"\\\" or \"..\".";
  const std::pair<const char*, std::string> cases[] = {
      // A map's name is a bare file name of the game's directory.
      {"no such dir/x.kv", refused},
      {"../x.kv", refused},
      {"..\\x.kv", refused},
      {"/dev/full", refused},
      {"", refused},
      // One that cannot be written.
      {"folder.kv", "Saving failed... / Can't save map file."},
  };
  // A run of an older build may have left one there.
  std::filesystem::remove(dir->path() + "/../x.kv");
  for (const auto& [name, box] : cases) {
    SCOPED_TRACE(name);
    plat::ClearMessageBoxLog();
    EXPECT_FALSE(SaveMapa(name));
    EXPECT_EQ(LastBox(), box);
  }
  EXPECT_FALSE(std::filesystem::exists(dir->path() + "/../x.kv"));
  EXPECT_TRUE(std::filesystem::is_directory(dir->File("folder.kv")));
}

Bytes Mpf(uint32_t magic, int32_t w, int32_t h, uint8_t tile) {
  Bytes b(20, 0);
  Set32(b, 0, magic);
  Set32(b, 4, static_cast<uint32_t>(w));
  Set32(b, 8, static_cast<uint32_t>(h));
  if (w > 0 && h > 0 && w * h < 100000) b.resize(20 + static_cast<size_t>(w) * h, tile);
  return b;
}

TEST_F(MapFilesTest, MpfProblemsShowTheirTexts) {
  struct Case {
    const char* name;
    Bytes file;  // empty: no file
    const char* box;
    bool taken;
  };
  Bytes cut = Mpf(0x1B46504D, 10, 12, 3);
  cut.resize(20 + 100);
  const Case cases[] = {
      {"missing", {}, "Can't load map file.", false},
      {"wrong magic", Mpf(0x12345678, 10, 12, 3), "Incorrect map file format.", true},
      {"width 300", Mpf(0x1B46504D, 300, 12, 3), "Incorrect map file format.", false},
      {"tiles cut", cut, "Incorrect map file format.", false},
      {"header cut", Bytes(cut.begin(), cut.begin() + 10), "Incorrect map file format.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir->File("start.mpf"));
    if (!c.file.empty()) harness::WriteFile(dir->File("start.mpf"), c.file);
    msx = 4;
    msy = 5;
    std::memset(TileMap, 1, sizeof TileMap);
    plat::ClearMessageBoxLog();
    EXPECT_EQ(LoadMPF("start.mpf"), c.taken);
    ASSERT_EQ(plat::MessageBoxLog().size(), 1u);
    EXPECT_EQ(LastBox(), std::string("Loading failed... / ") + c.box);
    EXPECT_EQ(msx, c.taken ? 10 : 4);
    EXPECT_EQ(msy, c.taken ? 12 : 5);
    EXPECT_EQ(Tile(3, 3), c.taken ? 3 : 1);
    // Either way the layers are those of a map: the ring is in place.
    EXPECT_EQ(LLock[0 * 256 + msx + 1], 2);
  }
}

TEST_F(MapFilesTest, StartMapResetsTheView) {
  ModeWidth = 1024;
  ModeHeight = 768;
  mapx = mapy = 40;
  ASSERT_TRUE(LoadMPF("map13h.mpf"));
  EXPECT_EQ(ScreenWidth, 1024);
  EXPECT_EQ(RSCRSizeX, 1024);
  EXPECT_EQ(smaplx, 22);
  EXPECT_EQ(smaply, 22);
  EXPECT_EQ(smapx, 1024 - 32 * 22 - 32);
  EXPECT_EQ(smapy, (768 - 32 * 22) / 2);
  EXPECT_EQ(mapx, 1);
  EXPECT_EQ(minix, 32);
  EXPECT_EQ(MiniMapValid, 0);
  ModeWidth = 800;
  ModeHeight = 600;
  ASSERT_TRUE(LoadMPF("map13h.mpf"));
  EXPECT_EQ(smaplx, 17);
  EXPECT_EQ(smapy, (600 - 32 * 17) / 2);
}

// The simulation alone, nothing connected: the start map and the relief
// brush leave the screen's size and the shaded tiles to the presentation.
TEST_F(MapFilesTest, WithNothingConnectedTheMapReadersLeaveTheScreenAndTheTileCacheAlone) {
  AllocLitTileCache();
  Notify = Notices{};
  ModeWidth = 1024;
  ModeHeight = 768;
  ScreenWidth = RSCRSizeX = 800;
  ScreenHeight = 600;
  const bool read = LoadMPF("map13h.mpf");
  std::fill(std::begin(LitSlotOf), std::end(LitSlotOf), 7);
  RaiseHill(10, 10, 100, 2);
  const bool flat = std::all_of(HeightMap, HeightMap + 257 * kMapSide, [](int16_t h) { return h == 0; });
  const bool untouched = std::all_of(std::begin(LitSlotOf), std::end(LitSlotOf), [](uint16_t s) { return s == 7; });
  calls::ConnectPresentation();
  ClearLitTileCache();
  ASSERT_TRUE(read);
  EXPECT_EQ(std::pair(ScreenWidth, ScreenHeight), std::pair(800, 600));
  EXPECT_EQ(RSCRSizeX, 800);
  EXPECT_EQ(smaplx, 22);
  EXPECT_EQ(smapx, 1024 - 32 * 22 - 32);
  EXPECT_EQ(smapy, (768 - 32 * 22) / 2);
  EXPECT_FALSE(flat) << "the brush raised the relief";
  EXPECT_TRUE(untouched);
}

TEST_F(MapFilesTest, NewMapTakesItsSizeAndGivesPlainGround) {
  ASSERT_TRUE(LoadRandomTable());
  LoadTilePics();
  msx = msy = 30;
  std::memset(HeightMap, 3, sizeof HeightMap);
  ResMap[77] = 5;
  uint16_t draws = RandIndex;
  NewMap(40, 20);
  EXPECT_EQ(msx, 40);
  EXPECT_EQ(msy, 20);
  // One draw for every cell of the map.
  EXPECT_EQ(RandIndex - draws, 40 * 20);
  for (int x = 1; x <= 40; x++)
    for (int y = 1; y <= 20; y++) EXPECT_LT(Tile(x, y), 4) << x << "," << y;  // the grass tiles
  bool varied = false;
  for (int x = 1; x <= 40; x++) varied = varied || Tile(x, 1) != Tile(1, 1);
  EXPECT_TRUE(varied);
  for (int y = 0; y <= 20; y++)
    for (int x = 0; x <= 40; x++) {
      EXPECT_EQ(Height(x, y), 0);
      EXPECT_EQ(CornerMap[y * 256 + x], 0);
    }
  EXPECT_EQ(ResMap[77], 0);
  NewMap(300, 10);  // refused: the size stays
  EXPECT_EQ(msx, 40);
  EXPECT_TRUE(plat::MessageBoxLog().empty());
}

TEST_F(MapFilesTest, MiniMapTakesTheLastCellOfEachBlock) {
  for (int t = 0; t < 256; t++) TilePics[t][33] = static_cast<uint8_t>(255 - t);
  msx = 5;
  msy = 3;
  for (int x = 1; x <= 5; x++)
    for (int y = 1; y <= 3; y++) Tile(x, y) = static_cast<uint8_t>(x * 16 + y);
  std::memset(MiniMap, 0, sizeof MiniMap);
  BuildMiniMap();
  EXPECT_EQ(MiniMapValid, 1);
  EXPECT_EQ(MiniMap[0], 255 - 0x22);        // block of (1,1)..(2,2): cell (2, 2)
  EXPECT_EQ(MiniMap[2], 255 - 0x52);        // odd width: column 5 alone
  EXPECT_EQ(MiniMap[256 + 1], 255 - 0x43);  // odd height: row 3 alone
  EXPECT_EQ(MiniMap[3], 0);
}

TEST_F(MapFilesTest, PicturesLoadWithinTheirRoom) {
  LoadTilePics();
  EXPECT_TRUE(plat::MessageBoxLog().empty());
  Bytes file = harness::ReadFile(dir->File("new_dark.bpx"));
  ASSERT_EQ(file.size(), 256u * 1024);
  EXPECT_EQ(std::memcmp(TilePics, file.data(), file.size()), 0);
  for (int t : {0, 37, 255})
    for (int r = 0; r < 16; r++)
      for (int c = 0; c < 16; c++) ASSERT_EQ(HalfTilePics[t][r * 16 + c], TilePics[t][2 * r * 32 + 2 * c]);

  // A larger file than the room: only the room is taken.
  Bytes big(2 * sizeof BackgroundPic, 7);
  harness::WriteFile(dir->File("fon.000"), big);
  ModeWidth = 800;
  LoadBackground();
  EXPECT_EQ(BackgroundPic[sizeof BackgroundPic - 1], 7);
  std::filesystem::remove(dir->File("fon1024p.raw"));
  std::filesystem::remove(dir->File("new_dark.bpx"));
  ModeWidth = 1024;
  LoadBackground();
  EXPECT_EQ(LastBox(), "Loading failed... / Can't load fon1024p.raw");
  LoadTilePics();
  EXPECT_EQ(LastBox(), "Loading failed... / Can't load tiles.");
}

// The kit's maps load without a message, with what a game needs of them.
TEST_F(MapFilesTest, KitMapsLoadWithStartCellsOnFreeGround) {
  ASSERT_TRUE(LoadRandomTable());
  LoadTilePics();
  ModeWidth = 1024;
  LoadBackground();
  ModeWidth = 800;
  LoadBackground();
  EXPECT_TRUE(LoadMPF("map13h.mpf"));
  std::vector<std::string> maps = plat::ListFiles("*.kv");
  ASSERT_GE(maps.size(), 3u);
  std::vector<int> sizes;
  bool waterMap = false;
  for (const std::string& name : maps) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(LoadMapaTerrain(name.c_str()));
    ASSERT_TRUE(LoadMapaObjects(name.c_str()));
    sizes.push_back(msx * 1000 + msy);
    for (int n = 0; n < 8; n++) {
      int sx = StartPos[n].x, sy = StartPos[n].y;
      ASSERT_TRUE(sx >= 1 && sx <= msx && sy >= 1 && sy <= msy);
      // The first unit's cell and the city's are free ground.
      EXPECT_EQ(LLock[sy * 256 + sx], 0);
      EXPECT_EQ(LLock[(sy + 4) * 256 + sx + 4], 0);
      for (int m = 0; m < n; m++) EXPECT_FALSE(StartPos[m].x == sx && StartPos[m].y == sy);
      EXPECT_GT(StartRes[n][1], 0);
    }
    int coast = 0, oil = 0;
    for (int x = 1; x <= msx; x++)
      for (int y = 1; y <= msy; y++) coast += Tile(x, y) >= 29 && Tile(x, y) <= 50;
    for (int gy = 0; gy < 128; gy++)
      for (int gx = 0; gx < 128; gx++)
        if (ResMap[gy * 128 + gx]) {
          oil++;
          EXPECT_EQ(WLock[(2 * gy) * 256 + 2 * gx], 0) << "oil spot off open water";
        }
    if (msx == 128 && coast > 0 && oil > 0) waterMap = true;
    // Every cell shows a pattern of the transition lists: retiling the
    // whole map keeps its corners.
    std::vector<uint8_t> corners(CornerMap, CornerMap + sizeof CornerMap);
    RetileArea(0, 0, 256);
    CornersFromTiles();
    EXPECT_TRUE(std::equal(corners.begin(), corners.end(), CornerMap));
  }
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), 96096), sizes.end());
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), 128128), sizes.end());
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), 254254), sizes.end());
  EXPECT_TRUE(waterMap);
  EXPECT_TRUE(plat::MessageBoxLog().empty());
}

}  // namespace
