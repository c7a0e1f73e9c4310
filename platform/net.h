// The network session: whole messages, delivered guaranteed and in order to
// every player of one session. One machine hosts (it listens; the others
// connect to it) and relays every message to all the others in the order it
// arrives, so every machine sees one order. The host gives out the player
// ids: non-zero, unique in the session and the same on every machine. At
// most 8 players; no one joins once the host has closed the session; a
// closed connection is a player leaving.
//
// The real transport is TCP; its address and port are the layer's own
// settings (GAME_NET_ADDRESS, GAME_NET_PORT; loopback by default). Tests
// put an in-process fake in its place (platform/net_fake.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::net {

using PlayerId = uint32_t;  // 0 is no player
constexpr int kMaxPlayers = 8;
constexpr size_t kMaxNameLen = 20;
// The largest message the layer carries; longer ones are refused.
constexpr size_t kMaxMessage = 16384;
// What tells this game's sessions from anything else listening there.
using AppId = uint8_t[16];

struct Player {
  PlayerId id = 0;
  std::string name;
};
struct SessionInfo {
  std::string name;
  int players = 0;
};

// One thing the session has to report.
struct Incoming {
  enum Kind : uint8_t { Message, PlayerLeft } kind = Message;
  PlayerId from = 0;  // the sender (Message) or the player who left
  PlayerId to = 0;    // 0: to every player
  std::vector<uint8_t> data;
};

enum class SendResult : uint8_t { Sent, Busy, Failed };

class Transport {
 public:
  virtual ~Transport() = default;
  // The sessions open to joining that can be found now.
  virtual std::vector<SessionInfo> FindSessions(const AppId app) = 0;
  // Creates a session as its host, or joins the index-th session of the
  // last search; on success the own id is set.
  virtual bool Host(const AppId app, const std::string& sessionName, const std::string& playerName,
                    PlayerId& me) = 0;
  virtual bool Join(const AppId app, int index, const std::string& playerName, PlayerId& me) = 0;
  // The players in the session's order (the host first).
  virtual std::vector<Player> Players() = 0;
  virtual PlayerId HostId() = 0;
  // From now on nobody joins (the host's call; others ignore it).
  virtual void CloseToJoins() = 0;
  virtual SendResult SendToAll(const uint8_t* data, size_t size) = 0;
  // Takes one report, if one is there; never blocks.
  virtual bool Receive(Incoming& in) = 0;
  // Blocks up to ms milliseconds or until something arrives.
  virtual void Wait(int ms) = 0;
  // Leaves the session (the others see this player leave).
  virtual void Close() = 0;
};

// The network object: made afresh (the TCP transport, or the fake a test
// installed); null when none can be made.
std::unique_ptr<Transport> MakeTransport();
std::unique_ptr<Transport> MakeTcpTransport();

// The layer's settings, from the environment.
std::string SettingAddress();  // GAME_NET_ADDRESS, "127.0.0.1" by default
int SettingPort();             // GAME_NET_PORT, 26260 by default

}  // namespace plat::net
