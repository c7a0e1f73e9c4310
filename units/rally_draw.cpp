/*
 * Draws the gathered rally cells without changing them; both views walk the same list, and the
 * game tick alone sets the blink phase.
 */
#include "units/rally_draw.h"

#include "engine/rlc.h"
#include "engine/rlc_draw.h"
#include "engine/screen.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "engine/tick.h"

namespace {

bool BlinkedOff(int shownFrom) { return (GameTickNo & 7) < shownFrom; }

void DrawCrosses(int cell) {
  if (BlinkedOff(3)) return;
  for (int i = 0; i < RallyMarkers.count; i++) {
    const int mx = RallyMarkers.x[i], my = RallyMarkers.y[i];
    if (mx < mapx || mx >= mapx + smaplx || my < mapy || my >= mapy + smaply) continue;
    // Two columns right of mapx is 64 pixels from smapx at cell size 32.
    DrawRlc(smapx + (mx - mapx) * cell, smapy + (my - mapy) * cell, XrCross, 0, LocalNation);
  }
}

}  // namespace

void DrawRallyMarkers() {
  if (HalfView) return DrawRallyMarkersHalf();
  DrawCrosses(32);
}

void DrawRallyMarkersHalf() { DrawCrosses(16); }

void DrawRallyMarkersMini() {
  if (BlinkedOff(5)) return;
  for (int i = 0; i < RallyMarkers.count; i++) {
    // Two cells share a pixel: columns 10 and 11 both give minix + 5.
    const int px = minix + RallyMarkers.x[i] / 2, py = miniy + RallyMarkers.y[i] / 2;
    HLine(px, py, px, 251);
  }
}
