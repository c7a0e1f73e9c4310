// The real backend against a real X server: a window, a frame presented
// through the palette and read back, input as window messages, the sticky
// quit on an outside close.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/sdl_backend.h"

namespace {

using namespace plat;

intptr_t Proc(uint32_t m, uintptr_t w, intptr_t l) { return DefWindowProc(m, w, l); }

class SdlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    ASSERT_TRUE(Init(Backend::Sdl));
    ASSERT_TRUE(RegisterWindowClass("Kernel", Proc));
    ASSERT_TRUE(CreateMainWindow("Kernel", "Game", 0, 0, 800, 600));
  }
  void TearDown() override { Shutdown(); }
  std::vector<Msg> Drain() {
    std::vector<Msg> got;
    Msg m;
    for (int i = 0; i < 200; i++) {
      while (PeekMsg(m, true)) got.push_back(m);
      SDL_Delay(1);
    }
    return got;
  }
};

TEST_F(SdlTest, FramePresentedThroughThePaletteReadsBack) {
  ASSERT_TRUE(DisplayOpen(800, 600));
  uint8_t pal[256][4] = {};
  pal[1][0] = 255;                  // red
  pal[2][1] = 255;                  // green
  pal[3][2] = 255;                  // blue
  pal[4][0] = pal[4][1] = pal[4][2] = 128;
  DisplaySetPalette(pal);
  uint8_t* base;
  int pitch;
  ASSERT_TRUE(DisplayLock(base, pitch));
  for (int y = 0; y < 600; y++)
    for (int x = 0; x < 800; x++) base[y * pitch + x] = static_cast<uint8_t>(1 + (x / 200));
  ASSERT_TRUE(DisplayUnlock());
  // What was written shows at the next pump.
  Msg m;
  PeekMsg(m, false);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(sdl::ReadWindowPixels(px, w, h));
  ASSERT_EQ(w, 800);
  ASSERT_EQ(h, 600);
  EXPECT_EQ(px[300 * 800 + 100], 0xFF0000u);
  EXPECT_EQ(px[300 * 800 + 300], 0x00FF00u);
  EXPECT_EQ(px[300 * 800 + 500], 0x0000FFu);
  EXPECT_EQ(px[300 * 800 + 700], 0x808080u);
  // A palette change alone shows at the next pump too.
  pal[1][0] = 0;
  pal[1][2] = 200;
  DisplaySetPalette(pal);
  PeekMsg(m, false);
  ASSERT_TRUE(sdl::ReadWindowPixels(px, w, h));
  EXPECT_EQ(px[10 * 800 + 10], 0x0000C8u);
}

// The window takes the mode's size, at the start and at every change of
// mode, so a one-pixel pattern reaches the screen unchanged; the mouse
// reads in the mode's pixels.
TEST_F(SdlTest, TheWindowShowsEachModePixelForPixel) {
  uint8_t pal[256][4] = {};
  pal[1][0] = pal[1][1] = pal[1][2] = 255;
  for (const auto& [w, h] : {std::pair{1024, 768}, std::pair{800, 600}, std::pair{1280, 1024}}) {
    SCOPED_TRACE(w);
    ASSERT_TRUE(DisplayOpen(w, h));
    DisplaySetPalette(pal);
    uint8_t* base;
    int pitch;
    ASSERT_TRUE(DisplayLock(base, pitch));
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) base[y * pitch + x] = static_cast<uint8_t>((x + y) & 1);
    ASSERT_TRUE(DisplayUnlock());
    Drain();
    int ow = 0, oh = 0;
    ASSERT_TRUE(sdl::WindowOutputSize(ow, oh));
    EXPECT_EQ(ow, w);
    EXPECT_EQ(oh, h);
    std::vector<uint32_t> px;
    int rw = 0, rh = 0;
    ASSERT_TRUE(sdl::ReadWindowPixels(px, rw, rh));
    ASSERT_EQ(px.size(), static_cast<size_t>(w) * h);
    int wrong = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) wrong += px[static_cast<size_t>(y) * w + x] != (((x + y) & 1) ? 0xFFFFFFu : 0u);
    EXPECT_EQ(wrong, 0);

    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = w - 1;
    e.motion.y = h / 2;
    SDL_PushEvent(&e);
    bool seen = false;
    for (const Msg& m : Drain())
      seen |= m.message == WM_MOUSEMOVE && LoWord(m.lParam) == w - 1 && HiWord(m.lParam) == h / 2;
    EXPECT_TRUE(seen);
  }
}

