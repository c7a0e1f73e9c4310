// The TCP transport over loopback, host and players in one process: ids,
// the player lists, the relay's one order, the limits, and leaving.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net.h"
#include "tests/harness/harness.h"
#include "tests/netplay/raw_peer.h"

namespace {

using namespace plat::net;

constexpr AppId kApp = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr AppId kOtherApp = {9};

struct Machine {
  std::unique_ptr<Transport> t = MakeTcpTransport();
  PlayerId me = 0;
  std::vector<std::string> got;  // "from:text" or "left:id"
  void Drain() {
    Incoming in;
    while (t->Receive(in))
      got.push_back(in.kind == Incoming::PlayerLeft
                        ? "left:" + std::to_string(in.from)
                        : std::to_string(in.from) + ":" + std::string(in.data.begin(), in.data.end()));
  }
  void Say(const std::string& text) {
    ASSERT_EQ(t->SendToAll(reinterpret_cast<const uint8_t*>(text.data()), text.size()), SendResult::Sent);
  }
  std::vector<PlayerId> Ids() {
    std::vector<PlayerId> ids;
    for (const Player& p : t->Players()) ids.push_back(p.id);
    return ids;
  }
};

class NetTcpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("GAME_NET_ADDRESS", "127.0.0.1", 1);
    port = harness::FreeLoopbackPort();
    ::setenv("GAME_NET_PORT", std::to_string(port).c_str(), 1);
    ASSERT_TRUE(host.t->Host(kApp, "box", "host", host.me));
    ASSERT_EQ(host.me, 1u);
  }
  // Runs fn on this thread while the host answers on another (a look-up
  // and a join wait for its answer).
  void WhileHostRuns(const std::function<void()>& fn) {
    std::atomic<bool> stop{false};
    std::thread pump([&] {
      while (!stop) host.t->Wait(1);
    });
    fn();
    stop = true;
    pump.join();
  }
  bool Join(Machine& m, const std::string& name, const AppId app = kApp) {
    bool joined = false;
    WhileHostRuns([&] {
      std::vector<SessionInfo> found = m.t->FindSessions(app);
      joined = !found.empty() && m.t->Join(app, 0, name, m.me);
    });
    return joined;
  }
  // Every machine pumps until the condition holds (5 s at most).
  bool Until(const std::vector<Machine*>& all, const std::function<bool()>& done) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5); !done();) {
      if (std::chrono::steady_clock::now() > end) return false;
      for (Machine* m : all) {
        m->t->Wait(1);
        m->Drain();
      }
    }
    return true;
  }
  // A peer of our own joins by hand: its hello, then the host pumped until
  // the welcome comes; its id, 0 when refused.
  uint32_t RawJoin(rawpeer::Peer& p, const std::string& name, int receiveBuffer = 0) {
    if (!p.Connect(port, receiveBuffer) || !p.Hello(kApp, true, name)) return 0;
    rawpeer::Rec r;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5); std::chrono::steady_clock::now() < end;) {
      host.t->Wait(1);
      host.Drain();
      if (p.Read(r, 1)) return r.type == rawpeer::kWelcome ? r.id : 0;
    }
    return 0;
  }
  // The host pumps, taking nothing, for ms.
  void HostPumps(int ms) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms); std::chrono::steady_clock::now() < end;)
      host.t->Wait(1);
  }
  // A joined raw peer floods: batches of messages of that size, each batch
  // taken by the host's game as the lockstep takes messages while it waits,
  // the next sent once it is, until total bytes went or the host cut the
  // peer off; meanwhile runs on every pass of the host. The messages the
  // host's game took of the flood; cut: its leaving came after them.
  size_t Flood(rawpeer::Peer& flood, uint32_t floodId, int batch, size_t size, size_t total, bool& cut,
               const std::function<void()>& meanwhile) {
    const rawpeer::Bytes one = rawpeer::Record(rawpeer::kData, 0, rawpeer::Bytes(size, 'z'));
    rawpeer::Bytes burst;
    for (int i = 0; i < batch; i++) burst.insert(burst.end(), one.begin(), one.end());
    std::atomic<size_t> sent{0}, taken{0};
    std::atomic<bool> gone{false}, done{false};
    std::thread sender([&] {
      for (size_t bytes = 0; bytes < total && !gone; bytes += burst.size()) {
        while (taken < sent && !gone) std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (gone || !flood.Send(burst)) break;
        sent += static_cast<size_t>(batch);
      }
      done = true;
    });
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !(done && (gone || taken == sent)) && std::chrono::steady_clock::now() < end;) {
      host.t->Wait(1);
      for (Incoming in; host.t->Receive(in);) {
        if (in.kind == Incoming::PlayerLeft && in.from == floodId)
          gone = true;
        else if (in.kind == Incoming::Message && in.from == floodId)
          taken++;
      }
      meanwhile();
    }
    sender.join();
    cut = gone;
    return taken;
  }

  int port = 0;
  Machine host;
};

