// The display and the image the drawing benchmarks draw into: 1280x1024 on
// the headless backend, with remap tables that move nation 0's colours.
#pragma once

#include "engine/rlc_draw.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "platform/platform.h"

inline bool OpenBenchScreen() {
  plat::Init(plat::Backend::Headless);
  ModeWidth = 1280;
  ModeHeight = 1024;
  if (!InitDirectDraw()) return false;
  for (int k = 0; k < 7; k++)
    for (int c = 0; c < 256; c++) RemapTables[k][c] = static_cast<uint8_t>(c >= 176 && c < 180 ? c + 4 * (k + 1) : c);
  return true;
}
