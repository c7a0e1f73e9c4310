// The command buffer: exact bytes of every encoder, read back by the
// executor's parser, and the room the encoders leave.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "commands/cmdbuf.h"
#include "commands/lockstep.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace {

// One player means that the whole buffer is open to the encoders, and the headless platform lets a
// test hold keys. The 0xAA filler makes a stray write visible, also past the end of what was
// appended.
class CmdBufTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::Init(plat::Backend::Headless);
    NPlayers = 1;
    std::memset(CmdBuf, 0xAA, sizeof CmdBuf);
    ClearCommands();
  }
};

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The first vector is taken by value, so the caller's own is left as it was.
std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// In bytes the opcode comes first and the nation second. The arguments follow with the low byte
// first and are given back widened to 32 bits, so a slot of -2 in a load returns as 0xFFFFFFFE.
// The length of a tail counts as an argument, the tail itself doesn't.
struct Golden {
  const char* encoder;
  std::function<bool()> encode;
  std::vector<uint8_t> bytes;   // written by hand from the opcode table
  std::vector<uint32_t> args;   // what the parser must give back
  std::vector<uint8_t> tail;    // the cell pairs or the name
};

// Three cells as x, y pairs: (5,6), (6,6) and (7,6). The encoder is told the number of cells, 3,
// and not the 6 bytes.
const uint8_t kWall[] = {5, 6, 6, 6, 7, 6};