TEST_F(NetTcpTest, PlayersGetDistinctIdsAndOneListEverywhere) {
  Machine a, b;
  std::vector<SessionInfo> found;
  WhileHostRuns([&] { found = a.t->FindSessions(kApp); });
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "box");
  EXPECT_EQ(found[0].players, 1);
  ASSERT_TRUE(Join(a, "alice"));
  ASSERT_TRUE(Join(b, "a name longer than twenty letters"));
  EXPECT_EQ(a.me, 2u);
  EXPECT_EQ(b.me, 3u);
  ASSERT_TRUE(Until({&host, &a, &b}, [&] { return a.Ids().size() == 3; }));
  const std::vector<PlayerId> ids = {1, 2, 3};
  for (Machine* m : {&host, &a, &b}) {
    EXPECT_EQ(m->Ids(), ids);
    EXPECT_EQ(m->t->HostId(), 1u);
    EXPECT_EQ(m->t->Players()[2].name, "a name longer than t");
  }
  // Another program's look-up finds nothing here.
  Machine stranger;
  WhileHostRuns([&] { found = stranger.t->FindSessions(kOtherApp); });
  EXPECT_TRUE(found.empty());
}

TEST_F(NetTcpTest, EveryMachineSeesEveryOtherMessageInOneOrder) {
  Machine a, b;
  ASSERT_TRUE(Join(a, "alice"));
  ASSERT_TRUE(Join(b, "bob"));
  ASSERT_TRUE(Until({&host, &a, &b}, [&] { return b.Ids().size() == 3 && a.Ids().size() == 3; }));
  a.Say("a1");
  b.Say("b1");
  a.Say("a2");
  host.Say("h1");
  ASSERT_TRUE(Until({&host, &a, &b}, [&] { return host.got.size() == 3 && a.got.size() == 2 && b.got.size() == 3; }));
  // The host's order is the relay's: what the others see of each other
  // keeps it, and nobody gets their own messages back.
  std::vector<std::string> order = host.got;
  order.push_back("1:h1");
  auto without = [&](const std::string& self) {
    std::vector<std::string> v;
    for (const std::string& s : order)
      if (s.rfind(self + ":", 0) != 0) v.push_back(s);
    return v;
  };
  EXPECT_EQ(a.got, without("2"));
  EXPECT_EQ(b.got, without("3"));
  EXPECT_EQ(std::count(host.got.begin(), host.got.end(), "2:a1"), 1);
}

TEST_F(NetTcpTest, AtMostEightAndNoJoinsOnceClosed) {
  std::vector<std::unique_ptr<Machine>> guests;
  for (int i = 0; i < 7; i++) {
    guests.push_back(std::make_unique<Machine>());
    ASSERT_TRUE(Join(*guests.back(), "p" + std::to_string(i))) << i;
  }
  Machine ninth;
  EXPECT_FALSE(Join(ninth, "late"));
  // One leaves, so one may come, until the host closes the session.
  guests.pop_back();
  ASSERT_TRUE(Until({&host}, [&] { return host.Ids().size() == 7; }));
  Machine eighth;
  ASSERT_TRUE(Join(eighth, "eighth"));
  EXPECT_EQ(eighth.me, 9u) << "ids are never given twice";
  guests.pop_back();
  ASSERT_TRUE(Until({&host}, [&] { return host.Ids().size() == 7; }));
  host.t->CloseToJoins();
  Machine after;
  EXPECT_FALSE(Join(after, "after"));
}

