// Glyph fonts: text drawn from a sprite set, one sprite per character code.
#pragma once

#include <cstdint>

struct RlcSet;

// The glyph of code c is sprite c + first of the set; last is the highest
// sprite index the set holds. A font on a missing set has no glyphs at all.
struct GlyphFont {
  int32_t first = 0;
  int32_t last = -1;
  RlcSet* set = nullptr;
};

// The engine's fonts, made once at start-up.
extern GlyphFont Font64dc9, Font64dc4, Font16dr1, Font16dr1b, Font32r, Font32g, Font32w, Font16r, Font16y, Font16w,
    Font16g;

// A missing set makes an empty font; the first one of the program is
// reported.
void InitGlyphFont(GlyphFont* font, RlcSet* set, int first);
// Draws the zero-terminated text (8-bit codes) with its top left at (x, y)
// into the off-screen image; each glyph advances x by its sprite's width.
// Codes the font has no glyph for draw nothing and do not advance.
void DrawFontText(int x, int y, const char* text, const GlyphFont* font);
