// The starts of a game: single player, network, a new or a loaded map in
// the editor, and the test start on a map file. Each is a fixed sequence
// that every machine taking it runs alike (they write the random index,
// the stocks and the cities, load the nations and place the first units),
// so they stand with the simulation; the menus call them with what the
// player chose, and the start handshake of a network game with the slot.
//
// The single-player, network and new-map starts clear the whole game state,
// read or make a map, load all eight nations, give the playing ones their
// first unit and put this machine's view on its start cell.
#pragma once

// This machine's part of a start, called at its place among the steps: the
// screen laid out once the map is read (the test start only), and the view
// put on the local nation's start cell. Left null, as when the simulation
// runs alone, nothing is called and the start is the same.
struct StartView {
  void (*MapRead)() = nullptr;
  void (*OnStartCell)(int x, int y) = nullptr;
};

// A nation of the single-player set-up: its people (orcs, else people) and
// whether it plays. Nation 0 is this machine's and always plays; an
// opponent that plays is the computer's.
struct StartNation {
  bool orcs = true;
  bool plays = false;
};

// Single player on the editor map file: the seven others allied against
// nation 0, each nation that plays with its first unit on its start cell.
void StartSingleGame(const char* map, const StartNation (&nations)[8], const StartView& view = {});
// The network game on this machine, which plays the slot ownSlot: the
// host's map (MapName), each slot's people (PlayerRaces), a first unit for
// every player (NPlayers).
void StartNetGame(int ownSlot, const StartView& view = {});
// A new blank map in the editor, the players' first units on random start
// cells.
void NewEditorMap(int ownSlot, const StartView& view = {});
// The editor's map load: the map file with eight orc nations, every stock
// full so that anything can be placed.
void LoadEditorMap(const char* file);
// The test start on a map file, on the nations the program started with:
// every nation's first unit on its start cell, nation 0 at this machine,
// the nations the start-up gave the computer keep it. False when the map
// did not load.
bool StartTestGame(const char* map, const StartView& view = {});
