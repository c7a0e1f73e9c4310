#include "engine/hotzones.h"
#include "engine/keycommands.h"
#include "engine/shell.h"
#include "engine/sound.h"

#include <cstdio>

#include "ai/city.h"
#include "airsea/flyers.h"
#include "airsea/shots.h"
#include "airsea/weapons.h"
#include "commands/cmdbuf.h"
#include "commands/lockstep.h"
#include "descriptions/nation_file.h"
#include "descriptions/weapon_file.h"
#include "engine/cursor.h"
#include "engine/font.h"
#include "engine/textmenu.h"
#include "engine/rlc_draw.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/startup.h"
#include "engine/tick.h"
#include "map/fog.h"
#include "map/fog_draw.h"
#include "engine/this_machine.h"
#include "map/mapfiles.h"
#include "map/mapview.h"
#include "map/relief_draw.h"
#include "map/terrain_paint.h"
#include "platform/platform.h"
#include "ui/loops.h"
#include "ui/mapmouse.h"
#include "ui/msglines.h"
#include "ui/present.h"
#include "ui/cmdpanel.h"
#include "units/graphics.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/orders.h"
#include "units/rally.h"
#include "units/walls.h"
#include "units/unit.h"
#include "ui/interface.h"

int MainWnd = 0;
int AppActive = 0;
int mx = 0, my = 0;
uint8_t lp = 0, rp = 0;
uint8_t LeftHeld = 0, RightHeld = 0;
uint8_t InputPassDone = 0;
int LastKey = 0;
uint8_t KeyWaiting = 0;
uint8_t DisplayReady = 0;
uint8_t ShuttingDown = 0;

RlcSet *XrCross = nullptr, *XrCrossX = nullptr, *Rlc64dc9 = nullptr, *Rlc64dc4 = nullptr, *Rlc16dr1 = nullptr,
       *Rlc16dr1b = nullptr, *Rlc32r = nullptr, *Rlc32g = nullptr, *Rlc32w = nullptr, *Rlc16r = nullptr,
       *Rlc16y = nullptr, *Rlc16w = nullptr, *Rlc16g = nullptr, *ImgRlc = nullptr, *ImgRlx = nullptr;

namespace {

constexpr unsigned kFrameTimer = 1;

// The software cursor may be drawn from the window procedure only once the
// image, the surface and the cursor's sprites exist.
bool CursorDrawable() { return DisplayReady && !DDError && OffscreenBuf && CursorSet; }

void StartupTextMenus() {
  for (FrameCallback& c : FrameCallbacks) c = FrameCallback{};
  SetupPipeMenu(&GameTextMenu, "LOAD GAME|SAVE GAME|OPTIONS|ABOUT|EXIT", &Font64dc4, &Font64dc9, nullptr, 6);
  SetupPipeMenu(&OptionsTextMenu, "SPEED|SOUND|MAIN MENU", &Font64dc4, &Font64dc9, nullptr, 6);
  SetupPipeMenu(&MainTextMenu, "MAIN MENU", &Font16dr1b, &Font16dr1, nullptr, 6);
  SetupPipeMenu(&CreditsTextMenu, "CREDITS", &Font16dr1b, &Font16dr1, nullptr, 6);
}

// The mouse buttons as the procedure knows them, for the key flags of a
// button message: the other button keeps its held flag.
unsigned HeldKeys(uintptr_t wParam, unsigned changed, bool down) {
  unsigned keys = static_cast<unsigned>(wParam) & (plat::MK_LBUTTON | plat::MK_RBUTTON);
  if (LeftHeld) keys |= plat::MK_LBUTTON;
  if (RightHeld) keys |= plat::MK_RBUTTON;
  if (down)
    keys |= changed;
  else
    keys &= ~changed;
  return keys;
}

}  // namespace

