// Placeholders for interface work that is not built yet.
#include "ui/pending.h"

#include "engine/pending.h"


char AutosaveName[32] = "";

void NetworkMenu() { pending::Call("NetworkMenu"); }
