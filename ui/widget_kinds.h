// The element kinds that dialogs put into a widget set: picture buttons,
// labels, framed buttons, sliders in both orientations, item lists, edit
// lines, tick boxes (check boxes and radio groups) and fill boxes. Every add
// operation takes the set, the parent (may be null), x and y relative to the
// set's origin, then the kind's arguments, and returns the new widget or
// null when the set is full. Pictures and fonts are the caller's globals;
// a kind keeps pointers to them, and an absent picture measures 0 by 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/font.h"
#include "ui/bpx.h"
#include "ui/widgets.h"

// The sum of the widths of the text's glyphs; 0 for a null text or font.
int GetTextWidth(const char* text, const GlyphFont* font);
// The height of the font's "W".
int FontHeight(const GlyphFont* font);

// Fills w x h pixels of the image from (x, y) with one palette index, cut to
// the image; nothing when w or h is 0 or less.
void FillRect(int x, int y, int w, int h, int colour);

struct PictureButton : Widget {
  BpxImage *NormalPic = nullptr, *HoverPic = nullptr, *DisabledPic = nullptr;
};
PictureButton* AddPictureButton(WidgetSet* set, Widget* parent, int x, int y, BpxImage* hover, BpxImage* normal,
                                BpxImage* disabled);

enum : uint8_t { AlignLeft = 0, AlignCentre = 1, AlignRight = 2 };

// A text at an anchor: starting at it, centred on it or ending at it. A
// dialog may change Text and mark the label dirty; the rectangle follows
// the anchor at the next drawing.
struct Label : Widget {
  std::string Text;
  GlyphFont *HoverFont = nullptr, *NormalFont = nullptr, *InactiveFont = nullptr;
  int AnchorX = 0, AnchorY = 0;
  uint8_t Align = AlignLeft;
};
Label* AddLabel(WidgetSet* set, Widget* parent, int x, int y, const char* text, GlyphFont* hover, GlyphFont* normal,
                GlyphFont* disabled, uint8_t align);
// The OnDestroy hook of the kinds that own a text.
void FreeWidgetText(Widget* w);

// A picture with a text centred on it; pressed while the button is held on it.
struct FramedButton : Label {
  BpxImage *NormalPic = nullptr, *PressedPic = nullptr, *DisabledPic = nullptr;
};
FramedButton* AddFramedButton(WidgetSet* set, Widget* parent, int x, int y, const char* text, GlyphFont* hover,
                              GlyphFont* normal, GlyphFont* disabled, BpxImage* pressed, BpxImage* normalPic,
                              BpxImage* disabledPic);

// A scroll bar: two arrows, a track and a thumb. Along the slider is y for
// the vertical one and x for the horizontal one.
struct Slider : Widget {
  int Max = 0;  // 0 or less: empty and inert
  int Pos = 0;  // 0..Max
  int TrackStart = 0;
  int Thickness = 0, TrackLen = 0;
  int LastStep = 0;  // tick count of the last step
  uint8_t ThumbLen = 0, ArrowLen = 0;
  uint8_t Dragging = 0;
  bool Vertical = true;
  BpxImage *PrevDisabled = nullptr, *PrevNormal = nullptr, *PrevPressed = nullptr;
  BpxImage *NextDisabled = nullptr, *NextNormal = nullptr, *NextPressed = nullptr;
  BpxImage *TrackPic = nullptr, *EmptyTrackPic = nullptr, *ThumbPic = nullptr;
};
// The pictures: the previous arrow (up or left) disabled, normal, pressed;
// the next arrow likewise; the track, the empty track, the thumb.
Slider* AddVertSlider(WidgetSet* set, Widget* parent, int x, int y, int max, int pos, BpxImage* prevDisabled,
                      BpxImage* prevNormal, BpxImage* prevPressed, BpxImage* nextDisabled, BpxImage* nextNormal,
                      BpxImage* nextPressed, BpxImage* track, BpxImage* emptyTrack, BpxImage* thumb);
Slider* AddHorzSlider(WidgetSet* set, Widget* parent, int x, int y, int max, int pos, BpxImage* prevDisabled,
                      BpxImage* prevNormal, BpxImage* prevPressed, BpxImage* nextDisabled, BpxImage* nextNormal,
                      BpxImage* nextPressed, BpxImage* track, BpxImage* emptyTrack, BpxImage* thumb);
int GetSliderMax(const Slider* s);
// A new maximum keeps the position inside 0..max (0 while it is 0 or less).
void SetSliderMax(Slider* s, int max);
int GetSliderPos(const Slider* s);

struct ListItem {
  std::string Text;
  int Value = 0;
};
// Lines of text on row pictures, one selected; an attached vertical slider
// scrolls it. A new or cleared list has its first line selected.
struct ItemList : Widget {
  std::vector<std::unique_ptr<ListItem>> Items;
  BpxImage* RowPic = nullptr;
  GlyphFont *SelFont = nullptr, *NormalFont = nullptr;
  uint8_t Lines = 0, LineH = 0;
  int LineW = 0;
  int Count = 0;
  int SelIndex = 0;  // -1 none
  int Top = 0;       // first visible item
  Slider* Scroll = nullptr;
};
ItemList* AddItemList(WidgetSet* set, Widget* parent, int x, int y, int lines, BpxImage* rowPic, GlyphFont* selFont,
                      GlyphFont* normalFont, Slider* scroll);
int ItemListAdd(ItemList* list, const char* text, int value);
void ItemListClear(ItemList* list);
// The n-th item, null past the end.
ListItem* ItemListGet(ItemList* list, int n);
void ItemListSetTop(ItemList* list, int n);
void ItemListSetSelected(ItemList* list, int n);
// The scrolled list of the list dialogs: 6 lines on "r224x28e.bpx" in
// Font16g (selected) and Font16w, with a vertical slider at its right edge
// whose parent is the dialog's background.
ItemList* AddScrolledList(WidgetSet* set, Widget* background, int x, int y);

// A line of text typed into the caller's buffer (capitals, digits, blanks,
// Backspace). The buffer must hold maxLen + 1 bytes; maxLen is at most 126.
struct EditLine : Widget {
  char* Buffer = nullptr;
  int MaxLen = 0;
  GlyphFont *NormalFont = nullptr, *FocusFont = nullptr;
  BpxImage* BackPic = nullptr;
};
constexpr int kEditLineMax = 126;
EditLine* AddEditLine(WidgetSet* set, Widget* parent, int x, int y, char* buffer, int maxLen, BpxImage* backPic,
                      GlyphFont* normalFont, GlyphFont* focusFont);
bool EditLineKey(Widget* w);

// A check box (Group 0) or one box of a radio group (the boxes of one set
// with the same Group).
struct TickBox : Widget {
  WidgetSet* OwnerSet = nullptr;
  BpxImage *OnPic = nullptr, *OffPic = nullptr;
  std::string Text;
  uint8_t State = 0;  // 1 ticked
  int Group = 0;
  GlyphFont *HoverFont = nullptr, *NormalFont = nullptr;
};
void FreeTickBoxText(Widget* w);
TickBox* AddTickBox(WidgetSet* set, Widget* parent, int x, int y, const char* text, int group, int state,
                    BpxImage* onPic, BpxImage* offPic, GlyphFont* hoverFont, GlyphFont* normalFont);

// A rectangle of one colour, from (x, y) to (x + w, y + h); not dirty.
struct FillBox : Widget {
  uint8_t Colour = 0;
};
FillBox* AddFillBox(WidgetSet* set, int x, int y, int w, int h, int colour);
