// A small battlefield for the combat tests: a 64 by 64 locked land map, two
// hostile nations (0 and 1) sharing one animation collection, each with a
// soldier type the test shapes, units standing on their cells as creation
// leaves them, and the unit part of the game tick with the presence map
// rebuilt after it as the end of the frame does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/harness/call_trace.h"
#include "ai/city.h"
#include "airsea/missiles.h"
#include "airsea/shots.h"
#include "airsea/weapons.h"
#include "commands/executor.h"
#include "descriptions/weapon_file.h"
#include "descriptions/nation_file.h"
#include "engine/random.h"
#include "engine/sound.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "tests/harness/order_fixture.h"
#include "tests/harness/unit_fixture.h"
#include "units/asks.h"
#include "units/combat.h"
#include "units/graphics.h"
#include "units/orders.h"
#include "units/target_search.h"
#include "units/unit_step.h"
#include "units/walls.h"

namespace combatfix {

constexpr uint8_t kStandKind = 0, kWalkKind = 1, kStrikeKind = 2, kLaunchKind = 4;
constexpr int kHelpRadius = 12;
constexpr int kTestWeapons = 10;

// What a shot in the pool was launched with.
struct Fire {
  int weapon;
  int32_t x, y;  // 1/128 cell
  int speed;
  uint8_t mask;
  uint16_t shooter;
  int tx, ty;
  uint16_t target;
};
// The shots in the pool, in slot order.
inline std::vector<Fire> Fired() {
  std::vector<Fire> v;
  for (int i = 0; i < kShotSlots; i++)
    if (ShotUsed[i]) {
      const Shot& s = Shots[i];
      v.push_back({s.ShotWeapon, s.PosX >> 8, s.PosY >> 8, s.Speed, s.Mask, s.Shooter, s.TargetX, s.TargetY,
                   s.TargetOID});
    }
  return v;
}

class Battle : public ::testing::Test {
 protected:
  void SetUp() override {
    unitfix::MakeMap(64, 64);
    fixture::MakeMap(64, 64);
    unitfix::ResetUnits();
    unitfix::FillRandom();
    ResetOrderPools();
    unitfix::ClearLogs();
    ClearShotPool();
    // Weapons with no look and no sound: their shots only fly.
    NWeapons = kTestWeapons;
    for (int i = 0; i < kTestWeapons; i++) Weapons[i] = Weapon{};
    ClearTrackedShots();
    calls::Answers.clear();
    NAsks = 0;
    AskStamp = 0;
    GameTickNo = 0;
    LocalNation = 0;
    HELP_REQUEST_RADIUS = kHelpRadius;
    for (int r = 0; r < 64; r++)
      for (int j = 0; j < 256; j++) ModTable[r][j] = static_cast<uint8_t>(j % (r + 1));
    for (FlyCell& c : FlyGrid) c = FlyCell{};
    std::fill(std::begin(PresenceMap), std::end(PresenceMap), 0);
    ClearWalls();
    // One collection for both nations: standing, walking, striking, launching.
    fixture::MakeType({{1, kStandKind, 0}, {2, kWalkKind, 0}, {2, kStrikeKind, 0}, {3, kLaunchKind, 0}});
    const MonsterType& shape = *Nations[0].Mon[0];
    for (int n = 0; n < 2; n++) {
      MonsterType& t = types[n];
      t = MonsterType{};
      SetTypeDefaults(t);
      t.NAnims = shape.NAnims;
      t.Anims = shape.Anims;
      t.Life = 100;
      t.SizeX = t.SizeY = 1;
      unitfix::SetNation(n, {&t});
      Nations[n].RoleType[ROLE_SUBMARINE] = NoRoleType;
      Nations[n].AlarmTimer = 0;
      Nations[n].CityLink = nullptr;
    }
    Nations[1].GacTable = Nations[0].GacTable;
    Nations[1].GmcTable = Nations[0].GmcTable;
  }
  void TearDown() override {
    calls::Recording = false;
    calls::Answers.clear();
    for (Nation& n : Nations) n.CityLink = nullptr;
    ClearShotPool();
    NWeapons = 0;
  }

  // A unit of the nation's soldier type standing on (x, y), as creation
  // leaves it (its first cycle ends after 6 ticks), with a serial of its own.
  Unit& Put(uint16_t oid, int nation, int x, int y) {
    const MonsterType& t = types[nation];
    Unit& u = fixture::PlaceUnit(oid, t, static_cast<uint8_t>(x), static_cast<uint8_t>(y));
    u.Owner = u.NNum = static_cast<uint8_t>(nation);
    u.NMask = static_cast<uint8_t>(1 << nation);
    u.Serial = static_cast<uint16_t>(oid * 7 + 1);
    u.ReloadTime = static_cast<uint8_t>(t.DelayTime);
    u.WeaponRec = t.MainWeapon;
    u.SearchTries = t.SearchTries;
    u.MoveAnim = kWalkKind;
    SetAnimSlot(u, kSlotWalk, kWalkKind, 0);
    Lock(u);
    return u;
  }
  // A building of the nation standing on its sx by sy footprint.
  Unit& PutBuilding(uint16_t oid, int nation, int x, int y, int sx, int sy) {
    Unit& u = Put(oid, nation, x, y);
    u.capBuilding = true;
    u.Mobile = false;
    u.SizeX = static_cast<uint8_t>(sx);
    u.SizeY = static_cast<uint8_t>(sy);
    Lock(u);
    return u;
  }
  static void Lock(const Unit& u) {
    for (int y = u.y; y < u.y + u.SizeY; y++)
      for (int x = u.x; x < u.x + u.SizeX; x++) {
        int c = unitfix::Cell(x, y);
        if (LLock[c] == 0) IncCellLocks(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
        LLock[c] = 1;
        UnitMap[c] = u.OID;
        if (u.capBuilding) LMap[c] = 1;
      }
  }

  // The unit part of one game tick, then the end of the frame's rebuild of
  // the presence map.
  static void Tick() {
    GameTickNo++;
    ClearAsks();
    for (int i = 0; i < MaxObj; i++)
      if (Unit* u = UnitTable[i]) ProcessUnit(*u);
    MoveUnits();
    ClearAsks();
    BuildPresenceMap();
  }

  static const Order* Running(const Unit& u) { return u.LocalOrder == kNoOrder ? nullptr : &OrderAt(u.LocalOrder); }
  static int Orders(const Unit& u) {
    int n = 0;
    for (uint16_t o = u.LocalOrder; o != kNoOrder && n < 100; o = OrderAt(o).next) n++;
    return n;
  }

  MonsterType types[2];
};

}  // namespace combatfix
