// The graphics collection reader (".gac" and ".gmc" of one base name): the
// input stands for one of the two files, the kit's people's collection for
// the other. What loads is then walked the way the unit step and the
// drawing walk it, so an offset the load let through shows.
#pragma once

#include "descriptions/monster_type.h"
#include "tests/fuzz/frame.h"
#include "units/graphics.h"
#include "units/nation.h"

namespace fuzz {

inline void FuzzCollection(const char* fuzzedFile, const char* kitFile, const char* otherFile, const uint8_t* data,
                           size_t size) {
  static bool ready = false;
  if (!ready) {
    const std::vector<uint8_t> other = KitFile(kitFile);
    WriteInput(otherFile, other.data(), other.size());
    ready = true;
  }
  WriteInput(fuzzedFile, data, size);
  Nation& n = Nations[0];
  n.LoadAnimations("fz", 1, 0);
  for (int t = 0; t < n.NMon && t < MaxTypes; t++) {
    if (!n.Mon[t]) continue;
    AnimListEntry e;
    for (int i = 0; TypeAnim(n, *n.Mon[t], i, e); i++)
      for (int facing = 0; facing < 8; facing++) {
        bool mirrored = false;
        const uint32_t dir = FacingEntry(e.Anim, facing, mirrored);
        if (!ValidDirEntry(n, dir)) continue;
        FrameEntry f;
        for (int k = 0; k < DirFrameCount(n, dir); k++) DirFrame(n, dir, k, f);
      }
  }
  EndInput();
}

}  // namespace fuzz
