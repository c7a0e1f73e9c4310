// Sprite sets: loading with their checks, drawing against a reference
// rasteriser, the message pump and the kit's sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/rlc_draw.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "map/fog.h"
#include "platform/headless.h"
#include "tests/harness/harness.h"
#include "map/layers.h"

namespace {

// A sprite as a picture; -1 is transparent, so opaque 0 can be tested too.
struct Pic {
  int w, h;
  std::vector<int> px;
  int at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Our own encoder, with runs cut at maxRun pixels so that run boundaries
// fall all over the clip edges.
std::vector<uint8_t> Encode(const std::vector<Pic>& pics, int maxRun = 5) {
  std::vector<uint8_t> b;
  Put32(b, 0xDEADBEEF);  // never read
  Put32(b, static_cast<uint32_t>(pics.size()));
  size_t table = b.size();
  b.resize(table + 4 * pics.size());
  for (size_t i = 0; i < pics.size(); i++) {
    const Pic& p = pics[i];
    uint32_t off = static_cast<uint32_t>(b.size());
    std::memcpy(&b[table + 4 * i], &off, 4);
    b.push_back(static_cast<uint8_t>(p.w));
    b.push_back(static_cast<uint8_t>(p.w >> 8));
    b.push_back(static_cast<uint8_t>(p.h));
    b.push_back(static_cast<uint8_t>(p.h >> 8));
    for (int y = 0; y < p.h; y++) {
      std::vector<uint8_t> runs;
      int n = 0, x = 0, gap = 0;
      while (x < p.w) {
        if (p.at(x, y) < 0) {
          gap++, x++;
          continue;
        }
        while (gap > 255) runs.insert(runs.end(), {255, 0}), gap -= 255, n++;
        int len = 0;
        while (x + len < p.w && len < maxRun && p.at(x + len, y) >= 0) len++;
        runs.push_back(static_cast<uint8_t>(gap));
        runs.push_back(static_cast<uint8_t>(len));
        for (int k = 0; k < len; k++) runs.push_back(static_cast<uint8_t>(p.at(x + k, y)));
        x += len, gap = 0, n++;
      }
      b.push_back(static_cast<uint8_t>(n));
      b.insert(b.end(), runs.begin(), runs.end());
    }
  }
  return b;
}

// 23 x 17: holes, an empty row, opaque 0s, values past 31 for the blend.
Pic MainPic() {
  Pic p{23, 17, {}};
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      bool hole = (x + 2 * y) % 5 == 0 || y == 3 || (y == 0 && x < 9) || (x > 15 && y > 12);
      p.px.push_back(hole ? -1 : (x * 7 + y * 3) % 40);
    }
  return p;
}

// Wider than a skip byte: a gap of 270 pixels within one row.
Pic WidePic() {
  Pic p{300, 3, std::vector<int>(900, -1)};
  for (int y = 0; y < 3; y++) {
    for (int x = 0; x < 3; x++) p.px[y * 300 + x] = 20 + x;
    for (int x = 273; x < 290; x++) p.px[y * 300 + x] = x & 0xFF;
  }
  return p;
}

// Runs of every length from 1 to 20: row y holds one of y + 1 pixels and,
// after a hole, one of 20 - y.
Pic RunsPic() {
  Pic p{22, 20, std::vector<int>(22 * 20, -1)};
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++)
      if (x != y + 1) p.px[static_cast<size_t>(y * p.w + x)] = (x * 11 + y * 5) % 37;
  return p;
}

// Narrow sprites, 16 and 9 wide: holes, an empty row, opaque 0s.
Pic NarrowPic(int w, int seed) {
  Pic p{w, 12, {}};
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      bool hole = (x * 3 + y + seed) % 4 == 0 || y == 5 || (y == 0 && x == w - 1);
      p.px.push_back(hole ? -1 : (x * 13 + y * 7 + seed) % 50);
    }
  return p;
}

