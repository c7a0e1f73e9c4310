// The video player's hand-over: its medium, its directory and arguments, and
// the display and sound set up again after it; and the text menus with the
// frame-callback table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/font.h"
#include "engine/sound.h"
#include "engine/rlc.h"
#include "engine/screen.h"
#include "engine/shell.h"
#include "engine/textmenu.h"
#include "engine/video.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"

namespace {

namespace fs = std::filesystem;

// Runs the video player from made-up discs and checks that the game's directory, display and sound
// are back afterwards, then tests the text menus and the frame callbacks they register. The discs
// are directories holding a small shell script, and GAME_MEDIA tells the game where to look. The
// video tests need the sound list loaded first, because the number of buffers it made is what they
// later compare with. The menu tests use a font built in memory, so their layout can be worked out
// by hand.
class VideoTest : public harness::GameTest {
 protected:
  std::string media;
  int loaded = 0;  // sound buffers the list made
  // The device and the list were made again, the old buffers gone first.
  void ExpectSoundBack(const char* what) {
    EXPECT_EQ(SoundDev, &GameSound) << what;
    EXPECT_TRUE(GameSound.device) << what;
    // An equal count shows both halves: a missing reload would give fewer, and old buffers left in
    // place would give more.
    EXPECT_EQ(GameSound.count, loaded) << what;
    EXPECT_NE(SoundBuffers[0][0], 0) << what;
  }
  void SetUp() override {
    harness::GameTest::SetUp();
    ASSERT_TRUE(InitDirectDraw());
    InitSoundDevice(GameSound);
    SoundDev = &GameSound;
    LoadSoundList("SoundList.txt");
    loaded = GameSound.count;
    // With no buffers at the start, the later comparison of counts would prove nothing.
    ASSERT_GT(loaded, 0);
    media = dir->path() + "/media";
    fs::create_directories(media);
  }
  // The environment belongs to the whole process, so the setting is removed before the next test.
  void TearDown() override {
    ::unsetenv("GAME_MEDIA");
    harness::GameTest::TearDown();
  }
  // A disc at media/<name> whose player writes its directory and argument
  // count to <log>.
  std::string Disc(const std::string& name, const std::string& log) {
    const std::string root = media + "/" + name;
    fs::create_directories(root + "/video");  // the name's case differs on purpose
    const std::string player = root + "/video/CLIPSHOW.EXE";
    // The shell fills in the directory and the argument count when the script runs, not when it is
    // written. $# leaves out the program's own name, so 0 means no further argument.
    harness::WriteFile(player, "#!/bin/sh\necho \"$(pwd) $#\" > '" + log + "'\n");
    ::chmod(player.c_str(), 0755);
    // Ends in a slash because FindCDDrive is expected to return the root in just that form.
    return root + "/";
  }
  static std::string Read(const std::string& path) {
    std::vector<uint8_t> b = harness::ReadFile(path);
    return std::string(b.begin(), b.end());
  }
};

TEST_F(VideoTest, TheLastMediumHoldingThePlayerRunsItInItsVideoDirectory) {
  const std::string first = Disc("d", media + "/first.log");
  const std::string second = Disc("e", media + "/second.log");
  fs::create_directories(media + "/empty");
  // Roots are separated by colons. The one without a player stands in the middle, so the search
  // has to go on past it.
  const std::string roots = first + ":" + media + "/empty:" + second;
  ::setenv("GAME_MEDIA", roots.c_str(), 1);
  EXPECT_EQ(FindCDDrive("Video\\clipShow.exe"), second);

  const std::string before = plat::CurrentDir();
  // A click and a key are left pending to show that the player's return clears both.
  lp = 1;
  KeyWaiting = 1;
  RunVideoPlayer();
  EXPECT_EQ(plat::CurrentDir(), before) << "the game's directory again";
  EXPECT_FALSE(fs::exists(media + "/first.log"));
  // Run in the disc's video directory with no argument but its name.
  EXPECT_EQ(Read(media + "/second.log"), fs::canonical(media + "/e/video").string() + " 0\n");
  EXPECT_EQ(lp, 0);
  EXPECT_EQ(KeyWaiting, 0);
  EXPECT_TRUE(plat::DisplayIsOpen());
  ExpectSoundBack("after the player");
  // The data files are found as before.
  EXPECT_TRUE(plat::FileExists("random.lst"));
}

TEST_F(VideoTest, WithNoMediumNothingRunsAndDisplayAndSoundComeBack) {
  struct Case {
    const char* what;
    bool set;
    std::string value;
  };
  // The fixture makes the media directory itself without a video directory, so it serves as the
  // medium without a player.
  for (const Case& c : {Case{"no setting", false, ""}, Case{"a medium without the player", true, media},
                        Case{"a missing directory", true, media + "/gone"}}) {
    if (c.set)
      ::setenv("GAME_MEDIA", c.value.c_str(), 1);
    else
      ::unsetenv("GAME_MEDIA");
    // Failure is the word "none", not an empty string.
    EXPECT_EQ(FindCDDrive("Video\\clipShow.exe"), "none") << c.what;
    // Set again for each case, or the later ones would find it already 0.
    lp = 1;
    RunVideoPlayer();
    EXPECT_EQ(lp, 0) << c.what;
    EXPECT_TRUE(plat::DisplayIsOpen()) << c.what;
    ExpectSoundBack(c.what);
  }
}

TEST_F(VideoTest, APlayerThatCannotStartReturnsAtOnce) {
  const std::string root = media + "/d/";
  fs::create_directories(root + "Video");
  // Spelled exactly as the game asks for it, so what fails is the start and not the name.
  harness::WriteFile(root + "Video/clipShow.exe", "not a program");  // not executable
  ::setenv("GAME_MEDIA", root.c_str(), 1);
  const std::string before = plat::CurrentDir();
  RunVideoPlayer();
  EXPECT_EQ(plat::CurrentDir(), before);
  EXPECT_TRUE(plat::DisplayIsOpen());
  EXPECT_EQ(plat::RunProgramAndWait(root + "Video/clipShow.exe", {"clipShow.exe"}), -1);
}

// ---- Text menus ----

class TextMenuTest : public harness::GameTest {
 protected:
  RlcSet set;
  GlyphFont font, bold;
  void SetUp() override {
    harness::GameTest::SetUp();
    // The callback table is global; emptying it makes the slot numbers start at 0.
    for (FrameCallback& c : FrameCallbacks) c = FrameCallback{};
    ScreenWidth = 800;
    ScreenHeight = 600;
    // 256 glyphs, each 6 wide and 10 high.
    std::vector<uint8_t> d(8 + 4 * 256);
    // The count is stored low byte first: 0 + 1 * 256.
    d[4] = 0;
    d[5] = 1;  // 256 sprites
    for (int i = 0; i < 256; i++) {
      // Taken before the glyph is appended, so it is the glyph's own offset. The first lies at 8 +
      // 1024 = 1032, and each takes 4 + 10 bytes, so the second lies at 1046.
      const uint32_t at = static_cast<uint32_t>(d.size());
      for (int k = 0; k < 4; k++) d[8 + 4 * i + k] = static_cast<uint8_t>(at >> (8 * k));
      d.insert(d.end(), {6, 0, 10, 0});
      // One zero byte for each of the ten rows, so the glyph has a size but draws nothing.
      for (int r = 0; r < 10; r++) d.insert(d.end(), {0});
    }
    set.data = d;
    set.count = 256;
    InitGlyphFont(&font, &set, 0);
    InitGlyphFont(&bold, &set, 0);
  }
};

TEST_F(TextMenuTest, ItemsCountsAndLayout) {
  struct Case {
    const char* text;
    int count;
    int item2Len;  // -1: item 2 is empty
  } cases[] = {{"ONE", 1, -1}, {"", 1, -1}, {"A|BB|CCC", 3, 3}, {"||", 3, 0}, {"A|B|", 3, 0}};
  for (const Case& c : cases) {
    PipeMenu m;
    EXPECT_EQ(PipeMenuCount(m), 0);
    // The high bits of 0xF6 must be dropped, which leaves 6.
    SetupPipeMenu(&m, c.text, &font, &bold, nullptr, 0xF6);
    EXPECT_EQ(PipeMenuCount(m), c.count) << c.text;
    EXPECT_EQ(m.hitCount, c.count) << c.text;
    EXPECT_EQ(std::string(PipeMenuItem(m, 2)).size(), static_cast<size_t>(c.item2Len < 0 ? 0 : c.item2Len)) << c.text;
    EXPECT_EQ(m.flags, 6) << "the low four bits only";
  }
  PipeMenu m;
  SetupPipeMenu(&m, "A|BB|CCC", &font, &bold, nullptr, 6);
  // An index past the end gives an empty string, never null.
  EXPECT_STREQ(PipeMenuItem(m, 5), "");
  EXPECT_EQ(m.lineHeight, 10);
  EXPECT_EQ(m.totalHeight, 30);
  EXPECT_EQ(m.top, (600 - 30) / 2);
  // BB is two glyphs of 6, so it is 12 wide: 394 + 100 = 494, and its right edge is 506.
  EXPECT_EQ(m.items[1].x1, (800 - 12) / 2 + 100);
  EXPECT_EQ(m.items[1].x2, m.items[1].x1 + 12);
  EXPECT_EQ(m.items[2].y1, m.top + 20);
  // Set up again: only the second text is kept.
  SetupPipeMenu(&m, "X|Y", &font, &bold, nullptr, 6);
  EXPECT_EQ(m.text, "X|Y");
  EXPECT_STREQ(PipeMenuItem(m, 1), "Y");
}

TEST_F(TextMenuTest, AtMostSixteenItemsAndItemsOf127Characters) {
  std::string text;
  // Item i is the letter i places after a, so item 19 is t; item 3 is 200 letters long.
  for (int i = 0; i < 20; i++) text += (i ? "|" : "") + std::string(i == 3 ? 200 : 1, 'a' + i);
  PipeMenu m;
  SetupPipeMenu(&m, text.c_str(), &font, &bold, nullptr, 6);
  // The text is counted in full, while only 16 items are laid out. Item 19 can still be read from
  // the text.
  EXPECT_EQ(PipeMenuCount(m), 20);
  EXPECT_EQ(m.count, 16);
  EXPECT_EQ(m.hitCount, 16);
  EXPECT_EQ(std::string(PipeMenuItem(m, 3)), std::string(127, 'd'));
  EXPECT_STREQ(PipeMenuItem(m, 19), "t");
}

TEST_F(TextMenuTest, TheHitTestTakesTheLastItemUnderTheMouseAndHidesOnClick) {
  PipeMenu m;
  SetupPipeMenu(&m, "AAAA|BB", &font, &bold, nullptr, 6 | PipeMenu::HideOnClick);
  m.items[1] = m.items[0];  // two items over each other
  ShowPipeMenu(m);
  // Checked first because the slot is used as an index below.
  ASSERT_GE(m.callbackSlot, 0);
  EXPECT_TRUE(m.flags & PipeMenu::Shown);
  const int slot = m.callbackSlot;
  ShowPipeMenu(m);  // already shown: nothing more registered
  EXPECT_EQ(m.callbackSlot, slot);
  mx = m.items[0].x1;
  my = m.items[0].y1;
  lp = 0;
  EXPECT_EQ(PipeMenuHit(m), -1) << "no click";
  EXPECT_EQ(m.chosen, -1);
  lp = 1;
  EXPECT_EQ(PipeMenuHit(m), 1);
  EXPECT_EQ(m.chosen, 1);
  EXPECT_FALSE(m.flags & PipeMenu::Shown);
  // Hiding must also free the table entry, not just clear the flag.
  EXPECT_EQ(FrameCallbacks[slot].Func, nullptr);
  mx = m.items[0].x2;  // the right edge is outside
  EXPECT_EQ(PipeMenuHit(m), -1);
  lp = 0;
}

TEST_F(TextMenuTest, ThirtyTwoFrameCallbacksAtMost) {
  int marks[33];
  for (int i = 0; i < 32; i++) EXPECT_EQ(AddFrameCallback([](void*) {}, i, &marks[i]), i);
  // The table is full, so the 33rd callback is refused.
  EXPECT_EQ(AddFrameCallback([](void*) {}, 32, &marks[32]), -1);
  EXPECT_EQ(FrameCallbacks[7].Value, 7);
  EXPECT_EQ(FrameCallbacks[7].Index, 7);
  EXPECT_EQ(FrameCallbacks[7].Data, &marks[7]);
  DelFrameCallback(7);
  // Both numbers lie just outside the table and must be ignored.
  DelFrameCallback(-1);
  DelFrameCallback(32);
  // The result is the slot, not the value 9 passed in.
  EXPECT_EQ(AddFrameCallback([](void*) {}, 9, nullptr), 7) << "the first free entry";
}

}  // namespace
