// Stand-ins for work of this subsystem that is not built yet.
#pragma once

#include <cstdint>

// Pumps the window messages (until the widget toolkit is built).
void PumpMessages();

// ---- In-game screen geometry, for the partial screen copy ----
extern int smapx, smapy;    // top-left pixel of the map view
extern int smaplx, smaply;  // map view size in cells
extern int CellShift;       // log2 of a cell's size on screen

// ---- The half-size map view (16-pixel cells) is shown ----
extern uint8_t HalfView;