TEST_F(SdlTest, InputArrivesAsWindowMessages) {
  ASSERT_TRUE(DisplayOpen(800, 600));
  Drain();
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_Q;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.x = 30;
  e.button.y = 40;
  SDL_PushEvent(&e);
  auto got = Drain();
  bool key = false, button = false;
  for (const Msg& m : got) {
    if (m.message == WM_KEYDOWN && m.wParam == 'Q') key = true;
    if (m.message == WM_RBUTTONDOWN && (m.wParam & MK_RBUTTON) && LoWord(m.lParam) == 30 && HiWord(m.lParam) == 40)
      button = true;
  }
  EXPECT_TRUE(key);
  EXPECT_TRUE(button);
}

TEST_F(SdlTest, OutsideCloseIsAStickyQuitRequest) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  Drain();
  EXPECT_TRUE(QuitRequested());
  EXPECT_TRUE(MainWindowExists());
}

struct KeyCase {
  SDL_Scancode sc;
  int vk;
};

TEST(SdlKeys, PhysicalKeysMapToVirtualKeys) {
  const KeyCase cases[] = {
      {SDL_SCANCODE_A, 'A'},          {SDL_SCANCODE_Z, 'Z'},         {SDL_SCANCODE_0, '0'},
      {SDL_SCANCODE_1, '1'},          {SDL_SCANCODE_9, '9'},         {SDL_SCANCODE_F1, VK_F1},
      {SDL_SCANCODE_F12, VK_F12},     {SDL_SCANCODE_ESCAPE, VK_ESCAPE}, {SDL_SCANCODE_RETURN, VK_RETURN},
      {SDL_SCANCODE_KP_ENTER, VK_RETURN}, {SDL_SCANCODE_SPACE, VK_SPACE}, {SDL_SCANCODE_LEFT, VK_LEFT},
      {SDL_SCANCODE_PAGEUP, VK_PRIOR}, {SDL_SCANCODE_KP_0, VK_NUMPAD0}, {SDL_SCANCODE_KP_9, VK_NUMPAD9},
      {SDL_SCANCODE_KP_PLUS, VK_ADD},  {SDL_SCANCODE_MINUS, VK_OEM_MINUS}, {SDL_SCANCODE_LSHIFT, VK_SHIFT},
      {SDL_SCANCODE_RCTRL, VK_CONTROL}, {SDL_SCANCODE_PAUSE, VK_PAUSE}, {SDL_SCANCODE_DELETE, VK_DELETE},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(sdl::VkFromScancode(c.sc), c.vk) << SDL_GetScancodeName(c.sc);
  EXPECT_EQ(sdl::VkFromScancode(SDL_SCANCODE_UNKNOWN), 0);
}

// Full screen, or a window the player has re-sized: a whole number of
// screen pixels for each of the mode's, centred; smoothly shrunk when the
// screen is smaller than the mode.
TEST(SdlPlacement, AWholeFactorWithBordersOrASmoothFit) {
  struct Case {
    int ow, oh, mw, mh;
    sdl::Placement want;
  } cases[] = {
      {1024, 768, 1024, 768, {0, 0, 1024, 768, false}},
      {1280, 1024, 1024, 768, {128, 128, 1024, 768, false}},
      {1920, 1080, 1024, 768, {448, 156, 1024, 768, false}},
      {1920, 1200, 800, 600, {160, 0, 1600, 1200, false}},
      {2560, 1440, 1152, 864, {704, 288, 1152, 864, false}},
      {3840, 2160, 800, 600, {720, 180, 2400, 1800, false}},
      {1024, 768, 1280, 1024, {32, 0, 960, 768, true}},
      {1366, 600, 1280, 1024, {308, 0, 750, 600, true}},
      {1200, 1000, 1280, 1024, {0, 20, 1200, 960, true}},
      {0, 0, 1024, 768, {0, 0, 0, 0, false}},
  };
  for (const Case& c : cases) {
    const sdl::Placement p = sdl::PlacePicture(c.ow, c.oh, c.mw, c.mh);
    EXPECT_EQ(std::vector<int>({p.x, p.y, p.w, p.h, p.smooth}),
              std::vector<int>({c.want.x, c.want.y, c.want.w, c.want.h, c.want.smooth}))
        << c.mw << "x" << c.mh << " on " << c.ow << "x" << c.oh;
  }
}

}  // namespace

