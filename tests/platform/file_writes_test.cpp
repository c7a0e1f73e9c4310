// The files the game writes (maps, saves, the settings, the screenshot) on a
// disk that fills part-way: the old file stays byte for byte, nothing
// half-written is left beside it, and a write that has room replaces it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/screen.h"
#include "engine/settings.h"
#include "map/mapfiles.h"
#include "platform/platform.h"
#include "saves/loadsave.h"
#include "tests/harness/play_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes past `bytes` of any file fail as on a full disk (the signal that
// would end the process is ignored, so the write returns an error).
class DiskFullAfter {
 public:
  explicit DiskFullAfter(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldSignal_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~DiskFullAfter() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldSignal_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit old_{};
  sighandler_t oldSignal_ = SIG_DFL;
  bool ok_ = false;
};

class FileWrites : public play::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    StartGame("wide254.kv");
  }
};

TEST_F(FileWrites, AFullDiskKeepsTheOldFileWholeAndLeavesNothingBeside) {
  struct Case {
    const char* file;
    rlim_t room;                  // bytes the disk takes before it is full
    std::function<void()> write;  // the game's own writer
    const char* box;              // what the player is told ("" nothing)
  };
  const Case cases[] = {
      {"mine.kv", 512, [] { SaveMapa("mine.kv"); }, "Saving failed... / Can't save map file."},
      {"save0.sav", 512, [] { SaveGame("save0.sav", "Mine", 7); }, "Saving failed... / Can't write save file."},
      {"saveAUTO.sav", 512, [] { SaveGame("saveAUTO.sav", "АВТОСОХРАНЕНИЕ", 0); },
       "Saving failed... / Can't write save file."},
      {"mode.dat", 8, [] { SaveSettingsFile(); }, ""},
      {"screen.raw", 512, [] { SaveScreenRaw(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The old file, larger than the room left, with bytes of its own.
    Bytes old(3000);
    for (size_t i = 0; i < old.size(); i++) old[i] = static_cast<uint8_t>(i * 7 + 1);
    harness::WriteFile(dir->File(c.file), old);
    plat::ClearMessageBoxLog();
    {
      DiskFullAfter full(c.room);
      ASSERT_TRUE(full.ok());
      c.write();
    }
    EXPECT_EQ(harness::ReadFile(dir->File(c.file)), old);
    std::vector<std::string> here;
    for (const auto& e : std::filesystem::directory_iterator(dir->path()))
      if (e.path().filename().string().rfind(c.file, 0) == 0) here.push_back(e.path().filename().string());
    EXPECT_EQ(here, std::vector<std::string>{c.file});
    const auto& log = plat::MessageBoxLog();
    EXPECT_EQ(log.empty() ? "" : log.back().caption + " / " + log.back().text, c.box);

    // With room the new file replaces the old one.
    c.write();
    const Bytes now = harness::ReadFile(dir->File(c.file));
    EXPECT_NE(now, old);
    EXPECT_FALSE(now.empty());
    EXPECT_FALSE(std::filesystem::exists(dir->File(std::string(c.file) + ".tmp")));
  }
}

TEST(FileReplacing, RefusesWhatIsNoRegularFileAndKeepsTheModeOfTheOld) {
  harness::TempDir here(false);
  std::filesystem::create_directory(here.File("folder"));
  EXPECT_FALSE(plat::WriteFileReplacing("folder", "x", 1));
  EXPECT_TRUE(std::filesystem::is_directory(here.File("folder")));
  EXPECT_FALSE(plat::WriteFileReplacing("no such dir/x", "x", 1));

  harness::WriteFile(here.File("Kept.KV"), std::string("old"));
  std::filesystem::permissions(here.File("Kept.KV"), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_write);
  // Names are found as the platform finds them, case aside.
  ASSERT_TRUE(plat::WriteFileReplacing("kept.kv", "new", 3));
  EXPECT_EQ(harness::ReadFile(here.File("Kept.KV")), (Bytes{'n', 'e', 'w'}));
  EXPECT_FALSE(std::filesystem::exists(here.File("kept.kv")));
  EXPECT_EQ(std::filesystem::status(here.File("Kept.KV")).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
