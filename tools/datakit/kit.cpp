/*
 * Collects writers from global constructors before main starts, then runs them one after another
 * on the output directory. The writers build their bytes with the Put helpers and hand them to
 * WriteBytes, which ends the whole run at the first failure.
 */
#include "tools/datakit/kit.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace datakit {

// Built on the first call, so a Register in another file can add to it whatever order the files'
// globals are constructed in.
std::vector<std::pair<std::string, Writer>>& Writers() {
  static std::vector<std::pair<std::string, Writer>> w;
  return w;
}

Register::Register(const char* name, Writer writer) { Writers().emplace_back(name, writer); }

void WriteBytes(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  // Empty data skips the write and leaves a zero-length file.
  if (!f || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())) {
    std::fprintf(stderr, "datakit: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  std::fclose(f);
}

void WriteText(const std::string& dir, const std::string& name, std::string_view text) {
  WriteBytes(dir, name, std::vector<uint8_t>(text.begin(), text.end()));
}

void Put8(std::vector<uint8_t>& b, unsigned v) { b.push_back(static_cast<uint8_t>(v)); }
// Bits above the low 16 are dropped; 60000 (0xEA60) goes out as 60 EA.
void Put16(std::vector<uint8_t>& b, unsigned v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace datakit

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: datakit OUTPUT_DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  ::mkdir(dir.c_str(), 0755);
  auto writers = datakit::Writers();
  // Registration order across files is unspecified, so sorting by name fixes the run order.
  std::sort(writers.begin(), writers.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [name, w] : writers) w(dir);
  return 0;
}
