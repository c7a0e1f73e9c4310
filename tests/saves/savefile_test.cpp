// The save file: a game saved, loaded and saved again gives the same bytes;
// a load restores what the state digest covers, the same in two fresh
// processes and after another game; the states of play the game reaches
// load and play on as unsaved; a damaged file is refused whole and the game
// goes on as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ai/city.h"
#include "airsea/flyers.h"
#include "airsea/missiles.h"
#include "airsea/ships.h"
#include "airsea/shots.h"
#include "airsea/spells.h"
#include "airsea/weapons.h"
#include "commands/cmdbuf.h"
#include "commands/executor.h"
#include "commands/selection.h"
#include "commands/session.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "descriptions/nation_reads.h"
#include "descriptions/weapon_file.h"
#include "engine/digest.h"
#include "engine/random.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "map/regions.h"
#include "map/terrain_paint.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "saves/loadsave.h"
#include "tests/harness/harness.h"
#include "tests/harness/play_fixture.h"
#include "tools/datakit/types.h"
#include "units/antibug.h"
#include "units/building.h"
#include "units/create.h"
#include "units/move_orders.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/orders.h"
#include "units/rally.h"
#include "units/seawork.h"
#include "units/unit.h"
#include "units/walls.h"

namespace {

namespace kit = datakit::types;
using Bytes = std::vector<uint8_t>;

size_t Find(const Bytes& b, const std::string& text, size_t from = 0) {
  auto it = std::search(b.begin() + static_cast<std::ptrdiff_t>(from), b.end(), text.begin(), text.end());
  return it == b.end() ? std::string::npos : static_cast<size_t>(it - b.begin());
}
// Where a 16-byte key field holds exactly this text.
size_t FindKey(const Bytes& b, const std::string& text, size_t from = 0) {
  return Find(b, text + std::string(16 - std::min<size_t>(16, text.size()), '\0'), from);
}
void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; k++) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
}
uint16_t Get16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

class SaveFile : public play::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    StartGame("coast128.kv");
  }

  // A free square of land or water that no unit of the scenario took yet
  // (passengers and the dead leave their cells free in the layers).
  bool Free(bool water, int x, int y, int side) {
    for (int j = 0; j < side; j++)
      for (int i = 0; i < side; i++) {
        const int c = (y + j) * kMapSide + x + i;
        const bool locked = water ? WLock[c] || WMap[c] : LLock[c] || LMap[c];
        if (x + i > msx || y + j > msy || locked || UnitMap[c] != kNoUnit || taken[c]) return false;
      }
    return true;
  }
  void FindCell(bool water, int side, int& x, int& y) {
    for (y = 4; y < msy - 4; y += 2)
      for (x = 4; x < msx - 4; x += 2)
        if (Free(water, x, y, side)) {
          for (int j = 0; j < side; j++)
            for (int i = 0; i < side; i++) taken[(y + j) * kMapSide + x + i] = 1;
          return;
        }
    FAIL() << "no free cell";
  }
  std::vector<uint8_t> taken = std::vector<uint8_t>(kMapCells);

  // A unit by creation; its OID.
  uint16_t Create(int nation, int type, int side = 1) {
    int x = 0, y = 0;
    FindCell(false, side + 1, x, y);
    EXPECT_EQ(CreateUnit(Nations[nation], x, y, type), 1) << type;
    return NewUnitID;
  }

  // A ship set up by hand, as its creator would leave it (the ship creator
  // is not built yet).
  static Unit& Hand(int nation, int type, int x, int y) {
    const int slot = LowestFreeSlot();
    Unit& u = OpenSlot(slot);
    const MonsterType& t = *Nations[nation].Mon[type];
    InitUnit(u, t);
    u.OID = static_cast<uint16_t>(slot);
    u.Owner = u.NNum = static_cast<uint8_t>(nation);
    u.NIndex = u.TypeRec = static_cast<uint16_t>(type);
    u.NMask = Nations[nation].NatMask;
    u.UnitKind = t.Kind;
    u.SizeX = t.SizeX;
    u.SizeY = t.SizeY;
    u.x = static_cast<uint8_t>(x);
    u.y = static_cast<uint8_t>(y);
    u.Life = u.MaxLife = t.Life;
    u.Ready = true;
    u.WeaponRec = t.MainWeapon;
    u.EnemyID = u.WorkTarget = kNoUnit;
    Nations[nation].NUnits++;
    return u;
  }
  Unit& Ship(int nation, int type) {
    int x = 0, y = 0;
    const int side = std::max<int>(2, Nations[nation].Mon[type]->SizeX);
    FindCell(true, side, x, y);
    Unit& u = Hand(nation, type, x, y);
    u.IsShip = true;
    u.Layer = 1;
    if (u.capBuilding)
      LockGround(u);
    else {
      UnitMap[y * kMapSide + x] = u.OID;
      WLock[y * kMapSide + x] = 1;
    }
    return u;
  }
  // Every kind of thing a save holds.
  void BuildScenario() {
    footman = Create(0, kit::kFootman);
    Unit& f = *UnitTable[footman];
    MoveTo(f, f.x + 6, f.y + 3, PrioPlayer);
    f.Selected = true;
    f.GroupLink = 0;
    farm = Create(0, kit::kFarm, Nations[0].Mon[kit::kFarm]->SizeX);
    ship = Ship(0, kit::kDestroyer).OID;
    seaBuilding = Ship(0, kit::kOilPlatform).OID;
    Unit& boat = Ship(0, kit::kTransport);
    transport = boat.OID;
    for (int k = 0; k < 2; k++) {
      Unit& p = *UnitTable[Create(0, kit::kFootman)];
      // Aboard: off the map.
      const int c = p.y * kMapSide + p.x;
      UnitMap[c] = kNoUnit;
      LLock[c] = 0;
      DecCellLocks(p.x, p.y);
      p.Aboard = true;
      boat.Cargo[boat.NCargo++] = p.OID;
    }
    int x = 0, y = 0;
    FindCell(false, 1, x, y);
    ASSERT_TRUE(CreateFlyObject(Nations[1], x, y, kit::kFlyer));
    flyer = NewUnitID;
    FlyMoveTo(*UnitTable[flyer], x + 9, y + 4, PrioPlayer);
    for (int t = 0; t < 5; t++) ProcessFlyObject(UnitTable[flyer]);
    Unit& lifted = *UnitTable[Create(1, kit::kFootman)];
    LiftObject(lifted, flyer);
    ASSERT_EQ(lifted.Layer, 2);
    dying = Create(1, kit::kArcher);
    Die(*UnitTable[dying]);

    // A wall (of the cells that are wall ground).
    FindCell(false, 4, x, y);
    const uint8_t cells[] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + 1),
                             static_cast<uint8_t>(y), static_cast<uint8_t>(x + 2), static_cast<uint8_t>(y)};
    wall = CreateWallSet(0, 0, 3, cells);
    ASSERT_GE(wall, 0);

    // A shot, a tracked missile, a spell.
    const Unit& s = *UnitTable[ship];
    ShootCell(0, s.x * 128 + 64, s.y * 128 + 64, 12, s.NMask, ship, s.x + 5, s.y + 2);
    ASSERT_GE(LastShot, 0);
    missile = LastShot;
    TrackShot(missile);
    CastNuclearBlast(f.x + 2, f.y + 2, 0, 3, 9);

    // The selection and a stored group.
    SelUnits[0] = {footman, farm};
    SelSerials[0] = {f.Serial, UnitTable[farm]->Serial};
    SelCount[0] = 2;
    StoreGroup(SelSets[0], 0);

    // A changed type value, an upgrade under way, stocks.
    Nations[0].Mon[kit::kFootman]->Life = 999;
    if (Nations[0].UpgradeCount > 0) Nations[0].UpgradeList[0]->Progress = 17;
    ResStock[0][1] = 4321;
    ResBonus[2][3] = 7;
    Nations[5].TaxStock = 55;
    // A computer nation with a squad.
    City& city = Cities[5];
    city.FlagsA |= 2;
    city.Enemies[3] = footman;
    warrior = Create(5, kit::kKnight);
    Crowd& squad = city.Squads[2];
    squad.Nation = 5;
    squad.Members = {warrior, 0xFFFF};
    squad.MemberCount = 2;
    squad.LastMoveX = 3;
    squad.GoalY = -4;
    squad.Mode = 1;
    squad.Enemies[0] = footman;
    squad.Flags = 1;
    for (int i = 0; i < 5; i++) GetRandom();
  }

  Bytes Save() {
    Bytes b;
    EXPECT_TRUE(SaveBytes("Саня 1", 0x1234567, b));
    return b;
  }

  uint16_t footman = 0, farm = 0, ship = 0, seaBuilding = 0, transport = 0, flyer = 0, dying = 0, warrior = 0;
  int missile = -1, wall = -1;
};