// At the widths where the vector blitter's rows change (32, 64) and one
// past them: both outer columns opaque in most rows, an empty row, opaque
// 0s.
Pic EdgePic(int w) {
  Pic p{w, 9, {}};
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      bool hole = (x * 5 + y * 3) % 7 == 0 || y == 4 || (y == 8 && (x == 0 || x == w - 1));
      p.px.push_back(hole ? -1 : (x * 3 + y * 29) % 256);
    }
  return p;
}

constexpr int kL = 100, kT = 80, kW = 200, kH = 150;  // the clip window
constexpr int kR = kL + kW - 1, kB = kT + kH - 1;

class RlcTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    ASSERT_TRUE(InitDirectDraw());
  }
  size_t ImageBytes() const { return static_cast<size_t>(BufRows + 128) * BufPitch; }
  // Loads a set from bytes written to a file of the current directory.
  RlcSet* Load(const std::vector<uint8_t>& bytes, const char* name = "t.rlc") {
    harness::WriteFile(name, bytes);
    RlcSet* set = nullptr;
    EXPECT_TRUE(LoadRlc(name, set));
    return set;
  }
  void FillBackground() {
    for (size_t i = 0; i < ImageBytes(); i++) OffscreenBuf[i] = static_cast<uint8_t>(i * 7 + i / 1600 * 13);
  }
};

using Rule = std::function<uint8_t(int src, uint8_t dst)>;

// The reference: every opaque pixel of the picture, placed, mirrored and
// clipped independently of the runs.
void RefDraw(std::vector<uint8_t>& img, const Pic& p, int left, int top, bool mirror, const Rule& rule) {
  for (int j = 0; j < p.h; j++)
    for (int i = 0; i < p.w; i++) {
      int v = p.at(i, j);
      if (v < 0) continue;
      int c = mirror ? left + p.w - 1 - i : left + i, r = top + j;
      if (c < kL || c > kR || r < kT || r > kB) continue;
      uint8_t& d = img[static_cast<size_t>(32 + r) * 1600 + c];
      d = rule(v, d);
    }
}

void FillTables() {
  for (int k = 0; k < 7; k++)
    for (int c = 0; c < 256; c++) RemapTables[k][c] = static_cast<uint8_t>(c * 5 + k * 31 + 1);
  for (int r = 0; r < 32; r++)
    for (int c = 0; c < 256; c++) {
      DarkB[r][c] = static_cast<uint8_t>(c ^ (r * 9));
      Dark003xr[r][c] = static_cast<uint8_t>(c + r * 17);
      DarkW[r][c] = static_cast<uint8_t>(r * 8 + c / 2);
    }
}

// Empty rows above and below its opaque ones (and one inside), which
// no store needs.
Pic PaddedPic() {
  Pic p{30, 14, {}};
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      bool hole = y < 4 || y > 10 || y == 7 || (x + y) % 6 == 0;
      p.px.push_back(hole ? -1 : (x * 9 + y * 5) % 60);
    }
  return p;
}

// w wide, opaque only from column from to column to (a hole in most rows
// at both), which the rows can be drawn as narrow as.
Pic SidesPic(int w, int from, int to) {
  Pic p{w, 7, std::vector<int>(static_cast<size_t>(w) * 7, -1)};
  for (int y = 0; y < p.h; y++)
    for (int x = from; x <= to; x++)
      if ((x + y) % 3 != 0 || y == 2) p.px[static_cast<size_t>(y * w + x)] = (x * 5 + y * 17) % 90;
  return p;
}

