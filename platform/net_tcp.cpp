// The TCP transport. The host listens on the configured address and port;
// players connect there. Everything travels as records of
//   size u32 (bytes after this field), type u8, player id u32, payload
// little-endian. The host stamps every relayed message with the id of the
// connection it came on, so no one can speak for another player.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>

#include "platform/net.h"
#include "platform/net_record.h"

namespace plat::net {
namespace {

enum RecordType : uint8_t {
  kHello = 1,    // player -> host: app id, purpose (0 look, 1 join), name
  kInfo = 2,     // host -> looker: player count, session name
  kWelcome = 3,  // host -> joiner: the joiner's id
  kRefuse = 4,   // host -> joiner: full, or closed to joins
  kPlayers = 5,  // host -> players: the session's player list
  kData = 6,     // a game message; the id is its sender
};
// Bytes waiting for a peer that does not read before it counts as gone.
constexpr size_t kMaxBacklog = 8u << 20;
constexpr int kConnectMs = 2000;
// What one player may have in flight, in messages and in bytes: in an
// inbox waiting for the game to take it, or on its way in another player's
// output, there beyond what the host itself has waiting for that player.
// A player of the game sends one frame message a frame, under 2 KB (a
// frame's commands fit one message), and waits for everyone's before its
// next, so it is never more than a couple of messages ahead of the host;
// the start adds a race. 256 messages and 256 KB (128 of the largest frame
// messages, 16 of the largest messages the layer carries) leave an honest
// player ample room. A player that reads nothing holds up the host's
// messages as much as anyone's, and each of those makes room for one more
// frame message of every other player's: such a player is dropped by its
// backlog, never the others by it. Seven players' worth stays far within
// that backlog, so a flood costs the flooder its place and never the place
// of the player it floods.
constexpr size_t kMaxQueuedPerPeer = 256;
constexpr size_t kMaxQueuedBytesPerPeer = 256u << 10;
constexpr size_t kFrameRecordRoom = kRecordHeader + 2048;
// A joining machine reads no further ahead of its game than this.
constexpr size_t kReadAhead = kMaxQueuedBytesPerPeer;
// Sent bytes are let go of once they are this many and half of the output.
constexpr size_t kCompactAt = 64u << 10;
// A machine of the game sends its first record as soon as it is connected
// and waits kConnectMs for the answer; a connection that has said nothing
// well-formed for twice that is not one of ours.
constexpr int64_t kFirstRecordMs = 2 * kConnectMs;
// Connections not yet joined (look-ups and joins under way) held at once:
// a handful come at a time; more only use up the host's descriptors.
constexpr size_t kMaxUngreeted = 16;

uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; i++) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void PutName(std::vector<uint8_t>& v, const std::string& name) {
  size_t n = std::min(name.size(), kMaxNameLen);
  v.push_back(static_cast<uint8_t>(n));
  v.insert(v.end(), name.begin(), name.begin() + static_cast<long>(n));
}
// Reads a length-prefixed name at p, at most end; false when it runs past.
bool GetName(const uint8_t*& p, const uint8_t* end, std::string& name) {
  if (p >= end) return false;
  size_t n = *p++;
  if (n > kMaxNameLen || static_cast<size_t>(end - p) < n) return false;
  name.assign(reinterpret_cast<const char*>(p), n);
  p += n;
  return true;
}

std::vector<uint8_t> Record(RecordType type, PlayerId id, const uint8_t* payload, size_t size) {
  std::vector<uint8_t> r;
  r.reserve(kRecordHeader + size);
  Put32(r, static_cast<uint32_t>(5 + size));
  r.push_back(type);
  Put32(r, id);
  if (size) r.insert(r.end(), payload, payload + size);
  return r;
}
std::vector<uint8_t> Record(RecordType type, PlayerId id, const std::vector<uint8_t>& payload = {}) {
  return Record(type, id, payload.data(), payload.size());
}

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

addrinfo* Resolve(bool passive) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  if (passive) hints.ai_flags = AI_PASSIVE;
  addrinfo* res = nullptr;
  std::string port = std::to_string(SettingPort());
  if (::getaddrinfo(SettingAddress().c_str(), port.c_str(), &hints, &res) != 0) return nullptr;
  return res;
}

