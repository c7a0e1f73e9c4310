// The software mouse cursor: the position the window procedure records.
#pragma once

// Records a mouse position from a window message: x is held inside the
// surface's row, and a position equal to the stored one changes nothing;
// otherwise mx, my take it and LeftHeld, RightHeld take bits 0 and 1 of keys.
void SetMousePos(int x, int y, unsigned keys);

// Draws the cursor at the new position into the image and onto the screen.
void DrawMouseCursor();
