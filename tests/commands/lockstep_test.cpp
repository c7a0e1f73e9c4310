// The lockstep layer and the lobby over the in-process fake network: the
// messages' bytes, the merge, the filing of what arrives (and of what must
// not), the exchange with its pause and disconnects, and the start
// handshake on the host and on a joining machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/call_trace.h"
#include "commands/cmdbuf.h"
#include "commands/lockstep.h"
#include "commands/session.h"
#include "commands/session_draw.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "engine/shell.h"
#include "engine/textmenu.h"
#include "descriptions/weapon_file.h"
#include "engine/sound.h"
#include "engine/tick.h"
#include "ui/widgets.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/net_fake.h"
#include "platform/platform.h"
#include "tests/harness/draw_target.h"
#include "tests/harness/harness.h"
#include "tests/netplay/raw_peer.h"
#include "tests/harness/ui_fixture.h"
#include "saves/catalogue.h"
#include "ui/interface.h"
#include "engine/this_machine.h"
#include "ui/widget_kinds.h"

namespace {

namespace fake = plat::net::fake;
using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
Bytes FrameMsg(int frame, int rand, const Bytes& cmds = {}) {
  Bytes b;
  Put32(b, kFrameMsg);
  Put32(b, static_cast<uint32_t>(frame));
  Put32(b, static_cast<uint32_t>(rand));
  b.insert(b.end(), cmds.begin(), cmds.end());
  return b;
}
Bytes RaceMsg(int id, int race) {
  Bytes b;
  Put32(b, kRaceMsg);
  Put32(b, static_cast<uint32_t>(id));
  Put32(b, static_cast<uint32_t>(race));
  return b;
}
Bytes LeaveMsg() {
  Bytes b;
  Put32(b, kLeaveMsg);
  return b;
}
Bytes StartMsg(int race, const char* map, int host, int count, std::vector<int> ids) {
  Bytes b;
  Put32(b, kStartMsg);
  Put32(b, static_cast<uint32_t>(race));
  char name[kMapNameSize] = {};
  std::memcpy(name, map, std::min<size_t>(std::strlen(map), kMapNameSize));
  b.insert(b.end(), name, name + kMapNameSize);
  Put32(b, static_cast<uint32_t>(host));
  Put32(b, static_cast<uint32_t>(count));
  ids.resize(kPlayerIdSlots);
  for (int id : ids) Put32(b, static_cast<uint32_t>(id));
  return b;
}
// Commands as the encoders write them.
Bytes Encoded(const std::function<void()>& encode) {
  const int saved = CmdLen;
  ClearCommands();
  encode();
  Bytes b(CmdBuf, CmdBuf + CmdLen);
  CmdLen = saved;
  return b;
}
std::vector<std::string> MenuItems() {
  std::vector<std::string> items;
  for (int i = 0; i < PipeMenuCount(LobbyMenu); i++) items.push_back(PipeMenuItem(LobbyMenu, i));
  return items;
}
Bytes Cut(Bytes b) {
  b.pop_back();
  return b;
}
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class LockstepTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    fake::Install();
    InitNetConnection();
    ASSERT_TRUE(EnumConnectionsMenu());
    calls::StartRecording();
    ClearCommands();
    RandIndex = 0;
  }
  void TearDown() override {
    plat::headless::SetPumpHook(nullptr);
    calls::Hook = nullptr;
    fake::Uninstall();
    harness::GameTest::TearDown();
  }
  // This machine in a started game of the given players, in slot order.
  void InGame(std::vector<int> ids, int me) {
    fake::Get().me = static_cast<plat::net::PlayerId>(me);
    fake::Get().host = static_cast<plat::net::PlayerId>(ids[0]);
    NetConnRecord.object = true;
    NetConnRecord.host = me == ids[0];
    MyPlayerID = me;
    HostPlayerID = ids[0];
    NPlayers = static_cast<int16_t>(ids.size());
    std::copy(ids.begin(), ids.end(), PlayerIDs);
    ResetPlayerSlots();
    NetFrame = 0;
    OutPacket = OutFrame{};
    ClearCommands();
    LocalNation = PlayerSlotOf(me);
  }
  static int Count(const std::string& e) {
    return static_cast<int>(std::count(calls::Trace.begin(), calls::Trace.end(), e));
  }
  static std::vector<Bytes>& Sent() { return fake::Get().sent; }
};

// ---- The messages ----

