// Time per texture of the literal algorithm (the oracle) and of production
// synthesis, over textures 0 to 1,999 of the sequence.
//
// Google Benchmark reports the mean over that stretch, per metric and overall;
// a summary then gives the median per texture and the ratio oracle / path,
// each synthesis path forced in turn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <cpuid.h>
#endif

#include "tests/texture/texture_oracle.h"
#include "texture/synthesis_paths.h"
#include "texture/texture.h"

namespace brindle {
namespace {

using texture_internal::SynthesisPath;
using texture_internal::SynthesisPathName;

constexpr int kTextures = 2000;
constexpr int kAnyMetric = -1;

const std::vector<TextureParameters>& Sequence() {
    static const std::vector<TextureParameters> sequence = [] {
        std::vector<TextureParameters> s;
        for (int i = 0; i < kTextures; ++i) {
            s.push_back(TextureParametersAt(i));
        }
        return s;
    }();
    return sequence;
}

std::vector<const TextureParameters*> WithMetric(int metric) {
    std::vector<const TextureParameters*> chosen;
    for (const TextureParameters& p : Sequence()) {
        if (metric == kAnyMetric || static_cast<int>(p.metric) == metric) {
            chosen.push_back(&p);
        }
    }
    return chosen;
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

using Synthesizer = void (*)(const TextureParameters&, Pixel*);

// One texture per iteration, cycling through the chosen textures.
void TimeSynthesis(benchmark::State& state, Synthesizer synthesize, int metric) {
    const std::vector<const TextureParameters*> chosen = WithMetric(metric);
    std::vector<Pixel> pixels(kTexelCount);
    size_t next = 0;
    for (auto _ : state) {
        synthesize(*chosen[next], pixels.data());
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
        next = (next + 1) % chosen.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void RegisterBenchmarks() {
    for (int metric : {kAnyMetric, 0, 1, 2}) {
        const std::string suffix = std::string("/") + MetricName(metric);
        benchmark::RegisterBenchmark(("Oracle" + suffix).c_str(), TimeSynthesis,
                                     &oracle::OracleSynthesize, metric)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Production" + suffix).c_str(), TimeSynthesis,
                                     &SynthesizeTexture, metric)
            ->Unit(benchmark::kMicrosecond);
    }
}

// The best of `repeats` runs of one texture, in microseconds.
double TimeOneTexture(Synthesizer synthesize, const TextureParameters& p, Pixel* out, int repeats) {
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        synthesize(p, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The processor's name as it gives it, for the figures' context.
std::string ProcessorName() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    char brand[49] = {};
    unsigned regs[4];
    if (__get_cpuid(0x80000000u, &regs[0], &regs[1], &regs[2], &regs[3]) &&
        regs[0] >= 0x80000004u) {
        for (unsigned leaf = 0; leaf < 3; ++leaf) {
            __get_cpuid(0x80000002u + leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
            std::memcpy(brand + 16 * leaf, regs, sizeof regs);
        }
    }
    __get_cpuid(1, &regs[0], &regs[1], &regs[2], &regs[3]);
    const unsigned family = (regs[0] >> 8 & 0xF) + (regs[0] >> 20 & 0xFF);
    const unsigned model = (regs[0] >> 4 & 0xF) | (regs[0] >> 12 & 0xF0);
    return std::string(brand) + ", family " + std::to_string(family) + " model " +
           std::to_string(model);
#else
    return "this processor";
#endif
}

// Each texture's time is the best of this many runs, for both alike.
constexpr int kRepeats = 3;

// Median per texture of both, per metric and overall, for each path. Each
// texture is timed on the oracle and on every path one after the other, so
// that a change in the machine's load touches both sides of a ratio alike.
void PrintMedianSummary() {
    std::vector<Pixel> pixels(kTexelCount);
    // The automatic choice, then every path of the table that runs here.
    std::vector<SynthesisPath> paths{SynthesisPath::kAuto};
    for (const texture_internal::SynthesisPathEntry& entry :
         texture_internal::SynthesisPathTable()) {
        if (texture_internal::SynthesisPathSupported(entry.path)) {
            paths.push_back(entry.path);
        }
    }
    std::vector<double> oracle_us(kTextures);
    std::vector<std::vector<double>> production_us(paths.size(), std::vector<double>(kTextures));
    for (int i = 0; i < kTextures; ++i) {
        oracle_us[i] =
            TimeOneTexture(&oracle::OracleSynthesize, Sequence()[i], pixels.data(), kRepeats);
        // The paths take turns at the place right after the oracle, whose
        // run leaves the caches to the first path after it colder.
        for (size_t k = 0; k < paths.size(); ++k) {
            const size_t p = (i + k) % paths.size();
            texture_internal::SetSynthesisPath(paths[p]);
            production_us[p][i] =
                TimeOneTexture(&SynthesizeTexture, Sequence()[i], pixels.data(), kRepeats);
        }
    }
    texture_internal::SetSynthesisPath(SynthesisPath::kAuto);

    std::printf("\nMedian time per texture over textures 0..%d, one thread, best of %d runs\n",
                kTextures - 1, kRepeats);
    std::printf("on %s\n", ProcessorName().c_str());
    std::printf("%-8s %-11s %10s %10s %8s\n", "path", "metric", "oracle us", "path us", "ratio");
    for (size_t p = 0; p < paths.size(); ++p) {
        const std::string name =
            paths[p] == SynthesisPath::kAuto
                ? std::string(SynthesisPathName(texture_internal::ActiveSynthesisPath())) + "*"
                : SynthesisPathName(paths[p]);
        for (int metric : {kAnyMetric, 0, 1, 2}) {
            std::vector<double> o, t;
            for (int i = 0; i < kTextures; ++i) {
                if (metric == kAnyMetric || static_cast<int>(Sequence()[i].metric) == metric) {
                    o.push_back(oracle_us[i]);
                    t.push_back(production_us[p][i]);
                }
            }
            const double mo = Median(o), mt = Median(t);
            std::printf("%-8s %-11s %10.1f %10.2f %7.1fx\n", name.c_str(), MetricName(metric), mo,
                        mt, mo / mt);
        }
    }
    std::printf("(* the path chosen automatically)\n");
}

}  // namespace
}  // namespace brindle

int main(int argc, char** argv) {
    brindle::RegisterBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    brindle::PrintMedianSummary();
    return 0;
}
