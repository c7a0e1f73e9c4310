// Run-length sprite sets (".rlc", ".rlx"): reading and checking them. Their
// drawing is engine/rlc_draw.h.
//
// File layout (little-endian): 4 bytes not read, uint32 N, N uint32 offsets
// of the sprites from the start of the file, the sprites. A sprite is uint16
// width, uint16 height, then one row after another: a byte R (number of
// runs), then R runs of {skip byte, length byte L, L palette indices}.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A loaded set: the file's bytes as read. Its offsets stay offsets; every
// sprite was checked at load, so drawing trusts the runs.
struct RlcSet {
  std::vector<uint8_t> data;
  uint32_t count = 0;
  // Sprites at most 16 pixels wide (most projectiles), unpacked at load:
  // each row as 16 pixels and 16 mask bytes (0xFF where opaque), the h
  // mirrored rows after the h rows; narrowAt[i] is where sprite i's begin
  // in narrowRows, -1 for wider sprites. Empty for sets not loaded by
  // LoadRlc.
  std::vector<int32_t> narrowAt;
  std::vector<uint8_t> narrowRows;
  // Sprites at most 64 pixels wide, unpacked at load for the vector
  // blitter: sprite i's h row masks (bit c set where column c is opaque),
  // the h masks of its mirrored rows (bit c for column w - 1 - c), each as
  // 8 bytes, then its h rows of w pixels (0 where transparent).
  std::vector<uint8_t> masked;
  // Every sprite's size as its header gives it, and where its unpacked rows
  // begin in masked (-1 for sprites drawn by runs, and for every sprite of
  // a set loaded while the vector blitter was off): in one place, so that
  // a sprite drawn costs one read of the table before its rows, not a read
  // of its offset and then of its header. Empty for sets not loaded by
  // LoadRlc. The rows first .. first + rows - 1 of an unpacked sprite are
  // all that hold opaque pixels (none when rows is 0), in its columns left
  // .. right: most sprites have empty rows above and below, which need no
  // store, and empty columns at their sides.
  struct Entry {
    int32_t maskedAt;
    uint16_t w, h;
    uint16_t first, rows;
    uint8_t left, right;
  };
  std::vector<Entry> sprites;
  // Start of sprite i (i < count) inside data.
  const uint8_t* Sprite(uint32_t i) const {
    const uint8_t* p = data.data() + 8 + 4 * static_cast<size_t>(i);
    return data.data() + (p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
  }
};

// An index of this much or more draws sprite index - 4096 mirrored
// left-right, its first column at x and its last at x - width + 1.
constexpr int kRlcMirror = 4096;

// Whether sprites unpacked at load are drawn by the vector blitter: set at
// start where the processor has its instructions; a set loaded while it is
// off is not unpacked for it. Every pixel is as the other blitters draw it;
// tests turn it off to check those.
extern bool RlcVectorBlits;

// Loads a whole set. False when the file is missing or fails its checks
// (the variable is then left as it was).
bool LoadRlc(const char* file, RlcSet*& set);
// Releases a set LoadRlc made; the variable becomes null.
void FreeRlc(RlcSet*& set);

// Size of sprite index & 255; 0 when that is past the set or there is none.
int RlcWidth(RlcSet* set, int index);
int RlcHeight(RlcSet* set, int index);
