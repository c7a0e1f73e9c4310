// Stand-ins for work of this subsystem that is not built yet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---- Settings (the display mode the settings file chooses) ----
extern int ModeWidth;
extern int ModeHeight;

// ---- Sound ----
// Plays one variant of a sound id; does nothing until the sound device is built.
void PlaySoundId(int id, int pan, int attenuation);

// The names of the sound list's ids (none until the sound list is read).
extern std::vector<std::string> SoundNames;
extern uint16_t NSoundIds;