TEST_F(RlcTest, DrawingMatchesTheReferenceAtEveryEdgeInEveryMode) {
  FillTables();
  RlcSet* set = nullptr;
  SetClipWindow(kL, kT, kW, kH, ImagePitch);

  struct Kind {
    const char* name;
    std::function<void(int x, int y, int index)> draw;
    Rule rule;
  };
  auto remap = [](int row) { return [row](int s, uint8_t) { return RemapTables[row][s]; }; };
  std::vector<Kind> kinds = {
      {"mode 0", [&](int x, int y, int i) { DrawRlc(x, y, set, i, 0); }, [](int s, uint8_t) { return uint8_t(s); }},
      {"mode 1", [&](int x, int y, int i) { DrawRlc(x, y, set, i, 1); }, remap(0)},
      {"mode 7", [&](int x, int y, int i) { DrawRlc(x, y, set, i, 7); }, remap(6)},
      {"mode 9", [&](int x, int y, int i) { DrawRlc(x, y, set, i, 9); }, [](int s, uint8_t) { return uint8_t(s); }},
      {"mode 0x103", [&](int x, int y, int i) { DrawRlc(x, y, set, i, 0x103); }, remap(2)},
      {"shadow", [&](int x, int y, int i) { DrawRlcShadow(x, y, set, i); },
       [](int, uint8_t d) { return uint8_t(d ^ 72); }},
      {"tint", [&](int x, int y, int i) { DrawRlcTint(x, y, set, i); },
       [](int, uint8_t d) { return uint8_t(d + 16 * 17); }},
      {"blend", [&](int x, int y, int i) { DrawRlcBlend(x, y, set, i); },
       [](int s, uint8_t d) { return uint8_t(std::min(s, 31) * 8 + d / 2); }},
  };
  // Left column and top row of the sprite's box; mirrored draws pass the
  // box's right column instead.
  struct Pos {
    int sprite, left, top;
  };
  const Pic pics[] = {MainPic(),    WidePic(),   RunsPic(),   NarrowPic(16, 0), NarrowPic(9, 1),
                      EdgePic(64), EdgePic(65), EdgePic(32), EdgePic(33), PaddedPic(),
                      Pic{12, 5, std::vector<int>(60, -1)}, SidesPic(60, 18, 41), SidesPic(40, 3, 12),
                      SidesPic(64, 0, 31)};
  const std::vector<Pos> positions = {
      {0, 150, 120},          // inside
      {0, kL - 7, 120},       // across the left edge
      {0, kR - 10, 120},      // across the right edge
      {0, 150, kT - 6},       // across the top
      {0, 150, kB - 5},       // across the bottom
      {0, kL - 5, kT - 9},    // across the top-left corner
      {0, kR - 3, kB - 2},    // across the bottom-right corner
      {0, kL - 22, 120},      // one column inside on the left
      {0, kR, 120},           // one column inside on the right
      {0, kL - 23, 120},      // wholly left
      {0, kR + 1, 120},       // wholly right
      {0, 150, kT - 17},      // wholly above the clip top
      {0, 150, kB + 1},       // wholly below
      {1, kL - 40, 100},      // wide: across both side edges
      {1, kL - 280, 100},     // wide: only its far runs inside
      {2, 150, 120},          // every run length: inside
      {2, kL - 9, 120},       // across the left edge
      {2, kR - 12, 120},      // across the right edge
      {3, 150, 120},          // narrow: inside
      {3, kL, kT},            // at the top-left corner
      {3, kR - 15, kB - 11},  // at the bottom-right corner
      {3, kL - 1, 120},       // one column out on the left
      {3, kR - 14, 120},      // one column out on the right
      {3, 150, kT - 1},       // one row out at the top
      {3, 150, kB - 10},      // one row out at the bottom
      {4, 150, 120},          // narrower: inside
      {4, kR - 8, 120},       // at the right edge
      {4, kL, 120},           // at the left edge
      {5, 150, 120},          // 64 wide: inside
      {5, kL - 1, 120},       // one column out on the left
      {5, kR - 62, 120},      // one column out on the right
      {5, kL - 63, 120},      // only its last column inside
      {5, kR, kT - 3},        // only its first column inside, across the top
      {5, kL - 20, kB - 4},   // across the left edge and the bottom
      {5, kL - 64, 120},      // wholly left
      {6, kL - 30, 120},      // 65 wide: across the left edge
      {6, kR - 30, 120},      // across the right edge
      {7, kL - 1, 120},       // 32 wide: one column out on the left
      {7, kR - 30, kB - 3},   // one column out on the right, across the bottom
      {8, kL - 1, kT - 2},    // 33 wide: across the top-left corner
      {8, kR - 31, 120},      // one column out on the right
      {9, 150, 120},          // empty rows above and below: inside
      {9, 150, kT - 2},       // the clip top among the empty rows above
      {9, 150, kT - 6},       // the clip top among the opaque rows
      {9, kL - 3, kB - 11},   // the clip bottom among the empty rows below
      {9, 150, kT - 11},      // only empty rows inside, at the top
      {9, 150, kB - 3},       // only empty rows inside, at the bottom
      {10, 150, 120},         // no opaque pixel
      {11, 150, 120},         // 60 wide, opaque in 24 columns: inside
      {11, kL - 20, 120},     // the clip left among its opaque columns
      {11, kL - 10, 120},     // the clip left among its empty columns
      {11, kR - 30, 120},     // the clip right among its opaque columns
      {11, kR - 50, 120},     // the clip right among its empty columns
      {12, 150, 120},         // 40 wide, opaque in 10 columns: inside
      {12, kL - 8, kT - 3},   // across the clip left and top
      {12, kR - 5, 120},      // across the clip right
      {13, 150, 120},         // 64 wide, opaque in its first 32 columns
      {13, kR - 40, 120},     // across the clip right
  };
  FillBackground();
  const std::vector<uint8_t> background(OffscreenBuf, OffscreenBuf + ImageBytes());
  std::vector<uint8_t> expect;
  // Runs cut short, and as long as their rows let them; by the vector
  // blitter where the processor has it, and by the others.
  const bool vector = RlcVectorBlits;
  for (int maxRun : {5, 255})
    for (bool vectors : {false, vector}) {
      RlcVectorBlits = vectors;
      set = Load(Encode(std::vector<Pic>(std::begin(pics), std::end(pics)), maxRun));
      ASSERT_NE(set, nullptr);
      for (const Kind& k : kinds)
        for (const Pos& pos : positions)
          for (bool mirror : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + " sprite " + std::to_string(pos.sprite) + " at " +
                         std::to_string(pos.left) + "," + std::to_string(pos.top) + (mirror ? " mirrored" : "") +
                         " runs of at most " + std::to_string(maxRun) + (vectors ? " by vectors" : ""));
            std::memcpy(OffscreenBuf, background.data(), background.size());
            expect = background;
            const Pic& p = pics[pos.sprite];
            RefDraw(expect, p, pos.left, pos.top, mirror, k.rule);
            if (mirror)
              k.draw(pos.left + p.w - 1, pos.top, pos.sprite + kRlcMirror);
            else
              k.draw(pos.left, pos.top, pos.sprite);
            if (std::memcmp(expect.data(), OffscreenBuf, expect.size()) == 0) continue;
            size_t bad = 0;
            while (expect[bad] == OffscreenBuf[bad]) bad++;
            ASSERT_EQ(bad, expect.size()) << "first wrong pixel at column " << bad % 1600 << ", row "
                                          << static_cast<long>(bad / 1600) - 32;
          }
    }
  RlcVectorBlits = vector;
}

