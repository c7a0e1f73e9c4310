// Placeholders for interface work that is not built yet.
#pragma once

#include <cstdint>

#include "engine/font.h"

// ---- Widget toolkit (only what the loops touch) ----
enum : uint8_t { WidgetEnabled = 1, WidgetFocused = 2, WidgetHovered = 4, WidgetDirty = 8, WidgetHoverLook = 16 };
struct Widget {
  uint8_t flags = 0;
  bool (*Draw)(Widget* self) = nullptr;
};
struct WidgetSet {};
extern WidgetSet GameScreenSet;
void DeleteWidgetSet(WidgetSet* set, int free);
Widget* AddRegion(WidgetSet* set, int x, int y, int w, int h);
// The real one pumps for good; until the toolkit is built this is its whole
// behaviour: every waiting message dispatched, a quit message left for the
// shell's message loop.
void PumpMessages();
void ProcessWidgets(WidgetSet* set);
void FlushWidgets(WidgetSet* set);

// ---- Widget kinds and pictures ----
struct BpxImage {
  const uint8_t* block = nullptr;
};
extern BpxImage PicW160x160, PicW160x256;
Widget* AddPictureButton(WidgetSet* set, Widget* parent, int x, int y, BpxImage* hover, BpxImage* normal,
                         BpxImage* disabled);
void LoadInterface();
void CopyRectToScreen(int x, int y, int w, int h);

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

// ---- Widget kinds and pictures: text measure, the menu fonts ----
extern GlyphFont ActiveFont, PassiveFont;
int GetTextWidth(const char* text, const GlyphFont* font);

