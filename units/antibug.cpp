/*
 * Keeps a packed table of memory areas to compare by word sum, and checks posted asks against
 * their units.
 */
#include "units/antibug.h"

#include <cstring>

#include "platform/platform.h"
#include "units/asks.h"
#include "units/unit.h"

GuardArea GuardAreas[kGuardAreas];
int32_t GuardCount = 0;

bool GuardArea::VerifyGuard() const {
  uint32_t sum = 0;
  const auto* p = static_cast<const uint8_t*>(area);
  for (int32_t i = 0; p && i < words; i++) {
    uint32_t w;
    std::memcpy(&w, p + 4 * static_cast<size_t>(i), 4);
    sum += w;
  }
  // A null area sums to 0, so it matches only an expected of 0.
  return static_cast<int32_t>(sum) == expected;
}

GuardArea* GuardMemory(const void* area, int bytes) {
  if (GuardCount < 0 || GuardCount >= kGuardAreas) return nullptr;
  GuardArea& g = GuardAreas[GuardCount++];
  g.area = area;
  // Trailing bytes are left out: 10 bytes give 2 words.
  g.words = bytes >> 2;
  g.expected = 0;
  return &g;
}

void UnguardMemory(const void* area) {
  if (!area) return;
  int32_t kept = 0;
  // Later entries slide down, so a pointer from GuardMemory may afterwards refer to another area's
  // entry.
  for (int32_t i = 0; i < GuardCount && i < kGuardAreas; i++)
    if (GuardAreas[i].area != area) GuardAreas[kept++] = GuardAreas[i];
  GuardCount = kept;
}

void ClearGuards() { GuardCount = 0; }

void CheckAsks() {
  for (int i = 0; i < NAsks && i < kMaxAsks; i++) {
    const Unit* OB = UnitAt(Asks[i].unit & kAskUnitMask);
    // GrantAsk updates the ask's cell with the unit's, so a granted ask still matches after the
    // move.
    if (!(OB && OB->x == Asks[i].x && Asks[i].y == OB->y))
      plat::AssertReport("OB&&OB->x==Ask[i].x&&Ask[i].y==OB->y", "AntiBug", 74);
  }
}
