/*
 * Each dialog builds a WidgetSet on the stack and repeats pumping messages, processing widgets and
 * flushing them until MenuChoice is no longer ChoiceNone. MenuChoice carries the result out of the
 * loop, while DialogDone tells the menu underneath that a nested dialog finished its job; the game
 * and editor menus therefore clear it before they start. SaveName is shared by the map list's
 * click, the edit line and the save itself. Results are read from lists and text buffers before
 * the function returns, because these live no longer than the dialog.
 */
#include "ui/gamedialogs.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

#include "engine/font.h"
#include "engine/game_start.h"
#include "engine/keycommands.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "map/fog.h"
#include "map/mapfiles.h"
#include "map/mapview.h"
#include "platform/platform.h"
#include "saves/loadsave.h"
#include "ui/interface.h"
#include "ui/loops.h"
#include "ui/mainmenu.h"
#include "ui/mapmouse.h"
#include "ui/options.h"
#include "ui/savedialogs.h"
#include "ui/textpage.h"
#include "ui/widget_kinds.h"
#include "ui/widgets.h"
#include "units/nature.h"
#include "units/walls.h"

// A row's position is not its value: the numbers have gaps, so "Танкер" in row 8 carries 9. The
// rows must match kObjectItems in number, since a row too few would leave a null text at the end.
const ObjectItem ObjectItems[kObjectItems] = {
    {"Стена", kWallItem},
    {"Грант", 0},
    {"Пизант", 1},
    {"Катапульта", 2},
    {"Огр", 3},
    {"Тролль", 4},
    {"Колдун", 5},
    {"Гномы", 7},
    {"Танкер", 9},
    {"Транспорт", 10},
    {"Морской дьявол", 11},
    {"Джаггернаут", 12},
    {"Черепаха", 13},
    {"Разведка", 14},
    {"Дракон", 15},
    {"Скелет", 18},
    {"Гадкий демон", 19},
    {"Ферма", 20},
    {"Барак", 21},
    {"НЛО локатор", 22},
    {"Смотровая башня", 23},
    {"Харчевня огров", 24},
    {"Лаборатория алхимиков", 25},
    {"Гнездо драконов", 26},
    {"Верфь", 27},
    {"Центр города", 28},
    {"Слесарная", 29},
    {"Литейный цех", 30},
    {"НИИ магии", 31},
    {"Кузница", 32},
    {"Очист. завод", 33},
    {"Нефтяная платформа", 34},
    {"Цитадель", 35},
    {"Крепость", 36},
    {"Сторожевая башня", 37},
    {"Вооруженная башня", 38},
    {"Телепорт", 39},
    {"Тарелка", 40},
    {"Противоядерка", 41},
    {"Берта", 42},
    {"Ядерка", 43},
};

// Each row ties a setting to the flag that PasswordMenu flips; the middle text counts only while
// the setting is empty.
const TypedCode TypedCodes[3] = {
    {"GAME_CODE_NATIONS", "KORPUL", &NationSwitchMode},
    {"GAME_CODE_PLACEMENT", "BASKOGRID", &FreePlacement},
    {"GAME_CODE_FOG", "HALDENMOKY", &FogOn},
};

namespace {

constexpr int kDialogSide = 352;
constexpr int kEditChars = 20;

// The in-game dialogs stand in the middle of the map view.
WidgetSet* NewCentredSet(WidgetSet& set, int w, int h) {
  InitWidgetSet(&set, DialogLeft(w), DialogTop(h));
  return &set;
}
PictureButton* AddBackground(WidgetSet* set, BpxImage* pic) { return AddPictureButton(set, nullptr, 0, 0, pic, pic, pic); }
EditLine* AddTextLine(WidgetSet* set, Widget* parent, int x, int y, char* buffer) {
  return AddEditLine(set, parent, x, y, buffer, kEditChars, &PicR224x28e, &Font16w, &Font16g);
}
void EnableIf(Widget* w, bool on) {
  if (on)
    w->Set(WidgetEnabled);
  else
    w->Clear(WidgetEnabled);
}
// A key waiting that closes the dialog, taken.
bool TakeKey(std::initializer_list<int> keys) {
  if (!KeyWaiting) return false;
  for (int k : keys)
    if (LastKey == k) {
      // Only a listed key is taken. Any other key stays waiting for whoever reads KeyWaiting next.
      KeyWaiting = 0;
      return true;
    }
  return false;
}
// A dialog loop whose own updates come before the pump.
void RunLoop(WidgetSet* set, const std::function<void()>& beforePump) {
  // The reset has to come first, or the choice left by an earlier dialog would end this one after
  // a single pass. The body runs at least once, so beforePump has run before the caller looks at
  // the result.
  MenuChoice = ChoiceNone;
  do {
    beforePump();
    PumpMessages();
    ProcessWidgets(set);
    FlushWidgets(set);
  } while (MenuChoice == ChoiceNone);
}

// The game and editor menus' five items and "ПРОДОЛЖИТЬ".
void AddMenuItems(WidgetSet* set, Widget* back, const char* const texts[5], const int results[5]) {
  // The items stand 40 pixels apart, from y = 30 for the first to y = 190 for the fifth, which
  // leaves the button at y = 300 clear.
  for (int i = 0; i < 5; i++) {
    Label* l = AddMenuLabel(set, back, 176, 30 + 40 * i, texts[i], results[i]);
    // Without a result the item only lights up under the mouse.
    if (l && results[i] < 0) l->Set(WidgetHoverLook);
  }
  AddMenuButton(set, back, 94, 300, "ПРОДОЛЖИТЬ", ChoiceContinue);
}

}  // namespace

