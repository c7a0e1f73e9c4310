/*
 * Loads a text file, wraps it once and draws the part that the keys have scrolled to. AddTextPage
 * reads the file and calls WrapText, which fills the parallel line arrays by calling WrapTextLine
 * from one start to the next. DrawTextPage then works from those arrays and does no wrapping, so a
 * change of Text, Font or Width needs another WrapText. TextPageKey moves Top without limits, and
 * the next drawing brings it back into range.
 */
#include "ui/textpage.h"

#include <algorithm>

#include "engine/files.h"
#include "engine/rlc_draw.h"
#include "engine/shell.h"
#include "platform/keys.h"
#include "ui/widget_kinds.h"

namespace {

constexpr uint8_t kBlank = ' ', kCr = 13;

int Glyph(const TextPage* p, uint8_t c) { return RlcWidth(p->Font ? p->Font->set : nullptr, c); }

}  // namespace

TextLine WrapTextLine(const TextPage* page, int start) {
  const uint8_t* t = page->Text.get();
  const int size = page->Size;
  const int blankW = Glyph(page, kBlank);
  TextLine line;
  line.Start = start;
  int p = start, w = 0, s = 0;
  // A start equal to size is kept, so a line whose CR LF ends the text still counts as ended;
  // WrapText stops there by its own test.
  auto next = [&](int at) { return at > size ? -1 : at; };
  // Each pass measures one piece: the blanks at p and the word after them. A piece is empty only
  // at a CR, which ends the line, so the loop cannot stand still.
  while (t && p < size) {
    int b = 0;
    while (p + b < size && t[p + b] == kBlank) b++;
    int n = 0, ww = b * blankW;
    while (p + b + n < size && t[p + b + n] != kBlank && t[p + b + n] != kCr) ww += Glyph(page, t[p + b + n++]);
    const bool atCr = p + b + n < size && t[p + b + n] == kCr;
    // For "ab cd" and CR LF, the second piece starts at p = 2 with b = 1 and n = 2: Len is 5 and
    // Next is 7.
    if (w + ww < page->Width && atCr) {
      line.Len = p - start + b + n;
      line.Width = w;
      line.Spaces = s;
      line.Next = next(p + b + n + 2);  // past the CR and the LF after it
      return line;
    }
    if (w + ww < page->Width) {
      w += ww;
      s += b;
      p += b + n;
      continue;
    }
    if (p == start && b + n == 0) {
      // A line end on a page too narrow for anything: an empty line.
      line.Next = next(p + 2);
      return line;
    }
    if (p == start) {
      // Nothing fits before this word on an empty line: break it where it
      // reaches the width (one character at the least), so the wrap goes on.
      int len = 0, cw = 0, blanks = 0;
      // With a width of 50 and glyphs of 8, six characters make 48 and a seventh would make 56, so
      // the break comes after six.
      while (len < b + n) {
        const uint8_t c = t[p + len];
        const int gw = c == kBlank ? blankW : Glyph(page, c);
        if (len > 0 && cw + gw >= page->Width) break;
        cw += gw;
        blanks += c == kBlank;
        len++;
      }
      line.Len = len;
      line.Width = cw;
      line.Spaces = blanks;
      line.Next = next(start + len);
      return line;
    }
    // The piece did not fit, so the line ends before it, and the word is measured again as the
    // start of the next line.
    line.Justify = 1;
    line.Len = p - start;
    line.Width = w;
    line.Spaces = s;
    line.Next = next(p + b);  // the blanks before the word are dropped
    return line;
  }
  line.Len = p - start;
  line.Width = w;
  line.Spaces = s;
  line.Next = -1;
  return line;
}

void WrapText(TextPage* page) {
  page->LineStart.clear();
  page->LineLen.clear();
  page->LineWidth.clear();
  page->Spaces.clear();
  page->Justify.clear();
  int start = 0;
  // Stops at -1 as well as at a start equal to Size, which a text ending in CR LF produces.
  while (page->Text && start >= 0 && start < page->Size) {
    const TextLine l = WrapTextLine(page, start);
    // The piece that only reaches the end of the text is a line when it holds
    // something (a last line without its line end).
    if (l.Next >= 0 || l.Len > 0 || l.Justify) {
      page->LineStart.push_back(l.Start);
      page->LineLen.push_back(l.Len);
      page->LineWidth.push_back(l.Width);
      page->Spaces.push_back(l.Spaces);
      page->Justify.push_back(l.Justify);
    }
    start = l.Next;
  }
  page->LineCount = static_cast<int>(page->LineStart.size());
}

