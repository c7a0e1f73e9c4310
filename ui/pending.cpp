// Placeholders for interface work that is not built yet.
#include "ui/pending.h"

#include "engine/pending.h"
