// Zeroed bytes that start on a 64-byte cache line. The image's rows and
// the cached tiles' rows are stored whole within a line when their block
// starts on one; from the allocator's usual 16 they each straddle two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

inline constexpr std::align_val_t kCacheLine{64};

struct LineBlockDelete {
  void operator()(uint8_t* p) const { ::operator delete[](p, kCacheLine); }
};
using LineBlock = std::unique_ptr<uint8_t[], LineBlockDelete>;

inline LineBlock NewLineBlock(size_t bytes) { return LineBlock(new (kCacheLine) uint8_t[bytes]()); }
