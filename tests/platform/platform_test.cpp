// The platform layer on the headless backend.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/headless.h"
#include "platform/line_block.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"

namespace {

using namespace plat;

std::vector<Msg> g_seen;

intptr_t RecordingProc(uint32_t m, uintptr_t w, intptr_t l) {
  g_seen.push_back(Msg{m, w, l});
  if (m == WM_DESTROY) PostQuit(0);
  return DefWindowProc(m, w, l);
}

class PlatformTest : public harness::GameTest {
 protected:
  void SetUp() override {
    harness::GameTest::SetUp();
    g_seen.clear();
    ASSERT_TRUE(RegisterWindowClass("Kernel", RecordingProc));
    ASSERT_TRUE(CreateMainWindow("Kernel", "Game", 0, 0, 1024, 768));
  }
  // Pumps until the queue is empty; returns the messages taken.
  std::vector<Msg> Drain() {
    std::vector<Msg> got;
    Msg m;
    while (PeekMsg(m, true)) {
      got.push_back(m);
      if (m.message == WM_QUIT) break;
      DispatchMsg(m);
    }
    return got;
  }
};

TEST_F(PlatformTest, WindowStartsWithOneActivationThenMessagesInOrder) {
  headless::Post(headless::MouseMove(10, 20));
  headless::Post(headless::LeftDown(11, 21));
  headless::Post(headless::KeyDown('A'));
  auto got = Drain();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].message, WM_ACTIVATEAPP);
  EXPECT_EQ(got[0].wParam, 1u);
  EXPECT_EQ(got[1].message, WM_MOUSEMOVE);
  EXPECT_EQ(LoWord(got[1].lParam), 10);
  EXPECT_EQ(HiWord(got[1].lParam), 20);
  EXPECT_EQ(got[2].message, WM_LBUTTONDOWN);
  EXPECT_EQ(got[2].wParam & MK_LBUTTON, MK_LBUTTON);
  EXPECT_EQ(got[3].message, WM_KEYDOWN);
  EXPECT_EQ(got[3].wParam, static_cast<uintptr_t>('A'));
  EXPECT_TRUE(KeyHeld('A'));
  // The procedure saw WM_CREATE at creation and then each dispatched message.
  ASSERT_EQ(g_seen.size(), 5u);
  EXPECT_EQ(g_seen[0].message, WM_CREATE);
}

TEST_F(PlatformTest, PeekWithoutRemoveLeavesTheMessage) {
  Msg a, b;
  ASSERT_TRUE(PeekMsg(a, false));
  ASSERT_TRUE(PeekMsg(b, true));
  EXPECT_EQ(a.message, b.message);
  Msg c;
  EXPECT_FALSE(PeekMsg(c, true));
}

TEST_F(PlatformTest, CloseDestroysAndQuitComesAfterTheQueue) {
  Drain();
  PostMsg(WM_CLOSE);
  PostMsg(WM_PAINT);
  auto got = Drain();
  // WM_CLOSE's default handling destroys the window (WM_DESTROY posts the
  // quit), the paint still arrives, and WM_QUIT comes last.
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0].message, WM_CLOSE);
  EXPECT_EQ(got[1].message, WM_PAINT);
  EXPECT_EQ(got.back().message, WM_QUIT);
  EXPECT_FALSE(MainWindowExists());
  EXPECT_EQ(g_seen.back().message, WM_DESTROY);
}

TEST_F(PlatformTest, PumpIsReentrant) {
  // A procedure that pumps from inside (as the sprite drawer does) sees the
  // following messages in order, each once.
  static std::vector<uint32_t> order;
  order.clear();
  struct Local {
    static intptr_t Proc(uint32_t m, uintptr_t w, intptr_t l) {
      order.push_back(m);
      if (m == WM_KEYDOWN && w == 'A') {
        Msg inner;
        while (PeekMsg(inner, true)) DispatchMsg(inner);
      }
      return DefWindowProc(m, w, l);
    }
  };
  DestroyMainWindow();
  Drain();
  ASSERT_TRUE(RegisterWindowClass("Inner", Local::Proc));
  ASSERT_TRUE(CreateMainWindow("Inner", "Game", 0, 0, 800, 600));
  headless::Post(headless::KeyDown('A'));
  headless::Post(headless::KeyDown('B'));
  headless::Post(headless::KeyDown('C'));
  Drain();
  std::vector<uint32_t> keys(order.begin() + 1, order.end());  // after WM_CREATE
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0], WM_ACTIVATEAPP);
  EXPECT_EQ(keys[1], WM_KEYDOWN);
  EXPECT_EQ(keys[3], WM_KEYDOWN);
}

