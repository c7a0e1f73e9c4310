// A small world for the unit tests: a land map with a rock, water and the
// border ring, a known random table, and nations with hand-made types.
#pragma once

#include <algorithm>
#include <cstring>

#include "tests/harness/call_trace.h"
#include "airsea/flyers.h"
#include "airsea/shots.h"
#include "airsea/weapons.h"
#include "descriptions/weapon_file.h"
#include "descriptions/monster_type.h"
#include "engine/sound.h"
#include "engine/random.h"
#include "map/layers.h"
#include "units/create.h"
#include "units/harvest.h"
#include "units/orders.h"
#include "units/unit.h"
#include "tests/harness/fresh_state.h"

namespace unitfix {

// Tiles: 0 land, 1 rock (blocks ground units), 2 open water.
constexpr uint8_t kLand = 0, kRock = 1, kSea = 2;

inline void SetTile(int x, int y, uint8_t t) { TileMap[(x - 1) * 256 + (y - 1)] = t; }

// A w by h land map locked as a map reader leaves it.
inline void MakeMap(int w, int h) {
  std::memset(TileFlags, 0, sizeof TileFlags);
  TileFlags[kLand] = kTileBlocksShips;
  TileFlags[kRock] = kTileBlocksGround | kTileBlocksShips;
  TileFlags[kSea] = kTileBlocksGround;
  std::memset(TileMap, 0, sizeof TileMap);
  std::memset(LLock, 0, sizeof LLock);
  std::memset(LMap, 0, sizeof LMap);
  std::memset(WLock, 0, sizeof WLock);
  std::memset(WMap, 0, sizeof WMap);
  std::memset(CellLocks, 0, sizeof CellLocks);
  msx = w;
  msy = h;
  LockTerrain();
  std::fill(UnitMap, UnitMap + kMapCells, 0xFFFF);
  std::fill(CorpseMap, CorpseMap + kMapCells, 0xFFFF);
  std::fill(AirMap, AirMap + kMapCells, 0xFFFF);
}

// Retiles cells after MakeMap, locks and all.
inline void PutTile(int x, int y, uint8_t t) {
  SetTile(x, y, t);
  RelockArea(x, y, 1, 1);
}

// Distinct draws, each 0..32767.
inline void FillRandom() {
  for (int i = 0; i < kRandTableSize; i++) RandTable[i] = static_cast<int16_t>((i * 7919 + 13) & 0x7FFF);
  RandIndex = 0;
}

// A declared ground type with the defaults and the given life and kind.
inline MonsterType GroundType(uint16_t life, uint8_t kind) {
  MonsterType t;
  SetTypeDefaults(t);
  t.Life = life;
  t.Kind = kind;
  t.SizeX = t.SizeY = 1;
  return t;
}

// A building type of the given footprint.
inline MonsterType BuildingType(uint16_t life, uint8_t kind, uint8_t sx, uint8_t sy) {
  MonsterType t = GroundType(life, kind);
  t.KindFlags |= MonsterType::KF_BUILDING;
  t.BuildFlags &= static_cast<uint8_t>(~MonsterType::BF_LOOP);
  t.SizeX = sx;
  t.SizeY = sy;
  return t;
}

// Nation n gets the types in that order, its number, its mask 1 << n.
inline Nation& SetNation(int n, std::initializer_list<MonsterType*> types) {
  Nation& nat = Nations[n];
  nat.NMon = 0;
  for (MonsterType* t : types) fresh::Lend(nat.Mon[nat.NMon++], t);
  nat.NatNum = static_cast<uint8_t>(n);
  nat.NatMask = static_cast<uint8_t>(1 << n);
  return nat;
}

// An empty unit table and counters; the store keeps its bytes, as after a game.
inline void ResetUnits() {
  std::fill(UnitTable, UnitTable + kMaxUnits, nullptr);
  MaxObj = 0;
  std::memset(KindCount, 0, sizeof KindCount);
  ClearFlyGrid();
  RelistDepots();
  for (Nation& n : Nations) {
    n.NUnits = n.NFarms = 0;
    n.CityLink = nullptr;
  }
}

// Weapons without looks, enough for the fixed kinds and the explosions'
// roles, and an empty shot pool: the launches of a test are the shots.
constexpr int kBareWeapons = 24, kExpl1Weapon = 9, kExpl2Weapon = 10;
inline void UseBareWeapons() {
  for (Weapon& w : Weapons) w = Weapon{};
  NWeapons = kBareWeapons;
  for (uint16_t& r : IdWeapon) r = NoRoleWeapon;
  IdWeapon[ID_EXPL1] = kExpl1Weapon;
  IdWeapon[ID_EXPL2] = kExpl2Weapon;
  ClearShotPool();
}

// A unit of a nation (its mask 1 << nation) in slot `slot` on cell (x, y),
// serial 0x100 + slot, normal damage; it is in no map layer.
inline Unit& PutUnit(int slot, int nation, int x, int y) {
  Unit& u = OpenSlot(slot);
  u.OID = static_cast<uint16_t>(slot);
  u.Owner = u.NNum = static_cast<uint8_t>(nation);
  u.NMask = static_cast<uint8_t>(1 << nation);
  u.x = static_cast<uint8_t>(x);
  u.y = static_cast<uint8_t>(y);
  u.Serial = static_cast<uint16_t>(0x100 + slot);
  u.DamageFactor = 16;
  return u;
}

// The live shots, in slot order.
inline std::vector<const Shot*> LiveShots() {
  std::vector<const Shot*> out;
  for (int i = 0; i < kShotSlots; i++)
    if (ShotUsed[i]) out.push_back(&Shots[i]);
  return out;
}

inline void ClearLogs() {
  UseBareWeapons();
  calls::SoundRequests.clear();
  calls::StartRecording();  // the placeholders log their calls only while recording
  ResetOrderPools();
}

// A w by h land map with a known random table, no units, bare weapons,
// an empty pool and the trigonometric tables: the world of the shot tests.
inline void MakeShotWorld(int w, int h) {
  MakeMap(w, h);
  FillRandom();
  ResetUnits();
  ClearLogs();
  BuildTrigTables();
}

inline int Cell(int x, int y) { return y * kMapSide + x; }

inline uint8_t KindAt(int nation, int x, int y, int kind) {
  return *KindCounter(nation, static_cast<uint8_t>(x), static_cast<uint8_t>(y), kind);
}

// Every block's CellLocks against its LLock cells (the two ring cells that
// the reader sets twice counted twice).
inline bool LockCountsFollowLocks() {
  for (int by = 0; by < 64; by++)
    for (int bx = 0; bx < 64; bx++) {
      int n = 0;
      for (int y = by * 4; y < by * 4 + 4; y++)
        for (int x = bx * 4; x < bx * 4 + 4; x++) n += LLock[y * 256 + x] != 0;
      if (bx == 0 && by == 0) n++;
      if (bx == 0 && by == (msy + 1) / 4) n++;
      if (CellLocks[by * 64 + bx] != n) return false;
    }
  return true;
}

}  // namespace unitfix
