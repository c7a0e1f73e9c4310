// Placeholders for work of this subsystem that is not built yet.
#pragma once

// The map view's place on the screen, laid out by the game loops.
extern int smapx, smapy, smaplx, smaply;
