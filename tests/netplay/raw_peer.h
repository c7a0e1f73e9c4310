// A peer of the network tests that speaks the TCP transport's records by
// hand, written from their layout (size u32 of the bytes after it, type u8,
// player id u32, payload; little-endian), so it can misbehave on purpose:
// say nothing, flood, leave at the worst moment.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace rawpeer {

enum RecordType : uint8_t { kHello = 1, kInfo = 2, kWelcome = 3, kRefuse = 4, kPlayers = 5, kData = 6 };

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

inline Bytes Record(uint8_t type, uint32_t id, const Bytes& payload = {}) {
  Bytes r;
  Put32(r, static_cast<uint32_t>(5 + payload.size()));
  r.push_back(type);
  Put32(r, id);
  r.insert(r.end(), payload.begin(), payload.end());
  return r;
}

struct Rec {
  uint8_t type = 0;
  uint32_t id = 0;
  Bytes payload;
  // A game message's kind, its first 32 bits.
  uint32_t Kind() const { return type == kData && payload.size() >= 4 ? Get32(payload.data()) : 0; }
  // The ids of a player list.
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    size_t at = 1;
    for (int i = 0; type == kPlayers && !payload.empty() && i < payload[0] && at + 5 <= payload.size(); i++) {
      ids.push_back(Get32(payload.data() + at));
      at += 5 + payload[at + 4];
    }
    return ids;
  }
};

class Peer {
 public:
  Peer() = default;
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  ~Peer() { Close(); }

  // receiveBuffer: the bytes its side of the line holds unread (0: the
  // system's own), small for a slow line.
  bool Connect(int port, int receiveBuffer = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ >= 0 && receiveBuffer > 0)
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      Close();
      return false;
    }
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
  }
  bool Send(const Bytes& bytes) {
    for (size_t at = 0; at < bytes.size();) {
      const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += static_cast<size_t>(n);
    }
    return true;
  }
  // The first record of a look-up (join false) or a join.
  bool Hello(const uint8_t (&app)[16], bool join, const std::string& name) {
    Bytes p(app, app + 16);
    p.push_back(join ? 1 : 0);
    p.push_back(static_cast<uint8_t>(name.size()));
    p.insert(p.end(), name.begin(), name.end());
    return Send(Record(kHello, 0, p));
  }
  // A game message; the id field is the host's to fill in.
  bool Say(const Bytes& msg) { return Send(Record(kData, 0, msg)); }

  // The next record, waiting up to ms; false when none came or the
  // connection closed.
  bool Read(Rec& r, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      if (in_.size() >= 4 && in_.size() - 4 >= Get32(in_.data())) {
        const uint32_t size = Get32(in_.data());
        r.type = in_[4];
        r.id = Get32(in_.data() + 5);
        r.payload.assign(in_.begin() + 9, in_.begin() + 4 + size);
        in_.erase(in_.begin(), in_.begin() + 4 + size);
        return true;
      }
      // Once more at the end: what is there already is read.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (!Fill(static_cast<int>(std::max<long long>(left.count(), 0)))) return false;
    }
  }
  // Records until one of the type (and game message kind) comes.
  bool ReadUntil(Rec& r, uint8_t type, uint32_t kind, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (!Read(r, static_cast<int>(left.count()) + 1)) return false;
      if (r.type == type && (!kind || r.Kind() == kind)) return true;
    }
    return false;
  }
  // True when the other side closes within ms (what it sends is dropped).
  bool ClosedWithin(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      in_.clear();
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (!Fill(static_cast<int>(left.count()) + 1)) return closed_;
    }
    return false;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  // Reads what comes within ms; false on a time-out or once closed.
  bool Fill(int ms) {
    if (fd_ < 0 || closed_) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return false;
    uint8_t buf[65536];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    in_.insert(in_.end(), buf, buf + n);
    return true;
  }

  int fd_ = -1;
  bool closed_ = false;
  Bytes in_;
};

}  // namespace rawpeer
