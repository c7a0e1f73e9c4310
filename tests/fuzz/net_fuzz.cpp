// The network messages of every kind, as a joining machine receives them:
// the input is a run of records {sender byte, u16 length, bytes}, put into
// the network's inbox and taken by the game's receive steps (the wait for
// the start, then the frame exchange's). A start that is taken loads the
// map and the nations it names; a frame every player sent is merged and
// executed.
#include <cstring>
#include <vector>

#include "commands/cmdbuf.h"
#include "commands/executor.h"
#include "commands/lockstep.h"
#include "commands/session.h"
#include "engine/shell.h"
#include "engine/tick.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/net_fake.h"
#include "tests/fuzz/frame.h"

namespace fake = plat::net::fake;

namespace {

constexpr plat::net::PlayerId kHost = 1, kMe = 5, kThird = 8;

// Who a record comes from (bits 0-2: the host, the third player, this
// machine, one outside the session, none), whether it is a leave (bit 3)
// and to whom it goes (bit 4: this machine, bit 5: another one).
void Deliver(uint8_t how, const std::vector<uint8_t>& bytes) {
  static const plat::net::PlayerId kFrom[] = {kHost, kThird, kMe, 3, 0, kHost, kThird, kHost};
  const plat::net::PlayerId from = kFrom[how & 7];
  if (how & 8) {
    fake::Leave(from);
    return;
  }
  const plat::net::PlayerId to = (how & 16) ? kMe : (how & 32) ? kThird : 0;
  fake::Deliver(from, bytes, to);
}

std::vector<uint8_t> Record(uint8_t how, const NetMsg& m) {
  uint8_t buf[kMaxFrameMsg + 256];
  const int n = EncodeNetMsg(m, buf, sizeof buf);
  std::vector<uint8_t> out = {how, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)};
  out.insert(out.end(), buf, buf + n);
  return out;
}

void WriteSeeds() {
  NetMsg start;
  start.kind = kStartMsg;
  start.race = 1;
  std::strcpy(start.mapName, "plains96.kv");
  start.hostId = kHost;
  start.count = 3;
  start.ids[0] = kHost;
  start.ids[1] = kThird;
  start.ids[2] = kMe;
  NetMsg race;
  race.kind = kRaceMsg;
  race.race = 0;
  race.senderId = kThird;
  ClearCommands();
  CmdSelectBox(1, 0, 0, 4000, 4000);
  CmdGroupMove(1, 40, 40);
  NetMsg frame;
  frame.kind = kFrameMsg;
  frame.frame = 0;
  frame.cmds = CmdBuf;
  frame.ncmds = CmdLen;
  std::vector<uint8_t> seed = Record(0, start);
  for (const auto& r : {Record(0, race), Record(1, race), Record(1, frame)}) seed.insert(seed.end(), r.begin(), r.end());
  frame.ncmds = 0;
  const auto hostFrame = Record(0, frame);
  seed.insert(seed.end(), hostFrame.begin(), hostFrame.end());
  fuzz::Seed("start-and-frame", seed);
  NetMsg leave;
  leave.kind = kLeaveMsg;
  const auto left = Record(1, leave);
  seed.insert(seed.end(), left.begin(), left.end());
  fuzz::Seed("and-leave", seed);
  ClearCommands();
}

}  // namespace

void FuzzSetUp() {
  fuzz::StartProgram();
  fake::Install();
  InitNetConnection();
  // Waiting for a player who never answers ends as the player ends it, with
  // F3, once nothing more has come.
  plat::headless::SetPumpHook([] {
    if (fake::Get().inbox.empty()) {
      KeyWaiting = 1;
      LastKey = plat::VK_F3;
    }
  });
  WriteSeeds();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnumConnectionsMenu();
  fake::Get() = fake::State{};
  fake::Get().sessions = {{"hostbox", kHost}};
  fake::Get().me = kMe;
  fake::Get().players = {{kHost, "host"}, {kMe, "me"}, {kThird, "third"}};
  JoinSession(0, "me");
  EnumPlayersMenu(nullptr);
  KeyWaiting = 0;

  for (size_t at = 0; at + 3 <= size;) {
    const uint8_t how = data[at];
    size_t n = data[at + 1] | data[at + 2] << 8;
    at += 3;
    n = std::min(n, size - at);
    Deliver(how, std::vector<uint8_t>(data + at, data + at + n));
    at += n;
  }
  for (int taken = 0; taken < 256 && !fake::Get().inbox.empty(); taken++) {
    if (!StartReceived)
      ClientWaitStart();
    else
      NetReceive(*NetConn);
  }
  if (StartReceived && NPlayers >= 2 && !WaitingForPackets()) {
    MergePackets();
    ExecuteCommands();
    GameTick();
  }
  fuzz::EndInput();
  return 0;
}
