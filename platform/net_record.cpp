// Whole records out of a connection's byte stream.
#include "platform/net_record.h"

namespace plat::net {

namespace {
uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
}  // namespace

// Erasing from the front moves the unread bytes down to offset 0, which costs time in step with
// what is left.
void RecordReader::Compact() {
  if (pos_ == 0) return;
  buf_.erase(buf_.begin(), buf_.begin() + static_cast<long>(pos_));
  pos_ = 0;
}

void RecordReader::Add(const uint8_t* data, size_t size) {
  if (size) buf_.insert(buf_.end(), data, data + size);
}

RecordReader::Next RecordReader::Take(View& r) {
  const size_t have = Pending();
  if (have < 4) return Next::Partial;
  const uint8_t* p = buf_.data() + pos_;
  const uint32_t size = Get32(p);
  // The size counts type and id but not itself, so 5 is the least. pos_ stays put, so the next
  // Take meets the same bytes.
  if (size < kRecordHeader - 4 || size > kMaxRecord) return Next::Malformed;
  // A 3-byte payload has size 8 and needs 12 bytes pending.
  if (have - 4 < size) return Next::Partial;
  r.type = p[4];
  r.id = Get32(p + 5);
  r.payload = p + kRecordHeader;
  r.size = size - (kRecordHeader - 4);
  pos_ += 4 + size;
  return Next::Record;
}

}  // namespace plat::net
