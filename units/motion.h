// Motion programs: the byte code a unit walks by.
//
// The path planner writes a short program into blocks of PathPool and the
// unit step runs it one piece per animation cycle: set the standing and
// walking animations, start one, ask for a one-cell step, end. A walk thus
// keeps in step with the unit's animation and costs nothing between cycles.
//
// Layout: bytes 0..251 of a block hold opcodes, the block's next link the
// block that follows. Operands follow their opcode; steps are signed bytes.
//   1            end: the whole program goes back to the pool   (ends cycle)
//   3            drop the running order                          (ends cycle)
//   4 dx dy      ask to step one cell, each -1..1                (ends cycle)
//   5 dir        Facing = dir, 0..7
//   6 slot kind sub 0   SetAnimSlot(slot, kind, sub)
//   7 b0 b1 b2 b3       go on at byte 0 of block b (little-endian index);
//                       the block left is freed at once
//   8 slot       StartAnim(slot) with one-tick frames            (ends cycle)
// Anything else is invalid.
#pragma once

#include <cstdint>

#include "units/asks.h"

struct Unit;

enum : uint8_t {
  MOP_End = 1,
  MOP_DropOrder = 3,
  MOP_Step = 4,
  MOP_Dir = 5,
  MOP_Anim = 6,
  MOP_Next = 7,
  MOP_Start = 8,
};

// Bytes of each opcode with its operands; 0 for an invalid opcode.
constexpr int MotionOpLength(uint8_t op) {
  switch (op) {
    case MOP_End:
    case MOP_DropOrder:
      return 1;
    case MOP_Dir:
    case MOP_Start:
      return 2;
    case MOP_Step:
      return 3;
    case MOP_Anim:
    case MOP_Next:
      return 5;
    default:
      return 0;
  }
}

// ---- Writing ----
// The program being written: one serves every unit (ground and ships), as a
// program is written completely before the next one starts. `head` and
// `unit` let a program that runs out of blocks give back what it took.
struct MotionWriter {
  uint16_t block;  // block being written; kNoBlock when none
  int32_t pos;     // write position in it
  uint16_t head;   // first block of the program
  uint16_t unit;   // OID of the unit that owns it
};
extern MotionWriter MotionBuf;

// Starts a program for the unit: drops a program it still has, takes a
// block and makes it the unit's Motion at position 0. False (and the unit
// left without a program) when the pool has no block.
bool BeginMotion(Unit& u);

// Makes sure that n more bytes and a later chaining opcode fit in the
// current block, chaining a new one when they do not. When the pool has no
// block left the whole program is given back and its owner has none: a
// program is either complete or absent, never cut short.
void EmitRoom(int n);
// The writers: each makes room, then writes its opcode. After a program
// was given back they write nothing.
void EmitStep(int dx, int dy);  // a step outside -1..1 is reported
void EmitAnim(uint8_t kind, uint8_t slot, uint16_t subKind);
void EmitStart(uint8_t slot);
void EmitDir(uint8_t dir);
// Writes the end; the room every writer leaves always holds it.
void EmitEnd();

// ---- Running ----
// Runs the unit's program from MotionPos until an opcode ends the cycle.
// An invalid opcode, an operand past the block, a chain to a block that is
// not the program's, a step outside -1..1 or a step from a cell off the map
// is reported and ends the program, so the same bytes never run again.
// The ask function posts a step: MakeAsk for ground units, ShipMakeAsk
// for ships.
void ExecuteMotion(Unit& u, bool (*ask)(uint16_t oid, int x, int y, int dx, int dy) = MakeAsk);