int64_t NowMs() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// What each sender has waiting in one place (an inbox, a player's output):
// its messages and their bytes.
class Shares {
 public:
  struct Share {
    PlayerId id = 0;
    size_t messages = 0, bytes = 0;
  };
  Share Of(PlayerId id) const {
    for (const Share& s : list_)
      if (s.id == id) return s;
    return {id, 0, 0};
  }
  void Add(PlayerId id, size_t bytes) {
    messages_++;
    bytes_ += bytes;
    for (Share& s : list_)
      if (s.id == id) {
        s.messages++;
        s.bytes += bytes;
        return;
      }
    list_.push_back({id, 1, bytes});
  }
  void Take(PlayerId id, size_t bytes) {
    for (size_t i = 0; i < list_.size(); i++) {
      Share& s = list_[i];
      if (s.id != id) continue;
      messages_--;
      bytes_ -= bytes;
      s.bytes -= bytes;
      if (--s.messages == 0) list_.erase(list_.begin() + static_cast<long>(i));
      return;
    }
  }
  // Some sender has all that one may have in flight here, or the senders
  // together all that a session's players may.
  bool Full() const;
  void Clear() {
    list_.clear();
    messages_ = bytes_ = 0;
  }

 private:
  std::vector<Share> list_;
  size_t messages_ = 0, bytes_ = 0;
};

// One more message of that many bytes keeps a sender's share within its
// bound, beside so many of the host's own messages waiting with it.
bool WithinBound(const Shares::Share& s, size_t bytes, size_t hostsOwn) {
  return s.messages < kMaxQueuedPerPeer + hostsOwn &&
         s.bytes + bytes <= kMaxQueuedBytesPerPeer + hostsOwn * kFrameRecordRoom;
}

bool Shares::Full() const {
  for (const Share& s : list_)
    if (!WithinBound(s, 1, 0)) return true;
  return messages_ >= kMaxPlayers * kMaxQueuedPerPeer || bytes_ >= kMaxPlayers * kMaxQueuedBytesPerPeer;
}

// One TCP connection with its unread and unsent bytes.
struct Conn {
  int fd = -1;
  RecordReader in;
  std::vector<uint8_t> out;
  size_t outPos = 0;
  PlayerId id = 0;         // 0 until the player has joined
  bool closing = false;    // close once everything is sent
  bool dead = false;
  int64_t since = 0;       // when the host took it
  // The game messages in out not yet sent: whose each is, where it ends.
  struct Relayed {
    PlayerId from = 0;
    size_t end = 0, size = 0;
  };
  std::deque<Relayed> relayed;
  Shares waiting;