TEST_F(SaveFile, SavedLoadedAndSavedAgainTheBytesAreTheSame) {
  BuildScenario();
  const Bytes first = Save();
  plat::ClearMessageBoxLog();
  std::strcpy(SaveName, "Другая");
  ASSERT_EQ(LoadSaveBytes(first), SaveSection::None);
  EXPECT_TRUE(plat::MessageBoxLog().empty());
  EXPECT_STREQ(SaveName, "Саня 1") << "the next save's default is the loaded game's name";
  EXPECT_EQ(Save(), first);

  // The target search sees the loaded units from the first tick on.
  for (const uint16_t id : {footman, warrior}) {
    const Unit& u = *UnitTable[id];
    EXPECT_NE(PresenceMap[(u.y / 4) * kPresenceSide + u.x / 4] & u.NMask, 0) << id;
  }

  // What the load put back on the map, and what it left off.
  const Unit& f = *UnitTable[footman];
  EXPECT_EQ(UnitMap[f.y * kMapSide + f.x], footman);
  EXPECT_EQ(LLock[f.y * kMapSide + f.x], 1);
  ASSERT_NE(f.LocalOrder, kNoOrder);
  EXPECT_EQ(OrderAt(f.LocalOrder).OrderType, OT_Move);
  const Unit& farmUnit = *UnitTable[farm];
  for (int j = 0; j < farmUnit.SizeX; j++)
    for (int i = 0; i < farmUnit.SizeX; i++) {
      const int c = (farmUnit.y + j) * kMapSide + farmUnit.x + i;
      EXPECT_EQ(UnitMap[c], farm);
      EXPECT_EQ(LMap[c], 1);
    }
  const Unit& sea = *UnitTable[seaBuilding];
  ASSERT_GT(sea.SizeX, 1);
  for (int j = 0; j < sea.SizeX; j++)
    for (int i = 0; i < sea.SizeX; i++) EXPECT_EQ(WLock[(sea.y + j) * kMapSide + sea.x + i], 1);
  const Unit& boat = *UnitTable[transport];
  ASSERT_EQ(boat.NCargo, 2);
  for (int k = 0; k < 2; k++) {
    const Unit& p = *UnitTable[boat.Cargo[k]];
    EXPECT_TRUE(p.Aboard);
    EXPECT_EQ(UnitMap[p.y * kMapSide + p.x], kNoUnit);
  }
  const Unit& dead = *UnitTable[dying];
  EXPECT_TRUE(dead.Dead);
  EXPECT_EQ(UnitMap[dead.y * kMapSide + dead.x], kNoUnit);
  EXPECT_EQ(CorpseMap[dead.y * kMapSide + dead.x], dying);
  const Unit& air = *UnitTable[flyer];
  EXPECT_EQ(AirMap[air.y * kMapSide + air.x], flyer);
  const FlyCell& cell = FlyGrid[((air.FineY - 256) >> 11) * kFlyGridSide + ((air.FineX - 256) >> 11)];
  EXPECT_NE(std::find(cell.Units, cell.Units + kFlyCellRoom, flyer), cell.Units + kFlyCellRoom);
  EXPECT_TRUE(ShotUsed[missile]);
  EXPECT_EQ(Shots[missile].ShooterSerial, UnitTable[ship]->Serial);
  EXPECT_EQ(NTrackedShots, 1);
  EXPECT_EQ(Nations[0].Mon[kit::kFootman]->Life, 999);
  EXPECT_EQ(ResStock[0][1], 4321);
  EXPECT_EQ(SelSets[0].Count, 2);
  EXPECT_EQ(UnitTable[footman]->GroupLink, 0);
  const Crowd& squad = Cities[5].Squads[2];
  EXPECT_EQ(squad.Members, std::vector<uint16_t>({warrior, 0xFFFF}));
  EXPECT_EQ(squad.GoalY, -4);
  EXPECT_EQ(squad.Flags, 1);
  EXPECT_EQ(UnitTable[warrior]->CrowdLink, CrowdLinkOf(5, 2));
  EXPECT_EQ(CrowdAt(UnitTable[warrior]->CrowdLink), &squad);
  EXPECT_EQ(Cities[5].Enemies[3], footman);
  const WallSet* w = WallSetAt(wall);
  ASSERT_NE(w, nullptr);
  ASSERT_GE(w->Count, 1);
  EXPECT_EQ(WallSetMap[w->Cells[0].y * kMapSide + w->Cells[0].x], wall);
}

TEST_F(SaveFile, ALoadRestoresTheSameDigestWhateverCameBefore) {
  BuildScenario();
  const Bytes file = Save();
  ASSERT_EQ(LoadSaveBytes(file), SaveSection::None);
  GameTickNo = 0;
  const uint64_t once = StateDigest();
  // Another game on the map in between: the load replaces all of it. The
  // oil spots are not saved, and the tick count starts again from 0.
  StartGame("coast128.kv");
  Create(2, kit::kKnight);
  for (int t = 0; t < 20; t++) GameTick();
  ASSERT_EQ(LoadSaveBytes(file), SaveSection::None);
  GameTickNo = 0;
  EXPECT_EQ(StateDigest(), once);
}

// The bytes of the tables, one after the other.
template <class... Tables>
Bytes TableBytes(const Tables&... tables) {
  Bytes b;
  auto add = [&b](const auto& t) {
    const auto* c = reinterpret_cast<const uint8_t*>(&t);
    b.insert(b.end(), c, c + sizeof t);
  };
  (add(tables), ...);
  return b;
}
// The lock layers and their block counts.
Bytes LockLayers() { return TableBytes(LLock, LMap, WLock, WMap, CellLocks); }

// What a load lays out from the map's tiles (the lock layers, the resource
// corners and the draws they took, the regions, the terrain corners), and
// the state digest.
Bytes LaidOutMap() {
  Bytes b = LockLayers();
  auto add = [&b](const void* p, size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
  };
  add(CornerKind, sizeof CornerKind);
  add(CornerAmount, sizeof CornerAmount);
  add(RegionMap, sizeof RegionMap);
  add(BlockRegionMap, sizeof BlockRegionMap);
  add(CornerMap, sizeof CornerMap);
  add(TileMap, sizeof TileMap);
  GameTickNo = 0;
  const uint64_t digest = StateDigest();
  add(&digest, sizeof digest);
  return b;
}

// A load from the main menu after a game on another map plays as the same
// load in a fresh program, tick for tick: the loop's first redraw moves no
// shot there either, and the ticks count from 0 again.
TEST_F(SaveFile, ALoadAfterAGameOnAnotherMapPlaysAsInAFreshProgram) {
  BuildScenario();
  const Unit& s = *UnitTable[ship];
  for (int k = 0; k < 20; k++) ShootCell(0, s.x * 128 + 64, s.y * 128 + 64, 12, s.NMask, ship, s.x + 9, s.y + k % 7);
  ASSERT_TRUE(SaveGame("save0.sav", "shots", 1));
  // The main menu's load, the game loop's first full redraw and its frames:
  // the digest of each frame; the shots stand still in the redraw.
  auto loadAndPlay = [&] {
    std::vector<uint64_t> digests;
    EXPECT_TRUE(LoadGame("save0.sav"));
    ResetForGame();
    const std::vector<Shot> before(Shots, Shots + kShotSlots);
    FirstFrame();
    for (int i = 0; i < kShotSlots; i++)
      if (ShotUsed[i]) EXPECT_EQ(Shots[i].PosX, before[i].PosX) << "shot " << i << " moved in the first redraw";
    digests.push_back(StateDigest());
    for (int t = 0; t < 60; t++) {
      PlayFrame();
      digests.push_back(StateDigest());
    }
    return digests;
  };
  // A fresh program.
  plat::Init(plat::Backend::Headless);
  RandIndex = 0;
  StartProgram();
  const std::vector<uint64_t> fresh = loadAndPlay();
  // A game on a map of another size, with no oil (the oil spots stay in
  // memory through a load, as in a fresh program's none).
  StartGame("plains96.kv");
  SeatComputerNations({0, 1});
  FirstFrame();
  for (int t = 0; t < 300; t++) PlayFrame();
  ASSERT_NE(GameTickNo, 0);
  const std::vector<uint64_t> after = loadAndPlay();
  ASSERT_EQ(after.size(), fresh.size());
  for (size_t t = 0; t < fresh.size(); t++) EXPECT_EQ(after[t], fresh[t]) << "frame " << t;
}

// A load lays out the map as it would after a load of another map, whatever
// the last load laid out: after the same file, the same tiles drawn for
// from elsewhere in the random table, a tile changed, or the program's tile
// table changed between the two.
TEST_F(SaveFile, ALoadLaysOutTheMapAsAfterAnotherMapWhateverTheLastLoadLaidOut) {
  BuildScenario();
  const Bytes file = Save();
  RandIndex = static_cast<uint16_t>(RandIndex + 1000);
  const Bytes drawnElsewhere = Save();
  // A cell whose tile locks the ground otherwise than the next cell's takes
  // that tile.
  Bytes retiled = file;
  uint8_t tableTile = 0;
  for (int x = 10; x < msx - 10 && retiled == file; x++)
    for (int y = 10; y < msy - 10; y++) {
      const uint8_t a = TileMap[(x - 1) * kMapSide + y - 1], b = TileMap[(x - 1) * kMapSide + y];
      if ((TileFlags[a] ^ TileFlags[b]) & kTileBlocksGround) {
        retiled[FindKey(file, "TMLINE: " + std::to_string(x - 1)) + 16 + y - 1] = b;
        tableTile = a;
        break;
      }
    }
  ASSERT_NE(retiled, file);
  StartGame("plains96.kv");
  const Bytes otherMap = Save();
  const uint8_t keptFlags = TileFlags[tableTile];
  const struct {
    const char* what;
    const Bytes& bytes;
    bool tableChanged;
  } cases[] = {
      {"the same file", file, false},
      {"drawn for elsewhere", drawnElsewhere, false},
      {"a tile changed", retiled, false},
      {"the tile table changed", file, true},
  };
  ASSERT_EQ(LoadSaveBytes(otherMap), SaveSection::None);
  ASSERT_EQ(LoadSaveBytes(file), SaveSection::None);
  const Bytes plain = LaidOutMap();
  for (const auto& c : cases) {
    // After the other map, or after it and the file.
    auto load = [&](bool fileFirst) {
      EXPECT_EQ(LoadSaveBytes(otherMap), SaveSection::None) << c.what;
      if (fileFirst) EXPECT_EQ(LoadSaveBytes(file), SaveSection::None) << c.what;
      if (c.tableChanged) TileFlags[tableTile] ^= kTileBlocksGround;
      EXPECT_EQ(LoadSaveBytes(c.bytes), SaveSection::None) << c.what;
      TileFlags[tableTile] = keptFlags;
      return LaidOutMap();
    };
    const Bytes afterOtherMap = load(false);
    EXPECT_TRUE(load(true) == afterOtherMap) << c.what;
    // Each change lays out another map: a load that kept the last layout
    // would be caught.
    if (&c.bytes != &file || c.tableChanged) {
      EXPECT_FALSE(afterOtherMap == plain) << c.what;
    }
  }
}

