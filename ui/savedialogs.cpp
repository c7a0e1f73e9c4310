// The save and load dialogs.
#include "ui/savedialogs.h"

#include "commands/cmdbuf.h"
#include "engine/font.h"
#include "engine/settings.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "platform/platform.h"
#include "saves/loadsave.h"
#include "ui/interface.h"
#include "ui/loops.h"
#include "ui/mainmenu.h"
#include "ui/widget_kinds.h"
#include "ui/widgets.h"
#include "units/nation.h"

std::string SaveTitles[kMaxSaves];
std::string SaveFiles[kMaxSaves];
int32_t SaveIds[kMaxSaves];
int SaveCount = 0;

void ClearSaveList() {
  for (int i = 0; i < kMaxSaves; i++) {
    SaveTitles[i].clear();
    SaveFiles[i].clear();
  }
  SaveCount = 0;
}

void FreeSaveList() {
  for (int i = 0; i < kMaxSaves; i++) {
    std::string().swap(SaveTitles[i]);
    std::string().swap(SaveFiles[i]);
  }
  SaveCount = 0;
}

void ReadSaveHeader(ItemList* list, const char* file) {
  if (SaveCount >= kMaxSaves) return;
  int32_t key = 0;
  std::string title;
  // The header reader takes only a title that ends within its length and
  // fits the save name, as the save commands look files up by it.
  if (!ReadSaveHeader(file, key, title)) return;
  ItemListAdd(list, title.c_str(), SaveCount);
  SaveTitles[SaveCount] = title;
  SaveFiles[SaveCount] = file;
  SaveIds[SaveCount] = key;
  SaveCount++;
}

void ListSaves(ItemList* list) {
  ClearSaveList();
  for (const std::string& file : plat::ListFiles("*.sav")) ReadSaveHeader(list, file.c_str());
}

namespace {

enum class SaveDialog { LoadInGame, LoadMainMenu, Save };

// The entry of the list's selected item; -1 for none.
int Selected(ItemList* list) {
  const ListItem* item = ItemListGet(list, list->SelIndex);
  return item && item->Value >= 0 && item->Value < SaveCount ? item->Value : -1;
}

void EnableIf(Widget* w, bool on) {
  if (on)
    w->Set(WidgetEnabled);
  else
    w->Clear(WidgetEnabled);
}

// The layout the three dialogs share; returns the chosen entry on OK (or 0
// for the save dialog), -1 on cancel.
int RunSaveDialog(SaveDialog kind) {
  const bool mainMenu = kind == SaveDialog::LoadMainMenu, save = kind == SaveDialog::Save;
  const int x0 = mainMenu ? (ModeWidth - 352) >> 1 : DialogLeft(352);
  const int y0 = mainMenu ? ModeHeight - 432 : DialogTop(352);
  WidgetSet set(x0, y0);
  PictureButton* back = AddPictureButton(&set, nullptr, 0, 0, &PicY352x352, &PicY352x352, &PicY352x352);
  AddMenuLabel(&set, back, 176, 30, save ? "СОХРАНИТЬ ИГРУ" : "ЗАГРУЗИТЬ ИГРУ", -1);
  if (save) AddEditLine(&set, back, 60, 75, SaveName, 20, &PicR224x28e, &Font16w, &Font16g);
  ItemList* list = AddScrolledList(&set, back, 60, save ? 120 : 100);
  FramedButton* ok = AddMenuButton(&set, back, 10, 315, "OK", ChoiceOk);
  AddMenuButton(&set, back, 180, 315, "ОТМЕНА", ChoiceCancel);
  ListSaves(list);

  RunDialog(&set, [&] {
    MarkWidgetsDirty(&set);
    EnableIf(ok, save ? SaveName[0] != 0 : Selected(list) >= 0);
  });
  if (MenuChoice != ChoiceOk) return -1;
  return save ? (SaveName[0] ? 0 : -1) : Selected(list);
}

}  // namespace

void LoadGameMenu() {
  const int i = RunSaveDialog(SaveDialog::LoadInGame);
  if (i >= 0) {
    CmdLoadGame(static_cast<uint8_t>(LocalNation), SaveIds[i], SaveTitles[i].c_str());
    DialogDone = 1;
  }
  FreeSaveList();
}

void SaveGameMenu() {
  if (RunSaveDialog(SaveDialog::Save) >= 0) {
    CmdSaveGame(static_cast<uint8_t>(LocalNation), static_cast<int32_t>(plat::TickCount()), SaveName);
    DialogDone = 1;
  }
  FreeSaveList();
}

void LoadGameMainMenu() {
  const int i = RunSaveDialog(SaveDialog::LoadMainMenu);
  // A refused file has said why in its box; the main menu shows again.
  if (i >= 0 && LoadGame(SaveFiles[i].c_str())) {
    DialogDone = 1;
    MenuChoice = ChoiceSingle;
    ResetForGame();
  } else {
    MenuChoice = ChoiceCancel;
  }
  FreeSaveList();
}
