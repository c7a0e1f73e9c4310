// Placeholders for interface work that is not built yet.
#include "ui/pending.h"

#include "engine/pending.h"

void LoadGameMenu() { pending::Call("LoadGameMenu"); }
void SaveGameMenu() { pending::Call("SaveGameMenu"); }
void OptionsMenu(int x, int y) { pending::Call("OptionsMenu", pending::Args({x, y})); }

void LoadGameMainMenu() { pending::Call("LoadGameMainMenu"); }
