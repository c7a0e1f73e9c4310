/*
 * Lays out "|"-separated menus, draws them and finds the clicked item, and keeps the table of
 * frame callbacks that drives them. SetupPipeMenu measures the text and stores one rectangle per
 * item; ShowPipeMenu then registers a callback that runs PipeMenuHit, which draws the menu and
 * tests the mouse on each run. The result is left in the menu's chosen field. Setup must come
 * before showing, since drawing and hit testing use the stored rectangles.
 */
#include "engine/textmenu.h"

#include <cstring>

#include "engine/font.h"
#include "engine/rlc.h"
#include "engine/screen.h"
#include "engine/shell.h"

FrameCallback FrameCallbacks[kFrameCallbacks];
PipeMenu GameTextMenu, OptionsTextMenu, MainTextMenu, CreditsTextMenu;

int AddFrameCallback(void (*func)(void* data), int value, void* data) {
  for (int i = 0; i < kFrameCallbacks; i++) {
    FrameCallback& c = FrameCallbacks[i];
    // A null Func marks a free entry. Entries never move, so an index stays valid until it is
    // deleted.
    if (c.Func) continue;
    c = FrameCallback{func, value, i, 0, data};
    return i;
  }
  return -1;
}

void DelFrameCallback(int index) {
  if (index >= 0 && index < kFrameCallbacks) FrameCallbacks[index] = FrameCallback{};
}

// Empty items count as well: "A|B|" gives 3, and an empty text that has been set gives 1.
int PipeMenuCount(const PipeMenu& menu) {
  if (!menu.hasText) return 0;
  int n = 1;
  for (char c : menu.text) n += c == '|';
  return n;
}

const char* PipeMenuItem(const PipeMenu& menu, int i) {
  static char item[kPipeItemChars + 1];
  item[0] = 0;
  if (!menu.hasText || i < 0) return item;
  size_t start = 0;
  for (int k = 0; k < i; k++) {
    const size_t bar = menu.text.find('|', start);
    if (bar == std::string::npos) return item;
    start = bar + 1;
  }
  // For the last item find returns npos, the largest size_t, so the minimum falls back to the end
  // of the text.
  const size_t end = std::min(menu.text.find('|', start), menu.text.size());
  const size_t n = std::min<size_t>(end - start, kPipeItemChars);
  std::memcpy(item, menu.text.data() + start, n);
  item[n] = 0;
  return item;
}

int PipeMenuTextWidth(const PipeMenu& menu, const char* text) {
  const GlyphFont* f = menu.normal;
  if (!f || !text) return 0;
  int w = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
    // Read as unsigned, so characters from 128 up do not turn negative. Those outside the font add
    // no width.
    const int index = *p + f->first;
    if (index >= 0 && index <= f->last && index < 4096) w += RlcWidth(f->set, index);
  }
  return w;
}

void SetupPipeMenu(PipeMenu* menu, const char* text, GlyphFont* normal, GlyphFont* highlight,
                   void (*background)(PipeMenu*), int flags) {
  if (!menu) return;
  PipeMenu& m = *menu;
  m.text = text ? text : "";
  m.hasText = true;
  m.normal = normal;
  m.highlight = highlight;
  // Only the first 16 items have room to be laid out and hit.
  m.count = std::min(PipeMenuCount(m), kPipeMenuItems);
  m.hitCount = m.count;
  const int w = 'W' + (normal ? normal->first : 0);
  // The height of "W" serves as the row height for the whole menu. Without a usable glyph it is 0,
  // and the empty rectangles can then never be hit.
  m.lineHeight = normal && w <= normal->last ? RlcHeight(normal->set, w) : 0;
  m.totalHeight = m.lineHeight * m.count;
  m.top = (ScreenHeight - m.totalHeight) / 2;
  for (int i = 0; i < m.count; i++) {
    const int width = PipeMenuTextWidth(m, PipeMenuItem(m, i));
    PipeMenu::Rect& r = m.items[i];
    // Centred, then moved 100 pixels right: a 200-pixel item on a 1024-pixel screen starts at 512.
    r.x1 = (ScreenWidth - width) / 2 + 100;
    r.y1 = m.top + i * m.lineHeight;
    r.x2 = r.x1 + width;
    r.y2 = r.y1 + m.lineHeight;
  }
  m.background = background;
  m.flags = static_cast<uint8_t>(flags & 0x0F);
}

void DrawPipeMenu(PipeMenu& m, int highlighted) {
  if (!m.hasText) return;
  if (m.background) m.background(&m);
  for (int i = 0; i < m.count; i++) {
    int x = m.items[i].x1, y = m.items[i].y1;
    const GlyphFont* font = m.normal;
    if (i == highlighted) {
      if (m.flags & PipeMenu::ShiftHighlight) {
        x += 2;
        y += 2;
      }
      if (m.flags & PipeMenu::HighlightFont) font = m.highlight;
    }
    if (font) DrawFontText(x, y, PipeMenuItem(m, i), font);
  }
}

int PipeMenuHit(PipeMenu& m) {
  int under = -1;
  for (int i = 0; i < m.hitCount && i < kPipeMenuItems; i++) {
    const PipeMenu::Rect& r = m.items[i];
    // The right and bottom edges are excluded, so a point on the border of two rows belongs to the
    // lower one.
    if (r.x1 <= mx && mx < r.x2 && r.y1 <= my && my < r.y2) under = i;
  }
  DrawPipeMenu(m, under);
  // lp is read but not cleared here. Without a click the next pass sets chosen back to -1, so a
  // caller must read it before then, unless HideOnClick has ended the passes.
  if (lp && under >= 0) {
    if (m.flags & PipeMenu::HideOnClick) {
      DelFrameCallback(m.callbackSlot);
      m.flags &= static_cast<uint8_t>(~PipeMenu::Shown);
    }
    m.chosen = under;
    return under;
  }
  m.chosen = -1;
  return -1;
}

void ShowPipeMenu(PipeMenu& m) {
  // A second registration would draw and test the menu twice a pass.
  if (m.flags & PipeMenu::Shown) return;
  // The table keeps the menu's address, so the menu must stay in place while it is shown.
  m.callbackSlot = AddFrameCallback([](void* data) { PipeMenuHit(*static_cast<PipeMenu*>(data)); }, 21, &m);
  m.chosen = -1;
  m.flags |= PipeMenu::Shown;
}

void HidePipeMenu(PipeMenu& m) {
  DelFrameCallback(m.callbackSlot);
  m.callbackSlot = -1;
  m.flags &= static_cast<uint8_t>(~PipeMenu::Shown);
}
