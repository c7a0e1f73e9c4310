// The shot pool: 8192 projectile records, taken by the launches of
// airsea/weapons.h and ended by the shot step. A slot is free exactly when
// its ShotUsed byte is 0; a freed record keeps its bytes.
//
// A shot's position is in 1/32768 cell (the launch position shifted left
// by 8); its cell is (p + 16384) >> 15. Its 60 saved bytes are described
// once by ShotLayout, used by the writer, the reader and the golden test.
#pragma once

#include <cstdint>
#include <span>

constexpr int kShotSlots = 8192;
constexpr uint32_t kNoFrames = 0xFFFFFFFF;

struct Shot {
  // Flags
  enum : uint8_t {
    Visible = 1 << 0,
    OneShot = 1 << 1,
    Reserved2 = 1 << 2,  // written equal to WaterOnly
    Reserved3 = 1 << 3,
    WaterOnly = 1 << 4,
    HitsAir = 1 << 5,
    DirectHit = 1 << 6,
    Splash = 1 << 7,
  };
  enum : uint8_t { Homes = 1 << 0 };  // Homing: steers at another shot

  uint8_t CellX = 0, CellY = 0;
  uint8_t StartX = 0, StartY = 0;  // the launch cell; nothing reads it
  int32_t PosX = 0, PosY = 0;
  int32_t VelX = 0, VelY = 0;  // per pass; length 256 x Speed
  int16_t Speed = 0;           // 1/128 cell per pass
  uint16_t Serial = 0;
  uint8_t Dir = 0;
  uint8_t Facing = 0;  // 0..7: the frame list and the mirroring
  uint8_t Mask = 0;    // units sharing a bit with it are spared by the splash
  uint16_t Shooter = 0xFFFF;  // OID, 0xFFFF none
  // The shooter's Serial at the launch: a shooter that died or whose slot
  // was taken again is credited with nothing. Not saved: a load takes it
  // from the unit in the slot.
  uint16_t ShooterSerial = 0;
  int16_t ShotWeapon = -1;  // index into Weapons
  uint16_t Travelled = 0, MaxTravel = 0;
  uint8_t Flags = 0;
  uint8_t Homing = 0;
  uint8_t DrawMode = 0;
  uint8_t FrameCount = 0, Frame = 0;
  uint8_t Frames = 0, FramesPerDir = 0;
  uint16_t Piercing = 0, Basic = 0;
  // The direction entry of the look's first animation that the facing
  // shows, as a byte offset into WeaponNation's GacTable; kNoFrames none.
  // Not saved: rebuilt from the weapon and the facing.
  uint32_t FrameList = kNoFrames;
  uint8_t TargetX = 0, TargetY = 0;  // impact at this cell (255, 255 none)
  uint16_t TargetOID = 0xFFFF;       // the target unit; for a homing shot the target shot's slot
  uint16_t TargetSerial = 0;
};

extern Shot Shots[kShotSlots];
extern uint8_t ShotUsed[kShotSlots];
// Each record's CellY << 8 | CellX, written with them (SetShotCell, a taken
// slot, a load): the map view finds the shots it shows in these 16 KB, not
// in every live record. Only a used slot's entry is read; a debug build
// checks it against the record.
extern uint16_t ShotCells[kShotSlots];
inline void SetShotCell(int slot, uint8_t x, uint8_t y) {
  Shots[slot].CellX = x;
  Shots[slot].CellY = y;
  ShotCells[slot] = static_cast<uint16_t>(y << 8 | x);
}
// The slot after the last one taken; the next search starts there.
extern uint16_t ShotHint;
// The slot of the last LaunchShot or LaunchInterceptor, -1 when it made none.
extern int16_t LastShot;

// Takes the first free slot from ShotHint on (wrapping), zeroed and marked
// used; -1 when the pool is full.
int TakeShotSlot();
// Frees a used slot; a free one stays as it is.
void FreeShot(int slot);
// Every slot free, the search from 0.
void ClearShotPool();
// At program end: nothing of the pool stays in use.
void FreeShotPool();
// Whether a slot number names a live shot.
bool ShotLive(int slot);

// FrameList and FrameCount from the shot's weapon and facing.
void SetShotFrames(Shot& s);

// ---- Saved record: 60 bytes, little-endian ----
constexpr int kShotBytes = 60;
struct ShotField {
  uint8_t offset;
  uint8_t size;  // 1, 2 or 4 bytes
  const char* name;
  uint32_t (*get)(const Shot&);
  void (*set)(Shot&, uint32_t);
};
std::span<const ShotField> ShotLayout();
void WriteShotBytes(const Shot& s, uint8_t (&out)[kShotBytes]);
// Fills the saved fields; the shooter's serial, the frame list and the
// checks of the weapon index and the cells against the tables are the
// loader's.
void ReadShotBytes(Shot& s, const uint8_t (&in)[kShotBytes]);

// ---- The shot step ----
// One pass over the pool in slot order: every live shot moves one step, is
// drawn where the view shows it, animates, and ends with its effects
// (splash and direct hits on units, damage to walls, its child weapon, a
// scattered copy, or the missile an interceptor reaches). The map view's
// drawing runs it once per game frame. A shot to be drawn is passed on to
// Notify.ShotSeen.
void ProcessShots();
// The damage of a shot to the wall on a cell, if a wall covers it.
void HitWallCell(int damage, int x, int y);
