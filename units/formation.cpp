/*
 * Turns a nation's selection into one group, picks a rectangle with enough unblocked cells around
 * the goal and gives each member an order to its own cell there. FormGroupFromSel fills the shared
 * FormGroup; StartFormMove then refreshes it, finds the area and sends the members, in that order,
 * because each step reads the sizes and counts left by the one before. UpdateFormGroup compares
 * the members' box with the area and may send a scattered group through a gathering rectangle
 * first. FormMoveLink works from the cell and zone copied into each unit, not from the group.
 */
#include "units/formation.h"

#include <algorithm>
#include <cstdlib>

#include "commands/selection.h"
#include "engine/digest.h"
#include "map/layers.h"
#include "units/asks.h"
#include "units/orders.h"
#include "units/pathfind.h"
#include "units/unit.h"
#include "units/unit_step.h"

FormationGroup FormGroup;

namespace {

constexpr uint16_t kNone = 0xFFFF;

// Looks at LMap alone: a cell where another ground unit merely stands (LLock, UnitMap) still
// counts as free.
bool FreeCell(int x, int y) { return LMap[y * kMapSide + x] == 0; }

// The empty box is inside out, so the first GrowBox sets all four sides and a scan over a box
// without members visits no cell.
void ResetBox() {
  FormGroup.BoxX0 = FormGroup.BoxY0 = 255;
  FormGroup.BoxX1 = FormGroup.BoxY1 = 0;
}

void GrowBox(const Unit& u) {
  FormationGroup& g = FormGroup;
  if (u.x < g.BoxX0) g.BoxX0 = u.x;
  if (u.y < g.BoxY0) g.BoxY0 = u.y;
  if (u.x > g.BoxX1) g.BoxX1 = u.x;
  if (u.y > g.BoxY1) g.BoxY1 = u.y;
}

// Members in map order: rows from the top, each from the left; the marks
// set while the box grew are cleared as their units are taken.
void CollectMarked() {
  FormationGroup& g = FormGroup;
  g.Members.assign(g.Capacity, kNone);
  uint16_t n = 0;
  for (int y = g.BoxY0; y <= g.BoxY1; y++)
    for (int x = g.BoxX0; x <= g.BoxX1; x++) {
      Unit* u = UnitAt(UnitMap[y * kMapSide + x]);
      if (!u || !u->FormMark) continue;
      u->FormMark = false;
      if (n < g.Capacity) g.Members[n++] = u->OID;
    }
  // Replaces the count FormSize worked from: a unit selected twice was counted twice but is
  // collected once, as its mark is gone after the first find.
  g.NMembers = n;
}

bool Member(uint16_t oid) {
  const Unit* u = UnitAt(oid);
  return u && u->Life > 0 && u->FormLink == kFormGroupLink;
}

// Steps the send cursor one cell on through the rectangle; below its last
// row it goes on down to the map's last row, and stays there.
void Advance(int& cx, int& cy) {
  const FormationGroup& g = FormGroup;
  if (++cx > g.AreaX1) {
    cx = g.AreaX0;
    if (cy < msy) cy++;
  }
}

}  // namespace

// Keeps the shape of a box at least about seven eighths full: 4 by 4 needs 14 members, while 3 by
// 2 needs all 6, since 6 / 8 is 0. A looser group gets a near square.
void FormSize() {
  FormationGroup& g = FormGroup;
  const int n = g.NMembers;
  const int w = g.BoxX1 - g.BoxX0 + 1, h = g.BoxY1 - g.BoxY0 + 1;
  const uint16_t a = static_cast<uint16_t>(w * h);
  if (w > 0 && h > 0 && n >= a - a / 8) {
    g.FormWidth = static_cast<uint8_t>(w);
    g.FormHeight = static_cast<uint8_t>(h);
  } else {
    // round(sqrt(n)) in integers: the r with r - 1/2 <= sqrt(n) < r + 1/2.
    int r = 0;
    while (4 * (r + 1) * (r + 1) - 4 * (r + 1) + 1 <= 4 * n) r++;
    if (r < 1) r = 1;
    g.FormWidth = static_cast<uint8_t>(r);
    // Rounding the rows up leaves room for every member: 5 members give width 2, height 3 and
    // Capacity 6; 7 give 3 by 3.
    g.FormHeight = static_cast<uint8_t>((n + r - 1) / r);
  }
  g.Capacity = static_cast<uint16_t>(g.FormWidth * g.FormHeight);
}

