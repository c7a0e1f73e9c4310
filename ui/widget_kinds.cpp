/*
 * Builds, draws and drives the concrete widgets of a dialog. The add functions claim a slot in the
 * set, turn the relative position into a screen rectangle with inclusive end coordinates and
 * install hooks. The set's pass then calls those hooks: the ones for passing, hovering, clicking
 * and keys change a widget's state and set WidgetDirty, and the Draw hook paints from that state.
 * Widgets also act on each other: a list sets its slider's range and reads back its position, and
 * a radio box clears the others of its group.
 */
#include "ui/widget_kinds.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/rlc.h"
#include "engine/screen.h"
#include "engine/shell.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "ui/interface.h"

int GetTextWidth(const char* text, const GlyphFont* font) {
  if (!text || !font) return 0;
  int w = 0;
  // The bytes are read as unsigned, since a plain char above 127 may be negative and would pick a
  // glyph before font->first.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++)
    w += RlcWidth(font->set, *p + font->first);
  return w;
}

int FontHeight(const GlyphFont* font) { return font ? RlcHeight(font->set, 'W' + font->first) : 0; }

void FillRect(int x, int y, int w, int h, int colour) {
  if (w <= 0 || h <= 0 || !DrawBase) return;
  // Both edges are cut to the image: x -5 with w 20 gives x0 0 and x1 15, so 15 pixels a row. A
  // rectangle wholly outside leaves x0 >= x1 or y0 >= y1 and the loop never runs, which also keeps
  // a negative width from becoming a huge size_t in memset.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, ImagePitch), y1 = std::min(y + h, ImageRows);
  for (int row = y0; row < y1 && x0 < x1; row++)
    std::memset(DrawBase + static_cast<ptrdiff_t>(row) * ImagePitch + x0, static_cast<uint8_t>(colour),
                static_cast<size_t>(x1 - x0));
}

