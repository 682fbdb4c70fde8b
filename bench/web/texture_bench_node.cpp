// Time per texture of the literal algorithm (the oracle) and of each
// synthesis path of the WebAssembly build, in one run under Node, over
// textures 0 to kTextures - 1 of the sequence: the median per texture, per
// metric and overall, each texture timed on the oracle and on every path one
// after the other (the best of kRepeats runs each), so that a change in the
// machine's load touches every column alike.
//
//   node build/web/bin/brindle_texture_bench_node.js
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/texture/texture_oracle.h"
#include "texture/synthesis_paths.h"
#include "texture/texture.h"

namespace brindle {
namespace {

using texture_internal::SynthesisPath;
using texture_internal::SynthesisPathName;

constexpr int kTextures = 1000;
constexpr int kRepeats = 3;
constexpr int kAnyMetric = -1;

// The processor's name as Node gives it (JavaScript, which clang-format
// does not know).
// clang-format off
EM_JS(void, processor_name_into, (char* out, int size), {
    var name = 'this processor';
    if (typeof process === 'object' && typeof require === 'function') {
        var cpus = require('os').cpus();
        if (cpus.length > 0) name = cpus[0].model + ', ' + cpus.length + ' threads';
        name += ', Node ' + process.versions.node + ' (V8 ' + process.versions.v8 + ')';
    }
    stringToUTF8(name, out, size);
});
// clang-format on

using Synthesizer = void (*)(const TextureParameters&, Pixel*);

double TimeOneTexture(Synthesizer synthesize, const TextureParameters& p, Pixel* out) {
    double best = 1e300;
    for (int r = 0; r < kRepeats; ++r) {
        const double start = emscripten_get_now();
        synthesize(p, out);
        best = std::min(best, (emscripten_get_now() - start) * 1000.0);
    }
    return best;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

const char* MetricName(int metric) {
    switch (metric) {
        case 0:
            return "euclidean";
        case 1:
            return "squared";
        case 2:
            return "city-block";
    }
    return "all";
}

void Run() {
    std::vector<TextureParameters> sequence;
    for (int i = 0; i < kTextures; ++i)
        sequence.push_back(TextureParametersAt(i));
    std::vector<SynthesisPath> paths;
    for (const texture_internal::SynthesisPathEntry& entry : texture_internal::SynthesisPathTable())
        if (texture_internal::SynthesisPathSupported(entry.path))
            paths.push_back(entry.path);

    std::vector<Pixel> pixels(kTexelCount);
    std::vector<double> oracle_us(kTextures);
    std::vector<std::vector<double>> path_us(paths.size(), std::vector<double>(kTextures));
    for (int i = 0; i < kTextures; ++i) {
        oracle_us[i] = TimeOneTexture(&oracle::OracleSynthesize, sequence[i], pixels.data());
        for (size_t k = 0; k < paths.size(); ++k) {
            const size_t p = (i + k) % paths.size();
            texture_internal::SetSynthesisPath(paths[p]);
            path_us[p][i] = TimeOneTexture(&SynthesizeTexture, sequence[i], pixels.data());
        }
    }
    texture_internal::SetSynthesisPath(SynthesisPath::kAuto);

    char processor[256] = {};
    processor_name_into(processor, sizeof processor);
    std::printf("WebAssembly: median time per texture over textures 0..%d, best of %d runs\n",
                kTextures - 1, kRepeats);
    std::printf("on %s\n", processor);
    std::printf("%-11s %10s", "metric", "oracle us");
    for (SynthesisPath path : paths)
        std::printf(" %9s us", SynthesisPathName(path));
    std::printf("\n");
    for (int metric : {kAnyMetric, 0, 1, 2}) {
        std::vector<double> o;
        std::vector<std::vector<double>> t(paths.size());
        for (int i = 0; i < kTextures; ++i) {
            if (metric != kAnyMetric && static_cast<int>(sequence[i].metric) != metric)
                continue;
            o.push_back(oracle_us[i]);
            for (size_t p = 0; p < paths.size(); ++p)
                t[p].push_back(path_us[p][i]);
        }
        std::printf("%-11s %10.1f", MetricName(metric), Median(o));
        for (size_t p = 0; p < paths.size(); ++p)
            std::printf(" %12.1f", Median(t[p]));
        std::printf("\n");
    }
    std::printf("automatic choice: %s\n", SynthesisPathInUse());
}

}  // namespace
}  // namespace brindle

int main() {
    brindle::Run();
    return 0;
}
