// The fuzz targets' shared frame (see frame.h).
#include "tests/fuzz/frame.h"

#include "tests/harness/shell_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "airsea/weapons.h"
#include "commands/cmdbuf.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/tick.h"
#include "map/fog.h"
#include "map/mapfiles.h"
#include "map/mapview.h"
#include "map/relief.h"
#include "map/terrain_paint.h"
#include "platform/platform.h"
#include "tools/datakit/types.h"
#include "map/layers.h"
#include "ui/mapmouse.h"
#include "units/create.h"
#include "units/nation.h"
#include "units/nature.h"
#include "units/orders.h"

namespace fs = std::filesystem;

namespace {

std::string WorkDir;

void RemoveWorkDir() {
  if (WorkDir.empty()) return;
  std::error_code ec;
  fs::current_path("/", ec);
  fs::remove_all(WorkDir, ec);
}

}  // namespace

namespace fuzz {

void Die(const char* what) {
  std::fprintf(stderr, "fuzz frame: %s\n", what);
  std::exit(1);
}

}  // namespace fuzz

using fuzz::Die;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!plat::Init(plat::Backend::Headless)) Die("no headless platform");
  // The data copy is private to the process: parallel jobs write their own
  // inputs. /dev/shm keeps the writes off the disk.
  std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
  std::string tmpl = base + "/game-fuzz-XXXXXX";
  if (!mkdtemp(tmpl.data())) Die("no temporary directory");
  WorkDir = tmpl;
  std::atexit(RemoveWorkDir);
  std::error_code ec;
  fs::copy(FUZZ_DATA_DIR, WorkDir, fs::copy_options::recursive, ec);
  if (ec) Die("cannot copy the kit's data");
  fs::current_path(WorkDir, ec);
  if (ec) Die("cannot enter the data copy");
  FuzzSetUp();
  // An input shows hundreds of boxes; the log keeps them for the target,
  // printed they were most of a reader's time.
  plat::SetBoxEcho(false);
  return 0;
}

namespace fuzz {

void WriteInput(const char* name, const uint8_t* data, size_t size) {
  // Straight to the file, once per input: no stream, no buffer to allocate.
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Die("cannot write the input");
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Die("cannot write the input");
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) Die("cannot write the input");
}

std::vector<uint8_t> KitFile(const char* name) {
  std::ifstream in(std::string(FUZZ_DATA_DIR) + "/" + name, std::ios::binary);
  if (!in) Die("a kit file is missing");
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Seed(const char* name, const std::vector<uint8_t>& bytes) {
  const char* dir = std::getenv("FUZZ_SEED_DIR");
  if (!dir || !*dir) return;
  std::ofstream out(std::string(dir) + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) Die("cannot write a seed");
}

void StartProgram() {
  if (!shellstart::StartShell()) Die("the game window did not open");
  plat::ClearMessageBoxLog();
}

bool StartGame(const char* map, bool kitMap) {
  if (!LoadMapaTerrain(map)) {
    if (kitMap) Die("a kit map did not load");
    return false;
  }
  LocalNation = 0;
  for (int n = 0; n < NumNations; n++) CreateUnit(Nations[n], StartPos[n].x, StartPos[n].y, 1);
  LoadMapaObjects(map);
  InitWeapons();
  ResetForGame();
  GameTickNo = 0;
  return true;
}

void PopulateGame() {
  using namespace datakit::types;
  const int kinds[] = {kWorker, kWorker, kFootman, kArcher, kKnight, kCatapult, kMage, kFarm, kBarracks};
  for (int n = 0; n < 2; n++) {
    for (int k = 0; k < kResKinds; k++) ResStock[n][k] = 20000;
    const StartCell s = StartPos[n];
    int placed = 0;
    for (int d = 2; d < 12 && placed < static_cast<int>(std::size(kinds)); d += 2)
      for (int dx = -d; dx <= d && placed < static_cast<int>(std::size(kinds)); dx += 2)
        if (CreateUnit(Nations[n], s.x + dx, s.y + d, kinds[placed]) == 1) placed++;
  }
}

void EndInput() { plat::ClearMessageBoxLog(); }

}  // namespace fuzz