TEST_F(RlcTest, ASetLoadedAgainDrawsItsNewPictures) {
  // As a new game loads its sets again: the sprites' unpacked rows are the
  // new file's.
  ResetClipWindow();
  for (int seed : {0, 3}) {
    const Pic p = NarrowPic(16, seed);
    RlcSet* set = Load(Encode({p}));
    ASSERT_NE(set, nullptr);
    FillBackground();
    std::vector<uint8_t> expect(OffscreenBuf, OffscreenBuf + ImageBytes());
    SetClipWindow(kL, kT, kW, kH, ImagePitch);
    RefDraw(expect, p, 150, 120, false, [](int s, uint8_t) { return uint8_t(s); });
    DrawRlc(150, 120, set, 0, 0);
    EXPECT_EQ(std::memcmp(expect.data(), OffscreenBuf, expect.size()), 0) << seed;
  }
}

TEST_F(RlcTest, AbsentSetsAndIndexesPastTheSetDrawNothing) {
  RlcSet* set = Load(Encode({MainPic(), MainPic()}));
  RlcSet* none = nullptr;
  ResetClipWindow();
  FillBackground();
  std::vector<uint8_t> before(OffscreenBuf, OffscreenBuf + ImageBytes());
  for (int index : {2, -1, kRlcMirror + 2, 100000}) {
    DrawRlc(200, 200, set, index, 0);
    DrawRlcBlend(200, 200, set, index);
  }
  DrawRlc(200, 200, none, 0, 0);
  DrawRlcShadow(200, 200, none, 0);
  EXPECT_EQ(std::memcmp(before.data(), OffscreenBuf, before.size()), 0);
  DrawRlc(200, 200, set, kRlcMirror + 1, 0);
  EXPECT_NE(std::memcmp(before.data(), OffscreenBuf, before.size()), 0);
}

