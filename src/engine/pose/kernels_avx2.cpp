// The kernels for 8-wide AVX2 + FMA: a 6-pixel x 16-channel register block in the matrix product. This file
// alone is compiled with those instructions (see CMakeLists.txt); KernelsFor checks the processor first.
#include <immintrin.h>

#include <cstddef>

#include "engine/pose/kernels.h"

namespace Engine::Pose::Avx2Build {
namespace {

struct Vector {
    using Type = __m256;
    static constexpr int Lanes = 8;

    static __m256i TailMask(const int count) {
        return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    static Type Load(const float* source) { return _mm256_loadu_ps(source); }
    static Type LoadTail(const float* source, const int count) { return _mm256_maskload_ps(source, TailMask(count)); }
    static void Store(float* target, const Type value) { _mm256_storeu_ps(target, value); }
    static void StoreTail(float* target, const Type value, const int count) { _mm256_maskstore_ps(target, TailMask(count), value); }
    static Type Broadcast(const float value) { return _mm256_set1_ps(value); }
    static Type Zero() { return _mm256_setzero_ps(); }
    static Type MultiplyAdd(const Type a, const Type b, const Type c) { return _mm256_fmadd_ps(a, b, c); }
    static Type Multiply(const Type a, const Type b) { return _mm256_mul_ps(a, b); }
    static Type Add(const Type a, const Type b) { return _mm256_add_ps(a, b); }
    static Type Subtract(const Type a, const Type b) { return _mm256_sub_ps(a, b); }
    static Type Max(const Type a, const Type b) { return _mm256_max_ps(a, b); }
    static Type Min(const Type a, const Type b) { return _mm256_min_ps(a, b); }
};

// 12 accumulators, 2 column registers and a broadcast: 15 of the 16 registers.
constexpr int RowsPerStep = 6;
constexpr int VectorsPerStep = 2;

}  // namespace

#include "engine/pose/kernel_loops.inl"

}  // namespace Engine::Pose::Avx2Build

namespace Engine::Pose {

const KernelSet& Avx2Kernels() {
    using namespace Avx2Build;
    static const KernelSet set{VectorIsa::Avx2,
                               FmaPeakLoop,
                               PeakChains * Lanes * 2,
                               PointwiseConvolution,
                               PatchConvolution,
                               DepthwiseConvolution3x3,
                               SeparableConvolution,
                               ResizeBilinearHalfPixel,
                               AddMaps};
    return set;
}

}  // namespace Engine::Pose
