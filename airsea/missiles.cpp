#include "airsea/missiles.h"

#include <cstdlib>

#include "airsea/shots.h"
#include "airsea/weapons.h"
#include "engine/digest.h"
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

void DigestTrackedShots(DigestWriter& w) {
  w.U16(NTrackedShots);
  for (const TrackedShot& t : TrackedShots) {
    w.U16(t.Slot);
    w.U16(t.Serial);
    w.U8(t.Sent);
  }
}
