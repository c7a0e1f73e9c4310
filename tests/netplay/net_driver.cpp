// One machine of a network game, for the network play tests: the program's
// start-up, then the main menu and the network dialogs driven by scripted
// clicks as a player drives them (the host creates the session and starts
// it once everyone is there, the others join from the session list), then
// the real frames of the game loop with commands given at fixed frames.
// Each frame appends a line to the log with what every machine must hold
// alike, what this machine's screen showed of the pause banner, and when
// the frame ended (the system's monotonic clock, in ms).
//
//   net_driver host|join LOG FRAMES [players=N] [people] [jitter=SEED]
//              [quit=FRAME [slot=SLOT]] [giveup]
//
// The host waits for N players in all (2 by default); "people" ticks the
// people in the network dialog; "quit" leaves through the game menu after
// that frame, only when playing that slot if one is given; "giveup"
// presses F3 the first time the pause banner shows. The network's address
// and port come from the environment as for the game. Exit status 0 when
// all frames ran, 2 when the session did not come about, 3 when the game
// menu did not leave.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "commands/cmdbuf.h"
#include "commands/lockstep.h"
#include "commands/lockstep_draw.h"
#include "commands/selection.h"
#include "commands/session.h"
#include "engine/font.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "engine/shell.h"
#include "engine/tick.h"
#include "engine/this_machine.h"
#include "map/mapfiles.h"
#include "map/mapview.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "tests/harness/menu_clicks.h"
#include "tests/harness/shell_start.h"
#include "tools/datakit/types.h"
#include "ui/gamedialogs.h"
#include "ui/interface.h"
#include "ui/loops.h"
#include "ui/mainmenu.h"
#include "units/create.h"
#include "units/nation.h"
#include "units/unit.h"
#include "ui/widget_kinds.h"
#include "ui/widgets.h"

