// The widget kinds: edit lines, sliders with the virtual clock, item lists,
// tick boxes and radio groups, labels and buttons, fill boxes, text widths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/keys.h"
#include "tests/harness/ui_fixture.h"
#include "ui/interface.h"
#include "ui/widget_kinds.h"

namespace {

// Drives each widget kind directly and checks its fields, its edited buffer and the pixels it
// leaves in the image. A test adds widgets to the fixture's set, writes the input globals (mouse
// position, button, waiting key) and the virtual clock by hand, then runs ProcessWidgets for one
// pass or calls a widget's Draw. Expected pixels come from the loaded interface pictures and from
// two block fonts whose ink colours, 200 and 201, tell which font was used. The input globals keep
// their values between passes, so a test must move the mouse away or release the button itself.
// Table tests empty the set before each case.
class KindsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    LoadInterface();
    // A picture that failed to load would otherwise show up later as odd sizes or pixels, so setup
    // stops here if loading put up a message box.
    ASSERT_TRUE(plat::MessageBoxLog().empty());
    // Glyphs 4 wide and 6 high in colour 200 for small, 6 wide and 8 high in colour 201 for big.
    // Widths and colours both differ, so a pixel or an extent is enough to tell the fonts apart.
    font = BlockFont(4, 6, 200);
    InitGlyphFont(&small, font.get(), 0);
    wide = BlockFont(6, 8, 201);
    InitGlyphFont(&big, wide.get(), 0);
  }
  // One pass with the mouse at (x, y), the button pressed and held.
  void ClickAt(int x, int y) {
    // The button is let go only after the pass, so no widget has seen the release when this
    // returns. That is why a slider can still be checked for Dragging afterwards. The mouse stays
    // at (x, y) for later passes.
    mx = x;
    my = y;
    lp = LeftHeld = 1;
    ProcessWidgets(&set);
    LeftHeld = lp = 0;
  }
  // These own the glyph sets the two fonts are initialised from, so they have to live as long as
  // the fonts are used.
  std::unique_ptr<RlcSet> font, wide;
  GlyphFont small, big;
};

TEST_F(KindsTest, TextWidthAndHeight) {
  // Five glyphs of 4 pixels, the blank counted like a letter.
  EXPECT_EQ(GetTextWidth("ABC D", &small), 20);
  EXPECT_EQ(GetTextWidth("", &small), 0);
  EXPECT_EQ(GetTextWidth(nullptr, &small), 0);
  EXPECT_EQ(GetTextWidth("Ж", &big), 6);  // a code page 1251 byte above 127
  EXPECT_EQ(FontHeight(&big), 8);
  // A font that was never given a glyph set measures as 0 wide, the same answer as for a null or
  // empty text.
  GlyphFont none;
  EXPECT_EQ(GetTextWidth("ABC", &none), 0);
}

// Calls the key handler directly with LastKey set, so neither focus nor KeyWaiting plays a part.
// The result tells whether the key was taken; keys it does not know are refused and leave the text
// alone.
TEST_F(KindsTest, EditLineKeyTable) {
  struct Case {
    const char* what;
    const char* before;
    int maxLen;
    int key;
    bool consumed;
    const char* after;
  };
  const Case cases[] = {
      {"a letter", "AB", 20, 'C', true, "ABC"},
      {"a digit", "AB", 20, '7', true, "AB7"},
      {"a blank", "AB", 20, plat::VK_SPACE, true, "AB "},
      {"into an empty line", "", 20, 'Z', true, "Z"},
      {"at the maximum: consumed, unchanged", "ABC", 3, 'D', true, "ABC"},
      {"a digit at the maximum", "ABC", 3, '1', true, "ABC"},
      {"Backspace", "ABC", 20, plat::VK_BACK, true, "AB"},
      {"Backspace on an empty line", "", 20, plat::VK_BACK, true, ""},
      {"lower-case codes are other keys", "AB", 20, 'a', false, "AB"},
      {"Enter is left waiting", "AB", 20, plat::VK_RETURN, false, "AB"},
      {"a key past Z", "AB", 20, 0x5B, false, "AB"},
      {"a text longer than the maximum takes nothing more", "ABCDEFG", 3, 'H', true, "ABCDEFG"},
      {"Backspace on it stays inside maxLen + 1 bytes", "ABCDEFG", 3, plat::VK_BACK, true, "ABC"},
  };
  for (const Case& c : cases) {
    DestroyWidgets(&set);
    char buffer[32] = {};
    std::strcpy(buffer, c.before);
    EditLine* e = AddEditLine(&set, nullptr, 10, 10, buffer, c.maxLen, &PicR224x28e, &small, &big);
    // Cleared so that the check below can only pass if the key handler set the flag again. It does
    // so even for keys it does not take.
    e->Clear(WidgetDirty);
    LastKey = c.key;
    EXPECT_EQ(EditLineKey(e), c.consumed) << c.what;
    EXPECT_STREQ(buffer, c.after) << c.what;
    EXPECT_TRUE(e->Has(WidgetDirty)) << c.what;
  }
}

