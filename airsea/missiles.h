// Tracked missiles: the special launches are registered here, and every
// tick each missile still in flight draws one interceptor from the nearest
// defender of another alliance that has a charge left. The minimap marks
// every tracked missile and its target (airsea/missiles_draw.h).
#pragma once

#include <cstdint>

class DigestWriter;

constexpr int kTrackedShots = 128;
constexpr uint16_t kFreeEntry = 0xFFFF;

// A missile is its shot slot and serial together, so a slot taken again by
// another shot does not count.
struct TrackedShot {
  uint16_t Slot = kFreeEntry;
  uint16_t Serial = kFreeEntry;
  uint8_t Sent = 0;  // an interceptor has been launched at it
};
extern TrackedShot TrackedShots[kTrackedShots];
extern uint16_t NTrackedShots;

// Every entry free (the sent flags stay as they were).
void ClearTrackedShots();
// The game and editor starts' clearing.
void ResetTrackedShots();
// Registers the live shot in a slot in the first free entry; nothing for a
// slot outside the pool, a free slot or a full table.
void TrackShot(int slot);
// The game tick's interception: see above.
void InterceptShots();

void DigestTrackedShots(DigestWriter& w);
