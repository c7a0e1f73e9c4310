// The main menu and the single-player set-up, which start a game with what
// the player chose (the starts themselves are the simulation's,
// engine/game_start.h), and the view centred on this machine's start.
#pragma once

#include <cstdint>

struct FramedButton;
struct ItemList;
struct Label;
struct Widget;
struct WidgetSet;

// Shows the main menu until a choice ends it: 255 exit, 241 a game or the
// editor is set up, anything else shows the menu again.
int MainMenu();
// Leaves MenuChoice 241 when a game was started, 246 when cancelled.
void SinglePlayerMenu();
// The start handshake's end: the network game on this machine, which plays
// the slot ownSlot, with the view on its start; MenuChoice 241.
void BeginNetGame(int ownSlot);

// The menus' framed buttons and item labels all look alike; a result of
// 0 or more makes the widget a menu item that chooses it.
FramedButton* AddMenuButton(WidgetSet* set, Widget* parent, int x, int y, const char* text, int result);
Label* AddMenuLabel(WidgetSet* set, Widget* parent, int x, int y, const char* text, int result);

// The nation buttons' click: "ОРКИ" and "ЛЮДИ" in turn.
bool ToggleNationLabel(Widget* w);

// Every "*.kv" file of the current directory, value 0. The second serves
// the editor's map dialogs.
void ListMapFiles(ItemList* list);
void ListMapFiles2(ItemList* list);

// The view on a start cell, kept inside the map.
void CentreView(int sx, int sy);