void FormGroupFromSel(int nation) {
  if (nation < 0 || nation >= kSelNations) return;
  FormationGroup& g = FormGroup;
  ResetBox();
  uint16_t n = 0;
  const size_t count = std::min<size_t>(SelCount[nation], SelUnits[nation].size());
  for (size_t i = 0; i < count; i++) {
    Unit* u = UnitAt(SelUnits[nation][i]);
    if (!u || u->Life <= 0) continue;
    GrowBox(*u);
    u->FormMark = true;
    u->FormLink = kFormGroupLink;
    n++;
  }
  g.NMembers = n;
  if (n == 0) {
    g.Members.clear();
    g.Capacity = 0;
    return;
  }
  FormSize();
  CollectMarked();
}

// Sorts the members anew by where they stand now. With none left alive it resets only the box, and
// the list and sizes stay as they were.
void RecollectFormGroup() {
  FormationGroup& g = FormGroup;
  ResetBox();
  uint16_t n = 0;
  for (uint16_t oid : g.Members) {
    if (oid == kNone || !Member(oid)) continue;
    Unit* u = UnitAt(oid);
    GrowBox(*u);
    u->FormMark = true;
    n++;
  }
  if (n == 0) return;
  g.NMembers = n;
  FormSize();
  CollectMarked();
}

// Closes the gaps in place and keeps the order; kept never passes i, so no unread entry is
// overwritten. Capacity does not change.
void CompactFormGroup() {
  FormationGroup& g = FormGroup;
  ResetBox();
  uint16_t kept = 0;
  for (uint16_t i = 0; i < g.NMembers && i < g.Members.size(); i++) {
    const uint16_t oid = g.Members[i];
    const Unit* u = oid == kNone ? nullptr : UnitAt(oid);
    if (!u) continue;
    g.Members[kept++] = oid;
    GrowBox(*u);
  }
  for (size_t i = kept; i < g.Members.size(); i++) g.Members[i] = kNone;
  g.NMembers = kept;
}

// A row off the map counts 0, which is what keeps FindFormArea from growing past the edge.
uint16_t FreeInRow(int x0, int row, int x1) {
  if (row < 1 || row > msy) return 0;
  uint16_t n = 0;
  for (int x = std::max(x0, 0); x <= x1 && x < kMapSide; x++) n += FreeCell(x, row);
  return n;
}

uint16_t FreeInColumn(int column, int y0, int y1) {
  if (column < 1 || column > msx) return 0;
  uint16_t n = 0;
  for (int y = std::max(y0, 0); y <= y1 && y < kMapSide; y++) n += FreeCell(column, y);
  return n;
}

