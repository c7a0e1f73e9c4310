// The TCP transport over loopback, host and players in one process: ids,
// the player lists, the relay's one order, the limits, and leaving.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
    ::setenv("GAME_NET_PORT", std::to_string(harness::FreeLoopbackPort()).c_str(), 1);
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

}  // namespace
