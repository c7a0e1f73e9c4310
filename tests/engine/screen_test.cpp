// The screen: display set-up and its failures, the palette, the clip window,
// the line primitives, the copies to a surface whose pitch is wider than the
// screen, and the screenshot.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/this_machine.h"
#include "map/layers.h"
#include "map/relief_draw.h"
#include "platform/headless.h"
#include "tests/harness/harness.h"

namespace {

// Laid over the surface before a copy, so that bytes the copy must leave alone can be recognised
// afterwards.
constexpr uint8_t kSentinel = 0xEE;

// Opens the display before each test, so the tests start with a working mode and an allocated
// image. The helpers reach the image through DrawBase and the surface through the platform's lock.
class ScreenTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    ASSERT_TRUE(InitDirectDraw());
  }
  // The whole buffer with its spare rows, counted from OffscreenBuf. DrawBase lies 32 rows further
  // in, so this size must not be used from there.
  size_t ImageBytes() const { return static_cast<size_t>(BufRows + 128) * BufPitch; }
  uint8_t Image(int x, int y) const { return DrawBase[static_cast<ptrdiff_t>(y) * ImagePitch + x]; }
  // Values change by 3 from column to column and by 5 from row to row, modulo 256, so a copy
  // shifted by one pixel either way does not match. The spare rows around the image are not
  // written.
  void FillImage() {
    for (int y = 0; y < ImageRows; y++)
      for (int x = 0; x < ImagePitch; x++) DrawBase[y * ImagePitch + x] = static_cast<uint8_t>(x * 3 + y * 5 + 1);
  }
  // The whole surface, pitch and all, read through a lock of our own.
  std::vector<uint8_t> Surface(int* pitch = nullptr) {
    // The bytes are copied out before the unlock, because the pointer belongs to the lock.
    // Multiplying by the pitch keeps the padding to the right of the screen, which the copy tests
    // inspect. EXPECT is used since ASSERT cannot return from a function with a result.
    uint8_t* base = nullptr;
    int p = 0;
    EXPECT_TRUE(plat::DisplayLock(base, p));
    std::vector<uint8_t> s(base, base + static_cast<size_t>(p) * plat::DisplayHeight());
    plat::DisplayUnlock();
    if (pitch) *pitch = p;
    return s;
  }
  void FillSurface(uint8_t v) {
    uint8_t* base = nullptr;
    int p = 0;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(plat::DisplayLock(base, p));
    std::memset(base, v, static_cast<size_t>(p) * plat::DisplayHeight());
    plat::DisplayUnlock();
  }
};

// Leaves the display closed, unlike ScreenTest, so that a test can arrange the failure before the
// first InitDirectDraw.
class ScreenSetUp : public harness::GameTest {};

TEST_F(ScreenSetUp, AFailedDisplayIsReportedWithItsCode) {
  plat::headless::FailDisplayOpen(0x88760091u);
  EXPECT_FALSE(InitDirectDraw());
  EXPECT_NE(DDError, 0);
  ASSERT_EQ(plat::MessageBoxLog().size(), 1u);
  EXPECT_EQ(plat::MessageBoxLog()[0].text, "Direct Draw Init Failed (88760091)\n");
  EXPECT_EQ(plat::MessageBoxLog()[0].caption, "ERROR");
  // While the error stands, locks and palettes do nothing and nothing
  // draws through a surface that was never locked.
  LockScreen();
  EXPECT_EQ(ScreenBase, nullptr);
  CopyToScreen();
  LoadPalette("darkw.pal");
  EXPECT_EQ(PaletteMade, 0);
}

TEST_F(ScreenTest, SetUpTakesTheModeAndClipsToTheWholeImage) {
  EXPECT_EQ(ScreenWidth, 1024);
  EXPECT_EQ(ScreenHeight, 768);
  EXPECT_EQ(RSCRSizeX, 1024);
  EXPECT_EQ(ImagePitch, 1600);
  EXPECT_EQ(ImageRows, 1200);
  // The image starts 32 rows into the buffer, so drawing that strays slightly above row 0 still
  // lands in owned memory.
  EXPECT_EQ(DrawBase, OffscreenBuf + 32 * 1600);
  EXPECT_EQ(ClipRight, 1599);
  EXPECT_EQ(ClipBottom, 1199);
  LockScreen();
  // Before any lock RSCRSizeX is the screen width; a lock replaces it with the surface's real
  // pitch, which code stepping through the surface's rows has to use.
  EXPECT_EQ(RSCRSizeX, plat::headless::SurfacePitch());
  EXPECT_NE(ScreenBase, nullptr);
  UnlockScreen();
  EXPECT_EQ(ScreenBase, nullptr);
}

