// The network session as the player sees it: the lobby's text menu and the
// join dialog's list of sessions.
#pragma once

struct ItemList;
struct PipeMenu;

// The lobby's text menu of players or sessions.
extern PipeMenu LobbyMenu;

// The sessions open to joining, into the join dialog's list.
void EnumSessionsList(ItemList* list);
// The lobby's menu laid out with these items, '|' between them.
void ShowLobbyItems(const char* text);
// The lobby's screen on, or off with its menu hidden.
void ShowLobby(bool on);
