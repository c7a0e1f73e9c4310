// Thin wrappers over the platform's file handles that every binary loader
// and writer uses; failure shows through FileError.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

using FileHandle = plat::FileHandle;
constexpr FileHandle InvalidFile = plat::kInvalidFile;

// Clears the last error, then opens an existing file for reading.
FileHandle FileOpenRead(const char* name);
// While a list is given, every name FileOpenRead is asked for is added to
// it, opened or not (a reader's result can then be tied to the bytes of the
// files it read); null stops. The list is the caller's.
void RecordFileOpens(std::vector<std::string>* names);
// Creates the file, replacing an existing one.
FileHandle FileOpenWrite(const char* name);
uint32_t FileSize(FileHandle f);
uint32_t FileSeek(FileHandle f, uint32_t offset);
uint32_t FileRead(FileHandle f, void* buf, uint32_t count);
uint32_t FileWrite(FileHandle f, const void* buf, uint32_t count);
uint32_t FileError();
void FileClose(FileHandle f);

// Reads up to limit bytes of a file; false when it cannot be opened or read
// (a file cut while it is read keeps what arrived).
bool ReadWholeFile(const char* name, std::vector<uint8_t>& out, uint32_t limit);

// Whether the bytes are all zero: one comparison with a block of zeros a
// step, in place of a test of each slot of a fixed table that is empty past
// its count (unless a caller wrote there).
bool AllZeroBytes(const void* at, size_t bytes);

// Little-endian appenders for the writers of fixed-layout files.
namespace le {
inline void Put8(std::vector<uint8_t>& b, uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
  Put8(b, v);
  Put8(b, v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v);
  Put16(b, v >> 16);
}
// A sparse grid: u16 count of cells that differ from def, u16 def, then
// (u16 index, u16 value) of each in index order. False, and nothing
// appended, when more than 65535 cells differ.
bool PutSparse(std::vector<uint8_t>& b, uint16_t def, const uint16_t* grid, int cells);
}  // namespace le
