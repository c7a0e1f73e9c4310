/*
 * Wraps a single transport object and mirrors its sessions and players in the globals the game
 * reads. EnumConnectionsMenu makes the transport, hosting or joining through it sets the own id
 * and role, EnumPlayersMenu then gives out the slots, and NetReceive feeds NetDispatch.
 * InitNetConnection has to come before hosting or joining, which fail while NetConn is null. Each
 * use of the transport is guarded by a null check.
 */
#include "commands/session.h"

#include <cstring>
#include <memory>
#include <string>

#include "commands/lockstep.h"
#include "engine/notices.h"
#include "platform/net.h"
#include "platform/platform.h"

bool NetObject = false;
NetConnection NetConnRecord;
NetConnection* NetConn = nullptr;
int NNetConnections = 0;
int NSessions = 0;
// One player until a network session counts more.
int16_t NPlayers = 1;
int PlayerIDs[kPlayerIdSlots];
// 0 stands for no player: InSessionNow and NetReceive both turn it away.
int MyPlayerID = 0, HostPlayerID = -1;
NetMessage* LastNetMsg = nullptr;
const uint8_t NetAppId[16] = {0x60, 0xB0, 0xFD, 0x5B, 0xA4, 0x06, 0xD0, 0x11,
                              0x9C, 0x4F, 0x00, 0xA0, 0xC9, 0x05, 0x42, 0x5E};

namespace {

std::unique_ptr<plat::net::Transport> g_net;
// The storage behind LastNetMsg. Each SetLastNetMsg overwrites it, so a message read through the
// pointer lasts only until the next one.
NetMessage g_lastMsg;
// Kept in the transport's order, as a name's position is the index passed to Join.
std::vector<std::string> g_sessionNames;

void LayOutLobbyMenu(const std::string& text) {
  if (Notify.LobbyItems) Notify.LobbyItems(text.c_str());
}

}  // namespace

const std::vector<std::string>& FindSessions() {
  NPlayers = 0;
  NSessions = 0;
  g_sessionNames.clear();
  if (!g_net) return g_sessionNames;
  for (const plat::net::SessionInfo& s : g_net->FindSessions(NetAppId)) {
    if (NSessions == kMaxSessions) break;
    g_sessionNames.push_back(s.name);
    NSessions++;
  }
  return g_sessionNames;
}

void InitNetConnection() {
  ResetNetSession(NetConnRecord);
  NetConn = &NetConnRecord;
}

void ResetNetSession(NetConnection& conn) {
  // A fresh record also clears object, after which ReleaseNetObject does nothing until a session
  // is hosted or joined.
  conn = NetConnection{};
  std::memset(PlayerIDs, 0, sizeof PlayerIDs);
  LastNetMsg = nullptr;
  NPlayers = 0;
  HostPlayerID = -1;
  MyPlayerID = 0;
  StartReceived = 0;
  ForgetKeptRaces();
}

void StartNetLobby() {
  g_net.reset();
  NetObject = false;
  NNetConnections = 0;
  EnumConnectionsMenu();
  if (Notify.LobbyShown) Notify.LobbyShown(true);
  // Cleared here as well, because EnumConnectionsMenu skips the reset while NetConn is null.
  NPlayers = 0;
  StartReceived = 0;
}

bool CreateNetObject() {
  // The assignment destroys any transport held before.
  g_net = plat::net::MakeTransport();
  NetObject = g_net != nullptr;
  return NetObject;
}

bool EnumConnectionsMenu() {
  // A second game starts from a clean session: nothing of the last one (its
  // start, its last message, its players) is taken for the new one's.
  if (g_net) g_net->Close();
  if (NetConn) ResetNetSession(*NetConn);
  NNetConnections = 0;
  // On failure the connection count stays 0, so InitializeConnection refuses every index.
  if (!CreateNetObject()) return false;
  NNetConnections = 1;  // TCP to the configured address
  return true;
}

bool InitializeConnection(int index) { return NetObject && index >= 0 && index < NNetConnections; }

void EnumSessionsMenu() {
  FindSessions();
  std::string text;
  // Each name brings its own bar, and the blank item added below parts the names from the two
  // commands: A and B give "A|B| |" and then the commands.
  for (const std::string& name : g_sessionNames) text += name + "|";
  LayOutLobbyMenu(text + " |СОЗДАТЬ СВОЮ ИГРУ|ПРЕДЫДУЩЕЕ МЕНЮ");
}

bool CreateSession(const char* playerName) {
  std::string name = plat::ComputerName();
  if (name.empty()) name = "Session";
  return NetConn && OpenNewSession(name.c_str(), playerName, *NetConn);
}

bool OpenNewSession(const char* sessionName, const char* playerName, NetConnection& conn) {
  plat::net::PlayerId me = 0;
  if (!g_net || !g_net->Host(NetAppId, sessionName ? sessionName : "", playerName ? playerName : "", me)) {
    // A failed attempt leaves no session open, but the transport stays for another try.
    if (g_net) g_net->Close();
    return false;
  }
  MyPlayerID = conn.playerId = static_cast<int>(me);
  // Marks the record as having something for ReleaseNetObject to free.
  conn.object = true;
  conn.host = 1;
  return true;
}

