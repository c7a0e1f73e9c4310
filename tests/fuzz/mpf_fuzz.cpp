// The MPF map reader on a whole file.
#include <fcntl.h>
#include <unistd.h>

#include "map/mapfiles.h"
#include "tests/fuzz/frame.h"

namespace {

int InputFile = -1;

}  // namespace

void FuzzSetUp() {
  InputFile = ::open("fuzz.mpf", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (InputFile < 0) fuzz::Die("cannot open the input file");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The file stays open and keeps its pages: each input is written over the
  // last and cut to its length, which costs a fraction of a new file per
  // input (the reader's own run is short).
  if (::pwrite(InputFile, data, size, 0) != static_cast<ssize_t>(size) ||
      ::ftruncate(InputFile, static_cast<off_t>(size)) != 0)
    fuzz::Die("cannot write the input");
  LoadMPF("fuzz.mpf");
  fuzz::EndInput();
  return 0;
}
