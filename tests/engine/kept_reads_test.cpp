// The reads a reader keeps: which one makes room, and what a drop lets go.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/kept_reads.h"

namespace {

// The key tells the reads apart; the buffer lets a test see whether an entry's storage outlives a
// drop.
struct Read {
  std::string key;
  std::vector<int> buffer;
};

Read* FindKey(KeptReads<Read, 3>& kept, const std::string& key) {
  return kept.Find([&key](const Read& r) { return r.key == key; });
}

void KeepKey(KeptReads<Read, 3>& kept, const std::string& key) {
  // Room may hand out an entry with its old contents, so the key is written before Keep makes the
  // entry findable.
  Read& r = kept.Room();
  r.key = key;
  kept.Keep(r);
}

TEST(KeptReads, TheReadTakenLeastLatelyMakesRoom) {
  KeptReads<Read, 3> kept;
  EXPECT_EQ(FindKey(kept, ""), nullptr) << "a free entry is no read, whatever it holds";
  for (const char* key : {"a", "b", "c"}) KeepKey(kept, key);
  // With a, b, c kept in that order, taking a leaves b as the oldest, so d replaces b. The order
  // is then c, a, d, and e replaces c.
  kept.Take(*FindKey(kept, "a"));
  KeepKey(kept, "d");
  EXPECT_EQ(FindKey(kept, "b"), nullptr);
  for (const char* key : {"a", "c", "d"}) EXPECT_NE(FindKey(kept, key), nullptr) << key;
  // Finding alone does not count as taking: "c" still goes before "a".
  FindKey(kept, "c");
  KeepKey(kept, "e");
  EXPECT_EQ(FindKey(kept, "c"), nullptr);
  EXPECT_NE(FindKey(kept, "a"), nullptr);
}

TEST(KeptReads, AFreedEntryMakesRoomFirstAndKeepsItsBuffers) {
  KeptReads<Read, 3> kept;
  for (const char* key : {"a", "b", "c"}) KeepKey(kept, key);
  Read* b = FindKey(kept, "b");
  b->buffer.assign(1000, 7);
  // The address of the 1000 ints is noted so that the check below can tell the same storage from
  // an equal copy.
  const int* room = b->buffer.data();
  kept.DropIf([](const Read& r) { return r.key == "b"; });
  EXPECT_EQ(FindKey(kept, "b"), nullptr);
  Read& next = kept.Room();
  EXPECT_EQ(&next, b) << "the dropped entry, not the oldest read";
  EXPECT_EQ(next.buffer.data(), room) << "a read's buffers stay for the next read";
  kept.Keep(next);
  EXPECT_NE(FindKey(kept, "a"), nullptr);
}

TEST(KeptReads, ADroppedSharedRecordIsLetGo) {
  KeptReads<std::shared_ptr<int>, 2> kept;
  // Weak pointers watch the records without owning them, so expired() turns true once the last
  // owner lets go.
  std::weak_ptr<int> first, second;
  for (std::weak_ptr<int>* w : {&first, &second}) {
    std::shared_ptr<int>& e = kept.Room();
    // e is a reference to the entry itself, so after the loop the entries are the sole owners.
    e = std::make_shared<int>(1);
    *w = e;
    kept.Keep(e);
  }
  // A holder keeps its record past the drop; the kept entry lets it go.
  std::shared_ptr<int> held = second.lock();
  kept.DropIf([&](const std::shared_ptr<int>& e) { return e == held; });
  EXPECT_FALSE(first.expired());
  EXPECT_EQ(held.use_count(), 1);
  kept.DropAll();
  EXPECT_TRUE(first.expired());
  // The predicate accepts anything, so null means that no kept entry is left.
  EXPECT_EQ(kept.Find([](const std::shared_ptr<int>&) { return true; }), nullptr);
}

}  // namespace
