// The network set-up dialogs driven by clicks: over the in-process network
// for their choices and failures, and end to end as two processes of the
// game over loopback, a host and a joining machine, from the main menu to
// the first frame of one game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/call_trace.h"
#include "commands/lockstep.h"
#include "commands/session.h"
#include "engine/digest.h"
#include "engine/shell.h"
#include "engine/this_machine.h"
#include "engine/tick.h"
#include "map/layers.h"
#include "platform/headless.h"
#include "platform/net_fake.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"
#include "tests/harness/menu_clicks.h"
#include "tests/harness/play_fixture.h"
#include "ui/netdialogs.h"
#include "ui/widgets.h"
#include "units/nation.h"

namespace {

using menu_clicks::Click;
using menu_clicks::Idle;
using menu_clicks::kCreate;
using menu_clicks::kHostGo;
using menu_clicks::kJoinGo;
using menu_clicks::kJoinList;
using menu_clicks::kPeople;
using menu_clicks::kRefresh;
using menu_clicks::kWaitCancel;
using menu_clicks::NetRow;

std::vector<uint8_t> RaceMessage(int race) {
  NetMsg m;
  m.kind = kRaceMsg;
  m.senderId = 2;
  m.race = race;
  std::vector<uint8_t> bytes(64);
  bytes.resize(static_cast<size_t>(EncodeNetMsg(m, bytes.data(), static_cast<int>(bytes.size()))));
  return bytes;
}

class NetDialogTest : public play::PlayTest {
 protected:
  void SetUp() override {
    play::PlayTest::SetUp();
    menu_clicks::LoadMenus();
    plat::net::fake::Install();
    InitNetConnection();
    // A dialog the script cannot close is closed from outside, so the test
    // fails instead of hanging.
    plat::headless::SetPumpHook([this] {
      if (onPump) onPump();
      if (++pumps % 400000 == 0) plat::RequestQuit();
    });
  }
  void TearDown() override {
    plat::headless::SetPumpHook(nullptr);
    plat::net::fake::Uninstall();
    play::PlayTest::TearDown();
  }
  static plat::net::fake::State& Fake() { return plat::net::fake::Get(); }
  static std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const auto& b : plat::MessageBoxLog()) texts.push_back(b.text);
    return texts;
  }
  std::function<void()> onPump;
  uint64_t pumps = 0;
};

TEST_F(NetDialogTest, TheHostStartsWhenASecondPlayerHasJoined) {
  Click(kPeople);
  Click(kCreate);
  Click(NetRow(1));  // coast128, plains96, wide254
  Click(kHostGo);
  Click(kHostGo);  // "Начать игру" while alone: disabled
  bool joined = false;
  int pumpsAlone = 0;
  onPump = [&] {
    // Some passes after the click on the disabled start, a second player.
    if (joined || plat::headless::StepsLeft() != 0 || !NetConn->object || ++pumpsAlone < 200) return;
    joined = true;
    Fake().players.push_back({2, "guest"});
    plat::net::fake::Deliver(2, RaceMessage(0));
    Idle();
    Click(kHostGo);
  };
  NetworkMenu();
  EXPECT_TRUE(joined);
  EXPECT_EQ(MenuChoice, ChoiceSingle);
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  EXPECT_TRUE(Fake().closedToJoins);
  EXPECT_EQ(NPlayers, 2);
  EXPECT_EQ(LocalNation, 0);
  EXPECT_STREQ(MapName, "plains96.kv");
  EXPECT_EQ(std::string(Nations[0].FileName), "PEOPLES.nds");
  EXPECT_EQ(std::string(Nations[1].FileName), "orcs.nds");
  int starts = 0;
  for (const auto& m : Fake().sent) starts += m.size() >= 4 && m[0] == (kStartMsg & 0xFF) && m[1] == ((kStartMsg >> 8) & 0xFF);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(std::string(AutosaveName).rfind("Save ", 0), 0u);
}

TEST_F(NetDialogTest, CancelInEitherWaitEndsTheWholeSetUp) {
  for (bool host : {true, false}) {
    plat::net::fake::Install();
    Fake().sessions = {{"S", 1}};
    if (host) {
      Click(kCreate);
      Click(NetRow(0));
      Click(kHostGo);
    } else {
      Click(kJoinList);
      Click(NetRow(0));
      Click(kJoinGo);
    }
    Click(kWaitCancel);
    NetworkMenu();
    EXPECT_EQ(MenuChoice, ChoiceCancel) << host;
    EXPECT_TRUE(Fake().closed) << host;
    EXPECT_EQ(plat::headless::StepsLeft(), 0u) << host;
    EXPECT_EQ(Boxes(), std::vector<std::string>{}) << host;
  }
}

