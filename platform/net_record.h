// The TCP transport's records as they come off a connection:
//   size u32 (bytes after this field), type u8, player id u32, payload
// little-endian. The reader keeps what has arrived and hands out whole
// records one by one; what is taken is dropped once per read, not once per
// record, so a burst of small records costs time in step with its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/net.h"

namespace plat::net {

constexpr size_t kRecordHeader = 9;  // size, type, id
// A record's size field: type and id and at most the largest message.
constexpr size_t kMaxRecord = 5 + kMaxMessage;

class RecordReader {
 public:
  enum class Next : uint8_t { Record, Partial, Malformed };
  struct View {
    uint8_t type = 0;
    uint32_t id = 0;
    const uint8_t* payload = nullptr;  // valid until the next Add or Compact
    size_t size = 0;
  };

  // Drops the records already taken; call it before adding what was read.
  void Compact();
  void Add(const uint8_t* data, size_t size);
  // The next whole record. A size field out of range is Malformed: the
  // stream cannot be followed past it, and it stays so.
  Next Take(View& r);
  // Bytes that arrived and were not taken yet.
  size_t Pending() const { return buf_.size() - pos_; }

 private:
  std::vector<uint8_t> buf_;
  size_t pos_ = 0;
};

}  // namespace plat::net
