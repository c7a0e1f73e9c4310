// The widget toolkit: one pass of input and drawing over a set, the flush of
// the dirty rectangles, the set's slots, the pump and the modal loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "tests/harness/ui_fixture.h"
#include "ui/widgets.h"

namespace {

std::vector<std::string> g_log;

// A widget that logs its hook calls as "name:Hook".
struct LogWidget : Widget {
  std::string name;
  bool takesFocus = false, consumesKey = true;
};
LogWidget* L(Widget* w) { return static_cast<LogWidget*>(w); }
void Log(Widget* w, const char* hook) { g_log.push_back(L(w)->name + ":" + hook); }

void LogPass(Widget* w) { Log(w, "Pass"); }
void LogOver(Widget* w) { Log(w, "Over"); }
void LogDestroy(Widget* w) { Log(w, "Destroy"); }
bool LogKey(Widget* w) {
  Log(w, "Key");
  return L(w)->consumesKey;
}
bool LogClick(Widget* w) {
  Log(w, "Click");
  return L(w)->takesFocus;
}
bool LogUserClick(Widget* w) {
  Log(w, "UserClick");
  return true;
}
bool LogDraw(Widget* w) {
  Log(w, "Draw");
  return true;
}

// One widget of a case: its rectangle, flags, and hooks by letter (P pass,
// K key, O over, C click, U user click, D draw); F: its click takes the
// focus, N: its key hook declines; a parent by slot, -1 for none.
struct Spec {
  const char* name;
  int x0, y0, x1, y1;
  uint8_t flags;
  const char* hooks;
  int parent = -1;
};

constexpr uint8_t E = WidgetEnabled, F = WidgetFocused, H = WidgetHovered, D = WidgetDirty, HL = WidgetHoverLook;

LogWidget* Make(WidgetSet* set, const Spec& s) {
  auto* w = AddWidget<LogWidget>(set);
  w->name = s.name;
  w->WidgetX = s.x0;
  w->WidgetY = s.y0;
  w->EndX = s.x1;
  w->EndY = s.y1;
  w->flags = s.flags;
  for (const char* h = s.hooks; *h; h++) {
    switch (*h) {
      case 'P': w->OnPass = LogPass; break;
      case 'K': w->OnKey = LogKey; break;
      case 'O': w->OnOver = LogOver; break;
      case 'C': w->OnClick = LogClick; break;
      case 'U': w->OnUserClick = LogUserClick; break;
      case 'D': w->Draw = LogDraw; break;
      case 'F': w->takesFocus = true; break;
      case 'N': w->consumesKey = false; break;
    }
  }
  if (s.parent >= 0) w->parent = set->slots[s.parent];
  return w;
}

struct PassCase {
  const char* what;
  std::vector<Spec> widgets;
  int mx, my;
  uint8_t lp, key;  // the click latch (the button is held) and KeyWaiting
  std::vector<std::string> log;
  uint8_t lpAfter, keyAfter;
  std::vector<uint8_t> flagsAfter;
};

TEST_F(UiTest, ProcessWidgetsTable) {
  const PassCase cases[] = {
      {"every hook of one widget, in order",
       {{"a", 10, 10, 20, 20, E | F | D, "PKOCUD"}},
       15, 15, 1, 1,
       {"a:Pass", "a:Key", "a:Over", "a:UserClick", "a:Click", "a:Draw"},
       0, 0,
       {E | F | H | D}},
      {"the first widget with a click hook takes the click; later ones are hovered only",
       {{"bare", 0, 0, 100, 100, E, "O"}, {"b", 0, 0, 100, 100, E, "OC"}, {"c", 0, 0, 100, 100, E, "OCU"}},
       50, 50, 1, 0,
       {"bare:Over", "b:Over", "b:Click", "c:Over"},
       0, 0,
       {E | H, E | H, E | H}},
      {"a widget without click hooks leaves the click for the map",
       {{"a", 0, 0, 100, 100, E, "O"}},
       50, 50, 1, 0,
       {"a:Over"},
       1, 0,
       {E | H}},
      {"a click taking the focus moves it and redraws the widget that lost it",
       {{"old", 0, 0, 10, 10, E | F, "KD"}, {"new", 20, 20, 30, 30, E, "CFD"}},
       25, 25, 1, 0,
       {"new:Click", "old:Draw"},
       0, 0,
       {E | D, E | F | H}},
      {"a click that does not take the focus leaves it",
       {{"old", 0, 0, 10, 10, E | F, "K"}, {"box", 20, 20, 30, 30, E, "C"}},
       25, 25, 1, 0,
       {"box:Click"},
       0, 0,
       {E | F, E | H}},
      {"a key goes only to the focused widget and stays when declined",
       {{"plain", 0, 0, 10, 10, E, "K"}, {"focus", 0, 0, 10, 10, E | F, "KN"}},
       500, 500, 0, 1,
       {"focus:Key"},
       0, 1,
       {E, E | F}},
      {"no key waiting: no key hook",
       {{"focus", 0, 0, 10, 10, E | F, "K"}},
       500, 500, 0, 0,
       {},
       0, 0,
       {E | F}},
      {"a disabled widget is only drawn, and every pass",
       {{"off", 0, 0, 100, 100, F | H, "PKOCUD"}},
       50, 50, 1, 1,
       {"off:Draw", "off:Draw"},
       1, 1,
       {F | H | D}},
      {"both corners are inside, one past them is not",
       {{"a", 10, 10, 20, 20, E, "O"}, {"b", 20, 20, 30, 30, E, "O"}, {"c", 21, 21, 30, 30, E, "O"}},
       20, 20, 0, 0,
       {"a:Over", "b:Over"},
       0, 0,
       {E | H, E | H, E}},
      {"a hover look is redrawn while the mouse is over it",
       {{"a", 0, 0, 10, 10, E | HL, "OD"}},
       5, 5, 0, 0,
       {"a:Over", "a:Draw"},
       0, 0,
       {E | HL | H | D}},
      {"a hover look is redrawn once when the mouse leaves",
       {{"left", 0, 0, 10, 10, E | HL | H, "D"}, {"away", 0, 0, 10, 10, E | HL, "D"}, {"plain", 0, 0, 10, 10, E | H, "D"}},
       50, 50, 0, 0,
       {"left:Draw"},
       0, 0,
       {E | HL | D, E | HL, E}},
      {"a dirty parent redraws its clean children",
       {{"back", 0, 0, 100, 100, E | D, "D"}, {"child", 10, 10, 20, 20, E, "D", 0}, {"other", 10, 10, 20, 20, E, "D"}},
       500, 500, 0, 0,
       {"back:Draw", "child:Draw"},
       0, 0,
       {E | D, E, E}},
  };
  for (const PassCase& c : cases) {
    DestroyWidgets(&set);
    for (const Spec& s : c.widgets) Make(&set, s);
    g_log.clear();
    mx = c.mx;
    my = c.my;
    lp = LeftHeld = c.lp;
    KeyWaiting = c.key;
    ProcessWidgets(&set);
    EXPECT_EQ(g_log, c.log) << c.what;
    EXPECT_EQ(lp, c.lpAfter) << c.what;
    EXPECT_EQ(KeyWaiting, c.keyAfter) << c.what;
    std::vector<uint8_t> flags;
    for (size_t i = 0; i < c.widgets.size(); i++) flags.push_back(set.slots[i]->flags);
    EXPECT_EQ(flags, c.flagsAfter) << c.what;
  }
}

TEST_F(UiTest, APassEndsTheInputPassKeepingOnlyAHeldClick) {
  for (uint8_t held : {0, 1}) {
    lp = 1;
    LeftHeld = held;
    InputPassDone = 0;
    ProcessWidgets(&set);
    EXPECT_EQ(lp, held);
    EXPECT_EQ(InputPassDone, 1);
  }
}

// Drawing pumps the messages; a quick click that arrives while a pass draws,
// after the widget under it was passed, reaches the next pass whichever
// button it was. A click the pass saw but nobody took still ends with it.
TEST_F(UiTest, AClickArrivingWhileAPassDrawsReachesTheNextPass) {
  static bool right;
  static int presses;
  for (bool r : {false, true}) {
    right = r;
    presses = 0;
    g_log.clear();
    DestroyWidgets(&set);
    InitWidgetSet(&set, 0, 0);
    Make(&set, {"button", 10, 10, 50, 30, E, "U"});
    Widget* painter = Make(&set, {"painter", 100, 100, 120, 120, E | D, ""});
    painter->Draw = [](Widget*) {
      if (presses++) return true;
      const intptr_t at = plat::MakeLParam(20, 20);
      GameWndProc(right ? plat::WM_RBUTTONDOWN : plat::WM_LBUTTONDOWN, right ? plat::MK_RBUTTON : plat::MK_LBUTTON, at);
      GameWndProc(right ? plat::WM_RBUTTONUP : plat::WM_LBUTTONUP, 0, at);
      return true;
    };
    lp = rp = LeftHeld = RightHeld = 0;
    InputPassDone = 1;
    ProcessWidgets(&set);
    EXPECT_TRUE(g_log.empty()) << r;
    EXPECT_EQ(right ? rp : lp, 1) << r;
    ProcessWidgets(&set);
    EXPECT_EQ(g_log, r ? std::vector<std::string>{} : std::vector<std::string>{"button:UserClick"}) << r;
    EXPECT_EQ(lp | rp, 0) << r;  // the pass that saw it ends it
  }
}

TEST_F(UiTest, SlotsFillInOrderAndTheSetOwnsItsWidgets) {
  WidgetSet origin(100, 50);
  Widget* r = AddRegion(&origin, 10, 20, 30, 40);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::vector<int>({r->WidgetX, r->WidgetY, r->EndX, r->EndY}), std::vector<int>({110, 70, 140, 110}));
  EXPECT_EQ(r->flags, WidgetEnabled);  // a region is not dirty
  EXPECT_EQ(origin.slots[0], r);

