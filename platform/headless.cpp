// The headless backend: an in-memory screen, scripted input and a virtual
// clock that advances 1 ms on every pump.
#include "platform/headless.h"

#include <cstdio>
#include <deque>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/backend.h"

namespace plat {
namespace {

// Runs the platform layer with no window, sound device or real clock behind it. One live Headless
// object holds the state: the platform layer calls its overrides, while the free functions in
// plat::headless reach the same fields through H(). Input waits as a queue of steps; each finished
// input pass sends the front step through Post, which updates the held keys and hands the messages
// to PostMsg. Time stands still between pumps unless SetClock changes it.
class Headless;
// Observes the live object without owning it: the constructor sets it and the destructor clears
// it.
Headless* g_headless = nullptr;

class Headless final : public detail::BackendImpl {
 public:
  uint32_t clock = 0;
  uint64_t pumps = 0;
  // The front is the next input pass; an empty vector is a pass that brings no input.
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
  bool failSound = false;
  // Stays 0 until OpenDisplay succeeds.
  int pitch = 0;

  Headless() {
    g_headless = this;
    const std::string script = Setting("GAME_INPUT_SCRIPT");
    if (!script.empty()) LoadScript(script);
  }

  // GAME_INPUT_SCRIPT: one input pass a line, its messages separated by
  // ";": "move X Y", "move X Y left" or "right" (a button held),
  // "ldown X Y", "lup X Y", "rdown X Y", "rup X Y", "keydown VK",
  // "keyup VK", "close" (the window closed from outside); "wait N" is N
  // passes with no input, an empty line one; "#" starts a comment (a line
  // of nothing else is no pass). A
  // script that does not read is reported and replaced by a close, so the
  // program ends instead of waiting for input that never comes.
  void LoadScript(const std::string& path) {
    std::ifstream in(path);
    // Steps gather here first, so an error on a late line leaves none of the earlier ones in the
    // queue.
    std::deque<std::vector<Msg>> read;
    std::string line, error = in ? "" : "cannot be read";
    int lineNo = 0;
    while (error.empty() && std::getline(in, line)) {
      lineNo++;
      // Noted before the cut, because afterwards a comment line would look like an empty one,
      // which counts as a pass.
      const bool commented = line.find('#') != std::string::npos;
      line = line.substr(0, line.find('#'));
      if (commented && line.find_first_not_of(" \t\r") == std::string::npos) continue;  // a comment line
      std::vector<Msg> step;
      std::stringstream messages(line);
      std::string text;
      // -1 means no wait was given, since "wait 0" is valid and adds no pass.
      long waits = -1;
      while (error.empty() && std::getline(messages, text, ';')) {
        std::stringstream words(text);
        std::string word, extra;
        // Blank pieces are passed over, so "ldown 5 5;" may end in a semicolon.
        if (!(words >> word)) continue;
        // On failure this sets error but does not leave the loop body: the message is still built,
        // then dropped with the rest of the script.
        auto number = [&](long lo, long hi, long& v) {
          if (!(words >> v) || v < lo || v > hi) error = "a number " + std::to_string(lo) + ".." + std::to_string(hi) + " expected";
        };
        long x = 0, y = 0, v = 0;
        if (word == "move" || word == "ldown" || word == "lup" || word == "rdown" || word == "rup") {
          number(0, 65535, x);
          number(0, 65535, y);
          uint32_t buttons = 0;
          // The optional button word is taken for move alone; after any other message it is caught
          // below as left over.
          if (error.empty() && word == "move" && words >> extra) {
            if (extra == "left") buttons = MK_LBUTTON;
            else if (extra == "right") buttons = MK_RBUTTON;
            else error = "left or right expected";
          }
          const int ix = static_cast<int>(x), iy = static_cast<int>(y);
          step.push_back(word == "move"    ? headless::MouseMove(ix, iy, buttons)
                         : word == "ldown" ? headless::LeftDown(ix, iy)
                         : word == "lup"   ? headless::LeftUp(ix, iy)
                         : word == "rdown" ? headless::RightDown(ix, iy)
                                           : headless::RightUp(ix, iy));
        } else if (word == "keydown" || word == "keyup") {
          number(1, 255, v);
          step.push_back(Msg{word == "keydown" ? WM_KEYDOWN : WM_KEYUP, static_cast<uintptr_t>(v), 1});
        } else if (word == "close") {
          step.push_back(Msg{WM_CLOSE, 0, 0});
        } else if (word == "wait") {
          number(0, 1000000, waits);
        } else {
          error = "unknown input \"" + word + "\"";
        }
        if (error.empty() && words >> extra) error = "\"" + extra + "\" left over";
      }
      // Leaves before lineNo advances, so the report names the faulty line.
      if (!error.empty()) break;
      // "wait 3" adds three empty steps, while an empty line falls to the last branch and adds
      // one.
      if (waits >= 0 && !step.empty()) error = "wait shares its line";
      else if (waits >= 0) read.insert(read.end(), static_cast<size_t>(waits), std::vector<Msg>{});
      else read.push_back(std::move(step));
    }
    if (!error.empty()) {
      std::fprintf(stderr, "GAME_INPUT_SCRIPT %s, line %d: %s\n", path.c_str(), lineNo, error.c_str());
      read.assign(1, std::vector<Msg>{Msg{WM_CLOSE, 0, 0}});
    }
    for (auto& step : read) steps.push_back(std::move(step));
  }
  // Checks the pointer first, as a newer Headless may already have put itself there.
  ~Headless() override {
    if (g_headless == this) g_headless = nullptr;
  }