std::string TypedCodeText(const TypedCode& code) {
  // An empty setting counts as not set, so a setting can replace a code but cannot remove it.
  const std::string set = plat::Setting(code.setting);
  return set.empty() ? code.fallback : set;
}

int32_t ReadDecimal(const char* text) {
  int64_t v = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; p++) {
    v = v * 10 + (*p - '0');
    // Leaving at the first value above the limit keeps v far from 64-bit overflow however long the
    // text is. "12a" gives 12 and "-5" gives 0, as the sign is no digit.
    if (v > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(v);
}

void AddMapSuffix(char* name, int size) {
  if (std::strstr(name, ".kv")) return;
  const size_t len = std::strlen(name);
  // The four bytes copied include the terminator, so the name needs len + 4 bytes. With a size of
  // 16 a name of 12 characters is extended and one of 13 is left as it is.
  if (len + 3 < static_cast<size_t>(size)) std::memcpy(name + len, ".kv", 4);
}

// SaveMapMenu gives SaveName to its edit line as the buffer, so a click on a file replaces the
// text being edited. Without a selected item the name stays; one too long is cut.
bool CopyListSelection(Widget* w) {
  auto* list = static_cast<ItemList*>(w);
  if (const ListItem* item = ItemListGet(list, list->SelIndex))
    std::snprintf(SaveName, sizeof SaveName, "%s", item->Text.c_str());
  return false;
}

int GameMenu() {
  DialogDone = 0;
  // The view mode and map position are taken before SetFullView and put back when the menu ends.
  const uint8_t half = HalfView;
  const int keepX = mapx, keepY = mapy;
  SetFullView();
  WidgetSet set;
  NewCentredSet(set, kDialogSide, kDialogSide);
  PictureButton* back = AddBackground(&set, &PicY352x352);
  const char* const texts[5] = {"ПРЕРВАТЬ ИГРУ", "СОХРАНИТЬ ИГРУ", "ЗАГРУЗИТЬ ИГРУ", "ПАРАМЕТРЫ", "ПОМОЩЬ"};
  const int results[5] = {ChoiceExit, ChoiceSave, ChoiceLoad, ChoiceOptions, ChoiceHelp};
  AddMenuItems(&set, back, texts, results);
  // The loop comes round only when a load or save dialog was left with DialogDone still 0. Every
  // other choice ends the menu after one pass.
  for (;;) {
    RunDialog(&set);
    // Kept aside because a nested dialog may put its own result into MenuChoice.
    const int item = MenuChoice;
    if (item == ChoiceLoad || item == ChoiceSave) {
      if (item == ChoiceLoad)
        LoadGameMenu();
      else
        SaveGameMenu();
      MarkWidgetsDirty(&set);
      if (!DialogDone) continue;
      MenuChoice = item;  // the command is given: the menu closes with its item
    } else if (item == ChoiceOptions) {
      // Whatever was chosen in the options, the menu closes with ChoiceContinue and the game goes
      // on.
      OptionsMenu(DialogLeft(288), DialogTop(288));
      DialogDone = 1;
      MenuChoice = ChoiceContinue;
    } else if (item == ChoiceHelp) {
      HelpMenu();
    }
    break;
  }
  // The order matters: first the view mode, then the position, and ClampView last, because it has
  // to judge the position against the final view.
  if (half) SetHalfView();
  mapx = keepX;
  mapy = keepY;
  // The options may have changed the mode, and with it the view's size.
  ClampView();
  return MenuChoice;
}

int EditorMenu() {
  DialogDone = 0;
  WidgetSet set;
  NewCentredSet(set, kDialogSide, kDialogSide);
  PictureButton* back = AddBackground(&set, &PicY352x352);
  const char* const texts[5] = {"ВОЗВРАТ В МЕНЮ", "СОХРАНИТЬ КАРТУ", "ЗАГРУЗИТЬ КАРТУ", "НОВАЯ КАРТА", "ПОМОЩЬ"};
  const int results[5] = {ChoiceExit, ChoiceSave, ChoiceLoad, -1, -1};
  AddMenuItems(&set, back, texts, results);
  for (;;) {
    RunDialog(&set);
    if (MenuChoice == ChoiceLoad)
      LoadMapMenu();
    else if (MenuChoice == ChoiceSave)
      SaveMapMenu();
    else
      break;
    // The nested dialog has the same size and place as this one and has drawn over it, so every
    // widget needs drawing again.
    MarkWidgetsDirty(&set);
    // A save leaves the menu open; a load closes it.
    if (DialogDone) {
      MenuChoice = ChoiceLoad;
      break;
    }
  }
  return MenuChoice;
}

void LoadMapMenu() {
  WidgetSet set;
  NewCentredSet(set, kDialogSide, kDialogSide);
  PictureButton* back = AddBackground(&set, &PicY352x352);
  AddMenuLabel(&set, back, 176, 30, "ЗАГРУЗИТЬ КАРТУ", -1);
  ItemList* list = AddScrolledList(&set, back, 60, 100);
  ListMapFiles2(list);
  FramedButton* ok = AddMenuButton(&set, back, 10, 315, "OK", ChoiceOk);
  AddMenuButton(&set, back, 180, 315, "ОТМЕНА", ChoiceCancel);
  // OK follows the list's selection on every pass, so it is disabled while no file is selected.
  RunLoop(&set, [&] {
    MarkWidgetsDirty(&set);
    EnableIf(ok, ItemListGet(list, list->SelIndex) != nullptr);
  });
  // Cancel leaves DialogDone alone, and EditorMenu then stays open.
  if (MenuChoice != ChoiceOk) return;
  if (const ListItem* map = ItemListGet(list, list->SelIndex)) {
    // The name is copied so that the load does not depend on the list item.
    const std::string file = map->Text;
    LoadEditorMap(file.c_str());
    DialogDone = 1;
  }
}

void SaveMapMenu() {
  WidgetSet set;
  NewCentredSet(set, kDialogSide, kDialogSide);
  PictureButton* back = AddBackground(&set, &PicY352x352);
  AddMenuLabel(&set, back, 176, 30, "СОХРАНИТЬ КАРТУ", -1);
  // SaveName is not cleared here, so the line opens with the name it last held.
  AddTextLine(&set, back, 60, 75, SaveName);
  ItemList* list = AddScrolledList(&set, back, 60, 120);
  list->OnUserClick = CopyListSelection;
  ListMapFiles2(list);
  FramedButton* ok = AddMenuButton(&set, back, 10, 315, "OK", ChoiceOk);
  AddMenuButton(&set, back, 180, 315, "ОТМЕНА", ChoiceCancel);
  RunDialog(&set, [&] {
    EnableIf(ok, SaveName[0] != 0);
    MarkWidgetsDirty(&set);
  });
  // The name is tested again after the loop because AddMapSuffix would turn an empty one into
  // ".kv". DialogDone is not set on any path, which is what keeps EditorMenu open after a save.
  if (MenuChoice != ChoiceOk || !SaveName[0]) return;
  AddMapSuffix(SaveName, sizeof SaveName);
  SaveMapa(SaveName);
}

void ChooseObjectMenu() {
  WidgetSet set;
  NewCentredSet(set, kDialogSide, kDialogSide);
  PictureButton* back = AddBackground(&set, &PicY352x352);
  AddMenuLabel(&set, back, 176, 30, "ВЫБОР ОБЪЕКТА", -1);
  ItemList* list = AddScrolledList(&set, back, 60, 100);
  FramedButton* ok = AddMenuButton(&set, back, 10, 315, "OK", ChoiceOk);
  AddMenuButton(&set, back, 180, 315, "ОТМЕНА", ChoiceCancel);
  for (const ObjectItem& item : ObjectItems) ItemListAdd(list, item.text, item.value);
  auto markList = [list] {
    list->Set(WidgetDirty);
    if (list->Scroll) list->Scroll->Set(WidgetDirty);
  };
  MenuChoice = ChoiceNone;
  do {
    PumpMessages();
    EnableIf(ok, ItemListGet(list, list->SelIndex) != nullptr);
    // The list and its scroll bar are marked before ProcessWidgets and again after it, so that a
    // selection or scroll position changed there is still dirty when FlushWidgets runs.
    markList();
    ProcessWidgets(&set);
    markList();
    FlushWidgets(&set);
  } while (MenuChoice == ChoiceNone);
  if (MenuChoice != ChoiceOk) return;
  const ListItem* chosen = ItemListGet(list, list->SelIndex);
  if (!chosen) return;
  // The item's Value decides, not its row. The wall item only arms the tool and leaves PlaceType
  // as it was; another item's value becomes the type index.
  if (chosen->Value == kWallItem)
    WallToolArmed = 1;
  else
    PlaceType = static_cast<uint16_t>(chosen->Value);
  // Set only when something was chosen; the early returns above leave it untouched.
  DialogDone = 1;
}

void PasswordMenu() {
  MenuChoice = ChoiceNone;
  WidgetSet set;
  NewCentredSet(set, 288, 128);
  PictureButton* back = AddBackground(&set, &PicY288x128);
  AddMenuLabel(&set, back, 144, 5, "ПАРОЛЬ:", -1);
  char typed[128] = {};
  EditLine* line = AddTextLine(&set, back, 30, 45, typed);
  line->Set(WidgetFocused);
  AddMenuButton(&set, back, 55, 90, "OK", ChoiceOk);
  KeyWaiting = 0;  // the Enter that opened the dialog
  do {
    MarkWidgetsDirty(&set);
    PumpMessages();
    // Enter closes the dialog whatever has the focus.
    if (MenuChoice == ChoiceNone && TakeKey({plat::VK_RETURN})) MenuChoice = ChoiceOk;
    ProcessWidgets(&set);
    FlushWidgets(&set);
  } while (MenuChoice == ChoiceNone);
  if (MenuChoice != ChoiceOk) return;
  // The text must match exactly, case included. The loop does not stop at a match, so two settings
  // holding the same code flip both modes.
  for (const TypedCode& code : TypedCodes)
    if (TypedCodeText(code) == typed) *code.mode = *code.mode ? 0 : 1;
}

int ResourcesMenu() {
  // The mask keeps the index in 0..7 even for a negative LocalNation: -1 becomes 7.
  const int own = LocalNation & 7;
  char texts[3][28];
  // Line k edits resource kind k + 1, so kinds 1 to 3 are shown as Gold, Wood and Oil, and kind 0
  // is never touched.
  for (int k = 0; k < 3; k++) std::snprintf(texts[k], sizeof texts[k], "%d", static_cast<int>(StartRes[own][k + 1]));
  WidgetSet set;
  NewCentredSet(set, kDialogSide, kDialogSide);
  PictureButton* back = AddBackground(&set, &PicY352x352);
  AddMenuLabel(&set, back, 176, 30, "РЕСУРСЫ", -1);
  const std::string player = "Игрок " + std::to_string(own + 1);
  AddMenuLabel(&set, back, 176, 70, player.c_str(), -1);
  const char* const names[3] = {"Gold:", "Wood:", "Oil:"};
  for (int k = 0; k < 3; k++) {
    AddLabel(&set, back, 40, 110 + 40 * k, names[k], &Font16w, &Font16w, &Font16w, AlignLeft);
    AddTextLine(&set, back, 90, 110 + 40 * k, texts[k]);
  }
  AddMenuButton(&set, back, 9, 280, "OK", ChoiceOk);
  AddMenuButton(&set, back, 179, 280, "ОТМЕНА", ChoiceCancel);
  AddMenuButton(&set, back, 179, 315, "ДЛЯ ВСЕХ", ChoiceAllPlayers);
  // Stored on every pass: cancel keeps the edits made so far, as OK does.
  auto store = [&] {
    for (int k = 0; k < 3; k++) StartRes[own][k + 1] = ReadDecimal(texts[k]);
  };
  RunLoop(&set, [&] {
    MarkWidgetsDirty(&set);
    store();
  });
  // The last pass stored the texts before its own pump and widget processing, so an edit made in
  // that pass is picked up only here.
  store();
  // Runs after the final store, so the other nations receive the finished numbers.
  if (MenuChoice == ChoiceAllPlayers)
    for (auto& nation : StartRes)
      for (int kind = 1; kind <= 3; kind++) nation[kind] = StartRes[own][kind];
  return MenuChoice;
}

void HelpMenu() {
  MenuChoice = ChoiceNone;
  WidgetSet set;
  NewCentredSet(set, kDialogSide, kDialogSide);
  PictureButton* back = AddBackground(&set, &PicY352x352);
  AddMenuButton(&set, back, 176, 320, "Oтмена", ChoiceOk);
  AddTextPage(&set, back, 20, 20, 320, 320, "help.txt", &Font16w);
  MenuChoice = ChoiceNone;
  do {
    PumpMessages();
    if (MenuChoice == ChoiceNone && TakeKey({plat::VK_RETURN, plat::VK_ESCAPE})) MenuChoice = ChoiceOk;
    MarkWidgetsDirty(&set);
    ProcessWidgets(&set);
    FlushWidgets(&set);
  } while (MenuChoice == ChoiceNone);
  // Set whichever way the window was closed, by the button or by a key.
  DialogDone = 1;
}
