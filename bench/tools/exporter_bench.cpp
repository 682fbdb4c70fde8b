// Textures per second of the exporter's pipeline (synthesis, encoding and the
// ordered hand-over) at --jobs 1 and at every core, in one run. The output
// goes nowhere, so the figures are the exporter's, not the disk's.
//
// Also, on one thread and the same 200 textures: microseconds per texture
// and total bytes of libpng at its defaults (the baseline, run first) and of
// the exporter's encoder, with the speed-up and size ratio against it; once
// for the encoders alone and once for a one-job export (synthesis included).
#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <map>
#include <stdexcept>

#include "tools/exporter.h"
#include "tools/ordered_pipeline.h"
#include "tools/png_encoding.h"

namespace brindle::exporter {
namespace {

// Textures per iteration: an export of thousands, so start-up does not count.
constexpr uint64_t kBatch = 2000;

// Textures per second at --jobs 1, per format, for the speed-up of the
// all-core runs (registered after it, so measured after it).
std::map<std::string_view, double> g_one_job_rate;

void ExportBatch(benchmark::State& state, const OutputFormat& format) {
    const unsigned jobs = static_cast<unsigned>(state.range(0));
    uint64_t first = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        uint64_t bytes = 0;
        ExportTextures({0, first, kBatch}, format, jobs,
                       [&](uint64_t, const std::vector<uint8_t>& item) { bytes += item.size(); });
        benchmark::DoNotOptimize(bytes);
        first += kBatch;  // fresh textures each time: all three metrics, both switches
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rate = static_cast<double>(state.iterations() * kBatch) / seconds;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBatch));
    state.counters["jobs"] = jobs;
    double& one_job_rate = g_one_job_rate[format.name];
    if (jobs == 1)
        one_job_rate = rate;
    if (jobs > 1 && one_job_rate > 0) {
        state.counters["speedup"] = rate / one_job_rate;
        state.counters["speedup_per_job"] = rate / one_job_rate / jobs;
    }
}

void BM_ExportRaw(benchmark::State& state) {
    ExportBatch(state, *FindOutputFormat("raw"));
}
void BM_ExportPng(benchmark::State& state) {
    ExportBatch(state, *FindOutputFormat("png"));
}

void JobCounts(benchmark::internal::Benchmark* bench) {
    bench->Arg(1);
    const unsigned cores = ResolveJobs(0);
    // Half the cores as well: on a shared machine it shows the scaling where
    // the all-core figure also measures the neighbours' load.
    if (cores >= 4)
        bench->Arg(cores / 2);
    if (cores > 1)
        bench->Arg(cores);
    bench->UseRealTime()->Unit(benchmark::kMillisecond);
}

constexpr int kEncodedTextures = 200;

const std::vector<std::vector<Pixel>>& EncoderInput() {
    static const std::vector<std::vector<Pixel>> textures = [] {
        std::vector<std::vector<Pixel>> made(kEncodedTextures, std::vector<Pixel>(kTexelCount));
        for (int i = 0; i < kEncodedTextures; ++i)
            SynthesizeTexture(TextureParametersAt(static_cast<uint64_t>(i)), made[i].data());
        return made;
    }();
    return textures;
}

// libpng's simplified writer at its defaults (compression level 6, filters
// chosen per row), from the same RGB bytes the file holds.
size_t EncodeWithLibpng(const std::vector<Pixel>& texture) {
    thread_local std::vector<uint8_t> rgb(size_t{kTexelCount} * 3);
    for (size_t i = 0; i < texture.size(); ++i) {
        rgb[3 * i] = static_cast<uint8_t>(texture[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(texture[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(texture[i]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kTextureSize;
    image.height = kTextureSize;
    image.format = PNG_FORMAT_RGB;
    thread_local std::vector<uint8_t> file(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = file.size();
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, rgb.data(), 0, nullptr))
        throw std::runtime_error(image.message);
    return size;
}

size_t EncodeWithExporter(const std::vector<Pixel>& texture) {
    return EncodeRgbPng(texture.data(), kTextureSize, kTextureSize).size();
}

struct EncoderFigures {
    double us_per_texture = 0;
    double bytes = 0;
};
// The libpng runs' figures, for the ratios of the runs after them.
EncoderFigures g_libpng_encoder, g_libpng_export;

using Encoder = size_t (*)(const std::vector<Pixel>&);

// Bytes of the 200 textures, encoded alone or, for `with_synthesis`, made
// as a one-job export makes them: synthesised and encoded in turn through
// the ordered pipeline.
size_t EncodeTextures(Encoder encode, bool with_synthesis) {
    size_t bytes = 0;
    if (!with_synthesis) {
        for (const std::vector<Pixel>& texture : EncoderInput())
            bytes += encode(texture);
        return bytes;
    }
    RunOrderedPipeline(
        0, kEncodedTextures, 1,
        [encode](uint64_t index, std::vector<uint8_t>& out) {
            thread_local std::vector<Pixel> texture(kTexelCount);
            SynthesizeTexture(TextureParametersAt(index), texture.data());
            out.resize(encode(texture));
        },
        [&bytes](uint64_t, const std::vector<uint8_t>& item) { bytes += item.size(); });
    return bytes;
}

void MeasureEncoder(benchmark::State& state, Encoder encode, bool with_synthesis, bool baseline) {
    EncoderFigures& libpng = with_synthesis ? g_libpng_export : g_libpng_encoder;
    size_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        bytes = EncodeTextures(encode, with_synthesis);
        benchmark::DoNotOptimize(bytes);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double us_per_texture =
        seconds * 1e6 / static_cast<double>(state.iterations() * kEncodedTextures);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kEncodedTextures));
    state.counters["us_per_texture"] = us_per_texture;
    state.counters["bytes"] = static_cast<double>(bytes);
    if (baseline) {
        libpng = {us_per_texture, static_cast<double>(bytes)};
    } else if (libpng.bytes > 0) {
        state.counters["speedup_vs_libpng"] = libpng.us_per_texture / us_per_texture;
        state.counters["size_vs_libpng"] = static_cast<double>(bytes) / libpng.bytes;
    }
}

void BM_PngEncoderLibpngDefault(benchmark::State& state) {
    MeasureEncoder(state, EncodeWithLibpng, false, true);
}
void BM_PngEncoderExporter(benchmark::State& state) {
    MeasureEncoder(state, EncodeWithExporter, false, false);
}
// Synthesis included: the one-job export's time per PNG texture.
void BM_OneJobPngExportLibpngDefault(benchmark::State& state) {
    MeasureEncoder(state, EncodeWithLibpng, true, true);
}
void BM_OneJobPngExportExporter(benchmark::State& state) {
    MeasureEncoder(state, EncodeWithExporter, true, false);
}

BENCHMARK(BM_PngEncoderLibpngDefault)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PngEncoderExporter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OneJobPngExportLibpngDefault)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OneJobPngExportExporter)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_ExportRaw)->Apply(JobCounts);
BENCHMARK(BM_ExportPng)->Apply(JobCounts);

}  // namespace
}  // namespace brindle::exporter

BENCHMARK_MAIN();
