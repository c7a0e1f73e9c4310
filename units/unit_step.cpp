#include "units/unit_step.h"

#include "airsea/weapons.h"
#include "descriptions/monster_type.h"
#include "engine/random.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "units/create.h"
#include "units/graphics.h"
#include "units/motion.h"
#include "units/move_orders.h"
#include "units/orders.h"
#include "units/rally.h"
#include "units/walls.h"
#include "units/target_search.h"
#include "units/unit.h"

namespace {

// ---- The type's animation list ----

int AnimCount(const Unit& u) {
  const MonsterType* t = u.Type();
  return t ? t->NAnims : 0;
}

// Entry i of the type's animation list; false when it lies outside the table.
bool ListEntry(const Unit& u, int i, AnimSlotEntry& e) {
  const MonsterType* t = u.Type();
  AnimListEntry l;
  if (!t || u.Owner >= 8 || !TypeAnim(Nations[u.Owner], *t, i, l)) return false;
  e.Anim = l.Anim > 0x7FFFFFFFu ? kNoAnim : static_cast<int32_t>(l.Anim);
  e.Kind = l.Kind;
  e.SubKind = l.SubKind;
  return true;
}

}  // namespace

// ---- Lighting ----

void LightUnit(const Unit& u) {
  int x = u.x, y = u.y;
  switch (u.LightMode) {
    case 0:
      if (u.SizeX == 1) {
        LandRevealCell(x, y);
      } else {
        for (int dy = 0; dy < u.SizeY; dy++)
          for (int dx = 0; dx < u.SizeX; dx++) LandRevealCell(x + dx, y + dy);
      }
      break;
    case 1:
    case 2: {
      int cx = x + u.SizeX / 2, cy = y + u.SizeY / 2, r = u.LightRange;
      LandRevealCell(cx, cy);
      LandRevealCell(cx + r, cy);
      LandRevealCell(cx - r, cy);
      LandRevealCell(cx, cy + r);
      LandRevealCell(cx, cy - r);
      if (u.LightMode == 2) {
        int d = r - r / 4;
        LandRevealCell(cx + d, cy + d);
        LandRevealCell(cx - d, cy - d);
        LandRevealCell(cx + d, cy - d);
        LandRevealCell(cx - d, cy + d);
      }
      break;
    }
    default:
      break;
  }
}

// ---- The end of an animation cycle ----

void EndDeathCycle(Unit& u, void (*release)(const Unit&)) {
  if (u.AnimSpeed != kAnimHoldCorpse) {
    u.AnimSpeed = kAnimHoldCorpse;
    return;
  }
  release(u);
  ClearOrders(u);
  if (UnitAt(u.OID) == &u) UnitTable[u.OID] = nullptr;
}

bool OpenLiveCycleEnd(Unit& u) {
  if (u.AnimSpeed != kAnimKeepFrame) u.AnimFrame = 0;
  u.SubX = u.SubY = 0;
  u.StepWanted = false;
  u.IdleTicks = static_cast<uint8_t>(u.IdleTicks + 1);
  if (u.Life == 0) {
    Die(u);
    return false;
  }
  return true;
}

void EndStandingCycle(Unit& u, bool deferring) {
  if (u.AnimSpeed != kAnimKeepFrame) StartAnim(u, kSlotStand);
  u.Engaged = false;
  if (u.LocalOrder != kNoOrder) {
    const Order& o = OrderAt(u.LocalOrder);
    if (deferring && o.defer != 0 && !u.Deferred)
      DeferOrder(u.OID);
    else
      RunHandler(o, u);
  } else if (u.AnimSpeed != kAnimKeepFrame) {
    u.AnimFrame = 0;
  }
}

namespace {

// The corpse goes from the map when it is still this unit's.
void ReleaseCorpse(const Unit& u) {
  uint16_t& corpse = CorpseMap[u.y * kMapSide + u.x];
  if (corpse == u.OID) corpse = 0xFFFF;
}

void EndLiveCycle(Unit& u) {
  if (!OpenLiveCycleEnd(u)) return;
  if (u.Life == 1 && !u.capBuilding && GetRandom() < 1024) u.Life = 0;

  uint16_t running = u.LocalOrder;
  if (running == kNoOrder) {
    u.OrderPrio = 0;
    if (u.AutoWork) Wander(u);
  }

  if (u.Motion != kNoBlock) {
    if (running != kNoOrder && OrderAt(running).OrderType > kOrderTypeRunsWhileMoving) RunHandler(OrderAt(running), u);
    if (u.Motion != kNoBlock) ExecuteMotion(u);
    return;
  }
  EndStandingCycle(u, true);
}

}  // namespace