TEST_F(LockstepTest, MessagesHaveTheirExactBytes) {
  NetMsg start;
  start.kind = kStartMsg;
  start.race = 1;
  std::strcpy(start.mapName, "plains96.kv");
  start.hostId = 7;
  start.count = 2;
  start.ids[0] = 7;
  start.ids[1] = 0x01020304;
  NetMsg race;
  race.kind = kRaceMsg;
  race.senderId = 9;
  race.race = 0;
  const uint8_t cmds[] = {24, 1, 2, 1, 5, 6};
  NetMsg frame;
  frame.kind = kFrameMsg;
  frame.frame = 0x100;
  frame.randIndex = 8191;
  frame.cmds = cmds;
  frame.ncmds = 6;
  NetMsg leave;
  leave.kind = kLeaveMsg;

  Bytes startBytes = {0xF3, 0x42, 0x72, 0x03, 1, 0, 0, 0};
  for (char c : std::string("plains96.kv")) startBytes.push_back(static_cast<uint8_t>(c));
  startBytes.resize(8 + 24, 0);
  startBytes.insert(startBytes.end(), {7, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0, 4, 3, 2, 1});
  startBytes.resize(168, 0);
  const struct {
    const NetMsg* msg;
    Bytes bytes;
  } cases[] = {
      {&start, startBytes},
      {&race, {0x78, 0x56, 0x34, 0x12, 9, 0, 0, 0, 0, 0, 0, 0}},
      {&frame, {0x5E, 0x42, 0x76, 0xF3, 0, 1, 0, 0, 0xFF, 0x1F, 0, 0, 24, 1, 2, 1, 5, 6}},
      {&leave, {0xBC, 0x21, 0x35, 0xEA}},
  };
  for (const auto& c : cases) {
    uint8_t out[kMaxFrameMsg];
    const int size = EncodeNetMsg(*c.msg, out, sizeof out);
    EXPECT_EQ(Bytes(out, out + size), c.bytes) << std::hex << c.msg->kind;
    NetMsg back;
    ASSERT_TRUE(DecodeNetMsg(c.bytes.data(), static_cast<int>(c.bytes.size()), back));
    uint8_t again[kMaxFrameMsg];
    EXPECT_EQ(Bytes(again, again + EncodeNetMsg(back, again, sizeof again)), c.bytes);
  }
  EXPECT_EQ(MsgFixedSize(MsgLayouts[1]), 168);
  // Too little room writes nothing.
  uint8_t small[100];
  EXPECT_EQ(EncodeNetMsg(start, small, sizeof small), 0);
}

// ---- The merge ----

TEST_F(LockstepTest, MergeKeepsEachSlotsOwnNationInSlotOrder) {
  const Bytes stop0 = Encoded([] { CmdStop(0); }), stop1 = Encoded([] { CmdStop(1); });
  const Bytes move1 = Encoded([] { CmdGroupMove(1, 10, 11); });
  const Bytes hold2 = Encoded([] { CmdHold(2); });
  struct SlotFill {
    int slot;
    bool next;
    int frame, rand;
    Bytes cmds;
  };
  struct Case {
    const char* what;
    std::vector<SlotFill> fill;
    Bytes merged;
    int syncErrors, syncDelta, randAfter;
    std::vector<int> framesAfter;  // current slots 0..2 after the merge
  };
  const Case cases[] = {
      {"slot order, whatever the order of arrival", {{1, false, 0, 5, move1}, {0, false, 0, 5, stop0}},
       Cat(stop0, move1), 0, 0, 77, {-1, -1, -1}},
      {"another nation's commands dropped", {{0, false, 0, 5, Cat(stop1, stop0)}, {1, false, 0, 5, Cat(hold2, stop1)}},
       Cat(stop0, stop1), 0, 0, 77, {-1, -1, -1}},
      {"a cut-off command drops the rest", {{0, false, 0, 5, Cat(stop0, Cut(move1))}},
       stop0, 0, 0, 77, {-1, -1, -1}},
      {"bytes of no command stepped over", {{1, false, 0, 5, Cat(Bytes{27, 0, 28}, stop1)}}, stop1, 0, 0, 77,
       {-1, -1, -1}},
      {"a mismatch counted, the first slot's index adopted",
       {{0, false, 0, 100, {}}, {1, false, 0, 105, {}}, {2, false, 0, 90, {}}}, {}, 2, -10, 100, {-1, -1, -1}},
      // Last: the checks after the table look at what it moved.
      {"an early frame moved forward", {{0, false, 0, 5, stop0}, {0, true, 1, 6, stop0}, {1, false, 0, 5, {}}},
       stop0, 0, 0, 77, {1, -1, -1}},
  };
  for (const Case& c : cases) {
    InGame({1, 2, 3}, 1);
    RandIndex = 77;
    for (const SlotFill& f : c.fill) {
      PlayerSlot& s = f.next ? NextSlots[f.slot] : CurSlots[f.slot];
      s.frame = f.frame;
      s.rand = f.rand;
      s.len = static_cast<int>(f.cmds.size());
      if (!f.cmds.empty()) std::memcpy(s.cmds, f.cmds.data(), f.cmds.size());
    }
    MergePackets();
    EXPECT_EQ(Bytes(CmdBuf, CmdBuf + CmdLen), c.merged) << c.what;
    EXPECT_EQ(SyncErrors, c.syncErrors) << c.what;
    EXPECT_EQ(SyncDelta, c.syncDelta) << c.what;
    EXPECT_EQ(RandIndex, c.randAfter) << c.what;
    for (int i = 0; i < 3; i++) EXPECT_EQ(CurSlots[i].frame, c.framesAfter[i]) << c.what << " slot " << i;
    EXPECT_EQ(NextSlots[0].frame, -1) << c.what;
  }
  // The frame moved forward brought its commands and index along.
  EXPECT_EQ(CurSlots[0].rand, 6);
  EXPECT_EQ(Bytes(CurSlots[0].cmds, CurSlots[0].cmds + CurSlots[0].len), stop0);
}

