// A game played in a real window as a player plays it: the real program on
// the real backend, on an X server of the test's own, driven by X input
// events (xdotool) and watched through screenshots of the root window
// (ImageMagick's import). Every step waits, within a bound, for the screen
// it must show; its screenshot is kept as <build>/artifacts/play/NN-step.png
// and checked against what the data kit's pictures and palettes put there.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/settings.h"
#include "map/mapfiles.h"
#include "tests/harness/harness.h"
#include "tools/datakit/palette.h"
#include "ui/bpx.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kScreenW = 1280, kScreenH = 1024;
constexpr int kCell = 32, kViewX = 160;  // the map view right of the panels
constexpr int kPanelCellW = 48, kPanelCellH = 40, kCmdGridX = 8, kCmdGridY = 328;
// Where the mouse waits between actions: below the panels, off the map view
// (no edge scrolling) and off every picture a step compares.
constexpr int kParkX = 80, kParkY = 800;

const char* const kXvfb = "/usr/bin/Xvfb";
const char* const kXdotool = "/usr/bin/xdotool";
const char* const kImport = "/usr/bin/import";

std::string ArtifactDir() {
#ifdef GAME_PLAY_ARTIFACTS
  return GAME_PLAY_ARTIFACTS;
#else
  return "artifacts/play";
#endif
}