namespace {

// Clearing alone may keep the string's storage, so shrink_to_fit asks for it to be given back; the
// text stays a valid, empty string.
void ReleaseText(std::string& text) {
  text.clear();
  text.shrink_to_fit();
}

int PicW(const BpxImage* p) { return p ? p->Width() : 0; }
int PicH(const BpxImage* p) { return p ? p->Height() : 0; }

// Places a new widget of kind T at (x, y) relative to the set's origin;
// dirty unless told otherwise.
template <class T>
T* Place(WidgetSet* set, Widget* parent, int x, int y) {
  T* w = AddWidget<T>(set);
  if (!w) return nullptr;
  w->parent = parent;
  // The position becomes absolute here, so changing the set's origin later does not move widgets
  // already placed.
  w->WidgetX = set->x0 + x;
  w->WidgetY = set->y0 + y;
  w->Set(WidgetDirty);
  return w;
}

// A rectangle of a picture's size (empty for no picture).
void SizeTo(Widget* w, const BpxImage* pic) {
  // The end coordinates belong to the rectangle, hence the - 1. Without a picture EndX is WidgetX
  // - 1, which the mouse test can never match.
  w->EndX = w->WidgetX + PicW(pic) - 1;
  w->EndY = w->WidgetY + PicH(pic) - 1;
}

// The font a label shows: disabled, hovered or normal.
GlyphFont* LabelFont(const Label* l) {
  // Disabled goes before hovered. A missing special font falls through to the next choice and at
  // last to NormalFont, which may itself be null, so callers test the result.
  if (!l->Has(WidgetEnabled) && l->InactiveFont) return l->InactiveFont;
  if (l->Has(WidgetHovered) && l->HoverFont) return l->HoverFont;
  return l->NormalFont;
}

// The rectangle from the anchor, for a font.
void PlaceLabel(Label* l, const GlyphFont* font) {
  const int w = GetTextWidth(l->Text.c_str(), font);
  // The anchor stays fixed and only the rectangle moves, so repeated calls do not drift. With
  // AnchorX 100 and a text 31 wide, centring gives 85 to 115, right alignment 69 to 99 and left
  // alignment 100 to 130.
  l->WidgetX = l->Align == AlignCentre ? l->AnchorX - (w >> 1) : l->Align == AlignRight ? l->AnchorX - w : l->AnchorX;
  l->WidgetY = l->AnchorY;
  l->EndX = l->WidgetX + w - 1;
  l->EndY = l->WidgetY + FontHeight(font);
}

// ---- Picture button ----

bool DrawPictureButton(Widget* w) {
  auto* b = static_cast<PictureButton*>(w);
  const BpxImage* pic = b->NormalPic;
  // A state without a picture of its own falls back to NormalPic.
  if (!b->Has(WidgetEnabled) && b->DisabledPic)
    pic = b->DisabledPic;
  else if (b->Has(WidgetHovered) && b->HoverPic)
    pic = b->HoverPic;
  DrawBpx(pic, b->WidgetX, b->WidgetY);
  return true;
}

void PictureButtonOver(Widget* w) {
  auto* b = static_cast<PictureButton*>(w);
  if (b->HoverPic != b->NormalPic) b->Set(WidgetDirty);
}

// ---- Label ----

bool DrawLabel(Widget* w) {
  auto* l = static_cast<Label*>(w);
  GlyphFont* font = LabelFont(l);
  if (!font) return false;
  // The hover and disabled fonts may have other widths, so the rectangle is worked out again with
  // the font in use; this also picks up a Text changed since the last drawing.
  PlaceLabel(l, font);
  DrawFontText(l->WidgetX, l->WidgetY, l->Text.c_str(), font);
  return true;
}

void LabelOver(Widget* w) {
  auto* l = static_cast<Label*>(w);
  if (l->HoverFont != l->NormalFont) l->Set(WidgetDirty);
}

// ---- Framed button ----

bool DrawFramedButton(Widget* w) {
  auto* b = static_cast<FramedButton*>(w);
  // The centre comes from the picture's rectangle, not from Align: WidgetX 10 and EndX 109 give cx
  // 59, and a text 41 wide then starts at 59 - 20 = 39.
  const int cx = (b->WidgetX + b->EndX) >> 1, cy = (b->WidgetY + b->EndY) >> 1;
  b->AnchorX = cx;
  b->AnchorY = cy;
  const BpxImage* pic = b->DisabledPic;
  if (b->Has(WidgetEnabled)) pic = b->Has(WidgetHovered) && LeftHeld ? b->PressedPic : b->NormalPic;
  DrawBpx(pic, b->WidgetX, b->WidgetY);
  GlyphFont* font = LabelFont(b);
  if (!font) return true;
  const int tw = GetTextWidth(b->Text.c_str(), font), th = FontHeight(font);
  DrawFontText(cx - (tw >> 1), cy - (th >> 1), b->Text.c_str(), font);
  return true;
}

void FramedButtonOver(Widget* w) {
  // Pass calls this before it sets WidgetHovered, so when the mouse first enters, the flag is
  // still clear and the redraw comes from WidgetHoverLook.
  if (w->Has(WidgetHovered)) w->Set(WidgetDirty);
}

// ---- Sliders ----

// The slider's coordinates along and across it.
struct Axis {
  int along, across;  // the slider's corner
  int mouseAlong;
};
// Swaps x and y for a vertical slider, so one set of formulas serves both orientations. Vertical
// must be set before the call.
Axis AxisOf(const Slider* s) {
  return s->Vertical ? Axis{s->WidgetY, s->WidgetX, my} : Axis{s->WidgetX, s->WidgetY, mx};
}
// Draws a picture at a position given along and across the slider.
void DrawAt(const Slider* s, const BpxImage* pic, int along, int across, bool transparent) {
  const int x = s->Vertical ? across : along, y = s->Vertical ? along : across;
  (transparent ? DrawBpxTransparent : DrawBpx)(pic, x, y);
}
// The mouse in a box given along and across the slider.
bool MouseIn(const Slider* s, int along, int across, int alongLen, int acrossLen) {
  return s->Vertical ? MouseInBox(across, along, acrossLen, alongLen) : MouseInBox(along, across, alongLen, acrossLen);
}
// Maps Pos to the thumb's screen coordinate along the slider. With TrackStart 20, TrackLen 100,
// ThumbLen 12, Max 50 and Pos 25 it gives 20 + 90 * 25 / 50 = 65. Max must not be 0, so callers
// leave early for an empty slider; the product is taken in 64 bits so that a large Max cannot
// overflow it.
int ThumbTop(const Slider* s) {
  return s->TrackStart +
         static_cast<int>(static_cast<int64_t>(s->TrackLen - s->ThumbLen + 2) * s->Pos / s->Max);
}

bool DrawSlider(Widget* w) {
  auto* s = static_cast<Slider*>(w);
  const Axis a = AxisOf(s);
  const int nextAt = s->TrackStart + s->TrackLen;
  if (s->Max <= 0) {
    DrawAt(s, s->EmptyTrackPic, s->TrackStart + 2, a.across, false);
    DrawAt(s, s->PrevDisabled, a.along, a.across, true);
    DrawAt(s, s->NextDisabled, nextAt, a.across, true);
    return true;
  }
  // ArrowLen is two less than the length of the next arrow's picture. For arrows 20 long,
  // TrackStart lies 18 past the corner and the track begins at 20, right behind the first arrow.
  // The second arrow covers the last two pixels of the track, so the track must be drawn first.
  DrawAt(s, s->TrackPic, s->TrackStart + 2, a.across, false);
  const bool prevHeld = LeftHeld && MouseIn(s, a.along, a.across, s->ArrowLen, s->Thickness);
  const bool nextHeld = LeftHeld && MouseIn(s, nextAt, a.across, s->ArrowLen, s->Thickness);
  DrawAt(s, prevHeld ? s->PrevPressed : s->PrevNormal, a.along, a.across, true);
  DrawAt(s, nextHeld ? s->NextPressed : s->NextNormal, nextAt, a.across, true);
  DrawAt(s, s->ThumbPic, ThumbTop(s), a.across + 1, true);
  return true;
}

void SetPos(Slider* s, int pos) {
  // An unchanged position returns early, so ItemListPass can go through here on every pass without
  // forcing a redraw.
  if (pos == s->Pos) return;
  s->Pos = pos;
  s->Set(WidgetDirty);
}

void SliderOver(Widget* w) {
  auto* s = static_cast<Slider*>(w);
  if (s->Max <= 0) return;
  const Axis a = AxisOf(s);
  const uint32_t now = plat::TickCount();
  // Unsigned subtraction keeps the elapsed time right even when the tick count wraps around to 0.
  const uint32_t elapsed = now - static_cast<uint32_t>(s->LastStep);
  // This hook runs only with the mouse over the slider, so a button released elsewhere ends the
  // drag when the mouse next comes back.
  if (!LeftHeld) s->Dragging = 0;
  if (s->Dragging) {
    const int span = s->TrackLen - s->ThumbLen;
    if (span <= 0) return;  // a thumb as long as the track cannot be dragged
    // Puts the middle of the thumb under the mouse. With TrackStart 20, TrackLen 100, ThumbLen 12
    // and Max 50, the mouse at 70 gives (70 - 20 - 6) * 50 / 88 = 25. Near the ends the result can
    // leave 0..Max, so it is clamped below.
    const int64_t pos = static_cast<int64_t>(a.mouseAlong - s->TrackStart - (s->ThumbLen >> 1)) * s->Max / span;
    SetPos(s, static_cast<int>(std::clamp<int64_t>(pos, 0, s->Max)));
    return;
  }
  // Steps and the start of a drag need more than 150 ticks since the last one; a drag already
  // running is handled above and does not wait.
  if (!lp || elapsed <= 150) return;
  // Taken once, before a step changes Pos, so the tests below refer to the thumb where it stood at
  // the press.
  const int thumbTop = ThumbTop(s);
  const int nextAt = s->TrackStart + s->TrackLen;
  auto fired = [&] { s->LastStep = static_cast<int>(now); };
  if (MouseIn(s, a.along, a.across, s->ArrowLen, s->Thickness)) {
    fired();
    SetPos(s, std::max(s->Pos - 1, 0));
  }
  if (MouseIn(s, nextAt, a.across, s->ArrowLen, s->Thickness)) {
    fired();
    SetPos(s, std::min(s->Pos + 1, s->Max));
  }
  if (a.mouseAlong >= s->TrackStart && a.mouseAlong <= thumbTop) {
    fired();
    // A press on the track before the thumb moves six positions back and one behind it six
    // forward, stopping at the ends: Pos 4 goes to 0, and Pos 46 of Max 50 goes to 50.
    SetPos(s, s->Pos <= 6 ? 0 : s->Pos - 6);
  }
  if (a.mouseAlong >= thumbTop + s->ThumbLen && a.mouseAlong <= nextAt - 1) {
    fired();
    SetPos(s, s->Max - s->Pos <= 6 ? s->Max : s->Pos + 6);
  }
  if (MouseIn(s, thumbTop, a.across, s->ThumbLen, s->Thickness)) {
    fired();
    s->Dragging = 1;
  }
}

Slider* AddSlider(bool vertical, WidgetSet* set, Widget* parent, int x, int y, int max, int pos,
                  BpxImage* prevDisabled, BpxImage* prevNormal, BpxImage* prevPressed, BpxImage* nextDisabled,
                  BpxImage* nextNormal, BpxImage* nextPressed, BpxImage* track, BpxImage* emptyTrack,
                  BpxImage* thumb) {
  Slider* s = Place<Slider>(set, parent, x, y);
  if (!s) return nullptr;
  s->Vertical = vertical;
  s->PrevDisabled = prevDisabled;
  s->PrevNormal = prevNormal;
  s->PrevPressed = prevPressed;
  s->NextDisabled = nextDisabled;
  s->NextNormal = nextNormal;
  s->NextPressed = nextPressed;
  s->TrackPic = track;
  s->EmptyTrackPic = emptyTrack;
  s->ThumbPic = thumb;
  s->Thickness = vertical ? PicW(track) : PicH(track);
  s->TrackLen = vertical ? PicH(track) : PicW(track);
  // The thumb and arrow lengths are kept in 8 bits, so these pictures must not measure more than
  // 255 along the slider.
  s->ThumbLen = static_cast<uint8_t>(vertical ? PicH(thumb) : PicW(thumb));
  // A missing arrow picture gives arrows of no length, not of 254.
  s->ArrowLen = static_cast<uint8_t>(std::max((vertical ? PicH(nextNormal) : PicW(nextNormal)) - 2, 0));
  // Needs Vertical and the widget's corner, both set above. TrackStart is an absolute coordinate,
  // so it has to be worked out again if the slider is ever moved.
  const Axis a = AxisOf(s);
  s->TrackStart = a.along + s->ArrowLen;
  const int alongEnd = a.along + s->TrackLen + 2 * s->ArrowLen - 1, acrossEnd = a.across + s->Thickness - 1;
  s->EndX = vertical ? acrossEnd : alongEnd;
  s->EndY = vertical ? alongEnd : acrossEnd;
  // Pos is stored first because SetSliderMax clamps it: pos 9 with max 5 ends as 5.
  s->Pos = pos;
  SetSliderMax(s, max);
  s->Draw = DrawSlider;
  s->OnOver = SliderOver;
  return s;
}

// ---- Item list ----

// The clip window narrowed to a rectangle while it lives, then restored.
class ClipTo {
 public:
  ClipTo(int x, int y, int w, int h)
      : left_(ClipLeft), top_(ClipTop), right_(ClipRight), bottom_(ClipBottom), width_(ClipWidth),
        height_(ClipHeight), pitch_(ClipPitch) {
    // The new window is the overlap with the one in force, so a ClipTo can narrow the drawing area
    // but never widen it.
    ClipLeft = std::max(x, left_);
    ClipTop = std::max(y, top_);
    ClipRight = std::min(x + w - 1, right_);
    ClipBottom = std::min(y + h - 1, bottom_);
    ClipWidth = ClipRight - ClipLeft + 1;
    ClipHeight = ClipBottom - ClipTop + 1;
  }
  ~ClipTo() {
    ClipLeft = left_, ClipTop = top_, ClipRight = right_, ClipBottom = bottom_;
    ClipWidth = width_, ClipHeight = height_, ClipPitch = pitch_;
  }
  ClipTo(const ClipTo&) = delete;
  ClipTo& operator=(const ClipTo&) = delete;

