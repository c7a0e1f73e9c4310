// This machine's own state, beside the simulation's: the simulation reads
// it at its few places, and the program of the simulation alone links it.
#include "engine/this_machine.h"

#include "units/walls.h"

int LocalNation = 0;

int mapx, mapy;
int smapx = 0, smapy = 0, smaplx = 0, smaply = 0;
int CellShift = 0;
uint8_t HalfView = 0;
int minix, miniy;

WallSet WallDrag;
uint8_t WallToolArmed = 0, WallDragStarted = 0;

void ArmWallTool() {
  WallToolArmed = 1;
  WallDragStarted = 0;
  WallDrag = WallSet{};
}

void DropWallTool() {
  WallToolArmed = 0;
  WallDragStarted = 0;
  WallDrag = WallSet{};
}
