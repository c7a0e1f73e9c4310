/*
 * Walks TrackedShots and plots each registered shot and its target cell on the minimap.
 */
#include "airsea/missiles_draw.h"

#include "airsea/missiles.h"
#include "airsea/shots.h"
#include "engine/screen.h"
#include "engine/this_machine.h"

void DrawTrackedShots() {
  if (NTrackedShots == 0) return;
  for (const TrackedShot& t : TrackedShots) {
    if (t.Slot == kFreeEntry || t.Slot >= kShotSlots) continue;
    const Shot& s = Shots[t.Slot];
    // Two map cells to a minimap pixel.
    const int mx = minix + (s.PosX >> 16), my = miniy + (s.PosY >> 16);
    HLine(mx - 1, my, mx + 1, 255);
    VLine(mx, my - 1, my + 1, 255);
    // TargetX is a whole cell and PosX 1/32768 cell: cell 10 is 327680, and both give pixel 5.
    const int tx = minix + s.TargetX / 2, ty = miniy + s.TargetY / 2;
    HLine(tx - 2, ty, tx - 1, 251);
    HLine(tx + 1, ty, tx + 2, 251);
    VLine(tx, ty - 2, ty - 1, 251);
    VLine(tx, ty + 1, ty + 2, 251);
  }
}
