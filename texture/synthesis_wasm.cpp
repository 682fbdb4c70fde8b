// The vectorised synthesis on WebAssembly SIMD (128 bits): each vector in
// two registers. Built for WebAssembly only, and the only file built with
// SIMD instructions, so that the scalar path stays scalar.
#include "texture/synthesis_paths.h"

#ifdef BRINDLE_HAVE_WASM_SIMD_PATH

#include <cfloat>
#include <cstdint>

#include "texture/vector_wasm.h"

namespace brindle::texture_internal::wasm {
namespace {

#include "texture/conversion_vector.inc"
#include "texture/synthesis_vector.inc"

}  // namespace
}  // namespace brindle::texture_internal::wasm

namespace brindle::texture_internal {

void SynthesizeTextureWasmSimd(const TextureSwitches& switches, const FeaturePoint* points,
                               const Vec3* colours, SynthesisScratch& scratch, Pixel* out) {
    wasm::SynthesizeTexture(switches, points, colours, scratch, out);
}

void ConvertTextureWasmSimd(const TextureSwitches& switches, ValueRange range,
                            SynthesisScratch& scratch, Pixel* out) {
    wasm::ConvertTexture(switches, range, scratch, out);
}

}  // namespace brindle::texture_internal

#endif  // BRINDLE_HAVE_WASM_SIMD_PATH
