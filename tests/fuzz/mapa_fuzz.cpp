// The MAPA map reader (".kv"): the terrain pass, then, on a map it took,
// the objects pass after the nations' first units, as a game start runs
// them.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "engine/files.h"
#include "engine/random.h"
#include "map/mapfiles.h"
#include "tests/fuzz/frame.h"

namespace {

// The input as the file, written over the last input in place and cut to
// its length: the file keeps its pages, which a truncation before every
// write of an input the size of a large map had the kernel free and clear
// again.
void WriteOver(const char* name, const uint8_t* data, size_t size) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) fuzz::Die("cannot write the input");
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fuzz::Die("cannot write the input");
    done += static_cast<size_t>(n);
  }
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0 || ::close(fd) != 0) fuzz::Die("cannot write the input");
}

// The random position a fresh program has: a map start draws from it, and
// each input starts from it, whatever the inputs before it drew.
uint16_t FreshRandIndex;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

void FuzzSetUp() {
  fuzz::StartProgram();
  // A shorter input over a longer one leaves the file holding it alone.
  const std::vector<uint8_t> large = fuzz::KitFile("wide254.kv"), small = fuzz::KitFile("wilds64.kv");
  std::vector<uint8_t> back;
  WriteOver("fuzz.kv", large.data(), large.size());
  WriteOver("fuzz.kv", small.data(), small.size());
  if (!ReadWholeFile("fuzz.kv", back, 1u << 20) || back != small) fuzz::Die("an input written over another is not the file");
  FreshRandIndex = RandIndex;
  fuzz::CheckSameStart(LLVMFuzzerTestOneInput, small, large);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RandIndex = FreshRandIndex;
  WriteOver("fuzz.kv", data, size);
  fuzz::StartGame("fuzz.kv", false);
  fuzz::EndInput();
  return 0;
}
