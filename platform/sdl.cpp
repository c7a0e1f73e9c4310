// The real backend over SDL2: a window showing the 8-bit surface through its
// palette, pixel for pixel (full screen: by a whole factor, with borders);
// mouse and keys as window messages.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/sdl_backend.h"

namespace plat {

// Turns SDL events into queued window messages and an 8-bit surface into a picture in an SDL
// window. OpenDisplay makes the renderer, the texture and the colour buffer for one mode; Present
// then converts each frame through the palette, uploads it and draws it. The same placement
// arithmetic serves drawing, mouse positions and the reading back of pixels, so the three agree on
// where the picture stands. Sound is pulled by SDL through a callback that calls the shared mixer.
// The window has to exist before the display is opened, and the display is closed before the
// window goes.
sdl::Placement sdl::PlacePicture(int outW, int outH, int modeW, int modeH) {
  Placement p;
  if (outW <= 0 || outH <= 0 || modeW <= 0 || modeH <= 0) return p;
  // The smaller ratio decides, so that both sides fit. An output of 2560x1440 with the mode
  // 800x600 gives min(3, 2) = 2: a picture of 1600x1200 at (480, 120).
  const int factor = std::min(outW / modeW, outH / modeH);
  if (factor >= 1) {
    p.w = modeW * factor;
    p.h = modeH * factor;
  } else {
    // Too small for the mode: the whole picture, its shape kept.
    p.smooth = true;
    // The height that goes with the full output width; if it is too tall, the height is fixed
    // instead. For the mode 1280x1024 on 1280x720, byWidth is 1024, over 720, so the picture
    // becomes 900x720 at x = 190. The products are taken in 64 bits so that they cannot overflow.
    const int64_t byWidth = int64_t{modeH} * outW / modeW;
    p.w = byWidth <= outH ? outW : static_cast<int>(int64_t{modeW} * outH / modeH);
    p.h = byWidth <= outH ? static_cast<int>(byWidth) : outH;
  }
  p.x = (outW - p.w) / 2;
  p.y = (outH - p.h) / 2;
  return p;
}

// Physical keys to virtual-key codes, so that any keyboard layout works.
int sdl::VkFromScancode(int code) {
  // Letters and digits have virtual-key codes equal to their ASCII capitals and figures, so whole
  // ranges map by offset. SDL places 0 after 9, on the main row and on the keypad, which is why
  // both zeros are handled apart from their ranges. The result 0 means that the key has no
  // mapping, and Pump then queues nothing.
  SDL_Scancode sc = static_cast<SDL_Scancode>(code);
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_0) return '0';
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    // Left and right modifiers fold into one code, so the side cannot be told from the message.
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return VK_MENU;
    default: return 0;
  }
}

namespace {
using sdl::VkFromScancode;

// Unset, empty and exactly "0" count as off; any other text, even "no", counts as on.
bool EnvOn(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::strcmp(v, "0") != 0;
}

class Sdl final : public detail::BackendImpl {
 public:
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  // The size the texture and rgb were made for. Both stay 0 until OpenDisplay first succeeds, and
  // Clamp takes a size of 0 as no upper limit.
  int modeW = 0, modeH = 0;
  // True while SDL is initialised by this object; it guards the SDL calls that need that and
  // decides whether the destructor calls SDL_Quit.
  bool ok = false;
  // The last frame as 0xAARRGGBB, modeW * modeH entries without padding; kept between frames so
  // that Present need not allocate.
  std::vector<uint32_t> rgb;
  // MK_ bits of the mouse buttons now held, kept up to date by Pump from button events; mouse
  // messages and KeyHeld read it.
  uint32_t buttons = 0;
  bool exposed = false;

  std::string problem;