TEST_F(KindsTest, EditLinesTakeKeysOnlyWithTheFocusAndDrawBounded) {
  char first[21] = "AB", second[21] = "";
  EditLine* a = AddEditLine(&set, nullptr, 0, 0, first, 20, &PicR224x28e, &small, &big);
  EditLine* b = AddEditLine(&set, nullptr, 0, 40, second, 20, &PicR224x28e, &small, &big);
  // Ends are inclusive: a 224 by 28 picture at (0, 0) ends at (223, 27). The second line therefore
  // covers rows 40 to 67, and the click at y 45 falls on it.
  EXPECT_EQ(std::vector<int>({a->EndX, a->EndY}), std::vector<int>({223, 27}));
  ClickAt(5, 45);  // on the second
  EXPECT_TRUE(b->Has(WidgetFocused));
  EXPECT_FALSE(a->Has(WidgetFocused));
  LastKey = 'Q';
  KeyWaiting = 1;
  // With the mouse away from both lines, only the focus left by the click can decide which one
  // gets the key.
  mx = my = 500;
  ProcessWidgets(&set);
  EXPECT_STREQ(first, "AB");
  EXPECT_STREQ(second, "Q");
  EXPECT_EQ(KeyWaiting, 0);

  // A focused line shows its mark after the text, in the focused font.
  FillImage(0);
  b->Draw(b);
  // Text starts 8 pixels right of and 4 below the line's corner. In the 6-wide focused font "Q"
  // fills x 8 to 13 and the mark 14 to 19, so x 20 shows the row picture again. An edit line takes
  // the focused font last, while labels, tick boxes and buttons take the hover font first.
  EXPECT_EQ(Image(8, 44), 201);       // "Q"
  EXPECT_EQ(Image(8 + 6, 44), 201);   // "_"
  EXPECT_EQ(Image(8 + 12, 44), PicR224x28e.Pixels()[4 * 224 + 20]);

  // The maximum is held to what the work string takes; a buffer holding more
  // is drawn cut, never read past.
  char longText[300];
  std::memset(longText, 'W', sizeof longText - 1);
  longText[sizeof longText - 1] = 0;
  EditLine* c = AddEditLine(&set, nullptr, 0, 80, longText, 500, &PicR224x28e, &small, &small);
  EXPECT_EQ(c->MaxLen, kEditLineMax);
  c->Set(WidgetFocused);
  FillImage(0);
  c->Draw(c);
  int drawn = 0;
  for (int x = 0; x < 800; x++) drawn += Image(x, 84) == 200;
  // One row of solid 4-pixel glyphs: kEditLineMax characters plus the focus mark, or fewer where
  // the image's right edge at 800 cuts them off.
  EXPECT_EQ(drawn, std::min(800 - 8, (kEditLineMax + 1) * 4));
}

// The kit's vertical slider at (100, 100): arrows 20 high (ArrowLen 18), a
// track of 126 from y 118, a thumb of 18; the thumb sits at 118 + 110 x
// Pos / Max.
Slider* KitVertSlider(WidgetSet* set, int max, int pos) {
  return AddVertSlider(set, nullptr, 100, 100, max, pos, &PicSbUpD, &PicSbUpE, &PicSbUpP, &PicSbDnD, &PicSbDnE,
                       &PicSbDnP, &PicSbVbare, &PicSbVbar, &PicSbBtn);
}