TEST_F(NetTcpTest, AClosedConnectionIsALeave) {
  auto a = std::make_unique<Machine>();
  Machine b;
  ASSERT_TRUE(Join(*a, "alice"));
  ASSERT_TRUE(Join(b, "bob"));
  ASSERT_TRUE(Until({&host, a.get(), &b}, [&] { return b.Ids().size() == 3; }));
  a->Say("bye");
  a.reset();  // closes its connection after what it sent
  ASSERT_TRUE(Until({&host, &b}, [&] { return b.got.size() == 2 && host.got.size() == 2; }));
  EXPECT_EQ(host.got, (std::vector<std::string>{"2:bye", "left:2"}));
  EXPECT_EQ(b.got, (std::vector<std::string>{"2:bye", "left:2"}));
  EXPECT_EQ(b.Ids(), (std::vector<PlayerId>{1, 3}));
  // Without the host nobody else can be reached: the host leaves, and a
  // send fails.
  host.t->Close();
  ASSERT_TRUE(Until({&b}, [&] { return b.got.size() == 3; }));
  EXPECT_EQ(b.got.back(), "left:1");
  EXPECT_EQ(b.Ids(), (std::vector<PlayerId>{3}));
  EXPECT_EQ(b.t->SendToAll(reinterpret_cast<const uint8_t*>("x"), 1), SendResult::Failed);
}

// ---- Peers that misbehave ----