TEST_F(SaveFile, SaveGameReplacesTheFileWholeAndReportsAFailedWrite) {
  harness::WriteFile(dir->File("save0.sav"), std::string("old"));
  ASSERT_TRUE(SaveGame("save0.sav", "A", 3));
  const Bytes written = harness::ReadFile(dir->File("save0.sav"));
  Bytes expected;
  ASSERT_TRUE(SaveBytes("A", 3, expected));
  EXPECT_EQ(written, expected);
  EXPECT_FALSE(plat::FileExists("save0.sav.tmp"));
  EXPECT_TRUE(LoadGame("save0.sav"));

  // A larger game, then a smaller one: each file holds that game's bytes
  // alone, whatever the save before it held.
  Bytes last;
  for (int footmen : {12, 0}) {
    StartGame("coast128.kv");
    for (int k = 0; k < footmen; k++) Create(k % 2, kit::kFootman);
    ASSERT_TRUE(SaveGame("save0.sav", "B", 5));
    ASSERT_TRUE(SaveBytes("B", 5, last));
    EXPECT_EQ(harness::ReadFile(dir->File("save0.sav")), last) << footmen;
  }

  EXPECT_FALSE(SaveGame("no-such-dir/save1.sav", "C", 4));
  ASSERT_FALSE(plat::MessageBoxLog().empty());
  EXPECT_EQ(plat::MessageBoxLog().back().caption, "Saving failed...");
  EXPECT_EQ(harness::ReadFile(dir->File("save0.sav")), last);
}

// The fixed field kinds, byte for byte.
TEST(SaveFields, KeysAndSparseGrids) {
  Bytes b;
  WriteKey(b, " OBJECTSINFO");
  EXPECT_EQ(b, Bytes({' ', 'O', 'B', 'J', 'E', 'C', 'T', 'S', 'I', 'N', 'F', 'O', 0, 0, 0, 0}));
  b.clear();
  WriteKeyNum(b, " ANMOBJECT:", 8191);
  EXPECT_EQ(std::string(b.begin(), b.end()), " ANMOBJECT: 8191");
  b.clear();
  WriteKeyNum(b, " MONSAMOUNT :", 123);  // cut to 16
  EXPECT_EQ(std::string(b.begin(), b.end()), " MONSAMOUNT : 12");

  std::vector<uint16_t> grid(65536, 0xFFFF);
  b.clear();
  ASSERT_TRUE(WriteSparseGrid(b, 0xFFFF, grid.data(), 65536));
  EXPECT_EQ(b, Bytes({0, 0, 0xFF, 0xFF}));
  grid[258] = 7;
  grid[65535] = 0x1234;
  b.clear();
  ASSERT_TRUE(WriteSparseGrid(b, 0xFFFF, grid.data(), 65536));
  EXPECT_EQ(b, Bytes({2, 0, 0xFF, 0xFF, 2, 1, 7, 0, 0xFF, 0xFF, 0x34, 0x12}));
  std::fill(grid.begin(), grid.end(), 1);
  b.clear();
  EXPECT_FALSE(WriteSparseGrid(b, 0xFFFF, grid.data(), 65536));
  EXPECT_TRUE(b.empty());
}

