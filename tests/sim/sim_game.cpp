// The simulation alone: a game of computer nations played by the
// simulation's library on the headless platform, with no interface, no
// drawing and no window linked, writing the digest of every tick to
// GAME_DIGEST_LOG as the whole program does. The long-game tests play the
// same game with the program's screen and compare the two logs.
//
//   sim_game MAP TICKS NATION...   (in a directory holding the game's data)
//
// With GAME_SIM_SAVES=PREFIX it also saves the game every 1000 ticks and at
// the end, to PREFIX<tick>.sav, so that two builds can be compared save byte
// for save byte as well as digest for digest.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "airsea/weapons.h"
#include "engine/notices.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/sound_list.h"
#include "engine/startup.h"
#include "engine/tick.h"
#include "map/drawn_steps.h"
#include "map/terrain_paint.h"
#include "platform/platform.h"
#include "saves/loadsave.h"
#include "tests/harness/computer_game.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s MAP TICKS NATION...\n", argv[0]);
    return 2;
  }
  const char* map = argv[1];
  const int ticks = std::atoi(argv[2]);
  std::vector<int> nations;
  for (int i = 3; i < argc; i++) nations.push_back(std::atoi(argv[i]) & 7);

  plat::Init(plat::Backend::Headless);
  // The platform's messages are all this program has to pump; the frame's
  // pacing waits on them as on the window's.
  Notify.Pump = [] {
    plat::Msg m;
    while (plat::PeekMsg(m, true)) {
      if (m.message == plat::WM_QUIT) return true;
    }
    return false;
  };
  RandIndex = 0;
  // The start-up's steps that the simulation reads, in their order.
  LoadTileCompat("tcomp.txt");
  SetDefaultSettings();
  LoadSettingsFile();
  ReadSoundList("SoundList.txt", nullptr);
  LoadSimulationData();
  if (!computer_game::NewGame(map)) {
    std::fprintf(stderr, "sim_game: the map %s did not load\n", map);
    return 1;
  }
  InitWeapons();
  if (std::string failed = computer_game::SeatComputerNations(nations); !failed.empty()) {
    std::fprintf(stderr, "sim_game: %s\n", failed.c_str());
    return 1;
  }
  // The game loop's first full redraw draws the map view once.
  AdvanceDrawnSteps();
  const char* saves = std::getenv("GAME_SIM_SAVES");
  auto save = [saves](int tick) {
    const std::string file = std::string(saves) + std::to_string(tick) + ".sav";
    if (!SaveGame(file.c_str(), "sim_game", 0)) std::fprintf(stderr, "sim_game: %s was not written\n", file.c_str());
  };
  for (int t = 0; t < ticks; t++) {
    PumpNotices();
    GameTick();
    AdvanceDrawnSteps();
    EndGameFrame();
    if (saves && *saves && (t + 1) % 1000 == 0) save(t + 1);
  }
  if (saves && *saves && ticks % 1000 != 0) save(ticks);
  return 0;
}
