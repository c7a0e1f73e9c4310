// The headless test harness: a fresh platform per test, a temporary copy of
// the generated data as the current directory, the screen written as a PNG
// when a test fails, and child processes of the real program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace harness {

// Where the data kit wrote the data.
std::string DataPath();

// Writes an 8-bit image through a palette as a PNG.
bool WritePng(const std::string& path, const uint8_t* px, int w, int h, int pitch, const uint8_t pal[256][3]);
// Pixels of 0xRRGGBB, row by row, as a PNG.
bool WriteRgbPng(const std::string& path, const uint32_t* px, int w, int h);
// The primary surface through the display palette.
bool WriteScreenPng(const std::string& path);

// Marks the pumps of the message queue in the placeholders' trace while it
// records: a run of pumps with no other entry between them is one
// "PumpMessages" entry (a pump peeks once per waiting message and once
// more). The placeholders' hook sees every single pump. Lasts until the
// platform is started again.
void TracePumps();

// Marks the end of every game frame in the placeholders' trace as
// "SpellStep": a probe spell runs in the last spell slot, its step handler
// replaced by one that only records itself. Lasts until the slot is cleared
// (a game set-up) or the fixture ends.
void MarkFrameEnds();
// Marks every game tick in the placeholders' trace as "GameTick", after its
// unit pass (the move asks still checked). Lasts until the fixture ends.
void MarkTicks();

// A temporary directory, optionally holding a copy of the data, entered
// while it lives; the previous directory is restored and the copy removed.
class TempDir {
 public:
  explicit TempDir(bool copyData = true);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_, previous_;
};

// Reads or writes a whole file (paths as given, no case folding).
std::vector<uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteFile(const std::string& path, const std::string& text);

// Base fixture: the headless backend started afresh, a data copy entered,
// and on failure the screen saved under the build tree's test-failures.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::unique_ptr<TempDir> dir;
};

// Runs a program with extra environment entries ("NAME=value") in a
// directory; returns its exit status (-1 when it could not run or was
// killed). Standard output and error are collected into *output.
int RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& cwd,
               std::string* output, int timeoutSeconds = 60);

// Several programs at once (they may wait for each other); one result and
// one output per program, in order.
struct Process {
  std::vector<std::string> argv, env;
  std::string cwd;
  int status = -1;
  std::string output;
};
void RunProcesses(std::vector<Process>& processes, int timeoutSeconds = 60);

// A loopback TCP port nobody listens on now.
int FreeLoopbackPort();

}  // namespace harness
