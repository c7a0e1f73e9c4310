// The text page: the wrap on a fixed-width font, justified drawing, the
// scrolling keys, and the kit's help text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "tests/harness/ui_fixture.h"
#include "ui/textpage.h"
#include "ui/widget_kinds.h"

namespace {

constexpr uint8_t kInk = 200;

class TextPageTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    set4 = BlockFont(4, 10, kInk);  // 4 wide, 10 high: lines 16 apart
    InitGlyphFont(&font, set4.get(), 0);
  }
  // A page 40 pixels wide (at most 9 glyphs a line) on a file of its own.
  TextPage* Page(const std::string& text, int width = 40, int height = 80) {
    harness::WriteFile("page.txt", text);
    return AddTextPage(&set, nullptr, 10, 20, width, height, "page.txt", &font);
  }
  static std::vector<std::string> Lines(const TextPage* p) {
    std::vector<std::string> out;
    for (int i = 0; i < p->LineCount; i++)
      out.emplace_back(reinterpret_cast<const char*>(p->Text.get()) + p->LineStart[i], p->LineLen[i]);
    return out;
  }
  std::unique_ptr<RlcSet> set4;
  GlyphFont font;
};

TEST_F(TextPageTest, WrapTable) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
    std::vector<int> justify, spaces, widths;
  };
  const Case cases[] = {
      {"lines end at CR LF", "AB CD\r\nEF\r\n", {"AB CD", "EF"}, {0, 0}, {0, 0}, {8, 0}},
      {"a blank run opening a line stays in it", "   AB\r\n", {"   AB"}, {0}, {0}, {0}},
      {"a blank line", "AB\r\n\r\nCD\r\n", {"AB", "", "CD"}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {"a full line is justified, the blanks before the next word dropped",
       "AAA BBB  CCC DDD\r\n",
       {"AAA BBB", "CCC DDD"},
       {1, 0},
       {1, 0},
       {28, 12}},
      {"a word reaching exactly the width goes to the next line", "AB CDEFGHI\r\n", {"AB", "CDEFGHI"}, {1, 0},
       {0, 0}, {8, 0}},
      {"a word just under the width stays", "AB CDEFGH\r\n", {"AB CDEFGH"}, {0}, {0}, {8}},
      {"a word wider than the page is broken", "ABCDEFGHIJKLMNOPQRSTUV\r\n",
       {"ABCDEFGHI", "JKLMNOPQR", "STUV"}, {0, 0, 0}, {0, 0, 0}, {36, 36, 0}},
      {"the last line without a line end is kept", "AB\r\nCD", {"AB", "CD"}, {0, 0}, {0, 0}, {0, 8}},
      {"one unterminated line", "CD EF", {"CD EF"}, {0}, {1}, {20}},
      {"an empty file", "", {}, {}, {}, {}},
      {"only a line end", "\r\n", {""}, {0}, {0}, {0}},
  };
  for (const Case& c : cases) {
    DestroyWidgets(&set);
    TextPage* p = Page(c.text);
    EXPECT_EQ(Lines(p), c.lines) << c.what;
    EXPECT_EQ(std::vector<int>(p->Justify.begin(), p->Justify.end()), c.justify) << c.what;
    EXPECT_EQ(p->Spaces, c.spaces) << c.what;
    EXPECT_EQ(p->LineWidth, c.widths) << c.what;
  }
}

TEST_F(TextPageTest, WrapAlwaysEndsOnNarrowPagesAndLongBlanks) {
  for (int width : {-5, 0, 1, 4, 5}) {
    DestroyWidgets(&set);
    TextPage* p = Page("AB          CD\r\nEFGH", width);
    int chars = 0;
    for (int i = 0; i < p->LineCount; i++) chars += p->LineLen[i];
    EXPECT_GE(chars, 14 - 10) << width;  // every glyph is on some line
    EXPECT_LE(p->LineCount, 20) << width;
  }
}

TEST_F(TextPageTest, JustifiedLinesFillThePageOthersKeepSingleBlanks) {
  TextPage* p = Page("AAA BBB CCC DDD\r\n");
  FillImage(0);
  p->Draw(p);
  auto row = [&](int y) {
    std::string s;
    for (int x = 10; x < 50; x++) s += Image(x, y) == kInk ? '#' : '.';
    return s;
  };
  // "AAA BBB": the blank widened by (40 - 28) / 1 to fill the width.
  EXPECT_EQ(row(20), "############................############");
  // "CCC DDD" ended by its line end: one plain blank.
  EXPECT_EQ(row(36), "############....############............");
}

