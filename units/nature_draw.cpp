/*
 * Prints one text row per defined resource kind, stacked downward from smapy.
 */
#include "units/nature_draw.h"

#include <cstdio>

#include "engine/font.h"
#include "engine/settings.h"
#include "engine/this_machine.h"

void DrawResourcePanel() {
  // A LocalNation outside 0..7 shows nation 0's stocks.
  const int nation = LocalNation >= 0 && LocalNation < 8 ? LocalNation : 0;
  int y = smapy;
  char line[64];
  for (int k = 0; k <= kWood; k++) {
    // Skipped before y advances, so undefined kinds leave no gap.
    if (!ResourceKind[k].Defined) continue;
    std::snprintf(line, sizeof line, "%s : %d", ResourceKind[k].Name, ResStock[nation][k]);
    DrawFontText(ModeWidth - 200, y, line, &Font16dr1);
    y += 16;
  }
}