TEST_F(PlatformTest, VirtualClockAdvancesOneMillisecondPerPumpAndWraps) {
  headless::SetClock(0xFFFFFFFEu);
  Msg m;
  PeekMsg(m, false);
  EXPECT_EQ(TickCount(), 0xFFFFFFFFu);
  PeekMsg(m, false);
  EXPECT_EQ(TickCount(), 0u);
  // Unsigned differences survive the wrap.
  EXPECT_EQ(TickCount() - 0xFFFFFFFEu, 2u);
  EXPECT_EQ(TimeOfDay(), 0);
}

TEST_F(PlatformTest, TimerPostsWhenTheQueueIsEmpty) {
  Drain();
  ASSERT_TRUE(SetTimer(1, 20));
  int timers = 0;
  for (int i = 0; i < 100; i++) {
    Msg m;
    if (PeekMsg(m, true) && m.message == WM_TIMER) timers++;
  }
  EXPECT_GE(timers, 4);
  EXPECT_LE(timers, 5);
}

TEST_F(PlatformTest, QuitRequestIsStickyAndLeavesTheWindow) {
  EXPECT_FALSE(QuitRequested());
  RequestQuit();
  Drain();
  EXPECT_TRUE(QuitRequested());
  EXPECT_TRUE(MainWindowExists());
  Drain();
  EXPECT_TRUE(QuitRequested());
}

TEST_F(PlatformTest, ScriptedStepsArriveOnePerInputPass) {
  Drain();
  headless::ScriptStep({headless::LeftDown(5, 5)});
  headless::ScriptStep({headless::LeftUp(5, 5), headless::KeyDown(VK_ESCAPE)});
  EXPECT_TRUE(Drain().empty());
  NotifyInputPass();
  auto first = Drain();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].message, WM_LBUTTONDOWN);
  NotifyInputPass();
  auto second = Drain();
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[1].wParam, static_cast<uintptr_t>(VK_ESCAPE));
  EXPECT_EQ(headless::StepsLeft(), 0u);
}

// GAME_INPUT_SCRIPT: the script's steps are there from the start; one
// that does not read becomes a single close, so the program ends.
TEST_F(PlatformTest, InputScriptFromTheSetting) {
  const std::string path = dir->File("input.txt");
  auto load = [&](const std::string& text) {
    harness::WriteFile(path, text);
    setenv("GAME_INPUT_SCRIPT", path.c_str(), 1);
    Init(Backend::Headless);
    unsetenv("GAME_INPUT_SCRIPT");
    ASSERT_TRUE(RegisterWindowClass("Kernel", RecordingProc));
    ASSERT_TRUE(CreateMainWindow("Kernel", "Game", 0, 0, 1024, 768));
    Drain();
  };
  load("# a comment\nmove 10 20 left; keydown 65\n\nwait 2\nrdown 3 4 ; rup 3 4 # done\nclose\n");
  EXPECT_EQ(headless::StepsLeft(), 6u);
  NotifyInputPass();
  auto first = Drain();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(first[0].wParam, MK_LBUTTON);
  EXPECT_EQ(first[0].lParam, MakeLParam(10, 20));
  EXPECT_EQ(first[1].message, WM_KEYDOWN);
  EXPECT_EQ(first[1].wParam, 65u);
  EXPECT_TRUE(KeyHeld(65));
  for (int k = 0; k < 3; k++) {
    NotifyInputPass();
    EXPECT_TRUE(Drain().empty()) << k;
  }
  NotifyInputPass();
  auto clicks = Drain();
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[1].message, WM_RBUTTONUP);
  NotifyInputPass();
  auto close = Drain();
  ASSERT_FALSE(close.empty());
  EXPECT_EQ(close[0].message, WM_CLOSE) << "close is the window closed from outside";

  for (const char* bad : {"jump 1 2\n", "move 1\n", "move 1 2 3\n", "move 1 2 middle\n", "move 70000 1\n",
                          "keydown 300\n", "wait 2; move 1 2\n", "wait -1\n", "lup 1 2 x\n"}) {
    SCOPED_TRACE(bad);
    load(std::string("move 5 5\n") + bad + "wait 10\n");
    ASSERT_EQ(headless::StepsLeft(), 1u);
    NotifyInputPass();
    auto got = Drain();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].message, WM_CLOSE);
  }
}