  size_t Backlog() const { return out.size() - outPos; }
  void Queue(const std::vector<uint8_t>& r) {
    if (dead) return;
    if (Backlog() + r.size() > kMaxBacklog) {
      dead = true;
      return;
    }
    out.insert(out.end(), r.begin(), r.end());
  }
  // A game message of that sender's, counted to it until it is sent.
  void Relay(PlayerId from, const std::vector<uint8_t>& r) {
    Queue(r);
    if (dead) return;
    relayed.push_back({from, out.size(), r.size()});
    waiting.Add(from, r.size());
  }
  void Flush() {
    while (!dead && outPos < out.size()) {
      ssize_t n = ::send(fd, out.data() + outPos, out.size() - outPos, MSG_NOSIGNAL);
      if (n > 0) {
        outPos += static_cast<size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        break;
      } else {
        dead = true;
      }
    }
    while (!relayed.empty() && relayed.front().end <= outPos) {
      waiting.Take(relayed.front().from, relayed.front().size);
      relayed.pop_front();
    }
    if (outPos == out.size()) {
      out.clear();
      outPos = 0;
      if (closing) dead = true;
    } else if (outPos >= kCompactAt && outPos * 2 >= out.size()) {
      // A player that never quite catches up keeps only what is unsent.
      out.erase(out.begin(), out.begin() + static_cast<long>(outPos));
      for (Relayed& m : relayed) m.end -= outPos;
      outPos = 0;
    }
  }
  // Reads what is there, until most bytes wait to be taken; a closed or
  // failed connection becomes dead.
  void Read(size_t most = SIZE_MAX) {
    uint8_t buf[65536];
    in.Compact();
    while (!dead && in.Pending() < most) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n > 0) {
        in.Add(buf, static_cast<size_t>(n));
        if (in.Pending() > 4 * kMaxRecord + kMaxBacklog) dead = true;  // a peer that only floods
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        break;
      } else {
        dead = true;
      }
    }
  }
  // The next whole record, if one is there; a malformed size kills the
  // connection.
  bool Next(uint8_t& type, PlayerId& id, std::vector<uint8_t>& payload) {
    RecordReader::View r;
    switch (in.Take(r)) {
      case RecordReader::Next::Partial: return false;
      case RecordReader::Next::Malformed: dead = true; return false;
      case RecordReader::Next::Record: break;
    }
    type = r.type;
    id = r.id;
    payload.assign(r.payload, r.payload + r.size);
    return true;
  }
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    dead = true;
  }
};

