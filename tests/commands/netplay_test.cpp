// Network play end to end: two to eight processes of the game over
// loopback, each in its own copy of the data with the headless backend, set
// up through the network dialogs by clicks, play one game through the real
// frames; what every machine must hold alike is compared line by line.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "commands/lockstep.h"
#include "commands/session.h"
#include "platform/net.h"
#include "tests/harness/harness.h"
#include "tests/netplay/relay.h"

namespace {

// The long games run in full only when asked for (GAME_LONG=1): each full
// one takes minutes under the sanitizers.
bool LongRun() {
  const char* v = std::getenv("GAME_LONG");
  return v && *v && std::strcmp(v, "0") != 0;
}

std::vector<std::string> Lines(const std::string& path) {
  std::vector<uint8_t> bytes = harness::ReadFile(path);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The value after "key=" in a frame's log line.
std::string Field(const std::string& line, const std::string& key) {
  size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return {};
  at += key.size() + 2;
  return line.substr(at, line.find(' ', at) - at);
}
int IntField(const std::string& line, const std::string& key) { return std::atoi(Field(line, key).c_str()); }

// The n-th entry of a field's comma-separated list.
int Entry(const std::string& line, const std::string& key, int n) {
  std::istringstream in(Field(line, key));
  std::string item;
  for (int i = 0; std::getline(in, item, ','); i++)
    if (i == n) return std::stoi(item);
  return -1;
}

// "0:10,10,1": unit 0 stands on (10, 10) with an order.
bool UnitHasOrder(const std::string& line, int unit) {
  size_t at = line.find(" " + std::to_string(unit) + ":");
  return at != std::string::npos && line.substr(line.find(' ', at + 1) - 2, 2) == ",1";
}
// The first soldier of a nation, after the start's own units.
int Soldier(const std::string& line, int nation) { return Entry(line, "soldiers", nation); }
std::string Units(const std::string& line) { return line.substr(line.find(" units"), line.find(" wait=") - line.find(" units")); }

// A frame's line without this machine's own waiting and screen, and
// without the player count: in the last frame the machine that ends first
// leaves, and another one's last send may find it gone.
std::string State(const std::string& line) { return line.substr(0, line.find(" wait=")); }

// Two machines' logs agree frame by frame.
void ExpectSameFrames(const std::vector<std::string>& a, const std::vector<std::string>& b, size_t frames) {
  ASSERT_GE(a.size(), frames);
  ASSERT_GE(b.size(), frames);
  for (size_t f = 0; f < frames; f++) {
    ASSERT_EQ(State(a[f]), State(b[f])) << "frame " << f;
    if (f + 1 < a.size() && f + 1 < b.size()) {
      ASSERT_EQ(Field(a[f], "players"), Field(b[f], "players")) << "frame " << f;
    }
  }
}

class NetPlayTest : public ::testing::Test {
 protected:
  void TearDown() override { DropDirs(); }
  // Entered in turn: left in the other order.
  void DropDirs() {
    while (!dirs.empty()) dirs.pop_back();
  }

  // The host (machine 0) and the joining machines at once, each with its
  // arguments after the log's name and in a data copy of its own; with a
  // relay, the joining machines reach the host through it.
  void Play(const std::vector<std::vector<std::string>>& args, const netrelay::Options* relayOptions = nullptr) {
    DropDirs();
    const int hostPort = port ? port : harness::FreeLoopbackPort();
    std::unique_ptr<netrelay::Relay> relay;
    int joinPort = hostPort;
    if (relayOptions) {
      netrelay::Options o = *relayOptions;
      o.hostPort = hostPort;
      o.listenPort = joinPort = harness::FreeLoopbackPort();
      relay = std::make_unique<netrelay::Relay>(o);
      ASSERT_TRUE(relay->Listening());
    }
    std::vector<harness::Process> ps(args.size());
    for (size_t i = 0; i < args.size(); i++) {
      dirs.push_back(std::make_unique<harness::TempDir>(true));
      ps[i].argv = {NET_DRIVER, i ? "join" : "host", "frames.log"};
      ps[i].argv.insert(ps[i].argv.end(), args[i].begin(), args[i].end());
      ps[i].cwd = dirs[i]->path();
      ps[i].env = {"GAME_NET_PORT=" + std::to_string(i ? joinPort : hostPort), "GAME_NET_ADDRESS=127.0.0.1",
                   "GAME_DIGEST_LOG=digest.log", "GAME_NO_BOXES=1"};
    }
    // Bounds well past what the games take, each frame through the relay
    // waiting some tenths of a second for its slowest message.
    harness::RunProcesses(ps, relay ? (LongRun() ? 5000 : 1200) : 900);
    logs.clear();
    ticks.clear();
    for (size_t i = 0; i < ps.size(); i++) {
      EXPECT_EQ(ps[i].status, 0) << "machine " << i << ": " << ps[i].output;
      logs.push_back(Lines(dirs[i]->File("frames.log")));
      ticks.push_back(Lines(dirs[i]->File("digest.log")));
    }
    if (relay) {
      stalled = relay->Stalled();
      longestDelay = relay->MaxDelayMs();
    }
  }

  // Commands acted one frame after they were given, for every nation: each
  // selects its soldiers at frame 10 + 7n and moves them 10 frames later.
  static void ExpectCommandsOneFrameLate(const std::vector<std::string>& log, int players) {
    ASSERT_GT(log.size(), 22u + 7 * players);
    for (int n = 0; n < players; n++) {
      const size_t given = 10 + 7 * static_cast<size_t>(n);
      EXPECT_EQ(Entry(log[given], "sel", n), 0) << "nation " << n;
      EXPECT_EQ(Entry(log[given + 1], "sel", n), 3) << "nation " << n;
      const int soldier = Soldier(log[0], n);
      EXPECT_FALSE(UnitHasOrder(log[given + 10], soldier)) << "nation " << n;
      EXPECT_TRUE(UnitHasOrder(log[given + 11], soldier)) << "nation " << n;
    }
  }

  // The two machines of a game that neither leaves held the same state
  // every frame and never disagreed on the random index.
  void ExpectOneGame(size_t frames) {
    ASSERT_EQ(logs.size(), 2u);
    ASSERT_EQ(logs[0].size(), frames);
    ASSERT_EQ(logs[1].size(), frames);
    ExpectSameFrames(logs[0], logs[1], frames);
    for (size_t f = 0; f < frames; f++) {
      ASSERT_EQ(Field(logs[0][f], "sync"), "0") << "frame " << f;
      if (f + 1 < frames) {
        ASSERT_EQ(Field(logs[0][f], "players"), "2") << "frame " << f;
      }
    }
    EXPECT_EQ(ticks[0].size(), frames);
    EXPECT_EQ(ticks[0], ticks[1]);
    ExpectCommandsOneFrameLate(logs[0], 2);
    EXPECT_NE(Units(logs[0][0]), Units(logs[0][frames - 1])) << "they walked";
  }

  // A third player of this process's own, beside the two machines: the
  // host's port is chosen here, and once it has joined and taken the
  // host's start (a minute at most, or until done), its transport.
  std::unique_ptr<plat::net::Transport> ThirdPlayer(const char* name, const std::atomic<bool>& done,
                                                    plat::net::PlayerId& me) {
    std::unique_ptr<plat::net::Transport> t = plat::net::MakeTcpTransport();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < deadline) {
      if (!t->FindSessions(NetAppId).empty() && t->Join(NetAppId, 0, name, me)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (bool started = false; !done && !started && std::chrono::steady_clock::now() < deadline;) {
      plat::net::Incoming in;
      t->Wait(10);
      while (t->Receive(in)) started |= in.data.size() >= 4 && in.data[0] == 0xF3 && in.data[3] == 0x03;
    }
    return t;
  }
  void ChoosePort() {
    port = harness::FreeLoopbackPort();
    ::setenv("GAME_NET_PORT", std::to_string(port).c_str(), 1);
    ::setenv("GAME_NET_ADDRESS", "127.0.0.1", 1);
  }

  int port = 0;  // the host's, when the test chose it
  std::vector<std::unique_ptr<harness::TempDir>> dirs;
  std::vector<std::vector<std::string>> logs, ticks;
  bool stalled = false;
  int longestDelay = 0;
};

TEST_F(NetPlayTest, RandomDelaysOnOneMachineChangeNothing) {
  Play({{"400", "people"}, {"400", "jitter=7"}});
  ExpectOneGame(400);
}

TEST_F(NetPlayTest, WhenTheHostQuitsTheOtherPlaysOnAlone) {
  Play({{"400", "quit=150"}, {"400"}});
  const std::vector<std::string>&host = logs[0], &join = logs[1];
  ASSERT_EQ(host.size(), 151u);
  ASSERT_EQ(join.size(), 400u);
  ExpectSameFrames(host, join, 150);
  EXPECT_EQ(Field(join.back(), "tick"), "400");
  EXPECT_EQ(Field(join[307], "players"), "1");
  // Its own soldiers still take their orders, now in the frame they are
  // given, as in single play: the move of frame 308.
  EXPECT_FALSE(UnitHasOrder(join[307], Soldier(join[0], 1)));
  EXPECT_TRUE(UnitHasOrder(join[308], Soldier(join[0], 1)));
}

// A third player stalls after its frame 0, connected and silent; the
// host's player gives up on it with F3 once the pause shows. The joining
// machine, waiting for the same frame, learns at once that the host left
// (it relays every message: staying connected, it would leave the joining
// machine waiting for as long as it plays alone) and plays on alone, as
// when the host's window closes.
TEST_F(NetPlayTest, WhenTheHostGivesUpOnAStalledPlayerTheOtherPlaysOnAtOnce) {
  std::atomic<bool> done{false};
  ChoosePort();
  std::thread stalls([&] {
    plat::net::PlayerId me = 0;
    std::unique_ptr<plat::net::Transport> t = ThirdPlayer("stalls", done, me);
    uint8_t race[12] = {}, frame[12] = {};
    NetMsg m;
    m.kind = kRaceMsg;
    m.senderId = static_cast<int32_t>(me);
    EncodeNetMsg(m, race, sizeof race);
    t->SendToAll(race, sizeof race);
    m = NetMsg{};
    m.kind = kFrameMsg;
    EncodeNetMsg(m, frame, sizeof frame);
    t->SendToAll(frame, sizeof frame);
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });
  Play({{"1000", "players=3", "giveup"}, {"1000"}});
  done = true;
  stalls.join();
  const std::vector<std::string>&host = logs[0], &join = logs[1];
  ASSERT_EQ(host.size(), 1000u);
  ASSERT_EQ(join.size(), 1000u);
  ExpectSameFrames(host, join, 1);
  EXPECT_EQ(Field(host[0], "players"), "3");
  // Frame 1 waited for the stalled player, the host's until it gave up.
  EXPECT_GE(IntField(host[1], "wait"), static_cast<int>(kPauseAfterMs));
  EXPECT_EQ(IntField(host[1], "banner"), 1);
  EXPECT_EQ(Field(host[1], "players"), "1");
  const auto at = [](const std::string& line) { return std::atoll(Field(line, "at").c_str()); };
  EXPECT_LT(at(join[1]) - at(host[1]), 1000) << "the host ended its frame 1 at " << at(host[1]) << ", played on to "
                                             << at(host.back());
  EXPECT_EQ(Field(join[1], "players"), "1");
  EXPECT_EQ(Field(join.back(), "tick"), "1000");
}

// ---- Two, four and eight machines ----

// How long these games run.
int GameFrames() { return 10000; }
// Through the relay a frame waits for the slowest of its messages, a
// quarter of a second on average: in full with GAME_LONG, shorter in CI.
int DelayedFrames() { return LongRun() ? 10000 : 2000; }

class NetGameOf : public NetPlayTest, public ::testing::WithParamInterface<int> {
 protected:
  // The host ticks the people, the others keep the orcs; the machine that
  // plays the last slot leaves through its game menu after frame leaveAt.
  static std::vector<std::vector<std::string>> Machines(int players, int frames, int leaveAt) {
    std::vector<std::vector<std::string>> args(static_cast<size_t>(players));
    args[0] = {std::to_string(frames), "players=" + std::to_string(players), "people"};
    for (int i = 1; i < players; i++)
      args[static_cast<size_t>(i)] = {std::to_string(frames), "quit=" + std::to_string(leaveAt),
                                      "slot=" + std::to_string(players - 1)};
    return args;
  }

  // One game of all the machines, the last slot's leaving after leaveAt;
  // returns the leaver's machine.
  size_t ExpectOneGameLeftHalfWay(int players, size_t frames, size_t leaveAt) {
    size_t leaver = logs.size();
    for (size_t i = 0; i < logs.size(); i++)
      if (logs[i].size() != frames) leaver = i;
    EXPECT_NE(leaver, 0u) << "the host plays on";
    if (leaver == logs.size()) {
      ADD_FAILURE() << "no machine left";
      return leaver;
    }
    EXPECT_EQ(logs[leaver].size(), leaveAt + 1);
    EXPECT_EQ(ticks[leaver].size(), leaveAt + 1);
    for (size_t i = 0; i < logs.size(); i++) {
      if (i == leaver) continue;
      // The others played every frame together, whoever left.
      EXPECT_EQ(logs[i].size(), frames) << "machine " << i;
      EXPECT_EQ(ticks[i], ticks[0]) << "machine " << i;
      ExpectSameFrames(logs[0], logs[i], frames);
      EXPECT_EQ(Field(logs[i].back(), "tick"), std::to_string(frames));
    }
    EXPECT_EQ(ticks[0].size(), frames);
    // The leaver's game was theirs up to its leaving.
    EXPECT_TRUE(std::equal(ticks[leaver].begin(), ticks[leaver].end(), ticks[0].begin()));
    ExpectSameFrames(logs[0], logs[leaver], leaveAt);
    for (const auto& log : logs) {
      size_t f = 0;
      while (f < log.size() && Field(log[f], "sync") == "0" && (f >= leaveAt || IntField(log[f], "players") == players))
        f++;
      EXPECT_EQ(f, log.size()) << "no random index differed, no one was missing: " << log[f];
    }
    ExpectCommandsOneFrameLate(logs[0], players);
    EXPECT_NE(Units(logs[0][leaveAt]), Units(logs[0][frames - 1])) << "they played on";
    return leaver;
  }


  // Every machine showed the pause banner on its screen while a frame's
  // wait had lasted long enough, never otherwise, and it was gone with the
  // next drawing; returns the frames it was seen in.
  std::vector<int> ExpectPauseBannerOnlyWhenWaitingLong() {
    std::vector<int> paused(logs.size());
    for (size_t i = 0; i < logs.size(); i++)
      for (const std::string& line : logs[i]) {
        const int wait = IntField(line, "wait");
        // The screen is looked at every few passes of the wait.
        if (wait < static_cast<int>(kPauseAfterMs) || wait > static_cast<int>(kPauseAfterMs) + 100) {
          EXPECT_EQ(IntField(line, "banner"), wait > static_cast<int>(kPauseAfterMs)) << "machine " << i << ": " << line;
        }
        EXPECT_EQ(Field(line, "after"), "0") << "machine " << i << ": " << line;
        paused[i] += IntField(line, "banner");
      }
    return paused;
  }
};

TEST_P(NetGameOf, MachinesPlayInLockstepAndPlayOnWhenOneLeaves) {
  const int players = GetParam(), frames = GameFrames(), leaveAt = frames / 2;
  Play(Machines(players, frames, leaveAt));
  ExpectOneGameLeftHalfWay(players, static_cast<size_t>(frames), static_cast<size_t>(leaveAt));
  ExpectPauseBannerOnlyWhenWaitingLong();
}

// Every message held a random 0..300 ms on its way, and once one machine's
// messages stop for 4 s: the same game to the tick, and every machine shows
// the pause banner while it waits that long, and only then.
TEST_P(NetGameOf, MessagesDelayedAndStoppedAWhileChangeNothing) {
  const int players = GetParam(), frames = DelayedFrames(), leaveAt = frames / 2;
  Play(Machines(players, frames, leaveAt));
  const size_t straightLeaver = ExpectOneGameLeftHalfWay(players, static_cast<size_t>(frames), static_cast<size_t>(leaveAt));
  const std::vector<std::vector<std::string>> straight = ticks;

  netrelay::Options relay;
  relay.seed = static_cast<unsigned>(players);
  relay.maxDelayMs = 300;
  relay.stallFrame = frames / 4;
  relay.stallMs = 4000;
  Play(Machines(players, frames, leaveAt), &relay);
  const size_t leaver = ExpectOneGameLeftHalfWay(players, static_cast<size_t>(frames), static_cast<size_t>(leaveAt));
  EXPECT_TRUE(stalled);
  EXPECT_GE(longestDelay, 250) << "the delays reach up to 300 ms";
  ASSERT_LT(leaver, ticks.size());
  ASSERT_LT(straightLeaver, straight.size());
  EXPECT_EQ(ticks[0], straight[0]) << "the game the straight line played";
  EXPECT_EQ(ticks[leaver], straight[straightLeaver]);

  const std::vector<int> paused = ExpectPauseBannerOnlyWhenWaitingLong();
  for (size_t i = 0; i < paused.size(); i++) EXPECT_GE(paused[i], 1) << "machine " << i;
}

// Named by their number of machines, which the test list reads to count
// their processes.
INSTANTIATE_TEST_SUITE_P(Games, NetGameOf, ::testing::Values(2, 4, 8), [](const ::testing::TestParamInfo<int>& p) {
  return std::string(p.param == 2 ? "Two" : p.param == 4 ? "Four" : "Eight") + "Machines";
});

// A third player that speaks nonsense: messages of every size and kind,
// fields out of range, a frame of random command bytes, then it is gone.
// The two real machines play on, alike, and nothing breaks.
TEST_F(NetPlayTest, APeerSendingMalformedMessagesBreaksNothing) {
  std::atomic<bool> done{false};
  ChoosePort();
  std::thread peer([&] {
    plat::net::PlayerId me = 0;
    std::unique_ptr<plat::net::Transport> t = ThirdPlayer("noise", done, me);
    auto send = [&](const std::vector<uint8_t>& m) { t->SendToAll(m.data(), m.size()); };
    auto le = [](std::vector<uint8_t>& b, uint32_t v) {
      for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    std::mt19937 rng(12345);
    // Its race, so the start completes; one that names another player.
    std::vector<uint8_t> race;
    le(race, kRaceMsg);
    le(race, 1);
    le(race, 0xFFFFFFFFu);
    send(race);
    // Frame 0 of random command bytes, every opcode and nation.
    std::vector<uint8_t> frame;
    le(frame, kFrameMsg);
    le(frame, 0);
    le(frame, 0);
    for (int i = 0; i < kFrameCmdBytes; i++) frame.push_back(static_cast<uint8_t>(i % 7 == 0 ? rng() % 44 : rng()));
    send(frame);
    for (int i = 0; i < 300; i++) {
      std::vector<uint8_t> m;
      const uint32_t kinds[] = {kFrameMsg, kStartMsg, kRaceMsg, kLeaveMsg, static_cast<uint32_t>(rng())};
      le(m, kinds[rng() % 5]);
      if (m[0] == 0x5E) {
        le(m, 1000 + rng() % 5);  // frames nobody is at
        le(m, rng());
      }
      const size_t size = rng() % 3 == 0 ? rng() % 3000 : rng() % 200;
      while (m.size() < size) m.push_back(static_cast<uint8_t>(rng()));
      if (m[0] == 0xBC && m.size() == 4) m.push_back(0);  // a real leave comes last
      send(m);
    }
    t->Wait(200);
    t->Close();
  });
  Play({{"300", "players=3"}, {"300"}});
  done = true;
  peer.join();
  ASSERT_EQ(logs[0].size(), 300u);
  ASSERT_EQ(logs[1].size(), 300u);
  ExpectSameFrames(logs[0], logs[1], 300);
  EXPECT_EQ(Field(logs[0][0], "players"), "3") << "the noisy peer was in the game";
  EXPECT_EQ(ticks[0], ticks[1]);
}

}  // namespace
