/*
 * Runs the network dialogs as nested loops that report through the shared MenuChoice. NetworkMenu
 * takes the names and the side, then calls HostMenu or JoinMenu; these open a session and hand
 * over to HostWaitMenu or JoinWaitMenu, which both poll in WaitForPlayers. A true result goes
 * straight up the chain with the session left open. After a failed wait the session is closed, and
 * MenuChoice tells the caller whether to leave too (ChoiceCancel) or to let the player try again.
 */
#include "ui/netdialogs.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "commands/lockstep.h"
#include "commands/session.h"
#include "commands/session_draw.h"
#include "engine/font.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "platform/platform.h"
#include "ui/interface.h"
#include "ui/mainmenu.h"
#include "ui/widget_kinds.h"
#include "ui/widgets.h"

namespace {

constexpr int kEditChars = 20;
const char kCaption[] = "Игра по сети";

// Every network dialog stands on one background at one place.
void InitNetSet(WidgetSet& set) { InitWidgetSet(&set, (ModeWidth - 352) >> 1, ScreenHeight - 472); }
PictureButton* AddNetBackground(WidgetSet& set) {
  return AddPictureButton(&set, nullptr, 0, 0, &PicY352x352, &PicY352x352, &PicY352x352);
}
EditLine* AddNameLine(WidgetSet& set, Widget* parent, int x, int y, char* buffer) {
  return AddEditLine(&set, parent, x, y, buffer, kEditChars, &PicR224x28e, &Font16w, &Font16g);
}
void EnableIf(Widget* w, bool on) {
  if (on)
    w->Set(WidgetEnabled);
  else
    w->Clear(WidgetEnabled);
}
void Warn(const char* text) { plat::MessageBox(text, kCaption, plat::MB_OK | plat::MB_ICONWARNING); }

// One pass of a dialog that redraws everything every pass.
void Pass(WidgetSet& set) {
  // Marked first, so that the processing and the flush after it treat the whole set as changed.
  MarkWidgetsDirty(&set);
  ProcessWidgets(&set);
  FlushWidgets(&set);
}

// A game was set up here: the network start ends in the game's set-up,
// which leaves 241.
bool GameSetUp() { return MenuChoice == ChoiceSingle; }

// The two waits: the session's players in eight name lines, until a
// choice, or the start taken from the host (while), or the session gone.
void WaitForPlayers(WidgetSet& set, Widget* back, const std::function<void()>& perPass) {
  char names[kMaxNetPlayers][kNameFieldSize] = {};
  for (int i = 0; i < kMaxNetPlayers; i++) AddNameLine(set, back, 65, 60 + 28 * i, names[i]);
  // The click that led here is still in MenuChoice, such as ChoiceCreate from HostMenu, and would
  // end the loop before its first pass.
  MenuChoice = ChoiceNone;
  ScreenModeMenu = 1;
  while (MenuChoice == ChoiceNone && ScreenModeMenu != 0 && NetObject) {
    PumpMessages();
    ClientWaitStart();
    // The start fixed the players and their slots: no recount after it.
    if (StartReceived || ScreenModeMenu == 0 || !NetObject) break;
    // JoinWaitMenu passes an empty function, and calling an empty std::function throws.
    if (perPass) perPass();
    EnumPlayersMenu(names);
    Pass(set);
    NetIdle(1);
  }
}

}  // namespace

bool HostWaitMenu() {
  WidgetSet set;
  InitNetSet(set);
  PictureButton* back = AddNetBackground(set);
  AddMenuLabel(&set, back, 176, 20, "Ждем соперников...", -1);
  FramedButton* start = AddMenuButton(&set, back, 10, 314, "Начать игру", ChoiceJoin);
  AddMenuButton(&set, back, 180, 314, "ОТМЕНА", ChoiceCancel);
  // The start button is enabled from the second player on, and disabled again when NPlayers falls
  // back to 1.
  WaitForPlayers(set, back, [start] { EnableIf(start, NPlayers > 1); });
  // The order matters: HostStartGame runs only after a click on the start button, and GameSetUp
  // then looks at the MenuChoice which the start left behind.
  if (MenuChoice == ChoiceJoin && HostStartGame() && GameSetUp()) return true;
  const bool tried = MenuChoice == ChoiceJoin;
  // Reached on cancel, on a failed start, or with ChoiceNone when the wait ended by itself.
  // HostMenu returns on the first and stays open on the other two.
  CloseSession();
  if (tried) {
    Warn("Игра не началась: соперники покинули игру.");
    MenuChoice = ChoiceNone;  // a new session from the map choice
  }
  return false;
}

bool HostMenu() {
  WidgetSet set;
  InitNetSet(set);
  PictureButton* back = AddNetBackground(set);
  AddMenuLabel(&set, back, 176, 20, "Выберите карту", -1);
  ItemList* list = AddScrolledList(&set, back, 60, 90);
  ListMapFiles(list);
  AddMenuButton(&set, back, 10, 314, "СОЗДАТЬ ИГРУ", ChoiceCreate);
  AddMenuButton(&set, back, 180, 314, "ОТМЕНА", ChoiceCancel);
  MenuChoice = ChoiceNone;
  for (;;) {
    do {
      PumpMessages();
      Pass(set);
    } while (MenuChoice == ChoiceNone);
    if (MenuChoice == ChoiceCancel) return false;
    // Null when nothing is selected; the click then falls through to the reset at the foot of the
    // loop.
    const ListItem* map = ItemListGet(list, list->SelIndex);
    if (MenuChoice == ChoiceCreate && map) {
      // The start message carries the name in a field of its own size.
      if (map->Text.size() >= sizeof MapName) {
        Warn("Имя файла карты слишком длинное для игры по сети.");
      } else {
        // The length test above leaves room for the terminator, so the name is copied whole.
        std::snprintf(MapName, sizeof MapName, "%s", map->Text.c_str());
        // Connections are enumerated again only when there is no NetObject. If that fails,
        // CreateSession is skipped and the same warning appears.
        if ((NetObject || EnumConnectionsMenu()) && CreateSession(PlayerName)) {
          if (HostWaitMenu()) return true;
          if (MenuChoice == ChoiceCancel) return false;
        } else {
          Warn("Не удалось создать игру.");
        }
      }
    }
    // Nothing went on: wait for the next click.
    MenuChoice = ChoiceNone;
  }
}

