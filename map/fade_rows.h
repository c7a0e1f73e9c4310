// The fog's fade along a row, eight cells to a register, for the fade
// itself and for the bound on it that the view's fog cover takes; only
// where the processor has the wide registers (RlcVectorBlits).
#pragma once

#include <immintrin.h>

#define FADE_VECTOR __attribute__((target("avx512f,avx512bw,avx512vl")))

// Eight cells of a row, each ((others + left) >> 2) & ~63 with left the
// new value of the cell before it. o holds each cell's sum of its other
// three neighbours, the first's left added in where that is not a new
// value (the row's border); q is the cell before's new value in units of
// 64, and becomes the eighth's. Returns the eight new values.
//
// Each new value is a multiple of 64: in units of 64,
// q = floor((o / 64 + q_left) / 4). Over eight cells the m-th is then
// floor((o_0 + 4 o_1 + ... + 4^m o_m + q_before) / 4^(m + 1)), exactly: the
// weighted sums need nothing of the cells before, and only an add and a
// shift wait on the eight before. For sums of up to four 16-bit values
// they stay below 2^27.
FADE_VECTOR inline __m256i FadeEight(__m256i o, __m256i& q) {
  const __m256i weight = _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14);
  const __m256i shift = _mm256_setr_epi32(2, 4, 6, 8, 10, 12, 14, 16);
  const __m256i zero = _mm256_setzero_si256();
  o = _mm256_srli_epi32(o, 6);
  // The weighted sums, lane m holding those of cells 0 .. m.
  o = _mm256_sllv_epi32(o, weight);
  o = _mm256_add_epi32(o, _mm256_alignr_epi32(o, zero, 7));
  o = _mm256_add_epi32(o, _mm256_alignr_epi32(o, zero, 6));
  o = _mm256_add_epi32(o, _mm256_alignr_epi32(o, zero, 4));
  const __m256i value = _mm256_slli_epi32(_mm256_srlv_epi32(_mm256_add_epi32(o, q), shift), 6);
  q = _mm256_srli_epi32(_mm256_add_epi32(_mm256_permutexvar_epi32(_mm256_set1_epi32(7), o), q), 16);
  return value;
}
