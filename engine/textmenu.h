// Text menus: a vertical list of items given as one "|"-separated string,
// centred on the screen in a glyph font, with a hit test run as a frame
// callback; and the table of those callbacks.
#pragma once

#include <cstdint>
#include <string>

struct GlyphFont;

// ---- Frame callbacks ----
struct FrameCallback {
  void (*Func)(void* data) = nullptr;
  int Value = 0, Index = 0, Zero = 0;
  void* Data = nullptr;
};
constexpr int kFrameCallbacks = 32;
extern FrameCallback FrameCallbacks[kFrameCallbacks];
// The first free entry, filled; -1 when all 32 are taken.
int AddFrameCallback(void (*func)(void* data), int value, void* data);
// Indexes outside 0..31 are ignored.
void DelFrameCallback(int index);

// ---- Text menus ----
constexpr int kPipeMenuItems = 16;
constexpr int kPipeItemChars = 127;

struct PipeMenu {
  enum : uint8_t { Shown = 1, ShiftHighlight = 2, HighlightFont = 4, HideOnClick = 8 };
  struct Rect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  };
  uint8_t flags = 0;
  std::string text;  // the items' copy
  bool hasText = false;
  int totalHeight = 0, lineHeight = 0;
  int count = 0;  // items of the text, laid out: at most kPipeMenuItems
  int top = 0;
  void (*background)(PipeMenu*) = nullptr;
  Rect items[kPipeMenuItems];
  int hitCount = 0;
  int chosen = -1;
  GlyphFont* normal = nullptr;
  GlyphFont* highlight = nullptr;
  int callbackSlot = -1;
};

// The four text menus made at start-up.
extern PipeMenu GameTextMenu, OptionsTextMenu, MainTextMenu, CreditsTextMenu;

void SetupPipeMenu(PipeMenu* menu, const char* text, GlyphFont* normal, GlyphFont* highlight,
                   void (*background)(PipeMenu*), int flags);
// Items of the present text ("|" count + 1); 0 without text.
int PipeMenuCount(const PipeMenu& menu);
// Item i's text in a buffer that the next call overwrites (at most 127
// characters); empty past the last item or without text.
const char* PipeMenuItem(const PipeMenu& menu, int i);
int PipeMenuTextWidth(const PipeMenu& menu, const char* text);
void DrawPipeMenu(PipeMenu& menu, int highlighted);
// The hit test: the item clicked, or -1.
int PipeMenuHit(PipeMenu& menu);
void ShowPipeMenu(PipeMenu& menu);
void HidePipeMenu(PipeMenu& menu);
