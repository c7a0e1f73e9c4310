// A dialog drawn with the interface pictures through the widget toolkit in
// the real window: the flushed rectangles reach the window through the
// menu palette. The picture is kept in <build>/test-artifacts/dialog.png;
// GAME_SCENE_HOLD_MS keeps the window up that long for a screenshot.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/font.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "platform/platform.h"
#include "platform/sdl_backend.h"
#include "tests/harness/harness.h"
#include "ui/bpx.h"
#include "ui/interface.h"
#include "ui/widgets.h"

namespace {

// A widget that shows one picture, and one that writes a title.
struct PicWidget : Widget {
  const BpxImage* pic = nullptr;
  bool transparent = false;
};
bool DrawPic(Widget* w) {
  auto* p = static_cast<PicWidget*>(w);
  (p->transparent ? DrawBpxTransparent : DrawBpx)(p->pic, p->WidgetX, p->WidgetY);
  return true;
}
struct TitleWidget : Widget {
  const char* text = "";
};
bool DrawTitle(Widget* w) {
  DrawFontText(w->WidgetX, w->WidgetY, static_cast<TitleWidget*>(w)->text, &PassiveFont);
  return true;
}

PicWidget* Pic(WidgetSet* set, Widget* parent, int x, int y, const BpxImage& pic, bool transparent = false) {
  auto* w = AddWidget<PicWidget>(set);
  w->pic = &pic;
  w->transparent = transparent;
  w->WidgetX = set->x0 + x;
  w->WidgetY = set->y0 + y;
  w->EndX = w->WidgetX + pic.Width() - 1;
  w->EndY = w->WidgetY + pic.Height() - 1;
  w->parent = parent;
  w->Draw = DrawPic;
  w->Set(WidgetDirty);
  return w;
}

TEST(SdlDialog, PicturesOfADialogReachTheWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  harness::TempDir dir(true);
  ASSERT_TRUE(plat::Init(plat::Backend::Sdl));
  ASSERT_TRUE(plat::RegisterWindowClass("Kernel", GameWndProc));
  ASSERT_TRUE(plat::CreateMainWindow("Kernel", "Game", 0, 0, 800, 600));
  SetDefaultSettings();
  ModeWidth = 800;
  ModeHeight = 600;
  ASSERT_TRUE(InitDirectDraw());
  LoadPalette("015w.pal");
  LoadInterface();
  EXPECT_TRUE(plat::MessageBoxLog().empty());

  DrawBpx(&MenuBackPicture, 0, 0);
  CopyRectToScreen(0, 0, 800, 600);

  WidgetSet set(224, 124);
  PicWidget* back = Pic(&set, nullptr, 0, 0, PicY352x352);
  auto* title = AddWidget<TitleWidget>(&set);
  title->text = "Widgets";
  title->WidgetX = set.x0 + 120;
  title->WidgetY = set.y0 + 18;
  title->EndX = title->WidgetX + 120;
  title->EndY = title->WidgetY + 24;
  title->parent = back;
  title->Draw = DrawTitle;
  for (int i = 0; i < 6; i++) Pic(&set, back, 24, 56 + i * 27, PicR224x28e);
  Pic(&set, back, 24 + 223, 57, PicSbUpE, true);
  Pic(&set, back, 24 + 223, 57 + 18 + 2, PicSbVbare);
  Pic(&set, back, 24 + 223 + 1, 57 + 18 + 40, PicSbBtn, true);
  Pic(&set, back, 24 + 223, 57 + 18 + 126, PicSbDnE, true);
  Pic(&set, back, 24, 230, PicSbLfE, true);
  Pic(&set, back, 24 + 18 + 2, 230, PicSbHbare);
  Pic(&set, back, 24 + 18 + 100, 231, PicSbBtn, true);
  Pic(&set, back, 24 + 18 + 176, 230, PicSbRiD, true);
  Pic(&set, back, 270, 228, PicChk1On, true);
  Pic(&set, back, 300, 228, PicChk2On, true);
  Pic(&set, back, 270, 256, PicChk1Off, true);
  Pic(&set, back, 300, 256, PicChk2Off, true);
  PicWidget* ok = Pic(&set, back, 8, 290, PicR164x28e);
  Pic(&set, back, 180, 290, PicR164x28p);
  Pic(&set, back, 94, 320, PicW164x28d);

  MenuChoice = ChoiceNone;
  ProcessWidgets(&set);
  FlushWidgets(&set);
  PumpMessages();  // the pump shows what changed

  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(plat::sdl::ReadWindowPixels(px, w, h));
  ASSERT_EQ(w, 800);
  ASSERT_EQ(h, 600);
  // The OK button's middle shows its picture's colour through the palette.
  const int bx = ok->WidgetX + 80, by = ok->WidgetY + 14;
  const uint8_t index = PicR164x28e.Pixels()[14 * PicR164x28e.Width() + 80];
  const uint32_t rgb = static_cast<uint32_t>(PalEntries[index][0]) << 16 | PalEntries[index][1] << 8 | PalEntries[index][2];
  EXPECT_EQ(px[static_cast<size_t>(by) * 800 + bx], rgb);
  // Outside the dialog the menu background stays.
  const uint8_t bg = MenuBackPicture.Pixels()[300 * MenuBackPicture.Width() + 100];
  EXPECT_EQ(px[300 * 800 + 100],
            static_cast<uint32_t>(PalEntries[bg][0]) << 16 | PalEntries[bg][1] << 8 | PalEntries[bg][2]);

  const std::filesystem::path out = std::filesystem::path(GAME_FAIL_PNG_DIR).parent_path() / "test-artifacts";
  std::filesystem::create_directories(out);
  EXPECT_TRUE(harness::WriteScreenPng((out / "dialog.png").string()));
  if (const char* hold = std::getenv("GAME_SCENE_HOLD_MS")) {
    uint32_t end = SDL_GetTicks() + static_cast<uint32_t>(std::atoi(hold));
    plat::Msg m;
    while (SDL_GetTicks() < end) {
      while (plat::PeekMsg(m, true)) plat::DispatchMsg(m);
      SDL_Delay(10);
    }
  }
  DestroyWidgets(&set);
  plat::Shutdown();
}

}  // namespace
