// The files the game writes (maps, saves, the settings, the screenshot) on a
// disk that fills part-way: the old file stays byte for byte, nothing
// half-written is left beside it, and a write that has room replaces it.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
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

// Every writer of the game and what it tells the player when its write
// fails ("" nothing).
struct Writer {
  const char* file;
  rlim_t room;                  // bytes of a disk that is full after them: less than the file
  std::function<void()> write;  // the game's own writer
  const char* box;
};
const std::vector<Writer>& Writers() {
  static const std::vector<Writer> writers = {
      {"mine.kv", 512, [] { SaveMapa("mine.kv"); }, "Saving failed... / Can't save map file."},
      {"save0.sav", 512, [] { SaveGame("save0.sav", "Mine", 7); }, "Saving failed... / Can't write save file."},
      {"saveAUTO.sav", 512, [] { SaveGame("saveAUTO.sav", "АВТОСОХРАНЕНИЕ", 0); },
       "Saving failed... / Can't write save file."},
      {"mode.dat", 8, [] { SaveSettingsFile(); }, ""},
      {"screen.raw", 512, [] { SaveScreenRaw(); }, ""},
  };
  return writers;
}

// An old file larger than any room left, with bytes of its own.
Bytes OldBytes() {
  Bytes old(3000);
  for (size_t i = 0; i < old.size(); i++) old[i] = static_cast<uint8_t>(i * 7 + 1);
  return old;
}

// The names in the folder that begin with the file's name.
std::vector<std::string> NamesLike(const std::string& folder, const std::string& file) {
  std::vector<std::string> here;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string().rfind(file, 0) == 0) here.push_back(e.path().filename().string());
  std::sort(here.begin(), here.end());
  return here;
}

std::string LastBox() {
  const auto& log = plat::MessageBoxLog();
  return log.empty() ? "" : log.back().caption + " / " + log.back().text;
}

TEST_F(FileWrites, AFullDiskKeepsTheOldFileWholeAndLeavesNothingBeside) {
  for (const Writer& c : Writers()) {
    SCOPED_TRACE(c.file);
    const Bytes old = OldBytes();
    harness::WriteFile(dir->File(c.file), old);
    plat::ClearMessageBoxLog();
    {
      DiskFullAfter full(c.room);
      ASSERT_TRUE(full.ok());
      c.write();
    }
    EXPECT_EQ(harness::ReadFile(dir->File(c.file)), old);
    EXPECT_EQ(NamesLike(dir->path(), c.file), std::vector<std::string>{c.file});
    EXPECT_EQ(LastBox(), c.box);

    // With room the new file replaces the old one.
    c.write();
    const Bytes now = harness::ReadFile(dir->File(c.file));
    EXPECT_NE(now, old);
    EXPECT_FALSE(now.empty());
    EXPECT_FALSE(std::filesystem::exists(dir->File(std::string(c.file) + ".tmp")));
  }
}

