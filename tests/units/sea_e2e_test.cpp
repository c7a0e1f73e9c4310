// End to end on the kit's coast map: a sea worker builds an oil platform on
// an oil spot, becomes its tanker and carries oil to a refinery on the
// coast, 10 a trip; without a coast building its order ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "descriptions/monster_type.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "tests/harness/play_fixture.h"
#include "tools/datakit/types.h"
#include "units/building.h"
#include "units/create.h"
#include "units/nature.h"
#include "units/seawork.h"
#include "units/unit_step.h"

namespace {

using play::PlayTest;
using namespace datakit::types;

inline int Cell(int x, int y) { return y * kMapSide + x; }

// A ship of the nation's type on the free even water cell (x, y), as the
// ship creator will make one.
Unit& PutShip(Nation& n, int type, int x, int y) {
  const int slot = LowestFreeSlot();
  Unit& u = OpenSlot(slot);
  MonsterType& t = *n.Mon[type];
  InitUnit(u, t);
  u.OID = static_cast<uint16_t>(slot);
  u.Owner = u.NNum = n.NatNum;
  u.NMask = n.NatMask;
  u.TypeRec = u.NIndex = static_cast<uint16_t>(type);
  u.UnitKind = t.Kind;
  u.Layer = 1;
  u.IsShip = u.Mobile = u.Ready = true;
  u.Worker = t.BuildFlags & MonsterType::BF_CANBUILD;
  u.NoSearchVictim = t.UnitFlags & MonsterType::UF_NOSEARCHVICTIM;
  u.NoAnswer = t.UnitFlags & MonsterType::UF_NOANSWER;
  u.SizeX = u.SizeY = 1;
  u.Life = u.MaxLife = t.Life;
  u.x = static_cast<uint8_t>(x);
  u.y = static_cast<uint8_t>(y);
  u.WorkTarget = u.EnemyID = kNoUnit;
  u.EnemyDist = 5000;
  u.DamageFactor = 16;
  u.CrowdLink = u.FormLink = kNoLink;
  u.GroupLink = kNoGroup;
  u.WeaponRec = t.MainWeapon;
  u.MoveAnim = 1;
  u.SeeRange = t.Vision;
  u.LightMode = t.LightMode;
  u.LightRange = t.LightRange;
  SetAnimSlot(u, kSlotStand, 0, 0);
  StartAnim(u, kSlotStand);
  u.AnimSpeed = 10;
  UnitMap[Cell(x, y)] = u.OID;
  WLock[Cell(x, y)] = 1;
  ++*KindCounter(n.NatNum, u.x, u.y, u.UnitKind);
  return u;
}

TEST_F(PlayTest, ASeaWorkerBuildsAnOilPlatformAndItsTankerCarriesOil) {
  StartGame("coast128.kv");
  Nation& n = Nations[LocalNation];
  ASSERT_TRUE(n.Mon[kTanker]->BuildFlags & MonsterType::BF_CANBUILD);
  ASSERT_EQ(n.RoleType[ROLE_OILBASE], kOilPlatform);
  // The first oil spot of the map, and the coast building site nearest it.
  int sx = 0, sy = 0;
  for (int i = 0; i < 128 * 128 && !sx; i++)
    if (ResMap[i]) sx = 2 * (i % 128), sy = 2 * (i / 128);
  ASSERT_NE(sx, 0) << "the kit's coast map has oil";
  int dx = 0, dy = 0, best = 1 << 30;
  for (int y = 1; y <= msy; y++)
    for (int x = 1; x <= msx; x++) {
      const int d = std::max(std::abs(x - sx), std::abs(y - sy));
      if (d < best && CanPlace(n, kRefinery, x, y)) best = d, dx = x, dy = y;
    }
  ASSERT_NE(dx, 0) << "a coast site";
  PlaceObject(LocalNation, dx, dy, kRefinery);
  ASSERT_NE(UnitMap[Cell(dx, dy)], kNoUnit);
  Unit& refinery = UnitStore[UnitMap[Cell(dx, dy)]];
  ResStock[LocalNation][1] = ResStock[LocalNation][2] = ResStock[LocalNation][3] = 10000;
  const int rig = CreateBuilding(n, kOilPlatform, sx - 1, sy - 1);
  ASSERT_GE(rig, 0);
  Unit& platform = UnitStore[rig];
  EXPECT_TRUE(platform.IsShip);
  // The sea worker on the nearest free even water cell below the spot.
  int wx = 0, wy = 0;
  for (int y = sy + 4; y <= msy && !wx; y += 2)
    if (WLock[Cell(sx, y)] == 0 && UnitMap[Cell(sx, y)] == kNoUnit) wx = sx, wy = y;
  ASSERT_NE(wx, 0);
  Unit& ship = PutShip(n, kTanker, wx, wy);
  ASSERT_TRUE(OrderSeaBuild(ship, rig, PrioPlayer));

  int ticks = 0;
  for (; ticks < 60000 && !platform.Ready; ticks++) GameTick();
  ASSERT_TRUE(platform.Ready) << "built in " << ticks << " ticks";
  ASSERT_NE(ship.LocalOrder, kNoOrder);
  EXPECT_EQ(OrderAt(ship.LocalOrder).DoLink, H_OilHarvestLink) << "the sea worker becomes the tanker";

  // Two deliveries of 10.
  const int32_t start = ResStock[LocalNation][kOil];
  std::vector<int32_t> stocks{start};
  bool inside = false;
  for (int t = 0; t < 60000 && stocks.size() < 3; t++) {
    GameTick();
    inside = inside || ship.WorkState == 2;
    if (ResStock[LocalNation][kOil] != stocks.back()) stocks.push_back(ResStock[LocalNation][kOil]);
  }
  EXPECT_TRUE(inside);
  EXPECT_EQ(stocks, (std::vector<int32_t>{start, start + 10, start + 20}));

  // The picture: the platform, the tanker and the refinery.
  mapx = std::max(1, std::min(sx, dx) - 4);
  mapy = std::max(1, std::min(sy, dy) - 4);
  FirstFrame();
  for (int f = 0; f < 3; f++) Frame();
  const std::filesystem::path out = std::filesystem::path(GAME_FAIL_PNG_DIR).parent_path() / "test-artifacts";
  std::filesystem::create_directories(out);
  CopyToScreen();
  EXPECT_TRUE(harness::WriteScreenPng((out / "sea_e2e.png").string()));

  // Without a coast building the order ends, wherever the tanker is.
  Die(refinery);
  for (int t = 0; t < 60000 && ship.LocalOrder != kNoOrder; t++) GameTick();
  EXPECT_EQ(ship.LocalOrder, kNoOrder);
  EXPECT_FALSE(ship.Dead);
  EXPECT_EQ(UnitMap[Cell(ship.x, ship.y)], ship.OID) << "on the grid";
  EXPECT_EQ(ResStock[LocalNation][kOil], start + 20);
}

}  // namespace