TEST_F(PlatformTest, PumpHookRunsOnEveryPumpButNotNested) {
  int calls = 0;
  headless::SetPumpHook([&] {
    calls++;
    Msg m;
    PeekMsg(m, false);  // a pump from inside the hook does not run it again
  });
  Msg m;
  PeekMsg(m, false);
  PeekMsg(m, false);
  EXPECT_EQ(calls, 2);
  headless::SetPumpHook(nullptr);
}

TEST_F(PlatformTest, MessageBoxesAreLoggedAndAnswered) {
  headless::SetBoxAnswer(IDNO);
  EXPECT_EQ(MessageBox("text", "Nation loading failed...", MB_YESNO), IDNO);
  ASSERT_EQ(MessageBoxLog().size(), 1u);
  EXPECT_EQ(MessageBoxLog()[0].caption, "Nation loading failed...");
  EXPECT_EQ(MessageBoxLog()[0].text, "text");
  EXPECT_EQ(MessageBoxLog()[0].flags, static_cast<unsigned>(MB_YESNO));
}

// The echo to standard error is on at start; turned off, the boxes still go
// to the log, and a record the log held before carries only the new box.
TEST_F(PlatformTest, BoxesEchoInUtf8UntilTheEchoIsTurnedOff) {
  ASSERT_TRUE(BoxEcho());
  testing::internal::CaptureStderr();
  MessageBox("\xC0\xE1 a longer first text", "Caption \xB9", MB_OK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            reinterpret_cast<const char*>(u8"[Caption №] Аб a longer first text\n"));

  SetBoxEcho(false);
  testing::internal::CaptureStderr();
  MessageBox("quiet", "C", MB_OKCANCEL);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(MessageBoxLog().size(), 2u);
  EXPECT_EQ(MessageBoxLog()[1].text, "quiet");
  EXPECT_EQ(MessageBoxLog()[1].flags, static_cast<unsigned>(MB_OKCANCEL));

  ClearMessageBoxLog();
  MessageBox("x", "y", MB_YESNO);
  MessageBox(nullptr, nullptr, MB_OK);
  ASSERT_EQ(MessageBoxLog().size(), 2u);
  EXPECT_EQ(MessageBoxLog()[0].caption, "y");
  EXPECT_EQ(MessageBoxLog()[0].text, "x");
  EXPECT_EQ(MessageBoxLog()[0].flags, static_cast<unsigned>(MB_YESNO));
  EXPECT_EQ(MessageBoxLog()[1].caption, "");
  EXPECT_EQ(MessageBoxLog()[1].text, "");
  SetBoxEcho(true);
}

// Thousands of boxes, some longer than all before them together, read
// between boxes and after: each keeps its own texts and order, and a
// clear forgets them all.
TEST_F(PlatformTest, TheBoxLogKeepsEveryTextThroughGrowthAndReads) {
  SetBoxEcho(false);
  auto textOf = [](int i) { return std::string(i % 97 == 0 ? 5000 + i : i % 13, static_cast<char>('a' + i % 26)); };
  for (int round = 0; round < 2; round++) {
    for (int i = 0; i < 3000; i++) {
      MessageBox(textOf(i).c_str(), i % 2 ? "odd" : "even", static_cast<unsigned>(i));
      if (i % 1000 == 7) ASSERT_EQ(MessageBoxLog().size(), static_cast<size_t>(i + 1));
    }
    const auto& log = MessageBoxLog();
    ASSERT_EQ(log.size(), 3000u);
    for (int i = 0; i < 3000; i++) {
      ASSERT_EQ(log[i].text, textOf(i)) << i;
      ASSERT_EQ(log[i].caption, i % 2 ? "odd" : "even") << i;
      ASSERT_EQ(log[i].flags, static_cast<unsigned>(i)) << i;
    }
    ClearMessageBoxLog();
    EXPECT_TRUE(MessageBoxLog().empty());
  }
  SetBoxEcho(true);
}

