#include "saves/clear.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "ai/city.h"
#include "airsea/flyers.h"
#include "airsea/missiles.h"
#include "airsea/shots.h"
#include "commands/selection.h"
#include "descriptions/monster_type.h"
#include "descriptions/nation_file.h"
#include "engine/this_machine.h"
#include "map/drawn_steps.h"
#include "units/antibug.h"
#include "units/create.h"
#include "units/nation.h"
#include "units/walls.h"

namespace {
template <class T>
[[gnu::noinline]] void ReleaseHeld(std::vector<T>& list) {
  std::vector<T>().swap(list);
}
// A list that holds no memory is left as it is (most of a nation's
// thousands are): the test is made where the list is, not in a call.
template <class T>
[[gnu::always_inline]] inline void Release(std::vector<T>& list) {
  if (list.capacity()) ReleaseHeld(list);
}
}  // namespace

// Every list is swapped for an empty one, not just cleared, so its memory
// goes now; every pointer is nulled and every count zeroed as it goes, so
// a second call finds nothing to release.
void MonsterType::FreeTypeData() {
  std::string().swap(Name);
  Release(Upgrades);
  NUpgrades = 0;
  Release(Buttons);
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
    Release(ProduceList[t]);
    ProduceCount[t] = 0;
  }
  NMon = 0;
  for (int i = 0; i < MaxAccessRules; i++) {
    Release(AccessList[i]);
    AccessCount[i] = 0;
  }
  NUnits = 0;
  NFarms = 0;
  NAccess = 0;
  NAbsNeed = 0;
  for (NationMenu* m : {&LandMenu, &WaterMenu, &AirMenu, &CommonMenu}) {
    Release(m->List);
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
    Release(AiGroupList[g]);
    AiGroupSize[g] = AiGroupTotal[g] = 0;
  }
  AiGroupCount = 0;
  for (int s = 0; s < MaxAiSteps; s++) {
    Release(AiReqList[s]);
    Release(AiTodoList[s]);
    AiReqCount[s] = AiTodoCount[s] = 0;
  }
  AiStepCount = 0;
  AiStep = 0;
}

void Nation::TakeFrom(Nation& other) {
  if (&other == this) return;
  FreeNationData();
  *this = std::move(other);
  // The records are this nation's now; the moved tables left the other empty.
  std::fill(std::begin(other.Mon), std::end(other.Mon), nullptr);
  other.NMon = 0;
  std::fill(std::begin(other.UpgradeList), std::end(other.UpgradeList), nullptr);
  other.UpgradeCount = 0;
  std::fill(std::begin(other.Icons), std::end(other.Icons), nullptr);
  other.NIcons = 0;
  other.CityLink = nullptr;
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