TEST_F(LockstepTest, EightFullFramesAllFitTheMerge) {
  InGame({1, 2, 3, 4, 5, 6, 7, 8}, 1);
  for (int i = 0; i < 8; i++) {
    // 1014 stops and an empty save name: 2035 bytes, a full frame.
    const Bytes full = Encoded([i] {
      for (int k = 0; k < 1014; k++) CmdStop(static_cast<uint8_t>(i));
      CmdSaveGame(static_cast<uint8_t>(i), 1, "");
    });
    ASSERT_EQ(static_cast<int>(full.size()), kFrameCmdBytes);
    CurSlots[i].frame = 0;
    CurSlots[i].len = kFrameCmdBytes;
    std::memcpy(CurSlots[i].cmds, full.data(), full.size());
  }
  MergePackets();
  ASSERT_EQ(CmdLen, 8 * kFrameCmdBytes);
  for (int i = 0; i < 8; i++) {
    const uint8_t* part = CmdBuf + i * kFrameCmdBytes;
    EXPECT_EQ(part[1], i);
    EXPECT_EQ(part[kFrameCmdBytes - 7], OP_SAVE_GAME) << i;
  }
}

// ---- Filing what arrives ----

TEST_F(LockstepTest, MalformedOrUnwelcomeMessagesChangeNothing) {
  const Bytes stop1 = Encoded([] { CmdStop(1); });
  Bytes big = FrameMsg(0, 0, Bytes(kFrameCmdBytes + 1, 24));
  struct Case {
    const char* what;
    Bytes msg;
    int from, to;
  };
  const Case cases[] = {
      {"frame of 11 bytes", Cut(FrameMsg(0, 0)), 3, 0},
      {"frame of 2048 bytes", big, 3, 0},
      {"frame with an index outside the table", FrameMsg(0, kRandTableSize, stop1), 3, 0},
      {"frame with a negative index", FrameMsg(0, -1, stop1), 3, 0},
      {"frame from no player of the game", FrameMsg(0, 0, stop1), 9, 0},
      {"frame from the network itself", FrameMsg(0, 0, stop1), 0, 0},
      {"frame claiming to be our own", FrameMsg(0, 0, stop1), 2, 0},
      {"frame to another player", FrameMsg(0, 0, stop1), 3, 1},
      {"frame two ahead", FrameMsg(2, 0, stop1), 3, 0},
      {"frame behind", FrameMsg(-1, 0, stop1), 3, 0},
      {"start of 167 bytes", Cut(StartMsg(0, "plains96.kv", 1, 3, {1, 2, 3})), 1, 0},
      {"start of 169 bytes", Cat(StartMsg(0, "plains96.kv", 1, 3, {1, 2, 3}), {0}), 1, 0},
      {"start from a player who is not the host", StartMsg(0, "plains96.kv", 3, 3, {3, 1, 2}), 3, 0},
      {"race of 11 bytes", Cut(RaceMsg(3, 1)), 3, 0},
      {"race of 13 bytes", Cat(RaceMsg(3, 1), {0}), 3, 0},
      {"race from no player of the game", RaceMsg(9, 1), 9, 0},
      {"leave of 5 bytes", Cat(LeaveMsg(), {0}), 3, 0},
      {"three bytes", {0x5E, 0x42, 0x76}, 3, 0},
  };
  for (const Case& c : cases) {
    InGame({1, 2, 3}, 2);
    NetFrame = 0;
    LastNetMsg = nullptr;
    ForgetKeptRaces();
    fake::Deliver(static_cast<plat::net::PlayerId>(c.from), c.msg, static_cast<plat::net::PlayerId>(c.to));
    EXPECT_TRUE(NetReceive(NetConnRecord)) << c.what;
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(CurSlots[i].frame, -1) << c.what << " slot " << i;
      EXPECT_EQ(NextSlots[i].frame, -1) << c.what << " slot " << i;
      EXPECT_EQ(CurSlots[i].active, 1) << c.what << " slot " << i;
    }
    EXPECT_EQ(LastNetMsg, nullptr) << c.what;
  }
}

