// Path planning: the pseudo-angles, the straight line, the outline
// followers and their waypoints, and GoTo's use of them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/units/ask_fixture.h"
#include "tests/harness/order_fixture.h"
#include "tests/harness/unit_fixture.h"
#include "units/asks.h"
#include "units/motion.h"
#include "units/orders.h"
#include "units/pathfind.h"

namespace {

using unitfix::kRock;
using unitfix::PutTile;
using Cells = std::vector<std::pair<int, int>>;

TEST(PseudoAngle, AgainstAReference) {
  struct Case {
    int dx, dy, ref;
    int vector, refd;  // VectorAngleDiff, RefAngleDiff
  } cases[] = {
      {1, 0, 0, 0, 0},          // east
      {1, 1, 0, 256, 1792},     // south-east; the other way round is a turn less 256
      {0, 1, 0, 512, 1536},     // south
      {-1, 0, 0, 1024, 1024},   // west
      {0, -1, 0, 1536, 512},    // north
      {1, -1, 0, 1792, 256},    // north-east: the largest value kept
      {2, -1, 0, -128, 128},    // just north of east: above 1792 comes down a turn
      {3, 1, 0, 85, -85},       // 256 / 3 truncated
      {-1, 3, 0, 597, -597 + 2048},  // 512 - (-256 / 3): truncated towards zero
      {-3, -1, 0, 1109, 2048 - 1109},
      {1, 2, 0, 384, 1664},
      {1, 0, 1536, 512, 1536},  // against north
      {0, 1, 4000, 608, 1440},  // whole turns added while negative, one taken off
      {0, 0, 700, 0, 0},        // the null vector
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) + " ref " + std::to_string(c.ref));
    EXPECT_EQ(VectorAngleDiff(c.dx, c.dy, c.ref), c.vector);
    EXPECT_EQ(RefAngleDiff(c.dx, c.dy, c.ref), c.refd);
  }
}

class Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    askfix::World(16, 16);
    type = Nations[0].Mon[0];
  }

  Unit& Place(int x, int y) { return askfix::Stand(1, x, y); }
  // The asks posted since the last look, as "x,y by dx,dy".
  static std::vector<std::string> Asked() {
    std::vector<std::string> r;
    for (int i = 0; i < NAsks; i++)
      r.push_back(std::to_string(Asks[i].x) + "," + std::to_string(Asks[i].y) + " by " + std::to_string(Asks[i].dx) +
                  "," + std::to_string(Asks[i].dy));
    ClearAsks();
    return r;
  }
  static void Block(int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++) PutTile(x, y, kRock);
  }
  static Cells Line(int n) {
    Cells c;
    for (int i = 0; i <= n; i++) c.push_back({TraceX[i], TraceY[i]});
    return c;
  }
  static Cells Waypoints(const Unit& u) {
    Cells c;
    for (int i = 0; i < u.NWay; i++) c.push_back({u.WayX[i], u.WayY[i]});
    return c;
  }

  // The unit's program, opcode by opcode across its blocks: "anim s k",
  // "start s", the steps as "dx,dy", "end".
  static std::vector<std::string> Program(const Unit& u) {
    std::vector<std::string> r;
    uint16_t b = u.Motion;
    int pos = u.MotionPos;
    for (int guard = 0; b != kNoBlock && guard < 2000; guard++) {
      const uint8_t* c = BlockAt(b).code;
      switch (c[pos]) {
        case MOP_Anim:
          r.push_back("anim " + std::to_string(c[pos + 1]) + " " + std::to_string(c[pos + 2]));
          pos += 5;
          break;
        case MOP_Start:
          r.push_back("start " + std::to_string(c[pos + 1]));
          pos += 2;
          break;
        case MOP_Step:
          r.push_back(std::to_string(static_cast<int8_t>(c[pos + 1])) + "," +
                      std::to_string(static_cast<int8_t>(c[pos + 2])));
          pos += 3;
          break;
        case MOP_Next:
          b = static_cast<uint16_t>(c[pos + 1] | c[pos + 2] << 8);
          pos = 0;
          break;
        case MOP_End:
          r.push_back("end");
          return r;
        default:
          r.push_back("bad " + std::to_string(c[pos]));
          return r;
      }
    }
    return r;
  }

  MonsterType* type = nullptr;
};

