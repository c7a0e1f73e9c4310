// The start-up of the program shell up to its message loop, as the tests and
// the network test driver run it: the image and the lit-tile cache, the
// settings, the tables, then the window, the game data and the display as
// CreateGameWindow makes them, and the first activation.
#pragma once

#include <type_traits>

#include "commands/cmdbuf.h"
#include "engine/screen.h"
#include "engine/notices.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/tick.h"
#include "map/fog_draw.h"
#include "map/mapview.h"
#include "map/relief_draw.h"
#include "map/terrain_paint.h"
#include "engine/this_machine.h"
#include "ui/loops.h"
#include "ui/mapmouse.h"
#include "ui/present.h"
#include "units/orders.h"
#include "ui/widgets.h"

namespace shellstart {

// False when the window or the display could not be made. `settings` may
// change the settings read before the window is made from them.
template <typename Settings = void (*)()>
inline bool StartShell(Settings settings = nullptr) {
  BufPitch = 1600;
  BufRows = 1200;
  CellShift = 5;
  AllocLitTileCache();
  LoadTileCompat("tcomp.txt");
  CommandMode = 0;
  SetDefaultSettings();
  LoadSettingsFile();
  ShowHealthBars = 0;
  HideDebugInfo = 1;
  if constexpr (!std::is_pointer_v<Settings>) settings();
  else if (settings) settings();
  BuildFogLevels();
  ScreenModeMenu = 1;
  ResetDeferRing();
  PlaceType = 255;
  ClearCommands();
  if (!CreateGameWindow(nullptr, 1)) return false;
  // The program's start connects the presentation; a test program that
  // connected its own (the call recorder) keeps it.
  if (!Notify.Pump) ConnectPresentation();
  PumpMessages();  // the first activation
  return true;
}

// One active frame of the game loop: the tick, the redraw and the frame's
// end, with the message pumps between them.
inline void GameFrame() {
  PumpMessages();
  GameTick();
  PumpMessages();
  RedrawFrame();
  PumpMessages();
  EndGameFrame();
  MenuRequest = 0;
}

}  // namespace shellstart
