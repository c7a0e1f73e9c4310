#include "ui/loops.h"

#include <cstring>
#include <string>

#include "commands/lockstep.h"
#include "engine/game_start.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/fog.h"
#include "map/layers.h"
#include "map/minimap.h"
#include "map/mapview.h"
#include "map/relief.h"
#include "platform/platform.h"
#include "ui/gamedialogs.h"
#include "ui/input.h"
#include "ui/infopanel.h"
#include "ui/mainmenu.h"
#include "ui/mapmouse.h"
#include "ui/msglines.h"
#include "ui/cmdpanel.h"
#include "units/unit.h"
#include "ui/bpx.h"
#include "ui/interface.h"
#include "ui/widget_kinds.h"
#include "ui/widgets.h"

int ViewCols = 0, ViewRows = 0;
int PanelCellW = 0, PanelCellH = 0;
int InfoGridCols = 0, InfoGridRows = 0, InfoGridX = 0, InfoGridY = 0;
int CmdGridCols = 0, CmdGridRows = 0, CmdGridX = 0, CmdGridY = 0;

Widget *MapViewRegion = nullptr, *MiniMapBack = nullptr, *InfoBack = nullptr, *CommandBack = nullptr,
       *MiniMapRegion = nullptr, *CommandRegion = nullptr, *InfoRegion = nullptr;

uint8_t FullRedraw = 0, QuitLoop = 0, MenuRequest = 0;
int MenuRequestKind = 0;
int PhaseTimes[5] = {};
int FlushTime = 0;

namespace {

int Now() { return static_cast<int>(plat::TickCount()); }

void RunDrawHook(Widget* w) {
  if (w && w->Draw) w->Draw(w);
}
void SetDirty(Widget* w, bool dirty) {
  if (!w) return;
  if (dirty)
    w->flags |= WidgetDirty;
  else
    w->flags &= static_cast<uint8_t>(~WidgetDirty);
}

// A sticky quit request (the window closed from outside) leaves the running
// loop as its menu's exit would.
bool LeaveRequested() { return plat::QuitRequested(); }

// The map size the minimap was laid out for.
int MiniMapW = 0, MiniMapH = 0;

// The minimap centred in its box for the map's size, and the region its
// pictures are copied to the screen through (null: not made yet).
void LayoutMiniMap(Widget* region) {
  minix = (160 - (msx >> 1)) >> 1;
  miniy = (160 - (msy >> 1)) >> 1;
  MiniMapW = msx;
  MiniMapH = msy;
  if (!region) return;
  region->WidgetX = GameScreenSet.x0 + minix;
  region->WidgetY = GameScreenSet.y0 + miniy;
  region->EndX = region->WidgetX + (msx >> 1);
  region->EndY = region->WidgetY + (msy >> 1);
}

// A load by command, from the game menu or a peer's, may have brought a map
// of another size: the minimap takes its place and size, and the whole
// screen is drawn again over the old one's.
void FollowLoadedMap() {
  if (msx == MiniMapW && msy == MiniMapH) return;
  LayoutMiniMap(MiniMapRegion);
  FullRedraw = 1;
}

// Opens the dialog a key asked for after the frame; returns the game or
// editor menu's answer (0 for the others).
int OpenRequestedMenu(bool editor) {
  switch (MenuRequestKind) {
    case 1: return editor ? EditorMenu() : GameMenu();
    case 2: ChooseObjectMenu(); break;
    case 3:
      if (editor)
        ResourcesMenu();
      else
        PasswordMenu();
      break;
    case 4:
      if (!editor) HelpMenu();
      break;
    default: break;
  }
  return 0;
}

}  // namespace

void LayoutGameScreen() {
  if (DrawBase && ImagePitch > 0 && ImageRows > 0)
    for (int y = 0; y < ImageRows; y++) std::memset(DrawBase + static_cast<size_t>(y) * ImagePitch, 0, ImagePitch);

  PanelCellW = 48;
  PanelCellH = 40;
  HalfView = 0;
  CellShift = 5;
  smapx = 160;
  smapy = 0;
  smaplx = (ModeWidth - 160) >> 5;
  smaply = ScreenHeight >> 5;
  ViewCols = smaplx;
  ViewRows = smaply;
  HalfView = 0;
  CellShift = 5;
  MsgX = smapx + 4;
  MsgY = smapy + 32 * smaply - 30;
  LayoutMiniMap(nullptr);
  PanelCellW = 48;
  PanelCellH = 40;
  InfoGridCols = 160 / PanelCellW;
  InfoGridRows = 160 / PanelCellH;
  InfoGridX = (160 - InfoGridCols * PanelCellW) >> 1;
  InfoGridY = 160 + ((160 - InfoGridRows * PanelCellH) >> 1);
  CmdGridCols = InfoGridCols;
  CmdGridRows = 256 / PanelCellH;
  CmdGridX = InfoGridX;
  CmdGridY = 160 + 160 + ((256 - CmdGridRows * PanelCellH) >> 1);

  DeleteWidgetSet(&GameScreenSet, 0);
  MapViewRegion = AddRegion(&GameScreenSet, smapx, smapy, 32 * smaplx, 32 * smaply);
  MiniMapBack = AddPictureButton(&GameScreenSet, nullptr, 0, 0, &PicW160x160, &PicW160x160, &PicW160x160);
  InfoBack = AddPictureButton(&GameScreenSet, nullptr, 0, 160, &PicW160x160, &PicW160x160, &PicW160x160);
  CommandBack = AddPictureButton(&GameScreenSet, nullptr, 0, 320, &PicW160x256, &PicW160x256, &PicW160x256);
  MiniMapRegion = AddRegion(&GameScreenSet, minix, miniy, msx >> 1, msy >> 1);
  CommandRegion = AddRegion(&GameScreenSet, CmdGridX, CmdGridY, CmdGridCols * PanelCellW, CmdGridRows * PanelCellH);
  InfoRegion = AddRegion(&GameScreenSet, InfoGridX, InfoGridY, InfoGridCols * PanelCellW, InfoGridRows * PanelCellH);

  LoadPalette("darkw.pal");
}