 private:
  int left_, top_, right_, bottom_, width_, height_, pitch_;
};

// A line's text keeps inside its row picture, as far from the right edge
// (where the scroll bar stands) as it starts from the left one.
constexpr int kListTextInset = 8;

bool DrawItemList(Widget* w) {
  auto* l = static_cast<ItemList*>(w);
  for (int i = 0; i < l->Lines; i++) {
    // Neighbouring rows share one pixel line, so the step is LineH - 1: with LineH 28, row 2
    // starts 54 pixels down. ItemListOver divides by the same step and must change with it.
    const int rowY = l->WidgetY + i * (l->LineH - 1);
    DrawBpx(l->RowPic, l->WidgetX, rowY);
    const ListItem* item = ItemListGet(l, l->Top + i);
    if (!item) continue;
    // The clip lives for one round of the loop, so the next row picture is drawn with the former
    // window again.
    ClipTo clip(l->WidgetX, rowY, l->LineW - kListTextInset, l->LineH);
    DrawFontText(l->WidgetX + kListTextInset, rowY + 8, item->Text.c_str(),
                 l->Top + i == l->SelIndex ? l->SelFont : l->NormalFont);
  }
  return true;
}

void ItemListOver(Widget* w) {
  auto* l = static_cast<ItemList*>(w);
  if (!lp) return;
  l->Set(WidgetDirty);
  if (l->LineH <= 1) return;  // no row picture: no lines to pick
  const int line = (my - l->WidgetY) / (l->LineH - 1);
  // A press on a row below the last item selects the last item; in an empty list this gives -1, no
  // selection.
  if (line < l->Lines) l->SelIndex = l->Top + line < l->Count ? l->Top + line : l->Count - 1;
}

void ItemListPass(Widget* w) {
  auto* l = static_cast<ItemList*>(w);
  if (!l->Scroll) return;
  // The range is the number of lines that do not fit: 10 items on 6 lines give Max 4. With 3 items
  // it is -3, the slider shows as empty and Top keeps its value.
  SetSliderMax(l->Scroll, l->Count - l->Lines);
  if (l->Scroll->Max > 0) l->Top = l->Scroll->Pos;
}

// ---- Edit line ----

// The buffer's text, never read past its maxLen + 1 bytes.
size_t EditLength(const EditLine* e) { return strnlen(e->Buffer, static_cast<size_t>(e->MaxLen) + 1); }

bool DrawEditLine(Widget* w) {
  auto* e = static_cast<EditLine*>(w);
  char work[128];
  // At most 126 characters are copied, so with the focus mark and the closing zero they just fit
  // the 128 bytes of work.
  const size_t n = std::min(EditLength(e), static_cast<size_t>(kEditLineMax));
  std::memcpy(work, e->Buffer, n);
  work[n] = 0;
  if (e->Has(WidgetFocused)) std::strcat(work, "_");
  DrawBpx(e->BackPic, e->WidgetX, e->WidgetY);
  DrawFontText(e->WidgetX + 8, e->WidgetY + 4, work, e->Has(WidgetFocused) ? e->FocusFont : e->NormalFont);
  return true;
}

bool EditLineClick(Widget* w) {
  if (!w->Has(WidgetFocused)) w->Set(WidgetDirty);
  w->Set(WidgetFocused);
  // True tells Click to take the focus away from the other widgets of the set.
  return true;
}

// ---- Tick box ----

bool DrawTickBox(Widget* w) {
  auto* t = static_cast<TickBox*>(w);
  DrawBpxTransparent(t->State == 1 ? t->OnPic : t->OffPic, t->WidgetX, t->WidgetY);
  DrawFontText(t->WidgetX + PicW(t->OnPic), t->WidgetY + 4, t->Text.c_str(),
               t->Has(WidgetHovered) ? t->HoverFont : t->NormalFont);
  return true;
}

bool TickBoxClick(Widget* w) {
  auto* t = static_cast<TickBox*>(w);
  t->Set(WidgetDirty);
  if (t->Group == 0) {
    t->State = t->State ? 0 : 1;
    // False leaves the keyboard focus where it is, so ticking a box does not interrupt an edit
    // line.
    return false;
  }
  for (Widget* other : t->OwnerSet->slots) {
    // The slots hold widgets of mixed kinds; the OnClick hook is what marks a tick box, so the
    // cast below is valid only after this test.
    if (!other || other->OnClick != TickBoxClick) continue;
    auto* box = static_cast<TickBox*>(other);
    if (box->Group != t->Group) continue;
    box->State = 0;
    box->Set(WidgetDirty);
  }
  // Must follow the loop, which clears this box too. Clicking a radio box that is already ticked
  // leaves it ticked.
  t->State = 1;
  return false;
}

// ---- Fill box ----

bool DrawFillBox(Widget* w) {
  FillRect(w->WidgetX, w->WidgetY, w->EndX - w->WidgetX + 1, w->EndY - w->WidgetY + 1,
           static_cast<FillBox*>(w)->Colour);
  return true;
}

}  // namespace