TEST_F(LockstepTest, WellFormedMessagesAreFiled) {
  InGame({1, 2, 3}, 1);
  NetFrame = 4;
  const Bytes stop1 = Encoded([] { CmdStop(1); });
  NetDispatch(FrameMsg(4, 9, stop1).data(), 12 + 2, 2, 0);
  NetDispatch(FrameMsg(5, 10).data(), 12, 3, 1);  // to us by our id
  EXPECT_EQ(CurSlots[1].frame, 4);
  EXPECT_EQ(CurSlots[1].rand, 9);
  EXPECT_EQ(Bytes(CurSlots[1].cmds, CurSlots[1].cmds + CurSlots[1].len), stop1);
  EXPECT_EQ(NextSlots[2].frame, 5);
  EXPECT_EQ(LastNetMsg, nullptr);  // frames are filed, not kept as the last message
  // A leave makes the slot inactive; that player's later frames are dropped.
  NetDispatch(LeaveMsg().data(), 4, 3, 0);
  EXPECT_EQ(CurSlots[2].active, 0);
  ASSERT_NE(LastNetMsg, nullptr);
  EXPECT_EQ(LastNetMsg->from, 3);
  NetDispatch(FrameMsg(4, 10).data(), 12, 3, 0);
  EXPECT_EQ(CurSlots[2].frame, -1);
  // A closed connection is a leave too.
  fake::Leave(2);
  NetReceive(NetConnRecord);
  EXPECT_EQ(CurSlots[1].active, 0);
}

// ---- The exchange ----

TEST_F(LockstepTest, CommandsActOneFrameLaterOnEveryMachine) {
  InGame({1, 2}, 1);
  const Bytes stop0 = Encoded([] { CmdStop(0); }), hold1 = Encoded([] { CmdHold(1); });
  // Frame 0: both sent their empty frame 0 at the start.
  fake::Deliver(2, FrameMsg(0, 0));
  ASSERT_TRUE(CmdStop(0));
  RandIndex = 3;
  NetExchange();
  EXPECT_EQ(CmdLen, 0) << "frame 0 merges nothing";
  EXPECT_EQ(NetFrame, 1);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent().back(), FrameMsg(1, 3, stop0)) << "this frame's commands go tagged for the next";
  // Frame 1: the peer's commands of its frame 0 and ours meet.
  fake::Deliver(2, FrameMsg(1, 3, hold1));
  NetExchange();
  EXPECT_EQ(Bytes(CmdBuf, CmdBuf + CmdLen), Cat(stop0, hold1));
  EXPECT_EQ(Sent().back(), FrameMsg(2, 3));
  EXPECT_EQ(SyncErrors, 0);
  // With one player there is no exchange at all.
  NPlayers = 1;
  ClearCommands();
  ASSERT_TRUE(CmdStop(0));
  NetExchange();
  EXPECT_EQ(Sent().size(), 2u);
  EXPECT_EQ(Bytes(CmdBuf, CmdBuf + CmdLen), stop0);
}

TEST_F(LockstepTest, PauseBannerAfterTheWaitAndF3Disconnects) {
  struct Case {
    const char* what;
    uint32_t keyAt;  // ms into the wait the F3 key comes
    bool leaves;
  };
  const Case cases[] = {
      {"F3 before the pause waits until the banner shows", 1000, true},
      {"F3 after the banner shows", 4000, true},
  };
  // The banner is seen in a small image of its own: a font of one-pixel
  // glyphs, centred on a view of 2 x 2 cells, starts at (32 - 12, 32).
  harness::DrawTarget image(64, 64, 0);
  ImageRows = ModeWidth = ModeHeight = 64;
  ResetClipWindow();
  smapx = smapy = 0;
  smaplx = smaply = 2;
  CellShift = 5;
  std::unique_ptr<RlcSet> dots = BlockFont(1, 1, 77);
  InitGlyphFont(&PassiveFont, dots.get(), 0);
  for (const Case& c : cases) {
    InGame({1, 2}, 1);
    calls::StartRecording();
    KeyWaiting = 0;
    plat::headless::SetClock(100000);
    std::fill(image.px.begin(), image.px.end(), 0);
    uint32_t bannerAt = 0;
    plat::headless::SetPumpHook([&] {
      if (plat::headless::Clock() == 100000 + c.keyAt) {
        LastKey = plat::VK_F3;
        KeyWaiting = 1;
      }
      if (!bannerAt && image.At(20, 32) == 77) bannerAt = plat::headless::Clock() - 100000;
    });
    ASSERT_TRUE(CmdStop(0));
    NetExchange();
    const uint32_t leftAt = plat::headless::Clock() - 100000;
    // Drawn just before leaving, with no pump after it.
    if (!bannerAt && image.At(20, 32) == 77) bannerAt = leftAt;
    EXPECT_EQ(NPlayers, 1) << c.what;
    EXPECT_EQ(KeyWaiting, 0) << c.what;
    // The banner came at 3264 ms; F3 acted only from then on.
    EXPECT_GE(bannerAt, kPauseAfterMs) << c.what;
    EXPECT_LE(bannerAt, kPauseAfterMs + 3) << c.what;
    EXPECT_GE(leftAt, std::max(kPauseAfterMs, c.keyAt)) << c.what;
    EXPECT_LE(leftAt, std::max(kPauseAfterMs, c.keyAt) + 3) << c.what;
    EXPECT_EQ(image.At(43, 32), 77) << c.what;  // the whole text
    EXPECT_EQ(image.At(44, 32), 0) << c.what;
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(Sent().back(), LeaveMsg()) << c.what;
    // The frame's commands stay for the executor, as in single play.
    EXPECT_EQ(CmdLen, 2) << c.what;
    Sent().clear();
    plat::headless::SetPumpHook(nullptr);
  }
}

