/*
 * Gathers the cells of a wall drag in WallDrag and paints a wall set's tiles into the image at
 * DrawBase. DragWall adds cells through AddDragCell while lp is set, then sends them as one
 * command and empties the drag. DrawWallSet only reads its set.
 */
#include "units/walls_draw.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "commands/cmdbuf.h"
#include "engine/screen.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "map/mapfiles.h"

// ---- The wall tool's mouse and drawing ----

void DragWall(int mx, int my) {
  if (!WallToolArmed) return;
  const int cell = HalfView ? 16 : 32;
  // Leaving the view keeps the drag; if lp clears out there, the next call inside sends it.
  if (mx < smapx || my < smapy || mx >= smapx + smaplx * cell || my >= smapy + smaply * cell) return;
  if (lp) WallDragStarted = 1;
  if (!WallDragStarted) return;
  const int x = mapx + (mx - smapx) / cell, y = mapy + (my - smapy) / cell;
  if (OnMap(x, y) && (EditorMode || FogMap[CellOf(x, y)] > 2000)) AddDragCell(WallDrag, x, y);
  if (lp) return;
  WallToolArmed = 0;
  std::vector<uint8_t> xy;
  for (const WallCell& c : WallDrag.Cells) xy.insert(xy.end(), {c.x, c.y});
  if (WallDrag.Count > 0)
    CmdBuildWall(static_cast<uint8_t>(LocalNation), WallDrag.Kind, static_cast<uint16_t>(WallDrag.Count), xy.data());
  // This also sets Kind back to 0.
  WallDrag = WallSet{};
}

void DrawWallSet(const WallSet& set) {
  if (!DrawBase) return;
  const int cell = HalfView ? 16 : 32;
  // Only whole cells are drawn, since the copy below doesn't clip: 100 bytes right of smapx hold 3
  // columns of 32.
  const int cols = std::min(smaplx, (ImagePitch - smapx) / cell), rows = std::min(smaply, (ImageRows - smapy) / cell);
  for (const WallCell& c : set.Cells) {
    const int col = c.x - mapx, row = c.y - mapy;
    if (col < 0 || row < 0 || col >= cols || row >= rows) continue;
    uint8_t* dst = DrawBase + static_cast<size_t>(smapy + cell * row) * ImagePitch + smapx + cell * col;
    const uint8_t* src = HalfView ? HalfTilePics[c.tile & 255] : TilePics[c.tile & 255];
    for (int k = 0; k < cell; k++) std::memcpy(dst + static_cast<size_t>(k) * ImagePitch, src + k * cell, cell);
  }
}
