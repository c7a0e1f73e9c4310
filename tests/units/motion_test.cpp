// Motion programs: the writers' blocks and chaining, a program that cannot
// be completed, and the interpreter in the unit step.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/units/ask_fixture.h"

namespace {

using fixture::UsedBlocks;

class Motion : public ::testing::Test {
 protected:
  void SetUp() override { askfix::World(12, 12); }
};

// The usual program of a walk long enough for two blocks, run by the unit
// step tick by tick: the first block goes back the moment the interpreter
// crosses into the second, and nothing is left at the end.
TEST_F(Motion, AWalkAcrossABlockBoundary) {
  Unit& u = askfix::Stand(0, 5, 5);
  constexpr int kSteps = 90;  // 3 bytes each: past one block's 252
  ASSERT_TRUE(BeginMotion(u));
  uint16_t first = u.Motion;
  EmitAnim(u.MoveAnim, 1, 0);
  EmitAnim(u.IdleAnim, 0, 0);
  EmitStart(0);
  for (int i = 0; i < kSteps; i++) EmitStep(i % 2 == 0 ? 1 : -1, 0);  // east and back
  EmitAnim(u.IdleAnim, 0, 0);
  EmitStart(0);
  EmitEnd();
  ASSERT_EQ(UsedBlocks(), 2);
  uint16_t second = BlockAt(first).next;
  ASSERT_NE(second, kNoBlock);
  EXPECT_EQ(BlockAt(second).next, kNoBlock);

  int asserts = plat::AssertCount();
  int steps = 0, crossedAt = -1;
  for (int t = 0; t < 400 && u.Motion != kNoBlock; t++) {
    uint8_t x = u.x;
    askfix::Tick();
    if (u.x != x) steps++;
    if (crossedAt < 0 && u.Motion == second) {
      crossedAt = steps;
      EXPECT_EQ(PathPool.used[first], 0) << "the block left is back at once";
      EXPECT_EQ(UsedBlocks(), 1);
    }
  }
  EXPECT_EQ(u.Motion, kNoBlock);
  EXPECT_EQ(u.MotionPos, 0);
  EXPECT_EQ(steps, kSteps) << "one step per cycle, none lost at the crossing";
  EXPECT_GT(crossedAt, 0);
  EXPECT_LT(crossedAt, kSteps);
  EXPECT_EQ(UsedBlocks(), 0) << "the pool is whole again";
  EXPECT_EQ(u.x, 5);
  EXPECT_EQ(plat::AssertCount(), asserts);
  askfix::ExpectWorldConsistent();
}

// Reads a program back as the interpreter walks it: the opcodes other than
// chaining, with every opcode inside its block's 252 bytes.
struct Decoded {
  std::vector<uint8_t> ops;
  std::vector<int> chainsAt;  // where each chaining opcode starts
  bool inside = true;
};

Decoded Decode(uint16_t block) {
  Decoded d;
  int pos = 0;
  for (int guard = 0; guard < 10000 && block != kNoBlock; guard++) {
    const PathBlock& b = BlockAt(block);
    uint8_t op = b.code[pos];
    int len = MotionOpLength(op);
    if (len == 0 || pos + len > kPathCodeBytes) {
      d.inside = false;
      break;
    }
    if (op == MOP_Next) {
      d.chainsAt.push_back(pos);
      block = static_cast<uint16_t>(b.code[pos + 1] | b.code[pos + 2] << 8);
      pos = 0;
      continue;
    }
    d.ops.push_back(op);
    if (op == MOP_End) break;
    pos += len;
  }
  return d;
}

// Each writer, repeated past a block, and a mix of them that meets the
// block's end at every offset: the bytes and the chaining opcode after them
// stay inside the block, and the chain comes no earlier than the room
// needed (the widest writer's, for the mix).
TEST_F(Motion, EachWriterChainsWhereItsRoomEnds) {
  // Writes the i-th opcode of a program; returns it.
  using Writer = uint8_t (*)(int i);
  static const Writer kEach[] = {
      [](int) -> uint8_t { return EmitStep(0, -1), MOP_Step; },
      [](int) -> uint8_t { return EmitAnim(1, 1, 0), MOP_Anim; },
      [](int) -> uint8_t { return EmitStart(1), MOP_Start; },
      [](int) -> uint8_t { return EmitDir(6), MOP_Dir; },
  };
  struct Case {
    const char* what;
    int bytes;
    Writer write;
  } cases[] = {
      {"steps", 3, kEach[0]},
      {"animation slots", 5, kEach[1]},
      {"starts", 2, kEach[2]},
      {"directions", 2, kEach[3]},
      {"a mix", 5, [](int i) { return kEach[(i * 7 / 3) % 4](i); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Unit& u = askfix::Stand(0, 5, 5);
    ASSERT_TRUE(BeginMotion(u));
    std::vector<uint8_t> expected;
    for (int i = 0; i < 600; i++) expected.push_back(c.write(i));
    EmitEnd();
    expected.push_back(MOP_End);
    Decoded d = Decode(u.Motion);
    EXPECT_TRUE(d.inside);
    EXPECT_EQ(d.ops, expected);
    EXPECT_EQ(UsedBlocks(), static_cast<int>(d.chainsAt.size()) + 1);
    for (int at : d.chainsAt) EXPECT_GE(at, 247 - c.bytes) << "chained before the block was full";
  }
}

TEST_F(Motion, WritersPutTheirOperandsInOrder) {
  Unit& u = askfix::Stand(0, 5, 5);
  int asserts = plat::AssertCount();
  ASSERT_TRUE(BeginMotion(u));
  EmitAnim(9, 2, 0x1234);
  EmitDir(10);
  EmitStart(3);
  EmitStep(-1, 1);
  EmitEnd();
  const uint8_t expected[] = {6, 2, 9, 0x34, 0, 5, 2, 8, 3, 4, 0xFF, 1, 1};
  EXPECT_EQ(std::memcmp(BlockAt(u.Motion).code, expected, sizeof expected), 0);
  EXPECT_EQ(plat::AssertCount(), asserts);
  EmitStep(2, 0);
  EXPECT_EQ(plat::AssertCount(), asserts + 1) << "a step of two cells is reported";
}

// A program needing a block that the pool no longer has is given back whole:
// the unit has no program, not a part of one.
TEST_F(Motion, AProgramTakesAllItsBlocksOrNone) {
  Unit& u = askfix::Stand(0, 5, 5);
  Unit& other = askfix::Stand(1, 7, 7);
  askfix::GiveWalk(other);  // an older program of another unit is not touched
  std::vector<uint16_t> taken;
  for (uint16_t b; (b = NewPathBlock()) != kNoBlock;) taken.push_back(b);
  FreePathBlock(taken.back());  // one block left
  int before = UsedBlocks();

  ASSERT_TRUE(BeginMotion(u));
  for (int i = 0; i < 100; i++) EmitStep(1, 0);
  EmitEnd();
  EXPECT_EQ(u.Motion, kNoBlock);
  EXPECT_EQ(u.MotionPos, 0);
  EXPECT_EQ(UsedBlocks(), before) << "the one block taken went back";
  EXPECT_NE(other.Motion, kNoBlock);

  // Nothing left at all: no program is started.
  ASSERT_NE(NewPathBlock(), kNoBlock);
  EXPECT_FALSE(BeginMotion(u));
  EmitStep(1, 0);
  EmitEnd();
  EXPECT_EQ(u.Motion, kNoBlock);

  // A program still pending is given back before a new one starts.
  for (uint16_t b : taken) FreePathBlock(b);
  int others = UsedBlocks();
  ASSERT_TRUE(BeginMotion(u));
  for (int i = 0; i < 100; i++) EmitStep(1, 0);
  EmitEnd();
  ASSERT_EQ(UsedBlocks(), others + 2);
  ASSERT_TRUE(BeginMotion(u));
  EXPECT_EQ(UsedBlocks(), others + 1);
}

// One cycle of the interpreter over a hand-written program.
TEST_F(Motion, TheInterpreterRunsOneCycle) {
  enum Chain { kNone, kLinked, kStray };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int start = 0;        // MotionPos where the bytes are put
    Chain chain = kNone;  // a second block, chained to by 7 at byte 0
    std::vector<uint8_t> second = {};
    std::function<void(Unit&)> before = nullptr;
    bool left;  // the program is still there
    int pos;    // MotionPos after the cycle
    int asks;
    int reports;
    int blocks;  // blocks in use after the cycle
  } cases[] = {
      {"end", {1}, 0, kNone, {}, nullptr, false, 0, 0, 0, 0},
      {"two slots and a start", {6, 1, 1, 0, 0, 8, 1}, 0, kNone, {}, nullptr, true, 7, 0, 0, 1},
      {"a direction and a step", {5, 3, 4, 1, 0}, 0, kNone, {}, nullptr, true, 5, 1, 0, 1},
      {"dropping the running order", {3, 1}, 0, kNone, {}, nullptr, true, 1, 0, 0, 1},
      {"a chain goes on in the next block", {}, 0, kLinked, {8, 0}, nullptr, true, 2, 0, 0, 1},
      {"opcode 0", {0}, 0, kNone, {}, nullptr, false, 0, 0, 1, 0},
      {"opcode 2", {2}, 0, kNone, {}, nullptr, false, 0, 0, 1, 0},
      {"opcode 9", {9}, 0, kNone, {}, nullptr, false, 0, 0, 1, 0},
      {"a step of two cells", {4, 2, 0}, 0, kNone, {}, nullptr, false, 0, 0, 1, 0},
      {"a step of minus two", {4, 0, 0xFE}, 0, kNone, {}, nullptr, false, 0, 0, 1, 0},
      {"a step from a cell off the map", {4, 1, 0}, 0, kNone, {}, [](Unit& u) { u.x = 13; }, false, 0, 0, 1, 0},
      {"a direction past 7", {5, 9}, 0, kNone, {}, nullptr, false, 0, 0, 1, 0},
      {"an opcode running past the block", {6, 1, 1}, 249, kNone, {}, nullptr, false, 0, 0, 1, 0},
      {"a position past the block", {}, 252, kNone, {}, nullptr, false, 0, 0, 1, 0},
      {"a chain to a block not linked", {}, 0, kStray, {8, 0}, nullptr, false, 0, 0, 1, 1},
      {"a second ask in one tick waits",
       {4, 1, 0},
       0,
       kNone,
       {},
       [](Unit& u) { MakeAsk(u.OID, u.x, u.y, 0, 1); },
       true,
       0,
       1,
       0,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Unit& u = askfix::Stand(0, 5, 5);
    u.Facing = 0;
    uint16_t underneath = fixture::Push(u, OT_Move, H_MoveLink, 16);
    uint16_t running = fixture::Push(u, OT_Patrol, H_PatrolLink, 16);
    ASSERT_TRUE(BeginMotion(u));
    PathBlock& b = BlockAt(u.Motion);
    std::copy(c.bytes.begin(), c.bytes.end(), b.code + c.start);
    u.MotionPos = c.start;
    uint16_t second = kNoBlock;
    if (c.chain != kNone) {
      second = NewPathBlock();
      std::copy(c.second.begin(), c.second.end(), BlockAt(second).code);
      const uint8_t chain[] = {7, static_cast<uint8_t>(second), static_cast<uint8_t>(second >> 8), 0, 0};
      std::copy(std::begin(chain), std::end(chain), b.code);
      if (c.chain == kLinked) b.next = second;
    }
    if (c.before) c.before(u);
    int asks = NAsks;
    int asserts = plat::AssertCount();

    ExecuteMotion(u);

    EXPECT_EQ(u.Motion != kNoBlock, c.left);
    EXPECT_EQ(u.MotionPos, c.pos);
    EXPECT_EQ(NAsks, c.asks);
    EXPECT_EQ(plat::AssertCount() - asserts, c.reports);
    EXPECT_EQ(UsedBlocks(), c.blocks);
    EXPECT_EQ(u.StepWanted, NAsks > asks);
    EXPECT_EQ(u.LocalOrder, c.bytes.size() == 2 && c.bytes[0] == 3 ? underneath : running);
    std::string what = c.what;
    if (what == "two slots and a start") {
      EXPECT_EQ(u.AnimSlot[1].Kind, 1);
      EXPECT_EQ(u.CurAnim, u.AnimSlot[1].Anim) << "the walking animation runs, facing north";
      EXPECT_EQ(u.AnimSpeed, 1);
    }
    if (what == "a direction and a step") {
      EXPECT_EQ(u.Facing, 3);
      EXPECT_EQ(Asks[0].dx, 1);
      EXPECT_EQ(Asks[0].dy, 0);
      EXPECT_EQ(Asks[0].x, 5);
    }
    if (c.chain == kLinked) {
      EXPECT_EQ(u.Motion, second);
    }
  }
}

}  // namespace
