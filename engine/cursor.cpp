#include "engine/cursor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/rlc_draw.h"
#include "engine/screen.h"
#include "engine/shell.h"
#include "platform/platform.h"

RlcSet* CursorSet = nullptr;
int CursorFrame = 0, CursorHotX = 0, CursorHotY = 0;
int CursorPosX = 0, CursorPosY = 0, CursorOldX = 0, CursorOldY = 0;
uint8_t CursorBusy = 0;
uint8_t CursorSave[4][kCursorBlock];

namespace {

// Calls op(buffer pixel, target pixel) for every pixel of the block inside
// the target.
template <class Buf, class Op>
void ForBlock(Buf* buffer, const CursorTarget& t, int x, int y, Op op) {
  const int c0 = std::max(0, -x), c1 = std::min(kCursorSide, t.width - x);
  const int r0 = std::max(0, -y), r1 = std::min(kCursorSide, t.rows - y);
  for (int r = r0; r < r1; r++) {
    uint8_t* row = t.base + static_cast<ptrdiff_t>(y + r) * t.stride + x;
    for (int c = c0; c < c1; c++)
      if (!op(buffer[r * kCursorSide + c], row[c])) return;
  }
}

// The off-screen image as the cursor sees it: the part the screen shows.
CursorTarget ImageTarget() {
  return {OffscreenBuf + static_cast<ptrdiff_t>(32) * BufPitch, BufPitch, std::min(ScreenWidth, BufPitch),
          std::min(ScreenHeight, BufRows)};
}
// The locked surface.
CursorTarget SurfaceTarget() { return {ScreenBase, RSCRSizeX, std::min(ScreenWidth, RSCRSizeX), ScreenHeight}; }

bool ImageReady() { return CursorSet && OffscreenBuf && ScreenWidth > 0 && ScreenHeight > 0; }
bool SurfaceReady() { return ImageReady() && !DDError && plat::DisplayIsOpen(); }

// The sprite into the target at (x, y), clipped to the target and to the
// block that the save-unders cover (a sprite larger than the block would
// leave pixels no restore takes out). The drawing state is borrowed and
// given back, and the sprite's drawing never pumps the window messages: a
// message handled with the drawing pointed at the surface could release it.
void DrawSprite(const CursorTarget& t, int x, int y) {
  if (!CursorSet || CursorFrame < 0 || static_cast<uint32_t>(CursorFrame) >= CursorSet->count) return;
  uint8_t* base = DrawBase;
  const int pitch = ImagePitch, cl = ClipLeft, ct = ClipTop, cr = ClipRight, cb = ClipBottom, cw = ClipWidth,
            ch = ClipHeight, cp = ClipPitch, rows = ClipRows;
  const uint8_t pump = InPump;
  DrawBase = t.base;
  ImagePitch = ClipPitch = t.stride;
  ClipRows = t.rows;
  ClipLeft = std::max(0, x);
  ClipTop = std::max(0, y);
  ClipRight = std::min(t.width - 1, x + kCursorSide - 1);
  ClipBottom = std::min(t.rows - 1, y + kCursorSide - 1);
  ClipWidth = ClipRight - ClipLeft + 1;
  ClipHeight = ClipBottom - ClipTop + 1;
  InPump = 1;
  if (ClipWidth > 0 && ClipHeight > 0) DrawRlc(x, y, CursorSet, CursorFrame, 0);
  InPump = pump;
  DrawBase = base;
  ImagePitch = pitch;
  ClipLeft = cl, ClipTop = ct, ClipRight = cr, ClipBottom = cb, ClipWidth = cw, ClipHeight = ch, ClipPitch = cp;
  ClipRows = rows;
}

// The old block out of the locked surface, the new one saved and drawn.
void DrawOnSurface(const CursorTarget& s) {
  RestoreCursorArea(s, CursorSave[kSurfaceUnder], CursorSave[kSurfaceWith], CursorOldX, CursorOldY);
  GrabCursorArea(CursorSave[kSurfaceUnder], s, CursorPosX, CursorPosY);
  DrawSprite(s, CursorPosX, CursorPosY);
  GrabCursorArea(CursorSave[kSurfaceWith], s, CursorPosX, CursorPosY);
}

// Locks the surface; LockScreen also sets DrawBase, which a drawing under
// way may have pointed elsewhere.
bool Lock() {
  uint8_t* base = DrawBase;
  LockScreen();
  DrawBase = base;
  return ScreenBase != nullptr;
}

}  // namespace