TEST_F(PlatformTest, AssertionsAreCountedNotFatal) {
  int before = AssertCount();
  GAME_ASSERT(1 == 2);
  GAME_ASSERT(1 == 1);
  EXPECT_EQ(AssertCount(), before + 1);
}

// ---- Text ----

TEST(LineBlock, StartsOnACacheLineAndZeroed) {
  for (size_t bytes : {size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{1600 * 1328}}) {
    const LineBlock block = NewLineBlock(bytes);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block.get()) % 64, 0u) << bytes << " bytes";
    size_t nonzero = 0;
    for (size_t i = 0; i < bytes; i++) nonzero += block[i] != 0;
    EXPECT_EQ(nonzero, 0u) << bytes << " bytes";
  }
}

TEST(Cp1251, RoundTripsCyrillicAndPunctuation) {
  const std::string utf8 = reinterpret_cast<const char*>(u8"АВТОСОХРАНЕНИЕ ёЁ №«»—");
  std::string cp = Utf8ToCp1251(utf8);
  ASSERT_EQ(cp.size(), 22u);
  EXPECT_EQ(static_cast<unsigned char>(cp[0]), 0xC0);  // А
  EXPECT_EQ(static_cast<unsigned char>(cp[15]), 0xB8);  // ё
  EXPECT_EQ(static_cast<unsigned char>(cp[16]), 0xA8);  // Ё
  EXPECT_EQ(static_cast<unsigned char>(cp[18]), 0xB9);  // №
  EXPECT_EQ(Cp1251ToUtf8(cp), utf8);
}

