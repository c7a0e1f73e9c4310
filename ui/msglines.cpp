/*
 * Keeps two timed text lines on the screen and formats a unit type's statistics. The setters copy
 * the caller's text and load a timer, which TickMessageLines counts down after drawing.
 * InitMessageLines works out the position from the map view once, so it has to run again when that
 * view moves.
 */
#include "ui/msglines.h"

#include <cstdio>
#include <cstring>

#include "descriptions/monster_type.h"
#include "engine/font.h"
#include "engine/this_machine.h"

int MsgX, MsgY;
MessageLine<191> MsgLine1;
MessageLine<127> MsgLine2;

namespace {

template <int Room>
void CopyText(MessageLine<Room>& line, const char* text) {
  // A null text counts as empty. A longer one is cut at Room bytes, which leaves the last element
  // for the terminator.
  size_t n = text ? std::strlen(text) : 0;
  if (n > static_cast<size_t>(Room)) n = Room;
  if (n) std::memcpy(line.text, text, n);
  line.text[n] = 0;
}

}  // namespace

void InitMessageLines() {
  MsgX = smapx;
  MsgY = smapy + 32 * smaply - 20;
  MsgLine1.timer = 0;
}

void SetMessageLine(const char* text, int frames) {
  CopyText(MsgLine1, text);
  ShowMessageLines();
  MsgLine1.timer = frames;
}

void SetMessageLine2(const char* text, int frames) {
  CopyText(MsgLine2, text);
  MsgLine2.timer = frames;
}

void ShowMessageLines() {
  if (MsgLine1.timer != 0) DrawFontText(MsgX, MsgY, MsgLine1.text, &Font16dr1);
  if (MsgLine2.timer != 0) DrawFontText(MsgX, MsgY - 20, MsgLine2.text, &Font16dr1);
}

void TickMessageLines() {
  // Drawn before counting, so a timer of 1 still gets its frame.
  ShowMessageLines();
  if (MsgLine1.timer != 0) MsgLine1.timer--;
  if (MsgLine2.timer != 0) MsgLine2.timer--;
}

void GetUnitStatText(const MonsterType* type, char* out, size_t size) {
  if (!out || size == 0) return;
  char text[128];
  const char* name = type ? type->Name.c_str() : "";
  int kind = type ? type->Kind : 0;
  // Damage is shown as a range: PiercingDamage 5 and BasicDamage 3 give "5-8".
  if (kind == 1 || kind == 2)
    std::snprintf(text, sizeof text, "%s : Удар:%d-%d, Защита:%d, Макс.прочность:%d", name, type->PiercingDamage,
                  type->PiercingDamage + type->BasicDamage, type->Armour, type->Life);
  else if (kind == 4)
    std::snprintf(text, sizeof text, "%s :Защита:%d, Макс.прочность:%d", name, type->Armour, type->Life);
  else
    std::snprintf(text, sizeof text, "%s", name);
  std::snprintf(out, size, "%s", text);
}
