// The command buffer, the opcode layouts and the encoders.
#include "commands/cmdbuf.h"

#include <cstring>
#include <initializer_list>

#include "commands/session.h"
#include "platform/keys.h"
#include "platform/platform.h"

// Turns player orders into byte commands and back through one shared table. An encoder passes its
// opcode, nation and argument values to Emit, which measures the command from its CmdLayouts row
// and appends it at CmdLen only if the whole of it fits. DecodeCommand walks the same table over a
// byte buffer given by the caller and fills a Command whose tail points back into that buffer. The
// encoders change CmdBuf and CmdLen, while the decoder leaves both alone.
uint8_t CmdBuf[kCmdBufRoom];
int CmdLen = 0;

void ClearCommands() { CmdLen = 0; }

namespace {
using F = CmdField;
constexpr F X = F::CellX, Y = F::CellY, PX = F::PixelX, PY = F::PixelY, TX = F::TargetX, TY = F::TargetY;
}  // namespace

// A row's position is its opcode, so rows must stay in step with CmdOp; the numbers in the
// comments are not checked. Fields left out of a row are zero, which is End, and the array's extra
// slot keeps an End behind even a full row of six. Changing a row changes the bytes on the wire,
// the values its encoder must pass and the argument indices the executor uses.
const CmdLayout CmdLayouts[kCmdOpcodes] = {
    /* 0 */ {nullptr, {}},
    /* 1 */ {"CmdSelectRect", {X, Y, X, Y}},
    /* 2 */ {"CmdGroupMove", {TX, TY}},
    /* 3 */ {"CmdAttack", {F::Unit}},
    /* 4 */ {"CmdPlaceUnit", {X, Y, F::Type}},
    /* 5 */ {"CmdBuild", {X, Y, F::Type}},
    /* 6 */ {"CmdProduce", {F::Type}},
    /* 7 */ {"CmdStoreGroup", {F::Group}},
    /* 8 */ {"CmdRecallGroup", {F::Group}},
    /* 9 */ {"CmdRepair", {F::Unit}},
    /* 10 */ {"CmdBuildWall", {F::WallKind, F::WallNation, F::Cells}},
    /* 11 */ {"CmdRepairWall", {F::WallSet}},
    /* 12 */ {"CmdDestroyWall", {F::WallSet}},
    /* 13 */ {"CmdHarvest", {X, Y, F::ResKind}},
    /* 14 */ {"CmdUpgrade", {F::Upgrade}},
    /* 15 */ {"CmdOilHarvest", {F::Unit}},
    /* 16 */ {"CmdSelectRectKind", {X, Y, X, Y, F::UnitKind}},
    /* 17 */ {"CmdSelectRectType", {X, Y, X, Y, F::Type}},
    /* 18 */ {"CmdSelectBox", {PX, PY, PX, PY, F::Flag}},
    /* 19 */ {"CmdSelectBoxKind", {PX, PY, PX, PY, F::UnitKind, F::Flag}},
    /* 20 */ {"CmdSelectBoxType", {PX, PY, PX, PY, F::Type, F::Flag}},
    /* 21 */ {"CmdSetRally", {X, Y}},
    /* 22 */ {"CmdMoveAll", {X, Y}},
    /* 23 */ {"CmdGroupMoveHigh", {TX, TY}},
    /* 24 */ {"CmdStop", {}},
    /* 25 */ {"CmdHold", {}},
    /* 26 */ {"CmdPatrol", {X, Y}},
    /* 27 */ {nullptr, {}},
    /* 28 */ {nullptr, {}},
    /* 29 */ {"CmdFireAt", {X, Y, F::Weapon}},
    /* 30 */ {"CmdAttackWith", {F::Unit, F::Weapon}},
    /* 31 */ {"CmdBoard", {F::Unit}},
    /* 32 */ {"CmdUnload", {X, Y}},
    /* 33 */ {"CmdDestroySelf", {}},
    /* 34 */ {"CmdAttackPoint", {X, Y}},
    /* 35 */ {"CmdShootWall", {X, Y}},
    /* 36 */ {"CmdLand", {}},
    /* 37 */ {"CmdLaunchSpecial", {X, Y}},
    /* 38 */ {"CmdCancelProduction", {F::Type}},
    /* 39 */ {"CmdAutoRepair", {F::Flag}},
    /* 40 */ {"CmdSaveGame", {F::Key, F::Name}},
    /* 41 */ {"CmdLoadGame", {F::Key, F::Name}},
    /* 42 */ {"CmdKeepType", {F::Type}},
    /* 43 */ {"CmdDropType", {F::Type}},
};

