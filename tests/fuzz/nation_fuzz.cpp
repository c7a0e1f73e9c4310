// The nation description file, as nation 0 of a game start reads it (with
// the kit's collection, weapons, sounds and plan).
#include "descriptions/nation_file.h"
#include "engine/digest.h"
#include "platform/platform.h"
#include "tests/fuzz/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteOver("fuzz.nds", data, size);
  LoadNation("fuzz.nds", 1, 0);
  fuzz::EndInput();
  return 0;
}

void FuzzSetUp() {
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
