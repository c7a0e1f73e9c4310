// A small walled world for the motion and ask tests: a locked map with its
// border ring, units standing on it as creation leaves them (LLock, UnitMap,
// CellLocks, KindCount), rocks, and the unit part of the game tick.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/random.h"
#include "engine/tick.h"
#include "tests/harness/order_fixture.h"
#include "tests/harness/unit_fixture.h"
#include "units/asks.h"
#include "units/motion.h"

namespace askfix {

constexpr uint8_t kStandKind = 0, kWalkKind = 1;
constexpr uint8_t kKind = 2;  // the units' kind, for KindCount

// One-frame animations, so that a cycle ends every tick once an animation
// was started; the walking one listed second.
inline MonsterType& Type() { return fixture::MakeType({{1, kStandKind, 0}, {1, kWalkKind, 0}}); }

// A fresh world of w by h cells with nothing on it.
inline void World(int w, int h) {
  fixture::MakeMap(w, h);
  unitfix::MakeMap(w, h);
  unitfix::ResetUnits();
  ResetOrderPools();
  Type();
  NAsks = 0;
  AskStamp = 0;
  GameTickNo = 0;
  RandIndex = 0;
  MotionBuf = {kNoBlock, 0, kNoBlock, kNoUnit};
}

// A mobile ground unit of nation 0 standing on (x, y), idle for `idle`
// cycles, its walking slot set and its frames one tick long.
inline Unit& Stand(uint16_t oid, int x, int y, uint8_t idle = 0) {
  Unit& u = fixture::PlaceUnit(oid, *Nations[0].Mon[0], static_cast<uint8_t>(x), static_cast<uint8_t>(y));
  u.UnitKind = kKind;
  u.IdleAnim = kStandKind;
  u.MoveAnim = kWalkKind;
  u.IdleTicks = idle;
  SetAnimSlot(u, 1, kWalkKind, 0);
  u.AnimSpeed = 1;
  int c = unitfix::Cell(x, y);
  if (LLock[c] == 0) IncCellLocks(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
  LLock[c] = 1;
  UnitMap[c] = oid;
  ++*KindCounter(0, static_cast<uint8_t>(x), static_cast<uint8_t>(y), kKind);
  return u;
}

inline void Rock(int x, int y) { unitfix::PutTile(x, y, unitfix::kRock); }

// A one-block program: a step east, then the end.
inline void GiveWalk(Unit& u) {
  ASSERT_TRUE(BeginMotion(u));
  EmitStep(1, 0);
  EmitEnd();
}

// The unit part of one game tick.
inline void Tick() {
  GameTickNo++;
  ClearAsks();
  for (int i = 0; i < MaxObj; i++)
    if (Unit* u = UnitTable[i]) ProcessUnit(*u);
  MoveUnits();
  ClearAsks();
}

// The layers agree with the units: each live unit on its cell in UnitMap and
// LLock, no other unit in UnitMap, CellLocks following LLock and KindCount
// following the units' blocks.
inline void ExpectWorldConsistent() {
  int inMap = 0, live = 0;
  for (uint16_t v : UnitMap) inMap += v != kNoUnit;
  std::vector<int> blocks(4096, 0);
  for (int i = 0; i < MaxObj; i++) {
    Unit* u = UnitTable[i];
    if (!u) continue;
    live++;
    int c = unitfix::Cell(u->x, u->y);
    EXPECT_EQ(UnitMap[c], u->OID) << "unit " << i;
    EXPECT_EQ(LLock[c], 1) << "unit " << i;
    blocks[(u->y / 4) * 64 + u->x / 4]++;
  }
  EXPECT_EQ(inMap, live);
  EXPECT_TRUE(unitfix::LockCountsFollowLocks());
  for (int b = 0; b < 4096; b++) ASSERT_EQ(KindCount[b * kUnitKinds + kKind], blocks[b]) << "block " << b;
}

}  // namespace askfix
