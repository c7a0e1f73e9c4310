// Glyph fonts: text drawn glyph by glyph from a sprite set, and the font
// sets the data kit writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/font.h"
#include "engine/rlc_draw.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"

namespace {

// A set of n sprites in which sprite c is 1 + c % 3 pixels wide and 4 high,
// filled with colour c, so a drawn row spells the sprite indices back.
// Sprite 32 is a 5-pixel blank.
std::vector<uint8_t> CodedSet(int n) {
  auto put32 = [](std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  std::vector<uint8_t> b;
  put32(b, 0);
  put32(b, static_cast<uint32_t>(n));
  b.resize(8 + 4 * n);
  for (int c = 0; c < n; c++) {
    uint32_t at = static_cast<uint32_t>(b.size());
    std::memcpy(&b[8 + 4 * c], &at, 4);
    int w = c == 32 ? 5 : 1 + c % 3;
    b.insert(b.end(), {static_cast<uint8_t>(w), 0, 4, 0});
    for (int y = 0; y < 4; y++) {
      if (c == 32 || c == 0) {
        b.push_back(0);
        continue;
      }
      b.insert(b.end(), {1, 0, static_cast<uint8_t>(w)});
      b.insert(b.end(), static_cast<size_t>(w), static_cast<uint8_t>(c));
    }
  }
  return b;
}

class FontTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    ModeWidth = 1024;
    ModeHeight = 768;
    ASSERT_TRUE(InitDirectDraw());
    ResetClipWindow();
    Clear();
  }
  void Clear() {
    for (int y = 0; y < ImageRows; y++) std::memset(DrawBase + y * ImagePitch, 0, ImagePitch);
  }
  uint8_t At(int x, int y) const { return DrawBase[y * ImagePitch + x]; }
  // The image's visible rows, to compare whole drawings.
  std::vector<uint8_t> Image() const { return std::vector<uint8_t>(DrawBase, DrawBase + ImageRows * ImagePitch); }
  // Row y from x on, n pixels.
  std::vector<uint8_t> Row(int x, int y, int n) const {
    return std::vector<uint8_t>(DrawBase + y * ImagePitch + x, DrawBase + y * ImagePitch + x + n);
  }
  RlcSet* LoadCoded(int n) {
    harness::WriteFile(dir->File("coded.rlc"), CodedSet(n));
    RlcSet* set = nullptr;
    EXPECT_TRUE(LoadRlc("coded.rlc", set));
    return set;
  }
  // What the coded set draws for a text: each code's width in its colour,
  // blanks as zeros; codes past the set leave no trace.
  static std::vector<uint8_t> Spelled(const std::string& text, int n, int first) {
    std::vector<uint8_t> row;
    for (unsigned char c : text) {
      int i = c + first;
      if (i >= n) continue;
      int w = i == 32 ? 5 : 1 + i % 3;
      row.insert(row.end(), static_cast<size_t>(w), static_cast<uint8_t>(i == 32 ? 0 : i));
    }
    return row;
  }
};

TEST_F(FontTest, FontRecordCoversTheWholeSet) {
  RlcSet* set = LoadCoded(200);
  GlyphFont font;
  InitGlyphFont(&font, set, 0);
  EXPECT_EQ(font.first, 0);
  EXPECT_EQ(font.last, 199);
  EXPECT_EQ(font.set, set);
  InitGlyphFont(&font, set, 7);
  EXPECT_EQ(font.last, 206);
  EXPECT_TRUE(plat::MessageBoxLog().empty());
}

// Each glyph is drawn at the advance of the ones before it, so the row
// spells the sprites in order and the text's width is the sum of theirs;
// a blank advances by its own sprite's width; codes with no sprite in the
// set draw nothing and take no room.
TEST_F(FontTest, TextDrawsItsGlyphsSideBySide) {
  struct Case {
    const char* text;
    int sprites, first;
  };
  const Case cases[] = {
      {"AB", 256, 0},
      {"Жук и жаба", 256, 0},         // code page 1251 bytes above 191
      {"a b\x01" "c", 256, 0},        // a control code's glyph is its sprite too
      {"A\xF0" "B\xFF", 200, 0},      // 240 and 255 lie past the set
      {"ABC", 256, 2},                // code c is sprite c + first
      {"\x01\xFF\x04\x05", 10, 5},    // 255 + 5 and 5 + 5 lie past the last sprite, 9
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Clear();
    GlyphFont font;
    InitGlyphFont(&font, LoadCoded(c.sprites), c.first);
    DrawFontText(100, 50, c.text, &font);
    // The glyphs, then nothing past the text's width.
    std::vector<uint8_t> want = Spelled(c.text, c.sprites, c.first);
    want.resize(want.size() + 8, 0);
    for (int y = 50; y < 54; y++) EXPECT_EQ(Row(100, y, static_cast<int>(want.size())), want) << "row " << y;
    EXPECT_EQ(At(99, 50), 0);
    EXPECT_EQ(At(100, 54), 0);
  }
}

