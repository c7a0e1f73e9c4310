// What this machine alone has of a game: the nation its player commands and
// that player's screen (the map view's place and size, the minimap's
// origin, the wall being drawn with the wall tool). Every machine of a
// network game holds its own, so none of it goes into the state digest.
//
// The presentation reads and writes it freely. The simulation reads it only
// where the game's rules look at one player: the local nation's fog,
// sounds, warnings, rally markers and unit count, the autosave's sender,
// the save's view position and local nation, whether a shot flies through
// the view (a flag the digest leaves out), the start map's view for the
// display mode, the starts' local nation and a cleared game's wall tool.
// tools/check-layers names the simulation's files that may include it.
#pragma once

#include <cstdint>

// The nation this machine's player commands.
extern int LocalNation;

// The cell at the top left of the map view, from 1.
extern int mapx, mapy;
// The screen pixel of the map view's top-left corner and its size in cells.
extern int smapx, smapy, smaplx, smaply;
// log2 of a cell's size on screen: 5, or 4 in the half view (HalfView set).
extern int CellShift;
extern uint8_t HalfView;
// The screen pixel of the minimap's top-left corner.
extern int minix, miniy;

// The map view shows the cell, or it lies one column or row beyond the
// view's right or bottom edge: a shot there is drawn. Inline: the shot step
// asks for every shot.
inline bool ShotCellInView(int cx, int cy) {
  return mapx <= cx && cx <= mapx + smaplx && mapy <= cy && cy <= mapy + smaply;
}

// ---- The wall tool ----
// The wall being drawn (kind 0), whether the tool takes the clicks, and
// whether the drag has begun.
struct WallSet;
extern WallSet WallDrag;
extern uint8_t WallToolArmed, WallDragStarted;
void ArmWallTool();
// The tool as a game starts: unarmed, with no wall being drawn.
void DropWallTool();
