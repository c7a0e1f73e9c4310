#include "engine/files.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {
std::vector<std::string>* OpenRecord = nullptr;
}  // namespace

void RecordFileOpens(std::vector<std::string>* names) { OpenRecord = names; }

FileHandle FileOpenRead(const char* name) {
  if (OpenRecord) OpenRecord->emplace_back(name ? name : "");
  plat::SetLastError(0);
  return plat::OpenRead(name ? name : "");
}

FileHandle FileOpenWrite(const char* name) { return plat::OpenWrite(name ? name : ""); }
uint32_t FileSize(FileHandle f) { return plat::FileSize(f); }
uint32_t FileSeek(FileHandle f, uint32_t offset) { return plat::FileSeek(f, offset); }
uint32_t FileRead(FileHandle f, void* buf, uint32_t count) { return plat::FileRead(f, buf, count); }
uint32_t FileWrite(FileHandle f, const void* buf, uint32_t count) { return plat::FileWrite(f, buf, count); }
uint32_t FileError() { return plat::LastError(); }
void FileClose(FileHandle f) { plat::FileClose(f); }

bool ReadWholeFile(const char* name, std::vector<uint8_t>& out, uint32_t limit) {
  FileHandle f = FileOpenRead(name);
  if (f == InvalidFile || FileError() != 0) {
    out.clear();
    return false;
  }
  uint32_t size = FileSize(f);
  if (size == 0xFFFFFFFFu) {
    FileClose(f);
    out.clear();
    return false;
  }
  // The read overwrites the room it takes: only room beyond what the
  // buffer already holds is cleared first.
  out.resize(std::min(size, limit));
  uint32_t got = out.empty() ? 0 : FileRead(f, out.data(), static_cast<uint32_t>(out.size()));
  bool ok = FileError() == 0;
  FileClose(f);
  out.resize(got);  // a file cut while we read keeps only what arrived
  return ok;
}

bool le::PutSparse(std::vector<uint8_t>& b, uint16_t def, const uint16_t* grid, int cells) {
  const size_t head = b.size();
  b.resize(head + 4);
  uint32_t differing = 0;
  // Most of a grid is its default: a run of cells that all hold it is
  // passed over by one comparison with a run of the default.
  constexpr int kRun = 256;
  uint16_t fill[kRun];
  std::fill(std::begin(fill), std::end(fill), def);
  for (int from = 0; from < cells; from += kRun) {
    const int n = std::min(kRun, cells - from);
    if (std::memcmp(grid + from, fill, n * sizeof *grid) == 0) continue;
    for (int i = from; i < from + n; i++)
      if (grid[i] != def) {
        differing++;
        Put16(b, static_cast<uint32_t>(i));
        Put16(b, grid[i]);
      }
  }
  if (differing > 0xFFFF) {
    b.resize(head);
    return false;
  }
  b[head] = static_cast<uint8_t>(differing);
  b[head + 1] = static_cast<uint8_t>(differing >> 8);
  b[head + 2] = static_cast<uint8_t>(def);
  b[head + 3] = static_cast<uint8_t>(def >> 8);
  return true;
}

bool AllZeroBytes(const void* at, size_t bytes) {
  static const uint8_t kZeros[16384] = {};
  const auto* p = static_cast<const uint8_t*>(at);
  for (size_t done = 0; done < bytes; done += sizeof kZeros)
    if (std::memcmp(p + done, kZeros, std::min(sizeof kZeros, bytes - done)) != 0) return false;
  return true;
}
