#include "engine/tick.h"

#include <algorithm>

#include "ai/city.h"
#include "airsea/flyers.h"
#include "airsea/missiles.h"
#include "airsea/spells.h"
#include "airsea/water.h"
#include "commands/cmdbuf.h"
#include "commands/executor.h"
#include "commands/lockstep.h"
#include "engine/digest.h"
#include "engine/notices.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/this_machine.h"
#include "map/fog.h"
#include "map/layers.h"
#include "map/terrain_paint.h"
#include "platform/platform.h"
#include "saves/loadsave.h"
#include "units/asks.h"
#include "units/building.h"
#include "units/orders.h"
#include "units/formation.h"
#include "units/rally.h"
#include "units/walls.h"
#include "units/unit.h"
#include "units/unit_step.h"

void (*AfterUnitPass)() = nullptr;
void (*BeforeCityStep)(int nation) = nullptr;
int GameTickNo = 0;
int TickStart = 0;
int FpsCount = 0, FpsSecond = 0, FPS = 0;
int SyncRandSample = 0, SyncIndexSample = 0;
int LastAutoSave = 0, GameStartTime = 0;
uint8_t EditorMode = 0;

namespace {

constexpr int kAutosavePeriodMs = 60000;
constexpr uint32_t kFirstAutosaveDelayMs = 180000;
constexpr int kMaxFrameDelayMs = 100;

int Now() { return static_cast<int>(plat::TickCount()); }

void ResetTools() {
  HillPen = 3;
  PaintPen = 2;
  PaintKind = 0;
  HillMode = 0;
  PaintMode = 0;
}

}  // namespace

void GameTick() {
  CountUnits();
  TickStart = Now();
  ClearRallyMarkers();
  if (static_cast<int>(plat::TimeOfDay()) != FpsSecond) {
    FPS = FpsCount;
    FpsCount = 0;
    FpsSecond = static_cast<int>(plat::TimeOfDay());
  }
  // The sample is drawn before the count goes up: at ticks 0, 64, 128, ...
  if ((GameTickNo & 63) == 0) {
    SyncRandSample = GetRandom();
    SyncIndexSample = RandIndex;
  }
  FpsCount++;
  GameTickNo = static_cast<int>(static_cast<unsigned>(GameTickNo) + 1u);

  if (Notify.Keys) Notify.Keys();
  int k = GameTickNo & 7;
  if (BeforeCityStep) BeforeCityStep(k);
  Cities[k].ProcessCity();
  if (k == 0) CountNationStats();

  ClearAsks();
  ForEachUnit([](Unit* u) { ProcessUnit(*u); });
  if (AfterUnitPass) AfterUnitPass();
  MoveUnits();
  ClearAsks();

  // The ships' step does nothing for a unit of another layer: the layer is
  // tested here, which spares a call for most units. The rally test reads
  // the nation first: it lies near the layer in the record, and most units
  // are another nation's.
  ForEachUnit([](Unit* u) {
    const bool ship = u->Layer == 1;
    if (u->NNum == LocalNation && u->DestX != 0 && u->Selected) AddRallyMarker(u->DestX, u->DestY);
    if (ship) ProcessShip(u);
  });
  MoveShips();

  ClearAirMap();
  StepFlyers();
  MarkAirMap();

  RunDeferredOrders();
  UpdateFormGroup();
  ProcessWalls();
  InterceptShots();
  if (k == 0) AssignSeekers();
  LogTickDigest();
}

void EndGameFrame() {
  NetExchange();
  ExecuteCommands();
  RunSpells();

  uint32_t now = plat::TickCount();
  if (static_cast<int32_t>(now - static_cast<uint32_t>(LastAutoSave)) > kAutosavePeriodMs) {
    if (NPlayers > 1) {
      // In network play the host's save command reaches every machine.
      if (MyPlayerID == HostPlayerID) CmdSaveGame(LocalNation, static_cast<int>(now), AutosaveName);
    } else {
      SaveGame("saveAUTO.sav", "АВТОСОХРАНЕНИЕ", 0);
    }
    LastAutoSave = Now();
  }

  // A busy wait of message pumps; a delay out of its range is held to it so
  // that no setting can stall the frames. With no pump connected there is
  // nothing to wait on (the headless clock moves only with the pumps).
  if (!Notify.Pump) return;
  uint32_t delay = static_cast<uint32_t>(std::clamp(GameDelay, 0, kMaxFrameDelayMs));
  do {
    PumpNotices();
  } while (plat::TickCount() - static_cast<uint32_t>(TickStart) < delay);
}

void ResetForGame() {
  ResetTools();
  ClearFormGroup();
  ClearInfluence();
  EditorMode = 0;
  FogOn = 1;
  if (Notify.ModeStart) Notify.ModeStart(false);
  PickStartPos = 0;
  MyUnitCount = 1;
  OtherUnitCount = 1;
  GameStartTime = Now();
  LastAutoSave = static_cast<int>(plat::TickCount() + kFirstAutosaveDelayMs);
}

void ResetForEditor() {
  ResetTools();
  ClearFormGroup();
  ClearInfluence();
  EditorMode = 1;
  FogOn = 0;
  if (Notify.ModeStart) Notify.ModeStart(true);
  PickStartPos = 0;
  MyUnitCount = 1;
  OtherUnitCount = 1;
  LastAutoSave = static_cast<int>(plat::TickCount() + kFirstAutosaveDelayMs);
}

void DigestTickState(DigestWriter& w) {
  w.I32(GameTickNo);
  w.U8(EditorMode);
}
