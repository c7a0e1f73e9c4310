// Placeholders for command and network work that is not built yet.
#pragma once

#include <cstdint>

// ---- Command buffer and encoders ----
void ClearCommands();
void CmdSaveGame(int nation, int key, const char* name);
// Until the buffer is built every encoder only records its call, as
// "CmdName(nation,args...)" in the order of the command's layout.
void CmdGroupMove(int nation, int x, int y);
void CmdAttack(int nation, uint16_t oid);
void CmdPlaceUnit(int nation, int x, int y, uint16_t type);
void CmdBuild(int nation, int x, int y, uint16_t type);
void CmdRepair(int nation, uint16_t oid);
void CmdRepairWall(int nation, uint16_t set);
void CmdDestroyWall(int nation, uint16_t set);
void CmdHarvest(int nation, int x, int y, int kind);
void CmdOilHarvest(int nation, uint16_t oid);
void CmdSelectBox(int nation, int x0, int y0, int x1, int y1);
void CmdSelectBoxKind(int nation, int x0, int y0, int x1, int y1, int kind);
void CmdSelectBoxType(int nation, int x0, int y0, int x1, int y1, uint16_t type);
void CmdSetRally(int nation, int x, int y);
void CmdMoveAll(int nation, int x, int y);
void CmdBoard(int nation, uint16_t oid);
void CmdDestroySelf(int nation);
void CmdLand(int nation);


// ---- Command executor ----
void ExecuteCommands();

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
