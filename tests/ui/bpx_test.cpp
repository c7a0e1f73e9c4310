// The ".bpx" pictures: the file layout, the loader's checks, opaque and
// transparent drawing cut to the screen, the rectangle copy to the screen,
// and the interface resources loaded at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/rlc.h"
#include "platform/headless.h"
#include "engine/shell.h"
#include "tests/harness/harness.h"
#include "tests/harness/menu_clicks.h"
#include "tests/harness/ui_fixture.h"
#include "ui/bpx.h"
#include "ui/interface.h"

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> v) { return std::vector<uint8_t>(v.begin(), v.end()); }

TEST(BpxLayout, GoldenBytes) {
  const uint8_t px[] = {7, 8, 9, 10, 11, 12};
  EXPECT_EQ(EncodeBpx(3, 2, px), Bytes({3, 0, 2, 0, 7, 8, 9, 10, 11, 12}));
  const std::vector<uint8_t> wide(300 * 1, 5);
  std::vector<uint8_t> b = EncodeBpx(300, 1, wide.data());
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 4), Bytes({0x2C, 0x01, 1, 0}));
  EXPECT_EQ(b.size(), 304u);
}

class BpxTest : public UiTest {};

TEST_F(BpxTest, LoadTable) {
  const uint8_t px[] = {1, 2, 3, 4, 5, 6};
  std::vector<uint8_t> good = EncodeBpx(3, 2, px);
  std::vector<uint8_t> longer = good;
  longer.push_back(99);
  const std::vector<uint8_t> whole = {1, 2, 3, 4, 5, 6};
  struct Case {
    const char* what;
    std::vector<uint8_t> file;  // empty: no file at all
    bool whole;                  // what the loader answers
    std::vector<uint8_t> held;   // the pixels kept (empty: none)
  };
  const Case cases[] = {
      {"good", good, true, whole},
      {"bytes after the pixels are ignored", longer, true, whole},
      {"zero width", Bytes({0, 0, 2, 0}), false, {}},
      {"zero height", Bytes({3, 0, 0, 0, 1, 2, 3}), false, {}},
      // A picture cut short keeps its size: its widgets keep theirs.
      {"pixels cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), false, {1, 2, 3, 4, 5, 0}},
      {"only the sizes", Bytes({3, 0, 2, 0}), false, {0, 0, 0, 0, 0, 0}},
      {"header cut short", Bytes({3, 0, 2}), false, {}},
      {"empty file", Bytes({}), false, {}},
      {"wider than the image", Bytes({0x41, 0x06, 1, 0}), false, {}},  // 1601 x 1
      {"higher than the image", Bytes({1, 0, 0xB1, 0x04}), false, {}},  // 1 x 1201
      {"missing", {}, false, {}},
  };
  for (const Case& c : cases) {
    BpxImage image;
    ASSERT_TRUE(LoadBpx(&image, "zast.bpx"));  // a picture already held
    std::string name = "test.bpx";
    if (std::string(c.what) == "missing")
      name = "nothere.bpx";
    else
      harness::WriteFile(name, c.file);
    EXPECT_EQ(LoadBpx(&image, name.c_str()), c.whole) << c.what;
    EXPECT_EQ(image.Loaded(), !c.held.empty()) << c.what;
    if (!c.held.empty() && image.Loaded()) {
      EXPECT_EQ(image.Width(), 3) << c.what;
      EXPECT_EQ(image.Height(), 2) << c.what;
      EXPECT_EQ(std::vector<uint8_t>(image.Pixels(), image.Pixels() + 6), c.held) << c.what;
    } else if (c.held.empty()) {
      EXPECT_EQ(image.Width(), 0) << c.what;
      EXPECT_EQ(image.Height(), 0) << c.what;
    }
  }
}

// A 4 x 3 picture with a transparent ring round two pixels.
BpxImage Ring() {
  const uint8_t px[] = {0, 0, 0, 0,  //
                        0, 5, 6, 0,  //
                        0, 0, 0, 0};
  BpxImage b;
  b.block = EncodeBpx(4, 3, px);
  return b;
}

TEST_F(BpxTest, OpaqueCopiesZeroTransparentKeepsTheImage) {
  BpxImage ring = Ring();
  FillImage(9);
  DrawBpx(&ring, 10, 20);
  DrawBpxTransparent(&ring, 30, 20);
  for (int y = 19; y <= 23; y++)
    for (int x = 9; x <= 14; x++) {
      bool inside = x >= 10 && x < 14 && y >= 20 && y < 23;
      uint8_t pic = inside ? ring.Pixels()[(y - 20) * 4 + (x - 10)] : 9;
      EXPECT_EQ(Image(x, y), pic) << x << "," << y;
      EXPECT_EQ(Image(x + 20, y), pic ? pic : 9) << x + 20 << "," << y;
    }
}

TEST_F(BpxTest, DrawingIsCutToTheScreenAndSkipsWhatCannotShow) {
  struct Case {
    const char* what;
    int w, h, x, y;
    int drawn;  // pixels written
  };
  const Case cases[] = {
      {"inside", 10, 10, 100, 100, 100},
      {"left and above", 10, 10, -4, -7, 6 * 3},
      {"right and below", 10, 10, 795, 598, 5 * 2},
      {"wholly off", 10, 10, 800, 0, 0},
      {"352 x 352 in 800 x 600", 352, 352, 0, 0, 352 * 352},
      {"the mode's whole screen", 800, 600, 0, 0, 800 * 600},
      {"wider than the mode", 801, 10, 0, 0, 0},
      {"higher than the mode", 10, 601, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> px(static_cast<size_t>(c.w) * c.h, 4);
    BpxImage pic;
    pic.block = EncodeBpx(c.w, c.h, px.data());
    FillImage(0);
    DrawBpx(&pic, c.x, c.y);
    // Nothing past the screen's edge either: count the whole image.
    int drawn = 0;
    for (int y = 0; y < ImageRows; y++)
      for (int x = 0; x < ImagePitch; x++) drawn += Image(x, y) == 4;
    EXPECT_EQ(drawn, c.drawn) << c.what;
  }
  // No picture, or an empty handle: nothing.
  FillImage(0);
  BpxImage empty;
  DrawBpx(&empty, 0, 0);
  DrawBpx(nullptr, 0, 0);
  DrawBpxTransparent(nullptr, 0, 0);
  EXPECT_EQ(Image(0, 0), 0);
}

TEST_F(BpxTest, CopyRectToScreenIsCutToTheMode) {
  struct Case {
    const char* what;
    int x, y, w, h;
    int cx0, cy0, cx1, cy1;  // the copied pixels, inclusive; cx1 < cx0 for none
  };
  const Case cases[] = {
      {"inside", 10, 20, 30, 40, 10, 20, 39, 59},
      {"partly left and above", -5, -8, 20, 20, 0, 0, 14, 11},
      {"partly right and below", 790, 595, 50, 50, 790, 595, 799, 599},
      {"wholly left", -30, 10, 30, 10, 0, 0, -1, -1},
      {"wholly below", 10, 600, 10, 10, 0, 0, -1, -1},
      {"zero size", 10, 10, 0, 5, 0, 0, -1, -1},
      {"an odd width", 3, 3, 5, 1, 3, 3, 7, 3},
  };
  PatternImage();
  for (const Case& c : cases) {
    FillSurface(0);
    CopyRectToScreen(c.x, c.y, c.w, c.h);
    const std::vector<uint8_t> screen = plat::DisplaySnapshot();
    int wrong = 0;
    for (int y = 0; y < 600; y++)
      for (int x = 0; x < 800; x++) {
        bool in = x >= c.cx0 && x <= c.cx1 && y >= c.cy0 && y <= c.cy1;
        wrong += At(screen, x, y) != (in ? Image(x, y) : 0);
      }
    EXPECT_EQ(wrong, 0) << c.what;
  }
  // The copy locks the surface itself: when the lock fails nothing is written.
  FillSurface(0);
  plat::headless::FailLocks(1);
  CopyRectToScreen(0, 0, 800, 600);
  const std::vector<uint8_t> screen = plat::DisplaySnapshot();
  EXPECT_EQ(std::count(screen.begin(), screen.end(), 0), 800 * 600);
}

// The size a file's name announces, as "w164x28d.bpx"; false for the rest.
bool NamedSize(const std::string& name, int& w, int& h) {
  return std::sscanf(name.c_str() + 1, "%dx%d", &w, &h) == 2;
}

TEST_F(BpxTest, TheInterfaceLoadsEveryPictureAtItsSizeAndTheComputerName) {
  plat::headless::SetHostName("a-host-name-of-thirty-letters");
  LoadInterface();
  EXPECT_TRUE(plat::MessageBoxLog().empty());
  EXPECT_STREQ(PlayerName, "a-host-name-of-thirt");
  for (const InterfacePicture& p : InterfacePictures) {
    EXPECT_TRUE(p.image->Loaded()) << p.file;
    int w = 0, h = 0;
    if (NamedSize(p.file, w, h)) {
      EXPECT_EQ(p.image->Width(), w) << p.file;
      EXPECT_EQ(p.image->Height(), h) << p.file;
    }
  }
  EXPECT_EQ(InterfacePictures[0].image, &MenuBackPicture);
  EXPECT_EQ(PanelPicW, PicPanel1.Width());
  EXPECT_EQ(PanelPicH, PicPanel1.Height());
  // The menu background fits the smallest mode; the list line and the
  // scroll bar's parts fit together as the dialogs place them.
  EXPECT_LE(MenuBackPicture.Width(), 800);
  EXPECT_LE(MenuBackPicture.Height(), 600);
  EXPECT_EQ(PicSbUpE.Width(), PicSbVbare.Width());
  EXPECT_EQ(PicSbLfE.Height(), PicSbHbare.Height());
  const std::pair<GlyphFont*, RlcSet*> fonts[] = {
      {&PassiveFont, FontSetPassive}, {&ActiveFont, FontSetActive}, {&DisabledFont, FontSetDisabled}};
  for (const auto& [font, set] : fonts) {
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(font->set, set);
    EXPECT_EQ(font->first, 0);
    EXPECT_EQ(font->last, 255);
  }
}

TEST_F(BpxTest, MissingPicturesAreReportedOnceAndStayEmpty) {
  plat::RemoveFile("panel1.bpx");
  plat::RemoveFile("sb_btn.bpx");
  harness::WriteFile("chk2_on.bpx", Bytes({24, 0, 24, 0, 1, 2}));  // cut short
  LoadInterface();
  ASSERT_EQ(plat::MessageBoxLog().size(), 1u);
  EXPECT_EQ(plat::MessageBoxLog()[0].caption, "Loading failed...");
  EXPECT_EQ(plat::MessageBoxLog()[0].text, "Can't load interface pictures: panel1.bpx, sb_btn.bpx, chk2_on.bpx.");
  EXPECT_FALSE(PicPanel1.Loaded());
  EXPECT_FALSE(PicSbBtn.Loaded());
  // The one cut short keeps its size, its tail blank.
  ASSERT_TRUE(PicChk2On.Loaded());
  EXPECT_EQ(PicChk2On.Width(), 24);
  EXPECT_EQ(PicChk2On.Height(), 24);
  EXPECT_EQ(PicChk2On.Pixels()[1], 2);
  EXPECT_EQ(PicChk2On.Pixels()[2], 0);
  EXPECT_EQ(PicChk2On.Pixels()[24 * 24 - 1], 0);
  EXPECT_TRUE(PicChk2Off.Loaded());
  EXPECT_EQ(PanelPicW, 0);
  EXPECT_EQ(PanelPicH, 0);
  // An absent picture draws nothing.
  FillImage(0);
  DrawBpx(&PicPanel1, 0, 0);
  EXPECT_EQ(Image(10, 10), 0);
}

// The whole program on a kit whose framed-button picture is cut short: the
// start-up box names it, and "ВЫХОД", sized by that picture, still takes
// its click and ends the program (a close waits behind it, unread).
class BpxProgramTest : public harness::GameTest {};

TEST_F(BpxProgramTest, AButtonPictureCutShortKeepsItsButtonsClickable) {
  std::vector<uint8_t> pic = harness::ReadFile(dir->File("r164x28e.bpx"));
  ASSERT_EQ(pic.size(), 4u + 164 * 28);
  pic.resize(4 + 164 * 5);
  harness::WriteFile(dir->File("r164x28e.bpx"), pic);
  menu_clicks::Click(menu_clicks::MainMenuItem(255));
  for (int i = 0; i < 5; i++) menu_clicks::Idle();
  plat::headless::ScriptStep({plat::Msg{plat::WM_CLOSE, 0, 0}});
  ASSERT_EQ(WinMain(nullptr, nullptr, "", 1), 1);
  EXPECT_GE(plat::headless::StepsLeft(), 4u) << "the exit button took no click";
  ASSERT_FALSE(plat::MessageBoxLog().empty());
  EXPECT_EQ(plat::MessageBoxLog()[0].text, "Can't load interface picture r164x28e.bpx.");
  EXPECT_EQ(PicR164x28e.Width(), 164);
  EXPECT_EQ(PicR164x28e.Height(), 28);
}

}  // namespace