// A connection to the configured address, made within ms; -1 on failure.
int ConnectTo(int ms) {
  addrinfo* res = Resolve(false);
  if (!res) return -1;
  int fd = -1;
  for (addrinfo* a = res; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (fd < 0) continue;
    SetNonBlocking(fd);
    int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
    if (r != 0 && errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int err = 0;
      socklen_t len = sizeof err;
      if (::poll(&p, 1, ms) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) r = 0;
    }
    if (r != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(res);
  if (fd >= 0) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  return fd;
}

class Tcp final : public Transport {
 public:
  ~Tcp() override { Close(); }

  std::vector<SessionInfo> FindSessions(const AppId app) override {
    found_.clear();
    if (hosting_ || joined_) return {};
    Conn c;
    c.fd = ConnectTo(kConnectMs);
    if (c.fd < 0) return {};
    std::vector<uint8_t> hello(app, app + 16);
    hello.push_back(0);
    PutName(hello, "");
    c.Queue(Record(kHello, 0, hello));
    uint8_t type = 0;
    PlayerId id = 0;
    std::vector<uint8_t> payload;
    if (Await(c, type, id, payload) && type == kInfo && !payload.empty()) {
      SessionInfo s;
      s.players = payload[0];
      const uint8_t* p = payload.data() + 1;
      if (GetName(p, payload.data() + payload.size(), s.name)) found_.push_back(s);
    }
    c.Close();
    return found_;
  }

  bool Host(const AppId app, const std::string& sessionName, const std::string& playerName,
            PlayerId& me) override {
    if (hosting_ || joined_) return false;
    addrinfo* res = Resolve(true);
    if (!res) return false;
    for (addrinfo* a = res; a && listen_ < 0; a = a->ai_next) {
      listen_ = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
      if (listen_ < 0) continue;
      int one = 1;
      ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
      if (::bind(listen_, a->ai_addr, a->ai_addrlen) != 0 || ::listen(listen_, 16) != 0) {
        ::close(listen_);
        listen_ = -1;
      }
    }
    ::freeaddrinfo(res);
    if (listen_ < 0) return false;
    SetNonBlocking(listen_);
    std::memcpy(app_, app, 16);
    hosting_ = true;
    open_ = true;
    sessionName_ = sessionName.substr(0, kMaxNameLen);
    me_ = 1;
    nextId_ = 2;
    players_ = {{me_, playerName.substr(0, kMaxNameLen)}};
    me = me_;
    return true;
  }

  bool Join(const AppId app, int index, const std::string& playerName, PlayerId& me) override {
    if (hosting_ || joined_ || index < 0 || index >= static_cast<int>(found_.size())) return false;
    Conn c;
    c.fd = ConnectTo(kConnectMs);
    if (c.fd < 0) return false;
    std::vector<uint8_t> hello(app, app + 16);
    hello.push_back(1);
    PutName(hello, playerName);
    c.Queue(Record(kHello, 0, hello));
    uint8_t type = 0;
    PlayerId id = 0;
    std::vector<uint8_t> payload;
    if (!Await(c, type, id, payload) || type != kWelcome || id == 0) {
      c.Close();
      return false;
    }
    host_ = std::move(c);
    joined_ = true;
    me_ = id;
    hostId_ = 0;
    players_ = {{me_, playerName.substr(0, kMaxNameLen)}};
    me = me_;
    // The host's player list follows the welcome; wait for it, so the
    // session is complete when the join returns.
    for (int64_t end = NowMs() + kConnectMs; hostId_ == 0 && !host_.dead && NowMs() < end;) Wait(10);
    return hostId_ != 0;
  }

  std::vector<Player> Players() override {
    Pump();
    return players_;
  }
  PlayerId HostId() override { return hosting_ ? me_ : hostId_; }

  void CloseToJoins() override {
    open_ = false;
    if (listen_ >= 0) ::close(listen_);
    listen_ = -1;
  }

  SendResult SendToAll(const uint8_t* data, size_t size) override {
    if (size > kMaxMessage) return SendResult::Failed;
    if (hosting_) {
      // What came before it is passed on first; a player whose leaving is
      // read now leaves after it, so everyone gets it under the players the
      // host knew when it sent it (a start names only players still there).
      PumpHost(false);
      std::vector<uint8_t> r = Record(kData, me_, data, size);
      for (Conn& c : conns_)
        if (c.id) c.Relay(me_, r);
      Pump();
      return SendResult::Sent;
    }
    Pump();
    if (!joined_ || host_.dead) return SendResult::Failed;
    if (host_.Backlog() > kMaxBacklog / 2) return SendResult::Busy;
    host_.Queue(Record(kData, me_, data, size));
    host_.Flush();
    return host_.dead ? SendResult::Failed : SendResult::Sent;
  }

  bool Receive(Incoming& in) override {
    Pump();
    if (inbox_.empty()) return false;
    in = std::move(inbox_.front());
    inbox_.pop_front();
    if (in.kind == Incoming::Message) inboxShares_.Take(in.from, in.data.size());
    return true;
  }

  void Wait(int ms) override {
    std::vector<pollfd> fds;
    if (listen_ >= 0) fds.push_back({listen_, POLLIN, 0});
    for (Conn& c : conns_)
      if (!c.dead) fds.push_back({c.fd, static_cast<short>(POLLIN | (c.Backlog() ? POLLOUT : 0)), 0});
    if (joined_ && !host_.dead) fds.push_back({host_.fd, static_cast<short>(POLLIN | (host_.Backlog() ? POLLOUT : 0)), 0});
    if (inbox_.empty()) ::poll(fds.data(), fds.size(), ms);
    Pump();
  }

  void Close() override {
    // What is still queued (a leave message) gets a moment to go out.
    for (int64_t end = NowMs() + 200; NowMs() < end;) {
      bool pending = joined_ && !host_.dead && host_.Backlog();
      for (Conn& c : conns_) pending |= !c.dead && c.Backlog() > 0;
      if (!pending) break;
      Wait(10);
    }
    for (Conn& c : conns_) c.Close();
    conns_.clear();
    host_.Close();
    if (listen_ >= 0) ::close(listen_);
    listen_ = -1;
    hosting_ = joined_ = open_ = listChanged_ = false;
    players_.clear();
    inbox_.clear();
    inboxShares_.Clear();
    me_ = hostId_ = 0;
  }

 private:
  // Sends what c has queued and waits for its first record, up to the
  // connect time-out (used by the look-up and the join handshake).
  bool Await(Conn& c, uint8_t& type, PlayerId& id, std::vector<uint8_t>& payload) {
    for (int64_t end = NowMs() + kConnectMs; !c.dead && NowMs() < end;) {
      c.Flush();
      pollfd p{c.fd, static_cast<short>(POLLIN | (c.Backlog() ? POLLOUT : 0)), 0};
      ::poll(&p, 1, 20);
      c.Read();
      if (c.Next(type, id, payload)) return true;
    }
    return false;
  }

  void Broadcast(const std::vector<uint8_t>& r, PlayerId except = 0) {
    for (Conn& c : conns_)
      if (c.id && c.id != except) c.Queue(r);
  }

  std::vector<uint8_t> PlayerList() const {
    std::vector<uint8_t> p;
    p.push_back(static_cast<uint8_t>(players_.size()));
    for (const Player& pl : players_) {
      Put32(p, pl.id);
      PutName(p, pl.name);
    }
    return p;
  }

  void Pump() {
    if (hosting_) PumpHost();
    if (joined_) PumpClient();
  }

  // settle false: who left and who joined is told at the next pump.
  void PumpHost(bool settle = true) {
    const int64_t now = NowMs();
    while (listen_ >= 0) {
      int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) break;
      SetNonBlocking(fd);
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      Conn c;
      c.fd = fd;
      c.since = now;
      conns_.push_back(std::move(c));
    }
    for (size_t i = 0; i < conns_.size(); i++) {
      Conn& c = conns_[i];
      c.Read();
      uint8_t type;
      PlayerId id;
      std::vector<uint8_t> payload;
      while (!c.closing && c.Next(type, id, payload)) {
        if (c.id == 0) {
          listChanged_ |= Greet(c, type, payload);
        } else if (type == kData && payload.size() <= kMaxMessage && InBound(c, payload.size())) {
          // The sender is the connection's player, whatever the record says.
          inbox_.push_back(Incoming{Incoming::Message, c.id, 0, payload});
          inboxShares_.Add(c.id, payload.size());
          std::vector<uint8_t> r = Record(kData, c.id, payload);
          for (Conn& other : conns_)
            if (other.id && other.id != c.id) other.Relay(c.id, r);
        } else {
          // A player speaks only game messages, and never so many that
          // they pile up: not here, not on their way to anyone. Everyone
          // has had the same of them.
          c.dead = true;
        }
        if (c.dead) break;
      }
      // Read first: a host that was busy a while still greets what came.
      if (!c.id && now - c.since > kFirstRecordMs) c.dead = true;
    }
    // Too many still silent after their read: the oldest go, so one that
    // has just come and spoken at once is kept.
    for (;;) {
      Conn* oldest = nullptr;
      size_t silent = 0;
      for (Conn& c : conns_)
        if (!c.id && !c.dead) {
          silent++;
          if (!oldest || c.since < oldest->since) oldest = &c;
        }
      if (silent <= kMaxUngreeted) break;
      oldest->dead = true;
    }
    for (Conn& c : conns_) c.Flush();
    if (!settle) return;
    // Gone players leave, after everything they sent before.
    for (size_t i = 0; i < conns_.size();) {
      if (!conns_[i].dead) {
        i++;
        continue;
      }
      PlayerId gone = conns_[i].id;
      conns_[i].Close();
      conns_.erase(conns_.begin() + static_cast<long>(i));
      if (gone) {
        players_.erase(std::remove_if(players_.begin(), players_.end(), [&](const Player& p) { return p.id == gone; }),
                       players_.end());
        inbox_.push_back(Incoming{Incoming::PlayerLeft, gone, 0, {}});
        listChanged_ = true;
      }
    }
    if (listChanged_) {
      listChanged_ = false;
      Broadcast(Record(kPlayers, me_, PlayerList()));
      for (Conn& c : conns_) c.Flush();
    }
  }

  // A message of that size from c keeps what c has in flight within its
  // bound: in the host's inbox and in every other player's output.
  bool InBound(const Conn& c, size_t size) const {
    if (!WithinBound(inboxShares_.Of(c.id), size, 0)) return false;
    for (const Conn& other : conns_)
      if (other.id && other.id != c.id && !other.dead &&
          !WithinBound(other.waiting.Of(c.id), kRecordHeader + size, other.waiting.Of(me_).messages))
        return false;
    return true;
  }

  // The first record of a new connection: a look-up or a join. True when a
  // player joined.
  bool Greet(Conn& c, uint8_t type, const std::vector<uint8_t>& payload) {
    std::string name;
    const uint8_t* p = payload.data() + 17;
    if (type != kHello || payload.size() < 18 || std::memcmp(payload.data(), app_, 16) != 0 ||
        !GetName(p, payload.data() + payload.size(), name)) {
      c.dead = true;
      return false;
    }
    if (payload[16] == 0) {
      std::vector<uint8_t> info;
      info.push_back(static_cast<uint8_t>(players_.size()));
      PutName(info, sessionName_);
      if (open_) c.Queue(Record(kInfo, me_, info));
      c.closing = true;
      c.Flush();
      return false;
    }
    if (!open_ || players_.size() >= static_cast<size_t>(kMaxPlayers)) {
      c.Queue(Record(kRefuse, me_));
      c.closing = true;
      c.Flush();
      return false;
    }
    c.id = nextId_++;
    players_.push_back({c.id, name});
    c.Queue(Record(kWelcome, c.id));
    return true;
  }

  void PumpClient() {
    if (host_.dead) return;
    host_.Flush();
    // While one sender has all it may have in flight waiting here for the
    // game, nothing more is read: what comes then waits with the host,
    // which cuts off a sender that goes on.
    if (!inboxShares_.Full()) host_.Read(kReadAhead);
    uint8_t type;
    PlayerId id;
    std::vector<uint8_t> payload;
    while (!host_.dead && !inboxShares_.Full() && host_.Next(type, id, payload)) {
      if (type == kData && payload.size() <= kMaxMessage) {
        inbox_.push_back(Incoming{Incoming::Message, id, 0, payload});
        inboxShares_.Add(id, payload.size());
      } else if (type == kPlayers) {
        TakePlayerList(id, payload);
      }
    }
    if (host_.dead) {
      // Without the host no one else can be reached: all of them left.
      for (const Player& p : players_)
        if (p.id != me_) inbox_.push_back(Incoming{Incoming::PlayerLeft, p.id, 0, {}});
      players_.erase(std::remove_if(players_.begin(), players_.end(), [&](const Player& p) { return p.id != me_; }),
                     players_.end());
      host_.Close();
    }
  }

  void TakePlayerList(PlayerId host, const std::vector<uint8_t>& payload) {
    if (payload.empty() || payload[0] > kMaxPlayers) return;
    std::vector<Player> list;
    const uint8_t* p = payload.data() + 1;
    const uint8_t* end = payload.data() + payload.size();
    for (int i = 0; i < payload[0]; i++) {
      Player pl;
      if (end - p < 4) return;
      pl.id = Get32(p);
      p += 4;
      if (!GetName(p, end, pl.name) || pl.id == 0) return;
      list.push_back(pl);
    }
    for (const Player& old : players_)
      if (old.id != me_ && std::none_of(list.begin(), list.end(), [&](const Player& n) { return n.id == old.id; }))
        inbox_.push_back(Incoming{Incoming::PlayerLeft, old.id, 0, {}});
    players_ = list;
    hostId_ = host;
  }

  uint8_t app_[16] = {};
  bool hosting_ = false, joined_ = false, open_ = false;
  bool listChanged_ = false;  // the player list is to be sent again
  int listen_ = -1;
  std::vector<Conn> conns_;
  Conn host_;
  std::vector<SessionInfo> found_;
  std::string sessionName_;
  PlayerId me_ = 0, hostId_ = 0, nextId_ = 2;
  std::vector<Player> players_;
  std::deque<Incoming> inbox_;
  Shares inboxShares_;  // the inbox's messages by sender
};

}  // namespace

std::unique_ptr<Transport> MakeTcpTransport() { return std::make_unique<Tcp>(); }

}  // namespace plat::net
