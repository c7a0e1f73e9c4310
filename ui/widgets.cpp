/*
 * Owns the widgets of a set and runs the modal loop that feeds them input and shows them.
 * RunDialog repeats four steps: pump messages, call the dialog's own function, let ProcessWidgets
 * run hooks and draw into the image, and let FlushWidgets copy dirty rectangles to the screen. The
 * loop ends once MenuChoice is no longer ChoiceNone. Slot order decides both who sees input first
 * and who is drawn on top.
 */
#include "engine/cursor.h"
#include "ui/widgets.h"

#include "engine/shell.h"
#include "platform/platform.h"
#include "ui/bpx.h"
#include "ui/input.h"

WidgetSet GameScreenSet;
int MenuChoice = ChoiceNone;
uint8_t DialogDone = 0;

WidgetSet::WidgetSet(int x, int y) : x0(x), y0(y) { KeyWaiting = 0; }

WidgetSet::~WidgetSet() {
  DestroyWidgets(this);
  KeyWaiting = 0;
}

void InitWidgetSet(WidgetSet* set, int x0, int y0) {
  set->x0 = x0;
  set->y0 = y0;
  // The slots are only set to null and nothing is deleted, so a set in use must go through
  // DestroyWidgets first.
  for (Widget*& w : set->slots) w = nullptr;
}

void DestroyWidgets(WidgetSet* set) {
  for (Widget*& w : set->slots) {
    if (!w) continue;
    if (w->OnDestroy) w->OnDestroy(w);
    delete w;
    // A null slot makes a second call harmless, as when DeleteWidgetSet empties the set and the
    // destructor then runs over it again.
    w = nullptr;
  }
}

void DestroyWidgetSet(WidgetSet* set) { DestroyWidgets(set); }

void DeleteWidgetSet(WidgetSet* set, int free) {
  DestroyWidgets(set);
  if (free & 1) delete set;
}

void MarkWidgetsDirty(WidgetSet* set) {
  for (Widget* w : set->slots)
    if (w) w->Set(WidgetDirty);
}

Widget* PlaceWidget(WidgetSet* set, std::unique_ptr<Widget> widget) {
  for (Widget*& slot : set->slots)
    if (!slot) return slot = widget.release();
  return nullptr;
}

Widget* AddRegion(WidgetSet* set, int x, int y, int w, int h) {
  Widget* r = AddWidget<Widget>(set);
  if (!r) return nullptr;
  r->WidgetX = set->x0 + x;
  r->WidgetY = set->y0 + y;
  r->EndX = set->x0 + x + w;
  r->EndY = set->y0 + y + h;
  return r;
}

bool MouseInRect(int x0, int y0, int x1, int y1) { return mx >= x0 && mx <= x1 && my >= y0 && my <= y1; }
bool MouseInBox(int x, int y, int w, int h) { return MouseInRect(x, y, x + w - 1, y + h - 1); }

namespace {

void Click(WidgetSet* set, Widget* w) {
  if (w->OnUserClick) {
    w->OnUserClick(w);
    lp = 0;
  }
  // The widget is read again after its user hook, so that hook must not destroy it.
  if (!w->OnClick) return;
  if (w->OnClick(w)) {
    // The focus moves here; a widget that loses it is redrawn without its
    // focused look.
    for (Widget* other : set->slots) {
      if (!other || other == w || !other->Has(WidgetFocused)) continue;
      other->Clear(WidgetFocused);
      other->Set(WidgetDirty);
    }
    w->Set(WidgetFocused);
  }
  lp = 0;
}

void Pass(WidgetSet* set, Widget* w) {
  if (w->OnPass) w->OnPass(w);
  // The first focused widget that accepts the key uses it up; later slots no longer see it.
  if (w->Has(WidgetFocused) && w->OnKey && KeyWaiting && w->OnKey(w)) KeyWaiting = 0;
  if (MouseInRect(w->WidgetX, w->WidgetY, w->EndX, w->EndY)) {
    if (w->OnOver) w->OnOver(w);
    if (w->Has(WidgetHoverLook)) w->Set(WidgetDirty);
    w->Set(WidgetHovered);
    if (lp && (w->OnUserClick || w->OnClick)) Click(set, w);
  } else {
    if (w->Has(WidgetHovered) && w->Has(WidgetHoverLook)) w->Set(WidgetDirty);
    w->Clear(WidgetHovered);
  }
}

}  // namespace

void ProcessWidgets(WidgetSet* set) {
  // Drawing pumps the messages (every 65th sprite), so a click can be pressed
  // and released while this pass runs, after the widget under it was passed;
  // ending the pass would drop it unseen. It is kept for the next pass.
  const bool pressedBefore = !InputPassDone;
  for (Widget* w : set->slots) {
    if (!w) continue;
    if (w->Has(WidgetEnabled)) {
      Pass(set, w);
    } else {
      // A disabled widget only shows itself, every pass.
      if (w->Draw) w->Draw(w);
      w->Set(WidgetDirty);
    }
  }
  // Drawing waits until every widget has been passed, so a radio box cleared by a later slot
  // already shows it in this pass.
  for (Widget* w : set->slots)
    if (w && w->Draw && (w->Has(WidgetDirty) || (w->parent && w->parent->Has(WidgetDirty)))) w->Draw(w);
  const bool pressedDuring = !pressedBefore && !InputPassDone;
  const uint8_t left = lp, right = rp;
  EndInputPass();
  if (!pressedDuring) return;
  lp |= left;
  rp |= right;
  InputPassDone = 0;
}

void FlushWidgets(WidgetSet* set) {
  DrawCursorImage();
  for (Widget* w : set->slots) {
    if (!w || !w->Has(WidgetDirty)) continue;
    CopyRectToScreen(w->WidgetX, w->WidgetY, w->EndX - w->WidgetX + 1, w->EndY - w->WidgetY + 1);
    // Only this clears the flag; without a flush, a dirty widget is drawn again on the next pass.
    w->Clear(WidgetDirty);
  }
  RedrawMouseCursor();
}

bool PumpMessages() {
  bool quit = false;
  plat::Msg m;
  while (plat::PeekMsg(m, true)) {
    if (m.message == plat::WM_QUIT) {
      // The program's message loop ends on it; a dialog only stops pumping.
      plat::PostQuit(static_cast<int>(m.wParam));
      quit = true;
      // Without the break, the next PeekMsg could fetch the quit just posted again and the loop
      // would not end.
      break;
    }
    plat::DispatchMsg(m);
  }
  if (plat::QuitRequested() && MenuChoice == ChoiceNone) MenuChoice = ChoiceCancel;
  return quit;
}

bool ChooseItem(Widget* item) {
  MenuChoice = item->value;
  lp = 0;
  return true;
}

int RunDialog(WidgetSet* set, const std::function<void()>& perPass) {
  MenuChoice = ChoiceNone;
  // The test comes last, so even a dialog opened after a quit request runs one full pass before it
  // returns ChoiceCancel.
  do {
    PumpMessages();
    if (perPass) perPass();
    ProcessWidgets(set);
    FlushWidgets(set);
  } while (MenuChoice == ChoiceNone);
  return MenuChoice;
}