// The cast needs a Label or a kind derived from it. TickBox keeps a Text of its own and therefore
// has a separate hook.
void FreeWidgetText(Widget* w) { ReleaseText(static_cast<Label*>(w)->Text); }

void FreeTickBoxText(Widget* w) { ReleaseText(static_cast<TickBox*>(w)->Text); }

PictureButton* AddPictureButton(WidgetSet* set, Widget* parent, int x, int y, BpxImage* hover, BpxImage* normal,
                                BpxImage* disabled) {
  auto* b = Place<PictureButton>(set, parent, x, y);
  if (!b) return nullptr;
  b->HoverPic = hover;
  b->NormalPic = normal;
  b->DisabledPic = disabled;
  SizeTo(b, normal);
  // WidgetHoverLook also makes Pass redraw the button when the mouse leaves it, which
  // PictureButtonOver alone would not do.
  if (hover != normal) b->Set(WidgetHoverLook);
  b->Draw = DrawPictureButton;
  b->OnOver = PictureButtonOver;
  return b;
}

Label* AddLabel(WidgetSet* set, Widget* parent, int x, int y, const char* text, GlyphFont* hover, GlyphFont* normal,
                GlyphFont* disabled, uint8_t align) {
  auto* l = Place<Label>(set, parent, x, y);
  if (!l) return nullptr;
  l->Text = text ? text : "";
  l->HoverFont = hover;
  l->NormalFont = normal;
  l->InactiveFont = disabled;
  l->Align = align;
  l->AnchorX = l->WidgetX;
  l->AnchorY = l->WidgetY;
  // The rectangle must exist before the first drawing, because Pass tests the mouse against it
  // earlier than that.
  PlaceLabel(l, normal);
  l->Set(WidgetHoverLook);
  l->Draw = DrawLabel;
  l->OnOver = LabelOver;
  l->OnDestroy = FreeWidgetText;
  return l;
}

