#include "units/motion.h"

#include "map/layers.h"
#include "platform/platform.h"
#include "units/asks.h"
#include "units/orders.h"
#include "units/unit.h"
#include "units/unit_step.h"

MotionWriter MotionBuf = {kNoBlock, 0, kNoBlock, kNoUnit};

namespace {

// The write position at which n more bytes leave no room for a chaining
// opcode after them.
constexpr int RoomLimit(int n) { return kPathCodeBytes - 5 - n; }

bool BlockInUse(uint32_t b) { return b < static_cast<uint32_t>(kPathPoolSize) && PathPool.used[b]; }

// Gives back every block the program being written took, and leaves its
// owner without a program.
void GiveBack() {
  uint16_t head = MotionBuf.head;
  // Each block is freed before its successor is looked at, so a damaged
  // chain cannot loop.
  for (uint16_t b = head; BlockInUse(b);) {
    uint16_t next = BlockAt(b).next;
    FreePathBlock(b);
    b = next;
  }
  if (MotionBuf.unit < kMaxUnits) {
    Unit& u = UnitStore[MotionBuf.unit];
    if (u.Motion == head) {
      u.Motion = kNoBlock;
      u.MotionPos = 0;
    }
  }
  MotionBuf.block = MotionBuf.head = kNoBlock;
  MotionBuf.pos = 0;
}

void Put(uint8_t v) {
  if (MotionBuf.block == kNoBlock) return;
  // The writers' room rule keeps every byte inside the block; a position
  // outside it means the program cannot be completed.
  if (MotionBuf.pos < 0 || MotionBuf.pos >= kPathCodeBytes) {
    GiveBack();
    return;
  }
  BlockAt(MotionBuf.block).code[MotionBuf.pos++] = v;
}

// Reports a program that cannot go on and ends it.
void Abandon(Unit& u, const char* expr, int line) {
  plat::AssertReport(expr, "Nation", line);
  FreeMotion(u);
}

}  // namespace

// ---- Writing ----

bool BeginMotion(Unit& u) {
  // A program still pending would lose its blocks for good.
  if (u.Motion != kNoBlock) FreeMotion(u);
  MotionBuf = {kNoBlock, 0, kNoBlock, u.OID};
  uint16_t b = NewPathBlock();
  if (b == kNoBlock) return false;
  BlockAt(b).next = kNoBlock;
  MotionBuf.block = MotionBuf.head = b;
  u.Motion = b;
  u.MotionPos = 0;
  return true;
}

void EmitRoom(int n) {
  if (MotionBuf.block == kNoBlock || MotionBuf.pos < RoomLimit(n)) return;
  uint16_t next = NewPathBlock();
  if (next == kNoBlock) {
    GiveBack();
    return;
  }
  BlockAt(next).next = kNoBlock;
  // Linked before the chaining bytes go in, so that a failure below gives
  // the new block back with the rest.
  BlockAt(MotionBuf.block).next = next;
  Put(MOP_Next);
  Put(static_cast<uint8_t>(next));
  Put(static_cast<uint8_t>(next >> 8));
  Put(0);
  Put(0);
  if (MotionBuf.block == kNoBlock) return;
  MotionBuf.block = next;
  MotionBuf.pos = 0;
}

void EmitStep(int dx, int dy) {
  EmitRoom(3);
  if (dx < -1 || dx > 1 || dy < -1 || dy > 1) plat::AssertReport("abs(x)<2&&abs(y)<2", "Nation", 863);
  Put(MOP_Step);
  Put(static_cast<uint8_t>(dx));
  Put(static_cast<uint8_t>(dy));
}

void EmitAnim(uint8_t kind, uint8_t slot, uint16_t subKind) {
  EmitRoom(5);
  Put(MOP_Anim);
  Put(slot);
  Put(kind);
  Put(static_cast<uint8_t>(subKind));
  Put(0);
}

void EmitStart(uint8_t slot) {
  EmitRoom(2);
  Put(MOP_Start);
  Put(slot);
}

void EmitDir(uint8_t dir) {
  EmitRoom(2);
  Put(MOP_Dir);
  Put(dir & 7);
}

void EmitEnd() { Put(MOP_End); }

// ---- Running ----

void ExecuteMotion(Unit& u, bool (*ask)(uint16_t oid, int x, int y, int dx, int dy)) {
  while (u.Motion != kNoBlock) {
    if (!BlockInUse(u.Motion)) {
      // Not a block of this program any more: nothing to free.
      plat::AssertReport("0", "Nation", 753);
      u.Motion = kNoBlock;
      u.MotionPos = 0;
      return;
    }
    PathBlock& b = BlockAt(u.Motion);
    int32_t pos = u.MotionPos;
    uint8_t op = pos >= 0 && pos < kPathCodeBytes ? b.code[pos] : 0;
    int len = MotionOpLength(op);
    if (len == 0 || pos + len > kPathCodeBytes) {
      Abandon(u, "0", 753);
      return;
    }
    const uint8_t* arg = &b.code[pos + 1];
    switch (op) {
      case MOP_End:
        FreeMotion(u);
        return;

      case MOP_DropOrder:
        DropRunningOrder(u);
        u.MotionPos = pos + 1;
        return;

      case MOP_Step: {
        if (!(u.x > 0 && u.x <= msx && u.y > 0 && u.y <= msy)) {
          Abandon(u, "x>0&&x<=msx&&y>0&&y<=msy", 722);
          return;
        }
        int dx = static_cast<int8_t>(arg[0]), dy = static_cast<int8_t>(arg[1]);
        if (dx < -1 || dx > 1 || dy < -1 || dy > 1) {
          Abandon(u, "abs(ASK.dx)<2&&abs(ASK.dy)<2", 795);
          return;
        }
        // A unit that has asked already in this tick keeps the step for its
        // next cycle rather than skip it.
        if (!ask(u.OID, u.x, u.y, dx, dy)) return;
        u.StepWanted = true;
        u.MotionPos = pos + 3;
        return;
      }

      case MOP_Dir:
        if (arg[0] > 7) {
          Abandon(u, "0", 753);
          return;
        }
        u.Facing = arg[0];
        u.MotionPos = pos + 2;
        break;

      case MOP_Anim:
        SetAnimSlot(u, arg[0], arg[1], arg[2]);
        u.MotionPos = pos + 5;
        break;

      case MOP_Next: {
        uint32_t next = arg[0] | arg[1] << 8 | arg[2] << 16 | static_cast<uint32_t>(arg[3]) << 24;
        // Only the block the program links to next: anything else would
        // run bytes that are not this program's.
        if (next != b.next || !BlockInUse(next)) {
          Abandon(u, "0", 753);
          return;
        }
        uint16_t left = u.Motion;
        u.Motion = static_cast<uint16_t>(next);
        u.MotionPos = 0;
        FreePathBlock(left);
        break;
      }

      case MOP_Start:
        StartAnim(u, arg[0]);
        u.AnimTick = 0;
        u.AnimSpeed = 1;
        u.MotionPos = pos + 2;
        return;
    }
  }
}
