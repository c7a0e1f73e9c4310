// The software mouse cursor: a sprite of "cursor_y.rlc" drawn both into the
// off-screen image (so that copies of changed areas carry it) and straight
// onto the screen surface (so that it moves while a frame is being built),
// taken out again by masked restores of 32 x 32 save-under blocks.
#pragma once

#include <cstdint>

struct RlcSet;

// The cursor is handled as a 32 x 32 block at its drawing position.
constexpr int kCursorSide = 32;
constexpr int kCursorBlock = kCursorSide * kCursorSide;

// The cursor sprites; null when "cursor_y.rlc" did not load (no cursor is
// drawn then).
extern RlcSet* CursorSet;
// The sprite of the current cursor (0 the arrow) and its hot spot, the
// sprite pixel that sits on the mouse.
extern int CursorFrame, CursorHotX, CursorHotY;
// Where the sprite is drawn now, and where it was last drawn on the surface.
extern int CursorPosX, CursorPosY, CursorOldX, CursorOldY;
// A cursor drawing is under way: a mouse move meanwhile does not draw.
extern uint8_t CursorBusy;
// The save-under blocks, in this order.
enum CursorBlockKind { kSurfaceUnder, kSurfaceWith, kImageUnder, kImageWith };
extern uint8_t CursorSave[4][kCursorBlock];

// A target of the block operations: rows of `stride` bytes, of which the
// first `width` columns and `rows` rows are the picture.
struct CursorTarget {
  uint8_t* base;
  int stride, width, rows;
};
// On the 32 x 32 block whose top left is at (x, y); only the part inside the
// target is touched, and it keeps its place in the buffer.
void GrabCursorArea(uint8_t* buffer, const CursorTarget& t, int x, int y);
bool CursorAreaChanged(const uint8_t* buffer, const CursorTarget& t, int x, int y);
// Wherever the target still shows `with`, puts back `under`; what has been
// drawn over since stays.
void RestoreCursorArea(const CursorTarget& t, const uint8_t* under, const uint8_t* with, int x, int y);

// Loads the cursor set and resets the cursor state.
void LoadMouseCursor(const char* file);

// Records a mouse position from a window message: x is held inside the
// surface's row, and a position equal to the stored one changes nothing;
// otherwise mx, my take it and LeftHeld, RightHeld take bits 0 and 1 of keys.
void SetMousePos(int x, int y, unsigned keys);

// From a mouse move: the cursor at the new position into the image and onto
// the screen. Nothing while a cursor drawing is under way.
void DrawMouseCursor();
// The cursor into the image at the mouse; leaves CursorBusy set for
// RedrawMouseCursor (the flush of the widgets runs both around its copies).
void DrawCursorImage();
// Puts the cursor back onto the surface if it moved or an area copy painted
// over it; clears CursorBusy.
void RedrawMouseCursor();
