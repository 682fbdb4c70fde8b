// The vectorised synthesis on SSE4.1, for x86-64 processors without AVX2: each vector in two
// registers.
#include "texture/synthesis_paths.h"

#ifdef BRINDLE_HAVE_SSE_PATH

#include <cfloat>
#include <cstdint>

#include "texture/vector_sse.h"

namespace brindle::texture_internal::sse {
namespace {

#include "texture/conversion_vector.inc"
#include "texture/synthesis_vector.inc"

}  // namespace
}  // namespace brindle::texture_internal::sse

namespace brindle::texture_internal {

BRINDLE_SIMD void SynthesizeTextureSse(const TextureSwitches& switches, const FeaturePoint* points,
                                       const Vec3* colours, SynthesisScratch& scratch, Pixel* out) {
    sse::SynthesizeTexture(switches, points, colours, scratch, out);
}

BRINDLE_SIMD void ConvertTextureSse(const TextureSwitches& switches, ValueRange range,
                                    SynthesisScratch& scratch, Pixel* out) {
    sse::ConvertTexture(switches, range, scratch, out);
}

}  // namespace brindle::texture_internal

#endif  // BRINDLE_HAVE_SSE_PATH
