// The unit record and the unit table. Every unit of every kind (ground unit,
// building, ship, aircraft) lives in one record of UnitStore; its slot number
// is its OID. A slot is free exactly when its UnitTable entry is null.
//
// In memory the links of a unit to other records are indexes (nation, type,
// order, motion block, animation, weapon, squad, formation, group). The
// bytes from OID to Layer and the aircraft block are a save-file format:
// they are produced and read by the serialisers below, driven by one layout
// table each, never by copying the struct.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "units/nation.h"  // Nations, for Type()

struct MonsterType;

constexpr int kMaxUnits = 8192;
constexpr uint16_t kNoUnit = 0xFFFF;
constexpr uint16_t kNoOrder = 0xFFFF;  // no order (index into the order pool)
constexpr uint16_t kNoBlock = 0xFFFF;  // no motion block (index into the path pool)
constexpr int32_t kNoAnim = -1;        // no animation (byte offset into the owner's GacTable)
constexpr int16_t kNoWeapon = -1;      // no weapon (index into the weapon table)
constexpr int16_t kNoLink = -1;        // no squad, no formation group
constexpr uint8_t kNoGroup = 255;      // no stored selection group
constexpr int kCargoRoom = 18;
constexpr int kUnitKinds = 10;

struct AnimSlotEntry {
  int32_t Anim = kNoAnim;  // the animation record, as a byte offset into the owner's GacTable
  uint16_t Kind = 0;
  uint16_t SubKind = 0;
};

// A default-constructed Unit is the zeroed record: every number 0, every
// flag clear, every link "none".
struct Unit {
  uint8_t Owner = 0;          // index into Nations
  int16_t CrowdLink = kNoLink;  // the computer opponent's squad
  uint16_t TypeRec = 0;       // index into the owner's type table
  uint8_t PathValid = 0;
  uint8_t PathDestX = 0, PathDestY = 0;
  std::vector<uint8_t> WayX, WayY;  // waypoint columns and rows; empty when none
  uint16_t NWay = 0, CurWay = 0;

  // ---- Saved: +27 .. +109 ----
  uint16_t OID = 0;
  uint16_t NIndex = 0;
  // +31
  bool Selected = false, Spare31_1 = false, Mirrored = false, Deferred = false, Dead = false, Sliding = false,
       Spare31_6 = false, StepWanted = false;
  // +32 (Spare32 holds bits 3..6)
  bool Engaged = false, AttackMode = false, Fleeing = false;
  uint8_t Spare32 = 0;
  bool FormMark = false;
  // +33
  bool Spare33_0 = false, FormMove = false, Confined = false, StepRefused = false, capBuilding = false,
       Mobile = false, Worker = false, IsTown = false;
  // +34
  bool Ready = false, NoSearchVictim = false, NoAnswer = false, NeedNoHelp = false, IsShip = false,
       AskMade = false, Circling = false, Teleporting = false;
  // +35 (Spare35 holds bits 2..3)
  bool Teleport = false, HoldGround = false;
  uint8_t Spare35 = 0;
  bool IsTransport = false, Aboard = false, Burning = false, Regenerates = false;
  // +36 (Spare36 holds bits 5..7)
  bool SeekWalls = false, AIUnit = false, Defender = false, Transformable = false, AutoWork = false;
  uint8_t Spare36 = 0;
  uint16_t Lifter = 0;
  uint8_t DepotFlags = 0;
  uint8_t DamageFactor = 0;
  uint16_t FactorTimer = 0;
  uint16_t MaxMagic = 0, Magic = 0;
  uint16_t ProgressMax = 0, Progress = 0;
  uint16_t Serial = 0;
  uint8_t UnitKind = 0;
  uint8_t SizeX = 0, SizeY = 0;
  uint8_t Countdown = 0;
  uint16_t Life = 0, MaxLife = 0;
  uint8_t x = 0, y = 0;
  uint8_t DestX = 0, DestY = 0;
  uint8_t ZoneX0 = 0, ZoneY0 = 0, ZoneX1 = 0, ZoneY1 = 0;
  uint8_t FormX = 0, FormY = 0;
  int16_t ShotDX = 0, ShotDY = 0;
  uint16_t Reload = 0;
  uint8_t ReloadTime = 0;
  uint8_t Reserved78 = 0;
  uint8_t ArriveTries = 0;
  uint8_t IdleTicks = 0;
  uint8_t BuildTotal = 0, BuildDone = 0;
  uint8_t NNum = 0;
  int8_t SubX = 0, SubY = 0;
  uint16_t EnemyDist = 0;
  uint16_t EnemyID = 0;
  uint16_t EnemySerial = 0;
  uint8_t NMask = 0;
  uint8_t WorkState = 0;
  uint8_t Carried = 0;
  uint8_t Charges = 0;
  uint16_t WorkTarget = 0;
  uint8_t SeeRange = 0, SearchTries = 0, LightMode = 0, LightRange = 0, DangerZone = 0;
  uint8_t Facing = 0;
  uint8_t AnimFrame = 0, AnimTick = 0, AnimSpeed = 0;
  uint8_t IdleAnim = 0, MoveAnim = 0;
  uint8_t Layer = 0;
  // ---- end of the saved range ----

