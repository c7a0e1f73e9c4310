/*
 * Passes the simulation's sound, warning and pump calls on through Notify's pointers, testing each
 * before use: an unset one makes the call do nothing, or return false for the pump.
 */
#include "engine/notices.h"

Notices Notify;

namespace {

void Tell(char kind, int x, int y, int id) {
  if (Notify.Sound) Notify.Sound(kind, x, y, id);
}

}  // namespace

void PlayWarSound(int x, int y, int id) { Tell('W', x, y, id); }
void PlayWorkSound(int x, int y, int id) { Tell('K', x, y, id); }
void PlayOrderSound(int x, int y, int id) { Tell('O', x, y, id); }
void PlayOrderSoundOnScreen(int x, int y, int id) { Tell('S', x, y, id); }

void ShowWarning(const char* text, int frames) {
  if (Notify.Warning) Notify.Warning(text, frames);
}

bool PumpNotices() {
  return Notify.Pump && Notify.Pump();
}