  for (int i = 0; i < kWidgetSlots; i++) {
    LogWidget* w = Make(&set, {"w", 0, 0, 1, 1, E, ""});
    ASSERT_NE(w, nullptr) << i;
    w->OnDestroy = LogDestroy;
    w->name = std::to_string(i);
  }
  EXPECT_EQ(AddRegion(&set, 0, 0, 1, 1), nullptr);
  EXPECT_EQ(AddWidget<LogWidget>(&set), nullptr);
  EXPECT_EQ(L(set.slots[kWidgetSlots - 1])->name, std::to_string(kWidgetSlots - 1));

  MarkWidgetsDirty(&set);
  int dirty = 0;
  for (Widget* w : set.slots) dirty += w->Has(WidgetDirty);
  EXPECT_EQ(dirty, kWidgetSlots);

  g_log.clear();
  DeleteWidgetSet(&set, 0);
  ASSERT_EQ(g_log.size(), static_cast<size_t>(kWidgetSlots));
  EXPECT_EQ(g_log.front(), "0:Destroy");
  EXPECT_EQ(g_log.back(), "511:Destroy");
  for (Widget* w : set.slots) EXPECT_EQ(w, nullptr);
  // An emptied set takes widgets again from slot 0.
  EXPECT_EQ(AddRegion(&set, 0, 0, 1, 1), set.slots[0]);

