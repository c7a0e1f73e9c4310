#include "commands/lockstep.h"

#include <algorithm>
#include <cstring>

#include "engine/notices.h"
#include "engine/random.h"
#include "engine/tick.h"
#include "platform/platform.h"

PlayerSlot CurSlots[kMaxNetPlayers], NextSlots[kMaxNetPlayers];
int NetFrame = 0;
OutFrame OutPacket;
int LastSentRand = 0;
int SyncErrors = 0, SyncDelta = 0, NetWaiting = 0;
int PlayerRaces[kMaxNetPlayers] = {-1, -1, -1, -1, -1, -1, -1, -1};
uint8_t StartReceived = 0;
uint8_t NetNation = 0;
char MapName[kMapNameSize] = "";
char AutosaveName[kAutosaveNameSize] = "";

// ---- The wire messages ----

namespace {
using M = MsgField;
}  // namespace

const MsgLayout MsgLayouts[kMsgKinds] = {
    {"frame", kFrameMsg, {M::Kind, M::Frame, M::RandIndex, M::Commands}},
    {"start", kStartMsg, {M::Kind, M::Race, M::MapName, M::HostId, M::Count, M::Ids}},
    {"race", kRaceMsg, {M::Kind, M::SenderId, M::Race}},
    {"leave", kLeaveMsg, {M::Kind}},
};

namespace {

int FieldWidth(MsgField f) {
  switch (f) {
    case M::MapName: return kMapNameSize;
    case M::Ids: return 4 * kPlayerIdSlots;
    case M::End:
    case M::Commands: return 0;
    default: return 4;
  }
}

const MsgLayout* LayoutOf(uint32_t kind) {
  for (const MsgLayout& l : MsgLayouts)
    if (l.kind == kind) return &l;
  return nullptr;
}

bool HasCommands(const MsgLayout& l) {
  for (MsgField f : l.field)
    if (f == M::Commands) return true;
  return false;
}

uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The 32-bit field of m that f names, or null.
template <typename Msg>
auto* IntField(Msg& m, MsgField f) {
  switch (f) {
    case M::Kind: return reinterpret_cast<decltype(&m.race)>(&m.kind);
    case M::Race: return &m.race;
    case M::HostId: return &m.hostId;
    case M::Count: return &m.count;
    case M::SenderId: return &m.senderId;
    case M::Frame: return &m.frame;
    case M::RandIndex: return &m.randIndex;
    default: return static_cast<decltype(&m.race)>(nullptr);
  }
}

}  // namespace

int MsgFixedSize(const MsgLayout& layout) {
  int size = 0;
  for (MsgField f : layout.field) size += FieldWidth(f);
  return size;
}

int EncodeNetMsg(const NetMsg& m, uint8_t* out, int room) {
  const MsgLayout* l = LayoutOf(m.kind);
  if (!l) return 0;
  const int ncmds = HasCommands(*l) ? m.ncmds : 0;
  if (ncmds < 0 || ncmds > kFrameCmdBytes || MsgFixedSize(*l) + ncmds > room) return 0;
  int p = 0;
  for (MsgField f : l->field) {
    if (f == M::End) break;
    if (f == M::MapName) {
      std::memcpy(out + p, m.mapName, kMapNameSize);
    } else if (f == M::Ids) {
      for (int i = 0; i < kPlayerIdSlots; i++) Put32(out + p + 4 * i, static_cast<uint32_t>(m.ids[i]));
    } else if (f == M::Commands) {
      if (ncmds) std::memcpy(out + p, m.cmds, static_cast<size_t>(ncmds));
      p += ncmds;
    } else {
      Put32(out + p, static_cast<uint32_t>(*IntField(m, f)));
    }
    p += FieldWidth(f);
  }
  return p;
}

