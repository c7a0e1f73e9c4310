// The panels on the kit's data: a game on a kit map with the interface
// pictures and fonts loaded, a selection set by hand, and the hot zones
// and the image read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/cmdbuf.h"
#include "commands/selection.h"
#include "engine/hotzones.h"
#include "engine/screen.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "tests/harness/play_fixture.h"
#include "ui/infopanel.h"
#include "ui/interface.h"
#include "ui/loops.h"
#include "ui/mapmouse.h"
#include "ui/msglines.h"
#include "ui/widgets.h"
#include "units/create.h"
#include "units/nation.h"
#include "units/unit.h"

namespace panelfix {

struct Zone {
  int x, y, w, h;
  void (*left)(int);
  void (*right)(int);
  int id;
  std::string hint;
  bool operator==(const Zone&) const = default;
};

class PanelTest : public play::PlayTest {
 public:
  void SetUp() override {
    PlayTest::SetUp();
    // The panel pictures and the fonts, as the program's start-up loads them.
    LoadInterface();
    StartupSpriteSets();
    StartupFonts();
    StartGame("plains96.kv");
    LayoutGameScreen();
    plat::headless::SetKeyHeld(plat::VK_SHIFT, false);
    ReplyPending = 0;
  }
  void TearDown() override {
    plat::headless::SetKeyHeld(plat::VK_SHIFT, false);
    PlayTest::TearDown();
  }

  static uint16_t Make(int type, int x, int y, int nation = 0) {
    EXPECT_EQ(CreateUnit(Nations[nation], x, y, type), 1) << type << " at " << x << "," << y;
    return NewUnitID;
  }
  // Somewhere free in the south-west of the map.
  static uint16_t MakeSomewhere(int type) {
    for (int y = 44; y < 90; y += 5)
      for (int x = 4; x < 90; x += 5)
        if (CreateUnit(Nations[0], x, y, type) == 1) return NewUnitID;
    ADD_FAILURE() << "no room for type " << type;
    return kNoUnit;
  }
  static void Select(const std::vector<uint16_t>& oids) {
    const int n = LocalNation;
    SelUnits[n] = oids;
    SelSerials[n].clear();
    for (uint16_t o : oids) SelSerials[n].push_back(o < kMaxUnits && UnitTable[o] ? UnitTable[o]->Serial : 0);
    SelCount[n] = static_cast<uint16_t>(oids.size());
  }
  static std::vector<Zone> Zones() {
    std::vector<Zone> out;
    for (const HotZone& z : HotZones)
      if (z.used) out.push_back({z.x1, z.y1, z.x2 - z.x1 + 1, z.y2 - z.y1 + 1, z.left, z.right, z.id, z.hint});
    return out;
  }
  static std::string StatText(int type) {
    char text[192];
    GetUnitStatText(Nations[LocalNation].Mon[type], text, sizeof text);
    return text;
  }
  static int CellX(int cell) { return InfoGridX + (cell % InfoGridCols) * PanelCellW; }
  static int CellY(int cell) { return InfoGridY + (cell / InfoGridCols) * PanelCellH; }
  // Pixels of a colour on one image row from x0 to x1.
  static int RowPixels(int x0, int x1, int y, uint8_t colour) {
    int n = 0;
    for (int x = x0; x <= x1; x++) n += Px(x, y) == colour;
    return n;
  }
  static std::vector<uint8_t> Area(int x, int y, int w, int h) {
    std::vector<uint8_t> a;
    for (int j = y; j < y + h; j++)
      for (int i = x; i < x + w; i++) a.push_back(Px(i, j));
    return a;
  }
  static void Background() { InfoBack->Draw(InfoBack); }
  // A whole frame drawn and shown, kept as a picture of the test.
  void Picture(const char* name) {
    mapx = 1;
    mapy = 41;
    FirstFrame();
    CopyToScreen();
    const std::filesystem::path out = std::filesystem::path(GAME_FAIL_PNG_DIR).parent_path() / "test-artifacts";
    std::filesystem::create_directories(out);
    EXPECT_TRUE(harness::WriteScreenPng((out / name).string()));
  }
  // The panel's background and then the panel, as a frame draws them.
  static void DrawPanel() {
    Background();
    DrawSelectionInfo();
  }
};

// The commands in CmdBuf as "Encoder(nation,args...)".
inline std::vector<std::string> Commands() {
  std::vector<std::string> out;
  for (int at = 0; at < CmdLen;) {
    Command c;
    if (DecodeCommand(CmdBuf, CmdLen, at, c) != CmdScan::Command) {
      out.push_back("? at " + std::to_string(at));
      break;
    }
    std::string e = std::string(CmdLayouts[c.op].encoder) + "(" + std::to_string(c.nation);
    for (int i = 0; i < c.nargs; i++) e += "," + std::to_string(c.arg[i]);
    out.push_back(e + ")");
    at += c.size;
  }
  return out;
}

}  // namespace panelfix
