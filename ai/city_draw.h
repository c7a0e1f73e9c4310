// The computer opponent's bookkeeping of a map block drawn over the map view.
#pragma once

#include "ai/city.h"

// The debug panel of the block under the mouse (key 'C').
void DrawBlockInfo(int x, int y);
