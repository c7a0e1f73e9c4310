// "lock.dat": 256 bytes, the lock bits of each tile number.
#include "tools/datakit/kit.h"
#include "tools/datakit/tiles.h"

namespace datakit {
namespace {
void WriteLocks(const std::string& dir) {
  std::vector<uint8_t> bytes;
  for (int t = 0; t < 256; t++) Put8(bytes, tiles::LockFlags(t));
  WriteBytes(dir, "lock.dat", bytes);
}
Register reg("locks", WriteLocks);
}  // namespace
}  // namespace datakit