void StartupSpriteSets() {
  struct Entry {
    const char* file;
    RlcSet*& set;
  };
  const Entry sets[] = {{"xrcross.rlc", XrCross},   {"xrcross.rlx", XrCrossX}, {"64x64dc9.rlc", Rlc64dc9},
                        {"64x64dc4.rlc", Rlc64dc4}, {"16x16dr1.rlc", Rlc16dr1}, {"16x16dr1.rlc", Rlc16dr1b},
                        {"32x32r.rlc", Rlc32r},     {"32x32g.rlc", Rlc32g},     {"32x32w.rlc", Rlc32w},
                        {"16x16r.rlc", Rlc16r},     {"16x16y.rlc", Rlc16y},     {"16x16w.rlc", Rlc16w},
                        {"16x16g.rlc", Rlc16g},     {"img.rlc", ImgRlc},        {"img.rlx", ImgRlx}};
  // A set that fails to load stays absent; the start-up goes on.
  for (const Entry& e : sets) LoadRlc(e.file, e.set);
}

void StartupFonts() {
  const struct {
    GlyphFont* font;
    RlcSet* set;
  } fonts[] = {{&Font64dc9, Rlc64dc9}, {&Font64dc4, Rlc64dc4}, {&Font16dr1, Rlc16dr1}, {&Font16dr1b, Rlc16dr1b},
               {&Font32r, Rlc32r},     {&Font32g, Rlc32g},     {&Font32w, Rlc32w},     {&Font16r, Rlc16r},
               {&Font16y, Rlc16y},     {&Font16w, Rlc16w},     {&Font16g, Rlc16g}};
  for (const auto& f : fonts) InitGlyphFont(f.font, f.set, 0);
}

void ReleaseDisplay() {
  DisplayReady = 0;
  CloseDirectDraw();
}

intptr_t GameWndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  int x = plat::LoWord(lParam), y = plat::HiWord(lParam);
  switch (message) {
    case plat::WM_ACTIVATEAPP:
      AppActive = static_cast<int>(wParam);
      break;
    case plat::WM_SETCURSOR:
      return 1;
    case plat::WM_KEYDOWN:
      LastKey = static_cast<int>(wParam);
      KeyWaiting = 1;
      break;
    case plat::WM_MOUSEMOVE:
      if (x != mx || y != my) {
        SetMousePos(x, y, static_cast<unsigned>(wParam));
        if (CursorDrawable()) DrawMouseCursor();
      }
      break;
    case plat::WM_LBUTTONDOWN:
      lp = 1;
      LeftHeld = 1;
      InputPassDone = 0;
      SetMousePos(x, y, HeldKeys(wParam, plat::MK_LBUTTON, true));
      break;
    case plat::WM_LBUTTONUP:
      if (InputPassDone) lp = 0;
      LeftHeld = 0;
      SetMousePos(x, y, HeldKeys(wParam, plat::MK_LBUTTON, false));
      break;
    case plat::WM_RBUTTONDOWN:
      rp = 1;
      RightHeld = 1;
      InputPassDone = 0;
      SetMousePos(x, y, HeldKeys(wParam, plat::MK_RBUTTON, true));
      break;
    case plat::WM_RBUTTONUP:
      if (InputPassDone) rp = 0;
      RightHeld = 0;
      SetMousePos(x, y, HeldKeys(wParam, plat::MK_RBUTTON, false));
      break;
    case plat::WM_CLOSE:
      // A close from outside must not take the display from under a running
      // loop: it becomes the sticky quit request, and the loops leave through
      // the normal shut-down, whose own close then destroys the window.
      if (!ShuttingDown) {
        plat::RequestQuit();
        return 0;
      }
      break;
    case plat::WM_DESTROY:
      ReleaseDisplay();
      MainWnd = 0;
      plat::PostQuit(0);
      break;
    default:
      break;
  }
  return plat::DefWindowProc(message, wParam, lParam);
}

void LoadGameData() {
  LoadBackground();
  LoadGrdTables();
  LoadTilePics();
  LoadMouseCursor("cursor_y.rlc");
  LoadSimulationData();
  LoadRemapTables();
  InitPanelLayout();
}

