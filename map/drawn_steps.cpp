#include "map/drawn_steps.h"

#include "airsea/shots.h"
#include "engine/tick.h"
#include "map/fog.h"
#include "units/nature.h"

namespace {

// The game tick whose drawing moved the projectiles last. A tick is known
// by its number and its start time together, since a load by command sets
// the number back to 0. It stays out of the digest: it tells which drawing
// moves them, not where anything is.
int ShotTickNo = 0, ShotTickStart = 0;

}  // namespace

bool AdvanceDrawnSteps() {
  const bool moved = GameTickNo != ShotTickNo || TickStart != ShotTickStart;
  if (moved) {
    ShotTickNo = GameTickNo;
    ShotTickStart = TickStart;
    ProcessShots();
  }
  if (FogOn) DiffuseFog();
  if (EditorMode)
    for (auto& stock : ResStock) stock[1] = stock[2] = stock[3] = 100000;
  return moved;
}

void ResetDrawnSteps() { ShotTickNo = ShotTickStart = 0; }

void DrawnStepsDoneForThisTick() {
  ShotTickNo = GameTickNo;
  ShotTickStart = TickStart;
}