TEST_F(LockstepTest, SendsAreTriedAgainAndAFailedSendIsADisconnect) {
  struct Case {
    const char* what;
    int busy;
    bool fail;
    bool disconnect;
    int tries;
  };
  const Case cases[] = {
      {"accepted at once", 0, false, false, 1},
      {"busy five times", 5, false, false, 6},
      {"busy for all 300 tries", 400, false, true, 300},
      {"the connection is gone", 0, true, true, 1},
  };
  for (const Case& c : cases) {
    InGame({1, 2}, 1);
    fake::Get().busySends = c.busy;
    fake::Get().failSends = c.fail;
    fake::Get().sendTries = 0;
    fake::Deliver(2, FrameMsg(0, 0));
    ASSERT_TRUE(CmdStop(0));
    NetExchange();
    EXPECT_EQ(NPlayers, c.disconnect ? 1 : 2) << c.what;
    EXPECT_GE(fake::Get().sendTries, c.tries) << c.what;
    if (!c.disconnect) {
      EXPECT_EQ(fake::Get().sendTries, c.tries) << c.what;
    }
    EXPECT_EQ(CmdLen, c.disconnect ? 2 : 0) << c.what;
    fake::Get().inbox.clear();
  }
}

TEST_F(LockstepTest, APlayerWhoLeavesIsNotWaitedFor) {
  InGame({1, 2, 3}, 2);
  fake::Deliver(1, FrameMsg(0, 0));
  fake::Deliver(3, LeaveMsg());
  NetExchange();
  EXPECT_EQ(NetFrame, 1);
  EXPECT_EQ(NPlayers, 3);
  // The host quits without a word: its connection closes.
  fake::Leave(1);
  NetExchange();
  EXPECT_EQ(NetFrame, 2);
  EXPECT_EQ(CurSlots[0].active, 0);
}

// ---- The start ----

TEST_F(LockstepTest, HostStartsTheGameForEveryone) {
  fake::Get().players = {{1, "host"}, {2, "guest"}};
  ASSERT_TRUE(CreateSession("host"));
  EnumPlayersMenu(nullptr);
  ASSERT_EQ(NPlayers, 2);
  std::strcpy(MapName, "plains96.kv");
  NetNation = 1;
  // The guest's race came early, and so did its first frame.
  fake::Deliver(2, FrameMsg(0, 0));
  fake::Deliver(2, RaceMsg(99, 0));
  GameTickNo = 55;
  RandIndex = 9;
  ShowPipeMenu(LobbyMenu);
  calls::StartRecording();
  MenuChoice = ChoiceNone;
  ASSERT_TRUE(HostStartGame());
  EXPECT_TRUE(fake::Get().closedToJoins);
  ASSERT_EQ(Sent().size(), 3u);
  EXPECT_EQ(Sent()[0], StartMsg(1, "plains96.kv", 1, 2, {1, 2}));
  EXPECT_EQ(Sent()[1], RaceMsg(1, 1));
  EXPECT_EQ(Sent()[2], FrameMsg(0, 0));
  EXPECT_EQ(PlayerRaces[0], 1);
  EXPECT_EQ(PlayerRaces[1], 0);
  for (int i = 2; i < 8; i++) EXPECT_EQ(PlayerRaces[i], -1);
  EXPECT_EQ(MenuChoice, ChoiceSingle) << "the game was started";
  EXPECT_EQ(LocalNation, 0);
  EXPECT_FALSE(LobbyMenu.flags & PipeMenu::Shown) << "the players' menu is hidden";
  EXPECT_EQ(HostPlayerID, 1);
  EXPECT_EQ(StartReceived, 1);
  EXPECT_EQ(ScreenModeMenu, 0);
  EXPECT_EQ(GameTickNo, 0);
  EXPECT_EQ(RandIndex, 0);
  EXPECT_EQ(CurSlots[1].frame, 0) << "the frame that came during the race wait was kept";
  // Alone, the host cannot start.
  fake::Get().players.resize(1);
  EnumPlayersMenu(nullptr);
  EXPECT_FALSE(HostStartGame());
}

