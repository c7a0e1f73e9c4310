#include "units/pathfind.h"

#include <algorithm>
#include <cstdlib>

#include "map/layers.h"
#include "units/asks.h"
#include "units/motion.h"
#include "units/orders.h"
#include "units/unit.h"
#include "units/unit_step.h"

uint8_t TraceX[kTraceBytes], TraceY[kTraceBytes];
uint8_t NeighbourBuf[16];

namespace {

// Cells each outline follower can hold: the line up to the obstacle, then
// its own steps.
constexpr int kFollowerCells = 160;
// The followers step while the shared index is below this; a plan whose
// index reached kGiveUpIndex did not get around.
constexpr int kIndexLimit = 152;
constexpr int kGiveUpIndex = 151;

// Cells as 16-bit indexes, so that every probe stays inside the layers.
inline uint16_t CellIndex(int x, int y) { return static_cast<uint16_t>((y & 255) << 8 | (x & 255)); }
inline int Clamp1(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// What the planner plans on. Ground units plan over LMap cell by cell;
// ships over WMap on the grid of even cells, a grid point 2 cells wide. The
// planner works in grid points; `scale` turns them into cells.
struct Grid {
  uint8_t* layer;
  int scale;
  bool (*ask)(uint16_t oid, int x, int y, int dx, int dy);
  bool ship;
};
const Grid kGround = {LMap, 1, MakeAsk, false};
const Grid kShips = {WMap, 2, ShipMakeAsk, true};
const Grid* G = &kGround;

// Sets the grid for one planning call and back to the ground after it.
struct OnGrid {
  explicit OnGrid(const Grid& g) { G = &g; }
  ~OnGrid() { G = &kGround; }
};

inline bool Free(int x, int y) { return G->layer[CellIndex(x * G->scale, y * G->scale)] == 0; }

struct Line {
  int ux, uy;  // start, the planning cell
  int tx, ty;  // target
  int dx, dy, sx, sy;
  bool xMajor;
  int n;  // cells 0..n in TraceX/TraceY, cell n the target
};

// The straight line into TraceX/TraceY. The error starts at half the major
// span, so the minor steps fall evenly along the line. Ships trace half of
// it: the next planning call goes on from where the ship then stands.
Line BuildLine(int ux, int uy, int tx, int ty) {
  Line l{};
  l.ux = ux, l.uy = uy, l.tx = tx, l.ty = ty;
  l.dx = tx - ux, l.dy = ty - uy;
  l.sx = l.dx > 0 ? 1 : -1;
  l.sy = l.dy > 0 ? 1 : -1;
  int ax = std::abs(l.dx), ay = std::abs(l.dy);
  l.xMajor = ay < ax;
  int major = l.xMajor ? ax : ay, minor = l.xMajor ? ay : ax;
  int err = major / 2;
  int x = ux, y = uy;
  const int steps = G->ship ? major >> 1 : major;
  TraceX[0] = static_cast<uint8_t>(x);
  TraceY[0] = static_cast<uint8_t>(y);
  for (int k = 1; k <= steps; k++) {
    if (l.xMajor)
      x += l.sx;
    else
      y += l.sy;
    err += minor;
    if (err >= major) {
      err -= major;
      if (l.xMajor)
        y += l.sy;
      else
        x += l.sx;
    }
    TraceX[k] = static_cast<uint8_t>(x);
    TraceY[k] = static_cast<uint8_t>(y);
  }
  l.n = steps;
  return l;
}

struct Obstacle {
  bool free = true;  // the line reaches the target
  int i = 0;         // the last free cell before the obstacle
  int ex = 0, ey = 0;  // the exit cell: the last blocked cell of the first blocked run
  int d0 = 0;        // the line's direction from cell i into the obstacle
};

Obstacle FindObstacle(const Line& l) {
  Obstacle o;
  int j = 1;
  while (j <= l.n && Free(TraceX[j], TraceY[j])) j++;
  if (j - 1 == l.n) return o;
  o.free = false;
  o.i = j - 1;
  int k = j + 1;
  while (k <= l.n && !Free(TraceX[k], TraceY[k])) k++;
  if (k > l.n) k = l.n;
  o.ex = TraceX[k - 1];
  o.ey = TraceY[k - 1];
  o.d0 = StepDir(static_cast<int8_t>(TraceX[o.i + 1] - TraceX[o.i]), static_cast<int8_t>(TraceY[o.i + 1] - TraceY[o.i]));
  return o;
}

// One wall follower. The left-hand one turns clockwise round the obstacle
// (turn +1), the right-hand one anticlockwise (turn -1).
struct FollowerState {
  int turn = 1;
  int x = 0, y = 0, dir = 0;
  int side = 0;  // which side of the line it stands on, by the cross product
  bool done = false;
  // Where LinePath leaves it: the pass of its largest side value (the later
  // on a tie).
  int bestSide = 0, bestSideAt = 0;
  // Where FindPath thins it: the pass of its largest angle off the line seen
  // from the start (the first on a tie), and the first pass of the last run
  // of passes with a free step towards the target.
  int bestAngle = 0, bestAngleAt = 0;
  int leaveAt = 0;
  bool inRun = false;
};
struct Follower : FollowerState {
  uint8_t X[kFollowerCells], Y[kFollowerCells];
  // A new outline: the cells stay, as every one read is written first (the
  // line's up to the obstacle, then one a pass).
  void Restart() { static_cast<FollowerState&>(*this) = FollowerState{}; }
};

void StartFollower(Follower& f, int turn, const Obstacle& o) {
  f.turn = turn;
  for (int k = 0; k <= o.i; k++) {
    f.X[k] = TraceX[k];
    f.Y[k] = TraceY[k];
  }
  f.x = TraceX[o.i];
  f.y = TraceY[o.i];
  int d = o.d0;
  for (int t = 1; t <= 8; t++) {
    d = (o.d0 + turn * t) & 7;
    if (Free(f.x + StepDX[d], f.y + StepDY[d])) break;
  }
  f.dir = d;
}

// One pass: first try the direction one turn back towards the wall, then
// turn away from it until a neighbour is free (six turns at most; with none
// free it goes the way it reached). The angle and the runs are FindPath's:
// LinePath's steps (`planning` false) leave them.
template <bool planning>
void StepFollower(Follower& f, const Line& l, int a0, int i) {
  // The grid and the follower's place in locals: the byte stores below
  // could alias them for the compiler, which would read them again.
  const uint8_t* const layer = G->layer;
  const int scale = G->scale;
  auto isFree = [layer, scale](int x, int y) { return layer[CellIndex(x * scale, y * scale)] == 0; };
  const int turn = f.turn;
  int d = (f.dir - turn) & 7;
  for (int t = 0; t < 6 && !isFree(f.x + StepDX[d], f.y + StepDY[d]); t++) d = (d + turn) & 7;
  const int x = (f.x + StepDX[d]) & 255, y = (f.y + StepDY[d]) & 255;
  f.dir = d;
  f.x = x;
  f.y = y;
  f.X[i] = static_cast<uint8_t>(x);
  f.Y[i] = static_cast<uint8_t>(y);
  int cross = l.dx * StepDY[d] - l.dy * StepDX[d];
  f.side += turn * cross;

  if (f.side >= f.bestSide) {
    f.bestSide = f.side;
    f.bestSideAt = i;
  }
  if constexpr (!planning) return;
  int ox = x - l.ux, oy = y - l.uy;
  int angle = turn > 0 ? VectorAngleDiff(ox, oy, a0) : RefAngleDiff(ox, oy, a0);
  if (angle > f.bestAngle) {
    f.bestAngle = angle;
    f.bestAngleAt = i;
  }
  if (isFree(x + Clamp1(l.tx - x), y + Clamp1(l.ty - y))) {
    if (!f.inRun) f.leaveAt = i;
    f.inRun = true;
  } else {
    f.inRun = false;
  }
}

// Back on the line, and past the exit cell along the line's main axis.
bool Beyond(const Follower& f, const Line& l, const Obstacle& o) {
  if (l.xMajor) return l.sx > 0 ? f.x >= o.ex : f.x <= o.ex;
  return l.sy > 0 ? f.y >= o.ey : f.y <= o.ey;
}

// Follows the obstacle's outline on both sides at once. Returns the
// follower that got around first (the right-hand one when both did in the
// same pass) with the final index in `last`, or null when neither did in
// time.
template <bool planning>
Follower* TraceAround(const Line& l, const Obstacle& o, Follower& left, Follower& right, int& last) {
  // An obstacle this far along the line leaves no room for the outline.
  last = o.i;
  if (o.i >= kGiveUpIndex) return nullptr;
  int a0 = VectorAngleDiff(l.dx, l.dy, 0);
  StartFollower(left, 1, o);
  StartFollower(right, -1, o);
  int i = o.i;
  while (i < kIndexLimit && !left.done && !right.done) {
    i++;
    int leftWas = left.side, rightWas = right.side;
    StepFollower<planning>(left, l, a0, i);
    StepFollower<planning>(right, l, a0, i);
    left.done = leftWas >= 0 && left.side <= 0 && Beyond(left, l, o);
    right.done = rightWas >= 0 && right.side <= 0 && Beyond(right, l, o);
  }
  last = i;
  if (i >= kGiveUpIndex) return nullptr;
  if (right.done) return &right;
  if (left.done) return &left;
  return nullptr;
}

void FreeWaypoints(Unit& u) {
  u.WayX.clear();
  u.WayX.shrink_to_fit();
  u.WayY.clear();
  u.WayY.shrink_to_fit();
  u.NWay = u.CurWay = 0;
  u.PathValid = 0;
}

// Waypoints planned from (ox, oy). Only the unit's own cell is cleared in
// the layer: the planning cell may be a waypoint, and a waypoint can lie on
// ground that has since been built over.
void PlanWaypoints(Unit& u, int ox, int oy, uint8_t x, uint8_t y) {
  G->layer[CellIndex(u.x, u.y)] = 0;
  FreeWaypoints(u);
  const int s = G->scale;
  Line l = BuildLine(ox / s, oy / s, x / s, y / s);
  Obstacle o = FindObstacle(l);
  if (o.free) return;
  static Follower left, right;
  left.Restart();
  right.Restart();
  int last = 0;
  Follower* f = TraceAround<true>(l, o, left, right, last);
  if (!f) return;
  int d = f->bestAngleAt, lv = std::max(f->leaveAt, d);
  int n = lv - d + 1;
  std::vector<uint8_t>& wx = u.WayX;
  std::vector<uint8_t>& wy = u.WayY;
  auto keep = [&](int k) {
    wx.push_back(static_cast<uint8_t>(f->X[k] * s));
    wy.push_back(static_cast<uint8_t>(f->Y[k] * s));
  };
  if (G->ship) {
    // The first point, every second one after it and the last: about one
    // waypoint every 4 cells.
    for (int k = d; k < lv; k += 2) keep(k);
    keep(lv);
  } else if (n > 2) {
    int every = (n - 2) / 4 + 1;
    for (int k = 0; k < every; k++) keep(d + 4 * k);
    keep(lv);
  } else {
    for (int k = d; k <= lv; k++) keep(k);
  }
  u.NWay = static_cast<uint16_t>(wx.size());
  u.CurWay = 0;
  u.PathValid = 1;
}

// Walks the route points 0..m of TraceX/TraceY. The program is complete or
// absent: one that runs out of blocks is given back by the writers.
void WriteWalk(Unit& u, int m) {
  if (!BeginMotion(u)) return;
  EmitAnim(u.MoveAnim, kSlotWalk, 0);
  EmitAnim(u.IdleAnim, kSlotStand, 0);
  if (!G->ship) EmitStart(kSlotStand);
  for (int c = 1; c <= m; c++)
    EmitStep(static_cast<int8_t>(TraceX[c] - TraceX[c - 1]), static_cast<int8_t>(TraceY[c] - TraceY[c - 1]));
  EmitAnim(u.IdleAnim, kSlotStand, 0);
  EmitStart(kSlotStand);
  EmitEnd();
}

void LinePathOn(Unit& u, uint8_t x, uint8_t y) {
  G->layer[CellIndex(u.x, u.y)] = 0;
  const int s = G->scale;
  const int ux = u.x / s, uy = u.y / s, tx = x / s, ty = y / s;
  // Already there: nothing to walk, and no null step for the resolver.
  if (tx == ux && ty == uy) return;
  int qx = Clamp1(tx - ux), qy = Clamp1(ty - uy);
  if (Free(ux + qx, uy + qy)) {
    SetAnimSlot(u, kSlotWalk, u.MoveAnim, 0);
    G->ask(u.OID, u.x, u.y, qx, qy);
    return;
  }
  if (G->ship) FreeWaypoints(u);
  Line l = BuildLine(ux, uy, tx, ty);
  Obstacle o = FindObstacle(l);
  int m = l.n;
  if (!o.free) {
    static Follower left, right;
    left.Restart();
    right.Restart();
    int last = 0;
    Follower* f = TraceAround<false>(l, o, left, right, last);
    if (!f) return;
    m = std::min(f->bestSideAt + 1, last);
    for (int c = 0; c <= m; c++) {
      TraceX[c] = f->X[c];
      TraceY[c] = f->Y[c];
    }
  }
  WriteWalk(u, m);
}

void GoToOn(Unit& u, uint8_t x, uint8_t y) {
  // The arrays and the count go together; a count beyond them is not used.
  int nway = std::min<int>({u.NWay, static_cast<int>(u.WayX.size()), static_cast<int>(u.WayY.size())});
  if (x != u.PathDestX || y != u.PathDestY) {
    PlanWaypoints(u, u.x, u.y, x, y);
  } else if (nway == 0) {
    LinePathOn(u, x, y);
  } else if (u.CurWay < nway) {
    uint8_t wx = u.WayX[u.CurWay], wy = u.WayY[u.CurWay];
    if (u.CellDistance(wx, wy) < 2) u.CurWay++;
    if (u.CurWay < nway)
      LinePathOn(u, u.WayX[u.CurWay], u.WayY[u.CurWay]);
    else
      PlanWaypoints(u, wx, wy, x, y);
  }
  u.PathDestX = x;
  u.PathDestY = y;
}

// 2048 to a turn, east 0, south 512, west 1024, north 1536.
int PseudoAngle(int dx, int dy) {
  int ax = std::abs(dx), ay = std::abs(dy);
  if (ax > ay) {
    int a = 256 * dy / ax;
    return dx < 0 ? 1024 - a : a;
  }
  int a = 512 - 256 * dx / ay;
  return dy < 0 ? 2048 - a : a;
}

// Up by whole turns while negative, then down by one turn above 1792.
int32_t Wrap(int v) {
  if (v < 0) {
    v %= 2048;
    if (v < 0) v += 2048;
  }
  return v > 1792 ? v - 2048 : v;
}

}  // namespace

int32_t VectorAngleDiff(int dx, int dy, int ref) {
  if (dx == 0 && dy == 0) return 0;
  return Wrap(PseudoAngle(dx, dy) - ref);
}

int32_t RefAngleDiff(int dx, int dy, int ref) {
  if (dx == 0 && dy == 0) return 0;
  return Wrap(ref - PseudoAngle(dx, dy));
}

void LinePath(Unit& u, uint8_t x, uint8_t y) { LinePathOn(u, x, y); }
void FindPath(Unit& u, uint8_t x, uint8_t y) { PlanWaypoints(u, u.x, u.y, x, y); }
void GoTo(Unit& u, uint8_t x, uint8_t y) { GoToOn(u, x, y); }

// Ship targets are rounded down to even cells.
void ShipLinePath(Unit& u, uint8_t x, uint8_t y) {
  OnGrid on(kShips);
  LinePathOn(u, x & 254, y & 254);
}
void ShipFindPath(Unit& u, uint8_t x, uint8_t y) {
  OnGrid on(kShips);
  PlanWaypoints(u, u.x, u.y, x & 254, y & 254);
}
void ShipGoTo(Unit& u, uint8_t x, uint8_t y) {
  OnGrid on(kShips);
  GoToOn(u, x, y);
}

// ---- Neighbour helpers ----

namespace {
uint16_t Neighbour(int x, int y, int d) {
  return static_cast<uint16_t>(((y & 255) * kMapSide + (x & 255) + StepDY[d] * kMapSide + StepDX[d]) & 0xFFFF);
}
}  // namespace

void GetNeighbours(int x, int y) {
  for (int d = 0; d < 8; d++) NeighbourBuf[d] = NeighbourBuf[d + 8] = LMap[Neighbour(x, y, d)];
}

void SaveNeighbours(int x, int y) {
  for (int d = 0; d < 8; d++) {
    NeighbourBuf[d] = LMap[Neighbour(x, y, d)];
    NeighbourBuf[d + 8] = LLock[Neighbour(x, y, d)];
  }
}

void RestoreNeighbours(int x, int y) {
  for (int d = 0; d < 8; d++) {
    LMap[Neighbour(x, y, d)] = NeighbourBuf[d];
    LLock[Neighbour(x, y, d)] = NeighbourBuf[d + 8];
  }
}

void WallZone(int x, int y, int x0, int y0, int x1, int y1) {
  auto block = [&](int d) {
    uint16_t c = Neighbour(x, y, d);
    LMap[c] = LLock[c] = 1;
  };
  if (x == x0) block(7), block(6), block(5);
  if (x == x1) block(1), block(2), block(3);
  if (y == y0) block(7), block(0), block(1);
  if (y == y1) block(5), block(4), block(3);
}
