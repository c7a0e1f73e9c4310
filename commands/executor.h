// The command executor: applies the frame's command buffer to the game at
// the end of every frame, on every machine alike. It reads only the buffer,
// the selections and the game state, so the same buffer gives the same
// game everywhere.
//
// A command acts on the current selection of the nation in its nation byte.
// A command with an argument out of range (nation, unit slot, type, group,
// kind, upgrade, wall set, a cell off the map, a bad pixel rectangle, a bad
// name) has no effect; the buffer is read up to the first command that runs
// past its end.
#pragma once

#include <cstdint>

#include "units/unit.h"  // kMaxUnits

struct Command;

// 1 for a unit that already took a command in the present execution.
extern uint8_t CmdDone[kMaxUnits];

// Per block of 4 by 4 cells, (y / 4) * 64 + x / 4: the OR of the nation
// masks of every unit standing in it. Rebuilt at the end of every
// execution; the target search reads it.
constexpr int kPresenceSide = 64;
extern uint8_t PresenceMap[kPresenceSide * kPresenceSide];

// Runs CmdBuf from the start to CmdLen, then empties it and rebuilds the
// presence map.
void ExecuteCommands();

void ClearCmdDone();
void BuildPresenceMap();

// Whether a decoded command's arguments are in range for the present map
// and its nation's tables.
bool CommandInRange(const Command& c);

// The formation move: the nation's selection moves in a square block
// centred on (x, y), every target cell inside the map.
void GroupMoveTo(int nation, int x, int y, int priority);
