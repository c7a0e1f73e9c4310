// Placeholders for command and network work that is not built yet.
#pragma once

#include <cstdint>

struct Unit;

// ---- Selections and stored groups ----
// Per nation the selected units (0xFFFF a gap) and their serials when they
// were selected; both null while the nation has no selection.
extern uint16_t* SelUnits[8];
extern uint16_t* SelSerials[8];
extern uint16_t SelCount[8];
struct SelectionSet {
  uint16_t* Units = nullptr;
  uint16_t* Serials = nullptr;
  uint16_t Count = 0;
  uint8_t Flags = 7;
};
// Index nation * 10 + group.
extern SelectionSet SelSets[80];
void PurgeSelection(int nation);
using SelFilter = bool (*)(const Unit& u, int value);
void SelectInRect(int nation, int x0, int y0, int x1, int y1, SelFilter filter, int value, bool keep);
bool IsKind(const Unit& u, int value);
bool IsType(const Unit& u, int value);
void StoreGroup(SelectionSet& set, int nation);
void RecallGroup(SelectionSet& set, int nation);

// ---- Network session and frame exchange ----
extern int16_t NPlayers;
extern int MyPlayerID, HostPlayerID;
void InitNetConnection();
void StartNetLobby();
void CloseNetwork();
void NetExchange();
