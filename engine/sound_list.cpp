#include "engine/sound_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "descriptions/desc_lang.h"
#include "platform/platform.h"

uint16_t NSoundIds = 0;
std::vector<std::string> SoundNames;
uint16_t SoundVariants[kMaxSoundIds];

void SoundError(const char* text) {
  plat::MessageBox(text, "Sound loading failed...", plat::MB_ICONWARNING);
  plat::AssertReport("false", "GameSound", 36);
}

void ReportSound(const char* format, const char* name) {
  char text[256];
  std::snprintf(text, sizeof text, format, name);
  SoundError(text);
}

namespace {

// A word of the list, comments skipped: a word beginning with "/" drops the
// rest of its line.
bool NextWord(DescFile& f, char (&word)[WordSize]) {
  while (f.ReadWord(word)) {
    if (word[0] != '/') return true;
    SkipLine(f);
  }
  return false;
}

}  // namespace

void ReadSoundList(const char* file, void (*onFile)(int id, int variant, char* name)) {
  NSoundIds = 0;
  SoundNames.clear();
  std::memset(SoundVariants, 0, sizeof SoundVariants);
  DescFile f;
  if (!f.Open(file)) {
    ReportSound("Could not open sounds list : %s", file ? file : "");
    return;
  }
  bool full = false;
  char name[WordSize];
  while (NextWord(f, name)) {
    int32_t count = 0;
    f.ReadNumber(count);
    SkipLine(f);
    const int id = NSoundIds;
    if (id >= kMaxSoundIds && !full) {
      full = true;
      ReportSound("Too many sounds, skipped from : %s", name);
    }
    // Every listed file word is read, so the entries after stay in step;
    // only the first 15 are kept.
    const int kept = std::clamp<int32_t>(count, 0, kMaxSoundVariants);
    if (id < kMaxSoundIds) {
      SoundNames.emplace_back(name);
      SoundVariants[id] = static_cast<uint16_t>(kept);
    }
    char wav[WordSize];
    for (int32_t v = 0; v < count && NextWord(f, wav); v++) {
      if (id >= kMaxSoundIds || v >= kept) continue;
      UnderscoresToSpaces(wav);
      if (onFile) onFile(id, v, wav);
    }
    if (id < kMaxSoundIds) NSoundIds++;
  }
  f.Close();
}