TEST_F(RlcTest, SizesTakeTheIndexModulo256) {
  Pic a{7, 5, std::vector<int>(35, 1)}, b{3, 9, std::vector<int>(27, 2)};
  RlcSet* set = Load(Encode({a, b}));
  EXPECT_EQ(RlcWidth(set, 0), 7);
  EXPECT_EQ(RlcHeight(set, 1), 9);
  EXPECT_EQ(RlcWidth(set, 256), 7);
  EXPECT_EQ(RlcHeight(set, 257), 9);
  EXPECT_EQ(RlcWidth(set, 2), 0);
  EXPECT_EQ(RlcHeight(nullptr, 0), 0);
}

TEST_F(RlcTest, DamagedSetsLoadAsMissing) {
  const std::vector<uint8_t> good = Encode({MainPic(), WidePic()});
  auto with = [&](std::function<void(std::vector<uint8_t>&)> damage) {
    std::vector<uint8_t> b = good;
    damage(b);
    return b;
  };
  auto set32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  uint32_t first, second;
  std::memcpy(&first, &good[8], 4);
  std::memcpy(&second, &good[12], 4);
  const size_t row0 = first + 4;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"empty file", {}},
      {"shorter than its header", {0, 0, 0, 0, 1, 0}},
      {"count past the file", with([&](auto& b) { set32(b, 4, 1000); })},
      {"count that wraps a 32-bit size", with([&](auto& b) { set32(b, 4, 0x40000001u); })},
      {"offset past the end", with([&](auto& b) { set32(b, 12, static_cast<uint32_t>(b.size()) + 10); })},
      {"offset too near the end for a header", with([&](auto& b) { set32(b, 12, static_cast<uint32_t>(b.size()) - 2); })},
      {"rows past the end", with([&](auto& b) { b[first + 2] = 200; })},
      {"run past the end", with([&](auto& b) { b.resize(b.size() - 3); })},
      {"run count past the row", with([&](auto& b) { b[row0] = 250; })},
      // Row 1 of sprite 0 has a run ending at its last column, 22.
      {"run past the width", with([&](auto& b) { b[first] = 22; })},
      // Row 0 of the wide sprite skips 255 with an empty run after column 2.
      {"empty run past the width", with([&](auto& b) { b[second] = 200, b[second + 1] = 0; })},
  };
  RlcSet* keep = Load(good, "good.rlc");
  ASSERT_NE(keep, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::WriteFile("bad.rlc", c.bytes);
    RlcSet* set = keep;
    EXPECT_FALSE(LoadRlc("bad.rlc", set));
    EXPECT_EQ(set, keep);
    RlcSet* none = nullptr;
    EXPECT_FALSE(LoadRlc("bad.rlc", none));
    DrawRlc(10, 10, none, 0, 0);
    EXPECT_EQ(RlcWidth(none, 0), 0);
  }
  RlcSet* missing = keep;
  EXPECT_FALSE(LoadRlc("no such file.rlc", missing));
  EXPECT_EQ(missing, keep);
  // An empty set is a set.
  RlcSet* empty = Load(Encode({}));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(RlcWidth(empty, 0), 0);
}

