// The TCP transport's record reader, as a connection feeds it: the input's
// first byte picks how the rest arrives (in pieces of 1 to 256 bytes, the
// sizes taken in turn from the input itself). However the bytes are cut,
// the reader must hand out the same records, end in the same state, and
// never give a record that runs past what arrived.
#include <algorithm>
#include <vector>

#include "platform/net_record.h"
#include "tests/fuzz/frame.h"

namespace {

using plat::net::RecordReader;

struct Seen {
  uint8_t type;
  uint32_t id;
  std::vector<uint8_t> payload;
  bool operator==(const Seen&) const = default;
};

// Takes what is whole; false once the stream is malformed.
bool TakeAll(RecordReader& r, std::vector<Seen>& out) {
  for (;;) {
    RecordReader::View v;
    switch (r.Take(v)) {
      case RecordReader::Next::Partial: return true;
      case RecordReader::Next::Malformed: return false;
      case RecordReader::Next::Record: break;
    }
    if (v.size > plat::net::kMaxMessage) fuzz::Die("a record larger than any message");
    out.push_back({v.type, v.id, std::vector<uint8_t>(v.payload, v.payload + v.size)});
  }
}

std::vector<uint8_t> Record(uint8_t type, uint32_t id, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> r;
  const uint32_t size = static_cast<uint32_t>(5 + payload.size());
  for (int i = 0; i < 4; i++) r.push_back(static_cast<uint8_t>(size >> (8 * i)));
  r.push_back(type);
  for (int i = 0; i < 4; i++) r.push_back(static_cast<uint8_t>(id >> (8 * i)));
  r.insert(r.end(), payload.begin(), payload.end());
  return r;
}

}  // namespace

void FuzzSetUp() {
  // A hello, a welcome and a burst of small game messages, cut every 7 bytes.
  std::vector<uint8_t> seed = {7};
  std::vector<uint8_t> hello(16, 0x5A);
  hello.push_back(1);
  hello.push_back(2);
  hello.push_back('m');
  hello.push_back('e');
  for (const auto& r : {Record(1, 0, hello), Record(3, 2, {})}) seed.insert(seed.end(), r.begin(), r.end());
  for (int i = 0; i < 40; i++) {
    const auto r = Record(6, 2, {0xBC, 0x21, 0x35, 0xEA});
    seed.insert(seed.end(), r.begin(), r.end());
  }
  fuzz::Seed("records", seed);
  // A size field past the largest record after one good record.
  std::vector<uint8_t> bad = {0};
  const auto ok = Record(6, 3, {1, 2, 3, 4});
  bad.insert(bad.end(), ok.begin(), ok.end());
  bad.insert(bad.end(), {0xFF, 0xFF, 0, 0, 6, 3, 0, 0, 0});
  fuzz::Seed("oversized", bad);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t cut = data[0];
  const uint8_t* bytes = data + 1;
  const size_t n = size - 1;

  RecordReader whole;
  whole.Add(bytes, n);
  std::vector<Seen> once;
  const bool wholeOk = TakeAll(whole, once);

  RecordReader pieces;
  std::vector<Seen> cutUp;
  bool piecesOk = true;
  for (size_t at = 0, k = 0; at < n && piecesOk; k++) {
    // cut 0: the next piece's size is the byte there, else a fixed size.
    const size_t step = cut ? cut : static_cast<size_t>(bytes[k % n]) + 1;
    const size_t len = std::min(step, n - at);
    pieces.Compact();
    pieces.Add(bytes + at, len);
    at += len;
    piecesOk = TakeAll(pieces, cutUp);
  }
  if (piecesOk != wholeOk || cutUp != once) fuzz::Die("the records depend on how the bytes arrived");
  if (wholeOk && pieces.Pending() != whole.Pending()) fuzz::Die("different bytes left over");
  // What is left is less than one whole record.
  if (wholeOk && whole.Pending() >= 4) {
    RecordReader::View v;
    if (whole.Take(v) != RecordReader::Next::Partial) fuzz::Die("a whole record left behind");
  }
  fuzz::EndInput();
  return 0;
}