TEST_F(FontTest, EmptyOrNullTextLeavesNoTrace) {
  GlyphFont font;
  InitGlyphFont(&font, LoadCoded(256), 0);
  std::vector<uint8_t> before = Image();
  int count = RlcDrawCount;
  DrawFontText(10, 10, "", &font);
  DrawFontText(10, 10, nullptr, &font);
  DrawFontText(10, 10, "AB", nullptr);
  EXPECT_EQ(Image(), before);
  EXPECT_EQ(RlcDrawCount, count);
}

// A font whose set did not load has no glyphs: nothing drawn, nothing
// read, and one box for however many such fonts are made.
TEST_F(FontTest, FontOnMissingSetIsEmptyAndReportedOnce) {
  RlcSet* missing = nullptr;
  ASSERT_FALSE(LoadRlc("nosuch.rlc", missing));
  GlyphFont a, b;
  InitGlyphFont(&a, missing, 0);
  InitGlyphFont(&b, missing, 0);
  EXPECT_EQ(a.set, nullptr);
  EXPECT_LT(a.last, a.first);
  std::vector<uint8_t> before = Image();
  DrawFontText(10, 10, "Не хватает золота.", &a);
  EXPECT_EQ(Image(), before);
  ASSERT_EQ(plat::MessageBoxLog().size(), 1u);
  EXPECT_EQ(plat::MessageBoxLog()[0].caption, "Loading failed...");
}

// A Russian text in a kit font draws exactly the glyphs of its 1251 bytes,
// each at the sum of the widths before it.
TEST_F(FontTest, RussianTextInAKitFontDrawsItsCodePageGlyphs) {
  RlcSet* set = nullptr;
  ASSERT_TRUE(LoadRlc("16x16w.rlc", set));
  GlyphFont font;
  InitGlyphFont(&font, set, 0);
  const char* text = "Не хватает золота.";
  ASSERT_EQ(static_cast<unsigned char>(text[0]), 0xCD);  // the literal is in code page 1251
  DrawFontText(200, 100, text, &font);
  std::vector<uint8_t> drawn = Image();
  Clear();
  int x = 200;
  for (const char* p = text; *p; p++) {
    int c = static_cast<unsigned char>(*p);
    DrawRlc(x, 100, set, c, 0);
    x += RlcWidth(set, c);
  }
  EXPECT_EQ(drawn, Image());
  EXPECT_GT(x - 200, 0);
}

// Every font file the kit writes: 256 glyphs of one height (the line
// height), one colour per font, letters where the code page has them and
// blank control codes.
TEST_F(FontTest, KitFontSetsHoldTheCodePage) {
  const char* files[] = {"64x64dc9.rlc", "64x64dc4.rlc", "16x16dr1.rlc", "32x32r.rlc",   "32x32g.rlc",
                         "32x32w.rlc",   "16x16r.rlc",   "16x16y.rlc",   "16x16w.rlc",   "16x16g.rlc",
                         "fpassive.rlc", "factive.rlc",  "fdisable.rlc"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    RlcSet* set = nullptr;
    ASSERT_TRUE(LoadRlc(file, set));
    ASSERT_EQ(set->count, 256u);
    int h = RlcHeight(set, 'W');
    EXPECT_GE(h, 12);
    std::vector<int> colours;
    for (int c = 0; c < 256; c++) {
      SCOPED_TRACE(c);
      ASSERT_EQ(RlcHeight(set, c), h);
      ASSERT_GT(RlcWidth(set, c), 0);
      Clear();
      DrawRlc(0, 0, set, c, 0);
      int opaque = 0;
      for (int y = 0; y < h; y++)
        for (int x = 0; x < RlcWidth(set, c); x++)
          if (uint8_t v = At(x, y)) {
            opaque++;
            if (std::find(colours.begin(), colours.end(), v) == colours.end()) colours.push_back(v);
          }
      bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0 || c == 0xA8 || c == 0xB8;
      if (c < 32 || c == 127 || c == ' ') {
        EXPECT_EQ(opaque, 0);
      }
      if (letter) {
        EXPECT_GT(opaque, 0);
      }
    }
    EXPECT_EQ(colours.size(), 1u);
  }
}

}  // namespace
