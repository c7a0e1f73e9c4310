/*
 * Owns the 8-bit image that drawing goes into, and moves finished pixels from it to the display
 * surface. Set-up allocates the image, opens the display and derives the strides and the clip
 * window; drawing then writes through DrawBase, and CopyToScreen locks the surface, copies
 * rectangles and unlocks it. DDError is shared by the display calls: once set, locking, unlocking
 * and palette loading return at once until InitDirectDraw clears it. The line primitives need only
 * the image and the clip window, so they work without a lock.
 */
#include "engine/screen.h"
#include "engine/sound.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/files.h"
#include "engine/settings.h"
#include "engine/this_machine.h"
#include "map/layers.h"
#include "platform/line_block.h"
#include "platform/platform.h"

int BufPitch = 1600;
int BufRows = 1200;
uint8_t* OffscreenBuf = nullptr;
uint8_t* DrawBase = nullptr;
int ImagePitch, ImageRows;

int ScreenWidth, ScreenHeight;
int RSCRSizeX;
int LPitch;
uint8_t* ScreenBase = nullptr;
int16_t ScreenModeMenu;

uint8_t PaletteMade;
uint8_t PalEntries[256][4];
int DDError;

int ClipLeft, ClipTop, ClipRight, ClipBottom;
int ClipWidth, ClipHeight;
int ClipPitch;
int ClipRows;

namespace {

constexpr int kRowsAbove = 32;  // spare rows above row 0 (96 more below the last)
constexpr int kSpareRows = 128;

// The image lives for the whole program; a new display set-up keeps it.
LineBlock g_image;
size_t g_imageSize = 0;

// Skips the spare rows: at a pitch of 1600, row 0 starts 32 * 1600 = 51200 bytes into the
// allocation.
uint8_t* ImageRow0() { return OffscreenBuf + static_cast<size_t>(kRowsAbove) * BufPitch; }

void AllocateImage() {
  size_t size = static_cast<size_t>(BufRows + kSpareRows) * BufPitch;
  // An unchanged size keeps the block and its pixels, so a mode change does not lose the image.
  // With 1200 rows of 1600 bytes the size is 1328 * 1600 = 2124800.
  if (g_imageSize != size) {
    g_image = NewLineBlock(size);
    g_imageSize = size;
  }
  OffscreenBuf = g_image.get();
  DrawBase = ImageRow0();
}

// Copies whole 32-bit words of a rectangle from the image to the locked
// surface, at the same place on both; the rectangle is cut to the screen.
void CopyRect(int x, int y, int words, int rows) {
  int w = words * 4;
  // A negative origin shortens the rectangle by the part cut off, so the right and bottom edges
  // stay where they were.
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    rows += y;
    y = 0;
  }
  // Rounds down to whole words after cutting: x = -6 with 4 words gives 16 - 6 = 10 bytes, of
  // which 8 are copied.
  w = std::min(w, std::min(ScreenWidth, ImagePitch) - x) & ~3;
  rows = std::min(rows, std::min(ScreenHeight, ImageRows) - y);
  if (w <= 0 || rows <= 0) return;
  const uint8_t* src = ImageRow0() + static_cast<ptrdiff_t>(y) * ImagePitch + x;
  uint8_t* dst = ScreenBase + static_cast<ptrdiff_t>(y) * RSCRSizeX + x;
  for (int r = 0; r < rows; r++, src += ImagePitch, dst += RSCRSizeX) std::memcpy(dst, src, static_cast<size_t>(w));
}

}  // namespace

bool InitDirectDraw() {
  DDError = 0;
  // Comes before the display is opened, so the image exists even when opening fails.
  AllocateImage();
  if (!plat::DisplayOpen(ModeWidth, ModeHeight)) {
    char text[64];
    std::snprintf(text, sizeof text, "Direct Draw Init Failed (%08lx)\n",
                  static_cast<unsigned long>(plat::DisplayErrorCode()));
    plat::MessageBox(text, "ERROR", plat::MB_OK);
    DDError = 1;
    return false;
  }
  ImagePitch = BufPitch;
  ImageRows = BufRows;
  // Provisional stride; LockScreen replaces it with the surface's real pitch, which may be wider
  // than the mode.
  RSCRSizeX = ModeWidth;
  ScreenWidth = ModeWidth;
  ScreenHeight = ModeHeight;
  ClipRows = ImageRows;
  ClipPitch = ImagePitch;
  ClipLeft = ClipTop = 0;
  ClipWidth = ImagePitch;
  ClipHeight = ImageRows;
  ClipRight = ClipWidth - 1;
  ClipBottom = ClipHeight - 1;
  return true;
}

void LockScreen() {
  if (DDError) return;
  uint8_t* base = nullptr;
  int pitch = 0;
  if (!plat::DisplayLock(base, pitch)) {
    DDError = 1;
    ScreenBase = nullptr;
    return;
  }
  LPitch = pitch;
  RSCRSizeX = LPitch;
  if (OffscreenBuf) DrawBase = ImageRow0();
  ScreenBase = base;
}

void UnlockScreen() {
  if (DDError) return;
  if (!plat::DisplayUnlock()) DDError = 1;
  // Cleared even when the unlock fails, since the pointer holds only between lock and unlock.
  ScreenBase = nullptr;
}

void LoadPalette(const char* file) {
  if (DDError) return;
  FileHandle f = FileOpenRead(file);
  // Cleared before the file is checked: a missing file leaves the table all zero but does not
  // touch the display's palette.
  std::memset(PalEntries, 0, sizeof PalEntries);
  if (f == InvalidFile) return;
  // A short file leaves its remaining colours black.
  uint8_t rgb[768] = {};
  FileRead(f, rgb, sizeof rgb);
  FileClose(f);
  for (int i = 0; i < 256; i++) std::memcpy(PalEntries[i], rgb + i * 3, 3);
  PaletteMade = 1;
  plat::DisplaySetPalette(PalEntries);
}

