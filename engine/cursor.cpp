#include "engine/cursor.h"

#include "engine/pending.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/shell.h"

void SetMousePos(int x, int y, unsigned keys) {
  // Before the display exists the surface has no row width to hold x to.
  if (RSCRSizeX > 0 && x > RSCRSizeX - 1) x = RSCRSizeX - 1;
  if (x == mx && y == my) return;
  mx = x;
  my = y;
  LeftHeld = (keys & 1u) ? 1 : 0;
  RightHeld = (keys & 2u) ? 1 : 0;
}
