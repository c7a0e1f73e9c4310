// The rally markers drawn: what the game tick gathered in RallyMarkers, as
// blinking crosses on the map view and dots on the minimap.
#pragma once

#include "units/rally.h"

// The crosses in the map view (5 ticks of 8); in the half view the same at
// 16-pixel cells.
void DrawRallyMarkers();
void DrawRallyMarkersHalf();
// The dots on the minimap (3 ticks of 8).
void DrawRallyMarkersMini();