// Along its length a slider is the track plus two arrows of ArrowLen: 126 + 2 x 18 = 162 pixels
// from y 100, so the inclusive end is 261. Across, 20 pixels from x 100 end at 119.
TEST_F(KindsTest, SliderGeometryFromItsPictures) {
  Slider* v = KitVertSlider(&set, 100, 50);
  EXPECT_EQ(std::vector<int>({v->TrackStart, v->Thickness, v->TrackLen, v->ThumbLen, v->ArrowLen, v->EndX, v->EndY}),
            std::vector<int>({118, 20, 126, 18, 18, 119, 261}));
  Slider* h = AddHorzSlider(&set, nullptr, 40, 100, 100, 0, &PicSbLfD, &PicSbLfE, &PicSbLfP, &PicSbRiD, &PicSbRiE,
                            &PicSbRiP, &PicSbHbare, &PicSbHbar, &PicSbBtn);
  EXPECT_EQ(std::vector<int>({h->TrackStart, h->Thickness, h->TrackLen, h->EndX, h->EndY}),
            std::vector<int>({58, 20, 176, 40 + 176 + 36 - 1, 119}));
  // Without pictures a slider has no size and no arrows.
  Slider* bare = AddVertSlider(&set, nullptr, 0, 0, 10, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr);
  EXPECT_EQ(bare->ArrowLen, 0);
  FillImage(0);
  // Nothing is checked after this pass; it is here to run the drawing code of a slider whose
  // pictures are all null beside the two complete ones.
  ProcessWidgets(&set);  // draws all three
}

// The press steps at once, and the next step needs more than 150 ms since the last one. At 1150
// exactly 150 have passed and nothing moves; 1151 steps and restarts the wait, so 1200 is too
// early and 1302, 151 later, steps again.
TEST_F(KindsTest, SliderStepsRepeatEvery150MsWhileHeld) {
  Slider* s = KitVertSlider(&set, 100, 50);
  mx = 110;
  my = 105;  // the up arrow
  lp = LeftHeld = 1;
  std::vector<int> positions;
  for (uint32_t t : {1000u, 1100u, 1150u, 1151u, 1200u, 1302u}) {
    plat::headless::SetClock(t);
    ProcessWidgets(&set);
    positions.push_back(s->Pos);
  }
  EXPECT_EQ(positions, (std::vector<int>{49, 49, 49, 48, 48, 47}));
  // The pressed arrow is drawn while held on it.
  FillImage(0);
  s->Draw(s);
  // The sample point is 10 right of and 8 below the slider's corner, hence row 8, column 10 of the
  // 20-wide arrow picture.
  EXPECT_EQ(Image(110, 108), PicSbUpP.Pixels()[8 * 20 + 10]);
}

// With a maximum of 100 a click on the track moves 6, so 50 becomes 44 or 56, and the result is
// held to 0 and the maximum. At position 50 the thumb starts at 118 + 55 = 173; that row counts
// both as track above the thumb and as thumb. The last track row is 243, and the down arrow begins
// at 244.
TEST_F(KindsTest, SliderClicksTable) {
  struct Case {
    const char* what;
    int max, pos;
    int my;  // x is on the slider
    int posAfter;
    bool dragging;
  };
  const Case cases[] = {
      {"up arrow", 100, 50, 105, 49, false},
      {"up arrow at 0", 100, 0, 105, 0, false},
      {"down arrow", 100, 50, 250, 51, false},
      {"down arrow at the maximum", 100, 100, 261, 100, false},
      {"track above the thumb", 100, 50, 130, 44, false},
      {"track above, near 0", 100, 5, 118, 0, false},
      {"track below the thumb", 100, 50, 230, 56, false},
      {"track below, near the maximum", 100, 95, 243, 100, false},
      {"the thumb's top row steps a page and drags", 100, 50, 173, 44, true},
      {"inside the thumb drags only", 100, 50, 180, 50, true},
      {"a zero maximum is inert", 0, 0, 105, 0, false},
      {"so is a negative one", -3, 0, 250, 0, false},
  };
  for (const Case& c : cases) {
    DestroyWidgets(&set);
    Slider* s = KitVertSlider(&set, c.max, c.pos);
    plat::headless::SetClock(5000);
    ClickAt(110, c.my);
    EXPECT_EQ(s->Pos, c.posAfter) << c.what;
    EXPECT_EQ(s->Dragging, c.dragging) << c.what;
  }
}

