#include "units/seawork_draw.h"

#include <algorithm>

#include "engine/rlc.h"
#include "engine/rlc_draw.h"
#include "engine/this_machine.h"
#include "units/graphics.h"

void DrawOilSpots() {
  // The spot's picture: frame 0 of the first unit sprite set, its top-left
  // on the cell up and left of the spot's cell.
  for (int y = std::max(mapy, 0) & ~1; y < mapy + smaply && y < 256; y += 2)
    for (int x = std::max(mapx, 0) & ~1; x < mapx + smaplx && x < 256; x += 2) {
      if (x < mapx || y < mapy || ResMap[(y / 2) * 128 + x / 2] == 0) continue;
      DrawRlc(smapx + (x - mapx) * 32 - 32, smapy + (y - mapy) * 32 - 32, MonSprites[0], 0, 0);
    }
}
