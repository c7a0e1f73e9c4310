// The bytes of save files as the tests compare them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace savebytes {

// A load starts no building project, what it was building not being stored:
// the bytes of a save as a load gives them back, flags A's project bit
// clear in every nation's "CITYINFO" record (its 16-byte key, the 34 bytes
// of the area, then the flags).
inline std::vector<uint8_t> AsLoaded(std::vector<uint8_t> b) {
  const char key[16] = "CITYINFO";
  for (size_t i = 0; i + 16 + 34 < b.size(); i++)
    if (std::memcmp(&b[i], key, sizeof key) == 0) b[i + 16 + 34] &= ~1;
  return b;
}

}  // namespace savebytes