// Nation 3 throughout. Shift is held for the two box selections that say so.
std::vector<Golden> GoldenTable() {
  // A constant known at compile time, which is why the lambdas below can use it without capturing
  // it.
  const uint8_t n = 3;
  return {
      {"CmdSelectRect", [] { return CmdSelectRect(n, 10, 20, 30, 40); }, {1, 3, 10, 20, 30, 40}, {10, 20, 30, 40}, {}},
      {"CmdGroupMove", [] { return CmdGroupMove(n, 10, 11); }, {2, 3, 10, 11}, {10, 11}, {}},
      {"CmdAttack", [] { return CmdAttack(n, 0x1234); }, {3, 3, 0x34, 0x12}, {0x1234}, {}},
      {"CmdPlaceUnit", [] { return CmdPlaceUnit(n, 5, 6, 0x0102); }, {4, 3, 5, 6, 2, 1}, {5, 6, 0x0102}, {}},
      {"CmdBuild", [] { return CmdBuild(n, 7, 8, 300); }, {5, 3, 7, 8, 0x2C, 0x01}, {7, 8, 300}, {}},
      {"CmdProduce", [] { return CmdProduce(n, 513); }, {6, 3, 1, 2}, {513}, {}},
      {"CmdStoreGroup", [] { return CmdStoreGroup(n, 9); }, {7, 3, 9}, {9}, {}},
      {"CmdRecallGroup", [] { return CmdRecallGroup(n, 4); }, {8, 3, 4}, {4}, {}},
      {"CmdRepair", [] { return CmdRepair(n, 8191); }, {9, 3, 0xFF, 0x1F}, {8191}, {}},
      // A wall drag of three cells: 12 bytes.
      {"CmdBuildWall", [] { return CmdBuildWall(n, 0, 3, kWall); }, {10, 3, 0, 3, 3, 0, 5, 6, 6, 6, 7, 6}, {0, 3, 3},
       {5, 6, 6, 6, 7, 6}},
      {"CmdRepairWall", [] { return CmdRepairWall(n, 1025); }, {11, 3, 1, 4}, {1025}, {}},
      {"CmdDestroyWall", [] { return CmdDestroyWall(n, 2); }, {12, 3, 2, 0}, {2}, {}},
      {"CmdHarvest", [] { return CmdHarvest(n, 12, 13, 2); }, {13, 3, 12, 13, 2}, {12, 13, 2}, {}},
      {"CmdUpgrade", [] { return CmdUpgrade(n, 700); }, {14, 3, 0xBC, 0x02}, {700}, {}},
      {"CmdOilHarvest", [] { return CmdOilHarvest(n, 77); }, {15, 3, 77, 0}, {77}, {}},
      {"CmdSelectRectKind", [] { return CmdSelectRectKind(n, 1, 2, 3, 4, 5); }, {16, 3, 1, 2, 3, 4, 5},
       {1, 2, 3, 4, 5}, {}},
      {"CmdSelectRectType", [] { return CmdSelectRectType(n, 1, 2, 3, 4, 0x0203); }, {17, 3, 1, 2, 3, 4, 3, 2},
       {1, 2, 3, 4, 0x0203}, {}},
      {"CmdSelectBox", [] { return CmdSelectBox(n, 0x0140, 0x0150, 0x0260, 0x0270); },
       {18, 3, 0x40, 1, 0x50, 1, 0x60, 2, 0x70, 2, 0}, {0x140, 0x150, 0x260, 0x270, 0}, {}},
      {"CmdSelectBoxKind",
       [] {
         // The encoder looks at the key itself while it runs and stores it as the last byte. Shift
         // is let go again at once, or it would leak into the rows encoded later.
         plat::headless::SetKeyHeld(plat::VK_SHIFT, true);
         bool ok = CmdSelectBoxKind(n, 33, 34, 300, 301, 4);
         plat::headless::SetKeyHeld(plat::VK_SHIFT, false);
         return ok;
       },
       {19, 3, 33, 0, 34, 0, 0x2C, 1, 0x2D, 1, 4, 1}, {33, 34, 300, 301, 4, 1}, {}},
      {"CmdSelectBoxType",
       [] {
         // The type 0x0105 goes out as 5, 1, and the 1 after it is Shift. The lambda runs when the
         // test calls it, not when the table is built.
         plat::headless::SetKeyHeld(plat::VK_SHIFT, true);
         bool ok = CmdSelectBoxType(n, 1, 2, 3, 4, 0x0105);
         plat::headless::SetKeyHeld(plat::VK_SHIFT, false);
         return ok;
       },
       {20, 3, 1, 0, 2, 0, 3, 0, 4, 0, 5, 1, 1}, {1, 2, 3, 4, 0x0105, 1}, {}},
      {"CmdSetRally", [] { return CmdSetRally(n, 14, 15); }, {21, 3, 14, 15}, {14, 15}, {}},
      {"CmdMoveAll", [] { return CmdMoveAll(n, 16, 17); }, {22, 3, 16, 17}, {16, 17}, {}},
      {"CmdGroupMoveHigh", [] { return CmdGroupMoveHigh(n, 18, 19); }, {23, 3, 18, 19}, {18, 19}, {}},
      {"CmdStop", [] { return CmdStop(n); }, {24, 3}, {}, {}},
      {"CmdHold", [] { return CmdHold(n); }, {25, 3}, {}, {}},
      {"CmdPatrol", [] { return CmdPatrol(n, 20, 21); }, {26, 3, 20, 21}, {20, 21}, {}},
      {"CmdFireAt", [] { return CmdFireAt(n, 18, 19, 6); }, {29, 3, 18, 19, 6}, {18, 19, 6}, {}},
      {"CmdAttackWith", [] { return CmdAttackWith(n, 0x0A0B, 2); }, {30, 3, 0x0B, 0x0A, 2}, {0x0A0B, 2}, {}},
      {"CmdBoard", [] { return CmdBoard(n, 300); }, {31, 3, 0x2C, 1}, {300}, {}},
      {"CmdUnload", [] { return CmdUnload(n, 22, 23); }, {32, 3, 22, 23}, {22, 23}, {}},
      {"CmdDestroySelf", [] { return CmdDestroySelf(n); }, {33, 3}, {}, {}},
      {"CmdAttackPoint", [] { return CmdAttackPoint(n, 24, 25); }, {34, 3, 24, 25}, {24, 25}, {}},
      {"CmdShootWall", [] { return CmdShootWall(n, 26, 27); }, {35, 3, 26, 27}, {26, 27}, {}},
      {"CmdLand", [] { return CmdLand(n); }, {36, 3}, {}, {}},
      {"CmdLaunchSpecial", [] { return CmdLaunchSpecial(n, 28, 29); }, {37, 3, 28, 29}, {28, 29}, {}},
      {"CmdCancelProduction", [] { return CmdCancelProduction(n, 9); }, {38, 3, 9, 0}, {9}, {}},
      {"CmdAutoRepair", [] { return CmdAutoRepair(n, 1); }, {39, 3, 1}, {1}, {}},
      // A save named "abc": 10 bytes, the name without its terminator.
      {"CmdSaveGame", [] { return CmdSaveGame(n, 0x01020304, "abc"); }, Cat({40, 3, 4, 3, 2, 1, 3}, Bytes("abc")),
       {0x01020304, 3}, Bytes("abc")},
      {"CmdLoadGame", [] { return CmdLoadGame(n, -2, "x"); }, {41, 3, 0xFE, 0xFF, 0xFF, 0xFF, 1, 'x'},
       {0xFFFFFFFEu, 1}, Bytes("x")},
      {"CmdKeepType", [] { return CmdKeepType(n, 11); }, {42, 3, 11, 0}, {11}, {}},
      {"CmdDropType", [] { return CmdDropType(n, 12); }, {43, 3, 12, 0}, {12}, {}},
  };
}

