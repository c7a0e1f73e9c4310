// Placeholders for work of this subsystem that is not built yet: the order
// and path-block pools, the animation slots and the consistency checks.
#pragma once

#include <cstdint>
#include <vector>

#include "units/nation.h"

struct Unit;

// ---- Orders and motion programs ----
// Only the link of an order; the pool's records hold the rest.
struct Order {
  uint16_t next = 0xFFFF;
  uint8_t priority = 0;
  uint8_t OrderType = 0;
};
constexpr int kOrderPoolSize = 32768;
extern Order OrderPool[kOrderPoolSize];

// Marks the order free; the caller unlinks it first.
void FreeOrder(Unit& u, uint16_t order);
// Returns the unit's motion program to the pool.
void FreeMotion(Unit& u);
// Frees the motion program and every order, and clears AttackMode.
void ClearOrders(Unit& u);

// ---- Animation slots ----
void SetAnimSlot(Unit& u, int slot, uint8_t kind, uint16_t subKind);
void StartAnim(Unit& u, int slot);

// ---- Consistency checks ----
struct GuardArea;
// Registers a memory area that must not change after loading; returns its
// registry entry (none until the registry is built).
GuardArea* GuardMemory(const void* area, int bytes);

// ---- Test support: what the placeholders were asked ----
namespace pending_units {
extern std::vector<uint16_t> FreedOrders;    // order indexes, in call order
extern std::vector<uint16_t> FreedMotions;   // OIDs whose program FreeMotion was asked to free
extern std::vector<uint16_t> ClearedOrders;  // OIDs given to ClearOrders
}  // namespace pending_units
