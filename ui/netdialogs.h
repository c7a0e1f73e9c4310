// The network set-up reached from the main menu: the network dialog (name,
// autosave name, people, create or join), the host's map choice and wait
// for players, the session list and the joining player's wait. A start
// ends on every machine in the network game's set-up, which leaves
// MenuChoice 241; "ОТМЕНА" in a wait closes the session and leaves 246,
// which ends every dialog below it.
#pragma once

// Returns when a game was set up (MenuChoice 241) or the player left.
void NetworkMenu();
// Each is true when a game was started and set up on this machine.
bool HostMenu();
bool HostWaitMenu();
bool JoinMenu();
bool JoinWaitMenu();