// A program running beside the test; stopped when the object goes.
class Child {
 public:
  ~Child() { Stop(); }
  // fd3, when given, is the child's descriptor 3.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& cwd,
             const std::string& log, int fd3 = -1) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ != 0) return pid_ > 0;
    // Gone with the test, even when the test is killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    const int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, 0);
    if (fd3 >= 0) ::dup2(fd3, 3);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  // True once the program has ended; status is its exit status (-1 when a
  // signal ended it).
  bool Ended(int* status = nullptr) {
    if (pid_ > 0) {
      int st = 0;
      if (::waitpid(pid_, &st, WNOHANG) != pid_) return false;
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
      pid_ = -1;
    }
    if (status) *status = status_;
    return true;
  }
  bool WaitEnd(std::chrono::seconds limit, int* status) {
    const auto end = Clock::now() + limit;
    while (!Ended(status)) {
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (!WaitEnd(5s, nullptr)) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

struct Box {
  int x0, y0, x1, y1;  // x1, y1 past the last pixel
  bool Holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// A screenshot as 0xRRGGBB.
struct Shot {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// Reads a binary PPM of 8-bit samples.
bool ParsePpm(const std::vector<uint8_t>& b, Shot& s) {
  size_t at = 0;
  auto token = [&]() -> long {
    for (;;) {
      while (at < b.size() && std::isspace(b[at])) at++;
      if (at < b.size() && b[at] == '#') {
        while (at < b.size() && b[at] != '\n') at++;
        continue;
      }
      break;
    }
    long v = 0;
    bool any = false;
    while (at < b.size() && std::isdigit(b[at])) {
      v = v * 10 + (b[at++] - '0');
      any = true;
      if (v > 100000) return -1;
    }
    return any ? v : -1;
  };
  if (b.size() < 2 || b[0] != 'P' || b[1] != '6') return false;
  at = 2;
  const long w = token(), h = token(), maxval = token();
  if (w <= 0 || h <= 0 || maxval != 255 || at >= b.size()) return false;
  at++;  // the one white-space character before the samples
  if (b.size() - at < static_cast<size_t>(w * h * 3)) return false;
  s.w = static_cast<int>(w);
  s.h = static_cast<int>(h);
  s.px.resize(static_cast<size_t>(w * h));
  for (size_t i = 0; i < s.px.size(); i++, at += 3) s.px[i] = b[at] << 16 | b[at + 1] << 8 | b[at + 2];
  return true;
}

using Palette = std::vector<uint32_t>;

Palette ReadPalette(const std::string& path) {
  const std::vector<uint8_t> b = harness::ReadFile(path);
  Palette p(256, 0);
  for (int i = 0; i < 256 && static_cast<size_t>(i * 3 + 2) < b.size(); i++)
    p[i] = b[i * 3] << 16 | b[i * 3 + 1] << 8 | b[i * 3 + 2];
  return p;
}

// Pixels of rows r0..r1-1 of a picture drawn at (x, y) that the screenshot
// does not show through the palette; with transparent set, pixels of value 0
// are not the picture's.
int Mismatches(const Shot& s, const BpxImage& pic, const Palette& pal, int x, int y, int r0, int r1,
               bool transparent = false) {
  int bad = 0;
  for (int r = r0; r < r1 && r < pic.Height(); r++)
    for (int c = 0; c < pic.Width(); c++) {
      const uint8_t v = pic.Pixels()[static_cast<size_t>(r) * pic.Width() + c];
      if (transparent && v == 0) continue;
      if (x + c >= s.w || y + r >= s.h || s.At(x + c, y + r) != pal[v]) bad++;
    }
  return bad;
}
int Mismatches(const Shot& s, const BpxImage& pic, const Palette& pal, int x, int y) {
  return Mismatches(s, pic, pal, x, y, 0, pic.Height());
}

int CountColours(const Shot& s, const Box& box, const std::vector<uint32_t>& colours) {
  int n = 0;
  for (int y = std::max(box.y0, 0); y < std::min(box.y1, s.h); y++)
    for (int x = std::max(box.x0, 0); x < std::min(box.x1, s.w); x++)
      for (uint32_t c : colours) n += s.At(x, y) == c;
  return n;
}

// A connected patch of the nation's colours.
struct Blob {
  int n = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  int Cx() const { return (x0 + x1) / 2; }
  int Cy() const { return (y0 + y1) / 2; }
  // A unit's picture, not a building's.
  bool Unit() const { return n >= 30 && x1 - x0 <= 30 && y1 - y0 <= 36; }
  bool Near(const Blob& o, int gap) const {
    return x0 <= o.x1 + gap && o.x0 <= x1 + gap && y0 <= o.y1 + gap && o.y0 <= y1 + gap;
  }
  void Take(const Blob& o) {
    n += o.n;
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
  }
};
std::vector<Blob> Blobs(const Shot& s, const Box& box, const std::vector<uint32_t>& colours) {
  auto in = [&](int x, int y) {
    if (!box.Holds(x, y)) return false;
    for (uint32_t c : colours)
      if (s.At(x, y) == c) return true;
    return false;
  };
  std::vector<uint8_t> seen(s.px.size(), 0);
  std::vector<Blob> out;
  std::vector<std::pair<int, int>> todo;
  for (int y = box.y0; y < box.y1; y++)
    for (int x = box.x0; x < box.x1; x++) {
      if (seen[static_cast<size_t>(y) * s.w + x] || !in(x, y)) continue;
      Blob b;
      todo = {{x, y}};
      seen[static_cast<size_t>(y) * s.w + x] = 1;
      while (!todo.empty()) {
        auto [cx, cy] = todo.back();
        todo.pop_back();
        b.n++;
        b.x0 = std::min(b.x0, cx);
        b.y0 = std::min(b.y0, cy);
        b.x1 = std::max(b.x1, cx);
        b.y1 = std::max(b.y1, cy);
        for (int dy = -1; dy <= 1; dy++)
          for (int dx = -1; dx <= 1; dx++) {
            const int nx = cx + dx, ny = cy + dy;
            if (!in(nx, ny) || seen[static_cast<size_t>(ny) * s.w + nx]) continue;
            seen[static_cast<size_t>(ny) * s.w + nx] = 1;
            todo.push_back({nx, ny});
          }
      }
      out.push_back(b);
    }
  // A picture's colours can lie in patches a few pixels apart: one picture.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < out.size() && !merged; i++)
      for (size_t j = i + 1; j < out.size() && !merged; j++)
        if (out[i].Near(out[j], 4)) {
          out[i].Take(out[j]);
          out.erase(out.begin() + static_cast<ptrdiff_t>(j));
          merged = true;
        }
  }
  return out;
}

class PlayWindow : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    for (const char* tool : {kXvfb, kXdotool, kImport})
      ASSERT_EQ(::access(tool, X_OK), 0) << tool << " is missing (tools/deps.sh installs it)";
    std::error_code ec;
    std::filesystem::remove_all(ArtifactDir(), ec);
    std::filesystem::create_directories(ArtifactDir(), ec);
    StartX();
    // The window fills the X screen pixel for pixel; a short frame period
    // keeps the play quick.
    SetDefaultSettings();
    ModeWidth = kScreenW;
    ModeHeight = kScreenH;
    GameDelay = 20;
    SaveSettingsFile();
    for (const char* name : {"zast.bpx", "panel1.bpx", "y352x352.bpx", "y288x256.bpx", "chk1_on.bpx", "chk1_off.bpx",
                             "w160x160.bpx", "w160x256.bpx", "r224x28e.bpx"})
      ASSERT_TRUE(LoadBpx(&pics[name], name)) << name;
    menuPal = ReadPalette(dir->File("015w.pal"));
    gamePal = ReadPalette(dir->File("darkw.pal"));
    for (int i = 0; i < datakit::pal::kNationShades; i++) nation0.push_back(gamePal[datakit::pal::kNationFirst + i]);
    MapaFile map;
    ASSERT_TRUE(ParseMapa(harness::ReadFile(dir->File("wide254.kv")), map));
    sx = map.start[0].x;
    sy = map.start[0].y;
  }
  void TearDown() override {
    game.Stop();
    x.Stop();
    harness::GameTest::TearDown();
  }

  void StartX() {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_TRUE(x.Start({kXvfb, "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {}, "",
                        ArtifactDir() + "/xvfb.log", fds[1]));
    ::close(fds[1]);
    std::string number;
    const auto end = Clock::now() + 30s;
    while (Clock::now() < end && number.find('\n') == std::string::npos) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char c[16];
      const ssize_t n = ::read(fds[0], c, sizeof c);
      if (n <= 0) break;
      number.append(c, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    ASSERT_NE(number.find('\n'), std::string::npos) << "the X server gave no display";
    display = "DISPLAY=:" + number.substr(0, number.find('\n'));
  }

  void StartGame() {
    ASSERT_TRUE(game.Start({GAME_BINARY},
                           {display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "GAME_NO_BOXES=1",
                            "GAME_KEEP_ACTIVE=1", "ASAN_OPTIONS=detect_leaks=0"},
                           dir->path(), ArtifactDir() + "/game.log"));
  }

  void Xdo(std::vector<std::string> args) {
    args.insert(args.begin(), kXdotool);
    std::string out;
    EXPECT_EQ(harness::RunProcess(args, {display}, "", &out, 30), 0) << args[1] << ": " << out;
  }
  // Two moves, so the game sees the mouse move even when it was there.
  void Park() {
    Xdo({"mousemove", std::to_string(kParkX + 1), std::to_string(kParkY)});
    Xdo({"mousemove", std::to_string(kParkX), std::to_string(kParkY)});
  }
  // A click held long enough for a slow pass to start while the button is
  // down (a pass acts on a click where the mouse is then; a busy machine
  // makes passes slow), then the mouse put back where it disturbs nothing.
  void Click(int px, int py, int button = 1) {
    Xdo({"mousemove", std::to_string(px), std::to_string(py)});
    std::this_thread::sleep_for(100ms);
    Xdo({"mousedown", std::to_string(button)});
    std::this_thread::sleep_for(800ms);
    Xdo({"mouseup", std::to_string(button)});
    std::this_thread::sleep_for(300ms);
    Park();
  }
  void Key(const std::string& key) { Xdo({"key", "--delay", "100", key}); }
  // Ctrl is read as held when the key is handled, a frame later.
  void CtrlKey(const std::string& key) {
    Xdo({"keydown", "ctrl"});
    Key(key);
    std::this_thread::sleep_for(1s);
    Xdo({"keyup", "ctrl"});
  }

  bool Capture(Shot& s) {
    const std::string ppm = dir->File("shot.ppm");
    std::string out;
    if (harness::RunProcess({kImport, "-window", "root", "-depth", "8", "ppm:" + ppm}, {display}, "", &out, 30) != 0)
      return false;
    return ParsePpm(harness::ReadFile(ppm), s) && s.w == kScreenW && s.h == kScreenH;
  }
  // Takes screenshots until the check holds, at most for the limit; the
  // last one is kept as the step's picture.
  bool Await(const std::string& step, const std::function<bool(const Shot&)>& check,
             std::chrono::seconds limit = 60s) {
    const auto end = Clock::now() + limit;
    bool ok = false;
    for (;;) {
      ok = Capture(last) && check(last);
      if (ok || Clock::now() > end || game.Ended()) break;
      std::this_thread::sleep_for(200ms);
    }
    char name[128];
    std::snprintf(name, sizeof name, "%s/%02d-%s.png", ArtifactDir().c_str(), ++steps, step.c_str());
    if (!last.px.empty()) harness::WriteRgbPng(name, last.px.data(), last.w, last.h);
    if (!ok) ADD_FAILURE() << "step " << name << " did not show" << (game.Ended() ? " (the game has ended)" : "");
    return ok;
  }

  // ---- What the screens must show ----
  const BpxImage& Pic(const char* name) { return pics[name]; }
  int TitleX() { return (kScreenW - Pic("zast.bpx").Width()) / 2; }
  int TitleY() { return (kScreenH - Pic("zast.bpx").Height()) / 2; }
  // The title picture where the menu's panel does not cover it, and the
  // panel's top; up to `slack` pixels may differ (the mouse cursor's).
  bool MainMenuShown(const Shot& s, int slack = 0) {
    const int panelTop = kScreenH - Pic("panel1.bpx").Height() - 80;
    return Mismatches(s, Pic("zast.bpx"), menuPal, TitleX(), TitleY(), 0, panelTop - TitleY()) <= slack &&
           Mismatches(s, Pic("panel1.bpx"), menuPal, (kScreenW - Pic("panel1.bpx").Width()) / 2, panelTop, 0, 20) == 0;
  }
  // A dialog's picture, its top rows, at (x0, y0); the in-game dialogs
  // stand in the middle of the map view.
  static constexpr int kDialogX = kViewX + (kScreenW - kViewX) / 2 - 176, kDialogY = kScreenH / 2 - 176;
  bool DialogShown(const Shot& s, int x0, int y0, const Palette& pal) {
    return Mismatches(s, Pic("y352x352.bpx"), pal, x0, y0, 0, 16) == 0;
  }
  bool GameDialogShown(const Shot& s) { return DialogShown(s, kDialogX, kDialogY, gamePal); }
  // A command panel cell; the bare panel picture shows through an empty one.
  static Box CmdCell(int col, int row) {
    const int x = kCmdGridX + col * kPanelCellW, y = kCmdGridY + row * kPanelCellH;
    return {x, y, x + kPanelCellW, y + kPanelCellH};
  }
  int CellDrawn(const Shot& s, int col, int row) {
    const Box b = CmdCell(col, row);
    const BpxImage& back = Pic("w160x256.bpx");
    int n = 0;
    for (int y = b.y0; y < b.y1; y++)
      for (int x = b.x0; x < b.x1; x++) n += s.At(x, y) != gamePal[back.Pixels()[(y - 320) * back.Width() + x]];
    return n;
  }
  bool CellHasButton(const Shot& s, int col, int row) { return CellDrawn(s, col, row) > 200; }
  void ClickCell(int col, int row) {
    const Box b = CmdCell(col, row);
    Click((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
  }

  // Cells of the map on the screen, once the view is known.
  int ScreenX(int cx) const { return kViewX + (cx - viewX) * kCell; }
  int ScreenY(int cy) const { return (cy - viewY) * kCell; }
  Box CellBox(int cx, int cy, int w, int h) const {
    return {ScreenX(cx), ScreenY(cy), ScreenX(cx + w), ScreenY(cy + h)};
  }
  static Box Inset(Box b, int by) { return {b.x0 + by, b.y0 + by, b.x1 - by, b.y1 - by}; }
  std::vector<Blob> Units(const Shot& s) {
    std::vector<Blob> units;
    for (const Blob& b : Blobs(s, {kViewX, 0, kScreenW, kScreenH}, nation0)) {
      if (!b.Unit()) continue;
      bool inBuilding = false;
      for (const Box& f : buildings) inBuilding |= f.Holds(b.Cx(), b.Cy());
      if (!inBuilding) units.push_back(b);
    }
    return units;
  }
  // The cell under a unit's picture.
  int CellX(const Blob& b) const { return viewX + (b.Cx() - kViewX) / kCell; }
  int CellY(const Blob& b) const { return viewY + b.Cy() / kCell; }

  // The stock lines at the top right, as the pixels of their colour: they
  // change when a building is paid for (nothing is delivered without a
  // depot).
  std::vector<uint8_t> StockText(const Shot& s) {
    const Box box{kScreenW - 200, 0, kScreenW, 32};
    std::vector<uint8_t> mask;
    for (int y = box.y0; y < box.y1; y++)
      for (int x = box.x0; x < box.x1; x++) mask.push_back(s.At(x, y) == gamePal[datakit::pal::kRed]);
    return mask;
  }
  // Waits until the worker has stood on one spot for a second.
  bool AwaitIdleWorker(const char* step, Blob& worker) {
    Blob seen;
    auto since = Clock::now();
    return Await(
        step,
        [&](const Shot& s) {
          const std::vector<Blob> units = Units(s);
          if (units.size() != 1) return false;
          const Blob& b = units[0];
          if (b.Cx() != seen.Cx() || b.Cy() != seen.Cy()) {
            seen = b;
            since = Clock::now();
            return false;
          }
          worker = b;
          return Clock::now() - since >= 1s;
        },
        120s);
  }

  // Places the build menu's entry on free cells beside the worker: each try
  // arms the placement again (a refused cell ends it) and counts when the
  // price is paid. Returns the site's cells.
  bool PlaceBuilding(const char* step, int entryCol, int entryRow, int n, const Blob& worker, int& fx, int& fy) {
    const int wx = CellX(worker), wy = CellY(worker);
    const int offsets[][2] = {{-n - 1, 1}, {2, 1}, {-n - 1, -n}, {2, -n}, {-1, 2}, {-1, -n - 1}};
    for (const auto& o : offsets) {
      fx = wx + o[0];
      fy = wy + o[1];
      const Box site = CellBox(fx, fy, n, n);
      if (site.x0 < kViewX || site.y0 < 0 || site.x1 > kScreenW || site.y1 > kScreenH) continue;
      bool clash = false;
      for (const Box& b : buildings)
        clash |= site.x0 < b.x1 + kCell && b.x0 < site.x1 + kCell && site.y0 < b.y1 + kCell && b.y0 < site.y1 + kCell;
      if (clash) continue;
      ClickCell(entryCol, entryRow);
      Shot before;
      if (!Capture(before)) return false;
      const std::vector<uint8_t> stock = StockText(before);
      Click(ScreenX(fx) + kCell / 2, ScreenY(fy) + kCell / 2);
      Shot after;
      const auto end = Clock::now() + 4s;
      while (Clock::now() < end) {
        if (Capture(after) && StockText(after) != stock)
          return Await(step, [&](const Shot& s) { return StockText(s) != stock; });
        std::this_thread::sleep_for(200ms);
      }
    }
    return Await(step, [](const Shot&) { return false; }, 0s);
  }

  Child x, game;
  std::string display;
  std::map<std::string, BpxImage> pics;
  Palette menuPal, gamePal;
  std::vector<uint32_t> nation0;
  int sx = 0, sy = 0, viewX = 0, viewY = 0, steps = 0;
  std::vector<Box> buildings;
  Shot last;
};

TEST_F(PlayWindow, ASingleGameIsPlayedSavedLoadedAndLeft) {
  StartGame();
  // The window opens on the menu; once it has, the mouse is moved off it.
  ASSERT_TRUE(Await("window-open", [&](const Shot& s) { return MainMenuShown(s, 32 * 32); }, 120s));
  Park();
  ASSERT_TRUE(Await("main-menu", [&](const Shot& s) { return MainMenuShown(s); }));

  // The single-player set-up: the player's box and the map list's.
  const int setupX = ((kScreenW - 352) >> 1) - 130, setupY = ((kScreenH - 352) >> 1) + 64;
  auto setupShown = [&](const Shot& s) {
    return DialogShown(s, setupX, setupY, menuPal) &&
           Mismatches(s, Pic("y288x256.bpx"), menuPal, setupX + 372, setupY, 0, 16) == 0;
  };
  Click(kScreenW / 2, kScreenH - 368 + 30 + 11);  // "Одиночная игра"
  ASSERT_TRUE(Await("single-game-set-up", setupShown));
  // One computer nation, across the ring of start cells on the third map of
  // the list, the wide one: its raiders are far off while the player builds.
  constexpr int kOpponent = 4;
  auto tickAt = [&](int n) { return setupY + 90 + 30 * (n - 1); };
  for (int n = 1; n <= 7; n++)
    if (n != kOpponent) Click(setupX + 70 + 11, tickAt(n) + 11);
  Click(setupX + 397 + 40, setupY + 60 + 28 * 2 + 14);  // "wide254.kv"
  ASSERT_TRUE(Await("one-opponent-on-wide254", [&](const Shot& s) {
    for (int n = 1; n <= 7; n++)
      if (Mismatches(s, Pic(n == kOpponent ? "chk1_on.bpx" : "chk1_off.bpx"), menuPal, setupX + 70, tickAt(n), 0, 24,
                     true) != 0)
        return false;
    return true;
  }));

  // The game: bare panels, and the one worker of nation 0 on the map.
  Click(setupX + 10 + 82, setupY + 310 + 14);  // "OK"
  ASSERT_TRUE(Await("game-start", [&](const Shot& s) {
    return Mismatches(s, Pic("w160x160.bpx"), gamePal, 0, 160) == 0 &&
           Mismatches(s, Pic("w160x256.bpx"), gamePal, 0, 320) == 0 && Units(s).size() == 1;
  }));
  const Blob start = Units(last)[0];
  viewX = sx - (start.Cx() - kViewX) / kCell;
  viewY = sy - start.Cy() / kCell;

  // Selected: its portrait, and its orders and build menu on the panel.
  Click(start.Cx(), start.Cy());
  auto workerPanel = [&](const Shot& s) {
    if (Mismatches(s, Pic("w160x160.bpx"), gamePal, 0, 160) < 500) return false;
    for (auto [c, r] : {std::pair{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}})
      if (!CellHasButton(s, c, r)) return false;
    return !CellHasButton(s, 2, 2);
  };
  // The build menu's first page: six entries, or seven once a farm stands.
  auto buildPage = [&](const Shot& s, bool seven) {
    return CellHasButton(s, 0, 0) && CellHasButton(s, 2, 1) && CellHasButton(s, 0, 2) == seven &&
           !CellHasButton(s, 1, 2);
  };
  ASSERT_TRUE(Await("worker-selected", workerPanel));
  CtrlKey("1");  // kept as group 1

  // To the gold: the kit lays its 2 by 2 mine from (sx + 9, sy + 1).
  const int gx = sx + 9, gy = sy + 1;
  Click(ScreenX(gx) + kCell / 2, ScreenY(gy) + kCell / 2, 3);
  const Box mine = CellBox(gx - 3, gy - 3, 8, 8);
  Blob worker;
  ASSERT_TRUE(Await(
      "worker-at-the-gold",
      [&](const Shot& s) {
        for (const Blob& b : Units(s))
          if (mine.Holds(b.Cx(), b.Cy())) {
            worker = b;
            return true;
          }
        return false;
      },
      120s));

  // A farm from the build menu, beside the worker once it stands.
  ASSERT_TRUE(AwaitIdleWorker("worker-waits", worker));
  Key("1");
  ASSERT_TRUE(Await("group-1-recalled", workerPanel));
  ClickCell(2, 1);  // the build menu
  ASSERT_TRUE(Await("build-menu", [&](const Shot& s) { return buildPage(s, false); }));
  int fx = 0, fy = 0;
  ASSERT_TRUE(PlaceBuilding("farm-placed", 0, 0, 2, worker, fx, fy));
  const Box farm = CellBox(fx, fy, 2, 2);
  buildings.push_back({farm.x0, farm.y0 - kCell, farm.x1, farm.y1});
  // Built: the barracks it opens joins the build menu, which grows a row.
  ASSERT_TRUE(Await(
      "farm-built",
      [&](const Shot& s) { return buildPage(s, true) && CountColours(s, Inset(farm, 2), nation0) > 50; }, 180s));

  // A barracks the same way, beside the worker where it stands now, then a
  // fighter from the barracks' panel.
  ASSERT_TRUE(AwaitIdleWorker("worker-waits-again", worker));
  Key("1");
  ASSERT_TRUE(Await("worker-again", [&](const Shot& s) { return workerPanel(s) || buildPage(s, true); }));
  if (workerPanel(last)) ClickCell(2, 1);
  ASSERT_TRUE(Await("build-menu-with-barracks", [&](const Shot& s) { return buildPage(s, true); }));
  int bx = 0, by = 0;
  ASSERT_TRUE(PlaceBuilding("barracks-placed", 1, 0, 3, worker, bx, by));
  const Box barracks = CellBox(bx, by, 3, 3);
  buildings.push_back({barracks.x0, barracks.y0 - kCell, barracks.x1, barracks.y1});
  ASSERT_TRUE(Await(
      "barracks-built", [&](const Shot& s) { return CountColours(s, Inset(barracks, 4), nation0) > 500; }, 240s));
  Click((barracks.x0 + barracks.x1) / 2, (barracks.y0 + barracks.y1) / 2);
  ASSERT_TRUE(Await("barracks-selected",
                    [&](const Shot& s) { return CellHasButton(s, 1, 0) && Units(s).size() == 1; }));
  ClickCell(1, 0);
  ASSERT_TRUE(Await("fighter-trained", [&](const Shot& s) { return Units(s).size() == 2; }, 120s));

  // Saved from the game menu under the name "AB".
  Key("F12");
  ASSERT_TRUE(Await("game-menu", [&](const Shot& s) { return GameDialogShown(s); }));
  Click(kDialogX + 176, kDialogY + 30 + 40 + 11);  // "СОХРАНИТЬ ИГРУ"
  const Box edit{kDialogX + 60, kDialogY + 75, kDialogX + 60 + 224, kDialogY + 75 + 28};
  ASSERT_TRUE(Await("save-dialog", [&](const Shot& s) {
    return GameDialogShown(s) && Mismatches(s, Pic("r224x28e.bpx"), gamePal, edit.x0, edit.y0) == 0;
  }));
  Click((edit.x0 + edit.x1) / 2, (edit.y0 + edit.y1) / 2);
  Key("a");
  Key("b");
  ASSERT_TRUE(Await("name-typed", [&](const Shot& s) {
    return Mismatches(s, Pic("r224x28e.bpx"), gamePal, edit.x0, edit.y0) > 20;
  }));
  Click(kDialogX + 10 + 82, kDialogY + 315 + 14);  // "OK"
  ASSERT_TRUE(Await("saved", [&](const Shot& s) {
    return !GameDialogShown(s) && std::filesystem::exists(dir->File("save0.sav"));
  }));

  // Back to the main menu, and the game loaded from there.
  auto abort = [&](const char* step) {
    Key("F12");
    EXPECT_TRUE(Await(step, [&](const Shot& s) { return GameDialogShown(s); }));
    Click(kDialogX + 176, kDialogY + 30 + 11);  // "ПРЕРВАТЬ ИГРУ"
  };
  abort("game-menu-to-leave");
  ASSERT_TRUE(Await("main-menu-again", [&](const Shot& s) { return MainMenuShown(s); }));
  Click(kScreenW / 2, kScreenH - 368 + 100 + 11);  // "Загрузить игру"
  const int loadX = (kScreenW - 352) >> 1, loadY = kScreenH - 432;
  ASSERT_TRUE(Await("load-dialog", [&](const Shot& s) { return DialogShown(s, loadX, loadY, menuPal); }));
  Click(loadX + 60 + 40, loadY + 100 + 14);  // the list's first line: "AB"
  Click(loadX + 10 + 82, loadY + 315 + 14);  // "OK"
  ASSERT_TRUE(Await("loaded", [&](const Shot& s) {
    return !DialogShown(s, loadX, loadY, menuPal) && CountColours(s, Inset(farm, 2), nation0) > 50 &&
           CountColours(s, Inset(barracks, 4), nation0) > 500 && Units(s).size() == 2;
  }));

  // Left: the game menu, the main menu, "ВЫХОД".
  abort("game-menu-to-leave-again");
  ASSERT_TRUE(Await("main-menu-at-the-end", [&](const Shot& s) { return MainMenuShown(s); }));
  Click(kScreenW / 2, kScreenH - 368 + 220 + 14);  // "ВЫХОД"
  int status = -1;
  ASSERT_TRUE(game.WaitEnd(60s, &status)) << "the game did not end";
  EXPECT_EQ(status, 0);
  const std::vector<uint8_t> log = harness::ReadFile(ArtifactDir() + "/game.log");
  const std::string text(log.begin(), log.end());
  for (const char* report : {"Assertion failed", "runtime error", "AddressSanitizer"})
    EXPECT_EQ(text.find(report), std::string::npos) << report << " in " << ArtifactDir() << "/game.log";
}

}  // namespace
