#include "units/create.h"

#include <algorithm>
#include <cstring>

#include "ai/city.h"
#include "airsea/flyers.h"
#include "airsea/ships.h"
#include "airsea/weapons.h"
#include "commands/executor.h"
#include "descriptions/monster_type.h"
#include "engine/notices.h"
#include "engine/random.h"
#include "map/layers.h"
#include "units/asks.h"
#include "units/formation.h"
#include "units/harvest.h"
#include "units/orders.h"
#include "units/unit.h"
#include "units/unit_step.h"

uint16_t NewUnitID = kNoUnit;

namespace {

// The shot a destroyed building scatters: weapon kind 3 of the weapon file.
constexpr int kDebrisWeapon = 3;

int NationIndex(const Nation& n) {
  for (int i = 0; i < 8; i++)
    if (&Nations[i] == &n) return i;
  return -1;
}

Nation* OwnerOf(const Unit& u) { return u.Owner < 8 ? &Nations[u.Owner] : nullptr; }

// A unit counts as alive while its slot holds it and it is not dying.
bool Alive(const Unit& u) { return u.OID < kMaxUnits && UnitTable[u.OID] == &u && !u.Dead; }

void FreeWaypoints(Unit& u) {
  u.WayX.clear();
  u.WayX.shrink_to_fit();
  u.WayY.clear();
  u.WayY.shrink_to_fit();
  u.NWay = u.CurWay = 0;
}

// The motion program, then the orders one by one from the head.
void FreeOrderList(Unit& u) {
  FreeMotion(u);
  // Bounded by the pool, so a damaged list cannot hold the game here.
  for (int n = 0; u.LocalOrder != kNoOrder && n < kOrderPoolSize; n++) {
    uint16_t head = u.LocalOrder;
    if (head >= kOrderPoolSize) break;
    uint16_t next = OrderPool[head].next;
    FreeOrder(u, head);
    u.LocalOrder = next;
  }
  u.LocalOrder = kNoOrder;
}

void DropKindCount(const Unit& u) {
  if (uint8_t* c = KindCounter(u.NNum, u.x, u.y, u.UnitKind)) --*c;
}

// Passengers die with their transport, silently and without a corpse;
// their KindCount entries went when they boarded.
void RemovePassengers(Unit& t) {
  Nation* n = OwnerOf(t);
  int count = std::min<int>(t.NCargo, kCargoRoom);
  for (int i = 0; i < count; i++) {
    uint16_t id = t.Cargo[i];
    Unit* p = UnitAt(id);
    if (!p || p == &t) continue;
    FreeWaypoints(*p);
    FreeMotion(*p);
    ClearOrders(*p);
    UnitTable[id] = nullptr;
    if (n) n->NUnits--;
  }
  // The list goes with them, so nothing later finds the freed slots in it.
  t.Cargo.fill(0);
  t.NCargo = 0;
}

// A ship's anchor cell. A ship off the grid (a tanker inside its
// platform) holds no cell, so it gives none back.
void ReleaseWater(const Unit& u) {
  if (!OnMap(u.x, u.y)) return;
  const int i = u.y * kMapSide + u.x;
  if (UnitMap[i] != u.OID) return;
  WLock[i] = WMap[i] = 0;
  UnitMap[i] = kNoUnit;
}

// Death of a flyer: out of the grid, three explosions, out of AirMap.
void FlyerDies(Unit& u) {
  RemoveFromFlyCell(u);
  for (int k = 0; k < 3; k++) {
    int row = GetRandom();
    int col = GetRandom();
    SpawnExplosion(u.FineX / 4 + (col & 255) - 128, u.FineY / 4 + (row & 255) - 128);
  }
  std::fill(AirMap, AirMap + kMapCells, kNoUnit);
  StartAnim(u, 2);
  u.AnimSpeed = 1;
  u.Dead = true;
  UnitTable[u.OID] = nullptr;
}

bool IsFarm(const Unit& u) {
  const MonsterType* t = u.Type();
  return t && (t->UnitFlags & MonsterType::UF_FARM);
}

void StartDeathAnim(Unit& u) {
  SetAnimSlot(u, 3, 3, 0);
  StartAnim(u, 3);
  u.Dead = true;
  u.AnimTick = 0;
  u.AnimSpeed = 1;
}

}  // namespace