void StepGroundUnit(Unit& u) {
  // A frame that ends now may end the cycle, whose handler reads the running
  // order: fetched here, it arrives while the unit searches.
  if ((u.AnimTick + 1 >= u.AnimSpeed || u.AnimSpeed == kAnimKeepFrame) && u.LocalOrder < kOrderPoolSize)
    __builtin_prefetch(&OrderPool.rec[u.LocalOrder]);

  if (u.MaxMagic != 0 && u.Magic < u.MaxMagic && (GameTickNo & 7) == 0) u.Magic++;
  if (u.Burning || u.capBuilding) SpawnDamageSmoke(u);
  if (u.Regenerates && u.Life < u.MaxLife && (GameTickNo & 3) == 0) u.Life++;
  if (u.NNum == LocalNation) LightUnit(u);

  if (u.FactorTimer != 0) {
    if (u.FactorTimer == 1) u.DamageFactor = 16;
    u.FactorTimer--;
  }

  // A dying unit takes no new targets: whatever it took would outlive it.
  if (!u.Dead) {
    if (!u.NoSearchVictim) SearchVictim(u);
    if (u.SeekWalls) SeekWallNear(u);
  }

  if (u.Reload != 0) {
    u.Reload--;
  } else if (u.Defender) {
    if (u.Charges < 20) u.Charges++;
    u.Reload = 3000;
  }

  if (!AnimCycleEnds(u)) return;
  if (u.Dead)
    EndDeathCycle(u, ReleaseCorpse);
  else
    EndLiveCycle(u);
}

void SetAnimSlotFromList(Unit& u, int slot, uint8_t kind, uint16_t subKind) {
  if (slot < 0 || slot >= kAnimSlots) return;
  AnimSlotEntry& s = u.AnimSlot[slot];
  int n = AnimCount(u);
  AnimSlotEntry e;
  for (int i = 0; i < n && ListEntry(u, i, e); i++)
    if (e.Kind == kind && e.SubKind == subKind) {
      s = e;
      return;
    }
  for (int i = 0; i < n && ListEntry(u, i, e); i++)
    if (e.Kind == kind) {
      s = {e.Anim, kind, subKind};
      return;
    }
  // A type without animations has no fallback either.
  s = {kNoAnim, 0, 0};
  if (n > 0 && ListEntry(u, 0, e)) s.Anim = e.Anim;
}

int SlotAnimFrames(const Unit& u, int slot) {
  const int32_t anim = slot >= 0 && slot < kAnimSlots ? u.AnimSlot[slot].Anim : kNoAnim;
  if (anim < 0) return 0;
  bool mirrored = false;
  return AnimEntryFrames(u, static_cast<int32_t>(FacingEntry(static_cast<uint32_t>(anim), u.Facing, mirrored)));
}

void FreeMotionBlocks(Unit& u) {
  // Stops at a block that is not in use, so a damaged chain cannot loop.
  for (uint16_t b = u.Motion; b != kNoBlock && b < kPathPoolSize && PathPool.used[b];) {
    uint16_t next = BlockAt(b).next;
    FreePathBlock(b);
    b = next;
  }
  u.Motion = kNoBlock;
  u.MotionPos = 0;
}

void SpawnDamageSmoke(Unit& u) {
  if (u.Burning) {
    if (GetRandom() < 2000) SpawnSmoke(u.x * 128, u.y * 128);
    return;
  }
  // The flags first: only a finished building smokes, and the type lies in
  // another record.
  if (!u.capBuilding || u.BuildDone != u.BuildTotal) return;
  const MonsterType* t = u.Type();
  if (!t || u.Life >= t->Life / 2) return;
  // Wider footprints spread the puffs further; rows past the table's last
  // would read beyond it.
  int row = 8 * u.SizeX - 8;
  if (row < 0) row = 0;
  if (row > 63) row = 63;
  for (int i = 0; i < 2; i++) {
    if (GetRandom() >= 8000) continue;
    int g1 = GetRandom();
    int g2 = GetRandom();
    SpawnSmoke(u.x * 128 + 16 * ModTable[row][g1 & 255], u.y * 128 + 16 * ModTable[row][g2 & 255]);
  }
}

void LandRevealCell(int x, int y) {
  if (x >= 1 && x <= msx - 1 && y >= 1 && y <= msy - 1) FogMap[y * kMapSide + x] = 0x3FFF;
}
