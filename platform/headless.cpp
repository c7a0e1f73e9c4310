// The headless backend: an in-memory screen, scripted input and a virtual
// clock that advances 1 ms on every pump.
#include "platform/headless.h"

#include <deque>
#include <set>

#include "platform/backend.h"

namespace plat {
namespace {

class Headless;
Headless* g_headless = nullptr;

class Headless final : public detail::BackendImpl {
 public:
  uint32_t clock = 0;
  uint64_t pumps = 0;
  std::deque<std::vector<Msg>> steps;
  std::set<int> held;
  std::function<void()> hook;
  bool inHook = false;
  int boxAnswer = IDOK;
  uint32_t failOpen = 0;
  int failLocks = 0;
  bool failWindow = false;
  int desktopW = 1024, desktopH = 768;
  std::string host = "headless";
  int presents = 0;
  bool exposed = false;
  bool cursorVisible = true;
  int pitch = 0;

  Headless() { g_headless = this; }
  ~Headless() override {
    if (g_headless == this) g_headless = nullptr;
  }

  bool CreateWindow(const char*, int, int, int, int) override { return !failWindow; }
  void DestroyWindow() override {}
  void DesktopSize(int& w, int& h) override {
    w = desktopW;
    h = desktopH;
  }
  void Pump(std::deque<Msg>&) override {
    clock++;
    pumps++;
    if (hook && !inHook) {
      inHook = true;
      hook();
      inHook = false;
    }
  }
  uint32_t Ticks() override { return clock; }
  bool KeyHeld(int vk) override { return held.count(vk) != 0; }
  void SetCursorPos(int, int) override {}
  void ShowCursor(bool show) override { cursorVisible = show; }
  void ClipCursor(int, int, int, int) override {}
  int ShowBox(const char*, const char*, unsigned) override { return boxAnswer; }
  uint32_t OpenDisplay(int w, int, int& p) override {
    if (failOpen) {
      uint32_t c = failOpen;
      failOpen = 0;
      return c;
    }
    p = pitch = w + 64;
    return 0;
  }
  void CloseDisplay() override {}
  void Present(const uint8_t*, int, int, int, const uint8_t[256][3]) override { presents++; }
  bool TakeExposed() override {
    bool was = exposed;
    exposed = false;
    return was;
  }
  void InputPassEnded() override {
    if (steps.empty()) return;
    for (const Msg& m : steps.front()) Post(m);
    steps.pop_front();
  }
  bool LockFails() override {
    if (failLocks > 0) {
      failLocks--;
      return true;
    }
    return false;
  }
  std::string HostName() override { return host; }

  void Post(const Msg& m) {
    if (m.message == WM_KEYDOWN) held.insert(static_cast<int>(m.wParam));
    if (m.message == WM_KEYUP) held.erase(static_cast<int>(m.wParam));
    PostMsg(m.message, m.wParam, m.lParam);
  }
};

Headless& H() {
  if (!g_headless) Init(Backend::Headless);
  return *g_headless;
}


}  // namespace

namespace detail {
std::unique_ptr<BackendImpl> MakeHeadlessBackend() {
  return std::make_unique<Headless>();
}
}  // namespace detail

namespace headless {

void SetClock(uint32_t ms) { H().clock = ms; }
uint32_t Clock() { return H().clock; }
uint64_t PumpCount() { return H().pumps; }

Msg MouseMove(int x, int y, uint32_t buttons) { return Msg{WM_MOUSEMOVE, buttons, MakeLParam(x, y)}; }
Msg LeftDown(int x, int y) { return Msg{WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y)}; }
Msg LeftUp(int x, int y) { return Msg{WM_LBUTTONUP, 0, MakeLParam(x, y)}; }
Msg RightDown(int x, int y) { return Msg{WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(x, y)}; }
Msg RightUp(int x, int y) { return Msg{WM_RBUTTONUP, 0, MakeLParam(x, y)}; }
Msg KeyDown(int vk) { return Msg{WM_KEYDOWN, static_cast<uintptr_t>(vk), 1}; }
Msg Activate(bool active) { return Msg{WM_ACTIVATEAPP, active ? 1u : 0u, 0}; }

void Post(const Msg& msg) { H().Post(msg); }
void SetKeyHeld(int vk, bool held) {
  if (held)
    H().held.insert(vk);
  else
    H().held.erase(vk);
}

void ScriptStep(std::vector<Msg> step) { H().steps.push_back(std::move(step)); }
size_t StepsLeft() { return H().steps.size(); }

void SetPumpHook(std::function<void()> hook) { H().hook = std::move(hook); }
void SetBoxAnswer(int answer) { H().boxAnswer = answer; }
void FailDisplayOpen(uint32_t code) { H().failOpen = code; }
void FailLocks(int n) { H().failLocks = n; }
void FailWindowCreation(bool fail) { H().failWindow = fail; }
void SetDesktopSize(int w, int h) {
  H().desktopW = w;
  H().desktopH = h;
}
void SetHostName(const std::string& name) { H().host = name; }
int SurfacePitch() { return H().pitch; }
int PresentCount() { return H().presents; }
void Expose() { H().exposed = true; }
bool SystemCursorVisible() { return H().cursorVisible; }

}  // namespace headless
}  // namespace plat
