// "random.lst": the shared random table, 8192 numbers 0..32767, 16-bit
// little-endian, from a fixed seed.
#include "tools/datakit/kit.h"

namespace datakit {
namespace {
void WriteRandom(const std::string& dir) {
  Lcg gen(0x5EED1234u);
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 8192; i++) Put16(bytes, gen.Next());
  WriteBytes(dir, "random.lst", bytes);
}
Register reg("random", WriteRandom);
}  // namespace
}  // namespace datakit
