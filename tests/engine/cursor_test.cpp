// The software cursor: its save-under blocks at the screen's edges, the
// masked restore, the redraw after area copies, the drawing state it
// borrows, and the kit's cursor set.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/cursor.h"
#include "engine/rlc_draw.h"
#include "engine/screen.h"
#include "engine/shell.h"
#include "platform/headless.h"
#include "tests/harness/draw_target.h"
#include "tests/harness/fresh_state.h"
#include "tests/harness/ui_fixture.h"
#include "ui/widgets.h"

namespace {

// A set of solid sprites {w, h, colour}. Colour 0 is drawn like any other
// (only the runs say what is opaque) and is in no test pattern.
std::unique_ptr<RlcSet> SolidSet(const std::vector<std::array<int, 3>>& sprites) {
  std::vector<uint8_t> d(8 + 4 * sprites.size());
  d[4] = static_cast<uint8_t>(sprites.size());
  for (size_t i = 0; i < sprites.size(); i++) {
    const auto [w, h, colour] = sprites[i];
    const uint32_t at = static_cast<uint32_t>(d.size());
    for (int k = 0; k < 4; k++) d[8 + 4 * i + k] = static_cast<uint8_t>(at >> (8 * k));
    d.insert(d.end(), {static_cast<uint8_t>(w), 0, static_cast<uint8_t>(h), 0});
    for (int r = 0; r < h; r++) {
      d.insert(d.end(), {1, 0, static_cast<uint8_t>(w)});
      d.insert(d.end(), static_cast<size_t>(w), static_cast<uint8_t>(colour));
    }
  }
  auto set = std::make_unique<RlcSet>();
  set->data = std::move(d);
  set->count = static_cast<uint32_t>(sprites.size());
  return set;
}

constexpr uint8_t kInk = 0;

class CursorTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ScreenModeMenu = 1;
    Use({{12, 16, kInk}, {40, 40, kInk}});
    CursorFrame = CursorHotX = CursorHotY = 0;
    CursorBusy = 0;
    // Last drawn far away: the first drawing restores nothing.
    CursorOldX = CursorOldY = -1000;
  }
  void TearDown() override {
    CursorSet = nullptr;
    UiTest::TearDown();
  }
  void Use(const std::vector<std::array<int, 3>>& sprites) {
    owned = SolidSet(sprites);
    CursorSet = owned.get();
  }
  // The whole surface, padding columns included.
  static std::vector<uint8_t> RawSurface() {
    uint8_t* base = nullptr;
    int pitch = 0;
    EXPECT_TRUE(plat::DisplayLock(base, pitch));
    std::vector<uint8_t> raw(base, base + static_cast<size_t>(pitch) * plat::DisplayHeight());
    plat::DisplayUnlock();
    return raw;
  }
  static void SetRawSurface(const std::vector<uint8_t>& raw) {
    uint8_t* base = nullptr;
    int pitch = 0;
    ASSERT_TRUE(plat::DisplayLock(base, pitch));
    std::memcpy(base, raw.data(), raw.size());
    plat::DisplayUnlock();
  }
  // The image as the scene, then the same scene on the screen.
  void Scene() {
    PatternImage();
    CopyToScreen();
  }
  std::vector<uint8_t> ImageCopy() {
    return std::vector<uint8_t>(DrawBase, DrawBase + static_cast<size_t>(ImageRows) * ImagePitch);
  }
  void Move(int x, int y) {
    mx = x;
    my = y;
    DrawMouseCursor();
  }
  // Pixels of the screen (w x h as DisplaySnapshot gives it) that differ
  // from the scene with the cursor's sprite of w x h at (cx, cy).
  static int WrongOnScreen(const std::vector<uint8_t>& screen, const std::vector<uint8_t>& scene, int cx, int cy,
                           int w, int h) {
    int wrong = 0;
    for (int y = 0; y < 600; y++)
      for (int x = 0; x < 800; x++) {
        const bool ink = x >= cx && x < cx + w && y >= cy && y < cy + h;
        wrong += screen[static_cast<size_t>(y) * 800 + x] != (ink ? kInk : scene[static_cast<size_t>(y) * 800 + x]);
      }
    return wrong;
  }
  // The visible part of the image, w x h.
  std::vector<uint8_t> ImageScreen() {
    std::vector<uint8_t> v;
    for (int y = 0; y < 600; y++) v.insert(v.end(), &Image(0, y), &Image(0, y) + 800);
    return v;
  }
  std::unique_ptr<RlcSet> owned;
};