TEST_F(TextPageTest, ScrollTable) {
  // 20 lines, 5 to a page (80 / 16).
  std::string text;
  for (int i = 0; i < 20; i++) text += "L" + std::to_string(i) + "\r\n";
  TextPage* p = Page(text);
  ASSERT_EQ(p->LineCount, 20);
  ASSERT_EQ(p->PageLines, 5);
  EXPECT_TRUE(p->Has(WidgetFocused));
  struct Step {
    int key;
    bool consumed;
    int top;  // after the next drawing
  };
  const Step steps[] = {
      {plat::VK_DOWN, true, 1},  {plat::VK_DOWN, true, 2},  {plat::VK_NEXT, true, 6},  {plat::VK_UP, true, 5},
      {plat::VK_PRIOR, true, 1}, {plat::VK_PRIOR, true, 0}, {plat::VK_LEFT, false, 0}, {plat::VK_NEXT, true, 4},
      {plat::VK_NEXT, true, 8},  {plat::VK_NEXT, true, 12}, {plat::VK_NEXT, true, 16}, {plat::VK_NEXT, true, 20},
      {plat::VK_DOWN, true, 16},
  };
  for (const Step& st : steps) {
    LastKey = st.key;
    KeyWaiting = 1;
    ProcessWidgets(&set);  // the page has the focus: the key reaches it
    EXPECT_EQ(KeyWaiting, st.consumed ? 0 : 1) << st.key;
    p->Draw(p);
    EXPECT_EQ(p->Top, st.top) << st.key;
  }
  // At Top 20 the page is empty.
  p->Top = 20;
  FillImage(0);
  p->Draw(p);
  EXPECT_EQ(Image(10, 20), 0);
}

TEST_F(TextPageTest, AMissingFileGivesAnEmptyPageWithoutKeys) {
  TextPage* p = AddTextPage(&set, nullptr, 0, 0, 100, 100, "nothere.txt", &font);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Text, nullptr);
  EXPECT_EQ(p->LineCount, 0);
  EXPECT_EQ(p->OnKey, nullptr);
  EXPECT_FALSE(p->Has(WidgetFocused));
  EXPECT_TRUE(p->Has(WidgetDirty));
  EXPECT_FALSE(p->Draw(p));
  EXPECT_EQ(std::vector<int>({p->EndX, p->EndY}), std::vector<int>({99, 99}));
}

// The help window's page (20, 20, 320 by 320) has its "Oтмена" button at
// row 320 over the page's last row: the kit's help stays above it, however
// the page is scrolled (scrolling only moves lines up).
TEST_F(TextPageTest, TheKitsHelpFitsTheHelpWindowAboveItsButton) {
  RlcSet* loaded = nullptr;
  ASSERT_TRUE(LoadRlc("16x16w.rlc", loaded));
  GlyphFont f16;
  InitGlyphFont(&f16, loaded, 0);
  TextPage* p = AddTextPage(&set, nullptr, 20, 20, 320, 320, "help.txt", &f16);
  ASSERT_NE(p->Text, nullptr);
  constexpr int kButtonTop = 320;
  const int rows = std::min(p->LineCount, p->PageLines), fontH = p->LineH - 6;
  ASSERT_GT(rows, 0);
  EXPECT_LE(20 + (rows - 1) * p->LineH + fontH, kButtonTop) << p->LineCount << " lines";
  int justified = 0, blank = 0;
  for (int i = 0; i < p->LineCount; i++) {
    justified += p->Justify[i];
    blank += p->LineLen[i] == 0;
    EXPECT_LT(p->LineWidth[i], 320) << i;
  }
  EXPECT_GT(justified, 0);
  EXPECT_GT(blank, 0);
  const std::vector<uint8_t> file = harness::ReadFile("help.txt");
  ASSERT_GE(file.size(), 2u);
  EXPECT_EQ(file[file.size() - 2], '\r');
  EXPECT_EQ(file.back(), '\n');
}

}  // namespace
