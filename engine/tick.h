// The game tick and the end of the frame. The order of the calls in both is
// the lockstep contract of network play: every machine makes the same calls
// in the same order with the same tick count.
#pragma once

#include <cstdint>

// Ticks since the start; +1 per GameTick.
extern int GameTickNo;
// The millisecond tick count taken at the start of the current GameTick.
extern int TickStart;
// Ticks counted in the current second of the time of day, that second, and
// the count of the last whole second.
extern int FpsCount, FpsSecond, FPS;
// Drawn from the shared random table every 64 ticks; only shown.
extern int SyncRandSample, SyncIndexSample;
// Millisecond tick count of the last autosave (put into the future by the
// resets) and of the last ResetForGame.
extern int LastAutoSave, GameStartTime;
// The map editor runs.
extern uint8_t EditorMode;

// Called between the unit pass and the move-ask resolution when set; the
// test harness checks the asks there. It selects no unit and turns none
// into a ship: the second pass reads only the slots the first saw could
// need it.
extern void (*AfterUnitPass)();
// Called with the nation just before its city step when set; tests see
// there what the city step starts from.
extern void (*BeforeCityStep)(int nation);

// One step of the whole simulation.
void GameTick();
// The network exchange, the frame's commands, the spells, the autosave, and
// the wait until at least GameDelay ms have passed since TickStart.
void EndGameFrame();
// The mode flags' start state before a game, or a run of the map editor.
void ResetForGame();
void ResetForEditor();

class DigestWriter;
// The tick count and the editor flag into the state digest.
void DigestTickState(DigestWriter& w);