// One joined peer sends 1.3 MB of the smallest records at once while the
// game takes nothing: past a bound of messages waiting, it is disconnected
// as for any breach, and the host goes on answering the others at once.
TEST_F(NetTcpTest, APeerFloodingSmallMessagesIsCutOffAndTheOthersPlayOn) {
  Machine a;
  ASSERT_TRUE(Join(a, "alice"));
  rawpeer::Peer flood;
  const uint32_t floodId = RawJoin(flood, "flood");
  ASSERT_EQ(floodId, 3u);
  ASSERT_TRUE(Until({&host, &a}, [&] { return a.Ids().size() == 3; }));
  rawpeer::Bytes burst;
  const rawpeer::Bytes one = rawpeer::Record(rawpeer::kData, 0, {'z', 'z', 'z', 'z'});
  ASSERT_EQ(one.size(), 13u);
  for (int i = 0; i < 100000; i++) burst.insert(burst.end(), one.begin(), one.end());
  std::thread sender([&] { flood.Send(burst); });
  const auto start = std::chrono::steady_clock::now();
  // Nothing is taken until the host has cut it off.
  for (bool gone = false; !gone && std::chrono::steady_clock::now() - start < std::chrono::seconds(5);) {
    host.t->Wait(1);
    gone = host.Ids().size() == 2;
  }
  a.Say("still here");
  ASSERT_TRUE(Until({&host, &a}, [&] {
    return !host.got.empty() && host.got.back() == "2:still here" && !a.got.empty() && a.got.back() == "left:3";
  }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  sender.join();
  const auto floods = [](const std::vector<std::string>& got) { return std::count(got.begin(), got.end(), "3:zzzz"); };
  EXPECT_GT(floods(host.got), 0);
  EXPECT_LT(floods(host.got), 100000) << "cut off long before the end";
  // Everyone saw the same part of it, then its leaving.
  EXPECT_EQ(floods(a.got), floods(host.got));
  EXPECT_EQ(host.got[host.got.size() - 2], "left:3");
  EXPECT_EQ(host.Ids(), (std::vector<PlayerId>{1, 2}));
}

// A player's messages piling up anywhere on their way cost it its place,
// whatever their size: in batches of big or of small ones, each taken by
// the host's game as it waits, towards a player on a slow line who reads
// nothing meanwhile. The flooder is cut off, and the slow one stays, and
// gets all that the host's game took of the flood, then its leaving.
TEST_F(NetTcpTest, AFloodCostsTheFlooderItsPlaceNotTheSlowReadersOne) {
  struct Case {
    const char* what;
    int batch;
    size_t size, total;
  };
  const Case cases[] = {
      {"200 of the largest at a time", 200, kMaxMessage, 48u << 20},
      {"8 of the largest at a time, never many in the host's inbox", 8, kMaxMessage, 48u << 20},
      {"250 of 4 bytes at a time", 250, 4, 8u << 20},
  };
  for (const Case& c : cases) {
    host.t->Close();
    SetUp();  // a session of its own
    rawpeer::Peer slow, flood;
    ASSERT_EQ(RawJoin(slow, "slow", 4096), 2u) << c.what;
    ASSERT_EQ(RawJoin(flood, "flood"), 3u) << c.what;
    bool cut = false;
    const size_t taken = Flood(flood, 3, c.batch, c.size, c.total, cut, [] {});
    EXPECT_TRUE(cut) << c.what;
    EXPECT_EQ(host.Ids(), (std::vector<PlayerId>{1, 2})) << c.what;
    // It reads at last: the same part of the flood, then the flooder gone.
    size_t floods = 0;
    bool joined = false, left = false;
    rawpeer::Rec r;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !left && std::chrono::steady_clock::now() < end;) {
      host.t->Wait(1);
      while (!left && slow.Read(r, 0)) {
        floods += r.type == rawpeer::kData && r.id == 3;
        left = joined && r.type == rawpeer::kPlayers;
        joined |= r.Ids().size() == 3;
      }
    }
    ASSERT_TRUE(left) << c.what;
    EXPECT_EQ(r.Ids(), (std::vector<uint32_t>{1, 2})) << c.what;
    EXPECT_EQ(floods, taken) << c.what;
    ASSERT_TRUE(slow.Say({'h', 'e', 'r', 'e'})) << c.what;
    host.got.clear();
    ASSERT_TRUE(Until({&host}, [&] { return !host.got.empty(); })) << c.what;
    EXPECT_EQ(host.got, (std::vector<std::string>{"2:here"})) << c.what;
  }
}

// The same towards a joining machine whose game takes nothing meanwhile:
// its own inbox holds no more of one sender's than the host would, so the
// flood waits with the host, which cuts the flooder off.
TEST_F(NetTcpTest, AJoiningMachinesInboxIsBoundedAsTheHostsIs) {
  Machine a;
  ASSERT_TRUE(Join(a, "alice"));
  rawpeer::Peer flood;
  ASSERT_EQ(RawJoin(flood, "flood"), 3u);
  ASSERT_TRUE(Until({&host, &a}, [&] { return a.Ids().size() == 3; }));
  bool cut = false;
  const size_t taken = Flood(flood, 3, 8, kMaxMessage, 96u << 20, cut, [&] { a.t->Wait(0); });
  EXPECT_TRUE(cut);
  EXPECT_EQ(host.Ids(), (std::vector<PlayerId>{1, 2}));
  ASSERT_TRUE(Until({&host, &a}, [&] { return !a.got.empty() && a.got.back() == "left:3"; }));
  const auto floods = std::count_if(a.got.begin(), a.got.end(), [](const std::string& g) { return g.rfind("3:", 0) == 0; });
  EXPECT_EQ(static_cast<size_t>(floods), taken);
  a.Say("still here");
  host.got.clear();
  ASSERT_TRUE(Until({&host}, [&] { return !host.got.empty(); }));
  EXPECT_EQ(host.got, (std::vector<std::string>{"2:still here"}));
}

// A player who reads nothing while the game goes on holds up everyone's
// messages alike: the others, each a frame message a frame of the largest
// size, never pass their bound; the one who reads nothing is dropped by its
// backlog.
TEST_F(NetTcpTest, APlayerWhoReadsNothingWhileTheGameGoesOnIsDroppedNotTheOthers) {
  rawpeer::Peer plays, deaf;
  ASSERT_EQ(RawJoin(plays, "plays"), 2u);
  ASSERT_EQ(RawJoin(deaf, "deaf", 4096), 3u);
  const std::string frame(2047, 'f');
  const rawpeer::Bytes own = rawpeer::Record(rawpeer::kData, 0, rawpeer::Bytes(frame.begin(), frame.end()));
  int frames = 0;
  for (; frames < 10000 && host.Ids().size() == 3; frames++) {
    // Each frame the host's message and the other player's, which the host's
    // game waits for.
    host.Say(frame);
    ASSERT_TRUE(plays.Send(own)) << frames;
    const size_t before = host.got.size();
    ASSERT_TRUE(Until({&host}, [&] { return host.got.size() > before; })) << frames;
    ASSERT_EQ(host.got.back().substr(0, 2), "2:") << frames;
    host.got.clear();
    // It reads the host's messages as they come.
    for (rawpeer::Rec r; plays.Read(r, 0);) {
    }
  }
  EXPECT_EQ(host.Ids(), (std::vector<PlayerId>{1, 2})) << frames;
  EXPECT_GT(frames, 1000);
}

// Connections that never send a well-formed first record: past the number
// the host holds the oldest are closed at once, and every one once a few
// seconds have gone by; a machine of the game joins meanwhile and stays.
TEST_F(NetTcpTest, ConnectionsThatNeverSpeakAreClosed) {
  // Long enough for a close to arrive on a busy machine.
  constexpr int kSettle = 50;
  std::vector<std::unique_ptr<rawpeer::Peer>> silent;
  for (int i = 0; i < 20; i++) {
    silent.push_back(std::make_unique<rawpeer::Peer>());
    ASSERT_TRUE(silent.back()->Connect(port)) << i;
    host.t->Wait(1);
  }
  // Half a hello, and no more.
  rawpeer::Peer half;
  ASSERT_TRUE(half.Connect(port));
  rawpeer::Bytes hello = rawpeer::Record(rawpeer::kHello, 0, rawpeer::Bytes(kApp, kApp + 16));
  hello.resize(12);
  ASSERT_TRUE(half.Send(hello));
  HostPumps(300);
  int closed = 0;
  for (size_t i = 0; i < silent.size(); i++) {
    const bool c = silent[i]->ClosedWithin(kSettle);
    closed += c;
    EXPECT_EQ(c, i < 5) << "the oldest beyond 16 go: " << i;
  }
  EXPECT_EQ(closed, 5);
  EXPECT_FALSE(half.ClosedWithin(kSettle));
  Machine a;
  ASSERT_TRUE(Join(a, "alice"));
  HostPumps(4500);
  for (auto& p : silent) EXPECT_TRUE(p->ClosedWithin(kSettle));
  EXPECT_TRUE(half.ClosedWithin(kSettle));
  // The joined machine, quiet all that while, is still there.
  a.Say("here");
  ASSERT_TRUE(Until({&host, &a}, [&] { return host.got.size() == 1; }));
  EXPECT_EQ(host.got[0], "2:here");
  EXPECT_EQ(host.Ids(), (std::vector<PlayerId>{1, 2}));
}

// A player drops just before the host sends: the message goes to everyone
// under the players the host knew when it sent it (a start names them),
// and the drop comes after it, on every machine.
TEST_F(NetTcpTest, APlayerWhoDropsDuringASendLeavesAfterIt) {
  rawpeer::Peer stays, drops;
  ASSERT_EQ(RawJoin(stays, "stays"), 2u);
  ASSERT_EQ(RawJoin(drops, "drops"), 3u);
  ASSERT_EQ(host.Ids(), (std::vector<PlayerId>{1, 2, 3}));
  drops.Close();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // its close is there to read
  host.Say("start");
  std::vector<uint32_t> before;  // the last player list seen before the message
  rawpeer::Rec r;
  while (stays.Read(r, 2000) && r.Kind() != 0x72617473) {  // "star"
    if (r.type == rawpeer::kPlayers) before = r.Ids();
  }
  ASSERT_EQ(r.payload, (rawpeer::Bytes{'s', 't', 'a', 'r', 't'}));
  EXPECT_EQ(before, (std::vector<uint32_t>{1, 2, 3}));
  ASSERT_TRUE(stays.ReadUntil(r, rawpeer::kPlayers, 0, 2000));
  EXPECT_EQ(r.Ids(), (std::vector<uint32_t>{1, 2}));
  ASSERT_TRUE(Until({&host}, [&] { return !host.got.empty(); }));
  EXPECT_EQ(host.got, (std::vector<std::string>{"left:3"}));
}

}  // namespace
