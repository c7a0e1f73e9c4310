// The glyph fonts: 256 glyphs each, code page 1251 with the Cyrillic
// letters, rendered from DejaVu through FreeType in one colour per font.
// Every glyph is as wide as its advance and as high as the font's cell, so
// the spacing is in the sprites and the line height is any glyph's height.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/datakit/kit.h"
#include "tools/datakit/palette.h"
#include "tools/datakit/rlc_writer.h"

namespace datakit {
namespace {

struct FontSpec {
  const char* file;
  int cell;  // glyph height in pixels
  bool bold;
  uint8_t colour;
};

constexpr uint8_t kGrey = 5;

const FontSpec kFonts[] = {
    {"64x64dc9.rlc", 64, true, pal::kYellow},  {"64x64dc4.rlc", 64, true, 13},
    {"16x16dr1.rlc", 16, false, pal::kRed},    {"32x32r.rlc", 32, true, pal::kRed},
    {"32x32g.rlc", 32, true, pal::kGreen},     {"32x32w.rlc", 32, true, pal::kWhite},
    {"16x16r.rlc", 16, false, pal::kRed},      {"16x16y.rlc", 16, false, pal::kYellow},
    {"16x16w.rlc", 16, false, pal::kWhite},    {"16x16g.rlc", 16, false, pal::kGreen},
    {"fpassive.rlc", 24, true, pal::kUiLast},  {"factive.rlc", 24, true, pal::kYellow},
    {"fdisable.rlc", 24, true, kGrey},
};

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "datakit: %s %s\n", what, detail.c_str());
  std::exit(1);
}

// The Unicode code point of one code page 1251 byte.
uint32_t CodePoint(unsigned char c) {
  std::string u = plat::Cp1251ToUtf8(std::string(1, static_cast<char>(c)));
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(u[i])); };
  if (u.size() == 1) return b(0);
  if (u.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
}

// Control codes and the one unassigned byte.
bool NoGlyph(unsigned char c) { return c < 32 || c == 127 || CodePoint(c) == 0xFFFD; }

// The largest pixel size whose ascent and descent fit in the cell.
int FitSize(FT_Face face, int cell, int& ascent) {
  for (int px = cell; px > 1; px--) {
    if (FT_Set_Pixel_Sizes(face, 0, px)) Fail("cannot size font to", std::to_string(px));
    int asc = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    int desc = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    if (asc + desc <= cell) {
      ascent = asc;
      return px;
    }
  }
  Fail("no font size fits", std::to_string(cell));
}

std::vector<Sprite> RenderFont(FT_Library lib, const FontSpec& spec) {
  std::string path = std::string(DATAKIT_FONT_DIR) + (spec.bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
  FT_Face face;
  if (FT_New_Face(lib, path.c_str(), 0, &face)) Fail("cannot open font", path);
  int ascent = 0;
  FitSize(face, spec.cell, ascent);
  std::vector<Sprite> glyphs;
  for (int c = 0; c < 256; c++) {
    Sprite s{};
    s.h = spec.cell;
    if (NoGlyph(static_cast<unsigned char>(c))) {
      s.w = spec.cell / 8 > 2 ? spec.cell / 8 : 2;
      s.px.assign(s.w * s.h, 0);
      glyphs.push_back(s);
      continue;
    }
    uint32_t cp = CodePoint(static_cast<unsigned char>(c));
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) Fail("cannot render code point", std::to_string(cp));
    FT_GlyphSlot g = face->glyph;
    s.w = static_cast<int>((g->advance.x + 32) >> 6);
    if (s.w < 1) s.w = 1;
    s.px.assign(s.w * s.h, 0);
    const FT_Bitmap& bm = g->bitmap;
    for (unsigned r = 0; r < bm.rows; r++) {
      int y = ascent - g->bitmap_top + static_cast<int>(r);
      if (y < 0 || y >= s.h) continue;
      const unsigned char* row = bm.buffer + static_cast<long>(r) * bm.pitch;
      for (unsigned k = 0; k < bm.width; k++) {
        int x = g->bitmap_left + static_cast<int>(k);
        // Whole pixels only: the palette has no shades to blend into.
        bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[k >> 3] >> (7 - (k & 7))) & 1 : row[k] >= 128;
        if (x >= 0 && x < s.w && on) s.px[y * s.w + x] = spec.colour;
      }
    }
    glyphs.push_back(s);
  }
  FT_Done_Face(face);
  return glyphs;
}

void WriteFonts(const std::string& dir) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) Fail("cannot start", "FreeType");
  for (const FontSpec& spec : kFonts) WriteBytes(dir, spec.file, EncodeRlc(RenderFont(lib, spec)));
  FT_Done_FreeType(lib);
}

Register reg("fonts", WriteFonts);

}  // namespace
}  // namespace datakit