TEST_F(ScreenTest, TheDrawnRowsStartOnCacheLines) {
  // A row of a cell then lies within one line: its store is one store.
  auto onLine = [](const void* p) { return reinterpret_cast<uintptr_t>(p) % 64 == 0; };
  EXPECT_TRUE(onLine(DrawBase));
  // 1600 is 25 times 64, so once DrawBase is on a line every later row is as well.
  EXPECT_EQ(ImagePitch % 64, 0);
  LockScreen();
  EXPECT_TRUE(onLine(ScreenBase));
  UnlockScreen();
  AllocLitTileCache();
  EXPECT_TRUE(onLine(LitTileCache));
}

TEST_F(ScreenTest, ADisplaySetUpAgainKeepsTheImage) {
  uint8_t* image = OffscreenBuf;
  // A marked pixel shows that the buffer was neither cleared nor replaced by one that happens to
  // have the same address.
  DrawBase[5 * ImagePitch + 7] = 99;
  ModeWidth = 1280;
  ModeHeight = 1024;
  CloseDirectDraw();
  ASSERT_TRUE(ReinitDisplay());
  EXPECT_EQ(OffscreenBuf, image);
  EXPECT_EQ(Image(7, 5), 99);
  EXPECT_EQ(ScreenWidth, 1280);
  EXPECT_EQ(plat::DisplayWidth(), 1280);
  EXPECT_EQ(PaletteMade, 1);

  CloseDirectDraw();
  plat::headless::FailDisplayOpen(0x88760091u);
  EXPECT_FALSE(ReinitDisplay());
  // A failed set-up must not free or move the image either, since drawing code goes on using it.
  EXPECT_EQ(OffscreenBuf, image);
  // A display that opens but cannot be locked is no working display either.
  plat::headless::FailLocks(1);
  EXPECT_FALSE(ReinitDisplay());
}

TEST_F(ScreenTest, PaletteFilesFillTheDisplayPalette) {
  std::vector<uint8_t> rgb = harness::ReadFile("darkw.pal");
  ASSERT_EQ(rgb.size(), 768u);
  LoadPalette("darkw.pal");
  uint8_t pal[256][3];
  plat::DisplayGetPalette(pal);
  EXPECT_EQ(std::memcmp(pal, rgb.data(), 768), 0);
  EXPECT_EQ(PaletteMade, 1);

  // A short file leaves the entries it does not reach black.
  harness::WriteFile("short.pal", std::vector<uint8_t>(302, 200));
  // 302 bytes are 100 whole entries of three and two bytes more: entries 0 to 99 are full, and
  // entry 100 gets its first two components but not its third.
  LoadPalette("short.pal");
  plat::DisplayGetPalette(pal);
  EXPECT_EQ(pal[99][2], 200);
  EXPECT_EQ(pal[100][1], 200);
  EXPECT_EQ(pal[100][2], 0);
  EXPECT_EQ(pal[255][0], 0);

  // A missing one clears the entries but leaves the display's palette.
  LoadPalette("none.pal");
  uint8_t after[256][3];
  plat::DisplayGetPalette(after);
  EXPECT_EQ(std::memcmp(pal, after, sizeof pal), 0);
  // This was 200 after short.pal, so the zero shows that the entries were cleared although the
  // display kept its colours.
  EXPECT_EQ(PalEntries[99][2], 0);
}

