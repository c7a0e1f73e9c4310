// A relay for the network play tests: it stands between the joining
// machines and the host on loopback, forwards every connection both ways
// and holds each message a random while (seeded), never letting one
// overtake another on its connection. A message from one joining machine
// to another passes it twice, up to the host and down again: it is held on
// the way up only, so that every message is held once. Once, it can hold
// one machine's messages for a stretch from a given frame on, as a line
// that stops and comes back.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "commands/lockstep.h"

namespace netrelay {

struct Options {
  int listenPort = 0, hostPort = 0;
  unsigned seed = 1;
  int maxDelayMs = 300;
  // The first machine whose frame message of this frame comes through is
  // held so long (from that message on); -1: never.
  int stallFrame = -1, stallMs = 0;
};

class Relay {
 public:
  explicit Relay(const Options& o) : o_(o) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = Loopback(o.listenPort);
    ok_ = listen_ >= 0 && ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(listen_, 16) == 0;
    if (ok_) thread_ = std::thread([this] { Run(); });
  }
  ~Relay() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (auto& l : links_) l->Close();
    if (listen_ >= 0) ::close(listen_);
  }
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  bool Listening() const { return ok_; }
  bool Stalled() const { return stalled_; }
  // The longest any message was held, stall aside.
  int MaxDelayMs() const { return maxDelay_; }

 private:
  using Clock = std::chrono::steady_clock;

  static sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    return a;
  }

  // One direction of a connection: whole messages (each led by its size)
  // wait in order until their time.
  struct Pipe {
    int from = -1, to = -1;
    bool up = false;  // from a joining machine towards the host
    std::vector<uint8_t> in;
    struct Held {
      Clock::time_point due;
      std::vector<uint8_t> bytes;
    };
    std::deque<Held> held;
    std::vector<uint8_t> out;
    Clock::time_point last{};
    std::mt19937 rng;
    bool eof = false, shut = false;
  };
  struct Link {
    Pipe up, down;
    bool dead = false;
    void Close() {
      if (up.from >= 0) ::close(up.from);
      if (down.from >= 0) ::close(down.from);
      up.from = down.from = up.to = down.to = -1;
      dead = true;
    }
  };

  void Accept() {
    for (;;) {
      const int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (c < 0) return;
      const int h = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a = Loopback(o_.hostPort);
      if (h < 0 || ::connect(h, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(c);
        if (h >= 0) ::close(h);
        continue;
      }
      ::fcntl(h, F_SETFL, ::fcntl(h, F_GETFL, 0) | O_NONBLOCK);
      int one = 1;
      ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      ::setsockopt(h, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      auto l = std::make_unique<Link>();
      l->up.from = l->down.to = c;
      l->up.to = l->down.from = h;
      l->up.up = true;
      l->up.rng.seed(o_.seed * 1000003u + static_cast<unsigned>(links_.size()) * 2);
      l->down.rng.seed(o_.seed * 1000003u + static_cast<unsigned>(links_.size()) * 2 + 1);
      links_.push_back(std::move(l));
    }
  }

  // Whole messages out of what came in, each given its time.
  void Split(Pipe& p, Clock::time_point now) {
    size_t at = 0;
    while (p.in.size() - at >= 4) {
      const uint32_t size = p.in[at] | p.in[at + 1] << 8 | p.in[at + 2] << 16 | uint32_t(p.in[at + 3]) << 24;
      if (p.in.size() - at - 4 < size) break;
      std::vector<uint8_t> bytes(p.in.begin() + static_cast<long>(at), p.in.begin() + static_cast<long>(at + 4 + size));
      at += 4 + size;
      // The transport's records: size u32, type u8, player id u32, payload;
      // the host names a joining machine in its welcome (type 3) and the
      // sender of each game message (type 6) it passes on.
      const uint8_t type = size >= 5 ? bytes[4] : 0;
      const uint32_t id = size >= 5 ? bytes[5] | bytes[6] << 8 | bytes[7] << 16 | uint32_t(bytes[8]) << 24 : 0;
      if (!p.up && type == 3) joiners_.push_back(id);
      const bool heldOnTheWayUp =
          !p.up && type == 6 && std::find(joiners_.begin(), joiners_.end(), id) != joiners_.end();
      const int delay = heldOnTheWayUp ? 0 : static_cast<int>(p.rng() % static_cast<unsigned>(o_.maxDelayMs + 1));
      maxDelay_ = std::max(maxDelay_.load(), delay);
      Clock::time_point due = std::max(p.last, now + std::chrono::milliseconds(delay));
      if (p.up && !stalled_ && IsFrame(bytes, o_.stallFrame)) {
        stalled_ = true;
        due = std::max(due, now + std::chrono::milliseconds(o_.stallMs));
      }
      p.last = due;
      p.held.push_back({due, std::move(bytes)});
    }
    p.in.erase(p.in.begin(), p.in.begin() + static_cast<long>(at));
  }

  // A frame message of that frame somewhere in the bytes.
  static bool IsFrame(const std::vector<uint8_t>& bytes, int frame) {
    if (frame < 0) return false;
    uint8_t pattern[8];
    for (int i = 0; i < 4; i++) {
      pattern[i] = static_cast<uint8_t>(kFrameMsg >> (8 * i));
      pattern[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(frame) >> (8 * i));
    }
    return std::search(bytes.begin(), bytes.end(), pattern, pattern + 8) != bytes.end();
  }

  // Reads, releases what is due, writes; false when the link broke.
  bool Step(Pipe& p, Clock::time_point now) {
    uint8_t buf[65536];
    while (!p.eof) {
      const ssize_t n = ::recv(p.from, buf, sizeof buf, 0);
      if (n > 0) {
        p.in.insert(p.in.end(), buf, buf + n);
      } else if (n == 0) {
        p.eof = true;
      } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        break;
      } else {
        return false;
      }
    }
    Split(p, now);
    while (!p.held.empty() && p.held.front().due <= now) {
      p.out.insert(p.out.end(), p.held.front().bytes.begin(), p.held.front().bytes.end());
      p.held.pop_front();
    }
    while (!p.out.empty()) {
      const ssize_t n = ::send(p.to, p.out.data(), p.out.size(), MSG_NOSIGNAL);
      if (n > 0) {
        p.out.erase(p.out.begin(), p.out.begin() + n);
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        break;
      } else {
        return false;
      }
    }
    // A side that closed is passed on once all it sent has gone.
    if (p.eof && !p.shut && p.held.empty() && p.out.empty()) {
      ::shutdown(p.to, SHUT_WR);
      p.shut = true;
    }
    return true;
  }

  void Run() {
    while (!stop_) {
      std::vector<pollfd> fds{{listen_, POLLIN, 0}};
      auto wake = Clock::now() + std::chrono::milliseconds(20);
      for (auto& l : links_) {
        if (l->dead) continue;
        for (Pipe* p : {&l->up, &l->down}) {
          if (!p->eof) fds.push_back({p->from, POLLIN, 0});
          if (!p->out.empty()) fds.push_back({p->to, POLLOUT, 0});
          if (!p->held.empty()) wake = std::min(wake, p->held.front().due);
        }
      }
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count();
      ::poll(fds.data(), fds.size(), static_cast<int>(std::clamp<long long>(ms, 0, 20)));
      Accept();
      const auto now = Clock::now();
      for (auto& l : links_) {
        if (l->dead) continue;
        if (!Step(l->up, now) || !Step(l->down, now) || (l->up.shut && l->down.shut)) l->Close();
      }
    }
  }

  Options o_;
  int listen_ = -1;
  bool ok_ = false;
  std::thread thread_;
  std::atomic<bool> stop_{false}, stalled_{false};
  std::atomic<int> maxDelay_{0};
  std::vector<std::unique_ptr<Link>> links_;
  std::vector<uint32_t> joiners_;  // the player ids of the machines behind the relay
};

}  // namespace netrelay
