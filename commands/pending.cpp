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

namespace {
std::string Args(std::initializer_list<int> v) {
  std::string s;
  for (int a : v) s += (s.empty() ? "" : ",") + std::to_string(a);
  return s;
}
}  // namespace
void CmdGroupMove(int n, int x, int y) { pending::Call("CmdGroupMove", Args({n, x, y})); }
void CmdAttack(int n, uint16_t oid) { pending::Call("CmdAttack", Args({n, oid})); }
void CmdPlaceUnit(int n, int x, int y, uint16_t type) { pending::Call("CmdPlaceUnit", Args({n, x, y, type})); }
void CmdBuild(int n, int x, int y, uint16_t type) { pending::Call("CmdBuild", Args({n, x, y, type})); }
void CmdRepair(int n, uint16_t oid) { pending::Call("CmdRepair", Args({n, oid})); }
void CmdRepairWall(int n, uint16_t set) { pending::Call("CmdRepairWall", Args({n, set})); }
void CmdDestroyWall(int n, uint16_t set) { pending::Call("CmdDestroyWall", Args({n, set})); }
void CmdHarvest(int n, int x, int y, int kind) { pending::Call("CmdHarvest", Args({n, x, y, kind})); }
void CmdOilHarvest(int n, uint16_t oid) { pending::Call("CmdOilHarvest", Args({n, oid})); }
void CmdSelectBox(int n, int x0, int y0, int x1, int y1) { pending::Call("CmdSelectBox", Args({n, x0, y0, x1, y1})); }
void CmdSelectBoxKind(int n, int x0, int y0, int x1, int y1, int kind) {
  pending::Call("CmdSelectBoxKind", Args({n, x0, y0, x1, y1, kind}));
}
void CmdSelectBoxType(int n, int x0, int y0, int x1, int y1, uint16_t type) {
  pending::Call("CmdSelectBoxType", Args({n, x0, y0, x1, y1, type}));
}
void CmdSetRally(int n, int x, int y) { pending::Call("CmdSetRally", Args({n, x, y})); }
void CmdMoveAll(int n, int x, int y) { pending::Call("CmdMoveAll", Args({n, x, y})); }
void CmdBoard(int n, uint16_t oid) { pending::Call("CmdBoard", Args({n, oid})); }
void CmdDestroySelf(int n) { pending::Call("CmdDestroySelf", Args({n})); }
void CmdLand(int n) { pending::Call("CmdLand", Args({n})); }


int SyncErrors = 0, SyncDelta = 0, NetWaiting = 0;
