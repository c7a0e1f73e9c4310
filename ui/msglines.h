// The hint line and the warning line under the map view, each shown for a
// number of drawn frames; and the statistics text of a unit type.
#pragma once

#include <cstddef>

struct MonsterType;

// Line 1 at (MsgX, MsgY); line 2 20 pixels higher.
extern int MsgX, MsgY;

template <int Room>
struct MessageLine {
  char text[Room + 1];  // at most Room characters and the terminator
  int timer;            // drawn frames left; shown while not 0
};
extern MessageLine<191> MsgLine1;
extern MessageLine<127> MsgLine2;

void InitMessageLines();
// Hint line: draws the lines as they stand, then restarts line 1's timer.
void SetMessageLine(const char* text, int frames);
// Warning line: shown from the next drawing on.
void SetMessageLine2(const char* text, int frames);
void ShowMessageLines();
// Once per drawn frame of the map view: draw, then count the frame.
void TickMessageLines();
// The type's name and, by its kind, its combat values; at most 127
// characters, cut to the buffer of size bytes.
void GetUnitStatText(const MonsterType* type, char* out, size_t size);
