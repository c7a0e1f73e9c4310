#include "engine/font.h"

#include <cstring>
#include <iterator>
#include <string>

#include "engine/pending.h"
#include "engine/rlc.h"
#include "platform/platform.h"

GlyphFont Font64dc9, Font64dc4, Font16dr1, Font16dr1b, Font32r, Font32g, Font32w, Font16r, Font16y, Font16w, Font16g;

namespace {

// One box for the whole program: a missing font set is a broken install,
// and a box per font would bury the player in them.
bool MissingReported = false;

void ReportMissing(const std::string& files) {
  if (MissingReported) return;
  MissingReported = true;
  std::string text = files.empty() ? "A font's sprite set was not loaded; its text will not show."
                                   : "Font sprite sets not found; their text will not show:" + files;
  plat::MessageBox(text.c_str(), "Loading failed...", plat::MB_OK | plat::MB_ICONWARNING);
}

void MakeFont(GlyphFont* font, RlcSet* set, int first) {
  font->first = first;
  font->set = set;
  // A missing set gives an empty range, so every code is "no glyph".
  font->last = set ? static_cast<int>(set->count) + first - 1 : first - 1;
}

}  // namespace

void InitGlyphFont(GlyphFont* font, RlcSet* set, int first) {
  if (!font) return;
  MakeFont(font, set, first);
  if (!set) ReportMissing({});
}

void DrawFontText(int x, int y, const char* text, const GlyphFont* font) {
  if (!text || !font || !font->set) return;
  RlcSet* set = font->set;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    int index = *p + font->first;
    // The set has no sprite there (and the drawer takes 4096 and up as
    // mirrored): nothing drawn, no advance.
    if (index < 0 || index > font->last || index >= 4096) continue;
    DrawRlc(x, y, set, index, 0);
    x += RlcWidth(set, index);
  }
}

void InitEngineFonts() {
  struct Entry {
    GlyphFont* font;
    RlcSet* set;
    const char* file;
  };
  const Entry fonts[] = {
      {&Font64dc9, Rlc64dc9, "64x64dc9.rlc"}, {&Font64dc4, Rlc64dc4, "64x64dc4.rlc"},
      {&Font16dr1, Rlc16dr1, "16x16dr1.rlc"}, {&Font16dr1b, Rlc16dr1b, "16x16dr1.rlc"},
      {&Font32r, Rlc32r, "32x32r.rlc"},       {&Font32g, Rlc32g, "32x32g.rlc"},
      {&Font32w, Rlc32w, "32x32w.rlc"},       {&Font16r, Rlc16r, "16x16r.rlc"},
      {&Font16y, Rlc16y, "16x16y.rlc"},       {&Font16w, Rlc16w, "16x16w.rlc"},
      {&Font16g, Rlc16g, "16x16g.rlc"},
  };
  std::string missing;
  for (size_t i = 0; i < std::size(fonts); i++) {
    MakeFont(fonts[i].font, fonts[i].set, 0);
    // The small font's file is loaded twice; name it once.
    bool named = false;
    for (size_t k = 0; k < i; k++) named |= !fonts[k].set && std::strcmp(fonts[k].file, fonts[i].file) == 0;
    if (!fonts[i].set && !named) missing += std::string("\n") + fonts[i].file;
  }
  if (!missing.empty()) ReportMissing(missing);
}
