// The digest of the simulation state: what every machine of a network game
// must hold alike after each tick. Each subsystem feeds its own state through
// a Digest*State(DigestWriter&) function next to the code that owns it, and
// StateDigest() calls them in a fixed order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Feeds fixed-width values to the hash, little-endian, in call order. Never
// hand it a struct: walk its fields, so padding and pointers stay out.
// Small values gather in a buffer that goes to the hash in large pieces, so
// a field costs a store, not a call into the library (the digest walks every
// unit every tick).
class DigestWriter {
 public:
  DigestWriter();
  ~DigestWriter();
  DigestWriter(const DigestWriter&) = delete;
  DigestWriter& operator=(const DigestWriter&) = delete;

  void Bytes(const void* data, size_t size) {
    if (size > kBuffer || size > kBuffer - len_) return Large(data, size);
    if (size) std::memcpy(buf_ + len_, data, size);
    len_ += size;
  }
  void U8(uint8_t v) {
    if (len_ == kBuffer) Flush();
    buf_[len_++] = v;
  }
  void U16(uint16_t v) {
    if (len_ + 2 > kBuffer) Flush();
    buf_[len_] = uint8_t(v);
    buf_[len_ + 1] = uint8_t(v >> 8);
    len_ += 2;
  }
  void U32(uint32_t v) {
    if (len_ + 4 > kBuffer) Flush();
    for (int k = 0; k < 4; k++) buf_[len_ + k] = uint8_t(v >> (8 * k));
    len_ += 4;
  }
  void U64(uint64_t v) {
    U32(uint32_t(v));
    U32(uint32_t(v >> 32));
  }
  void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  // An array of one integer type (no padding between elements).
  template <class T>
  void Array(const T* data, size_t count) {
    static_assert(std::is_integral_v<T>, "digest integer arrays only");
    Bytes(data, count * sizeof(T));  // x86-64 and every target we build for are little-endian
  }
  // For a record packed in place: room for n bytes (at most 4096) at the
  // end of the buffer, then Advance by the bytes written there.
  uint8_t* Reserve(size_t n) {
    if (len_ + n > kBuffer) Flush();
    return buf_ + len_;
  }
  void Advance(size_t n) { len_ += n; }
  // The hash of everything fed so far; feeding may go on afterwards.
  uint64_t Finish() const;

 private:
  static constexpr size_t kBuffer = 4096;
  void Flush() const;
  void Large(const void* data, size_t size);
  void* state_;
  // Bytes fed but not hashed yet; Finish hashes them, so they are mutable.
  mutable size_t len_ = 0;
  mutable uint8_t buf_[kBuffer];
};

// The 64-bit digest of the whole simulation state.
uint64_t StateDigest();

// With the platform's digest log set, appends "tick digest" (the tick
// count in decimal, the digest in 16 hex digits) as a line; the game tick
// calls it last, so two processes fed the same inputs can be compared.
void LogTickDigest();