TEST_F(CursorTest, AtTheEdgesOnlyPixelsOnTheScreenAreTouched) {
  Use({{32, 32, kInk}});
  struct Case {
    const char* what;
    int mx, my, hotX, hotY;
  };
  const Case cases[] = {{"right", 790, 300, 0, 0},
                        {"bottom", 300, 590, 0, 0},
                        {"corner", 799, 599, 0, 0},
                        {"left and top, by the hot spot", 3, 2, 10, 10}};
  const int pitch = plat::headless::SurfacePitch();
  ASSERT_GT(pitch, 800);
  for (const Case& c : cases) {
    PatternImage();
    std::vector<uint8_t> surface(static_cast<size_t>(pitch) * 600);
    for (size_t i = 0; i < surface.size(); i++) surface[i] = static_cast<uint8_t>(1 + (i * 5) % 240);
    SetRawSurface(surface);
    const std::vector<uint8_t> image = ImageCopy();
    CursorOldX = CursorOldY = -1000;
    CursorHotX = c.hotX;
    CursorHotY = c.hotY;
    Move(c.mx, c.my);
    const int px = c.mx - c.hotX, py = c.my - c.hotY;
    auto ink = [&](int x, int y) { return x >= px && x < px + 32 && y >= py && y < py + 32 && x < 800 && y < 600; };
    const std::vector<uint8_t> raw = RawSurface();
    int wrongSurface = 0, wrongImage = 0;
    for (int y = 0; y < 600; y++)
      for (int x = 0; x < pitch; x++) {
        const size_t i = static_cast<size_t>(y) * pitch + x;
        wrongSurface += raw[i] != (ink(x, y) ? kInk : surface[i]);
      }
    for (int y = 0; y < ImageRows; y++)
      for (int x = 0; x < ImagePitch; x++) {
        const size_t i = static_cast<size_t>(y) * ImagePitch + x;
        wrongImage += DrawBase[i] != (ink(x, y) ? kInk : image[i]);
      }
    EXPECT_EQ(wrongSurface, 0) << c.what;
    EXPECT_EQ(wrongImage, 0) << c.what;
    // Moved away: the cut block is put back exactly.
    CursorHotX = CursorHotY = 0;
    Move(400, 300);
    const std::vector<uint8_t> after = RawSurface();
    int restored = 0;
    for (int y = 0; y < 600; y++)
      for (int x = 0; x < pitch; x++) {
        const size_t i = static_cast<size_t>(y) * pitch + x;
        const bool now = x >= 400 && x < 432 && y >= 300 && y < 332;
        restored += after[i] != (now ? kInk : surface[i]);
      }
    EXPECT_EQ(restored, 0) << c.what;
  }
}

TEST_F(CursorTest, AnAreaCopyOverTheCursorLeavesOneCursor) {
  // The mouse stays, or moves by a button message, which draws nothing.
  struct Case {
    const char* what;
    int x, y;
  };
  for (const Case& c : {Case{"in place", 300, 200}, Case{"moved without drawing", 310, 205}}) {
    Scene();
    CursorOldX = CursorOldY = -1000;
    Move(300, 200);
    // The scene changes under the cursor, and its area is copied.
    for (int y = 190; y <= 240; y++) std::memset(&Image(280, y), 77, 51);
    const std::vector<uint8_t> scene = ImageScreen();
    DestroyWidgets(&set);
    AddRegion(&set, 250, 150, 150, 150)->Set(WidgetDirty);
    SetMousePos(c.x, c.y, 0);
    FlushWidgets(&set);
    EXPECT_EQ(WrongOnScreen(plat::DisplaySnapshot(), scene, c.x, c.y, 12, 16), 0) << c.what;
    EXPECT_EQ(WrongOnScreen(ImageScreen(), scene, c.x, c.y, 12, 16), 0) << c.what;
    EXPECT_EQ(CursorBusy, 0) << c.what;
    // Flushed again with nothing changed: still one cursor.
    AddRegion(&set, 250, 150, 150, 150)->Set(WidgetDirty);
    FlushWidgets(&set);
    EXPECT_EQ(WrongOnScreen(plat::DisplaySnapshot(), scene, c.x, c.y, 12, 16), 0) << c.what;
    // Image and screen both lose it when it moves on.
    Move(500, 400);
    EXPECT_EQ(WrongOnScreen(plat::DisplaySnapshot(), scene, 500, 400, 12, 16), 0) << c.what;
    EXPECT_EQ(WrongOnScreen(ImageScreen(), scene, 500, 400, 12, 16), 0) << c.what;
  }
}

