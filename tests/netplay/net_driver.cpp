// One machine of a network game, for the two-process tests: the program's
// start-up, the session (host or join) and the start handshake as the
// network dialogs will drive them, then the real frames of the game loop
// with commands given at fixed frames. Each frame appends a line to the log
// with what every machine must hold alike.
//
//   net_driver host|join LOG FRAMES [players=N] [jitter=SEED] [quit=FRAME]
//
// The network's address and port come from the environment as for the game.
// Exit status 0 when all frames ran, 2 when the session did not come about.
#include <sys/time.h>
#include <time.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "commands/cmdbuf.h"
#include "commands/lockstep.h"
#include "commands/selection.h"
#include "commands/session.h"
#include "engine/digest.h"
#include "engine/pending.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/tick.h"
#include "map/fog.h"
#include "map/layers.h"
#include "map/mapfiles.h"
#include "map/mapview.h"
#include "map/relief.h"
#include "map/terrain_paint.h"
#include "platform/platform.h"
#include "tests/shell_start.h"
#include "tools/datakit/types.h"
#include "ui/loops.h"
#include "ui/mapmouse.h"
#include "ui/pending.h"
#include "ui/widget_kinds.h"
#include "ui/widgets.h"
#include "units/create.h"
#include "units/nation.h"
#include "units/orders.h"
#include "units/unit.h"

