// Placeholders for work of this subsystem that is not built yet.
#include "saves/pending.h"

#include <algorithm>
#include <iterator>

#include "airsea/missiles.h"
#include "airsea/pending.h"
#include "airsea/shots.h"
#include "commands/selection.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "engine/pending.h"
#include "units/create.h"
#include "units/nation.h"
#include "units/walls.h"

// Until the clearing is built: what a nation's description gave it.
void Nation::FreeNationData() {
  for (MonsterType*& t : Mon) {
    delete t;
    t = nullptr;
  }
  NMon = 0;
  for (Upgrade*& u : UpgradeList) {
    delete u;
    u = nullptr;
  }
  UpgradeCount = 0;
  for (IconDef*& i : Icons) {
    delete i;
    i = nullptr;
  }
  NIcons = 0;
  NUnits = NFarms = 0;
  FreeAnimations();
}

// Until the clearing is built: what the save loader needs emptied.
void ClearGameState() {
  pending::Call("ClearGameState");
  for (Nation& n : Nations) n.FreeNationData();
  ClearUnitTable();
  ClearSelections();
  for (FlyCell& c : FlyGrid) {
    c.Count = 0;
    std::fill(std::begin(c.Units), std::end(c.Units), 0xFFFF);
  }
  ClearWalls();
  ClearShotPool();
  ClearTrackedShots();
}

void SaveByCommand(int nation, int32_t key, const char* name) {
  pending::Call("SaveByCommand", std::to_string(nation) + "," + std::to_string(key) + "," + name);
}
void LoadByCommand(int nation, int32_t key, const char* name) {
  pending::Call("LoadByCommand", std::to_string(nation) + "," + std::to_string(key) + "," + name);
}