bool JoinSession(int n, const char* playerName) {
  // The search is repeated first, so n is checked against the list as it is now, which may differ
  // from the one the player saw.
  EnumSessionsMenu();
  if (n < 0 || n >= NSessions) return false;
  return NetConn && OpenJoinSession(n, playerName, *NetConn);
}

bool JoinSessionNamed(const char* sessionName, const char* playerName) {
  FindSessions();
  // Of several sessions with the same name the first is joined.
  for (int i = 0; i < NSessions; i++)
    if (sessionName && g_sessionNames[static_cast<size_t>(i)] == sessionName)
      return NetConn && OpenJoinSession(i, playerName, *NetConn);
  return false;
}

bool OpenJoinSession(int n, const char* playerName, NetConnection& conn) {
  plat::net::PlayerId me = 0;
  // n counts in the transport's latest search, so callers search right before this.
  if (!g_net || !g_net->Join(NetAppId, n, playerName ? playerName : "", me)) {
    if (g_net) g_net->Close();
    return false;
  }
  MyPlayerID = conn.playerId = static_cast<int>(me);
  conn.object = true;
  conn.host = 0;
  return true;
}

void EnumPlayersMenu(char (*fields)[kNameFieldSize]) {
  // All lines are blanked first, even without a transport, so that a player who left does not stay
  // on show.
  if (fields)
    for (int i = 0; i < kMaxNetPlayers; i++) fields[i][0] = 0;
  NPlayers = 0;
  if (!g_net) return;
  std::string text = "НАЧАТЬ ИГРУ|ВЫХОД| |";
  for (const plat::net::Player& p : g_net->Players()) {
    // Players beyond the eighth get no slot, line or menu item.
    if (NPlayers == kMaxNetPlayers) break;
    PlayerIDs[NPlayers] = static_cast<int>(p.id);
    // Names come from the peers: at most a name line's room.
    if (fields) std::snprintf(fields[NPlayers], kNameFieldSize, "%.20s", p.name.c_str());
    // The heading already ends in a bar, so the first name goes without one: A and B end the text
    // with "| |A|B".
    text += (NPlayers ? "|" : "") + p.name.substr(0, plat::net::kMaxNameLen);
    NPlayers++;
  }
  LayOutLobbyMenu(text);
}

int PlayerSlotOf(int id) {
  for (int i = 0; i < NPlayers && i < kPlayerIdSlots; i++)
    if (PlayerIDs[i] == id) return i;
  return -1;
}

bool InSessionNow(int id) {
  // Asks the transport's own list, not PlayerIDs, which is only as fresh as the last enumeration.
  if (!g_net || id == 0) return false;
  for (const plat::net::Player& p : g_net->Players())
    if (static_cast<int>(p.id) == id) return true;
  return false;
}

bool NetReceive(NetConnection&) {
  plat::net::Incoming in;
  if (!g_net || !g_net->Receive(in)) return false;
  if (in.kind == plat::net::Incoming::PlayerLeft) {
    // A closed connection is that player leaving.
    PlayerLeft(static_cast<int>(in.from));
  } else if (in.from != 0 && in.data.size() >= 4) {
    NetDispatch(in.data.data(), static_cast<int>(in.data.size()), static_cast<int>(in.from),
                static_cast<int>(in.to));
  }
  // A message that is too short or has no sender is dropped but still counts as taken, so a loop
  // that runs until false goes on to the next one.
  return true;
}

void NetIdle(int ms) {
  if (g_net) g_net->Wait(ms);
}

int NetSessionHost() { return g_net ? static_cast<int>(g_net->HostId()) : 0; }

void CloseSessionToJoins() {
  if (g_net) g_net->CloseToJoins();
}

NetSend NetSendRaw(const uint8_t* data, int size) {
  // A negative size would become a huge one in the cast to size_t below.
  if (!g_net || size < 0) return NetSend::Failed;
  switch (g_net->SendToAll(data, static_cast<size_t>(size))) {
    case plat::net::SendResult::Sent: return NetSend::Sent;
    case plat::net::SendResult::Busy: return NetSend::Busy;
    default: return NetSend::Failed;
  }
}

void SetLastNetMsg(const uint8_t* data, int size, int from) {
  // The bytes are copied, so the caller's buffer may go afterwards.
  g_lastMsg.data.assign(data, data + size);
  g_lastMsg.from = from;
  LastNetMsg = &g_lastMsg;
}

void CloseSession() {
  if (g_net) g_net->Close();
  g_net.reset();
  NetObject = false;
}

void LeaveSession() {
  if (g_net) g_net->Close();
}

void ReleaseNetObject(NetConnection& conn) {
  if (!conn.object) return;
  if (g_net) g_net->Close();
  g_net.reset();
  NetObject = false;
  conn.object = false;
}

void CloseNetwork() {
  // NetLeave runs while the transport still exists; the release after it destroys the transport.
  NetLeave();
  if (NetConn) ReleaseNetObject(*NetConn);
}