bool DecodeNetMsg(const uint8_t* data, int size, NetMsg& m) {
  m = NetMsg{};
  if (!data || size < 4) return false;
  const MsgLayout* l = LayoutOf(Get32(data));
  if (!l) return false;
  const int fixed = MsgFixedSize(*l);
  const int extra = size - fixed;
  if (extra < 0 || extra > (HasCommands(*l) ? kFrameCmdBytes : 0)) return false;
  int p = 0;
  for (MsgField f : l->field) {
    if (f == M::End) break;
    if (f == M::MapName) {
      std::memcpy(m.mapName, data + p, kMapNameSize);
    } else if (f == M::Ids) {
      for (int i = 0; i < kPlayerIdSlots; i++) m.ids[i] = static_cast<int32_t>(Get32(data + p + 4 * i));
    } else if (f == M::Commands) {
      m.cmds = data + p;
      m.ncmds = extra;
      p += extra;
    } else {
      *IntField(m, f) = static_cast<int32_t>(Get32(data + p));
    }
    p += FieldWidth(f);
  }
  return true;
}

namespace {

// ---- Sending ----

bool Send(const NetMsg& m) {
  uint8_t buf[kMaxFrameMsg > 168 ? kMaxFrameMsg : 168];
  const int size = EncodeNetMsg(m, buf, sizeof buf);
  return size > 0 && NetSendAll(size, buf);
}

bool SendFrame(const OutFrame& f) {
  NetMsg m;
  m.kind = kFrameMsg;
  m.frame = f.frame;
  m.randIndex = f.rand;
  m.cmds = f.cmds;
  m.ncmds = f.len;
  return Send(m);
}

// ---- Races ----

// Races by sender id, kept from whenever they came until the session starts
// over or their player leaves: one may come before this machine has taken
// the start. Only players of the session are kept, so eight entries hold
// them.
struct KeptRace {
  int id = 0, race = 0;
};
KeptRace g_kept[kMaxNetPlayers];

// A player with a slot; before the start also one who joined since the
// players were last counted.
bool RaceSenderPresent(int id) { return PlayerSlotOf(id) >= 0 || (!StartReceived && InSessionNow(id)); }

void KeepRace(int id, int race) {
  KeptRace* free = nullptr;
  for (KeptRace& k : g_kept) {
    if (k.id == id) {
      k.race = race;
      return;
    }
    // An entry of no player in the session now is as good as empty.
    if (!free && (k.id == 0 || !RaceSenderPresent(k.id))) free = &k;
  }
  if (free) *free = {id, race};
}

void ForgetKeptRace(int id) {
  for (KeptRace& k : g_kept)
    if (k.id == id) k = {};
}

void ApplyKeptRaces() {
  for (const KeptRace& k : g_kept) {
    const int slot = k.id ? PlayerSlotOf(k.id) : -1;
    if (slot >= 0 && slot < kMaxNetPlayers) PlayerRaces[slot] = k.race;
  }
}

int Players() { return std::clamp<int>(NPlayers, 0, kMaxNetPlayers); }

bool RacesMissing() {
  for (int s = 0; s < Players(); s++)
    if (CurSlots[s].active && PlayerRaces[s] == -1) return true;
  return false;
}

bool F3Waiting() { return Notify.LeaveKey && Notify.LeaveKey(); }

NetConnection& Conn() { return NetConn ? *NetConn : NetConnRecord; }

void LobbyShown(bool on) {
  if (Notify.LobbyShown) Notify.LobbyShown(on);
}

bool BareKvName(const char* name) {
  const size_t n = std::strlen(name);
  if (n < 4 || std::strstr(name, "..") || std::strpbrk(name, "/\\:")) return false;
  const char* ext = name + n - 3;
  return ext[0] == '.' && (ext[1] | 0x20) == 'k' && (ext[2] | 0x20) == 'v';
}

// A joining machine that cannot play the host's start leaves the session.
void RefuseStart(const char* text) {
  plat::MessageBox(text, "Игра по сети", plat::MB_OK | plat::MB_ICONWARNING);
  NetLeave();
  CloseSession();
  LastNetMsg = nullptr;
}

}  // namespace

