// Emptying the game state before a saved game is loaded and before every
// new single-player, network or editor game, so that the nation files are
// read into empty nations and the map and units are built from nothing.
#pragma once

// The nations' description data, every unit with what it holds, the order
// and block pools with the deferred ring, the selections and stored groups,
// the flyer grid, the walls, the shots in flight, the block counts, the
// tracked missiles and the consistency registry. It cannot fail, and
// clearing twice releases nothing the second time.
void ClearGameState();
