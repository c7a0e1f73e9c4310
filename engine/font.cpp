#include "engine/font.h"

#include <string>

#include "engine/pending.h"
#include "platform/platform.h"

GlyphFont Font64dc9, Font64dc4, Font16dr1, Font16dr1b, Font32r, Font32g, Font32w, Font16r, Font16y, Font16w, Font16g;

void InitGlyphFont(GlyphFont& font, RlcSet* set, int first) {
  font.first = first;
  font.set = set;
  // A missing set gives an empty range, so every code is "no glyph".
  font.last = set ? static_cast<int>(set->count) + first - 1 : first - 1;
}

void DrawFontText(int x, int y, const char* text, const GlyphFont& font) {
  if (!text || !font.set) return;
  RlcSet* set = font.set;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    int index = *p + font.first;
    // The set has no sprite there (and the drawer takes 4096 and up as
    // mirrored): nothing drawn, no advance.
    if (index < 0 || index > font.last || index >= 4096) continue;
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
  for (const Entry& e : fonts) {
    InitGlyphFont(*e.font, e.set, 0);
    // The small font's file is loaded twice; name it once.
    if (!e.set && missing.find(e.file) == std::string::npos) missing += std::string("\n") + e.file;
  }
  if (!missing.empty()) {
    std::string text = "Font sprite sets not found; their text will not show:" + missing;
    plat::MessageBox(text.c_str(), "Loading failed...", plat::MB_OK | plat::MB_ICONWARNING);
  }
}
