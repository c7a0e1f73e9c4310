// Placeholders for command and network work that is not built yet.
#pragma once

#include <cstdint>

// ---- Network session and frame exchange ----
extern int16_t NPlayers;
extern int MyPlayerID, HostPlayerID;
void InitNetConnection();
void StartNetLobby();
void CloseNetwork();
void NetExchange();