void ForgetKeptRaces() {
  for (KeptRace& k : g_kept) k = {};
}

bool AcceptableMapName(const char (&field)[kMapNameSize]) {
  if (!std::memchr(field, 0, kMapNameSize)) return false;
  return BareKvName(field) && plat::FileExists(field);
}

// ---- Slots and the merge ----

void ResetPlayerSlots() {
  SyncErrors = SyncDelta = LastSentRand = 0;
  for (int i = 0; i < kMaxNetPlayers; i++) {
    for (PlayerSlot* s : {&CurSlots[i], &NextSlots[i]}) {
      s->frame = -1;
      s->active = 1;
      s->len = 0;
    }
  }
}

bool WaitingForPackets() {
  for (int s = 0; s < Players(); s++)
    if (CurSlots[s].active && CurSlots[s].frame == -1) return true;
  return false;
}

void MergePackets() {
  CmdLen = 0;
  bool haveFirst = false;
  int first = 0;
  for (int i = 0; i < kMaxNetPlayers; i++) {
    PlayerSlot& c = CurSlots[i];
    if (c.frame != -1) {
      if (!haveFirst) {
        first = c.rand;
        haveFirst = true;
      } else if (c.rand != first) {
        SyncErrors++;
        SyncDelta = c.rand - first;
        RandIndex = static_cast<uint16_t>(first);
      }
      // Only the slot's own nation's commands; a cut-off command ends the
      // message. Eight full frames fit the buffer, so none is lost.
      const int len = std::clamp(c.len, 0, kFrameCmdBytes);
      for (int p = 0; p < len;) {
        Command cmd;
        const CmdScan scan = DecodeCommand(c.cmds, len, p, cmd);
        if (scan == CmdScan::Truncated) break;
        if (scan == CmdScan::NotCommand) {
          p++;
          continue;
        }
        if (cmd.nation == i && CmdLen + cmd.size <= kCmdBufRoom) {
          std::memcpy(CmdBuf + CmdLen, c.cmds + p, static_cast<size_t>(cmd.size));
          CmdLen += cmd.size;
        }
        p += cmd.size;
      }
    }
    PlayerSlot& n = NextSlots[i];
    c.frame = n.frame;
    if (n.frame != -1) {
      c.len = n.len;
      c.rand = n.rand;
      std::memcpy(c.cmds, n.cmds, static_cast<size_t>(std::clamp(n.len, 0, kSlotCmdBytes)));
      n.len = 0;
      n.frame = -1;
    }
  }
}

// ---- Receiving ----

void PlayerLeft(int id) {
  if (id == MyPlayerID) return;
  const int slot = PlayerSlotOf(id);
  if (slot >= 0 && slot < kMaxNetPlayers) CurSlots[slot].active = 0;
  ForgetKeptRace(id);
}

