// Placeholders for interface work that is not built yet.
#include "ui/pending.h"

#include "engine/pending.h"

int GameMenu() { return pending::Call("GameMenu", {}, 244); }
int EditorMenu() { return pending::Call("EditorMenu", {}, 244); }
void ChooseObjectMenu() { pending::Call("ChooseObjectMenu"); }
void PasswordMenu() { pending::Call("PasswordMenu"); }
void HelpMenu() { pending::Call("HelpMenu"); }
int ResourcesMenu() { return pending::Call("ResourcesMenu", {}, 246); }

char AutosaveName[32] = "";

void NetworkMenu() { pending::Call("NetworkMenu"); }
void LoadGameMainMenu() { pending::Call("LoadGameMainMenu"); }