TEST_F(NetDialogTest, FailuresAreToldAndWaitForTheNextClick) {
  // A session that cannot be made: one box per click, the choice stays.
  Fake().hostFails = true;
  Click(kCreate);
  Click(NetRow(0));
  Click(kHostGo);
  for (int i = 0; i < 20; i++) Idle();
  Click(kHostGo);
  Click(kWaitCancel);  // the map choice's "ОТМЕНА"
  NetworkMenu();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Не удалось создать игру.", "Не удалось создать игру."}));
  EXPECT_EQ(MenuChoice, ChoiceCancel);

  // A map whose name does not fit the start message's field.
  plat::ClearMessageBoxLog();
  plat::net::fake::Install();
  harness::WriteFile("abcdefghijklmnopqrstuvw.kv", harness::ReadFile("plains96.kv"));
  Click(kCreate);
  Click(NetRow(0));
  Click(kHostGo);
  Click(kWaitCancel);
  NetworkMenu();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Имя файла карты слишком длинное для игры по сети."});
  EXPECT_EQ(Fake().sessionName, "") << "no session made";

  // A join that fails stays in the list.
  plat::ClearMessageBoxLog();
  plat::net::fake::Install();
  Fake().sessions = {{"S", 1}};
  Fake().joinFails = true;
  Click(kJoinList);
  Click(kJoinGo);
  Click(kWaitCancel);  // the list's "ОТМЕНА"
  NetworkMenu();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Не удалось присоединиться к игре."});
  EXPECT_EQ(MenuChoice, ChoiceCancel);

  // No network at all.
  plat::ClearMessageBoxLog();
  plat::net::fake::Install();
  Fake().noObject = true;
  NetworkMenu();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Сеть недоступна: игра по сети невозможна."});
}

