// The texture library's side of the ES module brindle-texture: the
// textures of the sequence as the RGBA bytes that ImageData takes, reached
// by skipping ahead to any 64-bit index. index.js wraps it.
#include <emscripten/emscripten.h>

#include <cstdint>

#include "texture/random.h"
#include "texture/texture.h"

namespace {

// 0x00RRGGBB into R, G, B, 255.
void ToRgba(const brindle::Pixel* pixels, uint8_t* out) {
    for (int i = 0; i < brindle::kTexelCount; ++i, out += 4) {
        out[0] = static_cast<uint8_t>(pixels[i] >> 16);
        out[1] = static_cast<uint8_t>(pixels[i] >> 8);
        out[2] = static_cast<uint8_t>(pixels[i]);
        out[3] = 0xFF;
    }
}

}  // namespace

extern "C" {

// Writes textures first .. first + count - 1 of the sequence seeded with 0
// into `out`, kTextureBytes each, back to back; `first` is
// first_low | first_high << 32. The random state of the caller's thread is
// left as it was.
EMSCRIPTEN_KEEPALIVE void brindle_textures_rgba(uint32_t first_low, uint32_t first_high,
                                                uint32_t count, uint8_t* out) {
    static brindle::Pixel pixels[brindle::kTexelCount];
    const uint64_t first = uint64_t{first_high} << 32 | first_low;
    const uint32_t saved = brindle::GetRandomState();
    // The 64-bit product wraps long after the 32-bit state has, which only
    // repeats the sequence as the state itself does.
    brindle::SetRandomState(brindle::AdvanceRandomState(0, first * brindle::kDrawsPerTexture));
    for (uint32_t i = 0; i < count; ++i, out += brindle::kTextureBytes) {
        brindle::SynthesizeTexture(brindle::DrawTextureParameters(), pixels);
        ToRgba(pixels, out);
    }
    brindle::SetRandomState(saved);
}

// "simd128" or "scalar": the synthesis path in use.
EMSCRIPTEN_KEEPALIVE const char* brindle_synthesis_path() {
    return brindle::SynthesisPathInUse();
}
}
