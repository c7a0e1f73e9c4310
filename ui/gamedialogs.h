// The dialogs the game and editor loops open between frames when a key
// asked for one: the game and editor menus, the editor's map load and save,
// the object choice, the typed codes, the start resources and the help
// window. Each is a modal loop centred on the map view; while one is open
// this machine runs no tick and no end of frame.
#pragma once

#include <cstdint>
#include <string>

struct Widget;

// Result 255 leaves the game, 244 continues; 247 or 248 after a load or
// save was asked for.
int GameMenu();
// Result 255 leaves the editor, 244 continues, 247 after a map load.
int EditorMenu();
void LoadMapMenu();
void SaveMapMenu();
// Sets PlaceType, or arms the wall tool.
void ChooseObjectMenu();
// Toggles the mode whose code was typed; anything else does nothing.
void PasswordMenu();
// Edits the start resources of LocalNation (or, by "ДЛЯ ВСЕХ", of all).
int ResourcesMenu();
void HelpMenu();

// The object choice's wall item.
constexpr int kWallItem = 4096;
struct ObjectItem {
  const char* text;
  int value;
};
constexpr int kObjectItems = 41;
extern const ObjectItem ObjectItems[kObjectItems];

// The typed codes, settings with their defaults: GAME_CODE_NATIONS
// ("KORPUL"), GAME_CODE_PLACEMENT ("BASKOGRID"), GAME_CODE_FOG ("HALDENMOKY").
struct TypedCode {
  const char* setting;
  const char* fallback;
  uint8_t* mode;
};
extern const TypedCode TypedCodes[3];
// The code as set, or its default.
std::string TypedCodeText(const TypedCode& code);

// The leading decimal digits of a text, saturated at the largest int; 0
// when it has none.
int32_t ReadDecimal(const char* text);

// Appends ".kv" unless the name holds it already (and only while it fits
// the save name).
void AddMapSuffix(char* name, int size);
// The map list's click in the editor's save dialog: the chosen file's name
// into SaveName.
bool CopyListSelection(Widget* list);
