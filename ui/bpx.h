// Flat 8-bit pictures (".bpx"): the buttons, frames, backgrounds and
// scroll-bar parts of the interface, drawn into the off-screen image; and
// the copy of one rectangle of the image to the screen.
//
// File layout (little-endian, no magic, no palette):
//   offset 0  uint16  width w
//   offset 2  uint16  height h
//   offset 4  w x h   palette indices, row by row from the top, no padding
#pragma once

#include <cstdint>
#include <vector>

constexpr int kBpxHeaderSize = 4;

// A picture handle: the block exactly as the file lays it out (width,
// height, pixels); empty while nothing is loaded.
struct BpxImage {
  std::vector<uint8_t> block;
  bool Loaded() const { return block.size() > kBpxHeaderSize; }
  int Width() const { return Loaded() ? block[0] | block[1] << 8 : 0; }
  int Height() const { return Loaded() ? block[2] | block[3] << 8 : 0; }
  const uint8_t* Pixels() const { return block.data() + kBpxHeaderSize; }
};

// The file's bytes for a picture of w x h pixels (the data kit writes
// through this, the loader reads the same layout).
std::vector<uint8_t> EncodeBpx(int w, int h, const uint8_t* pixels);

void InitBpx(BpxImage* image);
void FreeBpx(BpxImage* image);

// Reads a picture; true when it was read whole. A missing file, a header
// cut short, a zero side or a picture larger than the off-screen image
// leaves the handle empty. A file shorter than its pixels keeps the
// picture at its size, the missing pixels 0, and gives false. Nothing is
// reported here.
bool LoadBpx(BpxImage* image, const char* file);

// Copies the picture into the off-screen image with its top-left corner at
// (x, y), cut to the screen. An absent picture, or one wider or higher
// than the display mode, draws nothing. The transparent variant leaves the
// image alone under pixels of value 0.
void DrawBpx(const BpxImage* image, int x, int y);
void DrawBpxTransparent(const BpxImage* image, int x, int y);

// Copies a rectangle of the off-screen image to the same place on the
// screen, locking the surface for the copy; the rectangle is cut to the
// display mode.
void CopyRectToScreen(int x, int y, int w, int h);
