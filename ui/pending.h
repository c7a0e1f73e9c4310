// Placeholders for interface work that is not built yet.
#pragma once

#include <cstdint>

#include "engine/font.h"
#include "ui/bpx.h"
#include "ui/interface.h"
#include "ui/widget_kinds.h"
#include "ui/widgets.h"

// ---- Network dialogs ----
extern char AutosaveName[];

// ---- The main menu's network dialog ----
// Leaves MenuChoice 241 when a game was set up.
void NetworkMenu();
