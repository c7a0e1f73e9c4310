// The per-tick step of a ground unit and its animation.
//
// Every tick a unit keeps its timers, lights the fog for the local player,
// looks for targets and advances its animation clock; at the end of each
// animation cycle it runs its motion program or its running order's
// handler, so a unit acts once per cycle and walks as fast as its walking
// animation plays.
#pragma once

#include <cstdint>

#include "units/graphics.h"  // FacingEntry
#include "units/unit.h"

// Animation slots of a unit.
enum : int { kSlotStand = 0, kSlotWalk = 1, kSlotWork = 2, kSlotDie = 3, kAnimSlots = 5 };
// AnimSpeed values with a meaning of their own.
constexpr uint8_t kAnimHoldCorpse = 250;  // the dead unit's last hold
constexpr uint8_t kAnimKeepFrame = 255;   // the frame never advances; a cycle ends every tick

// One tick of a ground unit on the map, ProcessUnit's work.
void StepGroundUnit(Unit& u);
// One tick of a ground unit; does nothing for ships, aircraft and units
// aboard a transport. Inline: the unit pass passes over those without a
// call.
inline void ProcessUnit(Unit& u) {
  if (u.Layer == 0 && !u.Aboard) StepGroundUnit(u);
}

// Points a slot at the type's animation of this kind and sub-kind: the exact
// pair, else the first of that kind, else the type's first animation (none
// when the type has no animations).
// Inline, the slot that already holds the pair: most calls find it so.
void SetAnimSlotFromList(Unit& u, int slot, uint8_t kind, uint16_t subKind);
inline void SetAnimSlot(Unit& u, int slot, uint8_t kind, uint16_t subKind) {
  if (slot < 0 || slot >= kAnimSlots) return;
  const AnimSlotEntry& s = u.AnimSlot[slot];
  if (s.Kind == kind && s.SubKind == subKind && s.Anim != kNoAnim) return;
  SetAnimSlotFromList(u, slot, kind, subKind);
}
// Makes the slot's animation current for the unit's facing (facings 5..7
// play entries 3..1 mirrored) and starts it with one-tick frames. Inline:
// every step, stop and blow starts one.
inline void StartAnim(Unit& u, int slot) {
  int32_t anim = slot >= 0 && slot < kAnimSlots ? u.AnimSlot[slot].Anim : kNoAnim;
  bool mirrored = false;
  uint32_t entry = FacingEntry(anim < 0 ? 0 : static_cast<uint32_t>(anim), u.Facing, mirrored);
  u.CurAnim = anim < 0 ? kNoAnim : static_cast<int32_t>(entry);
  u.Mirrored = mirrored;
  u.AnimFrame = 0;
  u.AnimTick = 0;
  u.AnimSpeed = 1;
}
// Returns every block of the unit's motion program to the pool. Inline,
// the unit without one: most calls find none.
void FreeMotionBlocks(Unit& u);
inline void FreeMotion(Unit& u) {
  if (u.Motion != kNoBlock) {
    FreeMotionBlocks(u);
    return;
  }
  u.MotionPos = 0;
}
// Smoke of a burning unit or a badly damaged finished building; nothing
// for a unit that is neither burning nor a building.
void SpawnDamageSmoke(Unit& u);
// Lights one fog cell; the map's last column and row are left alone.
void LandRevealCell(int x, int y);
// Lights the fog around the unit by its LightMode (ships light as ground
// units do).
void LightUnit(const Unit& u);
// Advances the animation clock by one tick; true when the cycle ended
// (the unit acts then), false while frames remain. Inline: every unit's
// tick runs it.
inline bool AnimCycleEnds(Unit& u) {
  // The clock: two counts per tick up to AnimSpeed, so a frame lasts
  // AnimSpeed / 2 + 1 ticks; 255 ends a frame every tick.
  int tick = u.AnimTick + 1;
  if (tick < u.AnimSpeed) {
    u.AnimTick = static_cast<uint8_t>(tick + 1);
    if (u.AnimSpeed != kAnimKeepFrame) return false;
  }
  u.AnimTick = 0;
  // An animation without frames has no frame to advance to.
  if (u.AnimSpeed != kAnimKeepFrame && u.AnimFrame < CurAnimFrames(u) - 1) {
    u.AnimFrame++;
    return false;
  }
  return true;
}

// ---- The end of an animation cycle, which the ship step shares ----
// A dying unit's cycle end: the first holds the last frame of its death
// (AnimSpeed 250); the next gives back its cells (`release`) and frees its
// slot with whatever orders it still held.
void EndDeathCycle(Unit& u, void (*release)(const Unit&));
// The opening of a living unit's cycle end: the frame back to the first
// (unless it is kept), no slide, no step wished, one more idle cycle. A unit
// at Life 0 dies: false then, and the cycle ends there.
bool OpenLiveCycleEnd(Unit& u);
// The cycle's end of a unit with no motion program: the standing animation
// (unless the frame is kept) and Engaged cleared, then the running order's
// handler, or with no order the frame back to the first. `deferring`
// (ground units): an order with a defer byte waits in the deferred ring
// instead.
void EndStandingCycle(Unit& u, bool deferring);

// Frames the slot's animation has for the unit's facing, whatever animation
// is current; 0 when the slot has none.
int SlotAnimFrames(const Unit& u, int slot);
