// Stand-ins for work of this subsystem that is not built yet.
#pragma once

struct RlcSet;

// ---- Settings (the display mode the settings file chooses) ----
extern int ModeWidth;
extern int ModeHeight;

// ---- Sound ----
// Plays one variant of a sound id; does nothing until the sound device is built.
void PlaySoundId(int id, int pan, int attenuation);

// ---- The sprite sets of the fonts, loaded by start-up (null when missing) ----
extern RlcSet *Rlc64dc9, *Rlc64dc4, *Rlc16dr1, *Rlc16dr1b, *Rlc32r, *Rlc32g, *Rlc32w, *Rlc16r, *Rlc16y, *Rlc16w,
    *Rlc16g;
