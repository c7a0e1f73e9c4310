#include "engine/font.h"

#include "engine/rlc_draw.h"
#include "platform/platform.h"

GlyphFont Font64dc9, Font64dc4, Font16dr1, Font16dr1b, Font32r, Font32g, Font32w, Font16r, Font16y, Font16w, Font16g;

namespace {

// One box for the whole program: a missing font set is a broken install,
// and a box per font would bury the player in them.
bool MissingReported = false;

}  // namespace

void InitGlyphFont(GlyphFont* font, RlcSet* set, int first) {
  if (!font) return;
  font->first = first;
  font->set = set;
  // A missing set gives an empty range, so every code is "no glyph".
  font->last = set ? static_cast<int>(set->count) + first - 1 : first - 1;
  if (!set && !MissingReported) {
    MissingReported = true;
    plat::MessageBox("A font's sprite set was not loaded; its text will not show.", "Loading failed...",
                     plat::MB_OK | plat::MB_ICONWARNING);
  }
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
