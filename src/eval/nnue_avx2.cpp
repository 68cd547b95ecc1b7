// The AVX2 path of the network's kernels. Each function carries the target
// itself, so the rest of the binary stays plain x86-64 and runs anywhere;
// nnue_kernels() calls these only where the processor has AVX2.
#include "eval/nnue.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define VELMORA_NNUE_AVX2 1
#include <immintrin.h>
#endif

#ifdef VELMORA_NNUE_AVX2

namespace {

// The counts of a move (one man on and off, a capture, a castling) fixed at
// compile time, so that the rows' loads unroll into one pass.
template <int ADDS, int SUBS>
__attribute__((target("avx2"))) void avx2_update_fixed(int16_t* out, const int16_t* in, const int16_t* const* adds,
                                                       const int16_t* const* subs, int hidden) {
    const int16_t* a[ADDS > 0 ? ADDS : 1];
    const int16_t* s[SUBS > 0 ? SUBS : 1];
    for (int k = 0; k < ADDS; ++k) a[k] = adds[k];
    for (int k = 0; k < SUBS; ++k) s[k] = subs[k];
    for (int j = 0; j < hidden; j += 16) {
        __m256i value = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + j));
        for (int k = 0; k < ADDS; ++k)
            value = _mm256_add_epi16(value, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a[k] + j)));
        for (int k = 0; k < SUBS; ++k)
            value = _mm256_sub_epi16(value, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s[k] + j)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), value);
    }
}

__attribute__((target("avx2"))) void avx2_update(int16_t* out, const int16_t* in, const int16_t* const* adds,
                                                 int add_count, const int16_t* const* subs, int sub_count,
                                                 int hidden) {
    if (add_count == 1 && sub_count == 1) return avx2_update_fixed<1, 1>(out, in, adds, subs, hidden);
    if (add_count == 1 && sub_count == 2) return avx2_update_fixed<1, 2>(out, in, adds, subs, hidden);
    if (add_count == 2 && sub_count == 2) return avx2_update_fixed<2, 2>(out, in, adds, subs, hidden);
    for (int j = 0; j < hidden; j += 16) {
        __m256i value = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + j));
        for (int k = 0; k < add_count; ++k)
            value = _mm256_add_epi16(value, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(adds[k] + j)));
        for (int k = 0; k < sub_count; ++k)
            value = _mm256_sub_epi16(value, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(subs[k] + j)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), value);
    }
}

__attribute__((target("avx2"))) __m256i widen_add(__m256i total, __m256i partial) {
    total = _mm256_add_epi64(total, _mm256_cvtepi32_epi64(_mm256_castsi256_si128(partial)));
    return _mm256_add_epi64(total, _mm256_cvtepi32_epi64(_mm256_extracti128_si256(partial, 1)));
}

// Clipped values times weights fit 16 bits (255 * 127); each 32-bit lane
// takes two products per step and is widened to 64 bits every 32 steps
// (64 terms of at most 255 * 255 * 127), so the sum is exact, as the plain one.
template <bool SQUARED>
__attribute__((target("avx2"))) int64_t avx2_output_sum_of(const NnueNetwork& network, const int16_t* us,
                                                           const int16_t* them) {
    constexpr int BLOCK = 32 * 16;
    const int hidden = network.hidden;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ceiling = _mm256_set1_epi16(static_cast<int16_t>(network.qa));
    __m256i total = _mm256_setzero_si256();
    for (int side = 0; side < 2; ++side) {
        const int16_t* acc = side == 0 ? us : them;
        const int16_t* weights = network.output_weights.data() + side * hidden;
        for (int block = 0; block < hidden; block += BLOCK) {
            const int end = block + BLOCK < hidden ? block + BLOCK : hidden;
            __m256i partial = _mm256_setzero_si256();
            for (int j = block; j < end; j += 16) {
                const __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(acc + j));
                const __m256i v = _mm256_min_epi16(_mm256_max_epi16(raw, zero), ceiling);
                const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + j));
                const __m256i products =
                    SQUARED ? _mm256_madd_epi16(_mm256_mullo_epi16(v, w), v) : _mm256_madd_epi16(v, w);
                partial = _mm256_add_epi32(partial, products);
            }
            total = widen_add(total, partial);
        }
    }
    alignas(32) int64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), total);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

__attribute__((target("avx2"))) int64_t avx2_output_sum(const NnueNetwork& network, const int16_t* us,
                                                        const int16_t* them) {
    return network.activation == NNUE_SCRELU ? avx2_output_sum_of<true>(network, us, them)
                                             : avx2_output_sum_of<false>(network, us, them);
}

const NnueKernels AVX2_KERNELS{avx2_update, avx2_output_sum};

}  // namespace

const NnueKernels* nnue_avx2_kernels() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? &AVX2_KERNELS : nullptr;
}

#else

const NnueKernels* nnue_avx2_kernels() { return nullptr; }

#endif
