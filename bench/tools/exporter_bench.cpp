// Textures per second of the exporter's pipeline (synthesis, encoding and the
// ordered hand-over) at --jobs 1 and at every core, in one run. The output
// goes nowhere, so the figures are the exporter's, not the disk's.
#include <benchmark/benchmark.h>

#include <chrono>

#include "tools/exporter.h"

namespace brindle::exporter {
namespace {

// Textures per iteration: an export of thousands, so start-up does not count.
constexpr uint64_t kBatch = 2000;

// Textures per second at --jobs 1, per format, for the speed-up of the
// all-core runs (registered after it, so measured after it).
double g_one_job_rate[2] = {0, 0};

void ExportBatch(benchmark::State& state, ExportFormat format) {
    const unsigned jobs = static_cast<unsigned>(state.range(0));
    uint64_t first = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        uint64_t bytes = 0;
        ExportTextures(first, kBatch, format, jobs,
                       [&](uint64_t, const std::vector<uint8_t>& item) { bytes += item.size(); });
        benchmark::DoNotOptimize(bytes);
        first += kBatch;  // fresh textures each time: all three metrics, both switches
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rate = static_cast<double>(state.iterations() * kBatch) / seconds;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBatch));
    state.counters["jobs"] = jobs;
    double& one_job_rate = g_one_job_rate[format == ExportFormat::kRaw ? 0 : 1];
    if (jobs == 1)
        one_job_rate = rate;
    if (jobs > 1 && one_job_rate > 0) {
        state.counters["speedup"] = rate / one_job_rate;
        state.counters["speedup_per_job"] = rate / one_job_rate / jobs;
    }
}

void BM_ExportRaw(benchmark::State& state) {
    ExportBatch(state, ExportFormat::kRaw);
}
void BM_ExportPng(benchmark::State& state) {
    ExportBatch(state, ExportFormat::kPng);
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

BENCHMARK(BM_ExportRaw)->Apply(JobCounts);
BENCHMARK(BM_ExportPng)->Apply(JobCounts);

}  // namespace
}  // namespace brindle::exporter

BENCHMARK_MAIN();