int LowestFreeSlot() {
  for (int i = 0; i < kMaxUnits; i++)
    if (!UnitTable[i]) return i;
  return -1;
}

Unit& OpenSlot(int slot) {
  Unit& u = UnitStore[slot];
  u = Unit{};
  UnitTable[slot] = &u;
  NoteOpenedSlot(slot);
  if (slot >= MaxObj) MaxObj = static_cast<uint16_t>(slot + 1);
  return u;
}

int GroundSide(const Unit& u) { return u.capBuilding ? std::max<int>(u.SizeX, 1) : 1; }

bool GroundFree(int x, int y, int side) {
  for (int cy = y; cy < y + side; cy++)
    for (int cx = x; cx < x + side; cx++) {
      if (!OnMap(cx, cy)) return false;
      int i = cy * kMapSide + cx;
      if (UnitMap[i] != kNoUnit || LLock[i] != 0) return false;
    }
  return true;
}

void LockGround(Unit& u) {
  int side = GroundSide(u);
  for (int y = u.y; y < u.y + side; y++)
    for (int x = u.x; x < u.x + side; x++) {
      if (!OnMap(x, y)) continue;
      int i = y * kMapSide + x;
      if (LLock[i] == 0) IncCellLocks(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
      LLock[i] = 1;
      if (u.capBuilding) LMap[i] = WLock[i] = WMap[i] = 1;
      UnitMap[i] = u.OID;
    }
}

void InitUnit(Unit& u, const MonsterType& t) {
  u.ProgressMax = u.Progress = u.Magic = 0;
  u.MaxMagic = t.MaxMagic;
  u.DamageFactor = 16;
  u.FactorTimer = 0;
  u.NCargo = 0;
  u.IsTransport = t.MoveFlags & MonsterType::MF_TRANSPORT;
  u.Cargo.fill(0);
  u.Reserved118 = 0;
  u.Serial = static_cast<uint16_t>(GetRandom());
  u.Aboard = false;
  u.Spare35 = 0;
  u.Burning = false;
  u.DepotFlags = 0;
  if (t.FireFlags & MonsterType::FF_TAKES_GOLD) u.DepotFlags |= 2;
  if (t.FireFlags & MonsterType::FF_TAKES_WOOD) u.DepotFlags |= 4;
  if (u.DepotFlags != 0) NoteDepot(u);
  u.Lifter = kNoUnit;
  u.Regenerates = t.Regenerates;
  u.SeekWalls = u.AIUnit = false;
  u.Defender = t.SpecialFlags & MonsterType::SF_ANTINUCLEAR;
  if (u.Defender) {
    u.Charges = 1;
    u.Reload = 3000;
  } else {
    u.Charges = 0;
  }
  u.Transformable = t.SpecialFlags & MonsterType::SF_UFOTRANSFORM;
  u.DestX = u.DestY = 0;
  u.capBuilding = t.KindFlags & MonsterType::KF_BUILDING;
  u.AutoWork = false;
  FreeWaypoints(u);
  u.PathDestX = u.PathDestY = 0;
}

void CopyTypeFields(Unit& u, MonsterType& type) {
  u.Teleport = type.MoveFlags & MonsterType::MF_TELEPORT;
  u.UnitKind = type.Kind;
  u.SeeRange = type.Vision;
  u.SearchTries = type.SearchTries;
  u.LightMode = type.LightMode;
  u.LightRange = type.LightRange;
  u.DangerZone = type.DangerZone;
  u.NoSearchVictim = type.UnitFlags & MonsterType::UF_NOSEARCHVICTIM;
  u.NoAnswer = type.UnitFlags & MonsterType::UF_NOANSWER;
  u.NeedNoHelp = type.UnitFlags & MonsterType::UF_NEEDNOHELP;
  u.ShotDX = type.WeaponCenterX;
  u.ShotDY = type.WeaponCenterY;
  u.ReloadTime = static_cast<uint8_t>(type.DelayTime);
  u.IsTown = type.UnitFlags & MonsterType::UF_TOWN;
  u.Worker = type.BuildFlags & MonsterType::BF_CANBUILD;
  u.Mobile = !(type.KindFlags & MonsterType::KF_BUILDING);
  if (type.SizeX == 0) type.SizeX = 1;
  if (type.SizeY == 0) type.SizeY = 1;
  u.SizeX = type.SizeX;
  u.SizeY = type.SizeY;
  u.Life = u.MaxLife = type.Life;
  u.WeaponRec = type.MainWeapon;
}

void StartStanding(Unit& u) {
  for (AnimSlotEntry& s : u.AnimSlot) s = AnimSlotEntry{};
  SetAnimSlot(u, 0, 0, 0);
  StartAnim(u, 0);
  u.OrderPrio = 0;
  u.AnimTick = 0;
  u.AnimSpeed = 10;
  u.Countdown = 0;
  u.SubX = u.SubY = 0;
  u.IdleTicks = 100;
  u.Dead = false;
}

void OpenUnit(Unit& u, Nation& nation, MonsterType& type, int typeIndex, int x, int y) {
  const int slot = static_cast<int>(&u - UnitStore);
  NewUnitID = static_cast<uint16_t>(slot);
  PlayOrderSound(x, y, static_cast<int16_t>(type.BornSound));
  if (uint8_t* c = KindCounter(nation.NatNum, static_cast<uint8_t>(x), static_cast<uint8_t>(y), type.Kind)) ++*c;
  InitUnit(u, type);
  CopyTypeFields(u, type);

  u.Teleporting = false;
  u.IsShip = false;
  u.Owner = static_cast<uint8_t>(NationIndex(nation));
  u.Ready = true;
  u.Reload = 0;
  u.WorkTarget = kNoUnit;
  u.WorkState = u.Carried = u.Charges = 0;
  u.NNum = nation.NatNum;
  u.NIndex = static_cast<uint16_t>(typeIndex);
  u.IdleAnim = 0;
  u.MoveAnim = 1;
  u.GroupLink = kNoGroup;
  u.FormMark = false;
  u.Spare33_0 = false;
  u.FormLink = kNoLink;
  u.OID = static_cast<uint16_t>(slot);
  u.Selected = false;
  u.Spare31_1 = false;
  u.TypeRec = static_cast<uint16_t>(typeIndex);
  u.x = static_cast<uint8_t>(x);
  u.y = static_cast<uint8_t>(y);
  u.CrowdLink = kNoLink;
  u.Deferred = false;

  u.Facing = static_cast<uint8_t>(GetRandom() & 7);
  StartStanding(u);
  u.LocalOrder = kNoOrder;
  u.Motion = kNoBlock;
  u.MotionPos = 0;
  u.Reserved78 = 0;
  u.NMask = nation.NatMask;
  u.Engaged = false;
  u.EnemyDist = 5000;
  u.AttackMode = false;
  u.HoldGround = false;
  u.EnemyID = kNoUnit;
  u.Fleeing = false;
}

int CreateUnit(Nation& nation, int x, int y, int typeIndex) {
  NewUnitID = kNoUnit;
  int owner = NationIndex(nation);
  if (owner < 0 || typeIndex < 0 || typeIndex >= nation.NMon || typeIndex >= 2048) return 0;
  MonsterType* type = nation.Mon[typeIndex];
  if (!type) return 0;
  if (type->MoveFlags & MonsterType::MF_ONWATER) return CreateShip(nation, x, y, typeIndex) ? 1 : 0;
  if (type->MoveFlags & MonsterType::MF_AIR) return CreateFlyObject(nation, x, y, typeIndex) ? 1 : 0;

  bool building = type->KindFlags & MonsterType::KF_BUILDING;
  if (!GroundFree(x, y, building ? std::max<int>(type->SizeX, 1) : 1)) return 0;
  int slot = LowestFreeSlot();
  if (slot < 0) return 0;

  Unit& u = OpenSlot(slot);
  OpenUnit(u, nation, *type, typeIndex, x, y);
  u.Layer = 0;
  LockGround(u);

  // A nation without a city is a human player's.
  if (nation.CityLink && (nation.CityLink->FlagsA & kCityComputer)) {
    if (type->SpecialFlags & MonsterType::SF_WALLKILLER) u.SeekWalls = true;
    u.AIUnit = true;
    u.NeedNoHelp = true;
  }

  // Buildings are not counted in NUnits; a complete farm is in NFarms.
  if (!building)
    nation.NUnits++;
  else if (type->UnitFlags & MonsterType::UF_FARM)
    nation.NFarms++;
  return 1;
}

void Die(Unit& u) {
  if (!Alive(u)) return;
  Nation* n = OwnerOf(u);
  const MonsterType* type = u.Type();

  FreeWaypoints(u);
  if (!u.capBuilding && n) n->NUnits--;

  if (type && type->DeathSound != MonsterType::NoSound)
    PlayWarSound(u.x, u.y, static_cast<int16_t>(type->DeathSound));
  else if (n)
    PlayOrderSound(u.x, u.y, static_cast<int16_t>(u.capBuilding ? n->BuildingDieSound : n->UnitDieSound));

  FreeOrderList(u);
  DropKindCount(u);
  if (u.NCargo != 0) RemovePassengers(u);

  if (u.IsShip && !u.capBuilding) {
    ReleaseWater(u);
  } else if (u.Layer == 2) {
    FlyerDies(u);
    return;
  } else {
    int side = GroundSide(u);
    RelockArea(u.x, u.y, side, side);
  }

  if (u.capBuilding) {
    if (u.Ready && IsFarm(u) && n) n->NFarms--;
    UnitTable[u.OID] = nullptr;
    int shots = 2 * u.SizeX * u.SizeY;
    for (int k = 0; k < shots; k++) {
      int32_t col = u.x * 128 + (GetRandom() >> 8) * u.SizeX;
      int32_t row = u.y * 128 + (GetRandom() >> 8) * u.SizeY;
      int dir = GetRandom() & 255;
      LaunchShotDir(kDebrisWeapon, col, row, dir, 15, 0, kNoUnit);
    }
    return;
  }

  StartDeathAnim(u);
  if (OnMap(u.x, u.y)) CorpseMap[u.y * kMapSide + u.x] = u.OID;
}

void EraseUnit(Unit& u) {
  if (!Alive(u)) return;
  Nation* n = OwnerOf(u);
  FreeOrderList(u);
  FreeWaypoints(u);
  DropKindCount(u);
  if (u.NCargo != 0) RemovePassengers(u);

  if (u.IsShip && !u.capBuilding) {
    ReleaseWater(u);
  } else if (u.Layer == 2) {
    RemoveFromFlyCell(u);
    if (n) n->NUnits--;
    std::fill(AirMap, AirMap + kMapCells, kNoUnit);
    StartAnim(u, 2);
    u.AnimSpeed = 1;
    u.Dead = true;
    return;  // the flyer step frees the slot after that animation
  } else if (u.IsShip) {
    // A water building's square goes back to what its tiles hold.
    RelockArea(u.x, u.y, GroundSide(u), GroundSide(u));
  } else {
    int side = GroundSide(u);
    for (int y = u.y; y < u.y + side; y++)
      for (int x = u.x; x < u.x + side; x++) {
        if (!OnMap(x, y)) continue;
        int i = y * kMapSide + x;
        // Only a locked cell is counted off, so CellLocks keeps following LLock.
        if (LLock[i] != 0) DecCellLocks(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
        LLock[i] = LMap[i] = 0;
        UnitMap[i] = kNoUnit;
      }
  }

  if (u.capBuilding) {
    if (u.Ready && IsFarm(u) && n) n->NFarms--;
    UnitTable[u.OID] = nullptr;
    return;
  }
  if (n) n->NUnits--;
  StartDeathAnim(u);
  UnitTable[u.OID] = nullptr;
}

void FreeUnitData(Unit& u) {
  u.Cargo.fill(0);
  u.NCargo = 0;
  FreeWaypoints(u);
  u.PathDestX = u.PathDestY = 0;
  ClearOrders(u);
  FreeMotion(u);
}

void ClearUnitTable() {
  // Every unit stands below MaxObj. This runs at every map, game and load:
  // each table is emptied where it was used since the last time.
  for (int i = 0; i < MaxObj && i < kMaxUnits; i++)
    if (Unit* u = UnitTable[i]) {
      FreeUnitData(*u);
      UnitTable[i] = nullptr;
    }
  MaxObj = 0;
  RelistDepots();
  RelistNationSlots();
  ResetOrderPools();
  EmptyKindCount();
  for (Nation& n : Nations) n.NUnits = n.NFarms = 0;
  ClearFormGroup();
  ClearFlyGrid();
  // What the last game's last tick left for the next one, which would be
  // this game's first: its ship asks, and where its nations stood for the
  // target search.
  ClearAsks();
  std::memset(PresenceMap, 0, sizeof PresenceMap);
}