void NetDispatch(const uint8_t* data, int size, int from, int to) {
  if (!data || size < 4) return;
  if (to != 0 && to != MyPlayerID) return;
  // Own messages never come back; anyone else must be in the session.
  if (from == 0 || from == MyPlayerID) return;
  const uint32_t kind = Get32(data);
  NetMsg m;
  const bool known = DecodeNetMsg(data, size, m);
  const MsgLayout* layout = LayoutOf(kind);
  if (layout && !known) return;  // a known kind of the wrong size
  const int slot = PlayerSlotOf(from);

  if (kind == kFrameMsg) {
    // A player who left sends no more frames; an index outside the random
    // table is no index of ours.
    if (slot < 0 || slot >= kMaxNetPlayers || !CurSlots[slot].active) return;
    if (m.randIndex < 0 || m.randIndex >= kRandTableSize) return;
    PlayerSlot* s = nullptr;
    if (m.frame == NetFrame)
      s = &CurSlots[slot];
    else if (static_cast<int64_t>(m.frame) == static_cast<int64_t>(NetFrame) + 1)
      s = &NextSlots[slot];
    if (!s) return;
    s->len = m.ncmds;
    s->rand = m.randIndex;
    if (m.ncmds) std::memcpy(s->cmds, m.cmds, static_cast<size_t>(m.ncmds));
    s->frame = m.frame;
    return;
  }
  if (kind == kLeaveMsg) {
    PlayerLeft(from);
  } else if (kind == kStartMsg) {
    // Only the session's host starts the game, and never for the host.
    if (Conn().host || from != NetSessionHost()) return;
  } else if (kind == kRaceMsg) {
    // The sender is who the network says, whatever the message claims, and
    // one of the session.
    if (!RaceSenderPresent(from)) return;
    KeepRace(from, m.race != 0 ? 1 : 0);
  }
  SetLastNetMsg(data, size, from);
}

bool NetSendAll(int size, const uint8_t* data) {
  if (!NetObject || NPlayers < 2) return false;
  for (int tries = 0; tries < kSendTries; tries++) {
    switch (NetSendRaw(data, size)) {
      case NetSend::Sent: return true;
      case NetSend::Failed: return false;
      case NetSend::Busy: NetIdle(1); break;
    }
  }
  return false;
}

// ---- The start ----

bool HostStartGame() {
  ResetForGame();
  if (NPlayers <= 1) return false;
  // No one joins from here on; the start names everyone in the session now.
  CloseSessionToJoins();
  EnumPlayersMenu(nullptr);
  if (NPlayers <= 1) return false;
  HostPlayerID = MyPlayerID;
  NetMsg m;
  m.kind = kStartMsg;
  m.race = NetNation;
  std::strncpy(m.mapName, MapName, kMapNameSize - 1);
  m.hostId = MyPlayerID;
  m.count = NPlayers;
  std::copy(PlayerIDs, PlayerIDs + kPlayerIdSlots, m.ids);
  if (!Send(m)) return false;
  StartReceived = 1;
  LobbyShown(false);
  NetStartSync();
  GameTickNo = 0;
  return true;
}

void ClientWaitStart() {
  NetReceive(Conn());
  if (Conn().host || StartReceived || !LastNetMsg) return;
  NetMsg m;
  if (!DecodeNetMsg(LastNetMsg->data.data(), static_cast<int>(LastNetMsg->data.size()), m) || m.kind != kStartMsg)
    return;
  // Players 2..8 with distinct ids, this machine among them, started by the
  // host who sent it.
  bool sound = m.count >= 2 && m.count <= kMaxNetPlayers && m.hostId == LastNetMsg->from;
  bool mine = false;
  for (int i = 0; sound && i < m.count; i++) {
    sound = m.ids[i] != 0 && std::find(m.ids, m.ids + i, m.ids[i]) == m.ids + i;
    mine |= m.ids[i] == MyPlayerID;
  }
  if (!sound || !mine) {
    RefuseStart("Сообщение о начале игры повреждено. Игра по сети прервана.");
    return;
  }
  if (!AcceptableMapName(m.mapName)) {
    char text[96];
    std::snprintf(text, sizeof text, "Карта игры не найдена: %.23s. Игра по сети прервана.", m.mapName);
    RefuseStart(text);
    return;
  }
  HostPlayerID = m.hostId;
  NPlayers = static_cast<int16_t>(m.count);
  std::copy(m.ids, m.ids + kPlayerIdSlots, PlayerIDs);
  std::memcpy(MapName, m.mapName, kMapNameSize);
  KeepRace(m.hostId, m.race != 0 ? 1 : 0);
  StartReceived = 1;
  LobbyShown(false);
  NetStartSync();
  GameTickNo = 0;
}

