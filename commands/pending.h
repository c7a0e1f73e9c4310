// Placeholders for command and network work that is not built yet.
#pragma once

#include <cstdint>

// ---- Command buffer and encoders ----
void ClearCommands();
void CmdSaveGame(int nation, int key, const char* name);

// ---- Command executor ----
void ExecuteCommands();

// ---- Network session and frame exchange ----
extern int16_t NPlayers;
extern int MyPlayerID, HostPlayerID;
void InitNetConnection();
void StartNetLobby();
void CloseNetwork();
void NetExchange();
