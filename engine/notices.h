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
  // The window's messages, pumped while the simulation waits (a frame's
  // pacing, a peer); true when a quit message came. Without it the frame
  // does not wait.
  bool (*Pump)() = nullptr;
  // A projectile the view shows, by its pool slot, to be drawn where the
  // shot step has it now.
  void (*ShotSeen)(int slot) = nullptr;
  // The player's keys of this machine, taken at their place in every tick.
  void (*Keys)() = nullptr;
  // A game (false) or a run of the map editor (true) starts: the view's
  // switches take their start state.
  void (*ModeStart)(bool editor) = nullptr;
  // The map was cleared for a new one or a load: a building waiting to be
  // placed is dropped.
  void (*MapCleared)() = nullptr;
  // True once the player pressed the key that gives up a wait for the
  // network's peers (F3); the key is taken.
  bool (*LeaveKey)() = nullptr;
  // The pause banner over the map view while the frame waits for a peer.
  void (*PauseBanner)() = nullptr;
  // The lobby's text menu takes these items, '|' between them.
  void (*LobbyItems)(const char* text) = nullptr;
  // The lobby's screen comes (true) or goes with its menu (false).
  void (*LobbyShown)(bool on) = nullptr;
  // The start handshake is done: the presentation starts the network game
  // for this machine's slot (StartNetGame, engine/game_start.h) with its
  // view on the start, as the main menu starts a game. Nothing starts unset.
  void (*NetGameStart)(int ownSlot) = nullptr;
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
