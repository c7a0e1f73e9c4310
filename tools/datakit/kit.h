// The data kit's frame: every data file has a writer that registers itself
// here; the kit runs them in name order into one directory. Same bytes every
// run: writers draw only from their own fixed seeds, never the clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace datakit {

using Writer = void (*)(const std::string& dir);

struct Register {
  Register(const char* name, Writer writer);
};

std::vector<std::pair<std::string, Writer>>& Writers();

void WriteBytes(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes);
void WriteText(const std::string& dir, const std::string& name, std::string_view text);

// Little-endian appenders for binary formats.
void Put8(std::vector<uint8_t>& b, unsigned v);
void Put16(std::vector<uint8_t>& b, unsigned v);
void Put32(std::vector<uint8_t>& b, uint32_t v);

// A small deterministic generator for data that wants variety.
struct Lcg {
  uint32_t s;
  explicit Lcg(uint32_t seed) : s(seed) {}
  uint32_t Next() {
    s = s * 1103515245u + 12345u;
    return (s >> 16) & 0x7FFF;
  }
};

}  // namespace datakit
