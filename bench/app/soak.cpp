// A soak of the program: the real WinMain runs on the headless display for
// many passes (1,000,000 unless the first argument says otherwise) and the
// heap in use, the resident set and the live Win32 objects are sampled every
// twentieth of the run. Nothing may grow after the first sample: the run
// exits 1 when the heap grew by more than 64 KiB, the resident set by more
// than 1 MiB, or any live count at all; 2 for a bad argument.
//
// Usage: brindle_soak [passes]
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/BrindleApp.h"
#include "platform/native/display/display.h"
#include "platform/native/testing/testing.h"

namespace hooks = brindle::platform::testing;
using Clock = std::chrono::steady_clock;

namespace {

constexpr long kDefaultPasses = 1'000'000;
constexpr int kSamples = 20;
constexpr long long kHeapSlack = 64 * 1024;
constexpr long long kResidentSlackKb = 1024;

struct Sample {
    long passes;
    double seconds;
    long long heap;         // bytes in use by malloc, mapped blocks included
    long long resident_kb;  // VmRSS
    hooks::LiveCounts live;
};

long long ResidentKb() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    long long kb = -1;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kb = std::strtoll(line + 6, nullptr, 10);
    std::fclose(status);
    return kb;
}

long long HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

bool SameCounts(const hooks::LiveCounts& a, const hooks::LiveCounts& b) {
    return a.windows == b.windows && a.dcs == b.dcs && a.bitmaps == b.bitmaps &&
           a.accelerator_tables == b.accelerator_tables && a.classes == b.classes &&
           a.local_allocations == b.local_allocations;
}

bool ParsePasses(int argc, char** argv, long* passes) {
    *passes = kDefaultPasses;
    if (argc < 2)
        return true;
    char* end = nullptr;
    const long value = std::strtol(argv[1], &end, 10);
    if (argc > 2 || end == argv[1] || *end != '\0' || value < kSamples)
        return false;
    *passes = value;
    return true;
}

void Print(const Sample& s) {
    std::printf("%9ld passes %8.1f s  heap %10lld B  rss %8lld KiB  windows %d dcs %d bitmaps %d\n",
                s.passes, s.seconds, s.heap, s.resident_kb, s.live.windows, s.live.dcs,
                s.live.bitmaps);
}

}  // namespace

int main(int argc, char** argv) {
    long passes = 0;
    if (!ParsePasses(argc, argv, &passes)) {
        std::fprintf(stderr, "brindle_soak: the pass count must be a number of at least %d\n",
                     kSamples);
        return 2;
    }
    brindle::platform::SelectDisplay("headless");
    const long every = passes / kSamples;
    std::vector<Sample> samples;
    samples.reserve(kSamples + 1);  // sampling itself allocates nothing
    long done = 0;
    const Clock::time_point start = Clock::now();
    hooks::SetObserver(hooks::Call::kSetBitmapBits, [&] {
        ++done;
        if (done % every == 0 && samples.size() < samples.capacity()) {
            const std::chrono::duration<double> elapsed = Clock::now() - start;
            samples.push_back({done, elapsed.count(), HeapInUse(), ResidentKb(), hooks::Live()});
        }
        if (done == passes)
            hooks::RequestClose(GetActiveWindow());
    });
    char command_line[] = "";
    const int code = WinMain(GetModuleHandleA(nullptr), nullptr, command_line, SW_SHOWDEFAULT);
    hooks::ClearObservers();
    if (code != 0 || samples.size() < 2) {
        std::fprintf(stderr, "brindle_soak: the program ended with %d after %ld passes\n", code,
                     done);
        return 1;
    }
    for (const Sample& s : samples)
        Print(s);
    const Sample& first = samples.front();
    const Sample& last = samples.back();
    const long long heap_growth = last.heap - first.heap;
    const long long resident_growth = last.resident_kb - first.resident_kb;
    std::printf("from pass %ld to pass %ld: heap %+lld B, rss %+lld KiB, %.0f passes/s\n",
                first.passes, last.passes, heap_growth, resident_growth,
                (last.passes - first.passes) / (last.seconds - first.seconds));
    bool flat = heap_growth <= kHeapSlack && resident_growth <= kResidentSlackKb;
    for (const Sample& s : samples)
        flat = flat && SameCounts(s.live, first.live);
    std::printf("%s\n", flat ? "flat" : "GROWING");
    return flat ? 0 : 1;
}
