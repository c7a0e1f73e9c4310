// Placeholders for interface work that is not built yet.
#pragma once

#include <cstdint>

#include "engine/font.h"
#include "ui/bpx.h"
#include "ui/interface.h"
#include "ui/widget_kinds.h"
#include "ui/widgets.h"

// ---- The save, load and options dialogs of the game menu ----
void LoadGameMenu();
void SaveGameMenu();
void OptionsMenu(int x, int y);

// ---- The main menu's load dialog ----
// Leaves MenuChoice 241 when a game was loaded.
void LoadGameMainMenu();
