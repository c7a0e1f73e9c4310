#include "ui/bpx.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/files.h"
#include "engine/screen.h"
#include "engine/settings.h"

std::vector<uint8_t> EncodeBpx(int w, int h, const uint8_t* pixels) {
  std::vector<uint8_t> b = {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h),
                            static_cast<uint8_t>(h >> 8)};
  b.insert(b.end(), pixels, pixels + static_cast<size_t>(w) * h);
  return b;
}

void InitBpx(BpxImage* image) { image->block.clear(); }

void FreeBpx(BpxImage* image) {
  image->block.clear();
  image->block.shrink_to_fit();
}

bool LoadBpx(BpxImage* image, const char* file) {
  FreeBpx(image);
  FileHandle f = FileOpenRead(file);
  if (f == InvalidFile || FileError()) return false;
  uint8_t head[kBpxHeaderSize];
  bool ok = FileRead(f, head, kBpxHeaderSize) == kBpxHeaderSize;
  const int w = head[0] | head[1] << 8, h = head[2] | head[3] << 8;
  // Nothing that large could ever be drawn, and the file's own numbers must
  // not size the allocation past the image.
  ok = ok && w >= 1 && h >= 1 && w <= BufPitch && h <= BufRows;
  const uint32_t size = static_cast<uint32_t>(w) * static_cast<uint32_t>(h);
  if (ok) {
    // A file cut short keeps its picture, and so the size its widgets take
    // from it; the pixels it lacks are 0. It still counts as not loaded
    // whole, for the start-up report.
    std::vector<uint8_t> block(kBpxHeaderSize + size, 0);
    std::memcpy(block.data(), head, kBpxHeaderSize);
    ok = FileRead(f, block.data() + kBpxHeaderSize, size) == size && FileError() == 0;
    image->block = std::move(block);
  }
  FileClose(f);
  return ok;
}

namespace {

// The part of the image that is on the screen.
int VisibleWidth() { return std::min(ModeWidth, ImagePitch); }
int VisibleRows() { return std::min(ModeHeight, ImageRows); }

void Blit(const BpxImage* image, int x, int y, bool transparent) {
  if (!image || !image->Loaded() || !DrawBase) return;
  const int w = image->Width(), h = image->Height();
  if (w > ModeWidth || h > ModeHeight) return;
  // Cut to the screen: a picture placed partly off it never writes outside
  // the image.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, VisibleWidth()), y1 = std::min(y + h, VisibleRows());
  if (x0 >= x1 || y0 >= y1) return;
  const size_t count = static_cast<size_t>(x1 - x0);
  for (int row = y0; row < y1; row++) {
    const uint8_t* src = image->Pixels() + static_cast<size_t>(row - y) * w + (x0 - x);
    uint8_t* dst = DrawBase + static_cast<ptrdiff_t>(row) * ImagePitch + x0;
    if (!transparent) {
      std::memcpy(dst, src, count);
      continue;
    }
    for (size_t i = 0; i < count; i++)
      if (src[i]) dst[i] = src[i];
  }
}

}  // namespace

void DrawBpx(const BpxImage* image, int x, int y) { Blit(image, x, y, false); }
void DrawBpxTransparent(const BpxImage* image, int x, int y) { Blit(image, x, y, true); }

void CopyRectToScreen(int x, int y, int w, int h) {
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  // The open surface may be smaller than a mode chosen but not yet set up.
  w = std::min(w, std::min(VisibleWidth(), ScreenWidth) - x);
  h = std::min(h, std::min(VisibleRows(), ScreenHeight) - y);
  if (w <= 0 || h <= 0 || !DrawBase) return;
  LockScreen();
  if (!ScreenBase) return;  // the lock failed: nothing is written
  const uint8_t* src = DrawBase + static_cast<ptrdiff_t>(y) * ImagePitch + x;
  uint8_t* dst = ScreenBase + static_cast<ptrdiff_t>(y) * RSCRSizeX + x;
  for (int r = 0; r < h; r++, src += ImagePitch, dst += RSCRSizeX) std::memcpy(dst, src, static_cast<size_t>(w));
  UnlockScreen();
}
