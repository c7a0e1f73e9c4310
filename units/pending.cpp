// Placeholders for work of this subsystem that is not built yet.
#include "units/pending.h"

#include "units/unit.h"

Order OrderPool[kOrderPoolSize];

namespace pending_units {
std::vector<uint16_t> FreedOrders;
std::vector<uint16_t> FreedMotions;
std::vector<uint16_t> ClearedOrders;
}  // namespace pending_units

void FreeOrder(Unit&, uint16_t order) { pending_units::FreedOrders.push_back(order); }

void FreeMotion(Unit& u) {
  if (u.Motion != kNoBlock) pending_units::FreedMotions.push_back(u.OID);
}

void ClearOrders(Unit& u) { pending_units::ClearedOrders.push_back(u.OID); }

void SetAnimSlot(Unit&, int, uint8_t, uint16_t) {}
void StartAnim(Unit&, int) {}

GuardArea* GuardMemory(const void*, int) { return nullptr; }
