// The frame's command buffer and its encoders.
//
// Every player action that changes the simulation is appended here as a
// command and applied at the end of the frame by the executor, on every
// machine alike. A command is an opcode byte, a nation byte and the
// arguments the opcode fixes, little-endian and unaligned. The byte layout
// of every opcode is written down once, in CmdLayouts; the encoders write
// through it, and DecodeCommand (the executor's and the network merge's
// parser) reads through it.
#pragma once

#include <cstdint>

// The commands one machine may give in one frame.
constexpr int kCmdBufSize = 8192;
// Command bytes one frame message can carry in network play (the message,
// 12 bytes of header included, stays below 2048 bytes).
constexpr int kFrameCmdBytes = 2035;
// In network play the buffer receives the merge of up to eight players'
// frames, each of them full.
constexpr int kMergedCmdBytes = 8 * kFrameCmdBytes;
constexpr int kCmdBufRoom = kMergedCmdBytes > kCmdBufSize ? kMergedCmdBytes : kCmdBufSize;
// Longest save or load name; the executor terminates it in 128 bytes.
constexpr int kMaxCmdName = 127;
constexpr int kCmdOpcodes = 44;  // 0..43; only 1..43 can be commands

extern uint8_t CmdBuf[kCmdBufRoom];
// Bytes used in CmdBuf; the next command goes here.
extern int CmdLen;

// Empties the buffer.
void ClearCommands();

// ---- Opcodes ----
enum CmdOp : uint8_t {
  OP_SELECT_RECT = 1,
  OP_GROUP_MOVE = 2,
  OP_ATTACK = 3,
  OP_PLACE_UNIT = 4,
  OP_BUILD = 5,
  OP_PRODUCE = 6,
  OP_STORE_GROUP = 7,
  OP_RECALL_GROUP = 8,
  OP_REPAIR = 9,
  OP_BUILD_WALL = 10,
  OP_REPAIR_WALL = 11,
  OP_DESTROY_WALL = 12,
  OP_HARVEST = 13,
  OP_UPGRADE = 14,
  OP_OIL_HARVEST = 15,
  OP_SELECT_RECT_KIND = 16,
  OP_SELECT_RECT_TYPE = 17,
  OP_SELECT_BOX = 18,
  OP_SELECT_BOX_KIND = 19,
  OP_SELECT_BOX_TYPE = 20,
  OP_SET_RALLY = 21,
  OP_MOVE_ALL = 22,
  OP_GROUP_MOVE_HIGH = 23,
  OP_STOP = 24,
  OP_HOLD = 25,
  OP_PATROL = 26,
  // 27 and 28 are no commands
  OP_FIRE_AT = 29,
  OP_ATTACK_WITH = 30,
  OP_BOARD = 31,
  OP_UNLOAD = 32,
  OP_DESTROY_SELF = 33,
  OP_ATTACK_POINT = 34,
  OP_SHOOT_WALL = 35,
  OP_LAND = 36,
  OP_LAUNCH_SPECIAL = 37,
  OP_CANCEL_PRODUCTION = 38,
  OP_AUTO_REPAIR = 39,
  OP_SAVE_GAME = 40,
  OP_LOAD_GAME = 41,
  OP_KEEP_TYPE = 42,
  OP_DROP_TYPE = 43,
};

// ---- The layouts ----
// What one argument field is: its width on the wire follows from it, and
// so does the check the executor makes before it acts.
enum class CmdField : uint8_t {
  End,        // no more fields
  CellX,      // b: a map column, 1..msx
  CellY,      // b: a map row, 1..msy
  TargetX,    // b: a column of the layers, held inside the map by the verb
  TargetY,    // b: a row of the layers, likewise
  PixelX,     // w: a pixel column of the layers (cell * 32 + offset)
  PixelY,     // w: a pixel row of the layers
  Unit,       // w: a unit slot (OID)
  Type,       // w: an index into the nation's type table
  Group,      // b: a stored group, 0..9
  UnitKind,   // b: a unit kind, 0..9
  ResKind,    // b: a resource kind, 1..7
  Upgrade,    // w: an index into the nation's upgrade list
  WallSet,    // w: an index into the wall table
  Weapon,     // b: the cast mode's weapon or spell code
  Flag,       // b: a switch, on when not 0 (Shift held, auto-work)
  Key,        // i: the save key
  WallKind,   // b: the wall's tile table, 0 or 1
  WallNation, // b: the wall's owner, the command's own nation
  Cells,      // w count, then count pairs of x b, y b
  Name,       // b length, then that many bytes of name
};
constexpr int kMaxCmdFields = 6;