void CloseDirectDraw() {
  ScreenBase = nullptr;
  if (plat::DisplayIsOpen()) plat::DisplayClose();
}

bool ReinitDisplay() {
  PaletteMade = 0;
  // The result is not tested here; a failure stays in DDError, which makes LoadPalette do nothing
  // and is checked after it.
  InitDirectDraw();
  PaletteMade = 0;
  LoadPalette("darkw.pal");
  if (DDError) {
    PlaySoundId(0, 0, 0);
    return false;
  }
  // An empty lock and unlock fetches the real pitch and shows whether the surface can be locked at
  // all.
  LockScreen();
  UnlockScreen();
  plat::ShowSystemCursor(true);
  plat::ClipSystemCursor(-16, -16, 1500, 1200);
  plat::SetSystemCursorPos(4000, 2000);
  plat::ShowSystemCursor(false);
  plat::ClipSystemCursor(0, 0, ModeWidth - 1, ModeHeight - 1);
  // A lock that failed just now is a failed set-up too.
  return DDError == 0;
}

void CopyToScreen() {
  if (!OffscreenBuf) return;
  LockScreen();
  if (!ScreenBase) return;  // the lock failed: nothing is written
  if (ScreenModeMenu == 1) {
    CopyRect(0, 0, ScreenWidth / 4, ScreenHeight);
  } else {
    // Map sizes are in cells: with CellShift 5, 20 cells are 640 pixels, or 160 words.
    CopyRect(smapx, smapy, (smaplx << CellShift) / 4, smaply << CellShift);
    // Whole 4-pixel words over the minimap's full width, also when msx/2
    // is not a multiple of 4.
    CopyRect(minix, miniy, ((msx >> 1) + 3) / 4, msy / 2);
  }
  UnlockScreen();
}

void SetClipWindow(int x, int y, int w, int h, int pitch) {
  ClipLeft = x;
  ClipTop = y;
  // The far edges come from the uncut origin, and the size is recomputed after cutting: x = -10, w
  // = 100 gives 0..89, width 90. A window wholly outside ends with right below left, and the line
  // routines then draw nothing.
  ClipRight = x + w - 1;
  ClipBottom = y + h - 1;
  ClipPitch = pitch;
  if (ClipLeft < 0) ClipLeft = 0;
  if (ClipTop < 0) ClipTop = 0;
  if (ClipRight > ModeWidth - 1) ClipRight = ModeWidth - 1;
  if (ClipBottom > ModeHeight - 1) ClipBottom = ModeHeight - 1;
  ClipWidth = ClipRight - ClipLeft + 1;
  ClipHeight = ClipBottom - ClipTop + 1;
}

void ResetClipWindow() {
  ClipLeft = ClipTop = 0;
  // Opens the window to the whole image, which can be larger than the display mode that
  // SetClipWindow cuts to.
  ClipWidth = ImagePitch;
  ClipHeight = ImageRows;
  ClipRight = ImagePitch - 1;
  ClipBottom = ImageRows - 1;
  ClipPitch = ImagePitch;
  ClipRows = ImageRows;
}

void HLine(int x1, int y, int x2, int colour) {
  if (!DrawBase || y < ClipTop || y > ClipBottom) return;
  int a = std::min(x1, x2), b = std::max(x1, x2);
  if (a > ClipRight) return;
  int start = std::max(a, ClipLeft), end = std::min(b, ClipRight);
  // Zero or negative when the line lies wholly left of the window, so it must be tested before it
  // becomes a size.
  int count = end - start + 1;
  if (count > 0)
    std::memset(DrawBase + static_cast<ptrdiff_t>(y) * ClipPitch + start, static_cast<uint8_t>(colour),
                static_cast<size_t>(count));
}

void VLine(int x, int y1, int y2, int colour) {
  if (!DrawBase || x < ClipLeft || x > ClipRight) return;
  // A line wholly above or below the window gives a > b, and the loop does not run.
  int a = std::max(std::min(y1, y2), ClipTop), b = std::min(std::max(y1, y2), ClipBottom);
  for (int y = a; y <= b; y++) DrawBase[static_cast<ptrdiff_t>(y) * ClipPitch + x] = static_cast<uint8_t>(colour);
}

void FrameRect(int x, int y, int w, int h, int colour) {
  HLine(x, y, x + w - 1, colour);
  HLine(x, y + h - 1, x + w - 1, colour);
  VLine(x, y, y + h - 1, colour);
  VLine(x + w - 1, y, y + h - 1, colour);
}

void SaveScreenRaw() {
  if (!OffscreenBuf) return;
  // Rows as wide as the surface's stride, but never past the image's row.
  const int width = std::max(std::min(RSCRSizeX, ImagePitch), 0);
  // The floor of 0 keeps a negative number from turning into a huge unsigned size.
  const int rows = std::max(std::min(ScreenHeight, ImageRows), 0);
  std::vector<uint8_t> raw(static_cast<size_t>(width) * rows);
  const uint8_t* row = ImageRow0();
  for (int y = 0; y < rows; y++, row += ImagePitch)
    std::memcpy(raw.data() + static_cast<size_t>(y) * width, row, static_cast<size_t>(width));
  // Whole or not at all: a full disk keeps the last screenshot.
  plat::WriteFileReplacing("screen.raw", raw.data(), raw.size());
}
