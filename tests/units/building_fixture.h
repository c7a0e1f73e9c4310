// A small world for the building and production tests: a land map with a
// sea, nation 0 with a worker, buildings of every placement, a fighter and
// a ship, all sharing one animation list (standing, walking, working and
// five construction stages).
#pragma once

#include <cstring>

#include "descriptions/monster_type.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "tests/harness/unit_fixture.h"
#include "units/building.h"
#include "units/create.h"
#include "units/nature.h"
#include "units/orders.h"
#include "units/unit_step.h"
#include "units/seawork.h"

namespace buildfix {

enum : int { kWorker, kFarm, kHall, kDock, kRig, kFighter, kShip, kTypes };
constexpr uint8_t kCoastTile = 30;
constexpr int kSiteFrames = 5, kWorkFrames = 3, kStandFrames = 2, kWalkFrames = 4;
constexpr uint16_t kChop = 7;  // the worker's work sound

// Nation 0's collection: one list of four animations for every type.
inline void MakeCollection() {
  struct A {
    uint8_t frames;
    uint16_t kind;
  } anims[] = {{kStandFrames, 0}, {kWalkFrames, 1}, {kWorkFrames, 2}, {kSiteFrames, 6}};
  Nation& n = Nations[0];
  n.GacTable.assign(std::size(anims) * 64, 0);
  n.GmcTable.assign(std::size(anims) * 8, 0);
  for (size_t i = 0; i < std::size(anims); i++) {
    for (int d = 0; d < 8; d++) n.GacTable[i * 64 + d * 8] = anims[i].frames;
    uint8_t* e = &n.GmcTable[i * 8];
    e[0] = static_cast<uint8_t>(i * 64);
    e[4] = static_cast<uint8_t>(anims[i].kind);
  }
}

struct World {
  MonsterType types[kTypes];

  // A w by h land map with the nation's types; stocks full.
  void Make(int w = 40, int h = 40) {
    unitfix::MakeMap(w, h);
    unitfix::ResetUnits();
    unitfix::FillRandom();
    unitfix::ClearLogs();
    GameTickNo = 0;
    TileFlags[kCoastTile] = kTileBlocksShips;
    types[kWorker] = unitfix::GroundType(30, 0);
    types[kWorker].BuildFlags |= MonsterType::BF_CANBUILD;
    types[kWorker].TreeSound = kChop;
    types[kFarm] = unitfix::BuildingType(400, 3, 2, 2);
    types[kFarm].UnitFlags |= MonsterType::UF_FARM;
    types[kFarm].BuildTime = 4;
    SetCosts(types[kFarm], 500, 250);
    types[kHall] = unitfix::BuildingType(800, 4, 3, 2);  // a 3 by 3 footprint
    types[kHall].BuildTime = 10;
    types[kDock] = unitfix::BuildingType(800, 4, 3, 3);
    types[kDock].UnitFlags |= MonsterType::UF_ONCOST;
    types[kRig] = unitfix::BuildingType(650, 4, 3, 3);
    types[kRig].UnitFlags |= MonsterType::UF_ONOIL;
    types[kFighter] = unitfix::GroundType(60, 2);
    types[kFighter].Price = 400;
    types[kFighter].BuildTime = 3;
    SetCosts(types[kFighter], 400, 50);
    types[kShip] = unitfix::GroundType(100, 7);
    types[kShip].MoveFlags |= MonsterType::MF_ONWATER;
    types[kShip].Price = 100;
    types[kShip].BuildTime = 1;
    for (MonsterType& t : types) {
      t.NAnims = 4;
      t.Anims = 0;
    }
    Nation& n = unitfix::SetNation(0, {&types[0], &types[1], &types[2], &types[3], &types[4], &types[5], &types[6]});
    MakeCollection();
    for (auto& list : n.ProduceList) list.clear();
    std::memset(n.ProduceCount, 0, sizeof n.ProduceCount);
    n.ProduceList[kHall] = {kFighter, kWorker};
    n.ProduceCount[kHall] = 2;
    n.ProduceList[kDock] = {kShip};
    n.ProduceCount[kDock] = 1;
    std::memset(ResStock, 0, sizeof ResStock);
    ResStock[0][1] = ResStock[0][2] = ResStock[0][3] = 100000;
    std::memset(ResMap, 0, sizeof ResMap);
    LocalNation = 0;
  }

  static void SetCosts(MonsterType& t, uint16_t gold, uint16_t wood) {
    for (int k = 0; k < 4; k++) {
      t.CostKind[k] = MonsterType::NoCost;
      t.CostAmount[k] = 0;
    }
    t.CostKind[0] = 1;
    t.CostAmount[0] = gold;
    t.CostKind[1] = 2;
    t.CostAmount[1] = wood;
  }

  // A ground unit of the type, created as production creates one.
  static Unit& Make(int type, int x, int y) {
    EXPECT_EQ(CreateUnit(Nations[0], x, y, type), 1) << "type " << type << " at " << x << "," << y;
    return UnitStore[NewUnitID];
  }
  // A complete building at (x, y).
  static Unit& Complete(int type, int x, int y) {
    const int oid = CreateBuilding(Nations[0], type, x, y, false);
    EXPECT_GE(oid, 0) << "type " << type << " at " << x << "," << y;
    Unit& b = UnitStore[oid < 0 ? 0 : oid];
    while (b.BuildDone < b.BuildTotal) ConstructionStep(b);
    return b;
  }
};

}  // namespace buildfix
