// The options dialogs.
#include "ui/options.h"

#include <algorithm>
#include <cstdlib>

#include "engine/font.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "map/mapview.h"
#include "platform/platform.h"
#include "ui/interface.h"
#include "ui/loops.h"
#include "ui/mainmenu.h"
#include "ui/widget_kinds.h"
#include "ui/widgets.h"

int PrevModeWidth = 0, PrevModeHeight = 0;

namespace {

// Width, then height. kModeNames must keep the same order, since VideoModeMenu uses one index for
// both.
constexpr int kModes[4][2] = {{800, 600}, {1024, 768}, {1152, 864}, {1280, 1024}};
constexpr const char* kModeNames[4] = {"800x600", "1024x768", "1152x864", "1280x1024"};

// Every options dialog stands on the panel with "ВЫХОД" at its foot.
void AddPanel(WidgetSet* set) {
  AddPictureButton(set, nullptr, 0, 0, &PicPanel1, &PicPanel1, &PicPanel1);
  AddMenuButton(set, nullptr, 60, 220, "ВЫХОД", ChoiceExit);
}

Slider* AddValueSlider(WidgetSet* set, int x, int y, int max, int pos) {
  return AddHorzSlider(set, nullptr, x, y, max, pos, &PicSbLfD, &PicSbLfE, &PicSbLfP, &PicSbRiD, &PicSbRiE, &PicSbRiP,
                       &PicSbHbare, &PicSbHbar, &PicSbBtn);
}

// Keeps the slider position 100 - GameDelay within its range: a delay of 130 becomes 100, which
// puts the slider at 0.
void ClampDelay() { GameDelay = std::clamp(GameDelay, 0, 100); }

// The display and the game screen in the present ModeWidth x ModeHeight.
void SwitchDisplay() {
  // The old display is closed before the new one is set up, and the layout, the view and the
  // redraw follow once the new mode stands.
  CloseDirectDraw();
  ReinitDisplay();
  LayoutGameScreen();
  // The view's size changed with the mode; its origin must still show the map.
  ClampView();
  RedrawAll();
}

}  // namespace

void OptionsMenu(int x0, int y0) {
  {
    WidgetSet set(x0, y0);
    AddPanel(&set);
    const int cx = PanelPicW >> 1;
    AddMenuLabel(&set, nullptr, cx, 30, "Графика", ChoiceGraphics);
    AddMenuLabel(&set, nullptr, cx, 70, "Звук", ChoiceSound);
    // The speed label answers with ChoiceEditor, the value tested below to open SpeedMenu.
    AddMenuLabel(&set, nullptr, cx, 110, "Скорость", ChoiceEditor);
    RunDialog(&set);
  }
  // The dialog does not come back after a sub-dialog.
  if (MenuChoice == ChoiceGraphics) VideoModeMenu(x0, y0);
  // These tests read MenuChoice again after a sub-dialog may have changed it. A choice added to a
  // sub-dialog must therefore not be one of the values tested here.
  if (MenuChoice == ChoiceEditor) SpeedMenu(x0, y0);
  if (MenuChoice == ChoiceSound) VolumeMenu(x0, y0);
}

bool VideoModeMenu(int x0, int y0) {
  // A width outside kModes leaves current at -1, so that OK is never taken for "no change". chosen
  // starts at the first mode, which stands when no later box is ticked.
  int current = -1, chosen = 0;
  {
    WidgetSet set(x0, y0);
    AddPanel(&set);
    AddMenuButton(&set, nullptr, 60, 190, "УСТАНОВИТЬ", ChoiceOk);
    AddMenuLabel(&set, nullptr, PanelPicW >> 1, 30, "Режим", -1);
    TickBox* boxes[4] = {};
    for (int i = 0; i < 4; i++) {
      if (kModes[i][0] == ModeWidth) current = i;
      boxes[i] = AddTickBox(&set, nullptr, 70, 70 + 30 * i, kModeNames[i], 1, kModes[i][0] == ModeWidth, &PicChk2On,
                            &PicChk2Off, &Font16w, &Font16g);
    }
    RunDialog(&set, [&] { MarkWidgetsDirty(&set); });
    // Box 0 is the default and needs no look; if several boxes were ticked, the last would win.
    // With the third ticked, chosen is 2 and the mode 1152x864.
    for (int i = 1; i < 4; i++)
      if (boxes[i] && boxes[i]->State) chosen = i;
  }
  if (MenuChoice != ChoiceOk || chosen == current) return false;
  // Saved before SetVideoMode overwrites the mode, as its way back reads these two.
  PrevModeWidth = ModeWidth;
  PrevModeHeight = ModeHeight;
  if (!SetVideoMode(kModes[chosen][0], kModes[chosen][1])) return false;
  // Set after the confirmation, because ConfirmMode clears DialogDone when it opens.
  DialogDone = 1;
  return true;
}

