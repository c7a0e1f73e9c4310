// The widget toolkit every menu and dialog is built from: a set of up to
// 512 widgets, each a screen rectangle with flags and hooks; one pass of
// input and drawing over a set, the copy of the changed rectangles to the
// screen, and the modal loop of a dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

enum : uint8_t { WidgetEnabled = 1, WidgetFocused = 2, WidgetHovered = 4, WidgetDirty = 8, WidgetHoverLook = 16 };

struct Widget;
// Every hook takes the widget; a null hook is skipped.
using WidgetHook = bool (*)(Widget* self);
using WidgetAction = void (*)(Widget* self);

// The base record of every element; the kinds derive from it. A new widget
// is Enabled with an empty rectangle and no hooks.
struct Widget {
  virtual ~Widget() = default;
  uint8_t flags = WidgetEnabled;
  // Screen pixels, the set's origin added; the end corner is inclusive.
  int WidgetX = 0, WidgetY = 0, EndX = 0, EndY = 0;
  // User value: a menu item's result code.
  int value = 0;
  // Redrawn whenever the parent is dirty.
  Widget* parent = nullptr;
  WidgetHook OnClick = nullptr;       // true: takes the keyboard focus
  WidgetHook Draw = nullptr;          // result not used
  WidgetHook OnKey = nullptr;         // true: the key was consumed
  WidgetAction OnOver = nullptr;      // the mouse is over it this pass
  WidgetAction OnPass = nullptr;      // every pass while enabled
  WidgetAction OnDestroy = nullptr;   // frees what it owns
  WidgetHook OnUserClick = nullptr;   // the dialog's own click hook

  bool Has(uint8_t flag) const { return (flags & flag) != 0; }
  void Set(uint8_t flag) { flags |= flag; }
  void Clear(uint8_t flag) { flags &= static_cast<uint8_t>(~flag); }
};

constexpr int kWidgetSlots = 512;

// A dialog's widgets in slot order, which is the drawing and hit-testing
// order; slots are never compacted. The set owns its widgets.
//
// A set lives as long as its dialog: the key left waiting when it is made
// and when it goes was pressed on another screen, and is dropped, so that
// each screen sees only its own keys.
struct WidgetSet {
  int x0 = 0, y0 = 0;
  Widget* slots[kWidgetSlots] = {};
  WidgetSet() : WidgetSet(0, 0) {}
  WidgetSet(int x, int y);
  ~WidgetSet();
  WidgetSet(const WidgetSet&) = delete;
  WidgetSet& operator=(const WidgetSet&) = delete;
};

// The in-game screen's widgets, laid out by the game's screen layout.
extern WidgetSet GameScreenSet;

// Result codes of the dialogs' items (one code may mean different things
// in different dialogs).
enum : int {
  ChoiceNone = -1,
  ChoiceGraphics = 224,
  ChoiceSound = 225,
  ChoiceOptions = 231,
  ChoiceHelp = 232,
  ChoiceSingle = 241,  // also: a game or the editor is set up and ready
  ChoiceNetwork = 242,
  ChoiceVideo = 243,
  ChoiceContinue = 244,
  ChoiceOk = 245,
  ChoiceCancel = 246,
  ChoiceLoad = 247,
  ChoiceSave = 248,
  ChoiceCreate = 249,
  ChoiceJoin = 250,  // also: the host starts the network game
  ChoiceRefresh = 251,
  ChoiceEditor = 252,  // also: speed, in the options dialog
  ChoiceAllPlayers = 253,
  ChoiceExit = 255,
};

// The result code of the last pressed menu item; -1 while none.
extern int MenuChoice;
// Set by a sub-dialog that changed the game; the game and editor menus
// stay open after a sub-dialog that leaves it clear.
extern uint8_t DialogDone;

void InitWidgetSet(WidgetSet* set, int x0, int y0);
// Runs every widget's OnDestroy in slot order, frees it, empties its slot.
void DestroyWidgets(WidgetSet* set);
void DestroyWidgetSet(WidgetSet* set);
// DestroyWidgets, then deletes the set itself when bit 0 of free is set
// (only for a set made with new).
void DeleteWidgetSet(WidgetSet* set, int free);
void MarkWidgetsDirty(WidgetSet* set);

// Puts a new widget of kind T into the first empty slot; null (and nothing
// made) when all 512 are used.
Widget* PlaceWidget(WidgetSet* set, std::unique_ptr<Widget> widget);
template <class T>
T* AddWidget(WidgetSet* set) {
  return static_cast<T*>(PlaceWidget(set, std::make_unique<T>()));
}

// A bare rectangle to flush, from (x0 + x, y0 + y) to (x0 + x + w,
// y0 + y + h) inclusive; not dirty.
Widget* AddRegion(WidgetSet* set, int x, int y, int w, int h);

// One input-and-draw pass over the set; ends with the end of the input
// pass.
void ProcessWidgets(WidgetSet* set);
// Copies every dirty widget's rectangle to the screen, the cursor with it.
void FlushWidgets(WidgetSet* set);

// The mouse in x0..x1 by y0..y1, all bounds inclusive.
bool MouseInRect(int x0, int y0, int x1, int y1);
bool MouseInBox(int x, int y, int w, int h);

// Takes every waiting message off the queue and dispatches it; true when a
// quit message came (it is put back for the program's message loop). While
// the window was closed from outside, a pending dialog choice becomes
// cancel, so every modal loop ends.
bool PumpMessages();

// Menu items' OnUserClick: MenuChoice = the item's value; takes the click.
bool ChooseItem(Widget* item);

// The modal loop of a dialog: MenuChoice = -1; then pump, the dialog's own
// per-pass updates, one widget pass and the flush, until an item is
// pressed. Returns MenuChoice.
int RunDialog(WidgetSet* set, const std::function<void()>& perPass = {});
