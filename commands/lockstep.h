// The lockstep of network play: the start handshake, after which every
// machine starts the same map with the same nations, and the per-frame
// exchange, which sends this machine's commands of frame N tagged N + 1,
// waits for every player's message of the current frame and puts their
// merge, in slot order, into CmdBuf. A command thus acts one frame after it
// was given, on every machine alike.
#pragma once

#include <cstdint>

#include "commands/cmdbuf.h"
#include "commands/session.h"

// ---- The wire messages ----
// All go to every player; integers are 32-bit little-endian and the first
// one tells the kind. One table gives each kind's fields in order; the
// writer, the reader and the golden test go by it.
constexpr uint32_t kFrameMsg = 0xF376425E;
constexpr uint32_t kStartMsg = 0x037242F3;
constexpr uint32_t kRaceMsg = 0x12345678;
constexpr uint32_t kLeaveMsg = 0xEA3521BC;
constexpr int kMapNameSize = 24;
constexpr int kFrameHeader = 12;
constexpr int kMaxFrameMsg = kFrameHeader + kFrameCmdBytes;  // 2047

enum class MsgField : uint8_t {
  End,
  Kind,       // 4: the message kind
  Race,       // 4: the sender's people, 0 orcs, 1 people
  MapName,    // 24: the map file, zero-terminated and zero-filled
  HostId,     // 4: the host's player id
  Count,      // 4: the number of players
  Ids,        // 32 x 4: the player ids in slot order
  SenderId,   // 4: the sender's player id
  Frame,      // 4: the frame the commands belong to
  RandIndex,  // 4: the sender's random index
  Commands,   // the rest, 0..kFrameCmdBytes command bytes
};
struct MsgLayout {
  const char* name;
  uint32_t kind;
  MsgField field[8];
};
constexpr int kMsgKinds = 4;
extern const MsgLayout MsgLayouts[kMsgKinds];
// The bytes of the fixed fields (all but Commands).
int MsgFixedSize(const MsgLayout& layout);

// One message, decoded or to be encoded; the fields its kind lacks are 0.
struct NetMsg {
  uint32_t kind = 0;
  int32_t race = 0, hostId = 0, count = 0, senderId = 0, frame = 0, randIndex = 0;
  char mapName[kMapNameSize] = {};
  int32_t ids[kPlayerIdSlots] = {};
  const uint8_t* cmds = nullptr;  // Commands: inside the buffer read
  int ncmds = 0;
};
// Writes m as its kind lays it out; returns the size, 0 for an unknown kind
// or too little room.
int EncodeNetMsg(const NetMsg& m, uint8_t* out, int room);
// Reads a message; false for an unknown kind or a size wrong for its kind.
bool DecodeNetMsg(const uint8_t* data, int size, NetMsg& m);

// ---- State ----
constexpr int kSlotCmdBytes = 2048;
// After this long without every frame the pause banner shows and F3 leaves
// (commands/lockstep_draw.h).
constexpr uint32_t kPauseAfterMs = 3264;
constexpr int kSendTries = 300;

// What one player sent for one frame.
struct PlayerSlot {
  int len = 0;
  uint8_t active = 1;  // still in the game
  int frame = -1;      // -1: nothing there
  int rand = 0;
  uint8_t cmds[kSlotCmdBytes] = {};
};
// Index = player slot = the nation the player commands: the messages of the
// current frame and those of the next that came early.
extern PlayerSlot CurSlots[kMaxNetPlayers], NextSlots[kMaxNetPlayers];
extern int NetFrame;
// The frame message sent last.
struct OutFrame {
  int frame = 0, rand = 0, len = 0;
  uint8_t cmds[kFrameCmdBytes] = {};
};
extern OutFrame OutPacket;
extern int LastSentRand;
// Random-index mismatches found by the merge (the map view shows and resets
// it), the last one's difference, and how long the last exchange waited.
extern int SyncErrors, SyncDelta, NetWaiting;
// The people of each slot, -1 while unknown.
extern int PlayerRaces[kMaxNetPlayers];
// The start message was sent (host) or taken (client).
extern uint8_t StartReceived;
// This machine's people (0 orcs, 1 people) and the host's map file.
extern uint8_t NetNation;
extern char MapName[kMapNameSize];
// The name under which the host's periodic autosave is saved in network
// play; 20 characters are edited.
constexpr int kAutosaveNameSize = 32;
extern char AutosaveName[kAutosaveNameSize];

// ---- Operations ----
void NetExchange();
void ResetPlayerSlots();
void MergePackets();
bool WaitingForPackets();
// Files one received message.
void NetDispatch(const uint8_t* data, int size, int from, int to);
// A player left (its leave message, or its connection closed).
void PlayerLeft(int id);
bool NetSendAll(int size, const uint8_t* data);
bool HostStartGame();
void ClientWaitStart();
void NetStartSync();
// Tells the others this machine leaves; it plays on alone.
void NetLeave();
// Races that came before the start are kept until the session starts over.
void ForgetKeptRaces();
// A map name from the host: a bare ".kv" name, terminated within its field,
// of a file that exists here.
bool AcceptableMapName(const char (&field)[kMapNameSize]);
