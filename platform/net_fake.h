// The in-process stand-in for the network, for tests: while installed,
// every network object the game makes is a fake that shares this state.
// Tests put messages and leaves into its inbox and read what was sent.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/net.h"

namespace plat::net::fake {

struct State {
  std::vector<SessionInfo> sessions;
  std::vector<Player> players;  // the session once hosted or joined
  std::string sessionName;      // the one hosted
  int joins = 0;                // joins tried
  int joinedIndex = -1;         // the index of the last join that succeeded
  bool noObject = false;        // no network object can be made
  PlayerId me = 0, host = 0;
  bool hostFails = false, joinFails = false;
  bool closedToJoins = false, closed = false;
  int busySends = 0;      // the next n sends are refused as busy
  bool failSends = false;  // every send fails
  int sendTries = 0;
  std::deque<Incoming> inbox;
  std::vector<std::vector<uint8_t>> sent;
};

// Installs the fake with a fresh state, or takes it away again.
void Install();
void Uninstall();
State& Get();

// A message from a player, or a player leaving, waiting to be received.
void Deliver(PlayerId from, const std::vector<uint8_t>& data, PlayerId to = 0);
void Leave(PlayerId id);

}  // namespace plat::net::fake