// The walk round the near corner of a wall: standing first, one step per
// cell up to one past the follower's farthest point from the line, then
// standing again. Both followers get round in the same pass here, and the
// right-hand one, over the top, is taken.
TEST_F(Paths, LinePathWritesTheWalkRoundTheNearCorner) {
  Block(10, 8, 10, 12);
  Unit& u = Place(9, 10);
  LinePath(u, 15, 10);
  std::vector<std::string> want = {"anim 1 1", "anim 0 0", "start 0", "0,-1", "0,-1", "1,-1",
                                   "1,0",      "1,1",      "anim 0 0", "start 0", "end"};
  EXPECT_EQ(Program(u), want);
  EXPECT_TRUE(Asked().empty());
  EXPECT_EQ(std::make_pair(int(TraceX[5]), int(TraceY[5])), std::make_pair(12, 8)) << "the route's last cell";
}

// A program is complete or absent: a long walk that needs a second block
// when the pool has one block left leaves nothing taken.
TEST_F(Paths, AWalkIsWrittenWholeOrNotAtAll) {
  for (int spare : {2, 1}) {
    SCOPED_TRACE(std::to_string(spare) + " blocks free");
    SetUp();
    unitfix::MakeMap(200, 200);
    Unit& u = Place(5, 100);
    // The greedy step south-east is blocked; the line's first cell is east.
    PutTile(6, 101, kRock);
    std::vector<uint16_t> taken;
    for (int i = 0; i < kPathPoolSize - spare; i++) taken.push_back(NewPathBlock());
    LinePath(u, 105, 110);
    if (spare == 2) {
      std::vector<std::string> p = Program(u);
      ASSERT_EQ(p.size(), 106u);
      EXPECT_EQ(p[3], "1,0");
      EXPECT_EQ(fixture::UsedBlocks(), kPathPoolSize);
    } else {
      EXPECT_EQ(u.Motion, kNoBlock);
      EXPECT_EQ(fixture::UsedBlocks(), kPathPoolSize - 1) << "the block it took is back";
    }
    EXPECT_TRUE(Asked().empty());
  }
}

// The line's minor steps fall evenly: its error starts at half the major
// span. Both axes and both signs.
TEST_F(Paths, TheStraightLine) {
  struct Case {
    int ux, uy, tx, ty;
    Cells cells;
  } cases[] = {
      {5, 5, 15, 8, {{5, 5}, {6, 5}, {7, 6}, {8, 6}, {9, 6}, {10, 7}, {11, 7}, {12, 7}, {13, 7}, {14, 8}, {15, 8}}},
      {5, 5, 8, 15, {{5, 5}, {5, 6}, {6, 7}, {6, 8}, {6, 9}, {7, 10}, {7, 11}, {7, 12}, {7, 13}, {8, 14}, {8, 15}}},
      {15, 15, 5, 12,
       {{15, 15}, {14, 15}, {13, 14}, {12, 14}, {11, 14}, {10, 13}, {9, 13}, {8, 13}, {7, 13}, {6, 12}, {5, 12}}},
      {3, 3, 6, 6, {{3, 3}, {4, 4}, {5, 5}, {6, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tx - c.ux) + "," + std::to_string(c.ty - c.uy));
    SetUp();
    Unit& u = Place(c.ux, c.uy);
    FindPath(u, static_cast<uint8_t>(c.tx), static_cast<uint8_t>(c.ty));
    EXPECT_EQ(Line(static_cast<int>(c.cells.size()) - 1), c.cells);
    EXPECT_EQ(u.NWay, 0) << "a free line needs no waypoints";
    EXPECT_EQ(u.PathValid, 0);
  }
}

// A cup open towards the unit, its upper arm nearer the line: the waypoints
// go round the upper arm: the outermost cell seen from the unit, every
// fourth cell of the outline after it, and the cell where the way towards
// the target opens. The same cup turned on its side tests the line's other
// main axis.
TEST_F(Paths, AroundACupTheShorterSideWithItsWaypoints) {
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "y-major" : "x-major");
    SetUp();
    auto put = [&](int a, int b) { turned ? PutTile(b, a, kRock) : PutTile(a, b, kRock); };
    auto at = [&](int a, int b) { return turned ? std::make_pair(b, a) : std::make_pair(a, b); };
    for (int b = 4; b <= 12; b++) put(13, b);
    for (int a = 6; a <= 13; a++) put(a, 4), put(a, 12);
    auto [ux, uy] = at(2, 7);
    auto [tx, ty] = at(15, 7);
    Unit& u = Place(ux, uy);
    FindPath(u, static_cast<uint8_t>(tx), static_cast<uint8_t>(ty));
    EXPECT_EQ(Waypoints(u), (Cells{at(5, 3), at(9, 3), at(13, 3)}));
    EXPECT_EQ(u.PathValid, 1);
    EXPECT_EQ(u.CurWay, 0);
  }
}

