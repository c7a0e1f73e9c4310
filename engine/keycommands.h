// The key commands of the game and of the map editor: once per game tick
// the last key pressed is taken and acted on. Orders never happen here:
// selections are requested through CommandMode for the next mouse pass,
// groups go through the command buffer and dialogs through MenuRequest;
// the rest changes only what is shown and the editor's tools.
#pragma once

#include <cstdint>

// Hidden modes of the typed-code dialog: the numpad switches the nation
// played, and P opens the object choice, in a game. Both 0 at start.
extern uint8_t NationSwitchMode, FreePlacement;
// The flee-or-fight switch (Caps Lock), shown by the map view.
extern uint8_t FleeMode;

// In the editor this is ProcessEditorKeys; else the waiting key, if any, is
// taken and acted on by the game's table.
void ProcessGameKeys();
void ProcessEditorKeys();
