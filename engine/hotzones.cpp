/*
 * Keeps the table of clickable rectangles and, on each ProcessHotZones call, matches the mouse
 * against it. At most one zone is hit: its hint goes to the message line, its left handler runs
 * before its right one, and the latches lp and rp are cleared.
 */
#include "engine/hotzones.h"

#include "engine/shell.h"
#include "ui/msglines.h"

HotZone HotZones[kMaxHotZones];

void ClearHotZones() {
  for (HotZone& z : HotZones) {
    z.used = false;
    z.id = -1;
  }
}

int AddHotZone(int x, int y, int w, int h, HotZoneHandler left, HotZoneHandler right, int id, const char* hint) {
  for (int slot = 0; slot < kMaxHotZones; slot++) {
    HotZone& z = HotZones[slot];
    if (z.used) continue;
    z.x1 = x;
    z.y1 = y;
    // Bounds are inclusive: x 10 and w 5 give 10 to 14, and a width of 0 gives a zone that is
    // never hit.
    z.x2 = x + w - 1;
    z.y2 = y + h - 1;
    z.left = left;
    z.right = right;
    z.id = id;
    z.used = true;
    z.pressed = 0;
    z.hasHint = hint != nullptr;
    z.hint = hint ? hint : "";
    return slot;
  }
  return -1;
}

int AddHotZoneL(int x, int y, int w, int h, HotZoneHandler left, int id, const char* hint) {
  return AddHotZone(x, y, w, h, left, nullptr, id, hint);
}

void DelHotZone(int slot) {
  if (slot < 0 || slot >= kMaxHotZones) return;
  HotZones[slot].used = false;
  HotZones[slot].id = -1;
}

void ProcessHotZones() {
  if (!lp)
    for (HotZone& z : HotZones) z.pressed = 0;
  HotZone* hit = nullptr;
  for (HotZone& z : HotZones)
    if (z.used && mx >= z.x1 && mx <= z.x2 && my >= z.y1 && my <= z.y2) {
      hit = &z;
      // Where zones overlap, the lowest slot wins.
      break;
    }
  // Both latches stay as they are on this way out.
  if (!hit || hit->pressed) return;
  if (lp) hit->pressed = 1;
  if (hit->hasHint) SetMessageLine(hit->hint.c_str(), 3);
  // A handler may lay the zones out again: what it needs is taken first.
  const int id = hit->id;
  const HotZoneHandler right = hit->right;
  if (lp && hit->left) hit->left(id);
  lp = 0;
  if (rp) {
    if (right) right(id);
    rp = 0;
  }
}
