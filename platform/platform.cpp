// The common part of the platform layer: the message queue and window
// procedure, timers, the sticky quit, the primary surface and palette, the
// message-box log and the consistency reports.
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/line_block.h"

namespace plat {
namespace {

// All the layer's state in one object, so that Init can put every part back. The queue is filled
// by the backend's pump, PostMsg, due timers and window creation, and PeekMsg empties it. The
// display functions only mark the surface as changed; PresentChanged shows it later.
struct State {
  std::unique_ptr<detail::BackendImpl> impl;
  Backend kind = Backend::Headless;
  std::map<std::string, WndProc> classes;
  WndProc proc = nullptr;
  bool window = false;
  std::deque<Msg> queue;
  // Not a queue entry: PeekMsg makes the WM_QUIT from it once nothing else waits.
  bool quitPosted = false;
  int quitCode = 0;
  bool quitRequested = false;
  struct Timer {
    unsigned period;
    // The tick of the last message, or of SetTimer before the first.
    uint32_t last;
  };
  std::map<unsigned, Timer> timers;
  // The display.
  bool displayOpen = false;
  uint32_t displayError = 0;
  int width = 0, height = 0, pitch = 0;
  LineBlock surface;  // pitch x height
  bool locked = false;
  bool changed = false;  // surface or palette since the last present
  uint8_t palette[256][3] = {};
  // The box log: every box's caption and text, each ended by a 0, one
  // after the other in one buffer (a damaged description file shows
  // hundreds of boxes at a time), and where each box's begin; the records
  // are made from them when the log is asked for.
  std::unique_ptr<char[]> boxText;
  size_t boxTextUsed = 0, boxTextRoom = 0;
  struct BoxAt {
    // Offsets into boxText rather than pointers, because the buffer moves when it grows.
    size_t caption, text;
    unsigned flags;
  };
  std::vector<BoxAt> boxAt;
  std::vector<BoxRecord> boxes;  // the records of boxAt's first boxes.size()
  bool echoBoxes = true;
  int asserts = 0;
  std::string initError;
};

State& S() {
  static State s;
  return s;
}

// Calls before Init or after Shutdown still find a backend: a headless one is made on demand.
detail::BackendImpl& Impl() {
  State& s = S();
  if (!s.impl) s.impl = detail::MakeHeadlessBackend();
  return *s.impl;
}

// A present converts and uploads the whole screen, far too slow for every
// unlock (the cursor and each dirty rectangle lock on their own): the pumps
// show what changed since the last present, once.
void PresentChanged() {
  State& s = S();
  // Asked before the early return, so an exposure reported while the surface is locked is
  // remembered in changed and shown by a later pump.
  if (Impl().TakeExposed()) s.changed = true;
  if (!s.displayOpen || s.locked || !s.changed) return;
  s.changed = false;
  Impl().Present(s.surface.get(), s.pitch, s.width, s.height, s.palette);
}

}  // namespace

detail::BackendImpl& detail::CurrentImpl() { return Impl(); }
detail::BackendMaker detail::MakeSdlBackend = nullptr;

// An unset variable and an empty one look the same to the caller. The copy keeps the value apart
// from later changes to the environment.
std::string Setting(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool Init(Backend backend) {
  State& s = S();
  // Sound is closed while the old backend still exists; after the reset below, Impl() would make a
  // new headless one.
  SoundClose();
  headless::ClearSoundLog();
  s.impl.reset();
  s.classes.clear();
  s.proc = nullptr;
  s.window = false;
  s.queue.clear();
  s.quitPosted = false;
  s.quitCode = 0;
  s.quitRequested = false;
  s.timers.clear();
  s.displayOpen = false;
  s.displayError = 0;
  s.width = s.height = s.pitch = 0;
  s.surface.reset();
  s.locked = false;
  s.changed = false;
  std::memset(s.palette, 0, sizeof s.palette);
  s.boxText.reset();
  s.boxTextUsed = s.boxTextRoom = 0;
  s.boxAt.clear();
  s.boxes.clear();
  s.echoBoxes = true;
  s.asserts = 0;
  s.kind = backend;
  s.initError.clear();
  // On this failure kind already says Sdl while impl stays empty, so a later call through Impl()
  // runs on a headless backend.
  if (backend == Backend::Sdl && !detail::MakeSdlBackend) {
    s.impl = nullptr;
    s.initError = "this program has no window";
    return false;
  }
  s.impl = backend == Backend::Sdl ? detail::MakeSdlBackend() : detail::MakeHeadlessBackend();
  return s.impl && s.impl->Usable(s.initError);
}

const std::string& InitError() { return S().initError; }

Backend CurrentBackend() { return S().kind; }

// Closes the display before the window it was opened with. The window procedure gets no WM_DESTROY
// here, unlike in DestroyMainWindow, and the queue, classes and box log stay until the next Init.
void Shutdown() {
  State& s = S();
  SoundClose();
  if (s.displayOpen) DisplayClose();
  if (s.window) {
    Impl().DestroyWindow();
    s.window = false;
  }
  s.impl.reset();
}

// ---- Window and messages ----

bool RegisterWindowClass(const char* className, WndProc proc) {
  if (!className || !proc) return false;
  S().classes[className] = proc;
  return true;
}

// There is one window at a time, and its class must be registered first; otherwise nothing changes
// and the result is false.
bool CreateMainWindow(const char* className, const char* title, int x, int y, int w, int h) {
  State& s = S();
  auto it = s.classes.find(className ? className : "");
  if (it == s.classes.end() || s.window) return false;
  if (!Impl().CreateWindow(title ? title : "", x, y, w, h)) return false;
  s.proc = it->second;
  // Set before WM_CREATE, because SetTimer and DispatchMsg refuse to work without a window and the
  // procedure may call them.
  s.window = true;
  s.proc(WM_CREATE, 0, 0);
  // Queued rather than called, so activation reaches the procedure through the message loop, after
  // creation has returned.
  s.queue.push_back(Msg{WM_ACTIVATEAPP, 1, 0});
  return true;
}

bool MainWindowExists() { return S().window; }

void DestroyMainWindow() {
  State& s = S();
  if (!s.window) return;
  WndProc proc = s.proc;
  // Cleared before WM_DESTROY goes out, so a procedure that calls this function again returns at
  // once. Messages still queued are ignored by DispatchMsg from here on.
  s.window = false;
  s.timers.clear();
  if (proc) proc(WM_DESTROY, 0, 0);
  Impl().DestroyWindow();
}

void DesktopSize(int& w, int& h) { Impl().DesktopSize(w, h); }

// Takes messages in a fixed order: queued ones first, then one due timer, and the quit last. It
// also drives the backend and the screen, so a program that stops calling it shows no drawing
// except when a box opens.
bool PeekMsg(Msg& msg, bool remove) {
  State& s = S();
  Impl().Pump(s.queue);
  PresentChanged();
  if (s.queue.empty() && s.window) {
    uint32_t now = Impl().Ticks();
    for (auto& [id, t] : s.timers) {
      // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFFB to 5 is 10
      // ms.
      if (now - t.last >= t.period) {
        // Missed periods are not made up: with period 50, last 100 and now 270, one message comes
        // and the next is due at 320.
        t.last = now;
        s.queue.push_back(Msg{WM_TIMER, id, 0});
        // One timer a call, the lowest due id first, since the map is sorted by id.
        break;
      }
    }
  }
  if (!s.queue.empty()) {
    msg = s.queue.front();
    if (remove) s.queue.pop_front();
    return true;
  }
  if (s.quitPosted) {
    msg = Msg{WM_QUIT, static_cast<uintptr_t>(s.quitCode), 0};
    // A look without removal leaves the quit posted, so the next call reports it again.
    if (remove) s.quitPosted = false;
    return true;
  }
  return false;
}

intptr_t DispatchMsg(const Msg& msg) {
  State& s = S();
  if (!s.window || !s.proc) return 0;
  return s.proc(msg.message, msg.wParam, msg.lParam);
}

void PostMsg(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  S().queue.push_back(Msg{message, wParam, lParam});
}

// A second call before the quit is taken replaces the code; it does not add another WM_QUIT.
void PostQuit(int code) {
  S().quitPosted = true;
  S().quitCode = code;
}

// Closing sends WM_DESTROY from inside this call. It posts no quit: that is left to the window
// procedure.
intptr_t DefWindowProc(uint32_t message, uintptr_t, intptr_t) {
  if (message == WM_CLOSE) DestroyMainWindow();
  return 0;
}

bool SetTimer(unsigned id, unsigned periodMs) {
  State& s = S();
  // A period of 0 would be due at every pump and keep the quit from being reached.
  if (!s.window || periodMs == 0) return false;
  // An id already in use gets the new period and starts counting afresh.
  s.timers[id] = State::Timer{periodMs, Impl().Ticks()};
  return true;
}

void KillTimer(unsigned id) { S().timers.erase(id); }

// Apart from PostQuit: no message is made, and once set it holds until the next Init.
bool QuitRequested() { return S().quitRequested; }
void RequestQuit() { S().quitRequested = true; }

void NotifyInputPass() { Impl().InputPassEnded(); }

bool KeyHeld(int vk) { return Impl().KeyHeld(vk); }
void SetSystemCursorPos(int x, int y) { Impl().SetCursorPos(x, y); }
void ShowSystemCursor(bool show) { Impl().ShowCursor(show); }
void ClipSystemCursor(int l, int t, int r, int b) { Impl().ClipCursor(l, t, r, b); }

uint32_t TickCount() { return Impl().Ticks(); }
int64_t TimeOfDay() {
  // The headless clock stands in for the time of day too, so that whole runs
  // are repeatable.
  if (S().kind == Backend::Headless) return static_cast<int64_t>(Impl().Ticks() / 1000u);
  return static_cast<int64_t>(std::time(nullptr));
}

// ---- Message boxes and reports ----

int MessageBox(const char* text, const char* caption, unsigned flags) {
  State& s = S();
  if (!text) text = "";
  if (!caption) caption = "";
  auto put = [&s](const char* t) {
    const size_t at = s.boxTextUsed, size = std::strlen(t) + 1;
    // boxTextUsed never exceeds boxTextRoom, so the subtraction cannot wrap. With 4000 of 4096
    // bytes used, a text of 200 doubles the room to 8192.
    if (size > s.boxTextRoom - at) {
      // Grown by doubling and copied, never filled first.
      size_t room = s.boxTextRoom ? s.boxTextRoom : 4096;
      while (size > room - at) room *= 2;
      std::unique_ptr<char[]> grown(new char[room]);
      if (at) std::memcpy(grown.get(), s.boxText.get(), at);
      s.boxText = std::move(grown);
      s.boxTextRoom = room;
    }
    std::memcpy(s.boxText.get() + at, t, size);
    s.boxTextUsed = at + size;
    return at;
  };
  const size_t captionAt = put(caption);
  const size_t textAt = put(text);
  s.boxAt.push_back({captionAt, textAt, flags});
  // The headless backend shows no text: without the echo nothing needs the
  // texts in UTF-8.
  std::string utext, ucap;
  if (s.echoBoxes || s.kind != Backend::Headless) {
    utext = Cp1251ToUtf8(text);
    ucap = Cp1251ToUtf8(caption);
  }
  if (s.echoBoxes) std::fprintf(stderr, "[%s] %s\n", ucap.c_str(), utext.c_str());
  // The box stands over the screen as it was drawn last.
  PresentChanged();
  return Impl().ShowBox(utext.c_str(), ucap.c_str(), flags);
}

// Makes records only for boxes added since the last call. That may move the vector's elements, so
// keep no pointers to them across calls.
const std::vector<BoxRecord>& MessageBoxLog() {
  State& s = S();
  for (size_t i = s.boxes.size(); i < s.boxAt.size(); i++) {
    const State::BoxAt& b = s.boxAt[i];
    s.boxes.push_back(BoxRecord{s.boxText.get() + b.caption, s.boxText.get() + b.text, b.flags});
  }
  return s.boxes;
}
void ClearMessageBoxLog() {
  State& s = S();
  // The buffer itself is kept for reuse. boxAt and boxes must be emptied together, because the
  // size of boxes tells which entry gets its record next.
  s.boxTextUsed = 0;
  s.boxAt.clear();
  s.boxes.clear();
}
void SetBoxEcho(bool on) { S().echoBoxes = on; }
bool BoxEcho() { return S().echoBoxes; }

// Reports and counts only; the program goes on.
void AssertReport(const char* expr, const char* module, int line) {
  S().asserts++;
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expr ? expr : "?", module ? module : "?", line);
}

int AssertCount() { return S().asserts; }

std::string ComputerName() {
  std::string n = Impl().HostName();
  // Cut at 20 bytes, the same number as kMaxNameLen in the network layer.
  if (n.size() > 20) n.resize(20);
  return n;
}

// ---- Display ----

bool IsDisplayMode(int w, int h) {
  for (auto& m : kModes)
    if (m[0] == w && m[1] == h) return true;
  return false;
}

bool DisplayOpen(int w, int h) {
  State& s = S();
  // The old display goes even if the new mode is then refused, so after a failure none is open.
  if (s.displayOpen) DisplayClose();
  s.displayError = 0;
  if (!IsDisplayMode(w, h)) {
    s.displayError = 0x88760096u;  // an unsupported mode
    return false;
  }
  int pitch = w;
  uint32_t code = Impl().OpenDisplay(w, h, pitch);
  if (code != 0) {
    s.displayError = code;
    return false;
  }
  s.width = w;
  s.height = h;
  // The backend may widen the rows, but a row never holds less than w bytes: 640 x 480 with pitch
  // 1024 takes 491520 bytes.
  s.pitch = pitch < w ? w : pitch;
  s.surface = NewLineBlock(static_cast<size_t>(s.pitch) * h);
  s.locked = false;
  // Makes the next pump present the new surface even if nothing has been drawn.
  s.changed = true;
  s.displayOpen = true;
  return true;
}

uint32_t DisplayErrorCode() { return S().displayError; }
bool DisplayIsOpen() { return S().displayOpen; }

// The palette outlives the display, and so does the last error code.
void DisplayClose() {
  State& s = S();
  if (!s.displayOpen) return;
  Impl().CloseDisplay();
  s.displayOpen = false;
  s.locked = false;
  s.changed = false;
  s.surface.reset();
  s.width = s.height = s.pitch = 0;
}

int DisplayWidth() { return S().width; }
int DisplayHeight() { return S().height; }

// Locks do not nest: a second lock succeeds too, and one unlock ends both. On failure base and
// pitch are left as they were. The pointer is good until the display is closed or reopened.
bool DisplayLock(uint8_t*& base, int& pitch) {
  State& s = S();
  if (!s.displayOpen) return false;
  if (Impl().LockFails()) return false;
  s.locked = true;
  base = s.surface.get();
  pitch = s.pitch;
  return true;
}

bool DisplayUnlock() {
  State& s = S();
  if (!s.displayOpen || !s.locked) return false;
  s.locked = false;
  // Assumes that something was drawn; the surface is not compared.
  s.changed = true;
  return true;
}

// The fourth byte of each entry is ignored. It works without an open display too.
void DisplaySetPalette(const uint8_t entries[256][4]) {
  State& s = S();
  for (int i = 0; i < 256; i++)
    for (int c = 0; c < 3; c++) s.palette[i][c] = entries[i][c];
  s.changed = true;
}

void DisplayGetPalette(uint8_t rgb[256][3]) { std::memcpy(rgb, S().palette, sizeof S().palette); }

// Packs the rows without the padding of the pitch: at width 640 and pitch 1024, row 2 goes from
// offset 2048 to 1280. With no display open the sizes are 0 and the result is empty.
std::vector<uint8_t> DisplaySnapshot() {
  State& s = S();
  std::vector<uint8_t> out(static_cast<size_t>(s.width) * s.height);
  for (int y = 0; y < s.height; y++)
    std::memcpy(&out[static_cast<size_t>(y) * s.width], &s.surface[static_cast<size_t>(y) * s.pitch], s.width);
  return out;
}

}  // namespace plat
