// Placeholders for command and network work that is not built yet.
#pragma once

#include <cstdint>

// ---- Network session and frame exchange ----
extern int16_t NPlayers;
extern int MyPlayerID, HostPlayerID;
// Random-index mismatches found by the merge, the last difference, and the
// wait for the other players' frames.
extern int SyncErrors, SyncDelta, NetWaiting;
void InitNetConnection();
void StartNetLobby();
void CloseNetwork();
void NetExchange();