// The test works in three passes over one table: every command opcode has a row, each encoder
// appends its bytes, and the parser walks the finished buffer from the start.
TEST_F(CmdBufTest, EveryEncoderWritesItsExactBytesAndTheParserReadsThemBack) {
  const std::vector<Golden> table = GoldenTable();

  // Every opcode that is a command has its row, under its encoder's name.
  std::vector<int> rows(kCmdOpcodes, 0);
  for (const Golden& g : table) {
    ASSERT_FALSE(g.bytes.empty());
    rows[g.bytes[0]]++;
    EXPECT_STREQ(CmdLayouts[g.bytes[0]].encoder, g.encoder);
  }
  // A new opcode with an encoder but no row fails here, and so does a second row for the same
  // opcode.
  for (int op = 0; op < kCmdOpcodes; op++)
    EXPECT_EQ(rows[op], CmdLayouts[op].encoder ? 1 : 0) << "opcode " << op;
  for (int op : {0, 27, 28}) EXPECT_EQ(CmdLayouts[op].encoder, nullptr) << op;

  // One after another in one buffer, so that words fall on odd offsets too.
  std::vector<uint8_t> all;
  for (const Golden& g : table) {
    // Only the bytes from here on belong to this row. The lengths are mixed, so the place shifts:
    // CmdUpgrade starts at byte 65 and its word lies at 67.
    const int before = CmdLen;
    ASSERT_TRUE(g.encode()) << g.encoder;
    EXPECT_EQ(std::vector<uint8_t>(CmdBuf + before, CmdBuf + CmdLen), g.bytes) << g.encoder;
    all.insert(all.end(), g.bytes.begin(), g.bytes.end());
  }
  ASSERT_EQ(CmdLen, static_cast<int>(all.size()));
  EXPECT_EQ(CmdBuf[CmdLen], 0xAA);  // nothing written past the end

  int p = 0;
  for (const Golden& g : table) {
    Command c;
    // An assertion and not an expectation, because the next position is taken from the size
    // decoded here and would be worthless after a failure.
    ASSERT_EQ(DecodeCommand(CmdBuf, CmdLen, p, c), CmdScan::Command) << g.encoder << " at " << p;
    EXPECT_EQ(c.op, g.bytes[0]) << g.encoder;
    EXPECT_EQ(c.nation, 3) << g.encoder;
    EXPECT_EQ(c.size, static_cast<int>(g.bytes.size())) << g.encoder;
    EXPECT_EQ(std::vector<uint32_t>(c.arg, c.arg + c.nargs), g.args) << g.encoder;
    // Commands without a tail leave the pointer null, which counts as an empty one.
    std::vector<uint8_t> tail = c.tail ? std::vector<uint8_t>(c.tail, c.tail + c.tailLen) : std::vector<uint8_t>{};
    EXPECT_EQ(tail, g.tail) << g.encoder;
    p += c.size;
  }
  // The sizes have to add up to exactly the bytes written, with nothing left over.
  EXPECT_EQ(p, CmdLen);
}

// The positions follow the way a reader has to walk the buffer: one byte on after a non-command,
// the whole size on after a command. Size stays 0 unless a command is complete, so it can't be
// used to step over a stray byte. At 11 opcode 3 needs four bytes and two are left.
TEST_F(CmdBufTest, ParserStepsOverNonCommandsAndStopsAtACommandCutShort) {
  // 0, 27, 28, 44 and 200 are no commands: one byte each.
  const uint8_t buf[] = {27, 28, 200, 24, 3, 0, 44, 2, 5, 9, 9, 3, 1};
  struct Step {
    int pos;
    CmdScan scan;
    int size;
  };
  const Step steps[] = {{0, CmdScan::NotCommand, 0},  {1, CmdScan::NotCommand, 0}, {2, CmdScan::NotCommand, 0},
                        {3, CmdScan::Command, 2},     {5, CmdScan::NotCommand, 0}, {6, CmdScan::NotCommand, 0},
                        {7, CmdScan::Command, 4},     {11, CmdScan::Truncated, 0}};
  for (const Step& s : steps) {
    Command c;
    EXPECT_EQ(DecodeCommand(buf, sizeof buf, s.pos, c), s.scan) << "at " << s.pos;
    EXPECT_EQ(c.size, s.size) << "at " << s.pos;
  }

  // A tail cut short, and a whole command just fitting.
  const uint8_t wall[] = {10, 0, 0, 0, 2, 0, 5, 5, 6};
  Command c;
  // The count of 2 cells asks for four bytes after the six of the header, and only three are
  // there. With one byte less the answer must be the same.
  EXPECT_EQ(DecodeCommand(wall, sizeof wall, 0, c), CmdScan::Truncated);
  EXPECT_EQ(DecodeCommand(wall, sizeof wall - 1, 0, c), CmdScan::Truncated);
  const uint8_t wall2[] = {10, 0, 0, 0, 2, 0, 5, 5, 6, 5};
  EXPECT_EQ(DecodeCommand(wall2, sizeof wall2, 0, c), CmdScan::Command);
  EXPECT_EQ(c.size, 10);
  const uint8_t name[] = {40, 0, 1, 2, 3, 4, 3, 'a', 'b'};
  // The length byte says 3 and two letters follow.
  EXPECT_EQ(DecodeCommand(name, sizeof name, 0, c), CmdScan::Truncated);
  const uint8_t lone[] = {40};
  // Not even the nation is there, so the parser must check the room before it reads any field, the
  // length byte included.
  EXPECT_EQ(DecodeCommand(lone, sizeof lone, 0, c), CmdScan::Truncated);
}

