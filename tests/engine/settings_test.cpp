// The settings file "mode.dat".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/settings.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"

namespace {

// Checks how the seven settings globals travel to and from "mode.dat" in the test's own directory.
// Each test first sets the globals, then loads or saves, and compares either the globals, gathered
// by Current(), or the raw bytes of the file. The globals' state before a load is part of the
// input, because a value the load rejects or never reaches stays as it was. That is why a reset or
// explicit assignments come before the first load or save of a test.
class SettingsTest : public harness::GameTest {};

// Same order as the numbers in the file, so an expected vector reads like the file's text.
std::vector<int> Current() {
  return {ModeWidth, ModeHeight, WarVolume, WorkVolume, OrderVolume, ExtraVolume, GameDelay};
}

TEST_F(SettingsTest, ReadsWhatIsValidAndKeepsTheRest) {
  struct Case {
    const char* what;
    const char* file;  // nullptr: no file
    std::vector<int> expected;
  };
  const std::vector<int> defaults = {1024, 768, 0, 0, 0, 0, 50};
  // Width and height count only as a pair: "800" alone changes neither. The other numbers are
  // judged one by one, so in "800 600 1 -1001 -1000 0 20" the 1 and -1001 fall outside -1000..0
  // and keep 0, while -1000 and 20 are taken. Text that is no number ends the reading: "600.5"
  // gives 600, and the -100 after it is not reached. -4294967496 is -200 less 2^32, so a read that
  // wrapped to 32 bits would wrongly yield a valid volume.
  const Case cases[] = {
      {"missing", nullptr, defaults},
      {"empty", "", defaults},
      {"full", "800 600 0 -200 -400 0 30", {800, 600, 0, -200, -400, 0, 30}},
      {"two numbers", "1280 1024", {1280, 1024, 0, 0, 0, 0, 50}},
      {"one number", "800", defaults},
      {"line ends", "1152\r\n864\r\n-1000\r\n0\r\n-5\r\n-7\r\n100\r\n", {1152, 864, -1000, 0, -5, -7, 100}},
      {"tabs and signs", "\t+800\t600 -0 +0 -1 -2 +0", {800, 600, 0, 0, -1, -2, 0}},
      {"not a mode", "640 480 -10 -20 -30 -40 60", {1024, 768, -10, -20, -30, -40, 60}},
      {"mixed mode", "1024 600 0 0 0 0 50", defaults},
      {"volumes out of range", "800 600 1 -1001 -1000 0 20", {800, 600, 0, 0, -1000, 0, 20}},
      // The fourth volume is never played: any number that fits is kept.
      {"fourth volume as read", "800 600 0 0 0 5 20", {800, 600, 0, 0, 0, 5, 20}},
      {"fourth volume far out", "800 600 0 0 0 -123456 20", {800, 600, 0, 0, 0, -123456, 20}},
      {"delay out of range", "800 600 0 0 0 0 101", {800, 600, 0, 0, 0, 0, 50}},
      {"negative delay", "800 600 0 0 0 0 -1", {800, 600, 0, 0, 0, 0, 50}},
      {"huge number", "99999999999999999999 768 -4294967496 0 0 0 10", {1024, 768, 0, 0, 0, 0, 10}},
      {"stops at text", "800 600 -100 abc -200 -300 40", {800, 600, -100, 0, 0, 0, 50}},
      {"stops at a fraction", "800 600.5 -100", {800, 600, 0, 0, 0, 0, 50}},
      {"text first", "mode 800 600", defaults},
      {"extra numbers", "800 600 0 0 0 0 30 17 99", {800, 600, 0, 0, 0, 0, 30}},
  };
  for (const Case& c : cases) {
    // The cases share one directory; without this a case with no file would read the previous
    // one's.
    std::filesystem::remove(dir->File("mode.dat"));
    if (c.file) harness::WriteFile(dir->File("mode.dat"), std::string(c.file));
    SetDefaultSettings();
    LoadSettingsFile();
    EXPECT_EQ(Current(), c.expected) << c.what;
  }
}

TEST_F(SettingsTest, ABadValueKeepsTheValueBeforeTheRead) {
  // All seven differ from the defaults, so a load that fell back to defaults would show.
  ModeWidth = 1280, ModeHeight = 1024, WarVolume = -300, WorkVolume = -200, OrderVolume = -100, ExtraVolume = -50;
  GameDelay = 70;
  // The fourth volume has no range, so only a number too big for an int is rejected there; a 10
  // would be kept.
  harness::WriteFile(dir->File("mode.dat"), std::string("10 10 10 10 10 99999999999 1000"));
  LoadSettingsFile();
  EXPECT_EQ(Current(), (std::vector<int>{1280, 1024, -300, -200, -100, -50, 70}));
}

TEST_F(SettingsTest, WritesSevenNumbersWithSingleSpacesAndNoLineEnd) {
  ModeWidth = 800, ModeHeight = 600, WarVolume = 0, WorkVolume = -200, OrderVolume = -400, ExtraVolume = -1000;
  GameDelay = 0;
  SaveSettingsFile();
  auto bytes = harness::ReadFile(dir->File("mode.dat"));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "800 600 0 -200 -400 -1000 0");
  // And it reads back the same.
  SetDefaultSettings();
  LoadSettingsFile();
  EXPECT_EQ(Current(), (std::vector<int>{800, 600, 0, -200, -400, -1000, 0}));
  // The fourth volume comes back as it was read, out of the others' range too.
  harness::WriteFile(dir->File("mode.dat"), std::string("800 600 0 -200 -400 2500 0"));
  LoadSettingsFile();
  SaveSettingsFile();
  bytes = harness::ReadFile(dir->File("mode.dat"));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "800 600 0 -200 -400 2500 0");
  // The load above left 2500 here; the last expected text needs -1000 again.
  ExtraVolume = -1000;
  // A longer file is replaced, not overwritten in part.
  harness::WriteFile(dir->File("mode.dat"), std::string("1280 1024 -1000 -1000 -1000 -1000 100 trailing text"));
  SaveSettingsFile();
  bytes = harness::ReadFile(dir->File("mode.dat"));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "800 600 0 -200 -400 -1000 0");
}

TEST_F(SettingsTest, AFileThatCannotBeCreatedIsNotReported) {
  // A directory under the file's name makes opening it for writing fail.
  std::filesystem::create_directory(dir->File("mode.dat"));
  SetDefaultSettings();
  SaveSettingsFile();
  LoadSettingsFile();
  EXPECT_EQ(Current(), (std::vector<int>{1024, 768, 0, 0, 0, 0, 50}));
  EXPECT_TRUE(plat::MessageBoxLog().empty());
  // The failed save must not have removed the directory to make room for its file.
  EXPECT_TRUE(std::filesystem::is_directory(dir->File("mode.dat")));
}

}  // namespace