bool SetVideoMode(int width, int height) {
  // SwitchDisplay takes no arguments and works from these globals, so they are set first, here and
  // on the way back.
  ModeWidth = width;
  ModeHeight = height;
  SwitchDisplay();
  if (ConfirmMode()) return true;
  ModeWidth = PrevModeWidth;
  ModeHeight = PrevModeHeight;
  SwitchDisplay();
  return false;
}

bool ConfirmMode() {
  DialogDone = 0;
  WidgetSet set(DialogLeft(288), DialogTop(288));
  AddPictureButton(&set, nullptr, 0, 0, &PicY288x256, &PicY288x256, &PicY288x256);
  AddMenuLabel(&set, nullptr, 144, 30, "Нормально ?", -1);
  AddMenuLabel(&set, nullptr, 84, 180, "Да", ChoiceOk);
  AddMenuLabel(&set, nullptr, 204, 180, "Нет", ChoiceCancel);
  // A mode that shows nothing usable leaves by itself: silence counts as no.
  const uint32_t start = plat::TickCount();
  // VideoModeMenu arrives with ChoiceOk still in MenuChoice; without this reset the new mode would
  // confirm itself at once.
  MenuChoice = ChoiceNone;
  // The unsigned difference stays right when a 32-bit tick count wraps: from 0xFFFFFF00 to 0x100
  // is 512 ms.
  while (MenuChoice == ChoiceNone && plat::TickCount() - start < kConfirmModeMs) {
    PumpMessages();
    ProcessWidgets(&set);
    FlushWidgets(&set);
  }
  // A timeout leaves ChoiceNone, which gives false just as "Нет" does.
  return MenuChoice == ChoiceOk;
}

void SpeedMenu(int x0, int y0) {
  WidgetSet set(x0, y0);
  AddPanel(&set);
  ClampDelay();
  // The right end is the fastest.
  Slider* speed = AddValueSlider(&set, 40, 100, 100, 100 - GameDelay);
  AddMenuLabel(&set, nullptr, PanelPicW >> 1, 20, "Скорость игры", -1);
  AddMenuLabel(&set, nullptr, 50, 125, "Мин.", -1);
  AddMenuLabel(&set, nullptr, 235, 125, "Макс.", -1);
  RunDialog(&set, [&] { MarkWidgetsDirty(&set); });
  // Taken over once, when the dialog closes: position 70 gives a delay of 30. Without a slider the
  // delay stays as it was.
  if (speed) GameDelay = 100 - speed->Pos;
}

void VolumeMenu(int x0, int y0) {
  WidgetSet set(x0, y0);
  AddPanel(&set);
  ClampDelay();
  // The sliders run from 0 to 1000 and stand for -1000 to 0, so the volumes are brought into that
  // range before they are turned into positions.
  WarVolume = std::clamp(WarVolume, -1000, 0);
  WorkVolume = std::clamp(WorkVolume, -1000, 0);
  OrderVolume = std::clamp(OrderVolume, -1000, 0);
  ExtraVolume = std::max(ExtraVolume, -1000);

  const int cx = PanelPicW >> 1;
  AddMenuLabel(&set, nullptr, cx, 20, "Громкость", -1);
  struct Group {
    const char* name;
    int y;
    int* volume;
    int sound;  // the sample that lets the player hear the new volume
    Slider* slider;
  } groups[3] = {{"Звуки войны", 60, &WarVolume, 2, nullptr},
                 {"Работа", 110, &WorkVolume, 0, nullptr},
                 {"Ответ на приказ", 160, &OrderVolume, 9, nullptr}};
  for (Group& g : groups) {
    AddLabel(&set, nullptr, cx, g.y, g.name, &Font16w, &Font16w, &Font16w, AlignCentre);
    // A volume of -300 puts the slider at 700; the loop below subtracts the 1000 again.
    g.slider = AddValueSlider(&set, 40, g.y + 20, 1000, *g.volume + 1000);
  }
  MenuChoice = ChoiceNone;
  // Unlike the speed, a volume takes effect while the dialog is open, and leaving does not restore
  // the old one.
  while (MenuChoice == ChoiceNone) {
    PumpMessages();
    MarkWidgetsDirty(&set);
    ProcessWidgets(&set);
    FlushWidgets(&set);
    for (Group& g : groups) {
      if (!g.slider) continue;
      const int volume = g.slider->Pos - 1000;
      // The sample plays only when the slider has moved, not on every pass.
      if (volume == *g.volume) continue;
      // The pan is only for the ear: it need not come from the game's table.
      PlaySoundId(g.sound, (std::rand() & 1) ? 512 : -512, volume);
      *g.volume = volume;
    }
  }
}
