// Routing a message through _KpWindowProc to a virtual WndProc, against a
// direct call of the same WndProc in the same run, and _KpPumpMessages on an
// empty queue. Each routed benchmark also reports the heap allocations it
// made per message, which should be 0.
//
//   build/release/bin/kelpie_bench
#include <benchmark/benchmark.h>

#include <chrono>

#include <kelpie/Kelpie.h>
#include "tests/support/allocation_counter.h"

namespace {

// A window whose procedure does a trivial piece of work for WM_APP.
class CountingWindow : public _KpCustomWindow {
public:
    LRESULT WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_APP) {
            ++count;
            return static_cast<LRESULT>(wParam);
        }
        return _KpCustomWindow::WndProc(window, msg, wParam, lParam);
    }
    long count = 0;
};

// The framework started once, and one window for every benchmark.
CountingWindow& Window() {
    static CountingWindow* window = [] {
        if (!_KpInitialize())
            std::abort();
        auto* made = new CountingWindow;
        if (!made->Create(WS_POPUP, 0, nullptr, "bench", nullptr, nullptr))
            std::abort();
        return made;
    }();
    return *window;
}

void ReportAllocations(benchmark::State& state, long before) {
    const long made = brindle::testing_support::AllocationCount() - before;
    state.counters["allocs_per_msg"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
}

void BM_DirectWndProc(benchmark::State& state) {
    CountingWindow& window = Window();
    _KpCustomWindow* object = &window;
    HWND handle = window.hWnd;
    benchmark::DoNotOptimize(object);
    const long before = brindle::testing_support::AllocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(object->WndProc(handle, WM_APP, 1, 0));
    ReportAllocations(state, before);
}
BENCHMARK(BM_DirectWndProc);

void BM_KpWindowProc(benchmark::State& state) {
    HWND handle = Window().hWnd;
    const long before = brindle::testing_support::AllocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(_KpWindowProc(handle, WM_APP, 1, 0));
    ReportAllocations(state, before);
}
BENCHMARK(BM_KpWindowProc);

// Both paths timed in turn inside one benchmark, so the ratio comes from the
// same run and the same machine state.
void BM_RoutedOverDirectRatio(benchmark::State& state) {
    CountingWindow& window = Window();
    _KpCustomWindow* object = &window;
    HWND handle = window.hWnd;
    benchmark::DoNotOptimize(object);
    constexpr int kBatch = 10000;
    using Clock = std::chrono::steady_clock;
    Clock::duration direct{}, routed{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(object->WndProc(handle, WM_APP, 1, 0));
        const auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(_KpWindowProc(handle, WM_APP, 1, 0));
        const auto t2 = Clock::now();
        direct += t1 - t0;
        routed += t2 - t1;
    }
    state.counters["routed_over_direct"] =
        static_cast<double>(routed.count()) / static_cast<double>(direct.count());
}
BENCHMARK(BM_RoutedOverDirectRatio)->Iterations(200);

// The pump with nothing waiting, next to the single PeekMessageA it makes.
void BM_PeekEmptyQueue(benchmark::State& state) {
    Window();
    MSG msg;
    for (auto _ : state)
        benchmark::DoNotOptimize(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}
BENCHMARK(BM_PeekEmptyQueue);

void BM_PumpEmptyQueue(benchmark::State& state) {
    Window();
    const long before = brindle::testing_support::AllocationCount();
    for (auto _ : state)
        _KpPumpMessages(nullptr, nullptr);
    ReportAllocations(state, before);
}
BENCHMARK(BM_PumpEmptyQueue);

}  // namespace

BENCHMARK_MAIN();
