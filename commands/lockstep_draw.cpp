/*
 * Centres the pause text on the map view and shows it at once, and consumes a waiting F3 press.
 */
#include "commands/lockstep_draw.h"

#include "engine/font.h"
#include "engine/screen.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "platform/keys.h"
#include "ui/interface.h"
#include "ui/widget_kinds.h"

const char kPauseText[] = "ПАУЗА. (F3-Отсоединение)";

void PauseBannerPlace(int& x, int& y) {
  // With CellShift 5, half is 16, so a view 10 cells wide has its middle 160 pixels from smapx.
  const int half = (1 << CellShift) / 2;  // half a cell, in pixels
  x = smapx + smaplx * half - GetTextWidth(kPauseText, &PassiveFont) / 2;
  y = smapy + smaply * half;
}

void DrawPauseBanner() {
  int x = 0, y = 0;
  PauseBannerPlace(x, y);
  DrawFontText(x, y, kPauseText, &PassiveFont);
  CopyToScreen();
}

bool TakeLeaveKey() {
  if (!KeyWaiting || LastKey != plat::VK_F3) return false;
  // Cleared so one press counts once; any other key stays waiting.
  KeyWaiting = 0;
  return true;
}
