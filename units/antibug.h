// Debugging aids beside the unit machinery: a registry of memory areas that
// must not change after loading, and a check of the move-ask list.
#pragma once

#include <cstdint>

struct GuardArea {
  const void* area = nullptr;
  int32_t words = 0;     // 32-bit words summed
  int32_t expected = 0;  // the sum a check compares with; stored by whoever checks
  // True when the area's words (wrapping 32-bit sum) add up to expected.
  bool VerifyGuard() const;
};

constexpr int kGuardAreas = 64;
extern GuardArea GuardAreas[kGuardAreas];
extern int32_t GuardCount;

// Registers an area of `bytes` bytes (whole words only); the registry's 64
// entries are never overrun: a registration past them is ignored (null).
GuardArea* GuardMemory(const void* area, int bytes);
// Takes the area's entries out of the registry (the others keep their
// order): its memory is about to be freed.
void UnguardMemory(const void* area);
void ClearGuards();

// Reports every ask whose asker is not a live unit on the ask's cell; the
// walk goes on after each report.
void CheckAsks();
