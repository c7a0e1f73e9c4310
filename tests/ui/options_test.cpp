// The options dialogs driven by clicks on a running game: the display mode
// with its timed confirmation on the virtual clock, the speed slider and
// the volume sliders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "engine/this_machine.h"
#include "map/layers.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"
#include "tests/harness/menu_clicks.h"
#include "tests/ui/panel_fixture.h"
#include "ui/gamedialogs.h"
#include "ui/interface.h"
#include "ui/loops.h"
#include "ui/mapmouse.h"
#include "ui/options.h"
#include "ui/widgets.h"

namespace {

using menu_clicks::Click;
using menu_clicks::Idle;
using menu_clicks::Point;
using namespace plat::headless;

// A game on a 96-cell map at 1024 x 768, its screen drawn once.
class OptionsTest : public panelfix::PanelTest {
 protected:
  void SetUp() override {
    panelfix::PanelTest::SetUp();
    ASSERT_EQ(ModeWidth, 1024);
    FirstFrame();
    // Well past the sliders' repeat delay, which counts from tick 0.
    SetClock(100000);
    x0 = smapx + 16 * ViewCols - 144;
    y0 = smapy + 16 * ViewRows - 144;
  }
  Point At(int x, int y) const { return {x0 + x, y0 + y}; }
  Point ModeBox(int i) const { return At(70 + 4, 70 + 30 * i + 4); }
  Point SetButton() const { return At(60 + 20, 190 + 10); }
  Point ExitButton() const { return At(60 + 20, 220 + 10); }
  // "Да" and "Нет" of the confirmation, on the screen of the new mode.
  static Point Answer(int w, int h, bool yes) {
    const int cx = 160 + 16 * ((w - 160) >> 5) - 144, cy = 16 * (h >> 5) - 144;
    return {cx + (yes ? 84 : 204), cy + 180 + 6};
  }
  // The display width on the pumps, with the clock when it changed.
  struct Watch {
    std::vector<std::pair<int, uint32_t>> widths;
    // When a pump first saw the width; 0 never.
    uint32_t Saw(int width) const {
      for (const auto& [w, at] : widths)
        if (w == width) return at;
      return 0;
    }
  };
  void WatchDisplay(Watch& w) {
    SetPumpHook([&w] {
      const int width = plat::DisplayIsOpen() ? plat::DisplayWidth() : 0;
      if (width && (w.widths.empty() || w.widths.back().first != width)) w.widths.push_back({width, Clock()});
    });
  }
  // A horizontal slider of the options dialogs at (x, y) of the dialog.
  struct SliderAt {
    int arrow, trackStart, trackLen, thumbLen, midY;
  };
  SliderAt Slider(int x, int y) const {
    const int arrow = PicSbRiE.Width() - 2;
    return {arrow, x0 + x + arrow, PicSbHbare.Width(), PicSbBtn.Width(), y0 + y + PicSbHbare.Height() / 2};
  }
  int x0 = 0, y0 = 0;
};

TEST_F(OptionsTest, ANewModeNotAnsweredForEightSecondsGivesBackTheOldModeAndLayout) {
  const int cols = smaplx, rows = smaply;
  Watch watch;
  WatchDisplay(watch);
  Click(ModeBox(0));
  Click(SetButton());
  EXPECT_FALSE(VideoModeMenu(x0, y0));
  SetPumpHook(nullptr);
  ASSERT_NE(watch.Saw(800), 0u);
  const uint32_t shown = Clock() - watch.Saw(800);
  EXPECT_GE(shown, kConfirmModeMs);
  EXPECT_LT(shown, kConfirmModeMs + 50);
  EXPECT_EQ(ModeWidth, 1024);
  EXPECT_EQ(ModeHeight, 768);
  EXPECT_EQ(ScreenWidth, 1024);
  EXPECT_EQ(plat::DisplayHeight(), 768);
  EXPECT_EQ(smaplx, cols);
  EXPECT_EQ(smaply, rows);
  EXPECT_EQ(DialogDone, 0);
  EXPECT_EQ(PrevModeWidth, 1024);
}

TEST_F(OptionsTest, YesKeepsTheNewModeClampsTheViewAndTheSettingsFileHoldsIt) {
  // The view at the far corner of the 96-cell map: the wider view must
  // still end on the map.
  mapx = msx - smaplx + 1;
  mapy = msy - smaply + 1;
  Click(ModeBox(3));
  Click(SetButton());
  Idle();
  Click(Answer(1280, 1024, true));
  const uint32_t start = Clock();
  EXPECT_TRUE(VideoModeMenu(x0, y0));
  EXPECT_LT(Clock() - start, kConfirmModeMs);
  EXPECT_EQ(DialogDone, 1);
  EXPECT_EQ(ModeWidth, 1280);
  EXPECT_EQ(ModeHeight, 1024);
  EXPECT_EQ(plat::DisplayWidth(), 1280);
  EXPECT_EQ(smaplx, (1280 - 160) >> 5);
  EXPECT_EQ(smaply, 1024 >> 5);
  EXPECT_EQ(mapx, msx - smaplx + 1);
  EXPECT_EQ(mapy, msy - smaply + 1);
  SaveSettingsFile();
  const std::vector<uint8_t> file = harness::ReadFile("mode.dat");
  EXPECT_EQ(std::string(file.begin(), file.end()).rfind("1280 1024 ", 0), 0u);
}

TEST_F(OptionsTest, AModeChangedFromTheGameMenuLeavesTheViewOnTheMap) {
  // The game menu puts the view back where it was when it closes; after a
  // larger mode, from the far corner, that must still end on the map.
  struct Case {
    bool half;
    int box, w, h;
  } cases[] = {{false, 2, 1152, 864}, {true, 3, 1280, 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.half ? "half view" : "full view");
    if (c.half) SetHalfView();
    mapx = msx - smaplx + 1;
    mapy = msy - smaply + 1;
    x0 = smapx + 16 * ViewCols - 144;
    y0 = smapy + 16 * ViewRows - 144;
    Click(menu_clicks::InGameItem(150));  // "ПАРАМЕТРЫ"
    Click(At(PanelPicW >> 1, 30 + 6));    // "Графика"
    Click(ModeBox(c.box));
    Click(SetButton());
    Idle();
    Click(Answer(c.w, c.h, true));
    EXPECT_EQ(GameMenu(), ChoiceContinue);
    EXPECT_EQ(StepsLeft(), 0u);
    EXPECT_EQ(ModeWidth, c.w);
    EXPECT_EQ(HalfView, c.half ? 1 : 0);
    EXPECT_EQ(smaplx, ((c.w - 160) >> 5) * (c.half ? 2 : 1));
    EXPECT_EQ(mapx, msx - smaplx + 1);
    EXPECT_EQ(mapy, msy - smaply + 1);
  }
}

TEST_F(OptionsTest, TheModeStaysWithNoTheCurrentBoxOrExit) {
  struct Case {
    const char* what;
    int box;    // -1: none clicked
    int press;  // 0 set, 1 exit
    bool no;    // answer "Нет"
    bool switched;
  } cases[] = {
      {"no", 0, 0, true, true},
      {"the current mode's box", 1, 0, false, false},
      {"nothing ticked, set", -1, 0, false, false},
      {"a box, then exit", 2, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Watch watch;
    WatchDisplay(watch);
    if (c.box >= 0) Click(ModeBox(c.box));
    Click(c.press ? ExitButton() : SetButton());
    if (c.no) {
      Idle();
      Click(Answer(800, 600, false));
    }
    const uint32_t start = Clock();
    EXPECT_FALSE(VideoModeMenu(x0, y0));
    SetPumpHook(nullptr);
    EXPECT_LT(Clock() - start, kConfirmModeMs);
    EXPECT_EQ(watch.Saw(800) != 0, c.switched);
    EXPECT_EQ(ModeWidth, 1024);
    EXPECT_EQ(plat::DisplayWidth(), 1024);
    EXPECT_EQ(StepsLeft(), 0u);
  }
}

TEST_F(OptionsTest, TheSpeedSliderSetsTheDelayAndCutsOneAbove100) {
  const SliderAt s = Slider(40, 100);
  const int span = s.trackLen - s.thumbLen;
  ASSERT_GT(span, 0);
  GameDelay = 50;
  const int thumb = s.trackStart + (s.trackLen - s.thumbLen + 2) * 50 / 100 + s.thumbLen / 2;
  // Dragged to three quarters of the way: the speed's position 75.
  const int to = s.trackStart + (s.thumbLen >> 1) + span * 3 / 4 + 1;
  ScriptStep({MouseMove(thumb, s.midY), LeftDown(thumb, s.midY)});
  ScriptStep({MouseMove(to, s.midY, plat::MK_LBUTTON)});
  ScriptStep({LeftUp(to, s.midY)});
  Click(ExitButton());
  SpeedMenu(x0, y0);
  EXPECT_EQ(GameDelay, 25);

  GameDelay = 150;
  Click(ExitButton());
  SpeedMenu(x0, y0);
  EXPECT_EQ(GameDelay, 100);
}

TEST_F(OptionsTest, OneVolumeClickPlaysItsGroupsSampleOnceAtTheNewVolume) {
  struct Case {
    int y, sound;
    int* volume;
  } cases[] = {{80, 2, &WarVolume}, {130, 0, &WorkVolume}, {180, 9, &OrderVolume}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sound);
    ASSERT_GT(SoundVariants[c.sound], 0);
    WarVolume = -500;
    WorkVolume = -300;
    OrderVolume = -200;
    const int before = *c.volume;
    const SliderAt s = Slider(40, c.y);
    Click({s.trackStart + s.trackLen + s.arrow / 2, s.midY});  // the right arrow
    Idle();
    Idle();
    Click(ExitButton());
    ClearSoundLog();
    VolumeMenu(x0, y0);
    EXPECT_EQ(*c.volume, before + 1);
    for (int* v : {&WarVolume, &WorkVolume, &OrderVolume}) {
      if (v != c.volume) EXPECT_EQ(*v, v == &WarVolume ? -500 : v == &WorkVolume ? -300 : -200);
    }
    ASSERT_EQ(SoundLog().size(), 1u);
    const SoundEvent e = SoundLog()[0];
    EXPECT_EQ(e.attenuation, before + 1);
    EXPECT_TRUE(e.pan == 512 || e.pan == -512) << e.pan;
    bool ofGroup = false;
    for (int v = 0; v < SoundVariants[c.sound]; v++) ofGroup |= e.id == SoundBuffers[c.sound][v];
    EXPECT_TRUE(ofGroup) << e.id;
  }
}

TEST_F(OptionsTest, TheVolumeDialogClampsTheSettingsItShows) {
  GameDelay = 300;
  WarVolume = -5000;
  WorkVolume = 40;
  OrderVolume = -1001;
  ExtraVolume = -9000;
  Click(ExitButton());
  ClearSoundLog();
  VolumeMenu(x0, y0);
  EXPECT_EQ(GameDelay, 100);
  EXPECT_EQ(WarVolume, -1000);
  EXPECT_EQ(WorkVolume, 0);
  EXPECT_EQ(OrderVolume, -1000);
  EXPECT_EQ(ExtraVolume, -1000);
  EXPECT_TRUE(SoundLog().empty());
}

TEST_F(OptionsTest, TheOptionsDialogOpensEachSubDialogAndEndsWithIt) {
  GameDelay = 50;
  WarVolume = -500;
  const SliderAt speed = Slider(40, 100), war = Slider(40, 80);
  const int thumb = speed.trackStart + (speed.trackLen - speed.thumbLen + 2) / 2 + speed.thumbLen / 2;
  const int farRight = speed.trackStart + speed.trackLen;

  Click(At(PanelPicW >> 1, 110 + 6));  // "Скорость": dragged to the fastest
  ScriptStep({MouseMove(thumb, speed.midY), LeftDown(thumb, speed.midY)});
  ScriptStep({MouseMove(farRight, speed.midY, plat::MK_LBUTTON)});
  ScriptStep({LeftUp(farRight, speed.midY)});
  Click(ExitButton());
  OptionsMenu(x0, y0);
  EXPECT_EQ(GameDelay, 0);
  EXPECT_EQ(StepsLeft(), 0u);  // the options dialog did not come back

  Click(At(PanelPicW >> 1, 70 + 6));  // "Звук": one step up
  Click({war.trackStart + war.trackLen + war.arrow / 2, war.midY});
  Click(ExitButton());
  OptionsMenu(x0, y0);
  EXPECT_EQ(WarVolume, -499);
  EXPECT_EQ(StepsLeft(), 0u);

  Watch watch;
  WatchDisplay(watch);
  Click(At(PanelPicW >> 1, 30 + 6));  // "Графика": 800x600, then "Нет"
  Click(ModeBox(0));
  Click(SetButton());
  Idle();
  Click(Answer(800, 600, false));
  OptionsMenu(x0, y0);
  SetPumpHook(nullptr);
  EXPECT_NE(watch.Saw(800), 0u);
  EXPECT_EQ(plat::DisplayWidth(), 1024);
  EXPECT_EQ(StepsLeft(), 0u);
}

}  // namespace
