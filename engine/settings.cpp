#include "engine/settings.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/files.h"
#include "platform/platform.h"

// The defaults hold until start-up sets them again and reads "mode.dat".
int ModeWidth = 1024, ModeHeight = 768;
int WarVolume = 0, WorkVolume = 0, OrderVolume = 0, ExtraVolume = 0;
int GameDelay = 50;

namespace {

constexpr const char* kSettingsFile = "mode.dat";
// A settings file is a line of text; reading stops well past any real one.
constexpr uint32_t kMaxSettingsBytes = 1u << 20;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Scans up to n decimal integers as a formatted scan would: white space is
// skipped, an optional sign and at least one digit make a number, and the
// scan stops at the first text that is not one. A number beyond the range
// of int is read but marked out of range. Returns how many were read.
int ScanIntegers(const std::string& text, long long* values, bool* inRange, int n) {
  size_t i = 0;
  int count = 0;
  while (count < n) {
    while (i < text.size() && IsSpace(text[i])) i++;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') break;
    long long v = 0;
    bool fits = true;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++) {
      if (v > 1000000000000LL) fits = false;
      else v = v * 10 + (text[i] - '0');
    }
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) fits = false;
    values[count] = v;
    inRange[count] = fits;
    count++;
  }
  return count;
}

bool Within(long long v, bool fits, int lo, int hi) { return fits && v >= lo && v <= hi; }

}  // namespace

void SetDefaultSettings() {
  ModeWidth = 1024;
  ModeHeight = 768;
  WarVolume = 0;
  WorkVolume = 0;
  OrderVolume = 0;
  ExtraVolume = 0;
  GameDelay = 50;
}

void LoadSettingsFile() {
  FileHandle f = FileOpenRead(kSettingsFile);
  if (FileError() != 0 || f == InvalidFile) {
    if (f != InvalidFile) FileClose(f);
    return;
  }
  uint32_t size = FileSize(f);
  if (size > kMaxSettingsBytes) size = kMaxSettingsBytes;
  std::string text(size, '\0');
  uint32_t got = size ? FileRead(f, text.data(), size) : 0;
  FileClose(f);
  text.resize(got);

  long long v[7];
  bool fits[7];
  int n = ScanIntegers(text, v, fits, 7);
  // The display mode is taken only as a pair that names one of the modes.
  if (n >= 2 && fits[0] && fits[1] && plat::IsDisplayMode(static_cast<int>(v[0]), static_cast<int>(v[1]))) {
    ModeWidth = static_cast<int>(v[0]);
    ModeHeight = static_cast<int>(v[1]);
  }
  int* volumes[3] = {&WarVolume, &WorkVolume, &OrderVolume};
  for (int i = 0; i < 3; i++)
    if (n > 2 + i && Within(v[2 + i], fits[2 + i], -1000, 0)) *volumes[i] = static_cast<int>(v[2 + i]);
  // The fourth volume is never played; it is kept as read so that the
  // write-back gives it back unchanged.
  if (n > 5 && fits[5]) ExtraVolume = static_cast<int>(v[5]);
  if (n > 6 && Within(v[6], fits[6], 0, 100)) GameDelay = static_cast<int>(v[6]);
}

void SaveSettingsFile() {
  char text[96];
  int len = std::snprintf(text, sizeof text, "%d %d %d %d %d %d %d", ModeWidth, ModeHeight, WarVolume, WorkVolume,
                          OrderVolume, ExtraVolume, GameDelay);
  // A failed write (a full disk) keeps the settings saved before.
  if (len > 0) plat::WriteFileReplacing(kSettingsFile, text, static_cast<size_t>(len));
}