void FindFormArea(int x, int y) {
  FormationGroup& g = FormGroup;
  const int W = g.FormWidth, H = g.FormHeight, n = g.NMembers;
  int x0 = std::max(x - W / 2, 1), y0 = std::max(y - H / 2, 1);
  int x1 = x0 + W - 1, y1 = y0 + H - 1;
  if (x1 > msx) {
    x1 = msx;
    x0 = std::max(msx - W + 1, 1);
  }
  if (y1 > msy) {
    y1 = msy;
    y0 = std::max(msy - H + 1, 1);
  }
  g.Grown = false;
  int f = 0;
  for (int j = y0; j <= y1; j++) f += FreeInRow(x0, j, x1);
  while (f < n) {
    g.Grown = true;
    const int free[4] = {FreeInRow(x0, y1 + 1, x1), FreeInRow(x0, y0 - 1, x1), FreeInColumn(x1 + 1, y0, y1),
                         FreeInColumn(x0 - 1, y0, y1)};
    int best = -1;
    uint16_t bestScore = 0;
    for (int k = 0; k < 4; k++) {
      const int c = free[k];
      // A side that overshoots n outranks one that does not, and the smallest overshoot wins. With
      // f 10 and n 14, sides of 3, 5 and 8 free cells score 13, 10005 and 10002, so the side of 5
      // is taken. On equal scores the right side goes first, then below, above and left.
      const uint16_t score = static_cast<uint16_t>(f + c <= n ? f + c : f + 10000 - c);
      if (best < 0 || score > bestScore || (k == 2 && score == bestScore)) {
        best = k;
        bestScore = score;
      }
    }
    const int c = free[best];
    // A side with any free cell scores above f, so a best of 0 means all four are blocked. The
    // area then stays short of n and SendFormGroup places the rest below it.
    if (c == 0) break;
    switch (best) {
      case 0: y1++; break;
      case 1: y0--; break;
      case 2: x1++; break;
      default: x0--; break;
    }
    f += c;
  }
  g.AreaX0 = static_cast<uint8_t>(x0);
  g.AreaY0 = static_cast<uint8_t>(y0);
  g.AreaX1 = static_cast<uint8_t>(x1);
  g.AreaY1 = static_cast<uint8_t>(y1);
}

void SendFormGroup() {
  FormationGroup& g = FormGroup;
  int cx = g.AreaX0, cy = g.AreaY0;
  // The cursor looks at most at every cell between it and the map's last
  // row; with none free it stays where it is, which is on the map.
  const int room = (g.AreaX1 - g.AreaX0 + 1) * (msy - g.AreaY0 + 1);
  for (uint16_t i = 0; i < g.NMembers && i < g.Members.size(); i++) {
    Unit* u = g.Members[i] == kNone ? nullptr : UnitAt(g.Members[i]);
    if (!u) continue;
    // The search runs on a copy, so a failed one leaves the cursor where it was.
    int sx = cx, sy = cy;
    for (int k = 0; k < room && !FreeCell(sx, sy); k++) Advance(sx, sy);
    if (FreeCell(sx, sy)) {
      cx = sx;
      cy = sy;
    }
    ClearOrders(*u);
    SetFormTarget(*u, static_cast<uint8_t>(cx), static_cast<uint8_t>(cy), g.AreaX0, g.AreaY0, g.AreaX1, g.AreaY1);
    // A refusal left from an earlier move would make FormMoveLink settle a unit already inside the
    // rectangle on its present cell.
    u->StepRefused = false;
    Advance(cx, cy);
  }
}

void SetFormTarget(Unit& u, uint8_t x, uint8_t y, uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1) {
  u.FormX = x;
  u.FormY = y;
  u.ZoneX0 = x0;
  u.ZoneY0 = y0;
  u.ZoneX1 = x1;
  u.ZoneY1 = y1;
  // A unit already under a formation order only gets the new target above; a second order is not
  // stacked on it.
  if (u.FormMove) return;
  const uint16_t slot = NewOrder();
  if (slot == kNoOrder) return;
  Order& o = OrderAt(slot);
  o.next = u.LocalOrder;
  o.OrderType = OT_Formation;
  o.defer = 0;
  o.DoLink = H_FormMoveLink;
  u.LocalOrder = slot;
  if (u.Motion != kNoBlock) FreeMotion(u);
  // Set only once the order is linked, so a unit that found the order pool empty can get one at
  // the next send.
  u.FormMove = true;
  u.Confined = true;
}

// Outside its zone, or while no step was refused, the unit is routed to its cell afresh. Refused
// inside the zone, it takes the cell it stands on as its goal, after asking for one more step
// ahead if that cell is free and in the zone.
void FormMoveLink(Unit& u) {
  const bool inZone = u.ZoneX0 <= u.x && u.x <= u.ZoneX1 && u.ZoneY0 <= u.y && u.y <= u.ZoneY1;
  if (inZone && u.StepRefused) {
    const int f = u.Facing & 7;
    const int nx = u.x + StepDX[f], ny = u.y + StepDY[f];
    if (u.ZoneX0 <= nx && nx <= u.ZoneX1 && u.ZoneY0 <= ny && ny <= u.ZoneY1 && FreeCell(nx, ny)) {
      SetAnimSlot(u, 1, 1, 0);
      MakeAsk(static_cast<uint16_t>(u.OID | kAskKeepGoing), u.x, u.y, StepDX[f], StepDY[f]);
    }
    u.FormX = u.x;
    u.FormY = u.y;
    return;
  }
  if (u.Motion != kNoBlock) FreeMotion(u);
  if (u.x != u.FormX || u.y != u.FormY) GoTo(u, u.FormX, u.FormY);
  u.ArriveTries = 0;
}

