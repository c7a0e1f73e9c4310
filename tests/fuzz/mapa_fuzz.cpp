// The MAPA map reader (".kv"): the terrain pass, then, on a map it took,
// the objects pass after the nations' first units, as a game start runs
// them.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/random.h"
#include "map/mapfiles.h"
#include "tests/fuzz/frame.h"

namespace {

// The input as the file, written over the last input in place and cut to
// its length. The file stays open and mapped: each input is copied into its
// pages, which a write call took one at a time, and a truncation before
// every write of an input the size of a large map had the kernel free and
// clear them again.
void WriteOver(const char* name, const uint8_t* data, size_t size) {
  // Room for any map file the reader takes.
  constexpr size_t kView = 64u << 20;
  static std::string opened;
  static int fd = -1;
  static uint8_t* view = nullptr;
  static size_t length = 0;
  if (opened != name) {
    if (fd >= 0) {
      ::munmap(view, kView);
      ::close(fd);
    }
    fd = ::open(name, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) fuzz::Die("cannot write the input");
    void* at = ::mmap(nullptr, kView, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (at == MAP_FAILED) fuzz::Die("cannot map the input");
    view = static_cast<uint8_t*>(at);
    length = static_cast<size_t>(st.st_size);
    opened = name;
  }
  // The pages up to the new length are the file's before they are written.
  if (size != length) {
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) fuzz::Die("cannot write the input");
    length = size;
  }
  const size_t mapped = std::min(size, kView);
  if (mapped != 0) std::memcpy(view, data, mapped);
  // Past the view, as any other file is written.
  for (size_t done = mapped; done < size;) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fuzz::Die("cannot write the input");
    done += static_cast<size_t>(n);
  }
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