  // Keeps failing until the flag is cleared, unlike failOpen, which is spent by one OpenDisplay.
  bool CreateWindow(const char*, int, int, int, int) override { return !failWindow; }
  void DestroyWindow() override {}
  void DesktopSize(int& w, int& h) override {
    w = desktopW;
    h = desktopH;
  }
  // The hook sees the clock already advanced. If the hook itself pumps, the nested call still
  // moves the clock and the count, but inHook keeps it from running the hook again.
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
    // A width of 640 gives a row stride of 704.
    p = pitch = w + 64;
    return 0;
  }
  void CloseDisplay() override {}
  void Present(const uint8_t*, int, int, int, const uint8_t[256][3]) override { presents++; }
  // Reading clears the flag, so several Expose calls before one read are reported once.
  bool TakeExposed() override {
    bool was = exposed;
    exposed = false;
    return was;
  }
  void InputPassEnded() override {
    if (steps.empty()) return;
    // Posted in place, so the step must stay in the queue until the loop is done.
    for (const Msg& m : steps.front()) Post(m);
    steps.pop_front();
  }
  // Each refused lock uses up one of the count: after FailLocks(2) two calls return true and the
  // third false.
  bool LockFails() override {
    if (failLocks > 0) {
      failLocks--;
      return true;
    }
    return false;
  }
  std::string HostName() override { return host; }
  // Silent: buffers run for their length on the virtual clock.
  bool OpenAudio(int& rate) override {
    rate = 22050;
    return !failSound;
  }
  void CloseAudio() override {}
  bool ClockedSound() override { return true; }
  bool LogsSound() override { return true; }

  // Keys change state at posting, before PostMsg is called. A repeated key-down is held once, so a
  // single key-up releases it.
  void Post(const Msg& m) {
    if (m.message == WM_KEYDOWN) held.insert(static_cast<int>(m.wParam));
    if (m.message == WM_KEYUP) held.erase(static_cast<int>(m.wParam));
    PostMsg(m.message, m.wParam, m.lParam);
  }
};

// Starts the headless backend on first use, so even a plain query such as Clock can initialise the
// platform. The dereference relies on Init building a Headless, whose constructor sets g_headless.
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

// Takes any value, an earlier time too; the next pump counts on from it.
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
// Changes what KeyHeld answers without posting a key message.
void SetKeyHeld(int vk, bool held) {
  if (held)
    H().held.insert(vk);
  else
    H().held.erase(vk);
}

// Goes behind the steps still waiting, those of a loaded script among them.
void ScriptStep(std::vector<Msg> step) { H().steps.push_back(std::move(step)); }
size_t StepsLeft() { return H().steps.size(); }

void SetPumpHook(std::function<void()> hook) { H().hook = std::move(hook); }
void SetBoxAnswer(int answer) { H().boxAnswer = answer; }
void FailDisplayOpen(uint32_t code) { H().failOpen = code; }
void FailLocks(int n) { H().failLocks = n; }
void FailWindowCreation(bool fail) { H().failWindow = fail; }
void FailSoundOpen(bool fail) { H().failSound = fail; }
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
