// The text page: a whole text file (code page 1251, lines ended by CR LF)
// word-wrapped to the page's width, lines broken because they were full
// justified to it, scrolled by Page Up, Page Down, Up and Down.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/font.h"
#include "ui/widgets.h"

// One wrapped line: where it starts in the text, its characters, the width
// and the blanks counted for it, whether it was broken because it was full,
// and where the next one starts (-1: the text ends with it).
struct TextLine {
  int Start = 0, Len = 0, Width = 0, Spaces = 0;
  uint8_t Justify = 0;
  int Next = -1;
};

struct TextPage : Widget {
  std::unique_ptr<uint8_t[]> Text;  // null when the file did not open
  int Size = 0;
  int LineCount = 0;
  int Top = 0;
  int PageLines = 0;
  int Width = 0;
  uint16_t LineH = 0;
  GlyphFont* Font = nullptr;
  // LineCount entries each.
  std::vector<int> LineStart, LineLen, LineWidth, Spaces;
  std::vector<uint8_t> Justify;
};

// The most of a file a page reads.
constexpr int kTextPageMaxBytes = 1 << 20;

// A page of width x height pixels showing the file in the font. When the
// file opens the page takes the keys and the focus at once; a missing file
// gives an empty page without keys.
TextPage* AddTextPage(WidgetSet* set, Widget* parent, int x, int y, int width, int height, const char* file,
                      GlyphFont* font);

// Measures the line that starts at start. A word wider than the page is
// broken where it reaches the width, so every line advances.
TextLine WrapTextLine(const TextPage* page, int start);
// Wraps the whole text into the page's line arrays. A last line without a
// line end is kept.
void WrapText(TextPage* page);
bool DrawTextPage(Widget* w);
bool TextPageKey(Widget* w);
void FreeTextPage(Widget* w);
