// The reads a reader keeps, to give again for the same input.
//
// The fuzz targets read the same map, nation and plan files thousands of
// times a second, and a player plays one map again and again: a reader
// keeps its last few reads, each with everything that decided it (the
// bytes, and whatever else the read depends on), and gives what a kept read
// gave whenever all of that is the same again. The reader's entry says what
// it keeps and its comparison what decides it; this holds the entries,
// picks the room for a new read and is the one place where a kept read is
// dropped: whoever changes a reader changes its entry and its comparison
// with it. A test proves each reader's kept read equal to a fresh one
// (docs/fuzzing.md lists them).
#pragma once

#include <cstddef>
#include <cstdint>

template <class Entry, size_t N>
class KeptReads {
 public:
  // The first kept read that `same` accepts (the reader's comparison with
  // what decided it), or null. Finding it does not count as taking it.
  template <class Same>
  Entry* Find(Same&& same) {
    for (size_t i = 0; i < N; i++)
      if (used_[i] != 0 && same(entries_[i])) return &entries_[i];
    return nullptr;
  }

  // Counts a found read as taken now: the one taken least lately is the
  // first to make room.
  void Take(Entry& e) { used_[IndexOf(e)] = ++clock_; }

  // The room for a new read: a free entry, else the first of those kept or
  // taken least lately, whose read is dropped. The entry keeps its buffers
  // for the new read to fill; Keep counts it as kept once it is filled.
  Entry& Room() {
    size_t oldest = 0;
    for (size_t i = 0; i < N; i++)
      if (used_[i] < used_[oldest]) oldest = i;
    Drop(oldest);
    return entries_[oldest];
  }
  void Keep(Entry& e) { used_[IndexOf(e)] = ++clock_; }

  // Drops every kept read that `gone` accepts.
  template <class Gone>
  void DropIf(Gone&& gone) {
    for (size_t i = 0; i < N; i++)
      if (used_[i] != 0 && gone(entries_[i])) Drop(i);
  }
  void DropAll() {
    for (size_t i = 0; i < N; i++)
      if (used_[i] != 0) Drop(i);
  }

 private:
  size_t IndexOf(const Entry& e) const { return static_cast<size_t>(&e - entries_); }

  // Where every kept read goes. An entry that hands its read out (a shared
  // record) lets it go here; one that holds the read's buffers keeps their
  // room for the next read.
  void Drop(size_t i) {
    used_[i] = 0;
    if constexpr (requires { entries_[i].reset(); }) entries_[i].reset();
  }

  Entry entries_[N]{};
  uint64_t used_[N]{};  // when kept or last taken; 0 for a free entry
  uint64_t clock_ = 0;
};