  Sdl() {
    ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) == 0;
    if (!ok) {
      problem = SDL_GetError();
      return;
    }
    // Without a display SDL falls back to drivers that show nothing; a
    // window there would run the game unseen. Only an explicit request
    // gets them.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // A driver that shows nothing is accepted only if SDL_VIDEODRIVER names that same driver. The
    // message is built before SDL_Quit because the driver's name belongs to SDL, and ok is cleared
    // afterwards so that the destructor does not quit a second time.
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
      problem = std::string("only the \"") + driver + "\" video driver is available";
      SDL_Quit();
      ok = false;
    }
  }
  bool Usable(std::string& why) override {
    if (!ok) why = "no display to open the game's window on (" + problem + ")";
    return ok;
  }
  // The order matters: the audio device is closed first so that its callback no longer runs, the
  // renderer goes before the window it draws on, and SDL itself ends last.
  ~Sdl() override {
    CloseAudio();
    CloseDisplay();
    DestroyWindow();
    if (ok) SDL_Quit();
  }

  bool CreateWindow(const char* title, int, int, int w, int h) override {
    if (!ok) return false;
    // Windowed unless asked for full screen. The window takes the mode's
    // size once the display is opened.
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (EnvOn("GAME_FULLSCREEN")) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The size asked for is capped at 1280x1024, the largest of the game's modes. The position
    // passed in is ignored and the window is centred.
    int ww = w > 1280 ? 1280 : w, wh = h > 1024 ? 1024 : h;
    window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh, flags);
    return window != nullptr;
  }
  void DestroyWindow() override {
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
  }
  void DesktopSize(int& w, int& h) override {
    SDL_DisplayMode m;
    // When SDL cannot tell the desktop size, 1024x768 is reported, so the caller gets usable
    // numbers in either case.
    if (ok && SDL_GetDesktopDisplayMode(0, &m) == 0) {
      w = m.w;
      h = m.h;
    } else {
      w = 1024;
      h = 768;
    }
  }
  void Pump(std::deque<Msg>& q) override {
    if (!ok) return;
    SDL_Event e;
    // Drains all waiting events in one call, keeping their order in the queue. Closing the window
    // queues no message: it only sets the sticky quit request.
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: RequestQuit(); break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) RequestQuit();
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) q.push_back(Msg{WM_ACTIVATEAPP, 1, 0});
          // GAME_KEEP_ACTIVE holds back only the message for lost focus; gaining focus is still
          // reported.
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !EnvOn("GAME_KEEP_ACTIVE"))
            q.push_back(Msg{WM_ACTIVATEAPP, 0, 0});
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
            // An uncovered window is noted twice: as a flag that TakeExposed hands over, and as a
            // WM_PAINT for the window procedure.
            exposed = true;
            q.push_back(Msg{WM_PAINT, 0, 0});
          }
          break;
        case SDL_MOUSEMOTION:
          q.push_back(Msg{WM_MOUSEMOVE, buttons, ModePoint(e.motion.x, e.motion.y)});
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          bool down = e.type == SDL_MOUSEBUTTONDOWN;
          uint32_t bit = 0;
          if (e.button.button == SDL_BUTTON_LEFT) bit = MK_LBUTTON;
          if (e.button.button == SDL_BUTTON_RIGHT) bit = MK_RBUTTON;
          // Buttons other than left and right have no bit here and are dropped.
          if (!bit) break;
          // The mask changes before the message is built, so a press includes its own bit and a
          // release does not. Left down gives 1, right down as well gives 3, and then left up
          // gives 2.
          if (down) buttons |= bit; else buttons &= ~bit;
          uint32_t code = bit == MK_LBUTTON ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP)
                                            : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
          q.push_back(Msg{code, buttons, ModePoint(e.button.x, e.button.y)});
          break;
        }
        case SDL_KEYDOWN: {
          int vk = VkFromScancode(e.key.keysym.scancode);
          if (vk) q.push_back(Msg{WM_KEYDOWN, static_cast<uintptr_t>(vk), 1});
          break;
        }
        case SDL_KEYUP: {
          int vk = VkFromScancode(e.key.keysym.scancode);
          if (vk) q.push_back(Msg{WM_KEYUP, static_cast<uintptr_t>(vk), 1});
          break;
        }
        default: break;
      }
    }
  }
  // Reading clears the flag, so several exposures between two calls count as one.
  bool TakeExposed() override {
    bool was = exposed;
    exposed = false;
    return was;
  }
  // Keeps v within 0..size-1: 900 with size 800 becomes 799. With size 0 only the lower bound
  // holds, and 900 stays 900.
  static int Clamp(int v, int size) { return v < 0 ? 0 : (size > 0 && v >= size ? size - 1 : v); }
  // The output's size in pixels and where the picture stands on it.
  bool Output(int& ow, int& oh, sdl::Placement& p) const {
    if (!renderer || SDL_GetRendererOutputSize(renderer, &ow, &oh) != 0) return false;
    p = sdl::PlacePicture(ow, oh, modeW, modeH);
    return p.w > 0 && p.h > 0;
  }
  // A point of the window (in its own units, which a dense screen makes
  // fewer than its pixels) as a point of the mode, kept within it.
  intptr_t ModePoint(int wx, int wy) const {
    int ow = 0, oh = 0, ww = 0, wh = 0;
    sdl::Placement p;
    if (window) SDL_GetWindowSize(window, &ww, &wh);
    // Without a renderer or a usable size there is no placement to undo, so the window point is
    // taken as a mode point and only clamped.
    if (!Output(ow, oh, p) || ww <= 0 || wh <= 0) return MakeLParam(Clamp(wx, modeW), Clamp(wy, modeH));
    // Window units become output pixels, then lose the picture's offset. On a 1920x1080 screen
    // with the mode 800x600 the picture stands at (560, 240): wx = 600 gives px = 40 and mode x
    // 40, while wx = 100 gives -460 and is clamped to 0.
    const int64_t px = int64_t{wx} * ow / ww - p.x, py = int64_t{wy} * oh / wh - p.y;
    // A point on the borders goes to the nearest edge of the picture.
    return MakeLParam(Clamp(static_cast<int>(px * modeW / p.w), modeW),
                      Clamp(static_cast<int>(py * modeH / p.h), modeH));
  }
  // Shows the texture where it stands on the output, over black borders.
  void Draw() {
    int ow = 0, oh = 0;
    sdl::Placement p;
    // The whole output is cleared first, which makes the borders. The result stays in the back
    // buffer: Present goes on to show it, and ReadWindowPixels reads it.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (!Output(ow, oh, p)) return;
    // Whole factors use nearest sampling to keep pixels sharp; a picture shrunk to fit is
    // filtered, since otherwise some rows and columns would simply vanish.
    SDL_SetTextureScaleMode(texture, p.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    const SDL_Rect dst{p.x, p.y, p.w, p.h};
    SDL_RenderCopy(renderer, texture, nullptr, &dst);
  }
  // The cut to 32 bits gives the wrap at 2^32 milliseconds, after about 49.7 days.
  uint32_t Ticks() override { return ok ? static_cast<uint32_t>(SDL_GetTicks64()) : 0; }
  bool KeyHeld(int vk) override {
    int n = 0;
    const Uint8* st = SDL_GetKeyboardState(&n);
    // Looks through every scancode because several keys may share one code: either Shift key
    // answers for VK_SHIFT. Mouse buttons are not in SDL's keyboard table and come from the mask.
    for (int sc = 0; sc < n; sc++)
      if (st[sc] && VkFromScancode(sc) == vk) return true;
    if (vk == VK_LBUTTON) return buttons & MK_LBUTTON;
    if (vk == VK_RBUTTON) return buttons & MK_RBUTTON;
    return false;
  }
  // Leaves the system pointer where it is; ClipCursor likewise does not confine it.
  void SetCursorPos(int, int) override {}
  void ShowCursor(bool show) override {
    if (ok) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  }
  void ClipCursor(int, int, int, int) override {}
  int ShowBox(const char* text, const char* caption, unsigned flags) override {
    // With boxes turned off, or without SDL, the affirmative answer is returned at once: IDYES for
    // a yes/no box, otherwise IDOK, also for OK/Cancel. The low four bits of flags choose the
    // buttons and the next four the icon.
    if (EnvOn("GAME_NO_BOXES") || !ok) return (flags & 0xF) == MB_YESNO ? IDYES : IDOK;
    SDL_MessageBoxButtonData okb[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"}};
    SDL_MessageBoxButtonData okc[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
                                      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"}};
    SDL_MessageBoxButtonData yn[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
                                     {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"}};
    SDL_MessageBoxData d{};
    d.flags = (flags & 0xF0) == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    d.window = window;
    d.title = caption;
    d.message = text;
    switch (flags & 0xF) {
      case MB_YESNO: d.buttons = yn; d.numbuttons = 2; break;
      case MB_OKCANCEL: d.buttons = okc; d.numbuttons = 2; break;
      default: d.buttons = okb; d.numbuttons = 1; break;
    }
    int pressed = IDOK;
    // A box that could not be shown counts as its first button, the affirmative one. One closed
    // without a choice gives a negative id and counts as its last button: IDNO, IDCANCEL, or IDOK
    // where that is the only one.
    if (SDL_ShowMessageBox(&d, &pressed) != 0) return d.buttons[0].buttonid;
    return pressed < 0 ? d.buttons[d.numbuttons - 1].buttonid : pressed;
  }
  // Returns 0 on success and a different nonzero code for each step that can fail: no window, no
  // renderer, no texture.
  uint32_t OpenDisplay(int w, int h, int& pitch) override {
    if (!window) return 0x88760001u;
    if (!renderer) {
      renderer = SDL_CreateRenderer(window, -1, 0);
      if (!renderer) return 0x88760002u;
    }
    // A window shows the mode pixel for pixel: it takes the mode's size at
    // every change of mode. Full screen keeps the screen's.
    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)) {
      SDL_SetWindowSize(window, w, h);
      SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!texture) return 0x88760003u;
    // The mode is recorded only once everything has been made, so a failed call leaves the earlier
    // size in place. The pitch equals the width because the surface has one byte a pixel and no
    // padding.
    modeW = w;
    modeH = h;
    pitch = w;
    rgb.assign(static_cast<size_t>(w) * h, 0xFF000000u);
    return 0;
  }
  void CloseDisplay() override {
    // The texture belongs to the renderer and must go first, since destroying a renderer frees its
    // textures too. The window stays open for the next mode.
    if (texture) SDL_DestroyTexture(texture);
    texture = nullptr;
    if (renderer) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
  }
  void Present(const uint8_t* px, int pitch, int w, int h, const uint8_t pal[256][3]) override {
    // The texture and rgb fit only the opened mode; a frame of another size would overrun them, so
    // it is skipped.
    if (!texture || w != modeW || h != modeH) return;
    // The palette is packed once a frame, so each pixel costs one lookup: red 255, green 128, blue
    // 0 becomes 0xFFFF8000.
    uint32_t lut[256];
    for (int i = 0; i < 256; i++) lut[i] = 0xFF000000u | (pal[i][0] << 16) | (pal[i][1] << 8) | pal[i][2];
    for (int y = 0; y < h; y++) {
      const uint8_t* src = px + static_cast<size_t>(y) * pitch;
      uint32_t* dst = &rgb[static_cast<size_t>(y) * w];
      for (int x = 0; x < w; x++) dst[x] = lut[src[x]];
    }
    SDL_UpdateTexture(texture, nullptr, rgb.data(), w * 4);
    Draw();
    SDL_RenderPresent(renderer);
  }
  std::string HostName() override {
    // The buffer is zeroed and its last byte is never offered, so the name ends in a zero even
    // when it is cut.
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) != 0) return "computer";
    return buf;
  }

  // ---- Sound: our mixer in SDL's audio callback ----
  SDL_AudioDeviceID audio = 0;
  // SDL calls this on its own audio thread. A frame is two 16-bit samples, 4 bytes, so a len of
  // 2048 asks the mixer for 512 frames.
  static void AudioCallback(void*, Uint8* stream, int len) {
    detail::MixSound(reinterpret_cast<int16_t*>(stream), len / 4);
  }
  bool OpenAudio(int& rate) override {
    if (!ok) return false;
    // Sound is started only here, not in the constructor, so a machine without it can still open
    // the window.
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = 22050;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = AudioCallback;
    // Only the rate may differ from the request, as the callback relies on 16-bit stereo. The
    // caller gets the real rate to mix at.
    audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio == 0) return false;
    rate = have.freq;
    // SDL opens a device paused; this starts the callback.
    SDL_PauseAudioDevice(audio, 0);
    return true;
  }
  void CloseAudio() override {
    if (audio) SDL_CloseAudioDevice(audio);
    audio = 0;
  }
  void LockAudio() override {
    // Holds the callback off while the lock is held, so that data shared with the mixer can be
    // changed. Each lock needs its UnlockAudio; without a device both do nothing.
    if (audio) SDL_LockAudioDevice(audio);
  }
  void UnlockAudio() override {
    if (audio) SDL_UnlockAudioDevice(audio);
  }
};