// Sound through SDL's audio (the dummy driver in CI).
class SdlSound : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    ASSERT_TRUE(Init(Backend::Sdl));
    opened = true;
    if (!SoundOpen()) GTEST_SKIP() << "no audio device";
  }
  void TearDown() override {
    if (!opened) return;
    SoundClose();
    Shutdown();
  }
  bool opened = false;
};

// A buffer plays and ends, its position back at 0.
TEST_F(SdlSound, ABufferPlaysAndEnds) {
  SoundFormat f;
  f.channels = 1;
  f.bitsPerSample = 16;
  f.rate = 22050;
  std::vector<int16_t> tone(2205);  // 0.1 s
  for (size_t i = 0; i < tone.size(); i++) tone[i] = static_cast<int16_t>((i % 50) * 400 - 10000);
  const int id = SoundCreate(f, static_cast<uint32_t>(tone.size() * 2));
  ASSERT_NE(id, 0);
  ASSERT_TRUE(SoundFill(id, tone.data(), static_cast<uint32_t>(tone.size() * 2)));
  SoundSetVolume(id, -600);
  SoundSetPan(id, 2000);
  ASSERT_TRUE(SoundPlay(id));
  EXPECT_NE(SoundPosition(id), 0u);
  bool ended = false;
  for (int i = 0; i < 300 && !ended; i++) {
    SDL_Delay(10);
    ended = SoundPosition(id) == 0;
  }
  EXPECT_TRUE(ended);
  SoundClose();
  EXPECT_EQ(SoundPosition(id), 0u);
}

// The mixer runs in SDL's audio thread: volume and pan changed while a
// buffer plays are taken under the audio lock (a race build of this test
// shows it), and the real backend keeps no log of the plays, which would
// grow for as long as the game runs.
TEST_F(SdlSound, VolumeAndPanChangeWhilePlayingAndNoPlayIsLogged) {
  SoundFormat f;
  f.bitsPerSample = 8;
  std::vector<uint8_t> noise(22050);  // 1 s
  for (size_t i = 0; i < noise.size(); i++) noise[i] = static_cast<uint8_t>(i * 37);
  const int id = SoundCreate(f, static_cast<uint32_t>(noise.size()));
  ASSERT_NE(id, 0);
  ASSERT_TRUE(SoundFill(id, noise.data(), static_cast<uint32_t>(noise.size())));
  const uint32_t start = SDL_GetTicks();
  int plays = 0;
  while (SDL_GetTicks() - start < 300) {
    if (SoundPosition(id) == 0 || plays < 50) {
      ASSERT_TRUE(SoundPlay(id));
      plays++;
    }
    for (int v = 0; v < 200; v++) {
      SoundSetVolume(id, -(v * 50));
      SoundSetPan(id, v * 100 - 10000);
    }
  }
  EXPECT_NE(SoundPosition(id), 0u);
  EXPECT_TRUE(headless::SoundLog().empty()) << plays << " plays logged";
}