// Compares sizes, not places: a group in the right shape far from its area still scores 4. Against
// an area 4 wide, with equal heights, a box 6 cells wider scores 1 and one 9 wider scores 0.
uint8_t FormSpread() {
  const FormationGroup& g = FormGroup;
  const int dx = std::abs((g.BoxX1 - g.BoxX0) - (g.AreaX1 - g.AreaX0));
  const int dy = std::abs((g.BoxY1 - g.BoxY0) - (g.AreaY1 - g.AreaY0));
  const int rw = g.AreaX1 - g.AreaX0 + 1, rh = g.AreaY1 - g.AreaY0 + 1;
  if (dx == 0 && dy == 0) return 4;
  if (dx <= 2 && dy <= 2) return 3;
  if (dx <= rw && dy <= rh) return 2;
  if (dx <= 2 * rw && dy <= 2 * rh) return 1;
  return 0;
}

void StartFormMove(uint8_t x, uint8_t y) {
  FormationGroup& g = FormGroup;
  g.Sent = 0;
  g.Grown = false;
  g.Moving = true;
  g.GoalX = x;
  g.GoalY = y;
  RecollectFormGroup();
  FindFormArea(x, y);
  SendFormGroup();
}

void UpdateFormGroup() {
  FormationGroup& g = FormGroup;
  if (g.NMembers == 0) return;
  CompactFormGroup();
  g.Spread = FormSpread();
  if (g.Moving && !g.Sent && g.Spread == 0) {
    // The point of the box nearest the goal: columns 10 to 20 and a goal at 50 give 20. The max
    // matters when no member is left, as the box then runs from 255 to 0 and clamp needs its low
    // bound not above its high one.
    const int px = std::clamp<int>(g.GoalX, g.BoxX0, std::max(g.BoxX0, g.BoxX1));
    const int py = std::clamp<int>(g.GoalY, g.BoxY0, std::max(g.BoxY0, g.BoxY1));
    FindFormArea(px, py);
    if (!g.Grown) {
      SendFormGroup();
      g.Sent = 1;
    } else {
      // The trial overwrote the area, so the goal's is computed again for the next FormSpread; the
      // members keep the targets they had.
      FindFormArea(g.GoalX, g.GoalY);
    }
  }
  // Spread was measured before any gathering send above, so a group is never sent on in the tick
  // it was told to gather.
  if (g.Sent && g.Spread >= 2) {
    FindFormArea(g.GoalX, g.GoalY);
    SendFormGroup();
    g.Sent = 0;
  }
}

void ClearFormGroup() { FormGroup = FormationGroup{}; }

void DigestFormationState(DigestWriter& w) {
  const FormationGroup& g = FormGroup;
  w.U16(g.NMembers);
  w.U16(g.Capacity);
  w.U32(static_cast<uint32_t>(g.Members.size()));
  w.Array(g.Members.data(), g.Members.size());
  // Listed field by field, since the struct's raw memory would bring in padding and the vector's
  // pointer, which can differ between machines. Changing this order changes the digest.
  const uint8_t bytes[] = {g.BoxX0, g.BoxY0, g.BoxX1,  g.BoxY1,  g.FormWidth, g.FormHeight, g.AreaX0,
                           g.AreaY0, g.AreaX1, g.AreaY1, g.GoalX, g.GoalY,     g.Spread,     g.Sent,
                           static_cast<uint8_t>(g.Grown), static_cast<uint8_t>(g.Moving)};
  w.Bytes(bytes, sizeof bytes);
}
