// The kernels for 16-wide AVX-512F: an 8-pixel x 48-channel register block in the matrix product. This file
// alone is compiled with those instructions (see CMakeLists.txt); KernelsFor checks the processor first.
#include <immintrin.h>

#include <cstddef>

#include "engine/pose/kernels.h"

namespace Engine::Pose::Avx512Build {
namespace {

struct Vector {
    using Type = __m512;
    static constexpr int Lanes = 16;
    // The zero-masked forms: GCC 12's plain max / min read an undefined register and warn about it.
    static constexpr __mmask16 AllLanes = 0xFFFF;

    static __mmask16 TailMask(const int count) { return static_cast<__mmask16>((1u << count) - 1u); }
    static Type Load(const float* source) { return _mm512_loadu_ps(source); }
    static Type LoadTail(const float* source, const int count) { return _mm512_maskz_loadu_ps(TailMask(count), source); }
    static void Store(float* target, const Type value) { _mm512_storeu_ps(target, value); }
    static void StoreTail(float* target, const Type value, const int count) { _mm512_mask_storeu_ps(target, TailMask(count), value); }
    static Type Broadcast(const float value) { return _mm512_set1_ps(value); }
    static Type Zero() { return _mm512_setzero_ps(); }
    static Type MultiplyAdd(const Type a, const Type b, const Type c) { return _mm512_fmadd_ps(a, b, c); }
    static Type Multiply(const Type a, const Type b) { return _mm512_mul_ps(a, b); }
    static Type Add(const Type a, const Type b) { return _mm512_add_ps(a, b); }
    static Type Subtract(const Type a, const Type b) { return _mm512_sub_ps(a, b); }
    static Type Max(const Type a, const Type b) { return _mm512_maskz_max_ps(AllLanes, a, b); }
    static Type Min(const Type a, const Type b) { return _mm512_maskz_min_ps(AllLanes, a, b); }
};

// 24 accumulators (8 pixels x 48 channels: most of the model's channel counts are multiples of 48) and 3
// column registers of the 32; 8 row pointers still fit the general registers.
constexpr int RowsPerStep = 8;
constexpr int VectorsPerStep = 3;

}  // namespace

#include "engine/pose/kernel_loops.inl"

}  // namespace Engine::Pose::Avx512Build

namespace Engine::Pose {

const KernelSet& Avx512Kernels() {
    using namespace Avx512Build;
    static const KernelSet set{VectorIsa::Avx512,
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