// Grids whose differing cells stand at the edges of a run the writer passes
// over whole, differ from the default in one byte only, or fill a grid
// that is not a whole number of runs: the bytes read back as the grid, the
// cells in index order, and what was in the buffer before stays.
TEST(SaveFields, SparseGridsListEveryCellThatDiffers) {
  struct Case {
    const char* what;
    uint16_t def;
    int cells;
    std::vector<std::pair<int, uint16_t>> set;  // cell, value
    bool fits;
  };
  std::vector<std::pair<int, uint16_t>> run, tail;
  for (int i = 64; i < 128; i++) run.push_back({i, static_cast<uint16_t>(i)});
  for (int i = 0; i < 65535; i++) tail.push_back({i, 0});
  const Case cases[] = {
      {"none", 0xFFFF, 65536, {}, true},
      {"the ends of runs", 0xFFFF, 65536, {{0, 1}, {63, 2}, {64, 3}, {127, 4}, {65472, 5}, {65535, 6}}, true},
      {"one byte off the default", 0xFFFF, 65536, {{5, 0xFF7F}, {70, 0x7FFF}, {200, 0xFFFE}}, true},
      {"a default of 0", 0, 65536, {{1, 0xFFFF}, {64, 1}, {4095, 0x100}}, true},
      {"a whole run", 0xFFFF, 65536, run, true},
      {"past the last whole run", 0xFFFF, 100, {{63, 1}, {64, 2}, {99, 3}}, true},
      {"a grid shorter than a run", 7, 10, {{0, 1}, {9, 0}}, true},
      {"65535 cells differ", 0xFFFF, 65536, tail, true},
      {"every cell differs", 0xFFFF, 65536, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint16_t> grid(static_cast<size_t>(c.cells), c.fits ? c.def : static_cast<uint16_t>(c.def ^ 1));
    for (const auto& [at, v] : c.set) grid[at] = v;
    const Bytes before = {0xAB, 0xCD};
    Bytes b = before;
    ASSERT_EQ(WriteSparseGrid(b, c.def, grid.data(), c.cells), c.fits);
    if (!c.fits) {
      EXPECT_EQ(b, before);
      continue;
    }
    ASSERT_TRUE(std::equal(before.begin(), before.end(), b.begin()));
    const size_t count = Get16(b, 2);
    ASSERT_EQ(b.size(), 6 + 4 * count);
    EXPECT_EQ(Get16(b, 4), c.def);
    std::vector<uint16_t> back(static_cast<size_t>(c.cells), c.def);
    int last = -1;
    for (size_t e = 0; e < count; e++) {
      const int at = Get16(b, 6 + 4 * e);
      ASSERT_GT(at, last);
      ASSERT_LT(at, c.cells);
      back[static_cast<size_t>(at)] = Get16(b, 8 + 4 * e);
      EXPECT_NE(back[static_cast<size_t>(at)], c.def) << at;
      last = at;
    }
    EXPECT_EQ(back, grid);
  }
}

// The header and the start of the map section of a saved game.
TEST_F(SaveFile, HeaderAndMapSectionBytes) {
  mapx = 3;
  mapy = 5;
  const Bytes b = Save();
  const std::string name = "Саня 1";
  Bytes head = {'8', 'Q', 'J', 'H', 15, 0, 0, 0, 0x67, 0x45, 0x23, 0x01, 1, 0, static_cast<uint8_t>(name.size() + 1)};
  head.insert(head.end(), name.begin(), name.end());
  head.insert(head.end(), {0, 3, 0, 0, 0, 5, 0, 0, 0, 'M', 'P', 'F', 27});
  ASSERT_GE(b.size(), head.size());
  EXPECT_EQ(Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
  const size_t size = FindKey(b, "MAPSIZE");
  ASSERT_EQ(size, head.size());
  EXPECT_EQ(Bytes(b.begin() + static_cast<std::ptrdiff_t>(size) + 16, b.begin() + static_cast<std::ptrdiff_t>(size) + 32),
            Bytes({128, 0, 0, 0, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const size_t line = FindKey(b, "TMLINE: 1");
  ASSERT_NE(line, std::string::npos);
  EXPECT_EQ(line, size + 32 + 16 + (16 + 128));
  EXPECT_EQ(b[line + 16 + 4], TileMap[1 * 256 + 4]);
}

// A computer nation's city and squads, where the format puts them.
TEST_F(SaveFile, CityAndSquadBytes) {
  BuildScenario();
  const Bytes b = Save();
  size_t city = 0;
  for (int n = 0; n <= 5; n++) city = FindKey(b, "CITYINFO", city + 1);
  ASSERT_NE(city, std::string::npos);
  city += 16;
  const City& c = Cities[5];
  const int32_t area[8] = {c.CentreX, c.CentreY, c.StartX, c.StartY, c.AreaX0, c.AreaY0, c.AreaX1, c.AreaY1};
  for (int k = 0; k < 8; k++) EXPECT_EQ(static_cast<int32_t>(Get16(b, city + 4 * k) | Get16(b, city + 4 * k + 2) << 16), area[k]);
  EXPECT_EQ(Get16(b, city + 32), 32);  // the first constant
  EXPECT_EQ(b[city + 34], 2);           // run by the computer, no project
  const size_t emptySquad = 2 + 1 + 2 + 92 + 64;
  const size_t squad = city + 35 + 2 * emptySquad;
  EXPECT_EQ(b[squad + 2], 5);
  EXPECT_EQ(Get16(b, squad + 3), 2);
  EXPECT_EQ(Get16(b, squad + 5), warrior);
  EXPECT_EQ(Get16(b, squad + 7), 0xFFFF);
  EXPECT_EQ(Get16(b, squad + 9), 3);  // the last move's x
  EXPECT_EQ(Get16(b, squad + 9 + 4 * 18), 0xFFFC);  // the goal's y
  EXPECT_EQ(Get16(b, squad + 9 + 92), footman);  // the first enemy
  // The city's enemies after the guard.
  const size_t enemies = squad + (emptySquad + 4) + 8 * emptySquad;
  EXPECT_EQ(Get16(b, enemies + 6), footman);
  EXPECT_EQ(FindKey(b, "UPGRADEINFO", city), enemies + 64);
}

TEST_F(SaveFile, ATransportWithEighteenPassengersKeepsThemAll) {
  Unit& boat = Ship(0, kit::kTransport);
  std::vector<uint16_t> riders;
  for (int k = 0; k < kCargoRoom; k++) {
    Unit& p = *UnitTable[Create(0, kit::kFootman)];
    const int c = p.y * kMapSide + p.x;
    UnitMap[c] = kNoUnit;
    LLock[c] = 0;
    DecCellLocks(p.x, p.y);
    p.Aboard = true;
    boat.Cargo[boat.NCargo++] = p.OID;
    riders.push_back(p.OID);
  }
  const uint16_t oid = boat.OID;
  const Bytes file = Save();
  ASSERT_EQ(LoadSaveBytes(file), SaveSection::None);
  const Unit& back = *UnitTable[oid];
  ASSERT_EQ(back.NCargo, kCargoRoom);
  EXPECT_EQ(std::vector<uint16_t>(back.Cargo.begin(), back.Cargo.end()), riders);
  EXPECT_EQ(Save(), file);
}

// In network play each machine keeps its own nation; alone, the saved one
// comes back.
TEST_F(SaveFile, TheMachinesNationComesBackOnlyInSinglePlay) {
  LocalNation = 3;
  const Bytes file = Save();
  LocalNation = 1;
  NPlayers = 2;
  ASSERT_EQ(LoadSaveBytes(file), SaveSection::None);
  EXPECT_EQ(LocalNation, 1);
  NPlayers = 1;
  ASSERT_EQ(LoadSaveBytes(file), SaveSection::None);
  EXPECT_EQ(LocalNation, 3);
}

// ---- States of play a load gives back ----

// The layers a load lays out from the units where they stand.
Bytes UnitLayers() {
  Bytes b = TableBytes(UnitMap);
  const Bytes locks = LockLayers();
  b.insert(b.end(), locks.begin(), locks.end());
  return b;
}

// Where two files first differ.
size_t FirstDifference(const Bytes& a, const Bytes& b) {
  return static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}

class SavedInPlay : public SaveFile {
 protected:
  // What the game would save, and its layers, after each of `rounds` runs
  // of `frames` frames.
  struct Course {
    std::vector<Bytes> saves, layers;
  };
  Course PlayOn(int rounds, int frames) {
    Course c;
    for (int r = 0; r < rounds; r++) {
      for (int t = 0; t < frames; t++) PlayFrame();
      c.saves.push_back(Save());
      c.layers.push_back(UnitLayers());
    }
    return c;
  }
  // The game saved now loads, with the layers as they stand, and the
  // loaded game plays on as the unsaved one does.
  void LoadsAndPlaysOnAsUnsaved(int rounds, int frames = 10) {
    GameTickNo = 0;  // a load counts from 0
    const Bytes file = Save();
    const Bytes layers = UnitLayers();
    const Course unsaved = PlayOn(rounds, frames);
    plat::ClearMessageBoxLog();
    ASSERT_EQ(LoadSaveBytes(file), SaveSection::None);
    EXPECT_TRUE(plat::MessageBoxLog().empty());
    GameTickNo = 0;
    EXPECT_TRUE(UnitLayers() == layers) << "the units stand in the layers as they stood";
    const Course loaded = PlayOn(rounds, frames);
    for (int r = 0; r < rounds; r++) {
      EXPECT_TRUE(loaded.layers[r] == unsaved.layers[r]) << "frame " << frames * (r + 1);
      EXPECT_TRUE(loaded.saves[r] == unsaved.saves[r])
          << "frame " << frames * (r + 1) << ", byte " << FirstDifference(loaded.saves[r], unsaved.saves[r]);
    }
  }
  // The first oil spot of the map.
  static bool OilSpot(int& x, int& y) {
    for (int i = 0; i < 128 * 128; i++)
      if (ResMap[i]) {
        x = 2 * (i % 128), y = 2 * (i / 128);
        return true;
      }
    return false;
  }
  // The first free square of the side from (x0, y0) on, all land or all
  // water, in rows of even cells.
  static bool FreeSquare(bool water, int side, int& x, int& y, int x0 = 4, int y0 = 4) {
    for (y = y0; y + side < msy - 2; y += 2)
      for (x = x0; x + side < msx - 2; x += 2) {
        bool free = true;
        for (int j = 0; j < side && free; j++)
          for (int i = 0; i < side && free; i++) {
            const int c = (y + j) * kMapSide + x + i;
            free = UnitMap[c] == kNoUnit && (water ? WLock[c] == 0 && WMap[c] == 0 : LLock[c] == 0 && LMap[c] == 0);
          }
        if (free) return true;
      }
    return false;
  }
};

// A tanker loading oil is inside its platform, on its top-left cell but in
// no layer of the map: the save loads, and the tanker comes out, sails to
// the refinery and back as it does unsaved.
TEST_F(SavedInPlay, ATankerLoadingInsideItsPlatform) {
  Nation& n = Nations[0];
  int sx = 0, sy = 0;
  ASSERT_TRUE(OilSpot(sx, sy)) << "the coast map has oil";
  int dx = 0, dy = 0, best = 1 << 30;
  for (int y = 1; y <= msy; y++)
    for (int x = 1; x <= msx; x++) {
      const int d = std::max(std::abs(x - sx), std::abs(y - sy));
      if (d < best && CanPlace(n, kit::kRefinery, x, y)) best = d, dx = x, dy = y;
    }
  ASSERT_NE(dx, 0) << "a coast site";
  PlaceObject(0, dx, dy, kit::kRefinery);
  const int rig = CreateBuilding(n, kit::kOilPlatform, sx - 1, sy - 1);
  ASSERT_GE(rig, 0);
  Unit& platform = UnitStore[rig];
  while (platform.BuildDone < platform.BuildTotal) ConstructionStep(platform);
  int wx = 0, wy = 0;
  for (int y = sy + 4; y <= msy && !wx; y += 2)
    if (WLock[y * kMapSide + sx] == 0 && UnitMap[y * kMapSide + sx] == kNoUnit) wx = sx, wy = y;
  ASSERT_TRUE(CreateShip(n, wx, wy, kit::kTanker));
  Unit& tanker = *UnitTable[NewUnitID];
  ASSERT_TRUE(OrderOilHarvest(tanker, rig, PrioPlayer));
  for (int t = 0; t < 3000 && tanker.WorkState != 2; t++) PlayFrame();
  ASSERT_EQ(tanker.WorkState, 2) << "inside";
  // Saved near the end of its loading, so that the play after it sees it
  // come out.
  for (int t = 0; t < 3000 && platform.Countdown > 3; t++) PlayFrame();
  ASSERT_EQ(tanker.WorkState, 2) << "still inside";
  ASSERT_EQ(tanker.x, platform.x);
  ASSERT_EQ(UnitMap[platform.y * kMapSide + platform.x], platform.OID);
  const int32_t oil = ResStock[0][kOil];
  LoadsAndPlaysOnAsUnsaved(20, 40);
  EXPECT_GT(ResStock[0][kOil], oil) << "it came out and delivered";
}

// A unit that walks onto a teleport's open pad keeps its cell until the
// teleport's next cycle moves it, and for ever while there is no cell to
// land on: the save loads with the pad open and the unit on it.
TEST_F(SavedInPlay, AUnitOnAnOpenTeleportPad) {
  for (const bool landing : {true, false}) {
    SCOPED_TRACE(landing ? "a cell to land on" : "nowhere to land");
    StartGame("coast128.kv");
    int x = 0, y = 0;
    ASSERT_TRUE(FreeSquare(false, 6, x, y));
    PlaceObject(0, x + 1, y + 1, kit::kTeleport);
    Unit& teleport = *UnitTable[UnitMap[(y + 1) * kMapSide + x + 1]];
    ASSERT_TRUE(teleport.Teleport);
    // The rally point: a free cell, or the map's last one with a unit on
    // it, the only cell of the landing square on the map.
    int rx = x + 9, ry = y;
    if (!landing) {
      rx = msx, ry = msy;
      if (LLock[ry * kMapSide + rx] == 0) ASSERT_EQ(CreateUnit(Nations[1], rx, ry, kit::kFootman), 1);
    }
    SetDestination(teleport, rx, ry);
    ASSERT_NE(teleport.LocalOrder, kNoOrder);
    // The kit's teleport is 2 by 2: its pad is its bottom-right cell.
    const int px = teleport.x + 1, py = teleport.y + 1, pad = py * kMapSide + px;
    ASSERT_EQ(LLock[pad], 0) << "the pad is open";
    ASSERT_EQ(CreateUnit(Nations[0], x + 5, y + 5, kit::kFootman), 1);
    Unit& walker = *UnitTable[NewUnitID];
    MoveTo(walker, px, py, PrioPlayer);
    for (int t = 0; t < 400 && UnitMap[pad] != walker.OID; t++) PlayFrame();
    ASSERT_EQ(UnitMap[pad], walker.OID) << "on the pad";
    if (!landing) {
      for (int t = 0; t < 5; t++) PlayFrame();
      ASSERT_EQ(UnitMap[pad], walker.OID) << "still on it";
    }
    // The pool's search for a free shot slot is not saved: a load starts
    // it afresh, and so does the unsaved game here.
    ShotHint = 0;
    LoadsAndPlaysOnAsUnsaved(4);
    const Unit& moved = *UnitTable[walker.OID];
    EXPECT_EQ(moved.x == px && moved.y == py, !landing) << "teleported where it can land";
  }
}

// What the game reaches does not let a damaged file through: a cell is
// still held by one unit only, but for one that stands on an open pad.
TEST_F(SavedInPlay, EveryOtherCellIsStillHeldByOneUnit) {
  int x = 0, y = 0;
  ASSERT_TRUE(FreeSquare(false, 12, x, y));
  auto place = [](int type, int cx, int cy) -> Unit& {
    PlaceObject(0, cx, cy, type);
    return *UnitTable[UnitMap[cy * kMapSide + cx]];
  };
  Unit& open = place(kit::kTeleport, x + 1, y + 1);
  SetDestination(open, x + 10, y + 10);
  const Unit& closed = place(kit::kTeleport, x + 4, y + 1);
  const Unit& farm = place(kit::kFarm, x + 7, y + 1);
  uint16_t walkers[2] = {};
  for (int k = 0; k < 2; k++) {
    ASSERT_EQ(CreateUnit(Nations[0], x + 2 + k, y + 6, kit::kFootman), 1);
    walkers[k] = NewUnitID;
  }
  int sx = 0, sy = 0;
  ASSERT_TRUE(OilSpot(sx, sy));
  const int rig = CreateBuilding(Nations[0], kit::kOilPlatform, sx - 1, sy - 1);
  ASSERT_GE(rig, 0);
  const Unit& platform = *UnitTable[rig];
  int wx = 0, wy = 0;
  ASSERT_TRUE(FreeSquare(true, 2, wx, wy));
  ASSERT_TRUE(CreateShip(Nations[0], wx, wy, kit::kDestroyer));
  const uint16_t ship = NewUnitID;
  const Bytes good = Save();
  ASSERT_EQ(LoadSaveBytes(good), SaveSection::None);

  auto record = [&](uint16_t oid) { return FindKey(good, " OBJECT: " + std::to_string(oid)) + 16; };
  // A unit moved onto the cell, its work state as given (-1 as it was).
  auto onto = [&](uint16_t oid, int cx, int cy, int workState = -1) {
    return [=](Bytes& b) {
      const size_t at = record(oid);
      b[at + 34] = static_cast<uint8_t>(cx);
      b[at + 35] = static_cast<uint8_t>(cy);
      if (workState >= 0) b[at + 66] = static_cast<uint8_t>(workState);
    };
  };
  const struct {
    const char* what;
    std::function<void(Bytes&)> apply;
    SaveSection section;
  } cases[] = {
      {"on the open pad", onto(walkers[0], open.x + 1, open.y + 1), SaveSection::None},
      {"two on the open pad",
       [&](Bytes& b) {
         onto(walkers[0], open.x + 1, open.y + 1)(b);
         onto(walkers[1], open.x + 1, open.y + 1)(b);
       },
       SaveSection::Objects},
      {"on the open teleport off its pad", onto(walkers[0], open.x, open.y), SaveSection::Objects},
      {"on a closed pad", onto(walkers[0], closed.x + 1, closed.y + 1), SaveSection::Objects},
      {"on a farm", onto(walkers[0], farm.x + 1, farm.y), SaveSection::Objects},
      {"on another unit", onto(walkers[0], UnitTable[walkers[1]]->x, UnitTable[walkers[1]]->y),
       SaveSection::Objects},
      {"a ship on the platform", onto(ship, platform.x, platform.y), SaveSection::Objects},
      {"a ship inside the platform without loading", onto(ship, platform.x, platform.y, 2), SaveSection::Objects},
  };
  for (const auto& c : cases) {
    Bytes b = good;
    c.apply(b);
    plat::ClearMessageBoxLog();
    EXPECT_EQ(LoadSaveBytes(b), c.section) << c.what;
    EXPECT_EQ(plat::MessageBoxLog().size(), c.section == SaveSection::None ? 0u : 1u) << c.what;
  }
}

// ---- Damaged files ----

struct Damage {
  std::string what;
  SaveSection section;
  std::function<void(Bytes&)> apply;
};

TEST_F(SaveFile, ADamagedFileIsRefusedWholeAndTheGameGoesOn) {
  BuildScenario();
  const Bytes good = Save();
  const uint64_t before = StateDigest();
  const uint16_t transportOid = transport, footmanOid = footman, flyerOid = flyer;

  auto at = [&](const std::string& key) {
    const size_t p = FindKey(good, key);
    EXPECT_NE(p, std::string::npos) << key;
    return p;
  };
  const size_t nations = Find(good, "NATI"), objects = Find(good, "OBJI"), selections = Find(good, "ILES");
  const size_t walls = Find(good, "WALL", selections), resources = at(" RESOURCES");
  const size_t shots = at(" ANIMATEINFO"), spells = at(" MAGIC");
  const size_t tail = good.size() - (4 + 2 + 256 + 256 + 128 + 2);
  const size_t firstUnit = objects + 4 + 16 + 4 + 4 + 16;  // its record
  const size_t boat = at(" OBJECT: " + std::to_string(transportOid)) + 16;
  const size_t walker = at(" OBJECT: " + std::to_string(footmanOid)) + 16;
  const size_t walkerOrders = FindKey(good, " ORDERINFO", walker) + 16;
  const size_t spell = Find(good, " MAGOBJ:", spells) + 16;
  int spellHandlerAt = -1;
  for (const SpellField& f : SpellLayout())
    if (std::string(f.name) == "Handler") spellHandlerAt = f.offset;
  ASSERT_GE(spellHandlerAt, 0);
  const size_t nation0 = nations + 4 + 16 + 1 + 16;  // its file name

  std::vector<Damage> cases = {
      {"not a save", SaveSection::Header, [](Bytes& b) { b[0] = 'X'; }},
      {"another version", SaveSection::Header, [](Bytes& b) { b[4] = 14; }},
      {"a name longer than its room", SaveSection::Header, [](Bytes& b) { b[14] = 200; }},
      {"a name without its end", SaveSection::Header, [](Bytes& b) { b[15 + b[14] - 1] = 'x'; }},
      {"the view off the map", SaveSection::Header, [](Bytes& b) { Put32(b, 15 + b[14], 129); }},
      {"a map magic", SaveSection::Map, [&](Bytes& b) { b[15 + b[14] + 8] = 'X'; }},
      {"a map too wide", SaveSection::Map, [&](Bytes& b) { Put32(b, 15 + b[14] + 8 + 4 + 16, 255); }},
      {"a corpse off the map", SaveSection::Map,
       [&](Bytes& b) {
         const size_t grid = FindKey(b, "DEATHMAP") + 16;
         ASSERT_GE(Get16(b, grid), 1);
         Put16(b, grid + 4, 0);  // cell (0, 0) of the ring
       }},
      {"a nation tag", SaveSection::Nations, [&](Bytes& b) { b[nations + 3] = 'X'; }},
      {"nine nations", SaveSection::Nations, [&](Bytes& b) { b[nations + 20] = 9; }},
      {"a nation file out of the directory", SaveSection::Nations,
       [&](Bytes& b) { std::memcpy(&b[nation0], "../PEOPLES.nds\0", 15); }},
      {"a nation file name without its end", SaveSection::Nations,
       [&](Bytes& b) { std::memset(&b[nation0], 'a', 16); }},
      {"a nation file that is not one", SaveSection::Nations,
       [&](Bytes& b) { std::memcpy(&b[nation0], "mode.dat\0", 9); }},
      {"a nation number", SaveSection::Nations, [&](Bytes& b) { b[nation0 + 17] = 3; }},
      {"one type more than the file gives", SaveSection::None,
       [&](Bytes& b) { Put32(b, nation0 + 18 + 16, Get16(b, nation0 + 18 + 16) + 1); }},
      {"an object tag", SaveSection::Objects, [&](Bytes& b) { b[objects] = 'X'; }},
      {"one unit more than stored", SaveSection::None,
       [&](Bytes& b) { Put32(b, objects + 20, Get16(b, objects + 20) + 1); }},
      {"unit 8192", SaveSection::Objects, [&](Bytes& b) { Put16(b, firstUnit, 8192); }},
      {"a duplicate unit", SaveSection::Objects,
       [&](Bytes& b) { Put16(b, boat, Get16(b, firstUnit)); }},
      {"a type past the nation's", SaveSection::Objects, [&](Bytes& b) { Put16(b, walker + 2, 2000); }},
      {"a unit off the map", SaveSection::Objects, [&](Bytes& b) { b[walker + 61 - 27] = 200; }},
      {"an aircraft far off the flyer grid", SaveSection::Objects,
       [&](Bytes& b) {
         const size_t air = FindKey(b, " OBJECT: " + std::to_string(flyerOid)) + 16;
         Put32(b, air + 83 + 4 + 2, 0x80000000u);  // FineX
       }},
      {"19 passengers", SaveSection::Objects, [&](Bytes& b) { Put16(b, boat + 83 + 4, 19); }},
      {"a passenger that is no unit", SaveSection::Objects, [&](Bytes& b) { Put16(b, boat + 83 + 6, 8000); }},
      {"handler 28", SaveSection::Objects, [&](Bytes& b) { b[walkerOrders + 2 + 7] = 28; }},
      {"group 80", SaveSection::Objects,
       [&](Bytes& b) { b[walkerOrders - 16 - 1] = 80; }},
      {"one order more than stored", SaveSection::None,
       [&](Bytes& b) { Put16(b, walkerOrders, Get16(b, walkerOrders) + 1); }},
      {"one group member more than stored", SaveSection::None,
       [&](Bytes& b) { Put16(b, selections + 20, Get16(b, selections + 20) + 1); }},
      {"a selection tag", SaveSection::Selections, [&](Bytes& b) { b[selections] = 'X'; }},
      {"a selected unit 8192", SaveSection::Selections, [&](Bytes& b) { Put16(b, selections + 20 + 3, 8192); }},
      {"a wall tag", SaveSection::Walls, [&](Bytes& b) { b[walls] = 'X'; }},
      {"spell 10", SaveSection::Spells, [&](Bytes& b) { b[spell + spellHandlerAt] = 10; }},
      {"a spell of endless reach", SaveSection::Spells,
       [&](Bytes& b) { Put32(b, spell + 24, 0x7FFFFFF0u); }},
      {"a shot at the end of the numbers", SaveSection::Shots,
       [&](Bytes& b) { Put32(b, Find(b, " ANMOBJECT:", shots) + 16 + 4, 0x7FFFFFF0u); }},
      {"a spell flag of 2", SaveSection::Spells, [&](Bytes& b) { b[spells + 16 + 63] = 2; }},
      {"a shot flag of 2", SaveSection::Shots, [&](Bytes& b) { b[shots + 16 + 8191] = 2; }},
      {"a shot flag of 128 among free slots", SaveSection::Shots, [&](Bytes& b) { b[shots + 16 + 4001] = 128; }},
      {"a shot of no weapon", SaveSection::Shots,
       [&](Bytes& b) { Put32(b, Find(b, " ANMOBJECT:", shots) + 16 + 31, 5000); }},
      {"nation 8 at this machine", SaveSection::Tail, [&](Bytes& b) { b[tail] = 8; }},
      {"129 tracked missiles", SaveSection::Tail, [&](Bytes& b) { Put16(b, b.size() - 2, 129); }},
      {"a byte too many", SaveSection::Tail, [](Bytes& b) { b.push_back(0); }},
  };
  // Squad numbers out of their ranges (city 5's third squad, which holds
  // two member slots): its step would compute with them.
  size_t city5 = 0;
  for (int n = 0; n <= 5; n++) city5 = FindKey(good, "CITYINFO", city5 + 1);
  const size_t squad = city5 + 16 + 35 + 2 * (2 + 1 + 2 + 92 + 64);
  ASSERT_EQ(Get16(good, squad + 3), 2);
  cases.push_back({"a squad of nation 8", SaveSection::Nations, [=](Bytes& b) { b[squad + 2] = 8; }});
  struct SquadValue {
    const char* what;
    int field;  // of bytes 14..105, in 32-bit words
    int32_t value;
  };
  const SquadValue squadValues[] = {
      {"a squad's last move of 10^9", 0, 1000000000},
      {"a squad's last move length below 0", 2, -1},
      {"a squad's target square at block 100000", 3, 100000},
      {"a squad's target square far above the map", 4, -65},
      {"a squad's target side wider than the grid", 5, 65},
      {"a squad's member box past the grid", 13, 64},
      {"a squad's member box of negative width", 11, -1},
      {"a squad's goal far off", 18, -1000000},
      {"more idle members than a squad holds", 19, kCrowdMembersMax + 1},
      {"a squad of mode 3", 21, 3},
  };
  for (const SquadValue& v : squadValues)
    cases.push_back({v.what, SaveSection::Nations,
                     [=](Bytes& b) { Put32(b, squad + 9 + 4 * v.field, static_cast<uint32_t>(v.value)); }});
  // Cut short inside every section, and by the last byte.
  for (size_t cut : {nations, objects, selections, walls, resources, shots, spells, tail, good.size()}) {
    cases.push_back({"cut before " + std::to_string(cut), SaveSection::None, [cut](Bytes& b) { b.resize(cut - 1); }});
    if (cut + 5 < good.size())
      cases.push_back({"cut after " + std::to_string(cut), SaveSection::None, [cut](Bytes& b) { b.resize(cut + 5); }});
  }

  std::strcpy(SaveName, "Другая");
  for (const Damage& d : cases) {
    Bytes b = good;
    d.apply(b);
    plat::ClearMessageBoxLog();
    const SaveSection got = LoadSaveBytes(b);
    EXPECT_NE(got, SaveSection::None) << d.what;
    if (d.section != SaveSection::None) {
      EXPECT_EQ(got, d.section) << d.what;
    }
    ASSERT_EQ(plat::MessageBoxLog().size(), 1u) << d.what;
    EXPECT_EQ(plat::MessageBoxLog()[0].caption, "Loading failed...") << d.what;
    EXPECT_EQ(StateDigest(), before) << d.what;
    EXPECT_STREQ(SaveName, "Другая") << d.what;
  }
  // The good file still loads.
  EXPECT_EQ(LoadSaveBytes(good), SaveSection::None);
}

// The consistency checks' registry after a run of refused loads, some of
// them refused once the nation files were read for the check: as it was,
// every area still summing to what it held; a load that goes through
// registers the tables of the nations it loaded.
TEST_F(SaveFile, RefusedLoadsLeaveTheChecksRegistryAsItWas) {
  BuildScenario();
  const Bytes good = Save();
  // A loaded game: its nations' tables are registered.
  ASSERT_EQ(LoadSaveBytes(good), SaveSection::None);
  auto sum = [](const GuardArea& g) {
    uint32_t total = 0;
    for (int32_t i = 0; i < g.words; i++) {
      uint32_t w;
      std::memcpy(&w, static_cast<const uint8_t*>(g.area) + 4 * static_cast<size_t>(i), 4);
      total += w;
    }
    return static_cast<int32_t>(total);
  };
  ASSERT_GT(GuardCount, 0);
  for (int i = 0; i < GuardCount; i++) GuardAreas[i].expected = sum(GuardAreas[i]);
  const int32_t count = GuardCount;
  const std::vector<GuardArea> before(GuardAreas, GuardAreas + count);

  const size_t nation0 = Find(good, "NATI") + 4 + 16 + 1 + 16;
  const size_t walker = FindKey(good, " OBJECT: " + std::to_string(footman)) + 16;
  const std::vector<Damage> refused = {
      {"a nation number", SaveSection::Nations, [&](Bytes& b) { b[nation0 + 17] = 3; }},
      {"an animation the nation file does not give", SaveSection::NationFiles,
       [&](Bytes& b) { Put32(b, walker + 83, 3); }},
      {"a type past the nation's", SaveSection::Objects, [&](Bytes& b) { Put16(b, walker + 2, 2000); }},
  };
  for (int round = 0; round < 4; round++)
    for (const Damage& d : refused) {
      Bytes b = good;
      d.apply(b);
      EXPECT_EQ(LoadSaveBytes(b), d.section) << d.what;
    }
  ASSERT_EQ(GuardCount, count);
  for (int i = 0; i < count; i++) {
    EXPECT_EQ(GuardAreas[i].area, before[i].area) << i;
    EXPECT_EQ(GuardAreas[i].words, before[i].words) << i;
    EXPECT_EQ(GuardAreas[i].expected, before[i].expected) << i;
  }
  for (int i = 0; i < GuardCount; i++) EXPECT_TRUE(GuardAreas[i].VerifyGuard()) << i;

  ASSERT_EQ(LoadSaveBytes(good), SaveSection::None);
  std::vector<const void*> tables;
  for (const Nation& n : Nations)
    for (const std::vector<uint8_t>* t : {&n.GacTable, &n.FrameTable, &n.GmcTable}) tables.push_back(t->data());
  ASSERT_EQ(GuardCount, static_cast<int32_t>(tables.size()));
  for (int i = 0; i < GuardCount; i++) {
    EXPECT_EQ(GuardAreas[i].area, tables[i]) << i;
    GuardAreas[i].expected = sum(GuardAreas[i]);
    EXPECT_TRUE(GuardAreas[i].VerifyGuard()) << i;
    GuardAreas[i].expected = 0;  // as registration leaves it
  }
}

// A squad's numbers at either end of what a load takes: the file loads, the
// squad's own steps compute with them (the sanitizer stops any overflow),
// and what they leave is taken again by the next load.
TEST_F(SaveFile, SquadNumbersAtTheEndsOfTheirRangesLoadAndStep) {
  BuildScenario();
  constexpr int32_t kLow = std::numeric_limits<int32_t>::min(), kHigh = std::numeric_limits<int32_t>::max();
  struct Ends {
    const char* what;
    int32_t move, length, target, side, box, boxSide, goal, members, mode, spare;
  } ends[] = {
      {"low", -128, 0, -64, 0, 0, 0, -64, 0, 0, kLow},
      {"high", 128, 32768, 128, 64, 63, 64, 128, kCrowdMembersMax, 2, kHigh},
  };
  const Bytes scenario = Save();
  for (const Ends& e : ends) {
    SCOPED_TRACE(e.what);
    ASSERT_EQ(LoadSaveBytes(scenario), SaveSection::None);
    Crowd& q = Cities[5].Squads[2];
    q.LastMoveX = q.LastMoveY = e.move;
    q.LastMoveLen = e.length;
    for (int k : {0, 1, 4, 5}) q.Target[k] = e.target;
    q.Target[2] = q.Target[3] = e.side;
    for (int k : {0, 1, 4, 5}) q.Box[k] = e.box;
    q.Box[2] = q.Box[3] = e.boxSide;
    q.GoalX = q.GoalY = e.goal;
    q.Idle = q.Total = e.members;
    q.Mode = e.mode;
    q.Spare74[0] = q.Spare74[1] = q.Spare102 = e.spare;
    const Bytes file = Save();
    plat::ClearMessageBoxLog();
    ASSERT_EQ(LoadSaveBytes(file), SaveSection::None);
    EXPECT_TRUE(plat::MessageBoxLog().empty());
    Crowd& loaded = Cities[5].Squads[2];
    EXPECT_EQ(loaded.Target[0], e.target);
    for (int x0 : {0, 30, 55}) ScoreCrowdArea(loaded, x0, x0, 8, 8);
    ChooseCrowdArea(loaded);
    FormUpCrowd(loaded);
    // A gathering that finds no one keeps the loaded box and draws its
    // target square from it.
    loaded.Box[0] = loaded.Box[1] = e.box;
    loaded.Box[2] = loaded.Box[3] = e.boxSide;
    const int32_t minMembers = CROWD_MIN_MEMBERS;
    CROWD_MIN_MEMBERS = -1;
    GatherCrowd(loaded, 5);
    CROWD_MIN_MEMBERS = minMembers;
    ChooseCrowdArea(loaded);
    ProcessCrowd(loaded);
    for (int t = 0; t < 16; t++) GameTick();
    EXPECT_EQ(LoadSaveBytes(Save()), SaveSection::None) << "what the steps left loads again";
  }
}

// What the nation files show and leave: each file is read once a load, so a
// file that warns shows each warning once, whether the load goes through or
// is refused after the files were read; a file that is gone leaves its
// nation as it was, as reading it does; the coefficients the files share
// are the eight files' after a load, and the game's after a refused one.
TEST_F(SaveFile, EachNationFileIsReadOnceALoad) {
  Bytes people = harness::ReadFile(dir->File("PEOPLES.nds"));
  std::string text(people.begin(), people.end());
  const size_t end = text.rfind("[END]");
  ASSERT_NE(end, std::string::npos);
  text.insert(end, "[AICOEFFICIENTS]\nNO_SUCH_KEY 5\nCROWD_MIN_MEMBERS 7\n");
  harness::WriteFile(dir->File("warn.nds"), text);
  // The last nation read decides the shared coefficients.
  LoadNation("warn.nds", Nations[7].NatMask, 7);
  ASSERT_STREQ(Nations[7].FileName, "warn.nds");
  for (int i = 0; i < MaxObj; i++) ASSERT_FALSE(UnitTable[i] && UnitTable[i]->NNum == 6) << "nation 6 has no units";
  Nations[6].FreeNationData();
  ASSERT_TRUE(Nations[6].SetFileName("gone.nds"));
  BuildScenario();
  const Bytes file = Save();
  const size_t walker = FindKey(file, " OBJECT: " + std::to_string(footman)) + 16;
  Bytes badAnimation = file;
  Put32(badAnimation, walker + 83, 3);

  auto shown = [](const char* what) {
    return std::count_if(plat::MessageBoxLog().begin(), plat::MessageBoxLog().end(),
                         [what](const plat::BoxRecord& b) { return b.text.find(what) != std::string::npos; });
  };
  const struct {
    const char* what;
    const Bytes* bytes;
    SaveSection section;
    int32_t minMembers;  // after the load
  } loads[] = {
      {"accepted", &file, SaveSection::None, 7},
      {"refused after the files were read", &badAnimation, SaveSection::NationFiles, 99},
  };
  for (const auto& l : loads) {
    SCOPED_TRACE(l.what);
    CROWD_MIN_MEMBERS = 99;
    plat::ClearMessageBoxLog();
    ASSERT_EQ(LoadSaveBytes(*l.bytes), l.section);
    EXPECT_EQ(shown("NO_SUCH_KEY"), 1);
    EXPECT_EQ(shown("gone.nds"), 1);
    EXPECT_EQ(CROWD_MIN_MEMBERS, l.minMembers);
    EXPECT_STREQ(Nations[6].FileName, "gone.nds");
    EXPECT_STREQ(Nations[7].FileName, "warn.nds");
  }
  plat::ClearMessageBoxLog();
  ASSERT_EQ(LoadSaveBytes(file), SaveSection::None);
  EXPECT_EQ(Save(), file);
}

// Every value a nation record holds, as text: two records with the same
// text hold the same nation.
void Put(std::ostringstream& o, const AbsNeedEntry& e) {
  o << '(' << +e.Kind << ' ' << e.Index << ' ' << +e.A << ' ' << +e.B << ' ' << e.C << ' ' << e.D << ") ";
}
void Put(std::ostringstream& o, const MagicEntry& e) { o << '(' << e.Range << ' ' << +e.Cost << ' ' << +e.Flags << ") "; }
void Put(std::ostringstream& o, const AiReq& r) { o << '(' << +r.Kind << ' ' << r.Id << ' ' << r.Amount << ") "; }
void Put(std::ostringstream& o, const AiTodo& t) {
  o << '(' << +t.Kind << ' ' << +t.ByGroup << ' ' << t.Id << ' ' << t.Counted << ' ' << t.Amount << ' ' << t.Limit
    << ' ' << t.Chance << ") ";
}
template <class T>
void Put(std::ostringstream& o, const T& v) {
  if constexpr (std::is_arithmetic_v<T>) {
    o << +v << ' ';
  } else if constexpr (std::is_same_v<T, std::string>) {
    o << '"' << v << "\" ";
  } else {
    o << '[';
    for (const auto& e : v) Put(o, e);
    o << "] ";
  }
}
#define FIELD(x)     \
  o << #x << '='; \
  Put(o, r.x)

std::string TypeText(const MonsterType& r) {
  std::ostringstream o;
  FIELD(Name); FIELD(UnitFlags); FIELD(MoveFlags); FIELD(FireFlags); FIELD(SpecialFlags); FIELD(MenuFlags);
  FIELD(MagActor); FIELD(MagActor2); FIELD(UfoType); FIELD(MaxMagic); FIELD(Kind); FIELD(MaxAutoAmount);
  FIELD(Useful); FIELD(Useful2); FIELD(Reserved1); FIELD(Reserved2); FIELD(LifeShotLost); FIELD(Price);
  FIELD(DelayTime); FIELD(WeaponCenterX); FIELD(WeaponCenterY); FIELD(ShotSpeed); FIELD(ShotReload);
  FIELD(Vision); FIELD(SearchTries); FIELD(LightMode); FIELD(LightRange); FIELD(DangerZone); FIELD(NUpgrades);
  FIELD(Upgrades); FIELD(WeaponCenter8X); FIELD(WeaponCenter8Y); FIELD(NButtons); FIELD(Buttons);
  FIELD(NMoreWeapons); FIELD(BuildTime); FIELD(MoreWeapons); FIELD(SpellSlot); FIELD(HitSound); FIELD(ClickSound);
  FIELD(OrderSound); FIELD(DeathSound); FIELD(BornSound); FIELD(AttackSound); FIELD(TreeSound); FIELD(GoldSound);
  FIELD(UnitLockType); FIELD(Regenerates); FIELD(UnitLockLimit); FIELD(SizeX); FIELD(SizeY); FIELD(MainWeapon);
  FIELD(BuildFlags); FIELD(KindFlags); FIELD(CostKind); FIELD(CostAmount); FIELD(NAnims); FIELD(Anims);
  FIELD(Life); FIELD(Armour); FIELD(PiercingDamage); FIELD(BasicDamage); FIELD(Range);
  return o.str();
}
std::string UpgradeText(const Upgrade& r) {
  std::ostringstream o;
  FIELD(Name); FIELD(NLinks); FIELD(Kind); FIELD(Links); FIELD(NAuto); FIELD(AutoList); FIELD(Flags);
  FIELD(IconSet); FIELD(IconSprite); FIELD(Cost); FIELD(Reserved1); FIELD(Reserved2); FIELD(Owner); FIELD(Time);
  FIELD(Progress); FIELD(ResKind); FIELD(SubKind); FIELD(Amount); FIELD(TargetType); FIELD(MagicEntry);
  return o.str();
}
std::string IconText(const IconDef& r) {
  std::ostringstream o;
  FIELD(Hint); FIELD(IconSet); FIELD(IconSprite); FIELD(IconKind); FIELD(MagicValue); FIELD(ListCount);
  FIELD(Code); FIELD(List);
  return o.str();
}
std::string MenuText(const NationMenu& r) {
  std::ostringstream o;
  FIELD(Count); FIELD(List);
  return o.str();
}
std::string NationText(const Nation& r) {
  std::ostringstream o;
  o << std::string(r.FileName, strnlen(r.FileName, sizeof r.FileName)) << ' ';
  for (const MonsterType* t : r.Mon) o << (t ? TypeText(*t) : "-") << '\n';
  for (const Upgrade* u : r.UpgradeList) o << (u ? UpgradeText(*u) : "-") << '\n';
  for (const IconDef* i : r.Icons) o << (i ? IconText(*i) : "-") << '\n';
  for (const NationMenu* m : {&r.LandMenu, &r.AirMenu, &r.WaterMenu, &r.CommonMenu}) o << MenuText(*m);
  o << "CityLink=" << (r.CityLink != nullptr) << ' ';
  FIELD(NMon); FIELD(NUnits); FIELD(NFarms); FIELD(ProduceList); FIELD(ProduceCount); FIELD(BranchPercent);
  FIELD(UpgradeCount); FIELD(NAnim); FIELD(NFrames); FIELD(TaxStock); FIELD(TaxPercent); FIELD(CashPushProbability);
  FIELD(AiLevel); FIELD(AiLevelMin); FIELD(AiLevelMax); FIELD(AiForwardMultiply); FIELD(AlarmSound);
  FIELD(VictorySound); FIELD(ConstructSound); FIELD(BuildingDieSound); FIELD(UnitDieSound); FIELD(AlarmTimer);
  FIELD(WeaponCooldown); FIELD(NAbsNeed); FIELD(AbsNeed); FIELD(NatNum); FIELD(GacTable); FIELD(FrameTable);
  FIELD(GmcTable); FIELD(NGmcEntries); FIELD(NatMask); FIELD(NIcons); FIELD(RoleType); FIELD(MagicCost);
  FIELD(NAccess); FIELD(AccessCount); FIELD(AccessList); FIELD(MagicControl); FIELD(AiGroupCount);
  FIELD(AiGroupSize); FIELD(AiGroupList); FIELD(AiGroupTotal); FIELD(AiStepCount); FIELD(AiReqCount);
  FIELD(AiTodoCount); FIELD(AiReqList); FIELD(AiTodoList); FIELD(AiStep); FIELD(LimitReported);
  return o.str();
}
#undef FIELD

// The game's nations, the coefficients their files share and the checks'
// registry (each entry by the nation table it names), as text.
std::string GameNationsText() {
  std::ostringstream o;
  for (const Nation& n : Nations) o << NationText(n) << '\n';
  for (int32_t c : {DEFENCE_HANDLE_ATTACK_PROBABILITY, DEFENCE_RECALL_PROBABILITY, DEFENCE_DIVISION_PROBABILITY,
                    HELP_REQUEST_ANSWER_PROBABILITY, HELP_REQUEST_RADIUS, CROWD_MIN_MEMBERS, HANDLE_CROWD_PROBABILITY,
                    CROWD_MOVEMENT_C1, CROWD_MOVEMENT_C2, CROWD_MOVEMENT_C3})
    o << c << ' ';
  for (int g = 0; g < GuardCount; g++) {
    o << "\nguard " << GuardAreas[g].words << ' ' << GuardAreas[g].expected;
    for (int i = 0; i < NumNations; i++) {
      const Nation& n = Nations[i];
      const std::vector<uint8_t>* tables[] = {&n.GacTable, &n.FrameTable, &n.GmcTable};
      for (int t = 0; t < 3; t++)
        if (GuardAreas[g].area == tables[t]->data()) o << " nation " << i << " table " << t;
    }
  }
  return o.str();
}

// A load gives the game the nations a fresh read of the files gives, field
// for field, whether it read them or kept them from an earlier load: after
// play changed the game's copies, after a file they were read from changed
// on disk (the load reads it again), when a file warns (every load shows the
// warning) and when a weapon they name is no longer known.
TEST_F(SaveFile, ALoadsNationsAreThoseAFreshReadGives) {
  BuildScenario();
  const Bytes file = Save();
  struct Loaded {
    std::string nations;
    uint64_t digest = 0;
    size_t boxes = 0;
  };
  auto load = [&](bool fresh) {
    if (fresh) ForgetNationReads();
    plat::ClearMessageBoxLog();
    EXPECT_EQ(LoadSaveBytes(file), SaveSection::None);
    GameTickNo = 0;
    Loaded l{GameNationsText(), StateDigest(), plat::MessageBoxLog().size()};
    // Play changes the game's copies: the types' values, an upgrade, the
    // counters.
    Nations[0].Mon[kit::kFootman]->Life = 1;
    Nations[1].Mon[kit::kArcher]->Name = "changed";
    if (Nations[0].UpgradeCount > 0) Nations[0].UpgradeList[0]->Progress = 99;
    for (int t = 0; t < 8; t++) GameTick();
    return l;
  };
  auto same = [](const Loaded& a, const Loaded& b) {
    EXPECT_EQ(a.nations, b.nations);
    EXPECT_EQ(a.digest, b.digest);
    EXPECT_EQ(a.boxes, b.boxes);
  };
  const Loaded first = load(true);
  EXPECT_EQ(first.boxes, 0u);
  const int16_t archerWeapon = Nations[0].Mon[kit::kArcher]->MainWeapon;
  ASSERT_GE(archerWeapon, 0);
  for (int round = 0; round < 2; round++) same(load(false), first);

  auto edit = [&](const char* name, const std::string& from, const std::string& to) {
    Bytes b = harness::ReadFile(dir->File(name));
    std::string text(b.begin(), b.end());
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << name << ": " << from;
    text.replace(at, from.size(), to);
    harness::WriteFile(dir->File(name), text);
  };
  auto changeLastByte = [&](const char* name) {
    Bytes b = harness::ReadFile(dir->File(name));
    ASSERT_FALSE(b.empty());
    b.back() ^= 0x5A;
    harness::WriteFile(dir->File(name), b);
  };
  const struct {
    const char* what;
    std::function<void()> change;
    bool warns;
  } changes[] = {
      {"a nation file", [&] { edit("PEOPLES.nds", "TAX_PERCENT 3277", "TAX_PERCENT 3000"); }, false},
      {"a collection", [&] { changeLastByte("humans.gac"); }, false},
      {"a collection's type blocks", [&] { changeLastByte("orcs.gmc"); }, false},
      {"the plan", [&] { edit("Default.ai", "WORKER 5 100 90", "WORKER 6 100 90"); }, false},
      {"a nation file that warns", [&] { edit("Orcs.nds", "TAX_PERCENT 3277", "TAX_PERCENT 3100\nNO_SUCH_KEY 1"); },
       true},
      {"a weapon name", [&] { WeaponNames[archerWeapon] += "x"; }, true},
  };
  Loaded before = first;
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    c.change();
    const Loaded changed = load(false);
    EXPECT_NE(changed.nations, before.nations);
    EXPECT_EQ(changed.boxes > 0, c.warns);
    same(load(false), changed);
    same(load(true), changed);
    before = changed;
  }
  // The weapon's name back, as the program has it.
  WeaponNames[archerWeapon].pop_back();
}

// Shots in slots far apart come back each in its own slot.
TEST_F(SaveFile, ShotsComeBackInTheirSlots) {
  BuildScenario();
  ASSERT_GE(missile, 0);
  // Also at the ends of the eight slots the writer passes over at once.
  const int slots[] = {3, 4, 7, 8, 4000, kShotSlots - 8, kShotSlots - 1};
  constexpr int kSlots = static_cast<int>(std::size(slots));
  for (int k = 0; k < kSlots; k++) {
    ASSERT_FALSE(ShotUsed[slots[k]]) << slots[k];
    Shots[slots[k]] = Shots[missile];
    Shots[slots[k]].PosX += 1000 * (k + 1);
    Shots[slots[k]].Serial = static_cast<uint16_t>(500 + k);
    ShotUsed[slots[k]] = 1;
  }
  const Shot kept = Shots[missile];
  const Bytes file = Save();
  ASSERT_EQ(LoadSaveBytes(file), SaveSection::None);
  EXPECT_EQ(std::count_if(std::begin(ShotUsed), std::end(ShotUsed), [](uint8_t u) { return u != 0; }), kSlots + 1);
  EXPECT_EQ(Shots[missile].PosX, kept.PosX);
  EXPECT_EQ(Shots[missile].Serial, kept.Serial);
  for (int k = 0; k < kSlots; k++) {
    EXPECT_TRUE(ShotUsed[slots[k]]) << slots[k];
    EXPECT_EQ(Shots[slots[k]].PosX, kept.PosX + 1000 * (k + 1)) << slots[k];
    EXPECT_EQ(Shots[slots[k]].Serial, 500 + k) << slots[k];
  }
  EXPECT_EQ(Save(), file);
}

// The corpse grid as another writer may store it: with a corpse as its
// default, every cell not listed holds it, so the cells off the map must
// all be listed as empty.
TEST_F(SaveFile, ACorpseGridWithACorpseAsItsDefault) {
  BuildScenario();
  const Bytes good = Save();
  const size_t grid = FindKey(good, "DEATHMAP") + 16;
  const size_t gridEnd = grid + 4 + 4 * static_cast<size_t>(Get16(good, grid));
  // Every cell of the map holds the dying archer, the ring and beyond none.
  std::vector<uint16_t> cells(kMapCells, kNoUnit);
  for (int y = 1; y <= msy; y++)
    for (int x = 1; x <= msx; x++) cells[y * kMapSide + x] = dying;
  const int offCell = 5 * kMapSide + msx + 1;  // past the map's last column
  const struct {
    const char* what;
    uint16_t def;
    bool dropOffCell;  // one cell off the map left out of the list
    SaveSection section;
  } grids[] = {
      {"every cell off the map listed", dying, false, SaveSection::None},
      {"a cell off the map not listed", dying, true, SaveSection::Map},
      {"a default past the unit slots", static_cast<uint16_t>(kMaxUnits), false, SaveSection::Map},
  };
  for (const auto& g : grids) {
    SCOPED_TRACE(g.what);
    std::vector<uint16_t> stored = cells;
    for (uint16_t& c : stored)
      if (c == dying) c = g.def;
    Bytes section;
    ASSERT_TRUE(WriteSparseGrid(section, g.def, stored.data(), kMapCells));
    if (g.dropOffCell) {
      // The entries are in index order: take out the off cell's and count one less.
      for (size_t e = 4; e < section.size(); e += 4)
        if (Get16(section, e) == offCell) {
          section.erase(section.begin() + static_cast<std::ptrdiff_t>(e), section.begin() + static_cast<std::ptrdiff_t>(e + 4));
          break;
        }
      Put16(section, 0, static_cast<uint16_t>(Get16(section, 0) - 1));
    }
    Bytes b(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(grid));
    b.insert(b.end(), section.begin(), section.end());
    b.insert(b.end(), good.begin() + static_cast<std::ptrdiff_t>(gridEnd), good.end());
    ASSERT_EQ(LoadSaveBytes(b), g.section);
    if (g.section != SaveSection::None) continue;
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), CorpseMap));
  }
}

// ---- Two processes ----

// Run by the test below in a process of its own: loads the save, plays 512
// ticks giving the same command at tick 10, and logs the digest every 64.
TEST_F(SaveFile, DISABLED_LoadAndPlay) {
  const char* file = std::getenv("SAVE_TEST_FILE");
  const char* log = std::getenv("SAVE_TEST_LOG");
  ASSERT_TRUE(file && log);
  ASSERT_TRUE(LoadGame(file));
  GameTickNo = 0;
  FirstFrame();
  std::string lines;
  for (int t = 1; t <= 512; t++) {
    if (t == 10) {
      CmdSelectRect(0, 1, 1, msx, msy);
      CmdGroupMove(0, 40, 40);
    }
    Frame();
    if (t % 64 == 0) {
      char line[40];
      std::snprintf(line, sizeof line, "%d %016llx\n", t, static_cast<unsigned long long>(StateDigest()));
      lines += line;
    }
  }
  harness::WriteFile(log, lines);
}

TEST_F(SaveFile, TheSameSaveInTwoFreshProcessesGivesTheSameDigests) {
  BuildScenario();
  ASSERT_TRUE(SaveGame("save0.sav", "shared", 9));
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  auto run = [&](const std::string& log) {
    std::string out;
    const int status = harness::RunProcess(
        {self, "--gtest_also_run_disabled_tests", "--gtest_filter=SaveFile.DISABLED_LoadAndPlay"},
        {"SAVE_TEST_FILE=" + dir->File("save0.sav"), "SAVE_TEST_LOG=" + dir->File(log)}, dir->path(), &out, 240);
    EXPECT_EQ(status, 0) << out;
    const Bytes b = harness::ReadFile(dir->File(log));
    return std::string(b.begin(), b.end());
  };
  const std::string first = run("first.log"), second = run("second.log");
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 8);
  EXPECT_EQ(first, second);
  // The game moved on between the lines.
  std::stringstream in(first);
  std::string a, b;
  std::getline(in, a);
  std::getline(in, b);
  EXPECT_NE(a.substr(a.find(' ')), b.substr(b.find(' ')));
}

}  // namespace

namespace {

// The squads' fields are in the state digest.
TEST(SquadDigest, EachFieldOfASquadChangesTheDigest) {
  Crowd& q = Cities[3].Squads[1];
  const Crowd kept = q;
  const std::vector<std::function<void()>> changes = {
      [&] { q.Members.push_back(7); },  [&] { q.MemberCount++; }, [&] { q.Flags ^= 1; },
      [&] { q.Target[4]++; },            [&] { q.Mode++; },         [&] { q.Enemies[31] ^= 1; },
      [&] { Cities[2].Guard.LastScore++; },
  };
  for (size_t i = 0; i < changes.size(); i++) {
    const uint64_t before = StateDigest();
    changes[i]();
    EXPECT_NE(StateDigest(), before) << i;
  }
  q = kept;
}

}  // namespace