// Runs the work in a child process as an ordinary user ("nobody" when this
// is root, for whom no permission binds), with what it returns in said;
// false when no ordinary user can be had or the child failed.
bool AsOrdinaryUser(const std::function<std::string()>& work, std::string& said) {
  const passwd* nobody = ::getpwnam("nobody");
  const bool root = ::geteuid() == 0;
  if (root && !nobody) return false;
  const uid_t uid = root ? nobody->pw_uid : 0;
  const gid_t gid = root ? nobody->pw_gid : 0;
  int out[2];
  if (::pipe(out) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::close(out[0]);
    if (root && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(77);
    if (::geteuid() == 0) ::_exit(77);  // still root: the permission would not bind
    const std::string text = work();
    size_t at = 0;
    while (at < text.size()) {
      const ssize_t n = ::write(out[1], text.data() + at, text.size() - at);
      if (n <= 0) ::_exit(1);
      at += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(out[1]);
  said.clear();
  char buf[512];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A map maker protects a map, a player a save: the game's writer, run as
// that user, leaves the file as it is and says it failed (as for every
// other failure). Made writable again, the same writers replace them.
TEST_F(FileWrites, AFileMadeReadOnlyIsNotReplacedAndTheWriterSaysSo) {
  namespace fs = std::filesystem;
  const passwd* nobody = ::getpwnam("nobody");
  const bool root = ::geteuid() == 0;
  if (root && !nobody) GTEST_SKIP() << "no user 'nobody' to write as: as root the permission does not bind";
  // The folder and the files are that user's, as a player's own are.
  auto own = [&](const std::string& path) {
    if (root) {
      ASSERT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << path;
    }
  };
  own(dir->path());
  const Bytes old = OldBytes();
  for (const Writer& c : Writers()) {
    harness::WriteFile(dir->File(c.file), old);
    own(dir->File(c.file));
    fs::permissions(dir->File(c.file), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  // Each writer's box, a line each.
  auto writeAll = [] {
    std::string boxes;
    for (const Writer& c : Writers()) {
      plat::ClearMessageBoxLog();
      c.write();
      boxes += LastBox() + "\n";
    }
    return boxes;
  };
  std::string said;
  if (!AsOrdinaryUser(writeAll, said)) GTEST_SKIP() << "cannot write as an ordinary user here";

  std::string expected;
  for (const Writer& c : Writers()) {
    SCOPED_TRACE(c.file);
    expected += std::string(c.box) + "\n";
    EXPECT_EQ(harness::ReadFile(dir->File(c.file)), old);
    EXPECT_EQ(fs::status(dir->File(c.file)).permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(NamesLike(dir->path(), c.file), std::vector<std::string>{c.file});
  }
  EXPECT_EQ(said, expected);

  // The same user may replace them once they may be written.
  for (const Writer& c : Writers()) fs::permissions(dir->File(c.file), fs::perms::owner_write, fs::perm_options::add);
  ASSERT_TRUE(AsOrdinaryUser(writeAll, said));
  EXPECT_EQ(said, std::string(Writers().size(), '\n')) << "no writer told of a failure";
  for (const Writer& c : Writers()) {
    SCOPED_TRACE(c.file);
    const Bytes now = harness::ReadFile(dir->File(c.file));
    EXPECT_NE(now, old);
    EXPECT_FALSE(now.empty());
    EXPECT_EQ(NamesLike(dir->path(), c.file), std::vector<std::string>{c.file});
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

// Whatever stands at the temporary name, the write goes to the file it
// names alone: a file left there by a write cut short is cleared; a link
// (to another file, or to a name not there) or a folder is left as it is
// and never written through, and later writes succeed beside it.
TEST(FileReplacing, WritesOnlyTheFileItNamesWhateverStandsAtTheTemporaryName) {
  namespace fs = std::filesystem;
  harness::TempDir here(false);
  const std::string tmp = here.File("map.kv.tmp"), other = here.File("other.kv"), absent = here.File("planted.kv");
  struct Case {
    const char* what;
    std::function<void()> plant;
    fs::file_type stays;  // what is left at the temporary name; not_found: nothing
  };
  const Case cases[] = {
      {"a file a cut-short write left", [&] { harness::WriteFile(tmp, std::string("half a map")); },
       fs::file_type::not_found},
      {"a link to another file", [&] { fs::create_symlink(other, tmp); }, fs::file_type::symlink},
      {"a link to a name not there", [&] { fs::create_symlink(absent, tmp); }, fs::file_type::symlink},
      {"a folder", [&] { fs::create_directory(tmp); }, fs::file_type::directory},
  };
  for (const Case& c : cases)
    for (bool hadOld : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (hadOld ? ", over an old map" : ", a new map"));
      for (const auto& e : fs::directory_iterator(here.path())) fs::remove_all(e.path());
      harness::WriteFile(other, std::string("another map"));
      if (hadOld) harness::WriteFile(here.File("map.kv"), std::string("old"));
      c.plant();
      const fs::path linkTo = fs::is_symlink(tmp) ? fs::read_symlink(tmp) : fs::path();
      for (const char* bytes : {"new", "newer"}) {
        ASSERT_TRUE(plat::WriteFileReplacing("map.kv", bytes, std::strlen(bytes)));
        EXPECT_EQ(fs::symlink_status(here.File("map.kv")).type(), fs::file_type::regular);
        EXPECT_EQ(harness::ReadFile(here.File("map.kv")), Bytes(bytes, bytes + std::strlen(bytes)));
      }
      EXPECT_EQ(harness::ReadFile(other), (Bytes{'a', 'n', 'o', 't', 'h', 'e', 'r', ' ', 'm', 'a', 'p'}));
      EXPECT_FALSE(fs::exists(fs::symlink_status(absent)));
      EXPECT_EQ(fs::symlink_status(tmp).type(), c.stays);
      if (c.stays == fs::file_type::symlink) {
        EXPECT_EQ(fs::read_symlink(tmp), linkTo);
      }
      std::vector<std::string> left = {"map.kv"};
      if (c.stays != fs::file_type::not_found) left.push_back("map.kv.tmp");
      EXPECT_EQ(NamesLike(here.path(), "map.kv"), left) << "nothing else is left beside";
    }
}

}  // namespace