void GrabCursorArea(uint8_t* buffer, const CursorTarget& t, int x, int y) {
  ForBlock(buffer, t, x, y, [](uint8_t& b, uint8_t p) {
    b = p;
    return true;
  });
}

bool CursorAreaChanged(const uint8_t* buffer, const CursorTarget& t, int x, int y) {
  bool changed = false;
  ForBlock(buffer, t, x, y, [&](uint8_t b, uint8_t p) {
    changed = b != p;
    return !changed;
  });
  return changed;
}

void RestoreCursorArea(const CursorTarget& t, const uint8_t* under, const uint8_t* with, int x, int y) {
  ForBlock(with, t, x, y, [&](const uint8_t& w, uint8_t& p) {
    if (p == w) p = under[&w - with];
    return true;
  });
}

void LoadMouseCursor(const char* file) {
  if (!LoadRlc(file, CursorSet) && !CursorSet)
    std::fprintf(stderr, "%s could not be loaded: the game runs without its mouse cursor\n", file);
  CursorFrame = 0;
  mx = my = 0;
  CursorBusy = 0;
  std::memset(CursorSave[kImageUnder], 0, kCursorBlock);
  std::memset(CursorSave[kImageWith], 0, kCursorBlock);
  CursorHotX = CursorHotY = 0;
}

void SetMousePos(int x, int y, unsigned keys) {
  // Before the display exists the surface has no row width to hold x to.
  if (RSCRSizeX > 0 && x > RSCRSizeX - 1) x = RSCRSizeX - 1;
  if (x == mx && y == my) return;
  mx = x;
  my = y;
  LeftHeld = (keys & 1u) ? 1 : 0;
  RightHeld = (keys & 2u) ? 1 : 0;
}

void DrawCursorImage() {
  CursorBusy = 1;
  CursorPosX = mx - CursorHotX;
  CursorPosY = my - CursorHotY;
  if (!ImageReady()) return;
  const CursorTarget img = ImageTarget();
  RestoreCursorArea(img, CursorSave[kImageUnder], CursorSave[kImageWith], CursorOldX, CursorOldY);
  GrabCursorArea(CursorSave[kImageUnder], img, CursorPosX, CursorPosY);
  DrawSprite(img, CursorPosX, CursorPosY);
  GrabCursorArea(CursorSave[kImageWith], img, CursorPosX, CursorPosY);
}

void DrawMouseCursor() {
  if (CursorBusy) return;
  DrawCursorImage();
  if (SurfaceReady() && Lock()) {
    DrawOnSurface(SurfaceTarget());
    UnlockScreen();
  }
  CursorBusy = 0;
  CursorOldX = CursorPosX;
  CursorOldY = CursorPosY;
}

void RedrawMouseCursor() {
  if (SurfaceReady() && Lock()) {
    const CursorTarget s = SurfaceTarget();
    const bool moved = CursorPosX != CursorOldX || CursorPosY != CursorOldY;
    if (moved || CursorAreaChanged(CursorSave[kSurfaceWith], s, CursorPosX, CursorPosY)) {
      // The area copies may have carried the image's cursor here: out with
      // it first, so that only one cursor is left.
      RestoreCursorArea(s, CursorSave[kImageUnder], CursorSave[kImageWith], CursorPosX, CursorPosY);
      DrawOnSurface(s);
      CursorOldX = CursorPosX;
      CursorOldY = CursorPosY;
    }
    UnlockScreen();
  }
  CursorBusy = 0;
}
