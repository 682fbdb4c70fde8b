// Whole passes of the program's loop against the texture synthesis alone, in
// the same run: the difference is the loop's own cost (hand-over, draw, pump,
// presentation). Prints both rates and that cost as a share of a pass.
//
// The loop runs through the real WinMain on the headless display and, when
// an X display is at hand, on the SDL2 display too.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "app/BrindleApp.h"
#include "platform/native/display/display.h"
#include "platform/native/testing/testing.h"
#include "texture/random.h"
#include "texture/texture.h"

namespace hooks = brindle::platform::testing;
using Clock = std::chrono::steady_clock;

namespace {

// Each run first lets the new window settle (its first events and frames),
// then times this many passes.
constexpr int kWarmUpPasses = 200;
constexpr int kPassesPerRun = 1000;

// The fastest batch of each benchmark, in seconds per item. Other work on
// the machine only ever slows a batch down, so the fastest batches of the
// two benchmarks are the fairest to compare.
std::map<std::string, double> bestSecondsPerItem;

void KeepBest(const std::string& name, double secondsPerItem) {
    auto [it, inserted] = bestSecondsPerItem.emplace(name, secondsPerItem);
    if (!inserted && secondsPerItem < it->second)
        it->second = secondsPerItem;
}

// Batches of kPassesPerRun textures, the same work as the loop's synthesis.
void Synthesis(benchmark::State& state) {
    brindle::SeedRandom(0);
    for (int i = 0; i < kWarmUpPasses; ++i)
        benchmark::DoNotOptimize(brindle::SynthesizeNextTexture());
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < kPassesPerRun; ++i)
            benchmark::DoNotOptimize(brindle::SynthesizeNextTexture());
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        state.SetIterationTime(elapsed.count());
        KeepBest("synthesis", elapsed.count() / kPassesPerRun);
    }
    state.SetItemsProcessed(state.iterations() * kPassesPerRun);
}

// One WinMain run; the time from the hand-over after the warm-up to the one
// kPassesPerRun later covers exactly kPassesPerRun whole passes.
double TimeOneRun() {
    int passes = 0;
    Clock::time_point first, last;
    hooks::SetObserver(hooks::Call::kSetBitmapBits, [&] {
        ++passes;
        if (passes == kWarmUpPasses + 1)
            first = Clock::now();
        if (passes == kWarmUpPasses + kPassesPerRun + 1) {
            last = Clock::now();
            hooks::RequestClose(GetActiveWindow());
        }
    });
    char commandLine[] = "";
    const int code = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
    hooks::ClearObservers();
    // The next run registers the class again. Unregistering it, rather than
    // resetting the platform, keeps the display open from run to run.
    UnregisterClassA("_KpWndCls", GetModuleHandleA(nullptr));
    if (code != 0 || passes != kWarmUpPasses + kPassesPerRun + 1) {
        std::fprintf(stderr, "code %d passes %d\n", code, passes);
        return -1;
    }
    return std::chrono::duration<double>(last - first).count();
}

void WholePasses(benchmark::State& state, const char* display) {
    hooks::Reset();
    brindle::platform::SelectDisplay(display);
    for (auto _ : state) {
        const double seconds = TimeOneRun();
        if (seconds < 0) {
            state.SkipWithError("the program did not run its passes");
            return;
        }
        state.SetIterationTime(seconds);
        KeepBest(std::string("passes/") + display, seconds / kPassesPerRun);
    }
    state.SetItemsProcessed(state.iterations() * kPassesPerRun);
    hooks::Reset();
}

void PrintSummary() {
    auto synthesis = bestSecondsPerItem.find("synthesis");
    if (synthesis == bestSecondsPerItem.end())
        return;
    std::printf("\nfastest batches of %d:\n", kPassesPerRun);
    std::printf("synthesis alone: %.1f textures/s\n", 1 / synthesis->second);
    for (const auto& [name, pass] : bestSecondsPerItem) {
        if (name == "synthesis")
            continue;
        std::printf("%s: %.1f passes/s, loop overhead %.1f %% of a pass\n", name.c_str(), 1 / pass,
                    100 * (pass - synthesis->second) / pass);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("Synthesis", Synthesis)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("WholePasses/headless", WholePasses, "headless")
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    if (brindle::platform::FindDisplay("sdl2") != nullptr && std::getenv("DISPLAY") != nullptr) {
        benchmark::RegisterBenchmark("WholePasses/sdl2", WholePasses, "sdl2")
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