struct CmdLayout {
  const char* encoder;  // null: the opcode is no command
  CmdField field[kMaxCmdFields + 1];
};
// Indexed by opcode.
extern const CmdLayout CmdLayouts[kCmdOpcodes];
// Bytes of the fixed-width fields of a layout plus the opcode and nation
// bytes; the Cells and Name fields count only their count or length.
int CmdFixedSize(const CmdLayout& layout);

// One command read from a buffer. arg holds the fields in layout order; for
// Cells it is the cell count and for Name the name length, and tail points
// at the cell pairs or the name bytes, inside the buffer read.
struct Command {
  uint8_t op = 0, nation = 0;
  int size = 0;  // bytes of the whole command
  int nargs = 0;
  uint32_t arg[kMaxCmdFields] = {};
  const uint8_t* tail = nullptr;
  int tailLen = 0;
};

enum class CmdScan : uint8_t {
  Command,     // out holds the command; step by its size
  NotCommand,  // no command begins here; step by one byte
  Truncated,   // the command runs past the end; stop
};
// Reads the command starting at buf[pos], len being the bytes in use.
CmdScan DecodeCommand(const uint8_t* buf, int len, int pos, Command& out);

// ---- Encoders ----
// Each appends one command and advances CmdLen. A command that does not fit
// the buffer, or in network play one frame message, is not appended (false);
// nor is a wall without cells or a name longer than kMaxCmdName.
bool CmdSelectRect(uint8_t nation, uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1);
bool CmdGroupMove(uint8_t nation, uint8_t x, uint8_t y);
bool CmdAttack(uint8_t nation, uint16_t oid);
bool CmdPlaceUnit(uint8_t nation, uint8_t x, uint8_t y, uint16_t type);
bool CmdBuild(uint8_t nation, uint8_t x, uint8_t y, uint16_t type);
bool CmdProduce(uint8_t nation, uint16_t type);
bool CmdStoreGroup(uint8_t nation, uint8_t group);
bool CmdRecallGroup(uint8_t nation, uint8_t group);
bool CmdRepair(uint8_t nation, uint16_t oid);
// The wall being drawn: its kind and count cells as x, y pairs in drawing
// order; the nation is written twice, as the command's and the wall's owner.
bool CmdBuildWall(uint8_t nation, uint8_t kind, uint16_t count, const uint8_t* cellsXY);
bool CmdRepairWall(uint8_t nation, uint16_t wallSet);
bool CmdDestroyWall(uint8_t nation, uint16_t wallSet);
bool CmdHarvest(uint8_t nation, uint8_t x, uint8_t y, uint8_t kind);
bool CmdUpgrade(uint8_t nation, uint16_t upgrade);
bool CmdOilHarvest(uint8_t nation, uint16_t oid);
bool CmdSelectRectKind(uint8_t nation, uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1, uint8_t kind);
bool CmdSelectRectType(uint8_t nation, uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1, uint16_t type);
// The box selections write 1 as their last byte while Shift is held.
bool CmdSelectBox(uint8_t nation, uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1);
bool CmdSelectBoxKind(uint8_t nation, uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, uint8_t kind);
bool CmdSelectBoxType(uint8_t nation, uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, uint16_t type);
bool CmdSetRally(uint8_t nation, uint8_t x, uint8_t y);
bool CmdMoveAll(uint8_t nation, uint8_t x, uint8_t y);
bool CmdGroupMoveHigh(uint8_t nation, uint8_t x, uint8_t y);
bool CmdStop(uint8_t nation);
bool CmdHold(uint8_t nation);
bool CmdPatrol(uint8_t nation, uint8_t x, uint8_t y);
bool CmdFireAt(uint8_t nation, uint8_t x, uint8_t y, uint8_t weapon);
bool CmdAttackWith(uint8_t nation, uint16_t oid, uint8_t weapon);
bool CmdBoard(uint8_t nation, uint16_t transport);
bool CmdUnload(uint8_t nation, uint8_t x, uint8_t y);
bool CmdDestroySelf(uint8_t nation);
bool CmdAttackPoint(uint8_t nation, uint8_t x, uint8_t y);
bool CmdShootWall(uint8_t nation, uint8_t x, uint8_t y);
bool CmdLand(uint8_t nation);
bool CmdLaunchSpecial(uint8_t nation, uint8_t x, uint8_t y);
bool CmdCancelProduction(uint8_t nation, uint16_t type);
bool CmdAutoRepair(uint8_t nation, uint8_t on);
// The name is written without its terminator.
bool CmdSaveGame(uint8_t nation, int32_t key, const char* name);
bool CmdLoadGame(uint8_t nation, int32_t key, const char* name);
bool CmdKeepType(uint8_t nation, uint16_t type);
bool CmdDropType(uint8_t nation, uint16_t type);