FramedButton* AddFramedButton(WidgetSet* set, Widget* parent, int x, int y, const char* text, GlyphFont* hover,
                              GlyphFont* normal, GlyphFont* disabled, BpxImage* pressed, BpxImage* normalPic,
                              BpxImage* disabledPic) {
  auto* b = Place<FramedButton>(set, parent, x, y);
  if (!b) return nullptr;
  b->Text = text ? text : "";
  b->HoverFont = hover;
  b->NormalFont = normal;
  b->InactiveFont = disabled;
  b->PressedPic = pressed;
  b->NormalPic = normalPic;
  b->DisabledPic = disabledPic;
  SizeTo(b, normalPic);
  b->Set(WidgetHoverLook);
  b->Draw = DrawFramedButton;
  b->OnOver = FramedButtonOver;
  b->OnDestroy = FreeWidgetText;
  return b;
}

Slider* AddVertSlider(WidgetSet* set, Widget* parent, int x, int y, int max, int pos, BpxImage* prevDisabled,
                      BpxImage* prevNormal, BpxImage* prevPressed, BpxImage* nextDisabled, BpxImage* nextNormal,
                      BpxImage* nextPressed, BpxImage* track, BpxImage* emptyTrack, BpxImage* thumb) {
  return AddSlider(true, set, parent, x, y, max, pos, prevDisabled, prevNormal, prevPressed, nextDisabled, nextNormal,
                   nextPressed, track, emptyTrack, thumb);
}