bool DrawTextPage(Widget* w) {
  auto* p = static_cast<TextPage*>(w);
  if (!p->Text || !p->Font) return false;
  // With 50 lines and 20 to a page, a Top of 60 becomes 31. For a text shorter than a page the
  // result can be negative, which the next test turns into 0.
  if (p->Top > p->LineCount) p->Top = p->LineCount - p->PageLines + 1;
  if (p->Top < 0) p->Top = 0;
  RlcSet*& set = p->Font->set;
  for (int i = 0; i < p->PageLines; i++) {
    const int l = p->Top + i;
    if (l >= p->LineCount) break;
    // A line of width 85 with one blank on a page of 100 gets 15 extra pixels at that blank. The
    // division drops the remainder, so a line can end a few pixels short.
    const int extra = p->Justify[l] && p->Spaces[l] ? (p->Width - p->LineWidth[l]) / p->Spaces[l] : 0;
    int x = p->WidgetX;
    const int y = p->WidgetY + i * p->LineH;
    for (int k = 0; k < p->LineLen[l]; k++) {
      const uint8_t c = p->Text[static_cast<size_t>(p->LineStart[l] + k)];
      DrawRlc(x, y, set, c, 0);
      x += RlcWidth(set, c);
      if (c == kBlank) x += extra;
    }
  }
  return true;
}

bool TextPageKey(Widget* w) {
  auto* p = static_cast<TextPage*>(w);
  if (!p->Text || !KeyWaiting) return false;
  switch (LastKey) {
    // One line less than a page, so that a line of the old view stays in sight.
    case plat::VK_PRIOR: p->Top -= p->PageLines - 1; break;
    case plat::VK_NEXT: p->Top += p->PageLines - 1; break;
    case plat::VK_UP: p->Top -= 1; break;
    case plat::VK_DOWN: p->Top += 1; break;
    default: return false;
  }
  // Marks the key as used; keys not handled here return earlier and stay waiting.
  KeyWaiting = 0;
  return true;
}

void FreeTextPage(Widget* w) {
  auto* p = static_cast<TextPage*>(w);
  p->Text.reset();
  p->LineStart = {};
  p->LineLen = {};
  p->LineWidth = {};
  p->Spaces = {};
  p->Justify = {};
  // With no text and no lines, DrawTextPage returns false before it touches the arrays.
  p->LineCount = 0;
}

TextPage* AddTextPage(WidgetSet* set, Widget* parent, int x, int y, int width, int height, const char* file,
                      GlyphFont* font) {
  auto* p = AddWidget<TextPage>(set);
  if (!p) return nullptr;
  p->parent = parent;
  p->WidgetX = set->x0 + x;
  p->WidgetY = set->y0 + y;
  p->EndX = p->WidgetX + width - 1;
  p->EndY = p->WidgetY + height - 1;
  p->Set(WidgetDirty);
  // Set before the file is opened, so the empty page returned on failure can still be drawn and
  // destroyed.
  p->Draw = DrawTextPage;
  p->OnDestroy = FreeTextPage;
  p->Font = font;
  p->Width = width;
  // Six pixels are added between lines: a font height of 14 gives 20, and a page 300 high then
  // holds 15 lines.
  p->LineH = static_cast<uint16_t>(FontHeight(font) + 6);
  p->PageLines = height / p->LineH;
  FileHandle f = FileOpenRead(file);
  if (f == InvalidFile || FileError()) return p;
  // A short read keeps what was read.
  const int want = static_cast<int>(std::min<uint32_t>(FileSize(f), kTextPageMaxBytes));
  p->Text = std::make_unique<uint8_t[]>(static_cast<size_t>(want) + 32);
  p->Size = static_cast<int>(FileRead(f, p->Text.get(), static_cast<uint32_t>(want)));
  FileClose(f);
  // Needs Font, Width, Text and Size, all of which are set by now.
  WrapText(p);
  p->OnKey = TextPageKey;
  p->Set(WidgetEnabled | WidgetFocused);
  return p;
}
