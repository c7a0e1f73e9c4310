/*
 * Passes session names and menu texts from the network code to the widgets that show them.
 */
#include "commands/session_draw.h"

#include <string>

#include "commands/session.h"
#include "engine/font.h"
#include "engine/screen.h"
#include "engine/textmenu.h"
#include "ui/widget_kinds.h"

PipeMenu LobbyMenu;

void EnumSessionsList(ItemList* list) {
  // Emptied first, so that a repeated search does not list sessions twice.
  ItemListClear(list);
  for (const std::string& name : FindSessions()) ItemListAdd(list, name.c_str(), 0);
}

void ShowLobbyItems(const char* text) { SetupPipeMenu(&LobbyMenu, text, &Font32w, &Font32g, nullptr, 6); }

void ShowLobby(bool on) {
  if (!on) HidePipeMenu(LobbyMenu);
  ScreenModeMenu = on ? 1 : 0;
}