namespace {

// Bytes of a field on the wire; for Cells and Name, of the count or length
// in front of the tail.
int FieldWidth(CmdField f) {
  // A field kind not listed here counts as one byte, so a new wider kind needs its own case or
  // both directions will use the wrong width.
  switch (f) {
    case F::PixelX:
    case F::PixelY:
    case F::Unit:
    case F::Type:
    case F::Upgrade:
    case F::WallSet:
    case F::Cells:
      return 2;
    case F::Key:
      return 4;
    case F::End:
      return 0;
    default:
      return 1;
  }
}

// Bytes of the tail behind a Cells or Name field of value v.
int TailLength(CmdField f, uint32_t v) {
  // Each cell is an x byte and a y byte, so a count of 3 means 6 bytes.
  if (f == F::Cells) return 2 * static_cast<int>(v);
  if (f == F::Name) return static_cast<int>(v);
  return 0;
}

uint32_t ReadLE(const uint8_t* p, int width) {
  uint32_t v = 0;
  // Goes from the highest byte down: bytes 34 12 (hex) give 0x12, then 0x1234. Reading single
  // bytes works at odd addresses and on a host of either byte order.
  for (int i = width - 1; i >= 0; i--) v = (v << 8) | p[i];
  return v;
}

void WriteLE(uint8_t* p, int width, uint32_t v) {
  // Bits above the width are dropped silently; the encoders' parameter types keep values within
  // their fields.
  for (int i = 0; i < width; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Free bytes for the next command: the buffer's, and in network play no
// more than one frame message carries.
int Room() {
  const int limit = NPlayers > 1 ? kFrameCmdBytes : kCmdBufSize;
  // The result can be negative when CmdLen is already past the limit, and Emit then refuses every
  // command. In network play with 2030 bytes used, 5 are left: a 4-byte CmdGroupMove fits, a
  // 6-byte CmdBuild does not.
  return CmdLen < 0 ? 0 : limit - CmdLen;
}

// Appends a command through its layout: values in layout order, the tail
// (cell pairs or name bytes) behind the Cells or Name field.
bool Emit(uint8_t op, uint8_t nation, std::initializer_list<uint32_t> values, const uint8_t* tail = nullptr) {
  // Works in two passes: the first checks and measures, the second writes. A refusal therefore
  // leaves CmdBuf and CmdLen as they were. The opcode is used as an index unchecked, so it must be
  // below kCmdOpcodes.
  const CmdLayout& layout = CmdLayouts[op];
  int size = 2, tailLen = 0;
  size_t n = 0;
  for (int i = 0; i < kMaxCmdFields && layout.field[i] != F::End; i++, n++) {
    if (n >= values.size()) {
      GAME_ASSERT(n < values.size());  // the encoder gives fewer values than its layout has fields
      return false;
    }
    const CmdField f = layout.field[i];
    const uint32_t v = values.begin()[n];
    size += FieldWidth(f);
    if (f == F::Cells || f == F::Name) {
      // A count above 0xFFFF would be cut by the two-byte field and no longer match its tail. An
      // empty name is allowed and needs no tail.
      if ((f == F::Cells && (v == 0 || v > 0xFFFF)) || (f == F::Name && v > kMaxCmdName)) return false;
      if (v != 0 && !tail) return false;
      tailLen = TailLength(f, v);
      size += tailLen;
    }
  }
  if (n != values.size()) {
    GAME_ASSERT(n == values.size());  // the encoder gives more values than its layout has fields
    return false;
  }
  // A wall of 3 cells takes 2 + 1 + 1 + 2 + 6 = 12 bytes. One network frame message thus holds a
  // wall of at most 1014 cells, and only when no other command is in it.
  if (size > Room()) return false;

  uint8_t* p = CmdBuf + CmdLen;
  *p++ = op;
  *p++ = nation;
  n = 0;
  for (int i = 0; i < kMaxCmdFields && layout.field[i] != F::End; i++, n++) {
    const CmdField f = layout.field[i];
    const int w = FieldWidth(f);
    WriteLE(p, w, values.begin()[n]);
    p += w;
    if (f == F::Cells || f == F::Name) {
      if (tailLen) std::memcpy(p, tail, static_cast<size_t>(tailLen));
      p += tailLen;
    }
  }
  CmdLen += size;
  return true;
}

// Shift is read when the command is encoded and travels inside it, so the selection does not
// depend on the keyboard of the machine that executes it.
uint8_t ShiftByte() { return plat::KeyHeld(plat::VK_SHIFT) ? 1 : 0; }

bool EmitName(uint8_t op, uint8_t nation, int32_t key, const char* name) {
  if (!name) return false;
  // Looks at no more than 128 bytes; a result of 128 means the name is too long, while 127 still
  // passes.
  const size_t len = strnlen(name, kMaxCmdName + 1);
  if (len > static_cast<size_t>(kMaxCmdName)) return false;
  return Emit(op, nation, {static_cast<uint32_t>(key), static_cast<uint32_t>(len)},
              reinterpret_cast<const uint8_t*>(name));
}

}  // namespace

int CmdFixedSize(const CmdLayout& layout) {
  int size = 2;
  for (int i = 0; i < kMaxCmdFields && layout.field[i] != F::End; i++) size += FieldWidth(layout.field[i]);
  return size;
}

CmdScan DecodeCommand(const uint8_t* buf, int len, int pos, Command& out) {
  // After any result but Command, out may be partly filled and its size is still 0, so a caller
  // must not step by it.
  out = Command{};
  if (!buf || pos < 0 || pos >= len) return CmdScan::Truncated;
  const uint8_t op = buf[pos];
  // The opcode is checked before the nation byte, so an unknown opcode in the last byte gives
  // NotCommand, not Truncated.
  if (op >= kCmdOpcodes || !CmdLayouts[op].encoder) return CmdScan::NotCommand;
  const CmdLayout& layout = CmdLayouts[op];
  int p = pos + 1;
  if (len - p < 1) return CmdScan::Truncated;
  out.op = op;
  out.nation = buf[p++];
  for (int i = 0; i < kMaxCmdFields && layout.field[i] != F::End; i++) {
    const CmdField f = layout.field[i];
    const int w = FieldWidth(f);
    if (len - p < w) return CmdScan::Truncated;
    const uint32_t v = ReadLE(buf + p, w);
    p += w;
    // Values are stored unchecked; CommandInRange tests them before the executor acts.
    out.arg[out.nargs++] = v;
    if (f == F::Cells || f == F::Name) {
      const int t = TailLength(f, v);
      if (len - p < t) return CmdScan::Truncated;
      // Nothing is copied: the tail is valid only while the buffer keeps these bytes, and a name
      // has no terminator here.
      out.tail = buf + p;
      out.tailLen = t;
      p += t;
    }
  }
  out.size = p - pos;
  return CmdScan::Command;
}

// ---- Encoders ----
bool CmdSelectRect(uint8_t n, uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1) {
  return Emit(OP_SELECT_RECT, n, {x0, y0, x1, y1});
}
bool CmdGroupMove(uint8_t n, uint8_t x, uint8_t y) { return Emit(OP_GROUP_MOVE, n, {x, y}); }
bool CmdAttack(uint8_t n, uint16_t oid) { return Emit(OP_ATTACK, n, {oid}); }
bool CmdPlaceUnit(uint8_t n, uint8_t x, uint8_t y, uint16_t type) { return Emit(OP_PLACE_UNIT, n, {x, y, type}); }
bool CmdBuild(uint8_t n, uint8_t x, uint8_t y, uint16_t type) { return Emit(OP_BUILD, n, {x, y, type}); }
bool CmdProduce(uint8_t n, uint16_t type) { return Emit(OP_PRODUCE, n, {type}); }
bool CmdStoreGroup(uint8_t n, uint8_t group) { return Emit(OP_STORE_GROUP, n, {group}); }
bool CmdRecallGroup(uint8_t n, uint8_t group) { return Emit(OP_RECALL_GROUP, n, {group}); }
bool CmdRepair(uint8_t n, uint16_t oid) { return Emit(OP_REPAIR, n, {oid}); }
bool CmdBuildWall(uint8_t n, uint8_t kind, uint16_t count, const uint8_t* cellsXY) {
  // The executor drops the command if the two nations differ. cellsXY must hold 2 * count bytes.
  return Emit(OP_BUILD_WALL, n, {kind, n, count}, cellsXY);
}
bool CmdRepairWall(uint8_t n, uint16_t wallSet) { return Emit(OP_REPAIR_WALL, n, {wallSet}); }
bool CmdDestroyWall(uint8_t n, uint16_t wallSet) { return Emit(OP_DESTROY_WALL, n, {wallSet}); }
bool CmdHarvest(uint8_t n, uint8_t x, uint8_t y, uint8_t kind) { return Emit(OP_HARVEST, n, {x, y, kind}); }
bool CmdUpgrade(uint8_t n, uint16_t upgrade) { return Emit(OP_UPGRADE, n, {upgrade}); }
bool CmdOilHarvest(uint8_t n, uint16_t oid) { return Emit(OP_OIL_HARVEST, n, {oid}); }
bool CmdSelectRectKind(uint8_t n, uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1, uint8_t kind) {
  return Emit(OP_SELECT_RECT_KIND, n, {x0, y0, x1, y1, kind});
}
bool CmdSelectRectType(uint8_t n, uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1, uint16_t type) {
  return Emit(OP_SELECT_RECT_TYPE, n, {x0, y0, x1, y1, type});
}
bool CmdSelectBox(uint8_t n, uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1) {
  // Corners are written as given, and the executor drops a box whose first corner exceeds its
  // second on either axis.
  return Emit(OP_SELECT_BOX, n, {x0, y0, x1, y1, ShiftByte()});
}
bool CmdSelectBoxKind(uint8_t n, uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, uint8_t kind) {
  return Emit(OP_SELECT_BOX_KIND, n, {x0, y0, x1, y1, kind, ShiftByte()});
}
bool CmdSelectBoxType(uint8_t n, uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1, uint16_t type) {
  return Emit(OP_SELECT_BOX_TYPE, n, {x0, y0, x1, y1, type, ShiftByte()});
}
bool CmdSetRally(uint8_t n, uint8_t x, uint8_t y) { return Emit(OP_SET_RALLY, n, {x, y}); }
bool CmdMoveAll(uint8_t n, uint8_t x, uint8_t y) { return Emit(OP_MOVE_ALL, n, {x, y}); }
// Has the same arguments as CmdGroupMove; the opcode alone makes the executor use the higher
// priority.
bool CmdGroupMoveHigh(uint8_t n, uint8_t x, uint8_t y) { return Emit(OP_GROUP_MOVE_HIGH, n, {x, y}); }
bool CmdStop(uint8_t n) { return Emit(OP_STOP, n, {}); }
bool CmdHold(uint8_t n) { return Emit(OP_HOLD, n, {}); }
// Only one point travels; the executor takes each unit's own cell at that moment as the other.
bool CmdPatrol(uint8_t n, uint8_t x, uint8_t y) { return Emit(OP_PATROL, n, {x, y}); }
bool CmdFireAt(uint8_t n, uint8_t x, uint8_t y, uint8_t weapon) { return Emit(OP_FIRE_AT, n, {x, y, weapon}); }
bool CmdAttackWith(uint8_t n, uint16_t oid, uint8_t weapon) { return Emit(OP_ATTACK_WITH, n, {oid, weapon}); }
bool CmdBoard(uint8_t n, uint16_t transport) { return Emit(OP_BOARD, n, {transport}); }
bool CmdUnload(uint8_t n, uint8_t x, uint8_t y) { return Emit(OP_UNLOAD, n, {x, y}); }
bool CmdDestroySelf(uint8_t n) { return Emit(OP_DESTROY_SELF, n, {}); }
bool CmdAttackPoint(uint8_t n, uint8_t x, uint8_t y) { return Emit(OP_ATTACK_POINT, n, {x, y}); }
bool CmdShootWall(uint8_t n, uint8_t x, uint8_t y) { return Emit(OP_SHOOT_WALL, n, {x, y}); }
bool CmdLand(uint8_t n) { return Emit(OP_LAND, n, {}); }
bool CmdLaunchSpecial(uint8_t n, uint8_t x, uint8_t y) { return Emit(OP_LAUNCH_SPECIAL, n, {x, y}); }
bool CmdCancelProduction(uint8_t n, uint16_t type) { return Emit(OP_CANCEL_PRODUCTION, n, {type}); }
// The byte is written as given, and the executor treats any value but 0 as on.
bool CmdAutoRepair(uint8_t n, uint8_t on) { return Emit(OP_AUTO_REPAIR, n, {on}); }
bool CmdSaveGame(uint8_t n, int32_t key, const char* name) { return EmitName(OP_SAVE_GAME, n, key, name); }
bool CmdLoadGame(uint8_t n, int32_t key, const char* name) { return EmitName(OP_LOAD_GAME, n, key, name); }
bool CmdKeepType(uint8_t n, uint16_t type) { return Emit(OP_KEEP_TYPE, n, {type}); }
bool CmdDropType(uint8_t n, uint16_t type) { return Emit(OP_DROP_TYPE, n, {type}); }
