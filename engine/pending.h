// Stand-ins for work of this subsystem that is not built yet.
#pragma once

// ---- Settings (the display mode the settings file chooses) ----
extern int ModeWidth;
extern int ModeHeight;

// ---- Sound ----
// Plays one variant of a sound id; does nothing until the sound device is built.
void PlaySoundId(int id, int pan, int attenuation);
