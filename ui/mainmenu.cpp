// The main menu and the single-player set-up, which start the games.
#include "ui/mainmenu.h"

#include <algorithm>
#include <string>

#include "commands/session.h"
#include "engine/font.h"
#include "engine/game_start.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/this_machine.h"
#include "engine/video.h"
#include "map/layers.h"
#include "platform/platform.h"
#include "ui/interface.h"
#include "ui/loops.h"
#include "ui/netdialogs.h"
#include "ui/savedialogs.h"
#include "ui/widget_kinds.h"
#include "ui/widgets.h"

namespace {

// The nation choice is kept only in the button's text: SinglePlayerMenu reads it back through
// IsOrcsLabel when the game starts.
const char kOrcs[] = "ОРКИ";
const char kPeople[] = "ЛЮДИ";

// Only the first byte is compared, so the two labels must differ in it. An empty text counts as
// not orcs.
bool IsOrcsLabel(const std::string& text) { return !text.empty() && text[0] == kOrcs[0]; }

// The menus' starts put the view on this machine's start cell.
const StartView MenuStartView{nullptr, CentreView};

}  // namespace

FramedButton* AddMenuButton(WidgetSet* set, Widget* parent, int x, int y, const char* text, int result) {
  FramedButton* b = AddFramedButton(set, parent, x, y, text, &Font16g, &Font16y, &Font16y, &PicR164x28p, &PicR164x28e,
                                    &PicW164x28d);
  // A negative result leaves the button without a value and a click handler, so the caller can
  // attach its own, as the race buttons do with ToggleNationLabel.
  if (b && result >= 0) {
    b->value = result;
    b->OnUserClick = ChooseItem;
  }
  return b;
}
Label* AddMenuLabel(WidgetSet* set, Widget* parent, int x, int y, const char* text, int result) {
  Label* l = AddLabel(set, parent, x, y, text, &ActiveFont, &PassiveFont, &DisabledFont, AlignCentre);
  if (l && result >= 0) {
    l->value = result;
    l->OnUserClick = ChooseItem;
  }
  return l;
}

// The cast is unchecked, so this handler may be attached only to a FramedButton. Changing Text
// alone draws nothing; the dirty flag asks for the redraw.
bool ToggleNationLabel(Widget* w) {
  auto* b = static_cast<FramedButton*>(w);
  b->Text = IsOrcsLabel(b->Text) ? kPeople : kOrcs;
  b->Set(WidgetDirty);
  return true;
}

void ListMapFiles(ItemList* list) {
  for (const std::string& name : plat::ListFiles("*.kv")) ItemListAdd(list, name.c_str(), 0);
}
void ListMapFiles2(ItemList* list) { ListMapFiles(list); }

// Puts the start cell in the middle of the view, then pulls the view back inside the map. With a
// view 20 cells wide on a map of 64, start 50 gives mapx 40; start 60 gives 50, and since 50 + 20
// reaches 64 it becomes 64 - 20 - 1 = 43. The lower limit has to come last: on a map of 16 the
// same step gives -5, which ends as 1.
void CentreView(int sx, int sy) {
  mapx = std::max(sx - (smaplx >> 1), 1);
  mapy = std::max(sy - (smaply >> 1), 1);
  if (mapx + smaplx >= msx) mapx = msx - smaplx - 1;
  if (mapy + smaply >= msy) mapy = msy - smaply - 1;
  // A map narrower than the view shows from its first cell.
  mapx = std::max(mapx, 1);
  mapy = std::max(mapy, 1);
}

