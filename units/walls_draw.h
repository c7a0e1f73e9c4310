// The wall tool at the player's hands: the mouse drawing a wall and the
// drawn cells shown on the map view.
#pragma once

#include "units/walls.h"

// The map-view mouse pass: starts, extends and ends the drag; the end sends
// the local nation's wall command.
void DragWall(int mx, int my);
// The cells of a set drawn opaque with their tiles.
void DrawWallSet(const WallSet& set);
