// Network play end to end: two processes of the game over loopback, each in
// its own copy of the data with the headless backend, host and join, play
// one game through the real frames; what every machine must hold alike is
// compared line by line.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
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

namespace {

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

// "0:10,10,1": unit 0 stands on (10, 10) with an order.
bool UnitHasOrder(const std::string& line, int unit) {
  size_t at = line.find(" " + std::to_string(unit) + ":");
  return at != std::string::npos && line.substr(line.find(' ', at + 1) - 2, 2) == ",1";
}

// The first soldier of nation 0 or 1, after the start's own units.
int Soldier(const std::string& line, int nation) {
  const std::string both = Field(line, "soldiers");
  return std::stoi(nation ? both.substr(both.find(',') + 1) : both);
}

// A frame's line without the player count: in the last frame the machine
// that ends first leaves, and the other one's last send may find it gone.
std::string State(const std::string& line) { return line.substr(0, line.find(" players=")); }

// The two machines' logs agree frame by frame.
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
  void SetUp() override { port = "GAME_NET_PORT=" + std::to_string(harness::FreeLoopbackPort()); }

  // Runs the host and a joining machine at once, each in a data copy of its own.
  void Play(std::vector<std::string> hostArgs, std::vector<std::string> joinArgs) {
    host = std::make_unique<harness::TempDir>(true);
    join = std::make_unique<harness::TempDir>(true);
    std::vector<harness::Process> ps(2);
    ps[0].argv = {NET_DRIVER, "host", "frames.log"};
    ps[0].argv.insert(ps[0].argv.end(), hostArgs.begin(), hostArgs.end());
    ps[0].cwd = host->path();
    ps[1].argv = {NET_DRIVER, "join", "frames.log"};
    ps[1].argv.insert(ps[1].argv.end(), joinArgs.begin(), joinArgs.end());
    ps[1].cwd = join->path();
    for (auto& p : ps) p.env = {port, "GAME_NET_ADDRESS=127.0.0.1", "GAME_DIGEST_LOG=digest.log", "GAME_NO_BOXES=1"};
    harness::RunProcesses(ps, 240);
    EXPECT_EQ(ps[0].status, 0) << ps[0].output;
    EXPECT_EQ(ps[1].status, 0) << ps[1].output;
    hostLog = Lines(host->File("frames.log"));
    joinLog = Lines(join->File("frames.log"));
  }

  // Both machines held the same state every frame and never disagreed on
  // the random index; commands acted one frame after they were given.
  void ExpectOneGame(size_t frames) {
    ASSERT_EQ(hostLog.size(), frames);
    ASSERT_EQ(joinLog.size(), frames);
    ExpectSameFrames(hostLog, joinLog, frames);
    for (size_t f = 0; f < frames; f++) {
      ASSERT_EQ(Field(hostLog[f], "sync"), "0") << "frame " << f;
      if (f + 1 < frames) {
        ASSERT_EQ(Field(hostLog[f], "players"), "2") << "frame " << f;
      }
    }
    const std::vector<std::string> hostTicks = Lines(host->File("digest.log"));
    EXPECT_EQ(hostTicks.size(), frames);
    EXPECT_EQ(hostTicks, Lines(join->File("digest.log")));
    // The host selects its soldiers at frame 10, the other machine its own
    // at 17; each machine moves them 10 frames later.
    EXPECT_EQ(Field(hostLog[10], "sel"), "0,0");
    EXPECT_EQ(Field(hostLog[11], "sel"), "3,0");
    EXPECT_EQ(Field(hostLog[17], "sel"), "3,0");
    EXPECT_EQ(Field(hostLog[18], "sel"), "3,3");
    const int first = Soldier(hostLog[0], 0), second = Soldier(hostLog[0], 1);
    EXPECT_FALSE(UnitHasOrder(hostLog[20], first));
    EXPECT_TRUE(UnitHasOrder(hostLog[21], first));
    EXPECT_FALSE(UnitHasOrder(hostLog[27], second));
    EXPECT_TRUE(UnitHasOrder(hostLog[28], second));
    // They walked.
    EXPECT_NE(hostLog[0].substr(hostLog[0].find(" units")), hostLog[frames - 1].substr(hostLog[frames - 1].find(" units")));
  }

  std::string port;
  std::unique_ptr<harness::TempDir> host, join;
  std::vector<std::string> hostLog, joinLog;
};

TEST_F(NetPlayTest, TwoMachinesPlayOneGameInLockstep) {
  Play({"1000"}, {"1000"});
  ExpectOneGame(1000);
}

TEST_F(NetPlayTest, RandomDelaysOnOneMachineChangeNothing) {
  Play({"400"}, {"400", "jitter=7"});
  ExpectOneGame(400);
}

TEST_F(NetPlayTest, WhenTheHostQuitsTheOtherPlaysOnAlone) {
  Play({"400", "quit=150"}, {"400"});
  ASSERT_EQ(hostLog.size(), 151u);
  ASSERT_EQ(joinLog.size(), 400u);
  ExpectSameFrames(hostLog, joinLog, 150);
  EXPECT_EQ(Field(joinLog.back(), "tick"), "400");
  EXPECT_EQ(Field(joinLog[306], "players"), "1");
  // Its own soldiers still take their orders, now in the frame they are
  // given, as in single play: the move of frame 307.
  EXPECT_FALSE(UnitHasOrder(joinLog[306], Soldier(joinLog[0], 1)));
  EXPECT_TRUE(UnitHasOrder(joinLog[307], Soldier(joinLog[0], 1)));
}

// A third player that speaks nonsense: messages of every size and kind,
// fields out of range, a frame of random command bytes, then it is gone.
// The two real machines play on, alike, and nothing breaks.
TEST_F(NetPlayTest, APeerSendingMalformedMessagesBreaksNothing) {
  std::atomic<bool> done{false};
  ::setenv("GAME_NET_PORT", port.substr(port.find('=') + 1).c_str(), 1);
  ::setenv("GAME_NET_ADDRESS", "127.0.0.1", 1);
  std::thread peer([&] {
    std::unique_ptr<plat::net::Transport> t = plat::net::MakeTcpTransport();
    plat::net::PlayerId me = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < deadline) {
      if (!t->FindSessions(NetAppId).empty() && t->Join(NetAppId, 0, "noise", me)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Wait for the host's start.
    bool started = false;
    while (!done && !started && std::chrono::steady_clock::now() < deadline) {
      plat::net::Incoming in;
      t->Wait(10);
      while (t->Receive(in))
        started |= in.data.size() >= 4 && in.data[0] == 0xF3 && in.data[3] == 0x03;
    }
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
  Play({"300", "players=3"}, {"300"});
  done = true;
  peer.join();
  ASSERT_EQ(hostLog.size(), 300u);
  ASSERT_EQ(joinLog.size(), 300u);
  ExpectSameFrames(hostLog, joinLog, 300);
  EXPECT_EQ(Field(hostLog[0], "players"), "3") << "the noisy peer was in the game";
  EXPECT_EQ(Lines(host->File("digest.log")), Lines(join->File("digest.log")));
}

}  // namespace