namespace {

// Each nation's three footmen stand here; nation n is player slot n.
constexpr int kUnitCells[2][3][2] = {{{10, 10}, {11, 10}, {10, 11}}, {{40, 40}, {41, 40}, {40, 41}}};

// The commands every machine gives, by frame: nation 0's by the host's
// slot, nation 1's by the other.
void GiveCommands(int nation, int frame) {
  if (nation < 0 || nation > 1) return;  // a third player has no soldiers
  const int (*cells)[2] = kUnitCells[nation];
  const uint16_t x0 = static_cast<uint16_t>(cells[0][0] * 32 - 40), y0 = static_cast<uint16_t>(cells[0][1] * 32 - 40);
  const uint16_t x1 = static_cast<uint16_t>(cells[1][0] * 32 + 72), y1 = static_cast<uint16_t>(cells[2][1] * 32 + 72);
  const uint8_t n = static_cast<uint8_t>(nation);
  const int offset = nation * 7;  // the two players act on different frames
  if (frame == 10 + offset) CmdSelectBox(n, x0, y0, x1, y1);
  if (frame == 20 + offset) CmdGroupMove(n, static_cast<uint8_t>(30 - 10 * nation), static_cast<uint8_t>(25));
  if (frame == 300 + offset) CmdGroupMove(n, static_cast<uint8_t>(15 + 20 * nation), static_cast<uint8_t>(50));
  if (frame == 500 + offset) CmdStop(n);
  if (frame == 600 + offset) CmdPatrol(n, static_cast<uint8_t>(20 + 10 * nation), static_cast<uint8_t>(12));
  if (frame == 800 + offset) CmdDropType(n, datakit::types::kFootman);
}

// After the real start (its map, its nations, each player's first unit):
// the test's soldiers and view.
int g_firstSoldier[2] = {-1, -1};
void AddSoldiers(int ownSlot) {
  LocalNation = 0;
  for (int n = 0; n < NPlayers && n < 2; n++)
    for (const auto& c : kUnitCells[n])
      if (CreateUnit(Nations[n], c[0], c[1], datakit::types::kFootman) == 1 && g_firstSoldier[n] < 0)
        g_firstSoldier[n] = NewUnitID;
  LocalNation = ownSlot;
  mapx = kUnitCells[ownSlot % 2][0][0];
  mapy = kUnitCells[ownSlot % 2][0][1];
}

void StartProgram() {
  shellstart::StartShell();
  GameDelay = 0;
  InitNetConnection();
  StartNetLobby();
}

double Seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The host's wait for its players, then the start; false on time-out.
bool Host(int players) {
  if (!EnumConnectionsMenu() || !InitializeConnection(0) || !CreateSession("host")) return false;
  char names[kMaxNetPlayers][kNameFieldSize];
  for (const double end = Seconds() + 60; Seconds() < end;) {
    ClientWaitStart();
    EnumPlayersMenu(names);
    if (NPlayers >= players) {
      std::strcpy(MapName, "plains96.kv");
      NetNation = 1;
      return HostStartGame();
    }
    NetIdle(5);
  }
  return false;
}

// The join: the session list until it shows one, then the wait for the start.
bool Join() {
  if (!EnumConnectionsMenu() || !InitializeConnection(0)) return false;
  const double end = Seconds() + 60;
  WidgetSet dialog;
  ItemList* sessions = AddItemList(&dialog, nullptr, 0, 0, 6, nullptr, nullptr, nullptr, nullptr);
  for (; Seconds() < end; std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
    EnumSessionsList(sessions);
    if (NSessions > 0 && JoinSession(0, "guest")) break;
    EnumConnectionsMenu();
  }
  char names[kMaxNetPlayers][kNameFieldSize];
  ScreenModeMenu = 1;
  while (ScreenModeMenu != 0 && Seconds() < end) {
    ClientWaitStart();
    // The start fixed the players and their slots: the lobby's list must
    // not recount them after it.
    if (ScreenModeMenu == 0) break;
    EnumPlayersMenu(names);
    NetIdle(5);
  }
  return StartReceived != 0;
}

void LogFrame(FILE* log, int frame, int syncErrors) {
  std::fprintf(log, "%d tick=%d rand=%d digest=%016" PRIx64 " sync=%d sel=%d,%d units", frame, GameTickNo, RandIndex,
               StateDigest(), syncErrors, SelCount[0], SelCount[1]);
  std::fprintf(log, " soldiers=%d,%d", g_firstSoldier[0], g_firstSoldier[1]);
  for (int i = 0; i < MaxObj && i < kMaxUnits; i++)
    if (const Unit* u = UnitTable[i]) std::fprintf(log, " %d:%d,%d,%d", i, u->x, u->y, u->LocalOrder != kNoOrder);
  std::fprintf(log, " players=%d\n", NPlayers);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: net_driver host|join LOG FRAMES [players=N] [jitter=SEED] [quit=FRAME]\n");
    return 1;
  }
  const bool host = std::strcmp(argv[1], "host") == 0;
  const int frames = std::atoi(argv[3]);
  int players = 2, quitAt = -1;
  unsigned jitter = 0;
  for (int i = 4; i < argc; i++) {
    if (std::strncmp(argv[i], "players=", 8) == 0) players = std::atoi(argv[i] + 8);
    if (std::strncmp(argv[i], "jitter=", 7) == 0) jitter = static_cast<unsigned>(std::atoi(argv[i] + 7));
    if (std::strncmp(argv[i], "quit=", 5) == 0) quitAt = std::atoi(argv[i] + 5);
  }
  FILE* log = std::fopen(argv[2], "w");
  if (!log) return 1;

  plat::Init(plat::Backend::Headless);
  StartProgram();
  if (!(host ? Host(players) : Join())) {
    std::fprintf(stderr, "no network game\n");
    return 2;
  }
  AddSoldiers(LocalNation);  // the start made the own slot the local nation

  std::mt19937 delays(jitter);
  LayoutGameScreen();
  RedrawAll();
  FullRedraw = QuitLoop = MenuRequest = 0;
  for (int f = 0; f < frames; f++) {
    PumpMessages();
    GameTick();
    PumpMessages();
    RedrawFrame();
    GiveCommands(LocalNation, f);
    PumpMessages();
    if (jitter) std::this_thread::sleep_for(std::chrono::microseconds(delays() % 3000));
    // The merge's count, before the next drawing of the map view shows and
    // resets it.
    EndGameFrame();
    LogFrame(log, f, SyncErrors);
    MenuRequest = 0;
    if (f == quitAt) {
      // The game menu's quit.
      CloseNetwork();
      break;
    }
  }
  std::fclose(log);
  return 0;
}
