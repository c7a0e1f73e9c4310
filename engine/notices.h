// The simulation's one way out to the player at this machine. The
// simulation never calls the interface, the sound output or the screen: it
// tells Notify, which the presentation fills in when the program starts
// (ConnectPresentation, ui/present.h). Left empty, as when the simulation
// runs alone, nobody is told and nothing changes: no notice feeds back into
// the simulation.
#pragma once

struct Notices {
  // A sound of the sound list heard at map cell (x, y), by kind: 'W' war,
  // 'K' work, 'O' an order's answer, 'S' an order's answer moved into the
  // view so that it is always heard.
  void (*Sound)(char kind, int x, int y, int id) = nullptr;
  // The warning line under the map view, shown for so many drawn frames.
  void (*Warning)(const char* text, int frames) = nullptr;
  // The window's messages, pumped while the simulation waits or loads at
  // length (a frame's pacing, a peer, a big sprite set).
  // True when a quit message came.
  bool (*Pump)() = nullptr;
  // The shaded picture of map cell (x, y) is out of date: its tile or the
  // relief at its corners changed.
  void (*TerrainLook)(int x, int y) = nullptr;
  // The relief was reset for a new map: every cell's picture, and the
  // light, start afresh.
  void (*ReliefReset)() = nullptr;
  // The start map set the view up for the display mode: the screen takes
  // the mode's size again.
  void (*ScreenFromMode)() = nullptr;
};

extern Notices Notify;

// The simulation's sound calls, each passed on as one Notify.Sound.
void PlayWarSound(int x, int y, int id);
void PlayWorkSound(int x, int y, int id);
void PlayOrderSound(int x, int y, int id);
void PlayOrderSoundOnScreen(int x, int y, int id);
// A warning for the player at this machine.
void ShowWarning(const char* text, int frames);
// Notify.Pump when the presentation is there; false otherwise.
bool PumpNotices();