TEST_F(RlcTest, UnpackingAtLoadKeepsToItsBudgetAndTheRestDrawsByRuns) {
  // 3000 offsets naming one narrow sprite, then 300 naming one of 64 x 1000:
  // unpacked for each, 28 MB.
  Pic tall{64, 1000, {}};
  for (int y = 0; y < tall.h; y++)
    for (int x = 0; x < tall.w; x++) tall.px.push_back((x * y) % 11 == 3 ? -1 : (x + 7 * y) % 256);
  const std::vector<uint8_t> both = Encode({NarrowPic(16, 0), tall});
  uint32_t tallAt;
  std::memcpy(&tallAt, &both[12], 4);
  constexpr uint32_t kNarrow = 3000, kCount = kNarrow + 300, kAt = 8 + 4 * kCount;
  std::vector<uint8_t> bytes;
  Put32(bytes, 0);
  Put32(bytes, kCount);
  for (uint32_t i = 0; i < kCount; i++) Put32(bytes, i < kNarrow ? kAt : kAt + tallAt - 16);
  bytes.insert(bytes.end(), both.begin() + 16, both.end());
  // Unpacked for the vector blitter whether or not this processor draws by
  // it: the unpacking itself needs none of its instructions.
  const bool vector = RlcVectorBlits;
  RlcVectorBlits = true;
  RlcSet* set = Load(bytes);
  RlcVectorBlits = vector;
  ASSERT_NE(set, nullptr);
  EXPECT_LE(set->narrowRows.size() + set->masked.size(), size_t{8} << 20);
  EXPECT_GE(set->narrowAt[kNarrow - 1], 0);
  EXPECT_GE(set->sprites[kNarrow].maskedAt, 0);
  EXPECT_LT(set->sprites.back().maskedAt, 0);
  SetClipWindow(kL, kT, kW, kH, ImagePitch);
  for (int index : {static_cast<int>(kNarrow), static_cast<int>(kCount) - 1})
    for (bool mirror : {false, true}) {
      FillBackground();
      std::vector<uint8_t> expect(OffscreenBuf, OffscreenBuf + ImageBytes());
      RefDraw(expect, tall, kL - 10, kT - 500, mirror, [](int s, uint8_t) { return uint8_t(s); });
      DrawRlc(mirror ? kL + 53 : kL - 10, kT - 500, set, index + (mirror ? kRlcMirror : 0), 0);
      EXPECT_EQ(std::memcmp(expect.data(), OffscreenBuf, expect.size()), 0) << index << (mirror ? " mirrored" : "");
    }
}

TEST_F(RlcTest, Every65thDrawPumpsOnceAndNotFromInsideThePump) {
  RlcSet* set = Load(Encode({MainPic()}));
  ResetClipWindow();
  uint64_t start = plat::headless::PumpCount();
  for (int i = 0; i < 64; i++) DrawRlc(10, 10, set, 0, 0);
  EXPECT_EQ(plat::headless::PumpCount(), start);
  DrawRlc(10, 10, set, 0, 0);
  EXPECT_EQ(plat::headless::PumpCount(), start + 1);
  EXPECT_EQ(RlcDrawCount, 0);

  // A pump that draws (as the cursor does) only counts: the 65 draws in it
  // do not pump again, and the count starts afresh after it.
  int inside = 0;
  plat::headless::SetPumpHook([&] {
    for (int i = 0; i < 65; i++, inside++) DrawRlc(10, 10, set, 0, 0);
  });
  for (int i = 0; i < 65; i++) DrawRlc(10, 10, set, 0, 0);
  EXPECT_EQ(inside, 65);
  EXPECT_EQ(plat::headless::PumpCount(), start + 2);
  EXPECT_EQ(RlcDrawCount, 0);
  // The shape-only drawers neither count nor pump.
  for (int i = 0; i < 100; i++) DrawRlcShadow(10, 10, set, 0);
  EXPECT_EQ(RlcDrawCount, 0);
}