Slider* AddHorzSlider(WidgetSet* set, Widget* parent, int x, int y, int max, int pos, BpxImage* prevDisabled,
                      BpxImage* prevNormal, BpxImage* prevPressed, BpxImage* nextDisabled, BpxImage* nextNormal,
                      BpxImage* nextPressed, BpxImage* track, BpxImage* emptyTrack, BpxImage* thumb) {
  return AddSlider(false, set, parent, x, y, max, pos, prevDisabled, prevNormal, prevPressed, nextDisabled,
                   nextNormal, nextPressed, track, emptyTrack, thumb);
}

int GetSliderMax(const Slider* s) { return s->Max; }
int GetSliderPos(const Slider* s) { return s->Pos; }

void SetSliderMax(Slider* s, int max) {
  if (max != s->Max) s->Set(WidgetDirty);
  s->Max = max;
  // Clamps after the new maximum is stored: Pos 3 becomes 2 when max drops from 4 to 2. A negative
  // max is kept as it is, but Pos becomes 0.
  SetPos(s, std::clamp(s->Pos, 0, std::max(max, 0)));
}

ItemList* AddItemList(WidgetSet* set, Widget* parent, int x, int y, int lines, BpxImage* rowPic, GlyphFont* selFont,
                      GlyphFont* normalFont, Slider* scroll) {
  auto* l = Place<ItemList>(set, parent, x, y);
  if (!l) return nullptr;
  l->Lines = static_cast<uint8_t>(lines);
  l->RowPic = rowPic;
  l->LineH = static_cast<uint8_t>(PicH(rowPic));
  l->LineW = PicW(rowPic);
  l->SelFont = selFont;
  l->NormalFont = normalFont;
  l->Scroll = scroll;
  l->EndX = l->WidgetX + l->LineW;
  l->EndY = l->WidgetY + l->Lines * l->LineH;
  l->Draw = DrawItemList;
  l->OnOver = ItemListOver;
  l->OnPass = ItemListPass;
  return l;
}

