// Placeholders for work of this subsystem that is not built yet.
#include "map/pending.h"

// ---- The tile pictures: zero until they are loaded ----
uint8_t TilePics[256][1024];
uint8_t HalfTilePics[256][256];