// A follower is past the obstacle only beyond its exit cell along the
// line's main axis: by column for a target 10 east and 3 south, by row for
// one 3 east and 10 south. Here the follower round the top comes back to
// the line's row level before it has passed the bar's column.
TEST_F(Paths, TheLinesMainAxisDecidesWhereTheFollowersFinish) {
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "3 east, 10 south" : "10 east, 3 south");
    SetUp();
    auto at = [&](int a, int b) { return turned ? std::make_pair(b, a) : std::make_pair(a, b); };
    Block(7, 5, 8, 7);
    if (turned) {
      unitfix::MakeMap(16, 16);
      Block(5, 7, 7, 8);
    }
    auto [ux, uy] = at(2, 5);
    auto [tx, ty] = at(12, 8);
    Unit& u = Place(ux, uy);
    FindPath(u, static_cast<uint8_t>(tx), static_cast<uint8_t>(ty));
    EXPECT_EQ(Waypoints(u), (Cells{at(7, 8)})) << "under the bar, not over it";
  }
}

// A wall across the line: long enough and both followers run out of room.
TEST_F(Paths, AnOutlineBeyondTheLimitGivesNeitherProgramNorWaypoints) {
  struct Case {
    const char* what;
    int half;  // the wall runs this many cells above and below the line
    bool around;
  } cases[] = {
      {"short enough", 60, true},
      {"too long on both sides", 80, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    unitfix::MakeMap(200, 200);
    Block(20, 100 - c.half, 20, 100 + c.half);
    Unit& u = Place(19, 100);
    FindPath(u, 30, 100);
    EXPECT_EQ(u.NWay > 0, c.around);
    LinePath(u, 30, 100);
    EXPECT_EQ(u.Motion != kNoBlock, c.around);
    EXPECT_EQ(fixture::UsedBlocks() > 0, c.around);
    EXPECT_TRUE(Asked().empty()) << "no step asked";
  }
}

// In the open a unit posts one ask for the next cell and writes nothing.
TEST_F(Paths, AFreeNeighbourGivesOneAskAndNoProgram) {
  Unit& u = Place(5, 5);
  SetAnimSlot(u, 1, 0, 0);
  LinePath(u, 12, 2);
  EXPECT_EQ(Asked(), (std::vector<std::string>{"5,5 by 1,-1"}));
  EXPECT_EQ(u.Motion, kNoBlock);
  EXPECT_EQ(fixture::UsedBlocks(), 0);
  EXPECT_EQ(u.AnimSlot[1].Kind, askfix::kWalkKind) << "the walking slot takes the walking animation";
}

// Standing on the target there is nothing to walk.
TEST_F(Paths, NoStepToTheUnitsOwnCell) {
  Unit& u = Place(5, 5);
  LinePath(u, 5, 5);
  EXPECT_TRUE(Asked().empty());
  EXPECT_EQ(u.Motion, kNoBlock);
}

// GoTo plans on a new destination and walks on an old one: first the
// waypoints one by one, each reached within one cell, then a fresh plan from
// the last waypoint.
TEST_F(Paths, GoToFollowsItsWaypointsAndPlansAnewFromTheLast) {
  for (int b = 4; b <= 12; b++) PutTile(13, b, kRock);
  for (int a = 6; a <= 13; a++) PutTile(a, 4, kRock), PutTile(a, 12, kRock);
  Unit& u = Place(2, 7);
  GoTo(u, 15, 7);
  EXPECT_EQ(Waypoints(u), (Cells{{5, 3}, {9, 3}, {13, 3}}));
  EXPECT_TRUE(Asked().empty()) << "the planning cycle takes no step";
  EXPECT_EQ(u.PathDestX, 15);
  EXPECT_EQ(u.PathDestY, 7);

  GoTo(u, 15, 7);
  EXPECT_EQ(Asked(), (std::vector<std::string>{"2,7 by 1,-1"})) << "towards the first waypoint";
  EXPECT_EQ(u.CurWay, 0);

  u.x = 6, u.y = 2;  // within one cell of (5, 3)
  GoTo(u, 15, 7);
  EXPECT_EQ(u.CurWay, 1);
  EXPECT_EQ(Asked(), (std::vector<std::string>{"6,2 by 1,1"})) << "towards (9, 3)";

  u.x = 12, u.y = 2;
  GoTo(u, 15, 7);  // (9, 3) is behind: still heading for it
  EXPECT_EQ(u.CurWay, 1);
  EXPECT_EQ(Asked(), (std::vector<std::string>{"12,2 by -1,1"}));
  u.x = 10, u.y = 2;
  GoTo(u, 15, 7);
  EXPECT_EQ(u.CurWay, 2);
  EXPECT_EQ(Asked(), (std::vector<std::string>{"10,2 by 1,1"}));

  // Next to the last waypoint, which has since been built over: the new
  // plan starts there, and only the unit's own cell is cleared.
  u.x = 12, u.y = 3;
  PutTile(13, 3, kRock);
  LMap[3 * 256 + 12] = 1;  // the unit holds its ground
  GoTo(u, 15, 7);
  EXPECT_EQ(TraceX[0], 13);
  EXPECT_EQ(TraceY[0], 3);
  EXPECT_EQ(LMap[3 * 256 + 13], 1) << "the waypoint's cell stays blocked";
  EXPECT_EQ(LMap[3 * 256 + 12], 0);
  EXPECT_TRUE(Asked().empty()) << "a planning cycle";
}

// A changed destination drops the waypoints at once, whatever the old plan.
TEST_F(Paths, ANewDestinationReplansFromTheUnitsCell) {
  for (int b = 4; b <= 12; b++) PutTile(13, b, kRock);
  for (int a = 6; a <= 13; a++) PutTile(a, 4, kRock), PutTile(a, 12, kRock);
  Unit& u = Place(2, 7);
  GoTo(u, 15, 7);
  ASSERT_EQ(u.NWay, 3);
  GoTo(u, 2, 14);
  EXPECT_EQ(u.NWay, 0);
  EXPECT_TRUE(u.WayX.empty());
  EXPECT_EQ(u.PathValid, 0);
  EXPECT_EQ(TraceX[0], 2);
  EXPECT_EQ(TraceY[0], 7);
}

// The neighbour helpers of the confined step-aside.
TEST_F(Paths, NeighbourHelpers) {
  PutTile(5, 4, kRock);  // north of (5, 5)
  PutTile(4, 6, kRock);  // south-west
  LLock[5 * 256 + 6] = 1;  // a unit east
  GetNeighbours(5, 5);
  const uint8_t want[16] = {1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
  for (int i = 0; i < 16; i++) EXPECT_EQ(NeighbourBuf[i], want[i]) << i;

  SaveNeighbours(5, 5);
  WallZone(5, 5, 5, 5, 9, 5);  // the zone's west, north and south edges
  for (int d : {0, 1, 3, 4, 5, 6, 7}) {
    int c = (5 + StepDY[d]) * 256 + 5 + StepDX[d];
    EXPECT_EQ(LMap[c], 1) << d;
    EXPECT_EQ(LLock[c], 1) << d;
  }
  EXPECT_EQ(LMap[5 * 256 + 6], 0) << "east lies inside the zone";
  RestoreNeighbours(5, 5);
  EXPECT_EQ(LMap[4 * 256 + 5], 1);
  EXPECT_EQ(LMap[5 * 256 + 4], 0);
  EXPECT_EQ(LLock[5 * 256 + 4], 0);
  EXPECT_EQ(LLock[5 * 256 + 6], 1);
  EXPECT_EQ(LMap[6 * 256 + 5], 0);
}

}  // namespace
