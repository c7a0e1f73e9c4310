// Placeholders for interface work that is not built yet.
#pragma once

#include <cstdint>

#include "engine/font.h"
#include "ui/bpx.h"
#include "ui/interface.h"
#include "ui/widget_kinds.h"
#include "ui/widgets.h"

// ---- The in-game and editor dialogs ----
int GameMenu();
int EditorMenu();
void ChooseObjectMenu();
void PasswordMenu();
void HelpMenu();
int ResourcesMenu();

// ---- Network dialogs ----
extern char AutosaveName[];

// ---- The main menu's network dialog and its load dialog ----
// Each leaves MenuChoice 241 when a game was set up.
void NetworkMenu();
void LoadGameMainMenu();

// ---- Info and command panels ----
void BuildCommandPanel();
void InitPanelLayout();

// ---- Command panel: a building waits to be placed ----
#include "units/graphics.h"
extern uint8_t BuildMode;
// The building's type index, its nation, its footprint and the frame its
// preview shows.
extern uint16_t BuildType;
extern uint8_t BuildNation;
extern int BuildSizeX, BuildSizeY;
extern FrameEntry BuildSprite;
