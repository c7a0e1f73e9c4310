// Drawing the projectiles where they stand in the map view.
#pragma once

// The current frame of the shot in a slot, where the step has it.
void DrawShotFrame(int slot);
// Every live shot drawn where it stands: an extra redraw changes nothing.
void DrawShots();
