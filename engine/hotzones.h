// The screen's hot zones: up to 64 clickable rectangles, each with a hint
// and handlers for the left and the right button, polled once per input
// pass. The info and command panels rebuild them whenever they lay out.
#pragma once

#include <cstdint>
#include <string>

constexpr int kMaxHotZones = 64;

using HotZoneHandler = void (*)(int id);

struct HotZone {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // inclusive bounds
  int id = -1;                         // passed to the handlers
  bool used = false;
  uint8_t pressed = 0;  // took a left click and has not been released since
  HotZoneHandler left = nullptr, right = nullptr;
  bool hasHint = false;
  std::string hint;
};
extern HotZone HotZones[kMaxHotZones];

// Frees every slot (the hints stay until their slot is taken again).
void ClearHotZones();
// The first free slot gets the rectangle of w x h at (x, y); the hint (or
// null) is copied. Returns the slot, or -1 with nothing changed when all 64
// are taken.
int AddHotZone(int x, int y, int w, int h, HotZoneHandler left, HotZoneHandler right, int id, const char* hint);
int AddHotZoneL(int x, int y, int w, int h, HotZoneHandler left, int id, const char* hint);
// Frees one slot; slots outside 0..63 are ignored.
void DelHotZone(int slot);
// Once per input pass: the first zone under the mouse shows its hint and
// takes the click latches (a pressed zone waits for the button's release).
void ProcessHotZones();
