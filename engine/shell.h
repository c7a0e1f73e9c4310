// The program shell: the entry, the window and its procedure, start-up and
// shut-down, and the input that the window procedure records for every
// input pass to poll.
#pragma once

#include <cstdint>

struct RlcSet;

// The process entry; returns 0 when the window or the display cannot be set
// up, 1 after a normal end.
int WinMain(void* instance, void* prevInstance, const char* cmdLine, int showCmd);
// The window, the sound, the game data, the display and the 20 ms timer;
// false after a reported failure (the window is then gone).
bool CreateGameWindow(void* instance, int showCmd);
// The start-up loaders of the game data, in their fixed order: the
// pictures, the simulation's data (engine/startup.h), the colour tables.
void LoadGameData();
intptr_t GameWndProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
void ReleaseDisplay();

// The game window: 1 while it exists.
extern int MainWnd;
// wParam of the last WM_ACTIVATEAPP: non-zero while the program is active.
extern int AppActive;
// The mouse in screen pixels, written only through SetMousePos.
extern int mx, my;
// Click latches: set by a press, consumed by whoever acts on the click.
extern uint8_t lp, rp;
extern uint8_t LeftHeld, RightHeld;
// An input pass has ended since the last button press.
extern uint8_t InputPassDone;
// The last key pressed (a virtual-key code), waiting while KeyWaiting.
extern int LastKey;
extern uint8_t KeyWaiting;
// The display is set up and may be drawn on from the window procedure.
extern uint8_t DisplayReady;
// The shut-down has begun: a close of the window now destroys it.
extern uint8_t ShuttingDown;

// The sprite sets loaded at start-up (absent when their file failed).
extern RlcSet *XrCross, *XrCrossX, *Rlc64dc9, *Rlc64dc4, *Rlc16dr1, *Rlc16dr1b, *Rlc32r, *Rlc32g, *Rlc32w, *Rlc16r,
    *Rlc16y, *Rlc16w, *Rlc16g, *ImgRlc, *ImgRlx;
// Start-up steps: those sets from their files, then the glyph fonts on them.
void StartupSpriteSets();
void StartupFonts();
