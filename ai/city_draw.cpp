/*
 * Draws a debug panel for the 4x4-cell block holding a given cell: a frame on the map view, then
 * lines of text with the local nation's unit counters and flag word and the block's flyer, lock
 * and presence figures.
 */
#include "ai/city_draw.h"

#include <cstdio>

#include "airsea/flyers.h"
#include "commands/executor.h"
#include "engine/font.h"
#include "engine/screen.h"
#include "engine/this_machine.h"
#include "map/layers.h"
#include "map/mapview.h"
#include "units/unit.h"

void DrawBlockInfo(int x, int y) {
  if (!ShowBlockInfo) return;
  const int nation = LocalNation >= 0 && LocalNation < NumNations ? LocalNation : 0;
  // The mask rounds down to the block's first cell, 37 to 36, and four cells of 32 pixels make the
  // 128.
  FrameRect(smapx + ((x & 0xFC) - mapx) * 32, smapy + ((y & 0xFC) - mapy) * 32, 128, 128, 15);
  const bool onGrid = x >= 0 && x < kMapSide && y >= 0 && y < kMapSide;
  // Cell (37, 10) is block 2 * 64 + 9 = 137. Off the map the 0 is only a filler, as the readings
  // below test onGrid first.
  const int block = onGrid ? (y >> 2) * 64 + (x >> 2) : 0;
  auto count = [&](int kind) {
    const uint8_t* c = onGrid ? KindCounter(nation, static_cast<uint8_t>(x), static_cast<uint8_t>(y), kind) : nullptr;
    return c ? *c : 0;
  };
  const int flags = onGrid ? BlockFlags(nation, x, y) : 0;
  char line[96];
  int ly = smapy + 300;
  auto put = [&] {
    DrawFontText(smapx + 300, ly, line, &Font16dr1);
    ly += 16;
  };
  std::snprintf(line, sizeof line, "Fly     : %d", onGrid ? FlyGrid[block].Count : 0);
  put();
  const struct {
    const char* format;
    int kind;
  } counts[] = {{"Peasants: %d", 0},  {"Towers: %d", 1},     {"Warriors: %d", 2}, {"Farms: %d", 3},
                {"Buildings: %d", 4}, {"WPeasasnts: %d", 6}, {"WObjects: %d", 7}};
  for (const auto& c : counts) {
    std::snprintf(line, sizeof line, c.format, count(c.kind));
    put();
  }
  // Flags are masked but not shifted, so a set one shows its own bit value: R reads 4, not 1.
  std::snprintf(line, sizeof line, "U :%d R :%d D :%d L :%d ", flags & 0x01, flags & 0x04, flags & 0x10, flags & 0x40);
  put();
  std::snprintf(line, sizeof line, "UR:%d DR:%d DL:%d UL:%d ", flags & 0x02, flags & 0x08, flags & 0x20, flags & 0x80);
  put();
  std::snprintf(line, sizeof line, "U2:%d R2:%d D2:%d L2:%d ", flags & 0x100, flags & 0x200, flags & 0x400,
                flags & 0x800);
  put();
  std::snprintf(line, sizeof line, "LOCKS:%d", onGrid ? CellLocks[block] : 0);
  put();
  std::snprintf(line, sizeof line, "PRESENCE:%d", onGrid ? PresenceMap[block] : 0);
  put();
}
