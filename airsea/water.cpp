/*
 * Drives ships through a tick and keeps the two water layers they move over. ProcessShip runs a
 * ship's timers and, when its animation cycle ends, its death or its orders and motion, which may
 * file a step as an ask. MoveShips then resolves the filed asks and grants or refuses them. The
 * other functions mark land and border in WLock and WMap, or set, keep and put back the cells
 * around an anchor through one shared buffer.
 */
#include "airsea/water.h"

#include <cstring>

#include "airsea/ships.h"
#include "engine/this_machine.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "units/asks.h"
#include "units/create.h"
#include "units/motion.h"
#include "units/orders.h"
#include "units/target_search.h"
#include "units/unit.h"
#include "units/unit_step.h"

// ShipGetNeighbours and ShipSaveNeighbours both fill this buffer, so neither may run between a
// save and its restore.
uint8_t ShipNeighbourBuf[16];

namespace {

// Each coordinate wraps at 256, so an offset past the edge still gives a valid index: (-2, 3)
// becomes 3 * 256 + 254 = 1022.
uint16_t Cell(int x, int y) { return static_cast<uint16_t>(((y & 255) << 8) | (x & 255)); }

void SetWaterRing(int x, int y) {
  const int i = y * kMapSide + x;
  if (i >= 0 && i < kWaterCells) WLock[i] = WMap[i] = 2;
}

// The anchor's marks go with the ship's corpse.
void ReleaseAnchor(const Unit& u) {
  const uint16_t c = Cell(u.x, u.y);
  CorpseMap[c] = 0xFFFF;
  WLock[c] = WMap[c] = 0;
}

void EndShipLiveCycle(Unit& u) {
  if (!OpenLiveCycleEnd(u)) return;
  if (!u.NoSearchVictim) SearchVictim(u);
  if (u.LocalOrder == kNoOrder) u.OrderPrio = 0;

  // A pending motion program comes first. Orders up to kOrderTypeRunsWhileMoving wait until it is
  // gone; the order is looked up after the motion has run.
  if (u.Motion != kNoBlock) {
    ExecuteMotion(u, ShipMakeAsk);
    if (u.LocalOrder != kNoOrder && OrderAt(u.LocalOrder).OrderType > kOrderTypeRunsWhileMoving)
      RunHandler(OrderAt(u.LocalOrder), u);
    return;
  }
  EndStandingCycle(u, false);
}

void DenyShip(const Ask& a, Unit& u) {
  u.IdleTicks = static_cast<uint8_t>(u.IdleTicks + 1);
  // An ask with kAskKeepGoing leaves the motion program alone and pushes nobody.
  if (!(a.unit & kAskKeepGoing)) {
    const uint16_t there = UnitMap[Cell(a.x + a.dx, a.y + a.dy)];
    Unit* blocker = there != kNoUnit ? UnitAt(there) : nullptr;
    if (blocker) {
      // Asked only from the second refused cycle on.
      if (u.IdleTicks > 1) ShipStepAside(*blocker, u.Facing);
    } else {
      FreeMotion(u);  // an obstacle: the order plans again
    }
  }
  SetAnimSlot(u, kSlotStand, u.IdleAnim, 0);
  StartAnim(u, kSlotStand);
  u.StepRefused = true;
}

uint16_t Neighbour(int x, int y, int d) { return Cell(x + 2 * StepDX[d], y + 2 * StepDY[d]); }

}  // namespace

// Tiles count from 0 and are stored by column, the layers from 1 and by row, so the first tile
// belongs to cell (1, 1). Open tiles write nothing, which leaves the layers' earlier values in
// place.
void InitWaterLocks() {
  if (!ValidMapSize(msx, msy)) return;
  for (int x = 1; x <= msx; x++)
    for (int y = 1; y <= msy; y++)
      if (TileFlags[TileMap[(x - 1) * kMapSide + (y - 1)]] & kTileBlocksShips) WLock[y * kMapSide + x] = WMap[y * kMapSide + x] = 1;
  SetWaterBorder();
}

// Anchors are even and steps are two cells, so with msx = 64 a step east lands on 66 and with msx
// = 63 on 64: both far columns are needed. On the near side 0 is enough.
void SetWaterBorder() {
  if (!ValidMapSize(msx, msy)) return;
  for (int y = 0; y <= msy + 1; y++) {
    SetWaterRing(0, y);
    SetWaterRing(msx + 1, y);
    SetWaterRing(msx + 2, y);
  }
  for (int x = 0; x <= msx; x++) {
    SetWaterRing(x, 0);
    SetWaterRing(x, msy + 1);
    SetWaterRing(x, msy + 2);
  }
}

void ShipRevealCell(int x, int y) { LandRevealCell(x, y); }

void ProcessShip(Unit* unit) {
  if (!unit || unit->Layer != 1) return;
  Unit& u = *unit;
  if (u.NNum == LocalNation) LightUnit(u);
  if (u.Reload > 0) u.Reload--;
  // Lighting and reloading happen on every tick, but orders, motion and death wait for the tick
  // that ends an animation cycle.
  if (!AnimCycleEnds(u)) return;
  if (u.Dead)
    EndDeathCycle(u, ReleaseAnchor);
  else
    EndShipLiveCycle(u);
}

void MoveShips() {
  ShipResolveAsks();
  const int n = NAsks < 0 ? 0 : NAsks > kMaxAsks ? kMaxAsks : NAsks;
  for (int i = 0; i < n; i++) {
    if (AskGrant[i] == kAskVoid) continue;
    Ask& a = Asks[i];
    // The ask's unit word holds flags beside the OID, so it must be masked before the lookup.
    Unit* u = UnitAt(a.unit & kAskUnitMask);
    if (!u || u->Layer != 1) continue;
    if (AskGrant[i] == kAskGranted)
      GrantAsk(a, *u, true);
    else
      DenyShip(a, *u);
  }
}

void ShipGetNeighbours(int x, int y) {
  for (int d = 0; d < 8; d++) ShipNeighbourBuf[d] = ShipNeighbourBuf[d + 8] = WMap[Neighbour(x, y, d)];
}

// Unlike ShipGetNeighbours, the second half holds WLock here and is no repeat of the first.
void ShipSaveNeighbours(int x, int y) {
  for (int d = 0; d < 8; d++) {
    ShipNeighbourBuf[d] = WMap[Neighbour(x, y, d)];
    ShipNeighbourBuf[d + 8] = WLock[Neighbour(x, y, d)];
  }
}

void ShipRestoreNeighbours(int x, int y) {
  for (int d = 0; d < 8; d++) {
    WMap[Neighbour(x, y, d)] = ShipNeighbourBuf[d];
    WLock[Neighbour(x, y, d)] = ShipNeighbourBuf[d + 8];
  }
}

// Directions run clockwise from north, so 7, 6, 5 lie west. A cell on a corner of the zone matches
// two edges and blocks five neighbours. Old values are overwritten; save them first if they must
// come back.
void ShipWallZone(int x, int y, int x0, int y0, int x1, int y1) {
  auto block = [&](int d) {
    const uint16_t c = Neighbour(x, y, d);
    WLock[c] = WMap[c] = 1;
  };
  if (static_cast<uint8_t>(x) == static_cast<uint8_t>(x0)) block(7), block(6), block(5);
  if (static_cast<uint8_t>(x) == static_cast<uint8_t>(x1)) block(1), block(2), block(3);
  if (static_cast<uint8_t>(y) == static_cast<uint8_t>(y0)) block(7), block(0), block(1);
  if (static_cast<uint8_t>(y) == static_cast<uint8_t>(y1)) block(5), block(4), block(3);
}