int ItemListAdd(ItemList* list, const char* text, int value) {
  list->Set(WidgetDirty);
  // Each item is allocated on its own, so pointers from ItemListGet stay valid while the vector
  // grows, until the list is cleared or destroyed.
  auto item = std::make_unique<ListItem>();
  item->Text = text ? text : "";
  item->Value = value;
  list->Items.push_back(std::move(item));
  // Count has to stay equal to Items.size(), since selection and scrolling use Count while
  // ItemListGet uses the vector.
  list->Count++;
  return value;
}

void ItemListClear(ItemList* list) {
  list->Set(WidgetDirty);
  list->Items.clear();
  list->Count = 0;
  list->SelIndex = 0;
  list->Top = 0;
}

ListItem* ItemListGet(ItemList* list, int n) {
  if (n < 0 || n >= static_cast<int>(list->Items.size())) return nullptr;
  return list->Items[static_cast<size_t>(n)].get();
}

void ItemListSetTop(ItemList* list, int n) {
  if (n != list->Top) list->Set(WidgetDirty);
  list->Top = n;
}

void ItemListSetSelected(ItemList* list, int n) {
  if (n != list->SelIndex) list->Set(WidgetDirty);
  list->SelIndex = n;
  // An index past the end selects the last item: n 9 with Count 4 gives 3.
  if (n >= list->Count) list->SelIndex = list->Count - 1;
  if (list->Count == 0) list->SelIndex = -1;
  // An empty list selects nothing, but its first line stays on top.
  if (list->SelIndex < list->Top) list->Top = std::max(list->SelIndex, 0);
}

