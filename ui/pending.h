// Placeholders for interface work that is not built yet.
#pragma once

#include <cstdint>

#include "engine/font.h"
#include "ui/bpx.h"
#include "ui/interface.h"
#include "ui/widgets.h"

// ---- Widget kinds ----
Widget* AddPictureButton(WidgetSet* set, Widget* parent, int x, int y, BpxImage* hover, BpxImage* normal,
                         BpxImage* disabled);

// ---- Main menu and the in-game and editor dialogs ----
int MainMenu();
int GameMenu();
int EditorMenu();
void ChooseObjectMenu();
void PasswordMenu();
void HelpMenu();
int ResourcesMenu();

// ---- Network dialogs ----
extern char AutosaveName[];

// ---- Network game start: the map and the nations of every slot ----
void StartNetGame(int ownSlot);

// ---- Widget kinds: the scrolled list ----
struct ItemList;
void ItemListClear(ItemList* list);
void ListItem(ItemList* list, const char* text, int value);

// ---- Info and command panels ----
void DrawSelectionInfo();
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

// ---- Widget kinds: text measure ----
int GetTextWidth(const char* text, const GlyphFont* font);

