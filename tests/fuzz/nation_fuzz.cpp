// The nation description file, as nation 0 of a game start reads it (with
// the kit's collection, weapons, sounds and plan).
#include <fcntl.h>
#include <unistd.h>

#include "descriptions/nation_file.h"
#include "engine/digest.h"
#include "platform/platform.h"
#include "tests/fuzz/frame.h"

namespace {

int InputFile = -1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The file stays open and keeps its pages: each input is written over the
  // last and cut to its length.
  if (::pwrite(InputFile, data, size, 0) != static_cast<ssize_t>(size) ||
      ::ftruncate(InputFile, static_cast<off_t>(size)) != 0)
    fuzz::Die("cannot write the input");
  LoadNation("fuzz.nds", 1, 0);
  fuzz::EndInput();
  return 0;
}

void FuzzSetUp() {
  InputFile = ::open("fuzz.nds", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (InputFile < 0) fuzz::Die("cannot open the input file");
  fuzz::StartProgram();
  const uint64_t start = StateDigest();
  // A load takes the collection and the plan from an earlier read of the
  // same bytes: a file read after another people's ends as it did first.
  const std::vector<uint8_t> people = fuzz::KitFile("PEOPLES.nds"), orcs = fuzz::KitFile("Orcs.nds");
  fuzz::CheckSameStart(LLVMFuzzerTestOneInput, orcs, people);
  fuzz::CheckSameStart(LLVMFuzzerTestOneInput, people, orcs);
  // Nation 0 and the shared coefficients as the program's start read them
  // (its last file was a people's too).
  LoadNation("PEOPLES.nds", 1, 0);
  if (StateDigest() != start) fuzz::Die("the checks did not leave the state the start gave");
  plat::ClearMessageBoxLog();
}
