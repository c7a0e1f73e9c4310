// Placeholders for work of this subsystem that is not built yet.
#include "commands/pending.h"

#include "engine/pending.h"

void ClearCommands() { pending::Call("ClearCommands"); }
void CmdSaveGame(int nation, int key, const char* name) {
  pending::Call("CmdSaveGame", std::to_string(nation) + "," + std::to_string(key) + "," + name);
}

void ExecuteCommands() { pending::Call("ExecuteCommands"); }

int16_t NPlayers = 0;
int MyPlayerID = 0, HostPlayerID = 0;
void InitNetConnection() { pending::Call("InitNetConnection"); }
void StartNetLobby() { pending::Call("StartNetLobby"); }
void CloseNetwork() { pending::Call("CloseNetwork"); }
void NetExchange() { pending::Call("NetExchange"); }
