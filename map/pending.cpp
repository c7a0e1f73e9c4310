// Placeholders for map work that is not built yet.
#include "map/pending.h"

#include "engine/pending.h"