// The first pass presses inside the thumb, which starts the drag without moving it. From then on
// the position follows the mouse even where it is over an arrow.
TEST_F(KindsTest, SliderDragFollowsTheMouseAndClamps) {
  Slider* s = KitVertSlider(&set, 100, 50);
  plat::headless::SetClock(5000);
  mx = 110;
  my = 180;
  lp = LeftHeld = 1;
  ProcessWidgets(&set);
  ASSERT_EQ(s->Dragging, 1);
  struct Step {
    int my, pos;
  };
  // Pos = (my - 118 - 9) x 100 / 108.
  for (const Step& st : {Step{181, 50}, Step{127, 0}, Step{100, 0}, Step{235, 100}, Step{261, 100}, Step{150, 21}}) {
    my = st.my;
    ProcessWidgets(&set);
    EXPECT_EQ(s->Pos, st.pos) << st.my;
  }
  // The pass that sees the release ends the drag without taking the new mouse position: y 200
  // would have given 67, but 21 stays.
  LeftHeld = lp = 0;
  my = 200;
  ProcessWidgets(&set);
  EXPECT_EQ(s->Dragging, 0);
  EXPECT_EQ(s->Pos, 21);
}

TEST_F(KindsTest, HorizontalSliderStepsAlongX) {
  Slider* h = AddHorzSlider(&set, nullptr, 40, 100, 10, 5, &PicSbLfD, &PicSbLfE, &PicSbLfP, &PicSbRiD, &PicSbRiE,
                            &PicSbRiP, &PicSbHbare, &PicSbHbar, &PicSbBtn);
  plat::headless::SetClock(5000);
  // The track runs from 58 for 176 pixels, so the right arrow begins at x 234 and this click lands
  // 5 pixels into it.
  ClickAt(40 + 18 + 176 + 5, 110);  // the right arrow
  EXPECT_EQ(h->Pos, 6);
  // Moved on a full second so that the 150 ms wait between steps cannot swallow the second click.
  plat::headless::SetClock(6000);
  ClickAt(45, 110);  // the left arrow
  EXPECT_EQ(h->Pos, 5);
}

TEST_F(KindsTest, AnEmptySliderDrawsItsEmptyLook) {
  Slider* s = KitVertSlider(&set, 0, 0);
  FillImage(0);
  s->Draw(s);
  // The bar picture is drawn from y 120, below the 20-row arrow picture, although the track counts
  // from 118. Its row 60 is therefore at y 180, clear of the thumb, which covers 118 to 135 at
  // position 0.
  EXPECT_EQ(Image(110, 118 + 2 + 60), PicSbVbar.Pixels()[60 * 20 + 10]);
  EXPECT_EQ(Image(110, 108), PicSbUpD.Pixels()[8 * 20 + 10]);
  SetSliderMax(s, 10);
  FillImage(0);
  s->Draw(s);
  EXPECT_EQ(Image(110, 118 + 2 + 60), PicSbVbare.Pixels()[60 * 20 + 10]);
}

// Lowering the maximum pulls the position down with it, and raising it again does not bring the
// old position back. A negative maximum is stored as given while the position becomes 0; scrolled
// lists depend on this when they have fewer items than lines.
TEST_F(KindsTest, ThePositionStaysInsideAChangedMaximum) {
  Slider* s = KitVertSlider(&set, 100, 150);
  EXPECT_EQ(GetSliderPos(s), 100);  // clamped when made
  struct Step {
    int max, pos;
  };
  for (const Step& st : {Step{20, 20}, Step{50, 20}, Step{0, 0}, Step{-4, 0}, Step{30, 0}}) {
    SetSliderMax(s, st.max);
    EXPECT_EQ(GetSliderMax(s), st.max);
    EXPECT_EQ(GetSliderPos(s), st.pos) << st.max;
  }
}

