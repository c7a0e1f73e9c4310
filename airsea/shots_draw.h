// Drawing the projectiles where they stand in the map view.
#pragma once

#include <cstdint>

#include "airsea/shots.h"

// The current frame of the shot in a slot, where the step has it.
void DrawShotFrame(int slot);
// The used slots whose cells ShotCellInView takes, in slot order, from
// ShotCells; their number.
int ShotsInView(uint16_t (&slots)[kShotSlots]);
// Every live shot drawn where it stands: an extra redraw changes nothing.
void DrawShots();