  // A set made with new goes with its widgets.
  auto* heap = new WidgetSet;
  Make(heap, {"h", 0, 0, 1, 1, E, ""})->OnDestroy = LogDestroy;
  g_log.clear();
  DeleteWidgetSet(heap, 1);
  EXPECT_EQ(g_log, std::vector<std::string>{"h:Destroy"});
}

TEST_F(UiTest, MouseBoundsAreInclusive) {
  struct Case {
    int mx, my;
    bool inRect, inBox;  // rect 10..20 x 30..40; box (10, 30) 11 x 11
  };
  const Case cases[] = {{10, 30, true, true}, {20, 40, true, true}, {21, 40, false, false},
                        {20, 41, false, false}, {9, 35, false, false}, {15, 29, false, false}};
  for (const Case& c : cases) {
    mx = c.mx;
    my = c.my;
    EXPECT_EQ(MouseInRect(10, 30, 20, 40), c.inRect) << c.mx << "," << c.my;
    EXPECT_EQ(MouseInBox(10, 30, 11, 11), c.inBox) << c.mx << "," << c.my;
  }
}

TEST_F(UiTest, FlushCopiesExactlyTheDirtyRectangles) {
  PatternImage();
  FillSurface(0);
  Make(&set, {"back", 0, 0, 300, 200, E | D, "D"});            // dirty
  Make(&set, {"child", 50, 50, 99, 79, E, "D", 0});            // clean, redrawn with its parent
  Make(&set, {"edge", 780, 590, 830, 640, E | D, ""});         // dirty, past the screen's corner
  Make(&set, {"clean", 400, 300, 450, 350, E, ""});
  FlushWidgets(&set);
  const std::vector<uint8_t> screen = plat::DisplaySnapshot();
  int wrong = 0;
  for (int y = 0; y < 600; y++)
    for (int x = 0; x < 800; x++) {
      bool copied = (x <= 300 && y <= 200) || (x >= 780 && y >= 590);
      wrong += At(screen, x, y) != (copied ? Image(x, y) : 0);
    }
  EXPECT_EQ(wrong, 0);
  for (Widget* w : set.slots)
    if (w) {
      EXPECT_FALSE(w->Has(WidgetDirty));
    }
}

