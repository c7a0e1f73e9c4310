#include "engine/tick.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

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

// The second unit pass: the ships' step and the local nation's rally
// markers. The ships' step does nothing for a unit of another layer: the
// layer is tested here, which spares a call for most units.
void SecondPassStep(Unit* u) {
  const bool ship = u->Layer == 1;
  if (u->NNum == LocalNation && u->DestX != 0 && u->Selected) AddRallyMarker(u->DestX, u->DestY);
  if (ship) ProcessShip(u);
}

// Whether the unit may have work in the second pass: a ship, or a selected
// unit of the local nation. Nothing the tick does between the passes makes
// a unit a ship, changes its nation or selects it; a unit made meanwhile
// is in a slot opened since.
bool MayRunSecondPass(const Unit& u) { return u.Layer == 1 || (u.NNum == LocalNation && u.Selected); }

// The slots the first pass saw such a unit in, one bit a slot. Scratch of
// the tick, rebuilt by every first pass: not digested.
uint64_t SecondPassSlots[kMaxUnits / 64];

// The second pass reads only the records of the slots the first pass
// noted, in slot order, while no slot is opened; from the first slot
// opened since the first pass on it reads every one, as a plain pass does.
void SecondPass(uint32_t openedBefore) {
#ifndef NDEBUG
  for (int i = 0; i < MaxObj && i < kMaxUnits; i++)
    assert(SlotsOpened() != openedBefore || !UnitTable[i] || !MayRunSecondPass(*UnitTable[i]) ||
           ((SecondPassSlots[i >> 6] >> (i & 63)) & 1));
#endif
  int i = 0;
  for (int w = 0; SlotsOpened() == openedBefore && w * 64 < std::min<int>(MaxObj, kMaxUnits); w++)
    for (uint64_t bits = SecondPassSlots[w]; bits != 0 && SlotsOpened() == openedBefore; bits &= bits - 1) {
      i = w * 64 + std::countr_zero(bits);
      if (i >= MaxObj) break;
      if (Unit* u = UnitTable[i]) SecondPassStep(u);
      i++;
    }
  if (SlotsOpened() == openedBefore) return;
  for (; i < MaxObj && i < kMaxUnits; i++)
    if (Unit* u = UnitTable[i]) SecondPassStep(u);
}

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
  // The first pass also notes the slots the second has work for.
  const uint32_t openedBefore = SlotsOpened();
  std::memset(SecondPassSlots, 0, sizeof SecondPassSlots);
  for (int i = 0; i < MaxObj && i < kMaxUnits; i++)
    if (Unit* u = UnitTable[i]) {
      SecondPassSlots[i >> 6] |= static_cast<uint64_t>(MayRunSecondPass(*u)) << (i & 63);
      ProcessUnit(*u);
    }
  if (AfterUnitPass) AfterUnitPass();
  MoveUnits();
  ClearAsks();
  SecondPass(openedBefore);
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