TEST_F(ScreenTest, ClipWindowStopsAtTheScreenNotTheImage) {
  struct Case {
    int x, y, w, h;
    int left, top, right, bottom;
  };
  // Cutting the left or top edge does not move the opposite one: x -5 with width 100 still ends at
  // 94. On the right, 900 + 500 - 1 is 1399, inside the 1600-wide image but cut to the screen's
  // 1023.
  const Case cases[] = {
      {10, 20, 100, 50, 10, 20, 109, 69},
      {-5, -7, 100, 50, 0, 0, 94, 42},
      {900, 700, 500, 500, 900, 700, 1023, 767},
      {-10, -10, 5000, 5000, 0, 0, 1023, 767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    SetClipWindow(c.x, c.y, c.w, c.h, 777);
    EXPECT_EQ(ClipLeft, c.left);
    EXPECT_EQ(ClipTop, c.top);
    EXPECT_EQ(ClipRight, c.right);
    EXPECT_EQ(ClipBottom, c.bottom);
    EXPECT_EQ(ClipWidth, c.right - c.left + 1);
    EXPECT_EQ(ClipHeight, c.bottom - c.top + 1);
    // The pitch is stored as given, and ClipRows stays at the image's height whatever the window.
    EXPECT_EQ(ClipPitch, 777);
    EXPECT_EQ(ClipRows, 1200);
  }
  // The reset covers the whole image again, its origin too.
  SetClipWindow(50, 60, 10, 10, 100);
  ResetClipWindow();
  EXPECT_EQ(ClipLeft, 0);
  EXPECT_EQ(ClipTop, 0);
  EXPECT_EQ(ClipRight, 1599);
  EXPECT_EQ(ClipBottom, 1199);
  EXPECT_EQ(ClipPitch, 1600);
}

TEST_F(ScreenTest, LinesAndFramesDrawTheirClippedPixels) {
  using Px = std::set<std::pair<int, int>>;
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table can capture nothing and carry their
    // coordinates as literals.
    void (*draw)();
    Px want;
  };
  // Clip window (10, 10) .. (109, 59).
  auto span = [](int x1, int x2, int y) {
    Px p;
    for (int x = x1; x <= x2; x++) p.insert({x, y});
    return p;
  };
  auto column = [](int x, int y1, int y2) {
    Px p;
    for (int y = y1; y <= y2; y++) p.insert({x, y});
    return p;
  };
  auto both = [](Px a, const Px& b) {
    a.insert(b.begin(), b.end());
    return a;
  };
  // Both ends of a line are drawn, in either order. A frame's far edges are at x + w - 1 and y + h
  // - 1: 20 wide from 100 ends at 119, past 109, so the cut frame keeps only its top and left
  // sides.
  const std::vector<Case> cases = {
      {"hline", [] { HLine(20, 30, 40, 7); }, span(20, 40, 30)},
      {"hline reversed", [] { HLine(40, 30, 20, 7); }, span(20, 40, 30)},
      {"hline cut both sides", [] { HLine(-50, 30, 500, 7); }, span(10, 109, 30)},
      {"hline left of the window", [] { HLine(0, 30, 9, 7); }, {}},
      {"hline right of the window", [] { HLine(110, 30, 200, 7); }, {}},
      {"hline above the window", [] { HLine(20, 9, 40, 7); }, {}},
      {"hline on the last row", [] { HLine(20, 59, 21, 7); }, span(20, 21, 59)},
      {"vline", [] { VLine(50, 40, 20, 7); }, column(50, 20, 40)},
      {"vline cut", [] { VLine(50, -5, 900, 7); }, column(50, 10, 59)},
      {"vline outside", [] { VLine(9, 20, 40, 7); }, {}},
      {"frame", [] { FrameRect(20, 20, 5, 4, 7); },
       both(both(span(20, 24, 20), span(20, 24, 23)), both(column(20, 20, 23), column(24, 20, 23)))},
      {"frame one wide", [] { FrameRect(30, 20, 1, 4, 7); }, column(30, 20, 23)},
      {"frame one high", [] { FrameRect(30, 20, 4, 1, 7); }, span(30, 33, 20)},
      {"frame cut", [] { FrameRect(100, 50, 20, 20, 7); }, both(span(100, 109, 50), column(100, 50, 59))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The spare rows are cleared and searched too, so a pixel drawn outside the image is caught
    // and not just missed.
    std::memset(OffscreenBuf, 0, ImageBytes());
    SetClipWindow(10, 10, 100, 50, ImagePitch);
    c.draw();
    Px got;
    for (size_t i = 0; i < ImageBytes(); i++)
      if (OffscreenBuf[i]) {
        EXPECT_EQ(OffscreenBuf[i], 7);
        // Counted from DrawBase. A pixel above the image gives a negative offset and so a negative
        // column or row, which no wanted set contains.
        long off = static_cast<long>(i) - 32L * ImagePitch;
        got.insert({static_cast<int>(off % ImagePitch), static_cast<int>(off / ImagePitch)});
      }
    EXPECT_EQ(got, c.want);
  }
}

TEST_F(ScreenTest, WholeScreenCopyHonoursTheSurfacePitch) {
  // Nonzero selects the copy of the whole screen; the next test sets 0 for the partial one.
  ScreenModeMenu = 1;
  FillSurface(kSentinel);
  FillImage();
  CopyToScreen();
  int pitch = 0;
  std::vector<uint8_t> s = Surface(&pitch);
  // With a pitch equal to the width there would be no padding, and the sentinel check below would
  // prove nothing.
  ASSERT_GT(pitch, ScreenWidth);
  for (int y = 0; y < ScreenHeight; y++)
    for (int x = 0; x < pitch; x++) {
      uint8_t want = x < ScreenWidth ? Image(x, y) : kSentinel;
      ASSERT_EQ(s[static_cast<size_t>(y) * pitch + x], want) << x << "," << y;
    }
}

TEST_F(ScreenTest, PartialCopyChangesOnlyTheMapViewAndMinimap) {
  ScreenModeMenu = 0;
  smapx = 160, smapy = 0, smaplx = 26, smaply = 24, CellShift = 5;  // 832 x 768
  // The width of 50 is widened to 52, the next multiple of four, so two columns beyond the minimap
  // change as well.
  minix = 32, miniy = 40, msx = 100, msy = 96;                       // 50 x 48, copied as 52 x 48
  FillSurface(kSentinel);
  FillImage();
  CopyToScreen();
  int pitch = 0;
  std::vector<uint8_t> s = Surface(&pitch);
  // The bounds are written out instead of computed from the map variables, so the check does not
  // repeat the copy's own arithmetic.
  auto inView = [](int x, int y) { return x >= 160 && x < 160 + 832 && y >= 0 && y < 768; };
  auto inMini = [](int x, int y) { return x >= 32 && x < 32 + 52 && y >= 40 && y < 40 + 48; };
  for (int y = 0; y < ScreenHeight; y++)
    for (int x = 0; x < pitch; x++) {
      uint8_t want = (inView(x, y) || inMini(x, y)) ? Image(x, y) : kSentinel;
      ASSERT_EQ(s[static_cast<size_t>(y) * pitch + x], want) << x << "," << y;
    }

  // The half view covers the same pixels with twice the cells.
  smaplx = 52, smaply = 48, CellShift = 4;
  // 52 cells of 16 pixels are again 832. The sentinel has to be laid afresh, or the pixels of the
  // first copy would pass for those of this one.
  FillSurface(kSentinel);
  CopyToScreen();
  s = Surface();
  // Column 991 is the view's last, 160 + 832 - 1, and 992 the first that must stay untouched.
  EXPECT_EQ(s[static_cast<size_t>(767) * pitch + 991], Image(991, 767));
  EXPECT_EQ(s[static_cast<size_t>(767) * pitch + 992], kSentinel);
}

TEST_F(ScreenTest, AFailedLockWritesNothing) {
  ScreenModeMenu = 1;
  FillImage();
  CopyToScreen();  // a good copy: the surface was locked before
  std::vector<uint8_t> before = plat::DisplaySnapshot();
  // The image now differs from what is on the surface, so even a partly performed copy would
  // change the snapshot.
  std::memset(OffscreenBuf, 3, ImageBytes());
  plat::headless::FailLocks(1);
  CopyToScreen();
  EXPECT_NE(DDError, 0);
  EXPECT_EQ(ScreenBase, nullptr);
  EXPECT_EQ(plat::DisplaySnapshot(), before);
  // The error stands: later copies and palettes do nothing either.
  CopyToScreen();
  // DDError is not cleared in between, so this copy is stopped by the standing error.
  EXPECT_EQ(plat::DisplaySnapshot(), before);
  uint8_t pal[256][3], after[256][3];
  plat::DisplayGetPalette(pal);
  LoadPalette("015w.pal");
  plat::DisplayGetPalette(after);
  EXPECT_EQ(std::memcmp(pal, after, sizeof pal), 0);
}

TEST_F(ScreenTest, ScreenshotIsTheImageRowsWithoutHeader) {
  FillImage();
  SaveScreenRaw();
  std::vector<uint8_t> raw = harness::ReadFile("screen.raw");
  // 1024 x 768 bytes exactly: no header, and none of the 1600-byte image pitch beyond the screen's
  // width.
  ASSERT_EQ(raw.size(), 786432u);
  // Row 1 shows that rows follow each other at 1024 bytes, and 767 with 1023 is the last byte of
  // the file.
  for (int y : {0, 1, 400, 767})
    for (int x : {0, 5, 1023}) EXPECT_EQ(raw[static_cast<size_t>(y) * 1024 + x], Image(x, y)) << x << "," << y;
}

}  // namespace
