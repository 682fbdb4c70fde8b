// Parameter draws, the value conversions and the process-wide generator.
#include <memory>

#ifdef __MINGW32__
#include <pthread.h>
#endif

#include "texture/random.h"
#include "texture/texture_internal.h"

namespace brindle {
namespace texture_internal {

float ColourComponent(int draw) {
    // k = 2^-15 + 2^-30 has 16 significant bits and draw at most 15, so
    // 2 * draw * k and the subtraction are exact in double; one rounding.
    constexpr float kInverseRandomMax = 0x1.0002p-15f;
    return static_cast<float>(2.0 * draw * static_cast<double>(kInverseRandomMax) - 1.0);
}

TextureSwitches DrawParametersInto(FeaturePoint* points, Vec3* colours) {
    TextureSwitches switches;
    switches.offset = DrawRandom() % 2 == 0;
    switches.normalize = DrawRandom() % 2 == 0;
    switches.metric = static_cast<Metric>(DrawRandom() % 3);
    // Of each pair the first draw is the row; of each triple the first is z.
    for (int i = 0; i < kFeaturePointCount; ++i) {
        points[i].y = DrawRandom() & 127;
        points[i].x = DrawRandom() & 127;
    }
    for (int i = 0; i < kFeaturePointCount; ++i) {
        colours[i].z = ColourComponent(DrawRandom());
        colours[i].y = ColourComponent(DrawRandom());
        colours[i].x = ColourComponent(DrawRandom());
    }
    return switches;
}

}  // namespace texture_internal

using texture_internal::TextureSwitches;

TextureParameters DrawTextureParameters() {
    TextureParameters params;
    const TextureSwitches switches =
        texture_internal::DrawParametersInto(params.points, params.colours);
    params.offset = switches.offset;
    params.normalize = switches.normalize;
    params.metric = switches.metric;
    return params;
}

TextureParameters TextureParametersAt(uint64_t index) {
    const uint32_t saved = GetRandomState();
    // The 64-bit product wraps long after the 32-bit state has, which only
    // repeats the sequence as the state itself does.
    SetRandomState(AdvanceRandomState(0, index * kDrawsPerTexture));
    TextureParameters params = DrawTextureParameters();
    SetRandomState(saved);
    return params;
}

namespace {

using texture_internal::SynthesisScratch;

#ifdef __MINGW32__
// MinGW destroys thread_local objects after it has freed the emulated
// thread-local storage they live in, so a destructor there reads freed
// memory. A pthread key's destructor is handed the pointer itself instead.
void DeleteScratch(void* scratch) {
    delete static_cast<SynthesisScratch*>(scratch);
}

SynthesisScratch& ThreadScratch() {
    static const pthread_key_t key = [] {
        pthread_key_t k;
        pthread_key_create(&k, &DeleteScratch);
        return k;
    }();
    auto* scratch = static_cast<SynthesisScratch*>(pthread_getspecific(key));
    if (scratch == nullptr) {
        scratch = new SynthesisScratch;
        pthread_setspecific(key, scratch);
    }
    return *scratch;
}
#else
SynthesisScratch& ThreadScratch() {
    thread_local std::unique_ptr<SynthesisScratch> scratch;
    if (!scratch) {
        scratch = std::make_unique<SynthesisScratch>();
    }
    return *scratch;
}
#endif

}  // namespace

void SynthesizeTexture(const TextureParameters& params, Pixel* out) {
    // Each thread keeps its own scratch storage, made on its first call and
    // released when the thread ends.
    const TextureSwitches switches{params.offset, params.normalize, params.metric};
    texture_internal::SynthesizeWith(switches, params.points, params.colours, ThreadScratch(), out);
}

const Pixel* SynthesizeNextTexture() {
    // Created in this order on the first call and destroyed in the reverse
    // order at exit. A buffer whose creation throws stays uncreated and is
    // tried again on the next call; no draw is made before all four exist.
    static const std::unique_ptr<Pixel[]> pixels = std::make_unique<Pixel[]>(kTexelCount);
    static const std::unique_ptr<texture_internal::SynthesisScratch> accumulators =
        std::make_unique<texture_internal::SynthesisScratch>();
    static const std::unique_ptr<FeaturePoint[]> points =
        std::make_unique<FeaturePoint[]>(kFeaturePointCount);
    static const std::unique_ptr<Vec3[]> colours = std::make_unique<Vec3[]>(kFeaturePointCount);

    const TextureSwitches switches =
        texture_internal::DrawParametersInto(points.get(), colours.get());
    texture_internal::SynthesizeWith(switches, points.get(), colours.get(), *accumulators,
                                     pixels.get());
    return pixels.get();
}

}  // namespace brindle
