// Path planning: cheap and local rather than a graph search. A unit walks
// greedily while the next cell towards its goal is free; when an obstacle
// stands on the straight line it follows the obstacle's outline on both
// sides at once (one follower keeping the wall on its left, one on its
// right) and takes the side that gets around first. LinePath writes a short
// motion program around the near corner; FindPath plans further ahead and
// keeps a thinned list of waypoints that GoTo then walks one by one.
//
// Planning reads only the ground obstacle layer LMap (0 free, anything else
// blocked); units in the way are the move resolver's business.
#pragma once

#include <cstdint>

struct Unit;

// Cells of the last straight line (index 0 the unit's cell), and in
// LinePath the route it chose, as column and row bytes.
constexpr int kTraceBytes = 320;
extern uint8_t TraceX[kTraceBytes], TraceY[kTraceBytes];

// One planning step towards (x, y), once per animation cycle: it may post
// one move ask, write a motion program, or only compute waypoints (the next
// cycle acts on them).
void GoTo(Unit& u, uint8_t x, uint8_t y);
// A greedy step when the next cell towards (x, y) is free; otherwise a
// program along the line and around the nearer side of its first obstacle.
void LinePath(Unit& u, uint8_t x, uint8_t y);
// Waypoints around the first obstacle on the line to (x, y); none when the
// line is free or the obstacle cannot be got around.
void FindPath(Unit& u, uint8_t x, uint8_t y);

// The same for ships, on the grid of even cells over WMap: steps of two
// cells, targets rounded down to even, and a straight line traced only
// half way (the next call goes on from where the ship then stands).
void ShipGoTo(Unit& u, uint8_t x, uint8_t y);
void ShipLinePath(Unit& u, uint8_t x, uint8_t y);
void ShipFindPath(Unit& u, uint8_t x, uint8_t y);

// Pseudo-angles, 2048 to a turn, 0 east and 512 south, each 45 degrees
// covered linearly: the angle of (dx, dy) less ref, or ref less the angle,
// brought into -255..1792. The null vector gives 0.
int32_t VectorAngleDiff(int dx, int dy, int ref);
int32_t RefAngleDiff(int dx, int dy, int ref);

// ---- Neighbour helpers (the step-aside of confined units uses them) ----
// Cells are taken as bytes and addressed as the 16-bit index y * 256 + x,
// so the neighbours of a border cell wrap within the layers.
extern uint8_t NeighbourBuf[16];
// LMap of the eight neighbours in direction order 0..7, repeated in 8..15.
void GetNeighbours(int x, int y);
// LMap of the eight neighbours in 0..7, LLock of them in 8..15; Restore
// writes them back.
void SaveNeighbours(int x, int y);
void RestoreNeighbours(int x, int y);
// Blocks, in LMap and LLock, the three neighbours beyond each edge of the
// zone x0..x1 by y0..y1 that (x, y) stands on.
void WallZone(int x, int y, int x0, int y0, int x1, int y1);
