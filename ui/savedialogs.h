// The save and load dialogs and the list of the save files of the current
// directory that they share. In a game the dialogs issue the save and load
// commands, so that every machine of a session acts in the same frame; the
// main menu's load dialog loads at once.
#pragma once

#include <cstdint>
#include <string>

struct ItemList;

// The save list: entry i is item i of the dialog's list (value i), in the
// order the directory listing gave the files. It lives while a dialog is open.
constexpr int kMaxSaves = 128;
extern std::string SaveTitles[kMaxSaves];
extern std::string SaveFiles[kMaxSaves];
extern int32_t SaveIds[kMaxSaves];
extern int SaveCount;

void ClearSaveList();
void FreeSaveList();
// Every "*.sav" file of the current directory that is a save of this
// version, at most kMaxSaves, added to the list too.
void ListSaves(ItemList* list);
// Adds the file when it is a save of this version and there is room; any
// other file is left out without a message.
void ReadSaveHeader(ItemList* list, const char* file);

// The in-game dialogs, centred on the map view.
void LoadGameMenu();
void SaveGameMenu();
// The main menu's: leaves MenuChoice 241 when the chosen save was loaded,
// 246 otherwise (a refused file has been reported; the menu shows again).
void LoadGameMainMenu();