TEST_F(LockstepTest, JoiningMachineTakesTheStart) {
  fake::Get().sessions = {{"hostbox", 1}};
  fake::Get().me = 5;
  fake::Get().players = {{1, "host"}, {5, "me"}, {8, "third"}};
  ASSERT_TRUE(JoinSession(0, "me"));
  EnumPlayersMenu(nullptr);
  NetNation = 0;
  fake::Deliver(1, StartMsg(1, "PLAINS96.KV", 1, 3, {1, 8, 5}));
  fake::Deliver(1, RaceMsg(1, 1));
  fake::Deliver(8, RaceMsg(8, 7));  // any people but 0 is people
  // The start loads the nation files, which name sounds and weapons.
  LoadSoundList("SoundList.txt");
  LoadWeapons("weapon.nds");
  calls::StartRecording();
  MenuChoice = ChoiceNone;
  ClientWaitStart();
  EXPECT_EQ(StartReceived, 1);
  EXPECT_EQ(NPlayers, 3);
  EXPECT_EQ((std::vector<int>(PlayerIDs, PlayerIDs + 3)), (std::vector<int>{1, 8, 5}));
  EXPECT_STREQ(MapName, "PLAINS96.KV");
  EXPECT_EQ(HostPlayerID, 1);
  EXPECT_EQ((std::vector<int>(PlayerRaces, PlayerRaces + 4)), (std::vector<int>{1, 1, 0, -1}));
  EXPECT_EQ(MenuChoice, ChoiceSingle) << "the game was started";
  EXPECT_EQ(LocalNation, 2);
  for (const auto& box : plat::MessageBoxLog()) ADD_FAILURE() << box.caption << ": " << box.text;
  ASSERT_EQ(Sent().size(), 2u);
  EXPECT_EQ(Sent()[0], RaceMsg(5, 0));
  EXPECT_EQ(Sent()[1], FrameMsg(0, 0));
  // A second start changes nothing.
  fake::Deliver(1, StartMsg(0, "plains96.kv", 1, 2, {1, 5}));
  ClientWaitStart();
  EXPECT_EQ(NPlayers, 3);
  // The network dialog opening again starts a clean session: a new start
  // is taken.
  ASSERT_TRUE(EnumConnectionsMenu());
  EXPECT_EQ(StartReceived, 0);
  EXPECT_EQ(LastNetMsg, nullptr);
}

TEST_F(LockstepTest, AStartThatCannotBePlayedMakesTheJoinerLeave) {
  std::filesystem::create_directory("a");
  harness::WriteFile("a/b.kv", "");
  struct Case {
    const char* what;
    Bytes msg;
  };
  const char kLong[] = "abcdefghijklmnopqrstu.kv";  // 24 characters: no room for the terminator
  const Case cases[] = {
      {"one player", StartMsg(0, "plains96.kv", 1, 1, {1})},
      {"nine players", StartMsg(0, "plains96.kv", 1, 9, {1, 5, 3, 4, 6, 7, 8, 9, 10})},
      {"this machine not among them", StartMsg(0, "plains96.kv", 1, 2, {1, 3})},
      {"an id twice", StartMsg(0, "plains96.kv", 1, 3, {1, 5, 5})},
      {"an id of 0", StartMsg(0, "plains96.kv", 1, 3, {1, 0, 5})},
      {"a host id that is not the sender's", StartMsg(0, "plains96.kv", 3, 2, {1, 5})},
      {"a map that is not a .kv file", StartMsg(0, "random.lst", 1, 2, {1, 5})},
      {"a map in another directory", StartMsg(0, "a/b.kv", 1, 2, {1, 5})},
      {"a map up the tree", StartMsg(0, "../plains96.kv", 1, 2, {1, 5})},
      {"a map not here", StartMsg(0, "nowhere.kv", 1, 2, {1, 5})},
      {"a map name without its terminator", StartMsg(0, kLong, 1, 2, {1, 5})},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(EnumConnectionsMenu());
    fake::Get() = fake::State{};
    fake::Get().sessions = {{"hostbox", 1}};
    fake::Get().me = 5;
    fake::Get().players = {{1, "host"}, {5, "me"}};
    ASSERT_TRUE(JoinSession(0, "me"));
    EnumPlayersMenu(nullptr);
    plat::ClearMessageBoxLog();
    calls::StartRecording();
    MenuChoice = ChoiceNone;
    fake::Deliver(1, c.msg);
    ClientWaitStart();
    EXPECT_EQ(StartReceived, 0) << c.what;
    EXPECT_NE(MenuChoice, ChoiceSingle) << c.what;
    EXPECT_EQ(plat::MessageBoxLog().size(), 1u) << c.what;
    ASSERT_EQ(Sent().size(), 1u) << c.what;
    EXPECT_EQ(Sent()[0], LeaveMsg()) << c.what;
    EXPECT_TRUE(fake::Get().closed) << c.what;
  }
}

// ---- The lobby ----