// An encoder that refuses returns false and leaves both CmdLen and the bytes alone, so a command
// is never appended in part. With one player the limit is the buffer, with more it is the shorter
// room of a frame message.
TEST_F(CmdBufTest, ACommandThatDoesNotFitIsNotAppended) {
  // 4093 cells are 8186 bytes and the header is 6, which makes the 8192 of a full buffer. The case
  // with 4094 cells passes this same array, so the encoder has to refuse by the count before it
  // copies anything.
  std::vector<uint8_t> cells(2 * 4093, 5);
  // A save has 7 bytes before its name, so the longest name of 127 gives 134. One character more
  // is refused although the buffer is empty.
  const std::string longest(kMaxCmdName, 'n'), tooLong(kMaxCmdName + 1, 'n');
  struct Case {
    const char* what;
    int16_t players;
    int start;  // CmdLen before
    std::function<bool()> encode;
    int size;  // 0: refused
  };
  const Case cases[] = {
      {"last two bytes", 1, kCmdBufSize - 2, [] { return CmdStop(0); }, 2},
      {"one byte short", 1, kCmdBufSize - 1, [] { return CmdStop(0); }, 0},
      {"eleven bytes in ten", 1, kCmdBufSize - 10, [] { return CmdSelectBox(0, 1, 2, 3, 4); }, 0},
      {"eleven bytes in eleven", 1, kCmdBufSize - 11, [] { return CmdSelectBox(0, 1, 2, 3, 4); }, 11},
      {"a full buffer", 1, kCmdBufSize, [] { return CmdLand(0); }, 0},
      {"a wall filling the buffer", 1, 0, [&] { return CmdBuildWall(0, 0, 4093, cells.data()); }, 8192},
      {"a wall one cell too long", 1, 0, [&] { return CmdBuildWall(0, 0, 4094, cells.data()); }, 0},
      {"a wall without cells", 1, 0, [&] { return CmdBuildWall(0, 0, 0, cells.data()); }, 0},
      {"network: the frame message's last bytes", 2, kFrameCmdBytes - 2, [] { return CmdStop(0); }, 2},
      {"network: past the frame message", 2, kFrameCmdBytes - 1, [] { return CmdStop(0); }, 0},
      {"network: a save past the frame message", 3, kFrameCmdBytes - 9, [] { return CmdSaveGame(0, 1, "abc"); }, 0},
      {"network: a save just fitting", 3, kFrameCmdBytes - 10, [] { return CmdSaveGame(0, 1, "abc"); }, 10},
      {"network: a buffer filled beyond a message", 2, 3000, [] { return CmdStop(0); }, 0},
      {"a name of 127 characters", 1, 0, [&] { return CmdSaveGame(0, 1, longest.c_str()); }, 134},
      {"a name of 128 characters", 1, 0, [&] { return CmdLoadGame(0, 1, tooLong.c_str()); }, 0},
      {"no name", 1, 0, [] { return CmdSaveGame(0, 1, nullptr); }, 0},
  };
  for (const Case& c : cases) {
    NPlayers = c.players;
    std::memset(CmdBuf, 0xAA, sizeof CmdBuf);
    // The length is simply set, as if earlier commands had filled the buffer up to there.
    CmdLen = c.start;
    EXPECT_EQ(c.encode(), c.size != 0) << c.what;
    EXPECT_EQ(CmdLen, c.start + c.size) << c.what;
    // When the start is the very end of the buffer there is no byte behind it to look at, so the
    // full buffer is left out.
    if (c.size == 0 && c.start < kCmdBufSize) {
      EXPECT_EQ(CmdBuf[c.start], 0xAA) << c.what;
    }
  }
}

}  // namespace