// Six lines on the 28-pixel row picture, 27 apart, at (50, 60).
ItemList* KitList(WidgetSet* set, int items) {
  ItemList* l = AddItemList(set, nullptr, 50, 60, 6, &PicR224x28e, &Font16g, &Font16w, nullptr);
  // Values start at 100 so that they cannot be mistaken for item indexes.
  for (int i = 0; i < items; i++) ItemListAdd(l, ("ITEM " + std::to_string(i)).c_str(), 100 + i);
  return l;
}

// The selection is Top + (my - 60) / 27, held to the last item: with Top 3 and a click 59 pixels
// down, 3 + 2 = 5. Six lines take 162 pixels, but the list reaches to 6 x 28 = 168, which leaves
// the strip where a click keeps the old selection.
TEST_F(KindsTest, ListClicksMapToItems) {
  struct Case {
    const char* what;
    int items, top, my;
    int sel;
  };
  const Case cases[] = {
      {"first line", 10, 0, 60, 0},
      {"a line's last row", 10, 0, 60 + 26, 0},
      {"the next line starts 27 below", 10, 0, 60 + 27, 1},
      {"scrolled", 10, 3, 60 + 2 * 27 + 5, 5},
      {"a line below the last item selects the last", 3, 0, 60 + 4 * 27, 2},
      {"an empty list selects nothing", 0, 0, 60 + 10, -1},
      {"the strip below the last line changes nothing", 10, 0, 60 + 6 * 27 + 2, 0},
  };
  for (const Case& c : cases) {
    DestroyWidgets(&set);
    ItemList* l = KitList(&set, c.items);
    l->Top = c.top;
    // No case selects -2, so a matching value afterwards proves the hook ran, even for the strip
    // click that leaves the selection alone.
    l->value = -2;
    // The dialog's own click hook sees the new selection in the same pass.
    l->OnUserClick = [](Widget* w) {
      w->value = static_cast<ItemList*>(w)->SelIndex;
      return true;
    };
    ClickAt(60, c.my);
    EXPECT_EQ(l->SelIndex, c.sel) << c.what;
    EXPECT_EQ(l->value, c.sel) << c.what;
  }
  ItemList* l = KitList(&set, 0);
  EXPECT_EQ(ItemListGet(l, 0), nullptr);
  EXPECT_EQ(ItemListGet(l, -1), nullptr);
  EXPECT_EQ(std::vector<int>({l->EndX, l->EndY}), std::vector<int>({50 + 224, 60 + 6 * 28}));
}

TEST_F(KindsTest, ListOperations) {
  ItemList* l = KitList(&set, 0);
  // Adding returns the value passed in, not the index, which would be 0 here.
  EXPECT_EQ(ItemListAdd(l, "A", 7), 7);
  ItemListAdd(l, "B", 8);
  ItemListAdd(l, "C", 9);
  ASSERT_NE(ItemListGet(l, 2), nullptr);
  EXPECT_EQ(ItemListGet(l, 2)->Text, "C");
  EXPECT_EQ(ItemListGet(l, 2)->Value, 9);
  EXPECT_EQ(ItemListGet(l, 3), nullptr);
  struct Step {
    int select, top;   // top before
    int sel, topAfter;
  };
  // An index past the end selects the last item, as 7 does with three items. When the selection
  // lies above the first visible line, Top moves up to it: selecting 1 with Top 2 gives Top 1.
  for (const Step& st : {Step{1, 0, 1, 0}, Step{7, 0, 2, 0}, Step{0, 2, 0, 0}, Step{1, 2, 1, 1}}) {
    l->Top = st.top;
    ItemListSetSelected(l, st.select);
    EXPECT_EQ(l->SelIndex, st.sel) << st.select;
    EXPECT_EQ(l->Top, st.topAfter) << st.select;
  }
  ItemListClear(l);
  EXPECT_EQ(std::vector<int>({l->Count, l->SelIndex, l->Top}), std::vector<int>({0, 0, 0}));
  // Clearing leaves SelIndex at 0 although no item exists. Selecting on an empty list turns it
  // into -1, and Top must not follow it below 0.
  ItemListSetSelected(l, 0);
  EXPECT_EQ(l->SelIndex, -1);
  EXPECT_EQ(l->Top, 0);  // an empty list keeps its first line on top
}

