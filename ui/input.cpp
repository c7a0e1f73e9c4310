/*
 * Closes an input pass; a latch already at 0 stays 0.
 */
#include "ui/input.h"

#include "engine/shell.h"
#include "platform/platform.h"

void EndInputPass() {
  InputPassDone = 1;
  if (lp) lp = LeftHeld;
  if (rp) rp = RightHeld;
  plat::NotifyInputPass();
}