bool CreateGameWindow(void*, int) {
  plat::RegisterWindowClass("Kernel", GameWndProc);
  int w = 0, h = 0;
  plat::DesktopSize(w, h);
  if (!plat::CreateMainWindow("Kernel", "Game", 0, 0, w, h)) return false;
  MainWnd = 1;

  InitSoundDevice(GameSound);
  SoundDev = &GameSound;
  LoadSoundList("SoundList.txt");
  LoadGameData();

  plat::SetSystemCursorPos(4000, 2000);
  plat::ShowSystemCursor(false);
  KeyWaiting = 0;
  PaletteMade = 0;

  InitDirectDraw();
  LoadPalette("darkw.pal");

  bool timer = false;
  if (!DDError) {
    LockScreen();
    UnlockScreen();
    LockScreen();
    UnlockScreen();
  }
  // A lock that failed leaves DDError set as well.
  if (!DDError) {
    plat::ShowSystemCursor(true);
    plat::ClipSystemCursor(-16, -16, 1500, 1200);
    plat::SetSystemCursorPos(4000, 2000);
    plat::ShowSystemCursor(false);
    plat::ClipSystemCursor(0, 0, ModeWidth - 1, ModeHeight - 1);
    timer = plat::SetTimer(kFrameTimer, 20);
  }
  if (timer) {
    DisplayReady = 1;
    return true;
  }

  char text[64];
  std::snprintf(text, sizeof text, "Direct Draw Init Failed (%08lx)\n",
                static_cast<unsigned long>(plat::DisplayErrorCode()));
  plat::MessageBox(text, "ERROR", plat::MB_OK);
  ReleaseDisplay();
  plat::DestroyMainWindow();
  return false;
}

int WinMain(void* instance, void*, const char*, int showCmd) {
  // A start-up after an earlier shut-down in the same process: the close of
  // that shut-down must not be taken for this one.
  ShuttingDown = 0;
  DisplayReady = 0;
  // What the simulation tells the player reaches the presentation from the
  // first load on.
  ConnectPresentation();
  // 1. The image and the lit-tile cache.
  BufPitch = 1600;
  BufRows = 1200;
  CellShift = 5;
  AllocLitTileCache();
  // 2. Hidden modes and editor tools.
  NationSwitchMode = 0;
  FreePlacement = 0;
  LastAutoSave = 0;
  HillStep = 0;
  PaintMode = 0;
  PaintKind = 0;
  LoadTileCompat("tcomp.txt");
  // 3. The settings, then "mode.dat" over them.
  CommandMode = 0;
  FlyerShadowMode = 2;
  SetDefaultSettings();
  LoadSettingsFile();
  // 4. Display switches, counters and tables.
  ShowHealthBars = 0;
  FpsSecond = 0;
  FPS = 0;
  FpsCount = 0;
  HideDebugInfo = 1;
  BuildFogLevels();
  ScreenModeMenu = 1;
  ResetDeferRing();
  PlaceType = 255;
  ClearHotZones();
  ClearCommands();
  LoadInterface();
  // 5.-7. Sprite sets, glyph fonts, text menus.
  StartupSpriteSets();
  StartupFonts();
  StartupTextMenus();
  // 8. The window, the sound, the data and the display.
  if (!CreateGameWindow(instance, showCmd)) return 0;
  // 9. The network object and the message lines.
  InitNetConnection();
  StartNetLobby();
  InitMessageLines();
  GameTickNo = 0;
  KeyWaiting = 0;

  // 10. The message loop: the top-level loop runs at the first idle moment
  // while the program is active (or when it was asked to quit from outside,
  // so that the shut-down below still writes the settings).
  for (;;) {
    plat::Msg m;
    if (plat::PeekMsg(m, true)) {
      if (m.message == plat::WM_QUIT) return 1;
      plat::DispatchMsg(m);
      continue;
    }
    if (ShuttingDown) {
      // The close was posted; without a window nothing will end the loop.
      if (!plat::MainWindowExists()) return 1;
      continue;
    }
    if (AppActive || plat::QuitRequested()) {
      RunMenus();
      FreeShotPool();
      CloseNetwork();
      SaveSettingsFile();
      ShuttingDown = 1;
      plat::PostMsg(plat::WM_CLOSE);
    }
  }
}