TEST_F(LockstepTest, LobbyNamesSlotsAndSessions) {
  plat::headless::SetHostName("");
  ASSERT_TRUE(CreateSession("me"));
  EXPECT_EQ(fake::Get().sessionName, "Session");
  EXPECT_EQ(MyPlayerID, 1);
  EXPECT_EQ(NetConnRecord.host, 1);

  char fields[8][kNameFieldSize];
  for (auto& f : fields) std::strcpy(f, "old");
  fake::Get().players = {{1, "me"}, {4, "second"}, {6, "a name longer than twenty"}};
  calls::StartRecording();
  EnumPlayersMenu(fields);
  EXPECT_EQ(NPlayers, 3);
  EXPECT_STREQ(fields[1], "second");
  EXPECT_STREQ(fields[2], "a name longer than t");
  EXPECT_STREQ(fields[3], "");
  EXPECT_EQ(PlayerSlotOf(6), 2);
  EXPECT_EQ(MenuItems(), (std::vector<std::string>{"НАЧАТЬ ИГРУ", "ВЫХОД", " ", "me", "second", "a name longer than t"}));
  // A player leaves: the later ones move down a slot.
  fake::Get().players.erase(fake::Get().players.begin() + 1);
  EnumPlayersMenu(fields);
  EXPECT_EQ(NPlayers, 2);
  EXPECT_EQ(PlayerSlotOf(6), 1);
  EXPECT_EQ(PlayerSlotOf(4), -1);
  // No more than eight players take slots.
  fake::Get().players.clear();
  for (int i = 1; i <= 10; i++) fake::Get().players.push_back({static_cast<plat::net::PlayerId>(i), "p"});
  EnumPlayersMenu(fields);
  EXPECT_EQ(NPlayers, 8);

  // Sessions: listed, and a join beyond them goes nowhere.
  ASSERT_TRUE(EnumConnectionsMenu());
  fake::Get().sessions = {{"one", 2}, {"two", 3}};
  WidgetSet dialog;
  ItemList* list = AddItemList(&dialog, nullptr, 0, 0, 6, nullptr, nullptr, nullptr, nullptr);
  ItemListAdd(list, "old", 5);
  EnumSessionsList(list);
  EXPECT_EQ(NSessions, 2);
  std::vector<std::string> listed;
  for (int i = 0; ItemListGet(list, i); i++) listed.push_back(ItemListGet(list, i)->Text);
  EXPECT_EQ(listed, (std::vector<std::string>{"one", "two"}));
  EXPECT_FALSE(JoinSession(2, "me"));
  EXPECT_EQ(fake::Get().joins, 0);
  EXPECT_EQ(MenuItems(), (std::vector<std::string>{"one", "two", " ", "СОЗДАТЬ СВОЮ ИГРУ", "ПРЕДЫДУЩЕЕ МЕНЮ"}));
}

TEST_F(LockstepTest, SystemAndShortMessagesNeverReachTheLockstep) {
  InGame({1, 2}, 1);
  fake::Deliver(0, RaceMsg(2, 1));
  fake::Deliver(2, {0xBC, 0x21, 0x35});
  EXPECT_TRUE(NetReceive(NetConnRecord));
  EXPECT_TRUE(NetReceive(NetConnRecord));
  EXPECT_FALSE(NetReceive(NetConnRecord));
  EXPECT_EQ(LastNetMsg, nullptr);
  EXPECT_EQ(CurSlots[1].active, 1);
}

// ---- A host on the real network, with peers of our own ----

class LockstepTcpTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    HostSession();
  }
  // A session of this machine's, on a port of its own.
  void HostSession() {
    CloseSession();
    port = harness::FreeLoopbackPort();
    ::setenv("GAME_NET_ADDRESS", "127.0.0.1", 1);
    ::setenv("GAME_NET_PORT", std::to_string(port).c_str(), 1);
    InitNetConnection();
    ASSERT_TRUE(EnumConnectionsMenu());
    ASSERT_TRUE(CreateSession("host"));
  }
  void TearDown() override {
    plat::headless::SetPumpHook(nullptr);
    CloseSession();
    InitNetConnection();
    NPlayers = 1;
    harness::GameTest::TearDown();
  }
  // One pass of the host's waiting dialog: a poll for a message, the
  // players counted anew.
  static void LobbyPass() {
    ClientWaitStart();
    EnumPlayersMenu(nullptr);
    NetIdle(1);
  }
  static bool LobbyUntil(const std::function<bool()>& done) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5); !done(); LobbyPass())
      if (std::chrono::steady_clock::now() > end) return false;
    return true;
  }
  // A peer joins by hand while the lobby runs; its id, 0 when refused.
  uint32_t RawJoin(rawpeer::Peer& p, const std::string& name) {
    rawpeer::Rec r;
    if (!p.Connect(port) || !p.Hello(NetAppId, true, name)) return 0;
    if (!LobbyUntil([&] { return p.Read(r, 1); })) return 0;
    const uint32_t id = r.type == rawpeer::kWelcome ? r.id : 0;
    return id && LobbyUntil([&] { return PlayerSlotOf(static_cast<int>(id)) >= 0; }) ? id : 0;
  }
  // The host starts the game on plains96 for the peers that joined, each
  // answering as a machine of the game does: its race (orcs), then its
  // frame 0. Should the wait for the races never end, the player ends it
  // with F3.
  static void StartWith(std::vector<rawpeer::Peer*> peers, const std::vector<uint32_t>& ids) {
    std::thread answer([&] {
      for (size_t i = 0; i < peers.size(); i++) {
        rawpeer::Rec r;
        if (!peers[i]->ReadUntil(r, rawpeer::kData, kStartMsg, 10000)) continue;
        peers[i]->Say(RaceMsg(static_cast<int>(ids[i]), 0));
        peers[i]->Say(FrameMsg(0, 0));
      }
    });
    const auto start = std::chrono::steady_clock::now();
    plat::headless::SetPumpHook([&] {
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) {
        LastKey = plat::VK_F3;
        KeyWaiting = 1;
      }
    });
    // The start loads the nation files, which name sounds and weapons.
    LoadSoundList("SoundList.txt");
    LoadWeapons("weapon.nds");
    std::strcpy(MapName, "plains96.kv");
    NetNation = 1;
    MenuChoice = ChoiceNone;
    EXPECT_TRUE(HostStartGame());
    plat::headless::SetPumpHook(nullptr);
    for (const auto& box : plat::MessageBoxLog()) ADD_FAILURE() << box.caption << ": " << box.text;
    answer.join();
    EXPECT_EQ(NPlayers, static_cast<int>(peers.size()) + 1) << "the race wait ended without F3";
  }
  int port = 0;
};