// A menu item that picks its value.
Widget* Item(WidgetSet* set, int x, int y, int value) {
  Widget* w = AddRegion(set, x, y, 99, 19);
  w->value = value;
  w->OnUserClick = ChooseItem;
  return w;
}

TEST_F(UiTest, ADialogRunsUntilAnItemIsPressed) {
  using namespace plat::headless;
  ASSERT_TRUE(plat::RegisterWindowClass("Kernel", GameWndProc));
  ASSERT_TRUE(plat::CreateMainWindow("Kernel", "Game", 0, 0, 800, 600));
  WidgetSet dialog(100, 100);
  Item(&dialog, 0, 0, ChoiceOk);
  Item(&dialog, 0, 30, ChoiceCancel);
  // A miss, then a click on the second item (from y 130 to 149).
  ScriptStep({LeftDown(300, 300), LeftUp(300, 300)});
  ScriptStep({});
  ScriptStep({LeftDown(150, 149), LeftUp(150, 149)});
  int passes = 0;
  EXPECT_EQ(RunDialog(&dialog, [&] { passes++; }), ChoiceCancel);
  EXPECT_EQ(passes, 4);  // the first step arrives at the first pass's end
  EXPECT_EQ(lp, 0);
}

TEST_F(UiTest, AQuitRequestEndsEveryDialogAsCancel) {
  ASSERT_TRUE(plat::RegisterWindowClass("Kernel", GameWndProc));
  ASSERT_TRUE(plat::CreateMainWindow("Kernel", "Game", 0, 0, 800, 600));
  WidgetSet dialog;
  Item(&dialog, 0, 0, ChoiceOk);
  int passes = 0;
  plat::RequestQuit();
  EXPECT_EQ(RunDialog(&dialog, [&] { passes++; }), ChoiceCancel);
  EXPECT_EQ(passes, 1);
  // A nested dialog opened after it ends the same way.
  EXPECT_EQ(RunDialog(&dialog), ChoiceCancel);
  // A choice already made is kept.
  MenuChoice = ChoiceOk;
  PumpMessages();
  EXPECT_EQ(MenuChoice, ChoiceOk);
}

TEST_F(UiTest, PumpDispatchesEverythingAndLeavesTheQuitForTheProgram) {
  ASSERT_TRUE(plat::RegisterWindowClass("Kernel", GameWndProc));
  ASSERT_TRUE(plat::CreateMainWindow("Kernel", "Game", 0, 0, 800, 600));
  plat::headless::Post(plat::headless::KeyDown(plat::VK_SPACE));
  EXPECT_FALSE(PumpMessages());
  EXPECT_EQ(LastKey, plat::VK_SPACE);
  EXPECT_EQ(KeyWaiting, 1);

  plat::PostQuit(3);
  plat::headless::Post(plat::headless::KeyDown('A'));
  EXPECT_TRUE(PumpMessages());
  EXPECT_EQ(LastKey, 'A');  // the queue comes before the quit
  plat::Msg m;
  ASSERT_TRUE(plat::PeekMsg(m, true));
  EXPECT_EQ(m.message, static_cast<uint32_t>(plat::WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
}

}  // namespace
