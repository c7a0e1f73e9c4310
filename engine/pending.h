// Placeholders for engine work that is not built yet: the display mode the
// settings file chooses, the tick globals and the sounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---- Settings (the display mode the settings file chooses) ----
extern int ModeWidth;
extern int ModeHeight;

// ---- Tick globals ----
// Ticks since the start; +1 per GameTick.
extern int GameTickNo;
// The nation this machine's player commands.
extern int LocalNation;

// ---- Sound ----
// Plays one variant of a sound id; does nothing until the sound device is built.
void PlaySoundId(int id, int pan, int attenuation);
// Play a sound id for map cell (x, y); a negative id plays nothing.
void PlayWarSound(int x, int y, int id);
void PlayOrderSound(int x, int y, int id);
// The names of the sound list's ids (none until the sound list is read).
extern std::vector<std::string> SoundNames;
extern uint16_t NSoundIds;

// ---- Test support: what the placeholders were asked ----
namespace pending_engine {
struct Sound {
  char rule;  // 'W' war, 'O' order
  int x, y, id;
};
extern std::vector<Sound> Sounds;
}  // namespace pending_engine
