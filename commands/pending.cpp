// Placeholders for work of this subsystem that is not built yet.
#include "commands/pending.h"

#include "engine/pending.h"

// One player until a network session counts more.
int16_t NPlayers = 1;
int MyPlayerID = 0, HostPlayerID = 0;
void InitNetConnection() { pending::Call("InitNetConnection"); }
void StartNetLobby() { pending::Call("StartNetLobby"); }
void CloseNetwork() { pending::Call("CloseNetwork"); }
void NetExchange() { pending::Call("NetExchange"); }


int SyncErrors = 0, SyncDelta = 0, NetWaiting = 0;