  int32_t CurAnim = kNoAnim;  // the direction entry in use, as a byte offset into the owner's GacTable
  std::array<uint16_t, kCargoRoom> Cargo{};  // passengers; in use for a transport only
  uint32_t Reserved118 = 0;
  uint16_t NCargo = 0;

  // ---- Saved for aircraft: +124 .. +160 ----
  int32_t FineX = 0, FineY = 0;
  int32_t FlyDestX = 0, FlyDestY = 0;
  int32_t FlySpeedX = 0, FlySpeedY = 0;
  int32_t OrbitRadius = 0;
  uint32_t Reserved152 = 0;
  int32_t Altitude = 0;
  uint8_t Heading = 0;
  // ---- end of the aircraft block ----

  int16_t FormLink = kNoLink;  // the formation group
  uint8_t GroupLink = kNoGroup;  // stored selection group slot
  uint16_t LocalOrder = kNoOrder;  // head of the order list: the running order
  uint8_t OrderPrio = 0;
  uint16_t Motion = kNoBlock;  // the motion block being executed
  int32_t MotionPos = 0;
  AnimSlotEntry AnimSlot[5];
  int16_t WeaponRec = kNoWeapon;

  // The unit's type, or null when its owner or type index names none.
  MonsterType* Type() const {
    if (Owner >= 8) return nullptr;
    const Nation& n = Nations[Owner];
    if (TypeRec >= n.NMon || TypeRec >= 2048) return nullptr;
    return n.Mon[TypeRec];
  }
  // Chebyshev distance from the unit's own cell (a building: its top-left).
  uint16_t CellDistance(uint8_t cx, uint8_t cy) const {
    int dx = cx > x ? cx - x : x - cx;
    int dy = cy > y ? cy - y : y - cy;
    return static_cast<uint16_t>(dx > dy ? dx : dy);
  }
};

extern Unit UnitStore[kMaxUnits];
// Entry i points at UnitStore[i] while slot i is in use, null while free.
extern Unit* UnitTable[kMaxUnits];
// One more than the highest slot taken since the map was loaded.
extern uint16_t MaxObj;

// Every unit slot in use below MaxObj, in index order. The bound and the
// entry are read again for each slot: a step may create or end units.
template <typename F>
void ForEachUnit(F step) {
  for (int i = 0; i < MaxObj && i < kMaxUnits; i++)
    if (Unit* u = UnitTable[i]) step(u);
}