void RedrawEditorAll() {
  DrawMapView();
  RunDrawHook(MiniMapBack);
  DrawMiniMap();
  RunDrawHook(InfoBack);
  DrawSelectionInfo();
  RunDrawHook(CommandBack);
  BuildCommandPanel();
  CopyRectToScreen(0, 0, ModeWidth, ScreenHeight);
}

void RedrawAll() {
  RedrawEditorAll();
  ProcessMapMouse(mx, my);
  EndInputPass();
}

void RedrawFrame() {
  DrawMapView();
  PumpMessages();
  DrawMiniMap();

  RunDrawHook(InfoBack);
  RunDrawHook(CommandBack);
  DrawSelectionInfo();
  BuildCommandPanel();

  SetDirty(MiniMapBack, false);
  // The widget pass ends an input pass of its own, which would drop a click
  // pressed and released since the last frame before the map pass saw it:
  // the map pass gets the latches as they stood before the widget pass.
  const uint8_t left = lp, right = rp, passDone = InputPassDone;
  ProcessWidgets(&GameScreenSet);
  lp |= left;
  rp |= right;
  InputPassDone = passDone;
  SetDirty(MiniMapBack, false);
  SetDirty(InfoBack, false);
  SetDirty(CommandBack, false);

  SetDirty(MapViewRegion, true);
  SetDirty(MiniMapRegion, true);
  SetDirty(CommandRegion, true);
  SetDirty(InfoRegion, true);

  ProcessMapMouse(mx, my);
  EndInputPass();

  int start = Now();
  FlushWidgets(&GameScreenSet);
  FlushTime = Now() - start;
}

void GameLoop() {
  // The tracked missiles are not cleared here: every game set-up clears them,
  // and a game loaded from the main menu has them from its save.
  LayoutGameScreen();
  // A key pressed in the set-up belongs to it, not to the game.
  KeyWaiting = 0;
  RedrawAll();
  FullRedraw = 0;
  QuitLoop = 0;
  MenuRequest = 0;
  do {
    int t0 = Now();
    PhaseTimes[0] = t0;
    PumpMessages();
    int t1 = Now();
    PhaseTimes[1] = t1 - t0;
    if (!AppActive) {
      FullRedraw = 1;
    } else {
      GameTick();
      int t2 = Now();
      PhaseTimes[2] = t2 - t1;
      PumpMessages();
      if (FullRedraw) {
        RedrawAll();
        FullRedraw = 0;
      } else {
        RedrawFrame();
      }
      int t3 = Now();
      PhaseTimes[3] = t3 - t2;
      PumpMessages();
      EndGameFrame();
      FollowLoadedMap();
      PhaseTimes[4] = Now() - t3;
      if (MenuRequest && !LeaveRequested() && OpenRequestedMenu(false) == 255) {
        QuitLoop = 1;
        CloseNetwork();
      }
      MenuRequest = 0;
    }
    if (LeaveRequested() && !QuitLoop) {
      QuitLoop = 1;
      CloseNetwork();
    }
  } while (!QuitLoop);
}

void EditorLoop() {
  LayoutGameScreen();
  KeyWaiting = 0;
  RedrawEditorAll();
  FullRedraw = 0;
  QuitLoop = 0;
  MenuRequest = 0;
  do {
    PumpMessages();
    if (!AppActive) {
      FullRedraw = 1;
    } else {
      GameTick();
      PumpMessages();
      if (FullRedraw) {
        RedrawAll();
        FullRedraw = 0;
      } else {
        RedrawFrame();
      }
      PumpMessages();
      EndGameFrame();
      if (MenuRequest && !LeaveRequested() && OpenRequestedMenu(true) == 255) QuitLoop = 1;
      MenuRequest = 0;
    }
    if (LeaveRequested()) QuitLoop = 1;
  } while (!QuitLoop);
}

void RunMenus() {
  // GAME_TEST_MAP lets a test start a game on a map file, the screen laid
  // out for it (the view's size, for centring it) and the view on nation
  // 0's start.
  const std::string testMap = plat::Setting("GAME_TEST_MAP");
  if (!testMap.empty()) {
    if (StartTestGame(testMap.c_str(), {LayoutGameScreen, CentreView})) GameLoop();
    return;
  }
  while (!plat::QuitRequested()) {
    int choice = MainMenu();
    if (choice == 255) return;
    if (choice == 241) {
      if (EditorMode)
        EditorLoop();
      else
        GameLoop();
    }
  }
}