// Six players come one after another, each sends its race and goes; then
// three join and stay. The races of those who went are forgotten, and the
// start gets every staying player's race and goes on.
TEST_F(LockstepTcpTest, PlayersWhoCameAndWentDoNotBlockTheStart) {
  for (int i = 0; i < 6; i++) {
    rawpeer::Peer p;
    const uint32_t id = RawJoin(p, "gone" + std::to_string(i));
    ASSERT_NE(id, 0u) << i;
    ASSERT_TRUE(p.Say(RaceMsg(static_cast<int>(id), 1)));
    ASSERT_TRUE(LobbyUntil([&] { return LastNetMsg && LastNetMsg->from == static_cast<int>(id); })) << i;
    p.Close();
    ASSERT_TRUE(LobbyUntil([&] { return PlayerSlotOf(static_cast<int>(id)) < 0; })) << i;
    for (int k = 0; k < 20; k++) LobbyPass();  // the leave itself is taken
  }
  rawpeer::Peer stay[3];
  uint32_t ids[3] = {};
  for (int i = 0; i < 3; i++) ASSERT_NE(ids[i] = RawJoin(stay[i], "stay" + std::to_string(i)), 0u) << i;
  ASSERT_EQ(NPlayers, 4);
  StartWith({&stay[0], &stay[1], &stay[2]}, {ids[0], ids[1], ids[2]});
  EXPECT_EQ(MenuChoice, ChoiceSingle);
  EXPECT_EQ((std::vector<int>(PlayerRaces, PlayerRaces + 5)), (std::vector<int>{1, 0, 0, 0, -1}));
}

// The host leaves the game, by F3 while a player stalls or by a network
// load of a save it lacks: every other machine gets its leave and sees its
// connection close at once, as when its window closes, and plays on alone.
// The host relays every message between the others: staying connected
// without relaying would leave them waiting on one another.
TEST_F(LockstepTcpTest, WhenTheHostLeavesTheOthersSeeItGoAtOnce) {
  for (const bool giveUp : {true, false}) {
    const char* what = giveUp ? "F3 on a stalled player" : "a load of a save it lacks";
    HostSession();
    rawpeer::Peer peers[2];
    uint32_t ids[2] = {};
    for (int i = 0; i < 2; i++) ASSERT_NE(ids[i] = RawJoin(peers[i], "p" + std::to_string(i)), 0u) << what;
    StartWith({&peers[0], &peers[1]}, {ids[0], ids[1]});
    // Frame 0 is everyone's; of frame 1 only the first player's comes.
    NetExchange();
    ASSERT_EQ(NetFrame, 1) << what;
    ASSERT_TRUE(peers[0].Say(FrameMsg(1, 0))) << what;
    if (giveUp) {
      // The player gives up as soon as the pause shows; the wait is timed
      // by a clock ten times as fast.
      plat::headless::SetPumpHook([] { plat::headless::SetClock(plat::headless::Clock() + 9); });
      LastKey = plat::VK_F3;
      KeyWaiting = 1;
      NetExchange();
      plat::headless::SetPumpHook(nullptr);
    } else {
      LoadByCommand(0, 12345, "no such save");
    }
    EXPECT_EQ(NPlayers, 1) << what;
    for (rawpeer::Peer& p : peers) {
      rawpeer::Rec r;
      EXPECT_TRUE(p.ReadUntil(r, rawpeer::kData, kLeaveMsg, 2000)) << what;
      EXPECT_TRUE(p.ClosedWithin(2000)) << what;
    }
  }
}

}  // namespace
