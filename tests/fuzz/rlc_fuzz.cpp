// The sprite set reader (".rlc", ".rlx"). Drawing trusts the runs of a set
// that loaded, so every sprite of one is drawn, plain, mirrored and
// recoloured, at the image's edges, from the rows unpacked at load by the
// vector blitter where the processor has it, and by runs.
#include <algorithm>

#include "engine/rlc_draw.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "tests/fuzz/frame.h"

void FuzzSetUp() { fuzz::StartProgram(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("fuzz.rlc", data, size);
  RlcSet* set = nullptr;
  // Unpacked for the vector blitter wherever it runs (the unpacking needs
  // none of its instructions), drawn by it only where the processor has it.
  const bool vector = RlcVectorBlits;
  RlcVectorBlits = true;
  const bool loaded = LoadRlc("fuzz.rlc", set);
  RlcVectorBlits = vector;
  if (loaded) {
    const int n = static_cast<int>(std::min<uint32_t>(set->count, 256));
    for (bool vectors : {vector, false}) {
      RlcVectorBlits = vectors;
      for (int i = 0; i < n; i++) {
        DrawRlc(0, 0, set, i, 0);
        DrawRlc(ModeWidth - 2, ModeHeight - 3, set, i, 1);
        DrawRlc(5, -4, set, i + kRlcMirror, 3);
        DrawRlc(ModeWidth - 1, 20, set, i + kRlcMirror, 0);
        DrawRlcShadow(ModeWidth - 1, 7, set, i);
        DrawRlcBlend(-3, ModeHeight - 1, set, i);
        DrawRlcTint(9, 9, set, i);
      }
    }
    RlcVectorBlits = vector;
    FreeRlc(set);
  }
  fuzz::EndInput();
  return 0;
}
