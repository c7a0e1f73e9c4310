// Placeholders for interface work that is not built yet.
#pragma once

#include <cstdint>

// The map view's place on the screen and its size in cells.
extern int smapx, smapy, smaplx, smaply;
extern uint8_t HalfView;
