// The game flow above the dialogs: the top-level loop, the game and editor
// loops, the in-game layout and the redraws that end every frame with the
// map-view mouse pass.
#pragma once

#include <cstdint>

#include "engine/this_machine.h"

struct Widget;

// In-game geometry, laid out by LayoutGameScreen with the map view's place
// and size (engine/this_machine.h).
extern int ViewCols, ViewRows;
// The top-left corner of a dialog of w by h pixels centred on the map view
// as laid out (the half view leaves it where it is).
inline int DialogLeft(int w) { return smapx + 16 * ViewCols - w / 2; }
inline int DialogTop(int h) { return smapy + 16 * ViewRows - h / 2; }
extern int PanelCellW, PanelCellH;
extern int InfoGridCols, InfoGridRows, InfoGridX, InfoGridY;
extern int CmdGridCols, CmdGridRows, CmdGridX, CmdGridY;

// The widgets of the in-game screen, in the order they are added.
extern Widget *MapViewRegion, *MiniMapBack, *InfoBack, *CommandBack, *MiniMapRegion, *CommandRegion, *InfoRegion;

// Loop state.
extern uint8_t FullRedraw, QuitLoop, MenuRequest;
extern int MenuRequestKind;
// The frame's start, then the milliseconds of the first pump, the tick, the
// drawing and the end of the frame; the last flush's milliseconds.
extern int PhaseTimes[5];
extern int FlushTime;

// Main menu, then a game or the editor, until the main menu answers 255.
void RunMenus();
void GameLoop();
void EditorLoop();
void LayoutGameScreen();
void RedrawAll();
void RedrawFrame();
void RedrawEditorAll();