// Every byte of the code page but the one it leaves undefined comes back
// from UTF-8 as it went, in texts that mix plain ASCII with the rest; the
// euro sign and the undefined byte take three bytes.
TEST(Cp1251, EveryByteRoundTrips) {
  std::string all;
  for (int c = 1; c < 256; c++)
    if (c != 0x98) all += static_cast<char>(c);
  const std::string utf8 = Cp1251ToUtf8(all);
  // 127 ASCII bytes, 64 letters of two bytes, 45 other signs of two and 18 of three.
  EXPECT_EQ(utf8.size(), 127u + 64u * 2u + 45u * 2u + 18u * 3u);
  EXPECT_EQ(Utf8ToCp1251(utf8), all);
  EXPECT_EQ(Cp1251ToUtf8("\x88"), "\xE2\x82\xAC");
  EXPECT_EQ(Cp1251ToUtf8("\x98"), "\xEF\xBF\xBD");
  EXPECT_EQ(Cp1251ToUtf8("plain ascii, longer than eight"), "plain ascii, longer than eight");
  EXPECT_EQ(Cp1251ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
  EXPECT_EQ(Cp1251ToUtf8(""), "");
}

TEST(Cp1251, SourceLiteralsAreStoredIn1251) {
  const char* s = "Привет";
  EXPECT_EQ(std::strlen(s), 6u);
  EXPECT_EQ(static_cast<unsigned char>(s[0]), 0xCF);
}

// ---- Files ----

class FilesTest : public harness::GameTest {};

TEST_F(FilesTest, NamesDifferingInCaseOpenOneFile) {
  harness::WriteFile("Orcs.nds", std::string("orc data"));
  for (const char* name : {"Orcs.nds", "orcs.nds", "ORCS.NDS", ".\\orcs.nds"}) {
    FileHandle f = OpenRead(name);
    ASSERT_NE(f, kInvalidFile) << name;
    EXPECT_EQ(LastError(), 0u);
    char buf[16] = {};
    EXPECT_EQ(FileRead(f, buf, sizeof buf), 8u);
    EXPECT_STREQ(buf, "orc data");
    FileClose(f);
  }
}

TEST_F(FilesTest, ExactMatchWinsOverAnotherCase) {
  harness::WriteFile("Map.kv", std::string("upper"));
  harness::WriteFile("map.kv", std::string("lower"));
  EXPECT_EQ(ResolvePath("map.kv"), "map.kv");
  EXPECT_EQ(ResolvePath("Map.kv"), "Map.kv");
  EXPECT_EQ(ResolvePath("MAP.KV"), "Map.kv");  // the first in byte order
  // Whatever order the directory lists them in, among several the first in
  // byte order answers.
  for (const char* other : {"mAp.kv", "maP.Kv", "MAp.kV"}) harness::WriteFile(other, std::string("other"));
  EXPECT_EQ(ResolvePath("MAP.KV"), "MAp.kV");
  EXPECT_EQ(ResolvePath("map.KV"), "MAp.kV");
}

// A directory too long for one read of its records: a name in another
// case is found wherever it lies, the first in byte order among several.
TEST_F(FilesTest, AnotherCaseIsFoundInALongDirectory) {
  std::filesystem::create_directories("Many");
  const std::string pad(60, 'x');
  for (int i = 0; i < 700; i++) harness::WriteFile("Many/" + pad + std::to_string(i) + ".bin", std::string("-"));
  harness::WriteFile("Many/Late.Name", std::string("late"));
  EXPECT_EQ(ResolvePath("many/LATE.NAME"), "Many/Late.Name");
  harness::WriteFile("Many/LATE.name", std::string("later"));
  EXPECT_EQ(ResolvePath("Many/late.NAME"), "Many/LATE.name");
  EXPECT_EQ(ResolvePath("Many/" + pad + "699.BIN"), "Many/" + pad + "699.bin");
  EXPECT_EQ(ResolvePath("Many/none.bin"), "Many/none.bin");
  FileHandle f = OpenRead("MANY/late.name");
  ASSERT_NE(f, kInvalidFile);
  char buf[8] = {};
  EXPECT_EQ(FileRead(f, buf, sizeof buf - 1), 5u);
  EXPECT_STREQ(buf, "later");
  FileClose(f);
  // Bare names: in another case, a directory's, none at all.
  harness::WriteFile("Bare.Name", std::string("bare"));
  f = OpenRead("bare.NAME");
  ASSERT_NE(f, kInvalidFile);
  EXPECT_EQ(LastError(), 0u);
  EXPECT_EQ(FileRead(f, buf, sizeof buf - 1), 4u);
  FileClose(f);
  for (const char* none : {"MANY", "none.at.all"}) {
    EXPECT_EQ(OpenRead(none), kInvalidFile) << none;
    EXPECT_EQ(LastError(), ERROR_FILE_NOT_FOUND) << none;
  }
}

TEST_F(FilesTest, BackslashesAndDirectoriesAreFolded) {
  std::filesystem::create_directories("Video/Sub");
  harness::WriteFile("Video/Sub/clip.TXT", std::string("x"));
  EXPECT_EQ(ResolvePath("video\\SUB\\Clip.txt"), "Video/Sub/clip.TXT");
  EXPECT_TRUE(FileExists("VIDEO\\sub\\CLIP.txt"));
  // A new file under an existing directory keeps the directory's real name.
  EXPECT_EQ(ResolvePath("VIDEO/new.sav"), "Video/new.sav");
}

// An open finds a file as written, by another case, or not at all, and
// sees each file as it is at that open: one made or removed since the last
// open of the same name counts.
TEST_F(FilesTest, OpensSeeTheDirectoryAsItIsNow) {
  std::filesystem::create_directories("Kit/Sub");
  harness::WriteFile("Kit/Sub/Orcs.nds", std::string("orcs"));
  ASSERT_EQ(::mkfifo("Kit/pipe", 0644), 0);
  auto read = [](const char* name) {
    FileHandle f = OpenRead(name);
    if (f == kInvalidFile) return std::string("-");
    char buf[16] = {};
    FileRead(f, buf, sizeof buf - 1);
    FileClose(f);
    return std::string(buf);
  };
  struct Case {
    const char* name;
    const char* text;
  };
  for (const Case& c : {Case{"Kit/Sub/Orcs.nds", "orcs"}, Case{"kit/sub/orcs.nds", "orcs"},
                        Case{"Kit//Sub/Orcs.nds", "orcs"}, Case{"Kit\\Sub\\ORCS.NDS", "orcs"},
                        Case{"./Kit/./Sub/../Sub/Orcs.nds", "orcs"}, Case{"Kit/Sub", "-"},
                        Case{"Kit/Sub/", "-"}, Case{"Kit/Sub/Orcs.nds/", "orcs"}, Case{"", "-"},
                        Case{"Kit/pipe", "-"}, Case{"KIT/PIPE", "-"}}) {
    EXPECT_EQ(read(c.name), c.text) << c.name;
    EXPECT_EQ(LastError() == 0, std::string(c.text) != "-") << c.name;
  }
  // A file of the written case made after an open by another case wins from
  // then on; removed, the other case answers again; both gone, none does.
  harness::WriteFile("Kit/Sub/orcs.nds", std::string("lower"));
  EXPECT_EQ(read("kit/sub/orcs.nds"), "lower");
  EXPECT_EQ(read("kit/sub/ORCS.nds"), "orcs");
  std::filesystem::remove("Kit/Sub/orcs.nds");
  EXPECT_EQ(read("kit/sub/orcs.nds"), "orcs");
  std::filesystem::remove("Kit/Sub/Orcs.nds");
  EXPECT_EQ(read("Kit/Sub/Orcs.nds"), "-");
  EXPECT_EQ(LastError(), ERROR_FILE_NOT_FOUND);
  harness::WriteFile("Kit/Sub/ORCS.NDS", std::string("again"));
  EXPECT_EQ(read("Kit/Sub/Orcs.nds"), "again");
}

TEST_F(FilesTest, MissingFileGivesInvalidHandleAndError) {
  FileHandle f = OpenRead("nothing.here");
  EXPECT_EQ(f, kInvalidFile);
  EXPECT_NE(LastError(), 0u);
  char b[4];
  EXPECT_EQ(FileRead(f, b, 4), 0u);
  // The next successful open clears the error.
  harness::WriteFile("here", std::string("1"));
  FileHandle g = OpenRead("here");
  EXPECT_EQ(LastError(), 0u);
  FileClose(g);
}

TEST_F(FilesTest, WriteCreatesOrReplacesAndSeekAndSizeWork) {
  FileHandle f = OpenWrite("out.bin");
  ASSERT_NE(f, kInvalidFile);
  EXPECT_EQ(FileWrite(f, "abcdefgh", 8), 8u);
  FileClose(f);
  f = OpenWrite("OUT.BIN");  // replaces the same file
  EXPECT_EQ(FileWrite(f, "xyz", 3), 3u);
  FileClose(f);
  f = OpenRead("out.bin");
  EXPECT_EQ(FileSize(f), 3u);
  EXPECT_EQ(FileSeek(f, 1), 1u);
  char b[3] = {};
  EXPECT_EQ(FileRead(f, b, 2), 2u);
  EXPECT_STREQ(b, "yz");
  FileClose(f);
  EXPECT_EQ(ListFiles("*.bin").size() + ListFiles("*.BIN").size(), 2u);
}

TEST_F(FilesTest, ListingsAreSortedAndMatchWithoutCase) {
  for (const char* n : {"save2.sav", "save10.sav", "Save1.SAV", "saveAUTO.sav", "notes.txt"})
    harness::WriteFile(n, std::string("s"));
  std::filesystem::create_directories("dir.sav");
  auto got = ListFiles("save*.sav");
  std::vector<std::string> want = {"Save1.SAV", "save10.sav", "save2.sav", "saveAUTO.sav"};
  EXPECT_EQ(got, want);
  EXPECT_EQ(ListFiles("save?.sav"), (std::vector<std::string>{"Save1.SAV", "save2.sav"}));
  EXPECT_TRUE(ListFiles("*.none").empty());
}

TEST(ComputerName, IsCutTo20Characters) {
  Init(Backend::Headless);
  headless::SetHostName("a-very-long-host-name-of-this-machine");
  EXPECT_EQ(ComputerName(), "a-very-long-host-nam");
}

// ---- Display ----

class DisplayTest : public harness::GameTest {};

TEST_F(DisplayTest, OnlyTheFourModesOpen) {
  EXPECT_FALSE(DisplayOpen(640, 480));
  EXPECT_NE(DisplayErrorCode(), 0u);
  for (auto& mode : kModes) {
    ASSERT_TRUE(DisplayOpen(mode[0], mode[1]));
    EXPECT_EQ(DisplayWidth(), mode[0]);
    EXPECT_EQ(DisplayHeight(), mode[1]);
  }
}

TEST_F(DisplayTest, PaletteLockAndPresentRoundTripWithAWidePitch) {
  ASSERT_TRUE(DisplayOpen(800, 600));
  uint8_t pal[256][4] = {};
  for (int i = 0; i < 256; i++) {
    pal[i][0] = static_cast<uint8_t>(i);
    pal[i][1] = static_cast<uint8_t>(255 - i);
    pal[i][2] = static_cast<uint8_t>(i / 2);
  }
  DisplaySetPalette(pal);
  uint8_t* base = nullptr;
  int pitch = 0;
  ASSERT_TRUE(DisplayLock(base, pitch));
  EXPECT_GT(pitch, 800);
  EXPECT_EQ(pitch, headless::SurfacePitch());
  for (int y = 0; y < 600; y++)
    for (int x = 0; x < 800; x++) base[y * pitch + x] = static_cast<uint8_t>(x + y);
  ASSERT_TRUE(DisplayUnlock());
  auto snap = DisplaySnapshot();
  ASSERT_EQ(snap.size(), 800u * 600u);
  EXPECT_EQ(snap[0], 0);
  EXPECT_EQ(snap[599 * 800 + 799], static_cast<uint8_t>(599 + 799));
  uint8_t back[256][3];
  DisplayGetPalette(back);
  EXPECT_EQ(back[200][1], 55);
  // The surface persists between locks.
  ASSERT_TRUE(DisplayLock(base, pitch));
  EXPECT_EQ(base[10 * pitch + 10], 20);
  DisplayUnlock();
}

TEST_F(DisplayTest, ThePumpPresentsOnceWhatChangedAndAgainWhenUncovered) {
  ASSERT_TRUE(DisplayOpen(1280, 1024));
  Msg m;
  auto pump = [&] {
    int before = headless::PresentCount();
    PeekMsg(m, true);
    return headless::PresentCount() - before;
  };
  EXPECT_EQ(pump(), 1);  // the new mode's first picture
  EXPECT_EQ(pump(), 0);  // nothing changed
  uint8_t* base;
  int pitch;
  // Several locks between two pumps: one present, at the pump.
  const int before = headless::PresentCount();
  for (int i = 0; i < 5; i++) {
    ASSERT_TRUE(DisplayLock(base, pitch));
    base[i] = 9;
    ASSERT_TRUE(DisplayUnlock());
  }
  EXPECT_EQ(headless::PresentCount(), before);
  EXPECT_EQ(pump(), 1);
  EXPECT_EQ(pump(), 0);
  // A pump while the surface is locked waits for the unlock.
  ASSERT_TRUE(DisplayLock(base, pitch));
  ASSERT_TRUE(DisplayUnlock());
  ASSERT_TRUE(DisplayLock(base, pitch));
  EXPECT_EQ(pump(), 0);
  ASSERT_TRUE(DisplayUnlock());
  EXPECT_EQ(pump(), 1);
  // A palette change, and an uncovered window with nothing changed.
  uint8_t pal[256][4] = {};
  DisplaySetPalette(pal);
  EXPECT_EQ(pump(), 1);
  headless::Expose();
  EXPECT_EQ(pump(), 1);
  EXPECT_EQ(pump(), 0);
  // A box stands over the latest picture.
  ASSERT_TRUE(DisplayLock(base, pitch));
  ASSERT_TRUE(DisplayUnlock());
  const int beforeBox = headless::PresentCount();
  MessageBox("text", "caption", MB_OK);
  EXPECT_EQ(headless::PresentCount(), beforeBox + 1);
}

TEST_F(DisplayTest, FailuresOnDemand) {
  headless::FailDisplayOpen(0x88760091u);
  EXPECT_FALSE(DisplayOpen(1024, 768));
  EXPECT_EQ(DisplayErrorCode(), 0x88760091u);
  ASSERT_TRUE(DisplayOpen(1024, 768));
  headless::FailLocks(1);
  uint8_t* base;
  int pitch;
  EXPECT_FALSE(DisplayLock(base, pitch));
  EXPECT_FALSE(DisplayUnlock());
  EXPECT_TRUE(DisplayLock(base, pitch));
  EXPECT_TRUE(DisplayUnlock());
}

TEST_F(DisplayTest, PngOfTheScreenIsWritten) {
  ASSERT_TRUE(DisplayOpen(800, 600));
  ASSERT_TRUE(harness::WriteScreenPng("screen.png"));
  auto bytes = harness::ReadFile("screen.png");
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes[1], 'P');
}

TEST_F(DisplayTest, DataKitPalettesAreThere) {
  for (const char* name : {"darkw.pal", "015w.pal"}) {
    FileHandle f = OpenRead(name);
    ASSERT_NE(f, kInvalidFile) << name;
    EXPECT_EQ(FileSize(f), 768u);
    FileClose(f);
  }
}

}  // namespace