// Units per nation, 4x4-cell block and kind: nation n, cell (x, y), kind k
// at n * 40960 + (y / 4) * 640 + (x / 4) * 10 + k. Byte counters that wrap.
constexpr int kKindCountPerNation = 4096 * kUnitKinds;
extern uint8_t KindCount[8 * kKindCountPerNation];
// The counter of a nation, cell and kind; null for a nation above 7 or a
// kind above 9, which no counter exists for.
uint8_t* KindCounter(int nation, uint8_t x, uint8_t y, int kind);
// The block of counters of a nation and cell, counted from KindCount in
// blocks of kUnitKinds.
inline int KindBlock(int nation, uint8_t x, uint8_t y) { return nation * 4096 + (y / 4) * 64 + x / 4; }
// The counters of a nation's block, to be read only; null for a nation
// above 7. Nothing is noted: a block no counter of which was reached
// through KindCounter holds zeros, and stays so.
inline const uint8_t* KindCounts(int nation, uint8_t x, uint8_t y) {
  return nation >= 0 && nation < 8 ? &KindCount[KindBlock(nation, x, y) * kUnitKinds] : nullptr;
}
// Every counter 0 (a new map, game or load): the counters reached through
// KindCounter since the last time, the others are 0 already.
void EmptyKindCount();
// The whole table from a save's copy of it (sizeof KindCount bytes).
void RestoreKindCount(const uint8_t* counts);

// Units of LocalNation and of all other nations, as CountUnits last found.
extern int32_t MyUnitCount, OtherUnitCount;
// Recounts both on ticks that are a multiple of 16; [UFO] types are left out.
void CountUnits();

// ---- References to units ----
// The live unit in slot oid, or null (free slot, or no such slot). Inline:
// every search and every order step looks units up.
inline Unit* UnitAt(uint16_t oid) { return oid < kMaxUnits ? UnitTable[oid] : nullptr; }
// A lasting reference: the unit in slot oid while its Serial is still the
// stored one, else null (the slot was freed or reused). Dead units are
// returned; most holders treat them as gone too.
Unit* LiveUnit(uint16_t oid, uint16_t serial);
// A unit that may be fought: not dying, and on the map. A passenger rides
// in its transport, in no map layer: nobody aims at it, nothing hits it.
inline bool Fightable(const Unit& u) { return !u.Dead && !u.Aboard; }

// ---- Save-file layout ----
// One entry of a saved byte range: a whole little-endian field of 1, 2 or 4
// bytes at a record offset, or a run of bits of the flag byte there.
struct SavedField {
  uint8_t offset;  // record offset (+27 = OID)
  uint8_t size;    // bytes of a whole field; 1 for bits
  uint8_t shift;   // first bit of a bit run
  uint8_t bits;    // width of a bit run; 0 for a whole field
  const char* name;
  uint32_t (*get)(const Unit&);    // the field's bits, zero-extended
  void (*set)(Unit&, uint32_t);    // from the field's bits
};

constexpr int kUnitSavedBase = 27, kUnitSavedSize = 83;  // +27 .. +109
constexpr int kAircraftBase = 124, kAircraftSize = 37;   // +124 .. +160
std::span<const SavedField> UnitSavedLayout();
std::span<const SavedField> AircraftLayout();

void WriteUnitBytes(const Unit& u, uint8_t (&out)[kUnitSavedSize]);
// Fills every field of the range from the bytes; checking the values
// (OID, NNum, NIndex, cells) against the tables and the map is the loader's.
void ReadUnitBytes(Unit& u, const uint8_t (&in)[kUnitSavedSize]);
void WriteAircraftBytes(const Unit& u, uint8_t (&out)[kAircraftSize]);
void ReadAircraftBytes(Unit& u, const uint8_t (&in)[kAircraftSize]);

// The frame count of any direction entry of the unit's nation's collection
// (its first byte); 0 when there is none. Inline: every unit's clock reads
// it at the end of each frame.
inline int AnimEntryFrames(const Unit& u, int32_t entry) {
  if (u.Owner >= 8 || entry < 0) return 0;
  const std::vector<uint8_t>& gac = Nations[u.Owner].GacTable;
  return static_cast<size_t>(entry) < gac.size() ? gac[entry] : 0;
}
// The same for the unit's current animation.
inline int CurAnimFrames(const Unit& u) { return AnimEntryFrames(u, u.CurAnim); }

// ---- State digest ----
class DigestWriter;
// The unit table into the state digest: MaxObj, every used slot below it
// with the whole record (the saved bytes, then the fields that steer the
// unit but are not saved: links, waypoints, cargo, orders, motion
// position), and KindCount. The counts of LocalNation's units stay out.
void DigestUnitState(DigestWriter& w);