namespace {

using namespace menu_clicks;
namespace types = datakit::types;

int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
const int64_t g_startMs = NowMs();

// ---- The soldiers and the commands ----

// Each playing nation's three footmen, beside its start cell; nation n is
// player slot n.
struct Cell {
  int x = 0, y = 0;
};
int g_players = 0;
Cell g_start[kMaxNetPlayers];
Cell g_soldierCells[kMaxNetPlayers][3];
int g_firstSoldier[kMaxNetPlayers] = {-1, -1, -1, -1, -1, -1, -1, -1};

// After the real start (its map, its nations, each player's first unit).
void AddSoldiers(int ownSlot) {
  g_players = NPlayers;
  LocalNation = 0;
  for (int n = 0; n < g_players; n++) {
    g_start[n] = {StartPos[n].x, StartPos[n].y};
    for (int i = 0; i < 3; i++) {
      const Cell c{g_start[n].x - 2 + (i == 1), g_start[n].y - 2 + (i == 2)};
      g_soldierCells[n][i] = c;
      if (CreateUnit(Nations[n], c.x, c.y, types::kFootman) == 1 && g_firstSoldier[n] < 0) g_firstSoldier[n] = NewUnitID;
    }
  }
  LocalNation = ownSlot;
  mapx = g_soldierCells[ownSlot][0].x;
  mapy = g_soldierCells[ownSlot][0].y;
}

// A box in map pixels round the cells from (x0, y0) to (x1, y1).
void SelectAround(uint8_t n, int x0, int y0, int x1, int y1) {
  CmdSelectBox(n, static_cast<uint16_t>(x0 * 32 - 40), static_cast<uint16_t>(y0 * 32 - 40),
               static_cast<uint16_t>(x1 * 32 + 72), static_cast<uint16_t>(y1 * 32 + 72));
}
uint8_t Byte(int v) { return static_cast<uint8_t>(std::clamp(v, 1, 250)); }

// The commands every machine gives, by frame: each nation's by its own
// player's machine. The soldiers are group 1, the worker group 2.
void GiveCommands(int nation, int frame) {
  if (nation < 0 || nation >= g_players) return;
  const uint8_t n = static_cast<uint8_t>(nation);
  const Cell* soldiers = g_soldierCells[nation];
  const Cell home = g_start[nation];
  const int f = frame - nation * 7;  // the players act on different frames
  if (f == 10) SelectAround(n, soldiers[0].x, soldiers[0].y, soldiers[1].x, soldiers[2].y);
  if (f == 11) CmdStoreGroup(n, 1);
  if (f == 20) CmdGroupMove(n, Byte(home.x + 8), Byte(home.y - 3));
  if (f == 40) SelectAround(n, home.x + 5, home.y + 5, home.x + 5, home.y + 5);
  if (f == 41) CmdStoreGroup(n, 2);
  if (f == 42) CmdBuild(n, Byte(home.x), Byte(home.y), types::kTownCentre);
  if (f == 100) CmdGroupMove(n, Byte(home.x + 2), Byte(home.y - 2));
  if (f == 300) CmdRecallGroup(n, 1);
  if (f == 301) CmdGroupMove(n, Byte(home.x + 3), Byte(home.y + 12));
  if (f == 500) CmdStop(n);
  if (f == 600) CmdPatrol(n, Byte(home.x - 2), Byte(home.y + 6));
  if (f == 800) CmdDropType(n, types::kFootman);
  if (f == 1500) CmdRecallGroup(n, 2);
  if (f == 1501) CmdHarvest(n, Byte(home.x + 9), Byte(home.y + 1), 1);
  // From then on the soldiers march on a neighbour every 1000 frames and
  // come back half way between.
  if (f >= 2000 && f % 500 == 0) {
    const Cell to = g_start[(nation + 1 + f / 1000) % g_players];
    CmdRecallGroup(n, 1);
    if (f % 1000 == 0)
      CmdAttackPoint(n, Byte(to.x + 2), Byte(to.y + 2));
    else
      CmdGroupMove(n, Byte(home.x - 2), Byte(home.y - 2));
  }
}

// ---- The pause banner on the screen ----

// The banner's pixels as its font draws them, where the exchange draws it.
struct Pixel {
  int x, y;
  uint8_t colour;
};
std::vector<Pixel> g_banner;

// Drawn once into the image before the game's first full redraw paints
// over it.
void LearnBanner() {
  int x = 0, y = 0;
  PauseBannerPlace(x, y);
  const int w = GetTextWidth(kPauseText, &PassiveFont);
  const int top = std::max(0, y - 64), bottom = std::min(ScreenHeight, y + 64);
  const int left = std::max(0, x - 16), right = std::min(ScreenWidth, x + w + 16);
  ResetClipWindow();
  for (int r = top; r < bottom; r++) std::memset(DrawBase + r * ImagePitch + left, 0, static_cast<size_t>(right - left));
  DrawFontText(x, y, kPauseText, &PassiveFont);
  for (int r = top; r < bottom; r++)
    for (int c = left; c < right; c++)
      if (const uint8_t v = DrawBase[r * ImagePitch + c]) g_banner.push_back({c, r, v});
}

// Nine in ten of the banner's pixels stand on the screen.
bool BannerOnScreen() {
  if (g_banner.empty()) return false;
  uint8_t* base = nullptr;
  int pitch = 0;
  if (!plat::DisplayLock(base, pitch)) return false;
  size_t same = 0;
  for (const Pixel& p : g_banner) same += base[p.y * pitch + p.x] == p.colour;
  plat::DisplayUnlock();
  return same * 10 >= g_banner.size() * 9;
}

// ---- The set-up through the menus ----

enum class Phase { SetUp, Playing };
Phase g_phase = Phase::SetUp;
bool g_host = false;
int g_wantPlayers = 2;
bool g_startClicked = false;
// While the frame's exchange runs: was the banner seen on the screen.
bool g_inExchange = false, g_bannerSeen = false;
// The player gives up on a stalled game with F3 once.
bool g_giveUp = false;

void OnPump() {
  // The clock of a real machine: a wait of some seconds is as long for the
  // game as it is here, however often it pumps meanwhile.
  static int64_t clock = 0;
  const int64_t real = NowMs() - g_startMs;
  clock = std::max(clock, real);
  plat::headless::SetClock(static_cast<uint32_t>(clock));
  if (g_phase == Phase::Playing) {
    if (g_inExchange && !g_bannerSeen && plat::headless::PumpCount() % 8 == 0) g_bannerSeen = BannerOnScreen();
    if (g_giveUp && g_bannerSeen) {
      g_giveUp = false;
      plat::headless::Post(plat::headless::KeyDown(plat::VK_F3));
    }
    return;
  }
  if (real > 120000) plat::RequestQuit();  // the set-up never came about
  // Clicks go one after the other: the next only once the last one has had
  // its time (a look-up or a join blocks the dialog for a while).
  static int64_t lastBusy = 0;
  if (plat::headless::StepsLeft() != 0) lastBusy = real;
  if (real - lastBusy < 300 || !NetConn || StartReceived) return;
  if (g_host) {
    // In the host's wait: start once every player has joined.
    if (NetConn->object && NPlayers >= g_wantPlayers && !g_startClicked) {
      g_startClicked = true;
      Idle();
      Click(kHostGo);
    }
  } else if (!NetConn->object) {
    // In the session list: refresh until the host's session shows, pick it
    // and join.
    Click(kRefresh);
    Click(NetRow(0));
    Click(kJoinGo);
  }
}

// The main menu's network game: true when this machine's game was set up.
bool SetUpByMenus(bool people) {
  Click(MainMenuItem(ChoiceNetwork));
  if (people) Click(kPeople);
  if (g_host) {
    Click(kCreate);
    Click(NetRow(1));  // coast128, plains96, wide254
    Click(kHostGo);
  } else {
    Click(kJoinList);
  }
  while (!plat::QuitRequested()) {
    if (MainMenu() == ChoiceSingle) return StartReceived != 0 && NPlayers >= 2;
  }
  return false;
}

void LogFrame(FILE* log, int frame, int syncErrors, bool bannerAfterRedraw) {
  std::fprintf(log, "%d tick=%d rand=%d sync=%d sel=", frame, GameTickNo, RandIndex, syncErrors);
  for (int n = 0; n < g_players; n++) std::fprintf(log, "%s%d", n ? "," : "", SelCount[n]);
  std::fprintf(log, " soldiers=");
  for (int n = 0; n < g_players; n++) std::fprintf(log, "%s%d", n ? "," : "", g_firstSoldier[n]);
  std::fprintf(log, " units");
  for (int i = 0; i < MaxObj && i < kMaxUnits; i++)
    if (const Unit* u = UnitTable[i]) std::fprintf(log, " %d:%d,%d,%d", i, u->x, u->y, u->LocalOrder != kNoOrder);
  std::fprintf(log, " wait=%d banner=%d after=%d players=%d at=%lld\n", NetWaiting, g_bannerSeen, bannerAfterRedraw,
               NPlayers, static_cast<long long>(NowMs()));
}

// The game menu's "ПРЕРВАТЬ ИГРУ", opened by F12 as a player opens it.
bool LeaveByGameMenu() {
  if (!MenuRequest || MenuRequestKind != 1) return false;
  Idle();
  Click(InGameItem(30));
  return GameMenu() == 255;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: net_driver host|join LOG FRAMES [players=N] [people] [jitter=SEED] [quit=FRAME [slot=SLOT]] "
                 "[giveup]\n");
    return 1;
  }
  g_host = std::strcmp(argv[1], "host") == 0;
  const int frames = std::atoi(argv[3]);
  int quitAt = -1, quitSlot = -1;
  unsigned jitter = 0;
  bool people = false;
  for (int i = 4; i < argc; i++) {
    if (std::strncmp(argv[i], "players=", 8) == 0) g_wantPlayers = std::atoi(argv[i] + 8);
    if (std::strncmp(argv[i], "jitter=", 7) == 0) jitter = static_cast<unsigned>(std::atoi(argv[i] + 7));
    if (std::strncmp(argv[i], "quit=", 5) == 0) quitAt = std::atoi(argv[i] + 5);
    if (std::strncmp(argv[i], "slot=", 5) == 0) quitSlot = std::atoi(argv[i] + 5);
    if (std::strcmp(argv[i], "people") == 0) people = true;
    if (std::strcmp(argv[i], "giveup") == 0) g_giveUp = true;
  }
  FILE* log = std::fopen(argv[2], "w");
  if (!log) return 1;

  plat::Init(plat::Backend::Headless);
  plat::headless::SetPumpHook(OnPump);
  LoadMenus();
  if (!shellstart::StartShell()) return 1;
  GameDelay = 0;
  InitNetConnection();
  StartNetLobby();
  if (!SetUpByMenus(people) || plat::headless::StepsLeft() != 0) {
    std::fprintf(stderr, "no network game, or clicks of the set-up left for the game\n");
    return 2;
  }
  AddSoldiers(LocalNation);  // the start made the own slot the local nation
  if (quitSlot >= 0 && quitSlot != LocalNation) quitAt = -1;

  std::mt19937 delays(jitter);
  LayoutGameScreen();
  LearnBanner();
  RedrawAll();
  FullRedraw = QuitLoop = MenuRequest = 0;
  g_phase = Phase::Playing;
  for (int f = 0; f < frames; f++) {
    if (f == quitAt) plat::headless::Post(plat::headless::KeyDown(plat::VK_F12));
    PumpMessages();
    GameTick();
    PumpMessages();
    RedrawFrame();
    const bool bannerAfterRedraw = BannerOnScreen();
    GiveCommands(LocalNation, f);
    PumpMessages();
    if (jitter) std::this_thread::sleep_for(std::chrono::microseconds(delays() % 3000));
    g_inExchange = true;
    g_bannerSeen = false;
    EndGameFrame();
    g_inExchange = false;
    // The merge's count, before the next drawing of the map view shows and
    // resets it.
    LogFrame(log, f, SyncErrors, bannerAfterRedraw);
    if (f == quitAt) {
      const bool left = LeaveByGameMenu();
      CloseNetwork();
      std::fclose(log);
      return left ? 0 : 3;
    }
    MenuRequest = 0;
  }
  std::fclose(log);
  return 0;
}
