#include "saves/clear.h"

#include <algorithm>
#include <iterator>

#include "ai/city.h"
#include "airsea/flyers.h"
#include "airsea/missiles.h"
#include "airsea/shots.h"
#include "commands/selection.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "map/drawn_steps.h"
#include "units/antibug.h"
#include "units/create.h"
#include "units/nation.h"
#include "units/walls.h"

// Every list is swapped for an empty one, not just cleared, so its memory
// goes now; every pointer is nulled and every count zeroed as it goes, so
// a second call finds nothing to release.
void MonsterType::FreeTypeData() {
  std::string().swap(Name);
  std::vector<uint16_t>().swap(Upgrades);
  NUpgrades = 0;
  std::vector<uint16_t>().swap(Buttons);
  NButtons = 0;
}

void Nation::FreeNationData() {
  // Every slot, not only those below NMon: a load cut short may have left
  // types past the count it reached.
  for (int t = 0; t < MaxTypes; t++) {
    if (Mon[t]) {
      Mon[t]->FreeTypeData();
      delete Mon[t];
      Mon[t] = nullptr;
    }
    std::vector<uint16_t>().swap(ProduceList[t]);
    ProduceCount[t] = 0;
  }
  NMon = 0;
  for (int i = 0; i < MaxAccessRules; i++) {
    std::vector<uint16_t>().swap(AccessList[i]);
    AccessCount[i] = 0;
  }
  NUnits = 0;
  NFarms = 0;
  NAccess = 0;
  NAbsNeed = 0;
  for (NationMenu* m : {&LandMenu, &WaterMenu, &AirMenu, &CommonMenu}) {
    std::vector<uint16_t>().swap(m->List);
    m->Count = 0;
  }
  FreeAnimations();
  for (IconDef*& icon : Icons) {
    delete icon;
    icon = nullptr;
  }
  NIcons = 0;
  for (Upgrade*& u : UpgradeList) {
    delete u;
    u = nullptr;
  }
  UpgradeCount = 0;
  // The plan's lists too: a nation whose plan file is missing next time
  // must not run the last game's plan.
  for (int g = 0; g < MaxAiGroups; g++) {
    std::vector<uint16_t>().swap(AiGroupList[g]);
    AiGroupSize[g] = AiGroupTotal[g] = 0;
  }
  AiGroupCount = 0;
  for (int s = 0; s < MaxAiSteps; s++) {
    std::vector<AiReq>().swap(AiReqList[s]);
    std::vector<AiTodo>().swap(AiTodoList[s]);
    AiReqCount[s] = AiTodoCount[s] = 0;
  }
  AiStepCount = 0;
  AiStep = 0;
}

void ClearGameState() {
  for (Nation& n : Nations) n.FreeNationData();
  // Every unit's cargo, waypoints, orders and motion program, the slots,
  // the order and block pools with the deferred ring, the block counts and
  // the formation group.
  ClearUnitTable();
  ClearSelections();
  ClearFlyGrid();
  ClearWalls();
  // A wall half drawn when the last game ended is not this game's.
  DropWallTool();
  ClearShotPool();
  // Entries freed by their own rule (zeroed ones would name shot slot 0),
  // and no sent flag of the last game left over.
  ClearTrackedShots();
  for (TrackedShot& t : TrackedShots) t.Sent = 0;
  ClearGuards();
  ClearInfluence();
  ResetDrawnSteps();
}
