#include "engine/files.h"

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
