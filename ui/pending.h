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

// ---- Network dialogs ----
extern char AutosaveName[];

// ---- The main menu's network dialog and its load dialog ----
// Each leaves MenuChoice 241 when a game was set up.
void NetworkMenu();
void LoadGameMainMenu();
