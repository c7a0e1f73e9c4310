// Dialogs drawn with every widget kind in the real window: the flushed
// rectangles reach the window through the menu palette. The pictures are
// kept in <build>/test-artifacts/ (dialog.png, help.png); GAME_SCENE_HOLD_MS
// keeps the window up that long for a screenshot.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/font.h"
#include "engine/rlc.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "platform/platform.h"
#include "platform/sdl_backend.h"
#include "tests/harness/harness.h"
#include "ui/bpx.h"
#include "ui/interface.h"
#include "ui/textpage.h"
#include "ui/widget_kinds.h"
#include "ui/widgets.h"

namespace {

// The small fonts the shell makes at start-up.
void LoadSmallFonts(std::vector<RlcSet*>& sets) {
  // Each file is tied to the global font it fills, so the widgets below can name Font16w, Font16g
  // and Font16y directly.
  const std::pair<const char*, GlyphFont*> fonts[] = {
      {"16x16w.rlc", &Font16w}, {"16x16g.rlc", &Font16g}, {"16x16y.rlc", &Font16y}};
  for (const auto& [file, font] : fonts) {
    RlcSet* set = nullptr;
    // A failure here returns only from this helper. SetUp carries on, but the fatal failure still
    // keeps the test body from running.
    ASSERT_TRUE(LoadRlc(file, set));
    InitGlyphFont(font, set, 0);
    sets.push_back(set);
  }
}

// Packs a palette entry as 0xRRGGBB, the layout ReadWindowPixels returns, so the two compare
// directly: an entry of 255, 128, 0 gives 0xFF8000.
uint32_t Rgb(uint8_t index) {
  return static_cast<uint32_t>(PalEntries[index][0]) << 16 | PalEntries[index][1] << 8 | PalEntries[index][2];
}

// Gives each test a real 800 x 600 window with the palette, pictures and fonts loaded and the menu
// background already on the screen.
class SdlDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp at once and the test body does not run, but TearDown still does.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    dir = std::make_unique<harness::TempDir>(true);
    ASSERT_TRUE(plat::Init(plat::Backend::Sdl));
    ASSERT_TRUE(plat::RegisterWindowClass("Kernel", GameWndProc));
    ASSERT_TRUE(plat::CreateMainWindow("Kernel", "Game", 0, 0, 800, 600));
    SetDefaultSettings();
    // Set after the defaults, so the mode is 800 x 600 whatever they hold. The tests' pixel
    // indices count on rows of 800.
    ModeWidth = 800;
    ModeHeight = 600;
    ASSERT_TRUE(InitDirectDraw());
    LoadPalette("015w.pal");
    LoadInterface();
    // Holds plain pointers only: the sets outlive this vector, because the fonts go on using them.
    std::vector<RlcSet*> sets;
    LoadSmallFonts(sets);
    // LoadInterface reports missing or short pictures in a message box, so an empty log means they
    // all loaded whole.
    EXPECT_TRUE(plat::MessageBoxLog().empty());
    // The widgets flush only their own rectangles later, so the background has to be on the screen
    // beforehand for the pixels around the dialog.
    DrawBpx(&MenuBackPicture, 0, 0);
    CopyRectToScreen(0, 0, 800, 600);
  }
  void TearDown() override {
    plat::Shutdown();
    // May still be null after a skip, which reset accepts.
    dir.reset();
  }
  // One pass and the flush; the pump shows what changed. Kept as a PNG of
  // the window's pixels under test-artifacts.
  std::vector<uint32_t> Show(WidgetSet* set, const char* png) {
    ProcessWidgets(set);
    FlushWidgets(set);
    PumpMessages();
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    // Fatal assertions need a function returning void, so these only record the failure. Callers
    // must check the size before indexing the result.
    EXPECT_TRUE(plat::sdl::ReadWindowPixels(px, w, h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // A sibling of the failure directory: build/fail would give build/test-artifacts.
    const std::filesystem::path out = std::filesystem::path(GAME_FAIL_PNG_DIR).parent_path() / "test-artifacts";
    std::filesystem::create_directories(out);
    EXPECT_TRUE(harness::WriteScreenPng((out / png).string()));
    if (const char* hold = std::getenv("GAME_SCENE_HOLD_MS")) {
      // Text that is not a number reads as 0, and the loop then ends at once.
      uint32_t end = SDL_GetTicks() + static_cast<uint32_t>(std::atoi(hold));
      plat::Msg m;
      while (SDL_GetTicks() < end) {
        while (plat::PeekMsg(m, true)) plat::DispatchMsg(m);
        SDL_Delay(10);
      }
    }
    return px;
  }
  std::unique_ptr<harness::TempDir> dir;
};

TEST_F(SdlDialog, ADialogOfEveryKindReachesTheWindow) {
  // Centres the 352 x 352 background: (800 - 352) / 2 = 224 and (600 - 352) / 2 = 124.
  WidgetSet set(224, 124);
  PictureButton* back = AddPictureButton(&set, nullptr, 0, 0, &PicY352x352, &PicY352x352, &PicY352x352);
  AddLabel(&set, back, 176, 16, "Игра по сети", &ActiveFont, &PassiveFont, &DisabledFont, AlignCentre);
  ItemList* list = AddScrolledList(&set, back, 24, 52);
  for (const char* name : {"plains96.kv", "coast128.kv", "wide254.kv", "save1.sav", "save2.sav", "save3.sav",
                           "saveAUTO.sav", "map13h.mpf"})
    ItemListAdd(list, name, 0);
  ItemListSetSelected(list, 1);
  AddLabel(&set, back, 24, 226, "имя:", &Font16w, &Font16w, nullptr, AlignLeft);
  // Replaces the computer's name that LoadInterface put here, so the picture does not depend on
  // the machine.
  std::strcpy(PlayerName, "PLAYER 1");
  EditLine* name = AddEditLine(&set, back, 70, 220, PlayerName, 20, &PicR224x28e, &Font16w, &Font16g);
  name->Set(WidgetFocused);
  AddTickBox(&set, back, 24, 254, " Орки", 1, 1, &PicChk2On, &PicChk2Off, &ActiveFont, &PassiveFont);
  AddTickBox(&set, back, 180, 254, " Люди", 1, 0, &PicChk2On, &PicChk2Off, &ActiveFont, &PassiveFont);
  FramedButton* ok = AddFramedButton(&set, back, 8, 314, "Создать игру", &Font16g, &Font16y, &Font16w, &PicR164x28p,
                                     &PicR164x28e, &PicW164x28d);
  FramedButton* cancel = AddFramedButton(&set, back, 180, 314, "ОТМЕНА", &Font16g, &Font16y, &Font16w, &PicR164x28p,
                                         &PicR164x28e, &PicW164x28d);
  cancel->Clear(WidgetEnabled);
  mx = my = 0;
  ProcessWidgets(&set);  // the list's first pass sizes its slider

  const std::vector<uint32_t> px = Show(&set, "dialog.png");
  ASSERT_EQ(px.size(), 800u * 600u);
  // A corner of the OK button shows its picture through the palette, the
  // disabled button its grey look; outside the dialog the menu background.
  EXPECT_EQ(px[static_cast<size_t>(ok->WidgetY + 3) * 800 + ok->WidgetX + 3], Rgb(PicR164x28e.Pixels()[3 * 164 + 3]));
  // The point three pixels in from the button's top left corner is index 3 * 164 + 3 = 495 in its
  // picture.
  EXPECT_EQ(px[static_cast<size_t>(cancel->WidgetY + 3) * 800 + cancel->WidgetX + 3],
            Rgb(PicW164x28d.Pixels()[3 * 164 + 3]));
  // Column 100 lies left of the dialog, which starts at 224. The background was drawn at 0, 0, so
  // window and picture share coordinates.
  EXPECT_EQ(px[300 * 800 + 100], Rgb(MenuBackPicture.Pixels()[300 * MenuBackPicture.Width() + 100]));
  EXPECT_EQ(GetSliderMax(list->Scroll), 2);
  DestroyWidgets(&set);
}

TEST_F(SdlDialog, TheHelpPageReachesTheWindow) {
  WidgetSet set(224, 124);
  PictureButton* back = AddPictureButton(&set, nullptr, 0, 0, &PicY352x352, &PicY352x352, &PicY352x352);
  TextPage* page = AddTextPage(&set, back, 20, 20, 320, 320, "help.txt", &Font16w);
  AddFramedButton(&set, back, 176, 320, "Отмена", &Font16g, &Font16y, &Font16w, &PicR164x28p, &PicR164x28e,
                  &PicW164x28d);
  // The lines are counted before any widget pass, so a page without text stops here rather than as
  // a puzzling pixel count.
  ASSERT_GT(page->LineCount, 0);
  const std::vector<uint32_t> px = Show(&set, "help.png");
  // White text in the page's first rows.
  int white = 0;
  // Covers one line's height, with EndX itself included. Only exact white counts, each match
  // adding 1.
  for (int y = page->WidgetY; y < page->WidgetY + page->LineH; y++)
    for (int x = page->WidgetX; x <= page->EndX; x++) white += px[static_cast<size_t>(y) * 800 + x] == 0xFFFFFFu;
  EXPECT_GT(white, 20);
  DestroyWidgets(&set);
}

}  // namespace