void NetStartSync() {
  const int own = PlayerSlotOf(MyPlayerID);
  if (own < 0 || own >= kMaxNetPlayers) {
    NetLeave();
    return;
  }
  // The slots are ready before anyone can answer: a frame or a leave that
  // comes during the wait for the races is kept.
  ResetPlayerSlots();
  NetFrame = 0;
  std::fill(PlayerRaces, PlayerRaces + kMaxNetPlayers, -1);
  PlayerRaces[own] = NetNation;
  NetMsg race;
  race.kind = kRaceMsg;
  race.senderId = MyPlayerID;
  race.race = NetNation;
  Send(race);
  for (;;) {
    ApplyKeptRaces();
    PlayerRaces[own] = NetNation;
    if (!RacesMissing()) break;
    if (F3Waiting() || plat::QuitRequested()) {
      NetLeave();
      return;
    }
    const bool got = NetReceive(Conn());
    PumpNotices();
    if (!got) NetIdle(1);
  }
  if (Notify.NetGameStart) Notify.NetGameStart(own);
  CmdLen = 0;
  OutPacket.frame = 0;
  OutPacket.rand = 0;
  OutPacket.len = 0;
  RandIndex = 0;
  SendFrame(OutPacket);
  LobbyShown(false);
}

void NetLeave() {
  if (NPlayers < 2) return;
  NetMsg m;
  m.kind = kLeaveMsg;
  Send(m);
  NPlayers = 1;
  // The session goes with the game: the host passes on every message
  // between the others and, playing alone, would pass on nothing more, so
  // they see it gone and play on as when its window closes; a joining
  // machine's connection would only fill with what it no longer reads.
  LeaveSession();
}

// ---- The exchange ----

void NetExchange() {
  const int own = PlayerSlotOf(MyPlayerID);
  if (NPlayers < 2 || own < 0 || own >= Players()) return;
  PlayerSlot& mine = CurSlots[own];
  mine.frame = NetFrame;
  mine.rand = LastSentRand;
  mine.len = OutPacket.len;
  std::memcpy(mine.cmds, OutPacket.cmds, static_cast<size_t>(OutPacket.len));

  bool disconnect = false;
  const uint32_t start = plat::TickCount();
  NetWaiting = 0;
  while (!disconnect && WaitingForPackets()) {
    const bool got = NetReceive(Conn());
    PumpNotices();
    const uint32_t t = plat::TickCount() - start;
    NetWaiting = static_cast<int>(std::min<uint32_t>(t, 0x7FFFFFFF));
    if (t >= kPauseAfterMs) {
      if (Notify.PauseBanner) Notify.PauseBanner();
      disconnect = F3Waiting();
    }
    disconnect |= plat::QuitRequested();
    if (!got && !disconnect) NetIdle(1);
  }

  if (!disconnect) {
    // The encoders keep a frame's commands within one message; should more
    // be there, only whole commands that fit go, and that is reported.
    int len = std::clamp(CmdLen, 0, kFrameCmdBytes);
    if (CmdLen > kFrameCmdBytes) {
      GAME_ASSERT(CmdLen <= kFrameCmdBytes);
      len = 0;
      for (Command c; DecodeCommand(CmdBuf, CmdLen, len, c) != CmdScan::Truncated;) {
        const int step = c.size ? c.size : 1;
        if (len + step > kFrameCmdBytes) break;
        len += step;
      }
    }
    OutPacket.frame = NetFrame + 1;
    OutPacket.rand = RandIndex;
    OutPacket.len = len;
    std::memcpy(OutPacket.cmds, CmdBuf, static_cast<size_t>(len));
    LastSentRand = RandIndex;
    // A send that fails after all its tries is a disconnect.
    disconnect = !SendFrame(OutPacket);
  }
  if (disconnect) {
    NetLeave();
    NPlayers = 1;  // the game goes on alone
    return;
  }
  CmdLen = 0;
  MergePackets();
  NetFrame++;
}
