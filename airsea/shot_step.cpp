// The shot step: flight, animation and impact of the projectiles.
#include "airsea/shots.h"
#include "airsea/weapons.h"
#include "descriptions/weapon_file.h"
#include "engine/notices.h"
#include "engine/random.h"
#include "engine/this_machine.h"
#include "map/layers.h"
#include "units/graphics.h"
#include "units/nation.h"
#include "units/walls.h"
#include "units/target_search.h"
#include "units/unit.h"

namespace {

// The shooter while it is the unit that fired and still stands; a dead or
// replaced shooter is credited with nothing.
const Unit* LiveShooter(const Shot& s) {
  const Unit* u = LiveUnit(s.Shooter, s.ShooterSerial);
  return u && !u->Dead ? u : nullptr;
}

Attacker AttackerOf(const Shot& s) {
  const Unit* u = LiveShooter(s);
  return u ? Attacker{u->OID, u->Serial} : Attacker{};
}

uint16_t ShooterOID(const Shot& s) {
  const Unit* u = LiveShooter(s);
  return u ? u->OID : kNoUnit;
}

// The unit an entry of UnitMap or AirMap names, or null.
Unit* MapUnit(const uint16_t* layer, int x, int y) { return UnitAt(layer[y * kMapSide + x]); }

// Splash over the cell and its eight neighbours: full damage in the centre,
// a quarter around; units sharing a mask bit with the shot are spared.
void Splash(const Shot& s, int cx, int cy, Attacker by) {
  for (int dx = -1; dx <= 1; dx++)
    for (int dy = -1; dy <= 1; dy++) {
      const int x = cx + dx, y = cy + dy;
      if (!OnMap(x, y)) continue;
      HitWallCell(s.Basic * 4, x, y);
      const bool centre = dx == 0 && dy == 0;
      const int basic = centre ? s.Basic : s.Basic >> 2, piercing = centre ? s.Piercing : s.Piercing >> 2;
      Unit* hit[2] = {MapUnit(UnitMap, x, y), (s.Flags & Shot::HitsAir) ? MapUnit(AirMap, x, y) : nullptr};
      for (Unit* u : hit)
        if (u && !u->Dead && (u->NMask & s.Mask) == 0) MakeDamage(*u, basic, piercing, by);
    }
}

void Impact(Shot& s, const Weapon* w, int cx, int cy) {
  const Attacker by = AttackerOf(s);
  if (s.Flags & Shot::Splash) Splash(s, cx, cy, by);
  if (!(s.Homing & Shot::Homes) && s.TargetOID != kNoUnit && (s.Flags & Shot::DirectHit)) {
    if (Unit* t = LiveUnit(s.TargetOID, s.TargetSerial)) MakeDamage(*t, s.Basic, s.Piercing, by);
  }
  HitWallCell(s.Basic * 8, cx, cy);
  if (const Weapon* child = w ? WeaponAt(w->Child) : nullptr)
    LaunchShotDir(w->Child, s.PosX >> 8, s.PosY >> 8, 0, 0, 255, child->SpellType ? ShooterOID(s) : kNoUnit);
}

// A one-run animation has ended: its child, maybe a scattered copy.
void AnimationEnd(const Shot& s, const Weapon* w) {
  const int r = GetRandom() >> 7;
  if (!w) return;
  if (WeaponAt(w->Child)) LaunchShotDir(w->Child, s.PosX >> 8, s.PosY >> 8, 0, 0, 255, ShooterOID(s));
  if (r < w->ScatterChance)
    ScatterShot(s.ShotWeapon, s.PosX >> 8, s.PosY >> 8, s.Dir, 8, 16, 64, s.Mask, ShooterOID(s));
}

// An interceptor steers at its missile and destroys it within a cell; it
// ends once the missile is gone.
void Home(int slot, Shot& s, const Weapon* w) {
  const int k = s.TargetOID;
  if (!ShotLive(k) || Shots[k].Serial != s.TargetSerial) return FreeShot(slot);
  const Shot& t = Shots[k];
  const int64_t ex = (int64_t{t.PosX} - s.PosX) >> 8, ey = (int64_t{t.PosY} - s.PosY) >> 8;
  s.VelX = static_cast<int32_t>(ex);
  s.VelY = static_cast<int32_t>(ey);
  const int64_t d = IntSqrt(static_cast<uint64_t>(ex * ex + ey * ey));
  if (d) {
    s.VelX = static_cast<int32_t>((s.Speed * ex / d) * 256);
    s.VelY = static_cast<int32_t>((s.Speed * ey / d) * 256);
  }
  if (d < 128) {
    FreeShot(k);
    if (w && WeaponAt(w->Child)) LaunchShotDir(w->Child, s.PosX >> 8, s.PosY >> 8, 0, 0, 255, ShooterOID(s));
  }
}

void Step(int slot) {
  Shot& s = Shots[slot];
  const Weapon* w = WeaponAt(s.ShotWeapon);
  const int cx = static_cast<uint8_t>((s.PosX + 16384) >> 15), cy = static_cast<uint8_t>((s.PosY + 16384) >> 15);
  // Off the map, or on its border ring: gone without effect.
  if (cx == 0 || cx >= msx || cy == 0 || cy >= msy) return FreeShot(slot);
  if (s.Frames == 0 && s.Frame >= s.FrameCount - 1) FreeShot(slot);
  SetShotCell(slot, static_cast<uint8_t>(cx), static_cast<uint8_t>(cy));
  if (ShotCellInView(cx, cy)) s.Flags |= Shot::Visible;
  else s.Flags &= static_cast<uint8_t>(~Shot::Visible);
  s.Travelled = static_cast<uint16_t>(s.Travelled + s.Speed);

  if (s.Travelled > s.MaxTravel || (cx == s.TargetX && cy == s.TargetY)) {
    Impact(s, w, cx, cy);
    FreeShot(slot);
  } else {
    if ((s.Flags & Shot::Visible) && Notify.ShotSeen) Notify.ShotSeen(slot);
    s.Frame++;
    const bool oneShot = s.Flags & Shot::OneShot;
    if (oneShot && s.Frame >= s.FrameCount) AnimationEnd(s, w);
    if ((s.Flags & Shot::WaterOnly) && WMap[cy * kMapSide + cx] != 0) FreeShot(slot);
    if (s.Frame >= s.FrameCount) {
      if (oneShot) {
        // The blast strikes whoever stands in its cell, of any nation.
        Unit* u = MapUnit(UnitMap, cx, cy);
        if (!u) u = MapUnit(AirMap, cx, cy);
        if (u) MakeDamage(*u, s.Basic, s.Piercing, AttackerOf(s));
        FreeShot(slot);
      } else {
        s.Frame = 0;
      }
    }
  }
  if (s.Homing & Shot::Homes) Home(slot, s, w);
  s.PosX = static_cast<int32_t>(static_cast<uint32_t>(s.PosX) + static_cast<uint32_t>(s.VelX));
  s.PosY = static_cast<int32_t>(static_cast<uint32_t>(s.PosY) + static_cast<uint32_t>(s.VelY));
}

}  // namespace

void ProcessShots() {
  for (int i = 0; i < kShotSlots; i++)
    if (ShotUsed[i]) Step(i);
}

void HitWallCell(int damage, int x, int y) {
  if (x < 0 || x >= kMapSide || y < 0 || y >= kMapSide) return;
  if (WallSetMap[y * kMapSide + x] != 0xFFFF) DamageWall(x, y, 2 * damage);
}