// Copies drawn as a run: the image at every pump, the pumps and the count
// as when drawn one at a time, the skipped ones counted and not drawn, from
// any count a run can start at, within a pump or not, in the whole image
// and cut by a clip window.
TEST_F(RlcTest, CopiesInARunDrawAndPumpAsWhenDrawnOneAtATime) {
  RlcSet* set = Load(Encode({MainPic(), NarrowPic(16, 1)}));
  // Overlapping, so that the order shows.
  std::vector<RlcPlace> places;
  std::vector<uint8_t> skip;
  for (int i = 0; i < 150; i++) {
    places.push_back({10 + (i * 37) % 300, 10 + (i * 53) % 200, &set, i % 2 + (i % 3 == 0 ? kRlcMirror : 0)});
    skip.push_back(i % 5 == 2 || i % 7 == 0);
  }
  struct Drawn {
    std::vector<std::vector<uint8_t>> atPumps;
    std::vector<uint8_t> image;
    int count = 0;
  };
  auto draw = [&](int from, bool inPump, bool oneAtATime) {
    Drawn d;
    FillBackground();
    plat::headless::SetPumpHook([&] { d.atPumps.emplace_back(OffscreenBuf, OffscreenBuf + ImageBytes()); });
    RlcDrawCount = from;
    InPump = inPump;
    if (oneAtATime) {
      for (size_t i = 0; i < places.size(); i++) {
        RlcSet* none = nullptr;
        DrawRlc(places[i].x, places[i].y, skip[i] ? none : *places[i].set, places[i].index, 0);
      }
    } else {
      DrawRlcCopies(places.data(), skip.data(), static_cast<int>(places.size()));
    }
    d.count = RlcDrawCount;
    d.image.assign(OffscreenBuf, OffscreenBuf + ImageBytes());
    plat::headless::SetPumpHook(nullptr);
    InPump = 0;
    RlcDrawCount = 0;
    return d;
  };
  for (bool cut : {false, true})
    for (int from : {0, 1, 40, 63, 64, 65, 200})
      for (bool inPump : {false, true}) {
        if (cut)
          SetClipWindow(kL, kT, kW, kH, ImagePitch);
        else
          ResetClipWindow();
        const Drawn one = draw(from, inPump, true), run = draw(from, inPump, false);
        const std::string at =
            "from " + std::to_string(from) + (inPump ? ", in a pump" : "") + (cut ? ", in the clip window" : "");
        EXPECT_EQ(one.atPumps.size(), inPump ? 0u : from >= 63 ? 3u : 2u) << at;
        EXPECT_EQ(run.atPumps.size(), one.atPumps.size()) << at;
        EXPECT_TRUE(run.atPumps == one.atPumps) << at;
        EXPECT_TRUE(run.image == one.image) << at;
        EXPECT_EQ(run.count, one.count) << at;
      }
  FreeRlc(set);
}

TEST_F(RlcTest, TheKitsSetsAndRemapTablesLoad) {
  struct Expect {
    const char* file;
    int count;
  };
  for (Expect e : {Expect{"xrcross.rlc", 1}, Expect{"xrcross.rlx", 1}, Expect{"img.rlc", 4}, Expect{"img.rlx", 4}}) {
    SCOPED_TRACE(e.file);
    RlcSet* set = nullptr;
    ASSERT_TRUE(LoadRlc(e.file, set));
    EXPECT_EQ(static_cast<int>(set->count), e.count);
    for (int i = 0; i < e.count; i++) EXPECT_GT(RlcWidth(set, i) * RlcHeight(set, i), 0);
  }
  std::filesystem::remove("pal3.dat");
  LoadRemapTables();
  for (int k = 1; k <= 7; k++)
    for (int c = 0; c < 256; c++) {
      int want = k == 3 ? 0 : (c >= 176 && c < 180) ? c + 4 * k : c;
      ASSERT_EQ(RemapTables[k - 1][c], want) << "table " << k << " colour " << c;
    }

  // The rally cross drawn for nation 2 shows nation 2's shades, none of 0's.
  RlcSet* cross = nullptr;
  ASSERT_TRUE(LoadRlc("xrcross.rlc", cross));
  ResetClipWindow();
  std::memset(OffscreenBuf, 0, static_cast<size_t>(BufRows + 128) * BufPitch);
  DrawRlc(40, 40, cross, 0, 2);
  int shades = 0;
  for (int y = 40; y < 72; y++)
    for (int x = 40; x < 72; x++) {
      uint8_t c = DrawBase[y * ImagePitch + x];
      EXPECT_FALSE(c >= 176 && c < 180);
      shades += c >= 184 && c < 188;
    }
  EXPECT_GT(shades, 50);
}

}  // namespace
