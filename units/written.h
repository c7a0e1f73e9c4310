// The entries of a table reached for writing since it was last emptied.
// The unit tables are emptied at every map, game and load, most of the time
// after little or nothing was written: emptying only the noted entries costs
// what was used, not the whole table. Every entry not noted must be as a
// fresh program has it.
#pragma once

#include <cstdint>

template <int N>
class WrittenEntries {
  static_assert(N > 0 && N <= 65536);

 public:
  void Note(int i) {
    if (noted_[i]) return;
    noted_[i] = 1;
    list_[count_++] = static_cast<uint16_t>(i);
  }
  // The whole table may have changed (it was written as a whole).
  void NoteAll() { all_ = true; }

  // Calls empty(i) for every noted entry, or emptyAll() once after NoteAll
  // or when more than a quarter of the table is noted (then the whole at
  // once costs less), then forgets them.
  template <typename One, typename All>
  void Empty(One empty, All emptyAll) {
    if (count_ > N / 4) all_ = true;
    if (all_) emptyAll();
    for (int k = 0; k < count_; k++) {
      if (!all_) empty(list_[k]);
      noted_[list_[k]] = 0;
    }
    count_ = 0;
    all_ = false;
  }

 private:
  uint8_t noted_[N] = {};
  uint16_t list_[N];
  int count_ = 0;
  bool all_ = false;
};
