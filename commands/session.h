// The network session and its lobby: the network object, creating a
// session as its host or joining one that was found, the session's players
// and their slots, and the receive step that hands each message to the
// lockstep layer (commands/lockstep.h). The network dialogs drive it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kMaxNetPlayers = 8;   // one player per nation
constexpr int kPlayerIdSlots = 32;  // the id table the start message carries
constexpr int kMaxConnections = 16;
constexpr int kMaxSessions = 32;
constexpr int kNameFieldSize = 32;  // a waiting dialog's name line

// The game's identity on the network: only its own sessions are found.
extern const uint8_t NetAppId[16];

// The network object exists (a transport was made).
extern bool NetObject;
// The connection record: the own player id and whether this machine hosts.
struct NetConnection {
  bool object = false;
  int event = 0;  // always 0
  int playerId = 0;
  uint8_t host = 0;
};
extern NetConnection NetConnRecord;
extern NetConnection* NetConn;
// Connections known since the last enumeration (the layer has one).
extern int NNetConnections;
// Sessions found by the last enumeration.
extern int NSessions;

// Players of the last enumeration or of the start message; 1 in single play.
extern int16_t NPlayers;
// Ids of the players in slot order; a player's position is its slot.
extern int PlayerIDs[kPlayerIdSlots];
extern int MyPlayerID, HostPlayerID;

// The last received message that was not filed as a frame, with its sender.
struct NetMessage {
  std::vector<uint8_t> data;
  int from = 0;
};
extern NetMessage* LastNetMsg;
void SetLastNetMsg(const uint8_t* data, int size, int from);

void InitNetConnection();
void ResetNetSession(NetConnection& conn);
void StartNetLobby();
// Makes a fresh network object; false when none can be made.
bool CreateNetObject();
// A new network object and its connections; the session state starts over
// (the network dialog calls it whenever it opens).
bool EnumConnectionsMenu();
bool InitializeConnection(int index);
// The sessions open to joining as the network finds them now: NSessions
// and their names in order, kept for the join. NPlayers starts over at 0.
const std::vector<std::string>& FindSessions();
// The sessions into the lobby's text menu (commands/session_draw.h shows
// them in the join dialog's list).
void EnumSessionsMenu();
bool CreateSession(const char* playerName);
bool OpenNewSession(const char* sessionName, const char* playerName, NetConnection& conn);
bool JoinSession(int n, const char* playerName);
bool OpenJoinSession(int n, const char* playerName, NetConnection& conn);
// Joins the session of that name as it is found now: a list shown before
// may have changed its order or lost it (false then).
bool JoinSessionNamed(const char* sessionName, const char* playerName);
// The session's players into the slots and the eight name lines (null:
// the slots only).
void EnumPlayersMenu(char (*fields)[kNameFieldSize]);
int PlayerSlotOf(int id);
// The player is in the session as the network knows it now, counted in the
// slots or not yet.
bool InSessionNow(int id);
// Takes at most one message or leave and files it; true when one was taken.
bool NetReceive(NetConnection& conn);
// Blocks a moment (ms at most) until the network has something.
void NetIdle(int ms);
// The id of the session's host as the network knows it.
int NetSessionHost();
// Nobody joins the session from now on.
void CloseSessionToJoins();
// Sends to every other player: false when nothing is there to send to or
// the network refused it.
enum class NetSend : uint8_t { Sent, Busy, Failed };
NetSend NetSendRaw(const uint8_t* data, int size);
void CloseSession();
// Leaves the session, its players seeing this one go; the network object
// stays, in no session.
void LeaveSession();
void ReleaseNetObject(NetConnection& conn);
void CloseNetwork();
