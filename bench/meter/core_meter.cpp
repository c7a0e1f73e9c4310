// How much of its core this process gets just now. The loop looks bytes up
// in a table, all of it in the first-level cache: it waits on nothing but
// the core's load and store units, which another load on the same physical
// core shares, where a frame copy hardly notices that load. Prints the best
// of several tries, in nanoseconds a lookup.
#include <chrono>
#include <cstdint>
#include <cstdio>

int main() {
  static uint8_t bytes[16384];
  static uint32_t table[256];
  for (int i = 0; i < 256; i++) table[i] = static_cast<uint32_t>(i * 37) & 255;
  constexpr int kPasses = 40;
  double best = 1e30;
  for (int tries = 0; tries < 5; tries++) {
    const auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < kPasses; pass++) {
      for (uint8_t& b : bytes) b = static_cast<uint8_t>(table[b]);
      asm volatile("" : : "r"(bytes) : "memory");
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (ns < best) best = ns;
  }
  std::printf("%.3f\n", best / (kPasses * sizeof bytes));
}
