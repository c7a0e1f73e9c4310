// Stand-ins for work of this subsystem that is not built yet.
#pragma once

#include <cstdint>

// ---- The tile pictures loaded at start-up ----
extern uint8_t TilePics[256][1024];
extern uint8_t HalfTilePics[256][256];
