#include "airsea/missiles.h"

#include <cstdlib>

#include "airsea/shots.h"
#include "airsea/weapons.h"
#include "engine/digest.h"
#include "engine/screen.h"
#include "map/layers.h"
#include "units/unit.h"

TrackedShot TrackedShots[kTrackedShots];
uint16_t NTrackedShots = 0;

void ClearTrackedShots() {
  for (TrackedShot& t : TrackedShots) t.Slot = t.Serial = kFreeEntry;
  NTrackedShots = 0;
}

void ResetTrackedShots() { ClearTrackedShots(); }

void TrackShot(int slot) {
  if (!ShotLive(slot)) return;
  for (TrackedShot& t : TrackedShots) {
    if (t.Slot != kFreeEntry) continue;
    t.Slot = static_cast<uint16_t>(slot);
    t.Serial = Shots[slot].Serial;
    t.Sent = 0;
    NTrackedShots++;
    return;
  }
}

namespace {

// The defender nearest to the missile's target cell: a live unit with a
// charge, the defender flag and a weapon, of no alliance of the missile's
// mask; the lowest slot on a tie. Null when there is none.
Unit* NearestDefender(const Shot& missile) {
  Unit* best = nullptr;
  int bestDist = 1000;
  for (int j = 0; j < MaxObj && j < kMaxUnits; j++) {
    Unit* u = UnitTable[j];
    if (!u || u->Dead || u->Charges == 0 || !u->Defender || !WeaponAt(u->WeaponRec) || (u->NMask & missile.Mask))
      continue;
    const int d = std::abs(missile.TargetX - u->x) + std::abs(missile.TargetY - u->y);
    if (d < bestDist) {
      bestDist = d;
      best = u;
    }
  }
  return best;
}

}  // namespace

void InterceptShots() {
  if (NTrackedShots == 0) return;
  for (TrackedShot& t : TrackedShots) {
    if (t.Slot == kFreeEntry) continue;
    if (!ShotLive(t.Slot) || Shots[t.Slot].Serial != t.Serial) {
      t.Slot = kFreeEntry;
      if (NTrackedShots > 0) NTrackedShots--;
      continue;
    }
    if (t.Sent) continue;
    Unit* d = NearestDefender(Shots[t.Slot]);
    if (!d) continue;  // tried again next tick
    d->Charges--;
    LaunchInterceptor(d->WeaponRec, (d->x * 32 + d->ShotDX) * 4, (d->y * 32 + d->ShotDY) * 4, 128, d->NMask, d->OID,
                      t.Slot);
    t.Sent = 1;
  }
}

void DrawTrackedShots() {
  if (NTrackedShots == 0) return;
  for (const TrackedShot& t : TrackedShots) {
    if (t.Slot == kFreeEntry || t.Slot >= kShotSlots) continue;
    const Shot& s = Shots[t.Slot];
    // Two map cells to a minimap pixel.
    const int mx = minix + (s.PosX >> 16), my = miniy + (s.PosY >> 16);
    HLine(mx - 1, my, mx + 1, 255);
    VLine(mx, my - 1, my + 1, 255);
    const int tx = minix + s.TargetX / 2, ty = miniy + s.TargetY / 2;
    HLine(tx - 2, ty, tx - 1, 251);
    HLine(tx + 1, ty, tx + 2, 251);
    VLine(tx, ty - 2, ty - 1, 251);
    VLine(tx, ty + 1, ty + 2, 251);
  }
}

void DigestTrackedShots(DigestWriter& w) {
  w.U16(NTrackedShots);
  for (const TrackedShot& t : TrackedShots) {
    w.U16(t.Slot);
    w.U16(t.Serial);
    w.U8(t.Sent);
  }
}
