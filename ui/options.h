// The options dialog of the game menu and its three sub-dialogs: the
// display mode with its timed confirmation, the game speed and the sound
// volumes. Each dialog opens at the origin its caller gives.
#pragma once

// The display mode before the last change, for the return when the new
// one is not confirmed.
extern int PrevModeWidth, PrevModeHeight;

// How long the confirmation of a new display mode waits for an answer.
constexpr unsigned kConfirmModeMs = 8000;

void OptionsMenu(int x0, int y0);
// True when a new mode was set and confirmed.
bool VideoModeMenu(int x0, int y0);
void SpeedMenu(int x0, int y0);
void VolumeMenu(int x0, int y0);
// Switches the display and the game screen to the mode; it stays only when
// the player confirms it, else the mode PrevModeWidth x PrevModeHeight
// comes back. True when the new mode stays.
bool SetVideoMode(int width, int height);
// "Нормально ?" on the new screen; true for "Да", false for "Нет" or no
// answer within kConfirmModeMs.
bool ConfirmMode();
