// Placeholders for work of this subsystem that is not built yet.
#include "commands/pending.h"

#include <string>

#include "engine/pending.h"

namespace {
std::string Args(std::initializer_list<int> v) {
  std::string s;
  for (int x : v) s += (s.empty() ? "" : ",") + std::to_string(x);
  return s;
}
}  // namespace

uint16_t* SelUnits[8];
uint16_t* SelSerials[8];
uint16_t SelCount[8];
SelectionSet SelSets[80];
void PurgeSelection(int nation) { pending::Call("PurgeSelection", std::to_string(nation)); }
void SelectInRect(int nation, int x0, int y0, int x1, int y1, SelFilter filter, int value, bool keep) {
  const char* f = filter == IsKind ? "kind" : filter == IsType ? "type" : filter ? "?" : "all";
  pending::Call("SelectInRect", Args({nation, x0, y0, x1, y1}) + "," + f + "," + Args({value, keep}));
}
bool IsKind(const Unit&, int) { return false; }
bool IsType(const Unit&, int) { return false; }
void StoreGroup(SelectionSet& set, int nation) {
  pending::Call("StoreGroup", Args({static_cast<int>(&set - SelSets), nation}));
}
void RecallGroup(SelectionSet& set, int nation) {
  pending::Call("RecallGroup", Args({static_cast<int>(&set - SelSets), nation}));
}

int16_t NPlayers = 0;
int MyPlayerID = 0, HostPlayerID = 0;
void InitNetConnection() { pending::Call("InitNetConnection"); }
void StartNetLobby() { pending::Call("StartNetLobby"); }
void CloseNetwork() { pending::Call("CloseNetwork"); }
void NetExchange() { pending::Call("NetExchange"); }
