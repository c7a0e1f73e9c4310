// Placeholders for work of this subsystem that is not built yet.
#pragma once

// Builds WLock and WMap from the tiles after a map is loaded or made.
void InitWaterLocks();