bool JoinWaitMenu() {
  WidgetSet set;
  InitNetSet(set);
  PictureButton* back = AddNetBackground(set);
  AddMenuLabel(&set, back, 176, 20, "Ждем соперников...", -1);
  AddMenuButton(&set, back, 180, 314, "ОТМЕНА", ChoiceCancel);
  WaitForPlayers(set, back, {});
  // MenuChoice alone decides here. A cancel, a lost session and a start without a set-up game all
  // go on to close the session.
  if (GameSetUp()) return true;
  CloseSession();
  return false;
}

bool JoinMenu() {
  WidgetSet set;
  InitNetSet(set);
  PictureButton* back = AddNetBackground(set);
  AddMenuLabel(&set, back, 176, 20, "Выберите игру", -1);
  ItemList* list = AddScrolledList(&set, back, 60, 90);
  FramedButton* join = AddMenuButton(&set, back, 10, 314, "Присоединиться", ChoiceJoin);
  AddMenuButton(&set, back, 180, 314, "ОТМЕНА", ChoiceCancel);
  AddMenuButton(&set, back, 100, 274, "Обновить список", ChoiceRefresh);
  auto refresh = [list] {
    if (!NetObject) EnumConnectionsMenu();
    EnumSessionsList(list);
  };
  refresh();
  for (;;) {
    MenuChoice = ChoiceNone;
    do {
      PumpMessages();
      // Looked up anew in each pass, because a click or a refresh can change what is selected.
      EnableIf(join, ItemListGet(list, list->SelIndex) != nullptr);
      Pass(set);
      // Handled inside the inner loop: without the reset to ChoiceNone the refresh would count as
      // a final choice and end it.
      if (MenuChoice == ChoiceRefresh) {
        refresh();
        MenuChoice = ChoiceNone;
      }
    } while (MenuChoice == ChoiceNone);
    if (MenuChoice == ChoiceCancel) return false;
    const ListItem* session = ItemListGet(list, list->SelIndex);
    if (MenuChoice != ChoiceJoin || !session) continue;
    // The session picked, by its name: the list may be older than the net.
    const std::string name = session->Text;
    if (!JoinSessionNamed(name.c_str(), PlayerName)) {
      Warn("Не удалось присоединиться к игре.");
      refresh();
      continue;
    }
    if (JoinWaitMenu()) return true;
    if (MenuChoice == ChoiceCancel) return false;
    refresh();  // the start was refused or the host left
  }
}

void NetworkMenu() {
  // A ready-made name from the tick count, for example "Save 123456", which the player can edit in
  // the second name line.
  std::snprintf(AutosaveName, sizeof AutosaveName, "Save %d", static_cast<int>(plat::TickCount()));
  if (!EnumConnectionsMenu() || !InitializeConnection(0)) {
    Warn("Сеть недоступна: игра по сети невозможна.");
    return;
  }
  WidgetSet set;
  InitNetSet(set);
  PictureButton* back = AddNetBackground(set);
  AddMenuLabel(&set, back, 176, 20, "Игра по сети (IPX)", -1);
  AddMenuButton(&set, back, 10, 280, "Создать игру", ChoiceCreate);
  AddMenuButton(&set, back, 180, 280, "Присоединиться", ChoiceJoin);
  AddMenuButton(&set, back, 90, 315, "ОТМЕНА", ChoiceCancel);
  AddMenuLabel(&set, back, 66, 62, "имя:", -1);
  AddNameLine(set, back, 100, 64, PlayerName);
  AddMenuLabel(&set, back, 176, 200, "Автосохранение", -1);
  AddNameLine(set, back, 70, 240, AutosaveName);
  TickBox* orcs = AddTickBox(&set, back, 100, 120, " Орки", 1, 1, &PicChk2On, &PicChk2Off, &ActiveFont, &PassiveFont);
  AddTickBox(&set, back, 100, 160, " Люди", 1, 0, &PicChk2On, &PicChk2Off, &ActiveFont, &PassiveFont);
  for (;;) {
    RunDialog(&set, [&set] { MarkWidgetsDirty(&set); });
    // Set before the sub-dialogs run, and read from the orc box alone: ticked gives 0, otherwise
    // 1.
    NetNation = orcs->State ? 0 : 1;
    bool started = false;
    if (MenuChoice == ChoiceCreate) started = HostMenu();
    else if (MenuChoice == ChoiceJoin) started = JoinMenu();
    // A started game keeps its session, so this return passes by the CloseSession below.
    if (started) return;
    // HostMenu and JoinMenu return false only with ChoiceCancel in MenuChoice, so a cancel inside
    // them ends this menu as well.
    if (MenuChoice == ChoiceCancel) break;
  }
  CloseSession();
}