// Each choice but the video player leaves the loop, and RunMenus acts on the returned MenuChoice:
// it enters a game or editor loop, quits, or calls this again.
int MainMenu() {
  for (;;) {
    SetClipWindow(0, 0, ModeWidth, ScreenHeight, ImagePitch);
    NPlayers = 1;
    MenuChoice = ChoiceNone;
    FillRect(0, 0, ModeWidth, ScreenHeight, 0);
    LoadPalette("015w.pal");
    DrawBpx(&MenuBackPicture, (ModeWidth - MenuBackPicture.Width()) >> 1,
            (ScreenHeight - MenuBackPicture.Height()) >> 1);
    ScreenModeMenu = 1;
    CopyToScreen();

    WidgetSet set((ModeWidth - PanelPicW) >> 1, ScreenHeight - PanelPicH - 80);
    AddPictureButton(&set, nullptr, 0, 0, &PicPanel1, &PicPanel1, &PicPanel1);
    AddMenuButton(&set, nullptr, 60, 220, "ВЫХОД", ChoiceExit);
    const int cx = PanelPicW >> 1;
    AddMenuLabel(&set, nullptr, cx, 30, "Одиночная игра", ChoiceSingle);
    AddMenuLabel(&set, nullptr, cx, 65, "Игра по сети", ChoiceNetwork);
    AddMenuLabel(&set, nullptr, cx, 100, "Загрузить игру", ChoiceLoad);
    AddMenuLabel(&set, nullptr, cx, 135, "Редактор карты", ChoiceEditor);
    AddMenuLabel(&set, nullptr, cx, 170, "Видео", ChoiceVideo);
    RunDialog(&set);

    // The tests below read MenuChoice afresh, and the set-up replaces it: ChoiceSingle comes back
    // only when a game was started, so backing out does not look like a start to RunMenus.
    if (MenuChoice == ChoiceSingle) SinglePlayerMenu();
    if (MenuChoice == ChoiceEditor) {
      NewEditorMap(0, MenuStartView);
      // RunMenus enters a loop only on this value and picks the editor's by EditorMode.
      MenuChoice = ChoiceSingle;
    }
    if (MenuChoice == ChoiceLoad) LoadGameMainMenu();
    if (MenuChoice == ChoiceVideo) {
      RunVideoPlayer();
      continue;  // a fresh menu
    }
    if (MenuChoice == ChoiceNetwork) NetworkMenu();
    return MenuChoice;
  }
}

void SinglePlayerMenu() {
  WidgetSet set(((ModeWidth - 352) >> 1) - 130, ((ScreenHeight - 352) >> 1) + 64);
  PictureButton* mapBox = AddPictureButton(&set, nullptr, 372, 0, &PicY288x256, &PicY288x256, &PicY288x256);
  AddMenuLabel(&set, mapBox, 518, 20, "Выберите карту", -1);
  ItemList* list = AddScrolledList(&set, mapBox, 397, 60);
  list->Scroll->Pos = 0;
  PictureButton* players = AddPictureButton(&set, nullptr, 0, 0, &PicY352x352, &PicY352x352, &PicY352x352);
  AddLabel(&set, mapBox, 70, 20, "Вы:", &ActiveFont, &ActiveFont, &ActiveFont, AlignCentre);
  AddLabel(&set, mapBox, 165, 58, "ПРОТИВНИКИ:", &PassiveFont, &PassiveFont, &PassiveFont, AlignCentre);
  // ticked[0] stays null: slot 0 is the player's own and has no tick box.
  FramedButton* races[8] = {};
  TickBox* ticked[8] = {};
  races[0] = AddMenuButton(&set, players, 110, 22, kOrcs, -1);
  races[0]->OnUserClick = ToggleNationLabel;
  for (int n = 1; n < 8; n++) {
    // Slots 1 to 7 get rows 30 pixels apart, from y 90 to y 270, which keeps them above the
    // buttons at 310.
    const int y = 90 + 30 * (n - 1);
    ticked[n] = AddTickBox(&set, players, 70, y, "", 0, 1, &PicChk1On, &PicChk1Off, &Font16w, &Font16g);
    races[n] = AddMenuButton(&set, players, 110, y, kOrcs, -1);
    races[n]->OnUserClick = ToggleNationLabel;
  }
  FramedButton* ok = AddMenuButton(&set, players, 10, 310, "OK", ChoiceOk);
  AddMenuButton(&set, players, 180, 310, "ОТМЕНА", ChoiceCancel);
  ListMapFiles(list);

  // OK only while a map is chosen: an empty list selects a line that is
  // not there.
  auto chosen = [list] { return ItemListGet(list, list->SelIndex); };
  // The hook matches OK to the list's current selection, then marks the whole set dirty so that
  // the change shows.
  RunDialog(&set, [&] {
    if (chosen())
      ok->Set(WidgetEnabled);
    else
      ok->Clear(WidgetEnabled);
    MarkWidgetsDirty(&set);
  });
  if (MenuChoice != ChoiceOk) return;
  // Looked up again after the dialog: without a chosen map there is no file to start, and the
  // set-up ends as a cancel.
  const ListItem* map = chosen();
  if (!map) {
    MenuChoice = ChoiceCancel;
    return;
  }
  StartNation nations[8];
  // The test for slot 0 must come first, because it keeps the null ticked[0] from being read.
  for (int n = 0; n < 8; n++) nations[n] = {IsOrcsLabel(races[n]->Text), n == 0 || ticked[n]->State};
  StartSingleGame(map->Text.c_str(), nations, MenuStartView);
  MenuChoice = ChoiceSingle;
}

void BeginNetGame(int ownSlot) {
  StartNetGame(ownSlot, MenuStartView);
  MenuChoice = ChoiceSingle;
}
