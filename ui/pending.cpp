// Placeholders for interface work that is not built yet.
#include "ui/pending.h"

#include "engine/pending.h"

void LoadGameMenu() { pending::Call("LoadGameMenu"); }
void SaveGameMenu() { pending::Call("SaveGameMenu"); }

char AutosaveName[32] = "";

void NetworkMenu() { pending::Call("NetworkMenu"); }
void LoadGameMainMenu() { pending::Call("LoadGameMainMenu"); }
