// The hot zones: which zone takes a pass, the click latches it consumes,
// its hint, the pressed zone that waits for the button's release, and the
// 64 slots.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/hotzones.h"
#include "engine/shell.h"
#include "tests/harness/harness.h"
#include "ui/msglines.h"

namespace {

std::string g_calls;
void Left(int id) { g_calls += "L" + std::to_string(id) + " "; }
void Right(int id) { g_calls += "R" + std::to_string(id) + " "; }
// A handler that lays the panel out again, as the panels do.
void Relayout(int id) {
  g_calls += "X" + std::to_string(id) + " ";
  ClearHotZones();
}

struct Zone {
  int x, y, w, h;
  HotZoneHandler left, right;
  int id;
  const char* hint;
};

// One input pass: the mouse, the latches as the pass finds them, and what
// it leaves.
struct Pass {
  int mx, my;
  int lp, rp;
  const char* calls;  // handlers run, in order
  int lpAfter, rpAfter;
  const char* hint;  // on message line 1 afterwards; "" none
};

struct Case {
  const char* what;
  std::vector<Zone> zones;
  std::vector<Pass> passes;
};

class HotZoneTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    ClearHotZones();
    std::memset(&MsgLine1, 0, sizeof MsgLine1);
    lp = rp = 0;
    g_calls.clear();
  }
};

TEST_F(HotZoneTest, PassesTakeTheFirstZoneUnderTheMouse) {
  const Case cases[] = {
      {"a left click on a zone",
       {{10, 10, 20, 10, Left, Right, 7, "seven"}},
       {{10, 19, 1, 0, "L7 ", 0, 0, "seven"}, {29, 10, 0, 1, "R7 ", 0, 0, "seven"}}},
      {"bounds are inclusive: one past is outside",
       {{10, 10, 20, 10, Left, Right, 7, "seven"}},
       {{30, 10, 1, 1, "", 1, 1, ""}, {10, 20, 1, 1, "", 1, 1, ""}, {9, 15, 1, 0, "", 1, 0, ""}}},
      {"overlapping zones: the lower slot wins",
       {{0, 0, 50, 50, Left, Right, 1, "one"}, {20, 20, 50, 50, Left, Right, 2, "two"}},
       {{30, 30, 1, 0, "L1 ", 0, 0, "one"}, {60, 60, 1, 0, "L2 ", 0, 0, "two"}}},
      {"no handlers: the left click is consumed, the right one too, nothing runs",
       {{0, 0, 50, 50, nullptr, nullptr, 3, nullptr}},
       {{5, 5, 1, 1, "", 0, 0, ""}}},
      {"a right click outside every zone is left to the map",
       {{0, 0, 50, 50, Left, Right, 3, "three"}},
       {{100, 100, 0, 1, "", 0, 1, ""}}},
      {"the hint shows while the mouse rests, without a click",
       {{0, 0, 50, 50, Left, nullptr, 4, "four"}},
       {{5, 5, 0, 0, "", 0, 0, "four"}}},
      {"a pressed zone waits for the release",
       {{0, 0, 50, 50, Left, Right, 5, "five"}},
       {{5, 5, 1, 0, "L5 ", 0, 0, "five"},
        // Clicked again before any pass found the latch clear: ignored, and
        // the latch is not consumed.
        {5, 5, 1, 1, "", 1, 1, ""},
        {5, 5, 1, 0, "", 1, 0, ""},
        // A pass with the button up frees it.
        {5, 5, 0, 0, "", 0, 0, "five"},
        {5, 5, 1, 0, "L5 ", 0, 0, "five"}}},
      {"a handler that clears the zones still gets its right click",
       {{0, 0, 50, 50, Relayout, Right, 6, nullptr}},
       {{5, 5, 1, 1, "X6 R6 ", 0, 0, ""}, {5, 5, 1, 0, "", 1, 0, ""}}},
  };
  for (const Case& c : cases) {
    ClearHotZones();
    for (const Zone& z : c.zones) ASSERT_GE(AddHotZone(z.x, z.y, z.w, z.h, z.left, z.right, z.id, z.hint), 0);
    int n = 0;
    for (const Pass& p : c.passes) {
      g_calls.clear();
      std::memset(&MsgLine1, 0, sizeof MsgLine1);
      mx = p.mx;
      my = p.my;
      lp = static_cast<uint8_t>(p.lp);
      rp = static_cast<uint8_t>(p.rp);
      ProcessHotZones();
      EXPECT_EQ(g_calls, p.calls) << c.what << ", pass " << n;
      EXPECT_EQ(lp, p.lpAfter) << c.what << ", pass " << n;
      EXPECT_EQ(rp, p.rpAfter) << c.what << ", pass " << n;
      EXPECT_STREQ(MsgLine1.text, p.hint) << c.what << ", pass " << n;
      if (*p.hint) EXPECT_EQ(MsgLine1.timer, 3) << c.what;
      n++;
    }
  }
}

TEST_F(HotZoneTest, SixtyFourSlotsFreedAndTakenAgain) {
  for (int i = 0; i < kMaxHotZones; i++) ASSERT_EQ(AddHotZoneL(i, 0, 1, 1, Left, i, "h"), i);
  // The 65th is refused and changes nothing.
  EXPECT_EQ(AddHotZone(200, 200, 10, 10, Left, Right, 99, "new"), -1);
  mx = 205, my = 205, lp = 1;
  ProcessHotZones();
  EXPECT_EQ(g_calls, "");
  EXPECT_EQ(lp, 1);
  // A freed slot is the first taken; slots outside the table are ignored.
  DelHotZone(-1);
  DelHotZone(kMaxHotZones);
  DelHotZone(10);
  EXPECT_EQ(AddHotZoneL(200, 200, 10, 10, Left, -1, nullptr), 10);
  ProcessHotZones();
  EXPECT_EQ(g_calls, "L-1 ");  // any id works, -1 too
  EXPECT_EQ(AddHotZoneL(0, 0, 1, 1, Left, 0, nullptr), -1);
  // Cleared: every slot is free again, and a reused slot drops its old hint.
  ClearHotZones();
  EXPECT_EQ(AddHotZoneL(0, 0, 100, 100, Left, 1, nullptr), 0);
  mx = my = 0;
  lp = 0;
  std::memset(&MsgLine1, 0, sizeof MsgLine1);
  ProcessHotZones();
  EXPECT_STREQ(MsgLine1.text, "");
  // An empty rectangle holds no point.
  ClearHotZones();
  AddHotZoneL(5, 5, 0, 10, Left, 2, "empty");
  mx = my = 5;
  lp = 1;
  g_calls.clear();
  ProcessHotZones();
  EXPECT_EQ(g_calls, "");
  EXPECT_EQ(lp, 1);
}

}  // namespace
