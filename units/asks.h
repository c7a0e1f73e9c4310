// Move asks: ground units never move themselves.
//
// During the unit step a unit whose program reaches a step posts an ask to
// go one cell. After every unit was stepped, MoveUnits resolves all asks of
// the tick together and moves the granted units: a column walks on in one
// tick, each unit into the cell the one ahead is leaving, while swaps, two
// units wanting one cell and steps into obstacles are refused. A refusal
// also refuses every unit that was following the refused one. A refused
// unit asks an idle unit in its way to step aside.
//
// LLock is the resolver's truth: a cell is available only while it is 0,
// and every standing ground unit keeps its cell at 1.
#pragma once

#include <cstdint>

struct Unit;

// ---- Directions: 0 north, then clockwise to 7 north-west; rows grow south ----
// The direction of a step, indexed by (dx + 1) * 3 + (dy + 1); a null step
// gives 0.
extern const uint8_t DirTable[9];
// The step of each direction.
extern const int8_t StepDX[8];
extern const int8_t StepDY[8];
// The direction of a step of -1..1 on each axis (0 for anything else).
uint8_t StepDir(int dx, int dy);

// ---- The asks of a tick ----
struct Ask {
  uint16_t unit;  // OID in bits 0..12; bit 15: a refusal pushes no blocker and keeps the program
  uint16_t link;  // the ask moving into this asker's cell behind it; kAskNoLink none
  uint8_t x, y;   // the asker's cell (after a granted move: its new cell)
  int8_t dx, dy;  // the step
};
constexpr int kMaxAsks = 8192;
constexpr uint16_t kAskNoLink = 0xFFFF;
constexpr uint16_t kAskKeepGoing = 0x8000;  // the unit field's bit 15
constexpr uint16_t kAskUnitMask = 0x1FFF;
extern Ask Asks[kMaxAsks];
extern int32_t NAsks;

// Resolution scratch. AskStamp numbers the resolutions; a cell whose
// AskStampMap equals it is being left in this one, by the ask
// AskLeaveMap / 8 in the direction opposite to AskLeaveMap & 7.
extern uint16_t AskStamp;
extern uint16_t AskStampMap[256 * 256];
extern uint16_t AskLeaveMap[256 * 256];
// Per ask: granted, refused, or void (an ask that was no longer true when
// the resolution began: it is neither granted nor refused, and changes
// nothing).
enum : uint8_t { kAskRefused = 0, kAskGranted = 1, kAskVoid = 2 };
extern uint8_t AskGrant[kMaxAsks];

// Posts an ask for the unit (oid, with bit 15 where wanted) standing on
// (x, y) to step by (dx, dy), and marks the unit AskMade. Refused (false,
// nothing posted) when the list is full, the slot holds no unit, or the
// unit has asked already in this tick.
bool MakeAsk(uint16_t oid, int x, int y, int dx, int dy);
// A ship's ask: the same with the grid step (each -1..1) stored doubled.
bool ShipMakeAsk(uint16_t oid, int x, int y, int dx, int dy);
// Empties the list and clears AskMade on every unit: before the unit steps
// and again after MoveUnits.
void ClearAsks();
// Grants or refuses every ask of the list and relocks LLock for the granted
// moves; fills AskGrant. Used by MoveUnits.
void ResolveAsks();
// The same for this tick's ship asks over WLock (steps of two cells). Both
// share the stamp maps.
void ShipResolveAsks();
// Carries out a granted ask: the unit moves onto its target with the maps,
// locks, facing, slide and block counts (ships over the water layers).
void GrantAsk(Ask& a, Unit& u, bool ships);
// Resolves the asks of the tick and carries them out.
void MoveUnits();

// Asks the blocking unit b to step aside: a Mobile unit that has stood for
// three cycles and is not stepping aside already gets a step-aside order in
// front of its orders (dir, the asker's facing, as its parameter) and loses
// its program. Its OrderPrio stays.
void StepAside(Unit& b, uint8_t dir);
// Handler of the step-aside order: drops the order and the program and asks
// for a step into a neighbouring cell, free in LLock if one is, else free of
// obstacles in LMap, else the last direction tried.
void StepAsideLink(Unit& u);

class DigestWriter;
// The asks posted and not yet resolved into the state digest (none between
// ticks). The stamp maps are the resolver's scratch and stay out.
void DigestAskState(DigestWriter& w);
