// The digest of the simulation state: what every machine of a network game
// must hold alike after each tick. Each subsystem feeds its own state through
// a Digest*State(DigestWriter&) function next to the code that owns it, and
// StateDigest() calls them in a fixed order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Feeds fixed-width values to the hash, little-endian, in call order. Never
// hand it a struct: walk its fields, so padding and pointers stay out.
class DigestWriter {
 public:
  DigestWriter();
  ~DigestWriter();
  DigestWriter(const DigestWriter&) = delete;
  DigestWriter& operator=(const DigestWriter&) = delete;

  void Bytes(const void* data, size_t size);
  void U8(uint8_t v) { Bytes(&v, 1); }
  void U16(uint16_t v);
  void U32(uint32_t v);
  void U64(uint64_t v);
  void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  // An array of one integer type (no padding between elements).
  template <class T>
  void Array(const T* data, size_t count) {
    static_assert(std::is_integral_v<T>, "digest integer arrays only");
    Bytes(data, count * sizeof(T));  // x86-64 and every target we build for are little-endian
  }
  uint64_t Finish() const;

 private:
  void* state_;
};

// The 64-bit digest of the whole simulation state.
uint64_t StateDigest();