TEST_F(CursorTest, ASceneDrawnOverTheOldPlaceSurvivesTheRestore) {
  Scene();
  Move(300, 200);
  // Drawn over half the cursor and some of the scene around it, on both.
  auto paint = [](uint8_t* base, int pitch) {
    for (int y = 205; y <= 230; y++) std::memset(base + static_cast<ptrdiff_t>(y) * pitch + 305, 99, 16);
  };
  paint(DrawBase, ImagePitch);
  uint8_t* base = nullptr;
  int pitch = 0;
  ASSERT_TRUE(plat::DisplayLock(base, pitch));
  paint(base, pitch);
  plat::DisplayUnlock();
  Move(500, 400);
  // The pattern with the paint: the cursor's unpainted pixels are back.
  std::vector<uint8_t> scene(800 * 600);
  for (int y = 0; y < 600; y++)
    for (int x = 0; x < 800; x++)
      scene[static_cast<size_t>(y) * 800 + x] = x >= 305 && x <= 320 && y >= 205 && y <= 230
                                                    ? 99
                                                    : static_cast<uint8_t>(1 + (x * 3 + y * 7) % 250);
  EXPECT_EQ(WrongOnScreen(plat::DisplaySnapshot(), scene, 500, 400, 12, 16), 0);
  EXPECT_EQ(WrongOnScreen(ImageScreen(), scene, 500, 400, 12, 16), 0);
}

TEST_F(CursorTest, NothingIsDrawnWithoutASetOrAFrame) {
  struct Case {
    const char* what;
    bool noSet;
    int frame;
    bool busy;
  };
  const Case cases[] = {{"no set", true, 0, false},
                        {"frame past the set", false, 2, false},
                        {"negative frame", false, -1, false},
                        {"a drawing under way", false, 0, true}};
  for (const Case& c : cases) {
    Scene();
    const std::vector<uint8_t> scene = ImageScreen();
    CursorOldX = CursorOldY = -1000;
    CursorBusy = 0;
    CursorFrame = 0;
    Use({{12, 16, kInk}, {40, 40, kInk}});
    Move(300, 200);
    if (c.noSet) {
      // A set that never loaded: the game runs with no cursor at all.
      Scene();
      CursorSet = nullptr;
    }
    CursorFrame = c.frame;
    CursorBusy = c.busy;
    Move(500, 400);
    DestroyWidgets(&set);
    AddRegion(&set, 0, 0, 100, 100)->Set(WidgetDirty);
    if (!c.busy) FlushWidgets(&set);
    // The old arrow is taken out; nothing new is drawn (while busy, the
    // drawing under way keeps the old one).
    const int atX = c.busy ? 300 : 500, atY = c.busy ? 200 : 400, w = c.busy ? 12 : 0, h = c.busy ? 16 : 0;
    EXPECT_EQ(WrongOnScreen(plat::DisplaySnapshot(), scene, atX, atY, w, h), 0) << c.what;
    EXPECT_EQ(WrongOnScreen(ImageScreen(), scene, atX, atY, w, h), 0) << c.what;
  }
}

TEST_F(CursorTest, TheDrawingKeepsItsBlockAndGivesBackWhatItBorrowed) {
  Scene();
  const std::vector<uint8_t> scene = ImageScreen();
  CursorFrame = 1;  // 40 x 40: more than the save-unders cover
  // A drawing under way elsewhere, with a narrow clip window of its own.
  harness::DrawTarget target(50, 50, 7);
  SetClipWindow(160, 0, 100, 100, 50);
  const int clip[] = {ClipLeft, ClipTop, ClipRight, ClipBottom, ClipWidth, ClipHeight, ClipPitch, ClipRows};
  RlcDrawCount = 64;  // the cursor's sprite would pump
  const uint64_t pumps = plat::headless::PumpCount();
  Move(300, 200);
  EXPECT_EQ(plat::headless::PumpCount(), pumps);  // no message is handled inside the drawing
  EXPECT_EQ(RlcDrawCount, 66);  // image and surface: counted, never pumped
  EXPECT_EQ(DrawBase, target.px.data());
  EXPECT_EQ(ImagePitch, 50);
  const int now[] = {ClipLeft, ClipTop, ClipRight, ClipBottom, ClipWidth, ClipHeight, ClipPitch, ClipRows};
  EXPECT_TRUE(std::equal(std::begin(clip), std::end(clip), std::begin(now)));
  for (uint8_t v : target.px) ASSERT_EQ(v, 7);
  // The whole block, not the narrow window, and nothing past the block.
  EXPECT_EQ(WrongOnScreen(plat::DisplaySnapshot(), scene, 300, 200, 32, 32), 0);
  {
    harness::DrawTarget none(1, 1, 0);
    DrawBase = OffscreenBuf + 32 * BufPitch;
    ImagePitch = BufPitch;
    EXPECT_EQ(WrongOnScreen(ImageScreen(), scene, 300, 200, 32, 32), 0);
  }
}

