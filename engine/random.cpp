#include "engine/random.h"

#include <cstring>

#include "engine/digest.h"
#include "engine/files.h"
#include "engine/kept_reads.h"
#include "platform/platform.h"

int16_t RandTable[kRandTableSize];
uint16_t RandIndex;

bool LoadRandomTable() {
  constexpr uint32_t kBytes = kRandTableSize * 2;
  uint8_t buf[kBytes];
  uint32_t got = 0;
  FileHandle f = FileOpenRead("random.lst");
  if (FileError() == 0) {
    got = FileRead(f, buf, kBytes);
    FileClose(f);
  }
  RandIndex = 0;
  if (got != kBytes) {
    // A partly read table would differ from a peer's that read it whole.
    plat::MessageBox("Can't load random.lst.", "Loading failed...", plat::MB_OK | plat::MB_ICONWARNING);
    return false;
  }
  // Every game start reads the file again, nearly always the same bytes:
  // those give the table the last decoding gave, kept with them.
  struct Decoded {
    uint8_t bytes[kBytes];
    int16_t table[kRandTableSize];
  };
  static KeptReads<Decoded, 1> last;
  if (Decoded* d = last.Find([&buf](const Decoded& k) { return std::memcmp(buf, k.bytes, kBytes) == 0; })) {
    last.Take(*d);
    std::memcpy(RandTable, d->table, sizeof RandTable);
    return true;
  }
  // Every user takes the numbers as 0..32767; the file's top bit is dropped
  // here so that no machine sees a negative draw.
  for (int i = 0; i < kRandTableSize; i++)
    RandTable[i] = static_cast<int16_t>((buf[2 * i] | (buf[2 * i + 1] << 8)) & 0x7FFF);
  Decoded& d = last.Room();
  std::memcpy(d.bytes, buf, kBytes);
  std::memcpy(d.table, RandTable, sizeof RandTable);
  last.Keep(d);
  return true;
}

void DigestRandomState(DigestWriter& w) {
  w.U16(RandIndex);
  w.Array(RandTable, kRandTableSize);
}
