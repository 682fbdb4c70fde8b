// A literal transcription of the texture algorithm, kept apart from the
// production code so that the two can be compared byte for byte.
#pragma once

#include "texture/texture.h"

namespace brindle::oracle {

// The 163 draws of one texture, made from the calling thread's random source.
TextureParameters OracleDrawParameters();

// Synthesises one texture from `params` into `out` (kTexelCount Pixels).
void OracleSynthesize(const TextureParameters& params, Pixel* out);

// Draws the next texture's parameters and synthesises it.
void OracleGenerateTexture(Pixel* out);

// True when both hold the same switches, points and bit-identical colours.
bool SameParameters(const TextureParameters& a, const TextureParameters& b);

}  // namespace brindle::oracle