TEST_F(KindsTest, TheScrolledListFollowsItsSlider) {
  PictureButton* back = AddPictureButton(&set, nullptr, 0, 0, &PicY352x352, &PicY352x352, &PicY352x352);
  ItemList* l = AddScrolledList(&set, back, 20, 40);
  ASSERT_NE(l->Scroll, nullptr);
  EXPECT_EQ(l->Scroll->parent, back);
  EXPECT_EQ(std::vector<int>({l->Scroll->WidgetX, l->Scroll->WidgetY}), std::vector<int>({20 + 223, 41}));
  // A placeholder maximum that lasts until the first pass, which replaces it with the item count
  // less the six visible lines.
  EXPECT_EQ(GetSliderMax(l->Scroll), 1000);
  mx = my = 700;
  ProcessWidgets(&set);  // three items: nothing to scroll
  // No item has been added yet, so the maximum is 0 - 6 = -6. With ten items it becomes 10 - 6 =
  // 4.
  EXPECT_EQ(GetSliderMax(l->Scroll), -6);
  EXPECT_EQ(GetSliderPos(l->Scroll), 0);
  for (int i = 0; i < 10; i++) ItemListAdd(l, "X", i);
  // Set directly while the maximum is still -6. The next pass raises the maximum to 4, so 3 is in
  // range and is copied to the list's Top.
  l->Scroll->Pos = 3;
  ProcessWidgets(&set);
  EXPECT_EQ(GetSliderMax(l->Scroll), 4);
  EXPECT_EQ(l->Top, 3);
}

// A name longer than its line is cut inside the row picture, short of the
// scroll bar at its right edge; the clip window is as it was afterwards.
TEST_F(KindsTest, ListTextKeepsInsideItsRows) {
  ItemList* l = AddItemList(&set, nullptr, 100, 100, 6, &PicR224x28e, &big, &small, nullptr);
  ItemListAdd(l, std::string(100, 'W').c_str(), 0);  // 600 pixels in the selected font
  ItemListAdd(l, std::string(100, 'W').c_str(), 1);  // 400 in the normal one
  // The list narrows the global clip window while it draws text, so the four edges are kept here
  // to compare after the drawing.
  const int left = ClipLeft, right = ClipRight, top = ClipTop, bottom = ClipBottom;
  FillImage(77);
  l->Draw(l);
  EXPECT_EQ(std::vector<int>({ClipLeft, ClipRight, ClipTop, ClipBottom}), std::vector<int>({left, right, top, bottom}));
  const int w = PicR224x28e.Width(), h = PicR224x28e.Height();
  for (int row = 0; row < 2; row++) {
    // Rows share one pixel line, so the pitch is the picture height less 1. Item 0 is selected
    // from the start and uses the font with ink 201.
    const int y0 = 100 + row * (h - 1);
    const uint8_t colour = row == 0 ? 201 : 200;
    EXPECT_EQ(Image(100 + 8, y0 + 8), colour) << row;  // the text starts where it did
    EXPECT_EQ(Image(100 + w - 9, y0 + 8), colour) << row;  // and runs to the margin
    // Only the six rows that both fonts cover are checked. The last 8 columns of the row must show
    // the bare picture, and everything to its right the fill colour 77.
    for (int y = y0 + 8; y < y0 + 14; y++) {
      for (int x = 100 + w - 8; x < 100 + w; x++)
        EXPECT_EQ(Image(x, y), PicR224x28e.Pixels()[(y - y0) * w + (x - 100)]) << row << " " << x << "," << y;
      for (int x = 100 + w; x < 800; x += 7) EXPECT_EQ(Image(x, y), 77) << row << " " << x << "," << y;
    }
  }
}

