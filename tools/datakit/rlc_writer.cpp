/*
 * Packs palette pictures into one byte stream: a zero word, the sprite count, a table of offsets,
 * then each sprite's size and rows of runs. EncodeRlc reserves the table first and fills each
 * entry just before EncodeSprite appends that sprite, so offsets count from the start of the
 * stream. OutlineSprite changes pixels only, so it has to run before encoding.
 */
#include "tools/datakit/rlc_writer.h"

#include <cstdio>
#include <cstdlib>

#include "tools/datakit/kit.h"

namespace datakit {
namespace {

[[noreturn]] void Fail(const char* why, size_t index) {
  std::fprintf(stderr, "datakit: sprite %zu: %s\n", index, why);
  std::exit(1);
}

void EncodeSprite(const Sprite& s, size_t index, std::vector<uint8_t>& out) {
  if (s.w < 0 || s.h < 0 || s.w > 0xFFFF || s.h > 0xFFFF) Fail("size out of range", index);
  if (s.px.size() != static_cast<size_t>(s.w) * s.h) Fail("pixel count does not match its size", index);
  Put16(out, static_cast<unsigned>(s.w));
  Put16(out, static_cast<unsigned>(s.h));
  std::vector<uint8_t> row;
  for (int y = 0; y < s.h; y++) {
    // Built apart because the run count precedes the runs and is known only at the row's end; a
    // fully transparent row is the single byte 0.
    row.clear();
    unsigned runs = 0;
    int x = 0;
    while (true) {
      int start = x;
      while (x < s.w && s.at(x, y) == 0) x++;
      if (x == s.w) break;  // trailing transparency needs no run
      // A skip of 300 becomes the empty run (255, 0), then a run with skip 45.
      int skip = x - start;
      // Skips longer than a byte go as empty runs.
      for (; skip > 255; skip -= 255, runs++) {
        Put8(row, 255);
        Put8(row, 0);
      }
      // 300 opaque pixels split into a run of 255 and one of 45 with skip 0.
      int end = x;
      while (end < s.w && end - x < 255 && s.at(end, y) != 0) end++;
      Put8(row, static_cast<unsigned>(skip));
      Put8(row, static_cast<unsigned>(end - x));
      for (; x < end; x++) Put8(row, s.at(x, y));
      runs++;
    }
    if (runs > 255) Fail("a row needs more than 255 runs", index);
    Put8(out, runs);
    out.insert(out.end(), row.begin(), row.end());
  }
}

}  // namespace

std::vector<uint8_t> EncodeRlc(const std::vector<Sprite>& sprites) {
  std::vector<uint8_t> out;
  Put32(out, 0);
  Put32(out, static_cast<uint32_t>(sprites.size()));
  size_t table = out.size();
  out.resize(table + 4 * sprites.size());
  for (size_t i = 0; i < sprites.size(); i++) {
    uint32_t offset = static_cast<uint32_t>(out.size());
    for (int b = 0; b < 4; b++) out[table + 4 * i + b] = static_cast<uint8_t>(offset >> (8 * b));
    EncodeSprite(sprites[i], i, out);
  }
  return out;
}

void OutlineSprite(Sprite& s, uint8_t colour, bool diagonals) {
  Sprite o = s;
  for (int y = 0; y < s.h; y++)
    for (int x = 0; x < s.w; x++) {
      if (s.at(x, y) != 0) continue;
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
          if ((dx == 0 && dy == 0) || (!diagonals && dx != 0 && dy != 0)) continue;
          int nx = x + dx, ny = y + dy;
          // Pixels already in the outline colour don't count as shape, so repeating the call won't
          // thicken the ring.
          if (nx >= 0 && ny >= 0 && nx < s.w && ny < s.h && s.at(nx, ny) != 0 && s.at(nx, ny) != colour)
            o.at(x, y) = colour;
        }
    }
  s = o;
}

}  // namespace datakit
