// The screen: the display mode with its palette, the 8-bit off-screen image
// everything is drawn into, the clip window every drawing routine honours,
// three line primitives, the copy of the image to the screen and the
// screenshot.
#pragma once

#include <cstdint>

// ---- The off-screen image ----
extern int BufPitch;          // bytes per row of the image
extern int BufRows;           // visible rows of the image
extern uint8_t* OffscreenBuf; // (BufRows + 128) x BufPitch bytes
// Row 0 of the image that drawing goes to: 32 spare rows above it and 96
// below the last, so drawing that strays a little stays in the allocation.
extern uint8_t* DrawBase;
extern int ImagePitch, ImageRows;

// ---- The screen ----
extern int ScreenWidth, ScreenHeight;  // the open display mode
extern int RSCRSizeX;                  // row stride of the screen surface
extern int LPitch;                     // the pitch of the last lock
extern uint8_t* ScreenBase;            // the locked surface; null while unlocked
// 1: CopyToScreen copies the whole screen; 0: only the map view and minimap.
extern int16_t ScreenModeMenu;

// ---- The display ----
extern uint8_t PaletteMade;          // the display palette exists
extern uint8_t PalEntries[256][4];   // red, green, blue, flags
// A display call failed; while set, lock, unlock and palette do nothing.
extern int DDError;

// ---- The clip window (inclusive bounds) ----
extern int ClipLeft, ClipTop, ClipRight, ClipBottom;
extern int ClipWidth, ClipHeight;
extern int ClipPitch;  // row stride the clipped drawing routines use
extern int ClipRows;

// Sets up the display at ModeWidth x ModeHeight and the image; reports a
// failure in a box and returns false with DDError set.
bool InitDirectDraw();
// Lock the screen surface (refreshing ScreenBase, RSCRSizeX, DrawBase) and
// unlock it (which shows what was written). After a failed lock ScreenBase
// is null and DDError set.
void LockScreen();
void UnlockScreen();
// Reads 256 red, green, blue triples and makes them the display palette.
void LoadPalette(const char* file);
void CloseDirectDraw();
// Sets the display up again after CloseDirectDraw (a mode change).
bool ReinitDisplay();
// Copies the image to the screen as ScreenModeMenu says.
void CopyToScreen();

void ResetClipWindow();
void SetClipWindow(int x, int y, int w, int h, int pitch);

// Colours are palette indices; both endpoints are drawn; all clip.
void HLine(int x1, int y, int x2, int colour);
void VLine(int x, int y1, int y2, int colour);
void FrameRect(int x, int y, int w, int h, int colour);

// Writes "screen.raw": the image's rows as the screen shows them, no header.
void SaveScreenRaw();