TEST_F(KindsTest, RadioGroupsAndCheckBoxes) {
  TickBox* r[3];
  for (int i = 0; i < 3; i++)
    r[i] = AddTickBox(&set, nullptr, 10, 10 + 30 * i, "MODE", 1, i == 0, &PicChk2On, &PicChk2Off, &small, &big);
  TickBox* other = AddTickBox(&set, nullptr, 200, 10, "", 2, 1, &PicChk2On, &PicChk2Off, &small, &big);
  TickBox* check = AddTickBox(&set, nullptr, 200, 50, "", 0, 0, &PicChk1On, &PicChk1Off, &small, &big);
  // The width is the 24-pixel picture plus "MODE" at 4 x 4 = 16, and both ends lie one pixel
  // beyond that.
  EXPECT_EQ(std::vector<int>({r[0]->EndX, r[0]->EndY}), std::vector<int>({10 + 24 + 16 + 1, 10 + 24 + 1}));
  auto states = [&] {
    return std::vector<int>{r[0]->State, r[1]->State, r[2]->State, other->State, check->State};
  };
  ClickAt(15, 45);
  // The tick moves within group 1 only; the box in group 2 and the check box keep their states.
  EXPECT_EQ(states(), (std::vector<int>{0, 1, 0, 1, 0}));
  ClickAt(15, 45);  // the ticked box stays ticked
  EXPECT_EQ(states(), (std::vector<int>{0, 1, 0, 1, 0}));
  ClickAt(15, 75);
  EXPECT_EQ(states(), (std::vector<int>{0, 0, 1, 1, 0}));
  ClickAt(205, 55);
  EXPECT_EQ(states(), (std::vector<int>{0, 0, 1, 1, 1}));
  ClickAt(205, 55);
  EXPECT_EQ(states(), (std::vector<int>{0, 0, 1, 1, 0}));
  EXPECT_FALSE(check->Has(WidgetFocused));  // a tick box never takes the focus
  // The on picture and the text in the hover font while the mouse is on it.
  FillImage(0);
  mx = 15;
  my = 75;
  ProcessWidgets(&set);
  EXPECT_EQ(Image(10 + 12, 70 + 12), PicChk2On.Pixels()[12 * 24 + 12]);
  EXPECT_EQ(Image(10 + 12, 40 + 12), PicChk2Off.Pixels()[12 * 24 + 12]);
  EXPECT_EQ(Image(10 + 24, 70 + 4), 200);
  EXPECT_EQ(Image(10 + 24, 40 + 4), 201);
}

TEST_F(KindsTest, LabelsKeepTheirAnchorWhenTheTextChanges) {
  struct Case {
    uint8_t align;
    int x0;  // of "ABCD" (16 wide) anchored at 100
  };
  for (const Case& c : {Case{AlignLeft, 100}, Case{AlignCentre, 92}, Case{AlignRight, 84}}) {
    DestroyWidgets(&set);
    Label* l = AddLabel(&set, nullptr, 100, 20, "ABCD", &big, &small, nullptr, c.align);
    // The anchor stays at x 100: centred, 16 pixels start at 100 - 8 = 92, and right-aligned at
    // 100 - 16 = 84.
    EXPECT_EQ(std::vector<int>({l->WidgetX, l->EndX, l->EndY}), std::vector<int>({c.x0, c.x0 + 15, 26})) << int(c.align);
    // Only the text is assigned; Draw measures it again and moves the label's ends. "AB" is 8 wide
    // in the normal font, and 12 in the hover font, so the right-aligned start goes from 92 to 88.
    l->Text = "AB";
    l->Draw(l);
    const int x0 = c.align == AlignLeft ? 100 : c.align == AlignCentre ? 96 : 92;
    EXPECT_EQ(std::vector<int>({l->WidgetX, l->EndX}), std::vector<int>({x0, x0 + 7})) << int(c.align);
    // Under the mouse: the hover font, measured with it.
    l->Set(WidgetHovered);
    l->Draw(l);
    const int wx = c.align == AlignLeft ? 100 : c.align == AlignCentre ? 94 : 88;
    EXPECT_EQ(std::vector<int>({l->WidgetX, l->EndX, l->EndY}), std::vector<int>({wx, wx + 11, 28})) << int(c.align);
  }
  // Disabled without a disabled font: the normal one; no font at all: nothing.
  Label* l = AddLabel(&set, nullptr, 300, 20, "A", &big, &small, nullptr, AlignLeft);
  l->Clear(WidgetEnabled);
  FillImage(0);
  l->Draw(l);
  EXPECT_EQ(Image(300, 20), 200);
  Label* none = AddLabel(&set, nullptr, 400, 20, "A", nullptr, nullptr, nullptr, AlignLeft);
  EXPECT_FALSE(none->Draw(none));
}

