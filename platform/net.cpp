// The network object's choice of transport, the layer's settings, and the
// in-process fake for tests.
#include <cstdlib>
#include <string>

#include "platform/net.h"
#include "platform/net_fake.h"
#include "platform/platform.h"

namespace plat::net {

namespace {
// Picks the transport the network object uses: TCP, unless a test has called Install. The Fake
// holds no data of its own but works on g_state, which tests fill and inspect through Get, so
// results outlast the transport object. Install resets that state, so it must come before any
// setup.
bool g_fakeInstalled = false;
}  // namespace

std::string SettingAddress() {
  const std::string v = Setting("GAME_NET_ADDRESS");
  return v.empty() ? "127.0.0.1" : v;
}

// The whole text must be a number from 1 to 65535: "80x", "0" and "65536" all give the default.
int SettingPort() {
  const std::string v = Setting("GAME_NET_PORT");
  char* end = nullptr;
  const long port = std::strtol(v.c_str(), &end, 10);
  return !v.empty() && *end == 0 && port > 0 && port < 65536 ? static_cast<int>(port) : 26260;
}

namespace fake {
namespace {

State g_state;

class Fake final : public Transport {
 public:
  std::vector<SessionInfo> FindSessions(const AppId) override { return g_state.sessions; }
  bool Host(const AppId, const std::string& sessionName, const std::string& playerName, PlayerId& me) override {
    // Recorded before the failure check, so a refused attempt leaves its name too.
    g_state.sessionName = sessionName;
    if (g_state.hostFails) return false;
    if (!g_state.me) g_state.me = 1;
    g_state.host = g_state.me;
    if (g_state.players.empty()) g_state.players.push_back({g_state.me, playerName});
    me = g_state.me;
    return true;
  }
  bool Join(const AppId, int index, const std::string& playerName, PlayerId& me) override {
    // Counts refused joins as well.
    g_state.joins++;
    if (g_state.joinFails || index < 0 || index >= static_cast<int>(g_state.sessions.size())) return false;
    if (!g_state.me) g_state.me = 2;
    // Players set beforehand are kept. With nothing preset, the joiner becomes 2 and the host,
    // taken from the front of the list, 1.
    if (g_state.players.empty()) g_state.players = {{1, "host"}, {g_state.me, playerName}};
    if (!g_state.host) g_state.host = g_state.players.front().id;
    me = g_state.me;
    g_state.joinedIndex = index;
    return true;
  }
  std::vector<Player> Players() override { return g_state.players; }
  PlayerId HostId() override { return g_state.host; }
  void CloseToJoins() override { g_state.closedToJoins = true; }
  SendResult SendToAll(const uint8_t* data, size_t size) override {
    g_state.sendTries++;
    // Checked before busySends, so a failed send does not use up a busy one; sendTries counts
    // both.
    if (g_state.failSends) return SendResult::Failed;
    if (g_state.busySends > 0) {
      g_state.busySends--;
      return SendResult::Busy;
    }
    g_state.sent.emplace_back(data, data + size);
    return SendResult::Sent;
  }
  bool Receive(Incoming& in) override {
    if (g_state.inbox.empty()) return false;
    in = std::move(g_state.inbox.front());
    g_state.inbox.pop_front();
    return true;
  }
  void Wait(int) override {}
  // Leaves the rest of the state in place to be read afterwards.
  void Close() override { g_state.closed = true; }
};

}  // namespace

void Install() {
  g_state = State{};
  g_fakeInstalled = true;
}
void Uninstall() {
  g_state = State{};
  g_fakeInstalled = false;
}
State& Get() { return g_state; }

// Appended at the back, so Receive returns events in the order they were delivered.
void Deliver(PlayerId from, const std::vector<uint8_t>& data, PlayerId to) {
  g_state.inbox.push_back(Incoming{Incoming::Message, from, to, data});
}
void Leave(PlayerId id) {
  g_state.inbox.push_back(Incoming{Incoming::PlayerLeft, id, 0, {}});
}

}  // namespace fake

std::unique_ptr<Transport> MakeTransport() {
  // With noObject set the caller gets null, as if no transport could be made.
  if (g_fakeInstalled) return fake::Get().noObject ? nullptr : std::make_unique<fake::Fake>();
  return MakeTcpTransport();
}

}  // namespace plat::net