// Does not own the object: the pointer returned by MakeSdl does. It gives the sdl:: functions
// below access to the concrete class.
Sdl* g_sdl = nullptr;

}  // namespace

namespace detail {
namespace {

std::unique_ptr<BackendImpl> MakeSdl() {
  auto b = std::make_unique<Sdl>();
  g_sdl = b.get();
  return b;
}

// Linked in, the window is there to be had.
const bool kSdlOffered = (MakeSdlBackend = MakeSdl, true);

}  // namespace
}  // namespace detail

namespace sdl {
// Reads the window's pixels back as 0xRRGGBB (tests of the real backend).
bool ReadWindowPixels(std::vector<uint32_t>& out, int& w, int& h) {
  if (!g_sdl || !g_sdl->renderer || !g_sdl->texture || CurrentBackend() != Backend::Sdl) return false;
  w = g_sdl->modeW;
  h = g_sdl->modeH;
  int ow = 0, oh = 0;
  Placement p;
  if (!g_sdl->Output(ow, oh, p)) return false;
  // Sized by the output in real pixels, borders included, not by the mode.
  std::vector<uint32_t> full(static_cast<size_t>(ow) * oh);
  // Draw the last frame again: after a present the back buffer is undefined.
  g_sdl->Draw();
  if (SDL_RenderReadPixels(g_sdl->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, full.data(), ow * 4) != 0)
    return false;
  // Each mode pixel read at the middle of where it stands.
  out.assign(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // The middle is (2x + 1) / 2 mode pixels, scaled. With 800 pixels shown 2400 wide, x = 3
      // covers 9..11 and 7 * 2400 / 1600 gives 10.
      const int sx = p.x + static_cast<int>((int64_t{2} * x + 1) * p.w / (2 * w));
      const int sy = p.y + static_cast<int>((int64_t{2} * y + 1) * p.h / (2 * h));
      out[static_cast<size_t>(y) * w + x] = full[static_cast<size_t>(sy) * ow + sx] & 0xFFFFFFu;
    }
  return true;
}

// Gives the size in output pixels, which on a dense screen is larger than the window's own units.
bool WindowOutputSize(int& w, int& h) {
  return g_sdl && g_sdl->renderer && CurrentBackend() == Backend::Sdl &&
         SDL_GetRendererOutputSize(g_sdl->renderer, &w, &h) == 0;
}
}  // namespace sdl

}  // namespace plat