TEST_F(NetDialogTest, TheJoinTakesTheSessionPickedWhereverItIsNow) {
  Fake().sessions = {{"A", 1}, {"B", 1}};
  Click(kJoinList);
  Click(NetRow(0));  // "A"
  bool changed = false;
  onPump = [&] {
    // The network's order changes once the list is shown.
    if (!changed && plat::headless::StepsLeft() == 2) {
      changed = true;
      Fake().sessions = {{"B", 1}, {"A", 1}};
    }
  };
  Click(kJoinGo);
  Click(kWaitCancel);
  NetworkMenu();
  EXPECT_EQ(Fake().joins, 1);
  EXPECT_EQ(Fake().joinedIndex, 1);

  // Gone from the network: no join at all; a refresh shows what is there.
  plat::ClearMessageBoxLog();
  plat::net::fake::Install();
  onPump = nullptr;
  Fake().sessions = {{"A", 1}};
  Click(kJoinList);
  onPump = [&] {
    if (plat::headless::StepsLeft() == 3) Fake().sessions = {};  // once the list shows it
  };
  Click(kJoinGo);
  Click(kRefresh);
  Click(kJoinGo);  // disabled: the list is empty
  Click(kWaitCancel);
  NetworkMenu();
  EXPECT_EQ(Fake().joins, 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Не удалось присоединиться к игре."});
}

// ---- Two processes over loopback ----

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class NetMachine : public harness::GameTest {
 protected:
  void TearDown() override {
    calls::Hook = nullptr;
    harness::GameTest::TearDown();
  }
};

// One machine of the test below, in a process of its own: the whole program
// from its main menu, by clicks; what its first game frame holds is written
// to NET_OUT as "key=value" lines. The host tells NET_MARK when it has
// clicked its disabled start alone; the other machine joins after that.
TEST_F(NetMachine, DISABLED_SetsUpByClicks) {
  const char* role = std::getenv("NET_ROLE");
  const char* out = std::getenv("NET_OUT");
  const char* mark = std::getenv("NET_MARK");
  ASSERT_TRUE(role && out && mark);
  const bool host = std::strcmp(role, "host") == 0;
  using menu_clicks::MainMenuItem;
  Click(MainMenuItem(242));
  if (host) {
    Click(kPeople);
    Click(kCreate);
    Click(NetRow(1));
    Click(kHostGo);
    Click(kHostGo);  // alone: disabled
  } else {
    Click(kJoinList);
  }
  const double end = Seconds() + 120;
  double nextTry = 0;
  int passesAlone = 0, frames = 0;
  bool marked = false, started = false, recorded = false;
  std::string lines;
  harness::TracePumps();
  calls::Hook = [&](const std::string& e) {
    if (e == "PumpMessages") harness::MarkFrameEnds();
    if (e == "SpellStep" && !recorded) {
      recorded = true;
      std::ostringstream s;
      s << "local=" << LocalNation << "\nplayers=" << NPlayers << "\nmap=" << MapName << "\nmsx=" << msx
        << "\nnation0=" << Nations[0].FileName << "\nnation1=" << Nations[1].FileName << "\nstart=" << started
        << "\nboxes=" << plat::MessageBoxLog().size() << "\ndigest=" << StateDigest() << "\ntick=" << GameTickNo
        << "\n";
      lines = s.str();
    }
    // The other machine has passed its first frame once this one is some
    // frames further (each frame waits for the other's): leave then.
    if (e == "SpellStep" && ++frames == 30) plat::PostMsg(plat::WM_CLOSE);
    if (e != "PumpMessages" || recorded) return;
    if (Seconds() > end) plat::RequestQuit();
    if (plat::headless::StepsLeft() != 0 || !NetConn) return;
    if (host) {
      if (!NetConn->object) return;
      if (!marked && ++passesAlone > 300) {
        marked = true;
        harness::WriteFile(mark, std::string("alone"));
      }
      if (marked && !started && NPlayers > 1) {
        started = true;
        Idle();
        Click(kHostGo);
      }
    } else if (!NetConn->object && std::filesystem::exists(mark) && Seconds() > nextTry) {
      nextTry = Seconds() + 0.2;
      Click(kRefresh);
      Click(NetRow(0));
      Click(kJoinGo);
    }
  };
  calls::StartRecording();
  ASSERT_EQ(WinMain(nullptr, nullptr, "", 1), 1);
  harness::WriteFile(out, lines);
}

std::map<std::string, std::string> Fields(const std::string& path) {
  const std::vector<uint8_t> b = harness::ReadFile(path);
  std::istringstream in(std::string(b.begin(), b.end()));
  std::map<std::string, std::string> f;
  for (std::string line; std::getline(in, line);) f[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
  return f;
}

TEST(NetDialogsOverLoopback, AHostAndAJoiningMachineStartOneGameByClicks) {
  harness::TempDir results(false);
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const std::string port = "GAME_NET_PORT=" + std::to_string(harness::FreeLoopbackPort());
  std::vector<harness::Process> ps(2);
  const char* roles[2] = {"host", "join"};
  for (int i = 0; i < 2; i++) {
    ps[i].argv = {self, "--gtest_also_run_disabled_tests", "--gtest_filter=NetMachine.DISABLED_SetsUpByClicks"};
    ps[i].env = {port, "GAME_NET_ADDRESS=127.0.0.1", "GAME_NO_BOXES=1", std::string("NET_ROLE=") + roles[i],
                 "NET_OUT=" + results.File(std::string(roles[i]) + ".txt"), "NET_MARK=" + results.File("alone")};
    ps[i].cwd = results.path();
  }
  harness::RunProcesses(ps, 240);
  ASSERT_EQ(ps[0].status, 0) << ps[0].output;
  ASSERT_EQ(ps[1].status, 0) << ps[1].output;
  auto h = Fields(results.File("host.txt")), j = Fields(results.File("join.txt"));
  EXPECT_EQ(h["start"], "1");
  EXPECT_EQ(h["local"], "0");
  EXPECT_EQ(j["local"], "1");
  for (auto* f : {&h, &j}) {
    EXPECT_EQ((*f)["players"], "2");
    EXPECT_EQ((*f)["map"], "plains96.kv");
    EXPECT_EQ((*f)["msx"], "96");
    EXPECT_EQ((*f)["nation0"], "PEOPLES.nds") << "the host ticked people";
    EXPECT_EQ((*f)["nation1"], "orcs.nds");
    EXPECT_EQ((*f)["boxes"], "0");
  }
  EXPECT_EQ(h["tick"], j["tick"]);
  EXPECT_EQ(h["digest"], j["digest"]);
}

}  // namespace