ItemList* AddScrolledList(WidgetSet* set, Widget* background, int x, int y) {
  ItemList* list = AddItemList(set, background, x, y, 6, &PicR224x28e, &Font16g, &Font16w, nullptr);
  if (!list) return nullptr;
  // Place adds the set's origin again, so it is subtracted from the list's absolute position here.
  // The maximum of 1000 holds only until ItemListPass sets the real range. The slider is added
  // after the list and so is drawn over its right edge.
  list->Scroll = AddVertSlider(set, background, list->WidgetX + list->LineW - 1 - set->x0, list->WidgetY + 1 - set->y0,
                               1000, 4, &PicSbUpD, &PicSbUpE, &PicSbUpP, &PicSbDnD, &PicSbDnE, &PicSbDnP, &PicSbVbare,
                               &PicSbVbar, &PicSbBtn);
  return list;
}

EditLine* AddEditLine(WidgetSet* set, Widget* parent, int x, int y, char* buffer, int maxLen, BpxImage* backPic,
                      GlyphFont* normalFont, GlyphFont* focusFont) {
  auto* e = Place<EditLine>(set, parent, x, y);
  if (!e) return nullptr;
  // The text stays in the caller's buffer, which must outlive the widget.
  e->Buffer = buffer;
  e->MaxLen = std::clamp(maxLen, 0, kEditLineMax);
  e->BackPic = backPic;
  e->NormalFont = normalFont;
  e->FocusFont = focusFont;
  SizeTo(e, backPic);
  e->Draw = DrawEditLine;
  e->OnClick = EditLineClick;
  e->OnKey = EditLineKey;
  return e;
}

bool EditLineKey(Widget* w) {
  auto* e = static_cast<EditLine*>(w);
  e->Set(WidgetDirty);
  const size_t len = EditLength(e);
  const int key = LastKey;
  if (key == plat::VK_BACK) {
    // Erasing writes a zero over the last character; in an empty buffer the key is still used up.
    if (len > 0) e->Buffer[len - 1] = 0;
    return true;
  }
  if (key == plat::VK_SPACE || (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
    // Leaves room for the closing zero: with MaxLen 8, the eighth character goes to index 7 and
    // the zero to index 8. In a full line the key is used up without effect.
    if (len < static_cast<size_t>(e->MaxLen)) {
      e->Buffer[len] = static_cast<char>(key);
      e->Buffer[len + 1] = 0;
    }
    return true;
  }
  // False leaves KeyWaiting set, so a key not handled here stays available to others.
  return false;
}

TickBox* AddTickBox(WidgetSet* set, Widget* parent, int x, int y, const char* text, int group, int state,
                    BpxImage* onPic, BpxImage* offPic, GlyphFont* hoverFont, GlyphFont* normalFont) {
  auto* t = Place<TickBox>(set, parent, x, y);
  if (!t) return nullptr;
  t->OwnerSet = set;
  t->Text = text ? text : "";
  t->Group = group;
  t->State = static_cast<uint8_t>(state);
  t->OnPic = onPic;
  t->OffPic = offPic;
  t->HoverFont = hoverFont;
  t->NormalFont = normalFont;
  t->EndX = t->WidgetX + PicW(onPic) + GetTextWidth(t->Text.c_str(), hoverFont) + 1;
  t->EndY = t->WidgetY + PicH(onPic) + 1;
  t->Set(WidgetHoverLook);
  t->Draw = DrawTickBox;
  t->OnClick = TickBoxClick;
  t->OnDestroy = FreeTickBoxText;
  return t;
}

FillBox* AddFillBox(WidgetSet* set, int x, int y, int w, int h, int colour) {
  auto* f = Place<FillBox>(set, nullptr, x, y);
  if (!f) return nullptr;
  // Place marks new widgets dirty; clearing that keeps the box undrawn until something marks it.
  f->Clear(WidgetDirty);
  f->Colour = static_cast<uint8_t>(colour);
  // The end coordinates count as part of the box, so w 10 fills 11 columns.
  f->EndX = f->WidgetX + w;
  f->EndY = f->WidgetY + h;
  f->Draw = DrawFillBox;
  return f;
}
