#include "engine/files.h"

#include <algorithm>
#include <cstring>

FileHandle FileOpenRead(const char* name) {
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
  out.clear();
  FileHandle f = FileOpenRead(name);
  if (f == InvalidFile || FileError() != 0) return false;
  uint32_t size = FileSize(f);
  if (size == 0xFFFFFFFFu) {
    FileClose(f);
    return false;
  }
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
  auto cell = [&](int i) {
    if (grid[i] == def) return;
    differing++;
    Put16(b, static_cast<uint32_t>(i));
    Put16(b, grid[i]);
  };
  // Most of a grid is its default: 64 cells that all hold it are passed
  // over by one test.
  constexpr int kRun = 64;
  const uint64_t fill = 0x0001000100010001ull * def;
  int i = 0;
  for (; i + kRun <= cells; i += kRun) {
    uint64_t words[kRun / 4];
    std::memcpy(words, grid + i, sizeof words);
    uint64_t other = 0;
    for (const uint64_t w : words) other |= w ^ fill;
    if (other == 0) continue;
    for (int k = i; k < i + kRun; k++) cell(k);
  }
  for (; i < cells; i++) cell(i);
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