TEST_F(KindsTest, ButtonsShowTheirLooks) {
  FramedButton* b = AddFramedButton(&set, nullptr, 10, 10, "OK", &big, &small, nullptr, &PicR164x28p, &PicR164x28e,
                                    &PicW164x28d);
  EXPECT_EQ(std::vector<int>({b->EndX, b->EndY}), std::vector<int>({173, 37}));
  // A point 2 pixels inside the corner, away from the centred text, so it shows which picture was
  // drawn.
  auto look = [&] { return Image(12, 12); };
  FillImage(0);
  mx = my = 500;
  ProcessWidgets(&set);
  EXPECT_EQ(look(), PicR164x28e.Pixels()[2 * 164 + 2]);
  // The text centred on the picture: "OK" 8 wide, 6 high round (91, 23).
  EXPECT_EQ(Image(87, 20), 200);
  EXPECT_EQ(Image(86, 20), PicR164x28e.Pixels()[10 * 164 + 76]);
  mx = my = 20;
  LeftHeld = 1;
  ProcessWidgets(&set);
  EXPECT_EQ(look(), PicR164x28p.Pixels()[2 * 164 + 2]);
  LeftHeld = 0;
  b->Clear(WidgetEnabled);
  ProcessWidgets(&set);
  EXPECT_EQ(look(), PicW164x28d.Pixels()[2 * 164 + 2]);

  // The hover flag is set only when the first two pictures differ; with the same picture twice
  // there is no look to change to.
  PictureButton* same = AddPictureButton(&set, nullptr, 300, 300, &PicChk1On, &PicChk1On, nullptr);
  PictureButton* hover = AddPictureButton(&set, nullptr, 400, 300, &PicChk1On, &PicChk1Off, &PicChk2Off);
  EXPECT_FALSE(same->Has(WidgetHoverLook));
  EXPECT_TRUE(hover->Has(WidgetHoverLook));
  EXPECT_EQ(std::vector<int>({hover->EndX, hover->EndY}), std::vector<int>({423, 323}));
  FillImage(0);
  mx = 410;
  my = 310;
  ProcessWidgets(&set);  // hovered
  ProcessWidgets(&set);
  EXPECT_EQ(Image(410, 312), PicChk1On.Pixels()[12 * 24 + 10]);
  hover->Clear(WidgetEnabled);
  ProcessWidgets(&set);
  EXPECT_EQ(Image(410, 312), PicChk2Off.Pixels()[12 * 24 + 10]);
  // A button on a missing picture has no size and draws nothing.
  BpxImage missing;
  PictureButton* gone = AddPictureButton(&set, nullptr, 500, 300, &missing, &missing, &missing);
  // With a size of 0 the inclusive ends fall one before the corner, which makes an empty
  // rectangle.
  EXPECT_EQ(std::vector<int>({gone->EndX, gone->EndY}), std::vector<int>({499, 299}));
  ProcessWidgets(&set);
}

TEST_F(KindsTest, FillBoxesFillTheirInclusiveRectangle) {
  FillBox* f = AddFillBox(&set, 10, 20, 5, 3, 77);
  // A fill box is not marked for drawing when made, so the test calls Draw itself.
  EXPECT_FALSE(f->Has(WidgetDirty));
  EXPECT_EQ(f->parent, nullptr);
  FillImage(0);
  f->Draw(f);
  int filled = 0;
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 40; x++) filled += Image(x, y) == 77;
  // The box's size counts to an inclusive end: 5 by 3 from (10, 20) covers x 10 to 15 and y 20 to
  // 23, which is 24 pixels.
  EXPECT_EQ(filled, 6 * 4);
  EXPECT_EQ(Image(15, 23), 77);
  // FillRect stays inside the image.
  FillRect(-10, -10, 20, 20, 5);
  FillRect(790, 590, 5000, 5000, 5);
  FillRect(0, 0, 0, 10, 9);
  EXPECT_EQ(Image(9, 9), 5);
  // FillRect, unlike the box, takes plain sizes: 20 from -10 ends before 10, so (9, 9) is filled
  // and (10, 10) is not.
  EXPECT_EQ(Image(10, 10), 0);
}

}  // namespace
