// Where the main menu's, the single-player set-up's and the network
// dialogs' items lie on a 1024 x 768 screen, and clicks on them as scripted
// input steps (one step per input pass), for tests and the network test
// driver that drive the real menus.
#pragma once

#include <fstream>
#include <utility>
#include <vector>

#include "platform/headless.h"
#include "engine/shell.h"
#include "ui/interface.h"
#include "ui/loops.h"

namespace menu_clicks {

constexpr int kW = 1024, kH = 768;

struct Point {
  int x, y;
};

// The main menu's panel, as the kit wrote "panel1.bpx" (in the current
// directory).
inline std::pair<int, int> PanelSize() {
  unsigned char b[4] = {};
  if (!std::ifstream("panel1.bpx", std::ios::binary).read(reinterpret_cast<char*>(b), 4)) return {0, 0};
  return {b[0] | b[1] << 8, b[2] | b[3] << 8};
}

// A main-menu item by its result code.
inline Point MainMenuItem(int result) {
  const auto [pw, ph] = PanelSize();
  const int ox = (kW - pw) >> 1, oy = kH - ph - 80;
  if (result == 255) return {ox + 60 + 20, oy + 220 + 10};
  const int rows[][2] = {{241, 30}, {242, 65}, {247, 100}, {252, 135}, {243, 170}};
  for (const auto& r : rows)
    if (r[0] == result) return {ox + (pw >> 1), oy + r[1] + 6};
  return {0, 0};
}

// The single-player set-up, relative to its origin.
inline Point SetupAt(int x, int y) { return {((kW - 352) >> 1) - 130 + x, ((kH - 352) >> 1) + 64 + y}; }
inline Point OpponentTick(int n) { return SetupAt(70 + 4, 90 + 30 * (n - 1) + 4); }
inline Point NationButton(int n) { return n == 0 ? SetupAt(110 + 20, 22 + 10) : SetupAt(110 + 20, 90 + 30 * (n - 1) + 10); }
inline Point MapRow(int row) { return SetupAt(397 + 30, 60 + 28 * row + 10); }
inline Point SetupOk() { return SetupAt(10 + 20, 310 + 10); }
inline Point SetupCancel() { return SetupAt(180 + 20, 310 + 10); }

// Every network dialog stands at one place; its framed buttons, list rows
// and the people's tick box.
inline Point Net(int x, int y) { return {((kW - 352) >> 1) + x, kH - 472 + y}; }
inline Point NetButton(int x, int y) { return Net(x + 20, y + 10); }
inline Point NetRow(int row) { return Net(60 + 30, 90 + 27 * row + 10); }
inline const Point kPeople = Net(100 + 4, 160 + 4);
inline const Point kCreate = NetButton(10, 280), kJoinList = NetButton(180, 280);
inline const Point kHostGo = NetButton(10, 314), kWaitCancel = NetButton(180, 314), kJoinGo = NetButton(10, 314);
inline const Point kRefresh = NetButton(100, 274);

// A point of an in-game dialog of w x h, centred on the map view as laid
// out now; its framed buttons and its centred menu items at their places.
inline Point InGame(int x, int y, int w = 352, int h = 352) {
  return {DialogLeft(w) + x, DialogTop(h) + y};
}
inline Point InGameButton(int x, int y, int w = 352, int h = 352) { return InGame(x + 20, y + 10, w, h); }
inline Point InGameItem(int y) { return InGame(176, y + 6); }

// The fonts and pictures the menus draw with, as the shell loads them.
inline void LoadMenus() {
  StartupSpriteSets();
  StartupFonts();
  LoadInterface();
}

// One input pass's click.
inline void Click(Point p) {
  using namespace plat::headless;
  ScriptStep({MouseMove(p.x, p.y), LeftDown(p.x, p.y), LeftUp(p.x, p.y)});
}
// A pass with no input (a dialog that needs a pass before it is used).
inline void Idle() { plat::headless::ScriptStep({}); }

}  // namespace menu_clicks
