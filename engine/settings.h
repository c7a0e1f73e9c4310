// The settings file "mode.dat": display mode, sound volumes, frame period.
#pragma once

extern int ModeWidth, ModeHeight;
// Attenuations in hundredths of a decibel, -1000..0.
extern int WarVolume, WorkVolume, OrderVolume, ExtraVolume;
// Minimum milliseconds per frame, 0..100.
extern int GameDelay;

// 1024 x 768, all volumes 0, 50 ms frames.
void SetDefaultSettings();
// Reads "mode.dat" over the current values: seven decimal integers separated
// by white space, in the order above. A missing file, or numbers missing at
// its end, keep the current values; so does a value out of its range (a
// display mode that is not one of the four, a volume outside -1000..0, a
// delay outside 0..100).
void LoadSettingsFile();
// Writes the seven values separated by single spaces, no line end. A file
// that cannot be created is not reported.
void SaveSettingsFile();