TEST(CursorBlocks, CutBlocksKeepTheirPlaceInTheBuffer) {
  // A 40 x 10 target, stride 48: a block cut at the left keeps its right part
  // at the right of the buffer, one cut at the bottom its top rows.
  std::vector<uint8_t> target(48 * 10);
  for (size_t i = 0; i < target.size(); i++) target[i] = static_cast<uint8_t>(i % 251 + 1);
  const CursorTarget t{target.data(), 48, 40, 10};
  uint8_t buf[kCursorBlock] = {};
  GrabCursorArea(buf, t, -30, 5);
  EXPECT_EQ(buf[5 * 32 + 0], 0);                 // off the target: untouched
  EXPECT_EQ(buf[0 * 32 + 30], target[5 * 48 + 0]);
  EXPECT_EQ(buf[4 * 32 + 31], target[9 * 48 + 1]);
  EXPECT_EQ(buf[5 * 32 + 31], 0);               // below the last row
  EXPECT_FALSE(CursorAreaChanged(buf, t, -30, 5));
  target[7 * 48 + 1] ^= 1;
  EXPECT_TRUE(CursorAreaChanged(buf, t, -30, 5));
  // A restore writes only where the target still shows the with-buffer,
  // and never into the stride's padding.
  uint8_t under[kCursorBlock], with[kCursorBlock];
  std::memset(under, 200, sizeof under);
  GrabCursorArea(with, t, 20, 0);
  target[0 * 48 + 25] = 0;  // drawn over since
  RestoreCursorArea(t, under, with, 20, 0);
  EXPECT_EQ(target[0 * 48 + 25], 0);
  EXPECT_EQ(target[0 * 48 + 24], 200);
  EXPECT_EQ(target[9 * 48 + 39], 200);
  EXPECT_NE(target[9 * 48 + 40], 200);
}

class KitCursorTest : public UiTest {};

TEST_F(KitCursorTest, TheKitsCursorsFitTheirBlockWithTheHotSpotsShowing) {
  CursorFrame = 3;
  CursorHotX = 4;
  mx = 9;
  std::memset(CursorSave[kImageWith], 5, kCursorBlock);
  LoadMouseCursor("cursor_y.rlc");
  ASSERT_NE(CursorSet, nullptr);
  EXPECT_EQ(CursorFrame, 0);
  EXPECT_EQ(CursorHotX, 0);
  EXPECT_EQ(mx, 0);
  EXPECT_EQ(CursorSave[kImageWith][17], 0);
  ASSERT_GE(CursorSet->count, 4u);
  // The arrow's tip, the order target's (16, 15), the spell mark's (16, 16).
  const int hot[4][2] = {{0, 0}, {15, 15}, {16, 15}, {16, 16}};
  for (int f = 0; f < 4; f++) {
    EXPECT_GT(RlcWidth(CursorSet, f), 0) << f;
    EXPECT_LE(RlcWidth(CursorSet, f), kCursorSide) << f;
    EXPECT_LE(RlcHeight(CursorSet, f), kCursorSide) << f;
    harness::DrawTarget t(32, 32, 0);
    SetClipWindow(0, 0, 32, 32, 32);
    DrawRlc(0, 0, CursorSet, f, 0);
    EXPECT_NE(t.At(hot[f][0], hot[f][1]), 0) << f;
  }
  ResetClipWindow();
  CursorSet = nullptr;
  LoadMouseCursor("no_such_cursor.rlc");
  EXPECT_EQ(CursorSet, nullptr);
}

// A game's cursor is put back as a fresh program has it when a test ends:
// a flush of the next test's widgets then draws no cursor of this one.
TEST_F(KitCursorTest, TheNextTestFindsNoCursorOfThisOne) {
  ASSERT_TRUE(InitDirectDraw());
  DisplayReady = 1;
  LoadMouseCursor("cursor_y.rlc");
  ASSERT_NE(CursorSet, nullptr);
  SetMousePos(40, 30, 0);
  DrawMouseCursor();
  ASSERT_EQ(CursorOldX, 40);
  fresh::EndTest();
  EXPECT_EQ(CursorSet, nullptr);
  EXPECT_EQ(CursorOldX, 0);
  EXPECT_EQ(CursorSave[kImageWith][0], 0);

  ASSERT_TRUE(InitDirectDraw());
  ResetClipWindow();
  mx = 40;
  my = 30;
  FillSurface(0);
  FillImage(7);
  FlushWidgets(&set);  // nothing is dirty
  const std::vector<uint8_t> screen = plat::DisplaySnapshot();
  EXPECT_EQ(std::count(screen.begin(), screen.end(), 0), static_cast<std::ptrdiff_t>(screen.size()));
}

}  // namespace
