// The hot paths of our Win32 implementation per operation, each beside a
// baseline in the same run: dispatching a message against calling the
// procedure directly; an empty PeekMessageA against the same direct call; a
// 128 x 128 BitBlt into a window DC and SetBitmapBits against a memcpy of
// the same 65,536 bytes. Compare the pairs as ratios.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <kelpie/win32.h>
#include "platform/native/testing/testing.h"

namespace {

constexpr int kSide = 128;
constexpr size_t kTileBytes = kSide * kSide * sizeof(uint32_t);

LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    static volatile LRESULT sink = 0;
    if (message == WM_USER) {
        sink = sink + static_cast<LRESULT>(wparam);
        return sink;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

// One window with its DC, a tile bitmap in a memory DC, and the pixels.
struct Scene {
    Scene() {
        brindle::platform::testing::Reset();
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = CountingProc;
        wc.lpszClassName = "BrindleBench";
        RegisterClassExA(&wc);
        window = CreateWindowExA(0, "BrindleBench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, 640, 640,
                                 nullptr, nullptr, nullptr, nullptr);
        window_dc = GetDC(window);
        memory_dc = CreateCompatibleDC(window_dc);
        bitmap = CreateCompatibleBitmap(window_dc, kSide, kSide);
        SelectObject(memory_dc, bitmap);
        pixels.assign(kSide * kSide, 0x00204060);
        target.assign(640 * 640, 1);
        tile_copy.assign(kSide * kSide, 1);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    ~Scene() { brindle::platform::testing::Reset(); }

    HWND window = nullptr;
    HDC window_dc = nullptr;
    HDC memory_dc = nullptr;
    HBITMAP bitmap = nullptr;
    std::vector<uint32_t> pixels;
    std::vector<uint32_t> target;     // a window-sized surface
    std::vector<uint32_t> tile_copy;  // a bitmap-sized one
};

void BM_BaselineDirectProcedureCall(benchmark::State& state) {
    Scene scene;
    WNDPROC procedure = CountingProc;
    benchmark::DoNotOptimize(procedure);
    for (auto _ : state)
        benchmark::DoNotOptimize(procedure(scene.window, WM_USER, 1, 0));
}
BENCHMARK(BM_BaselineDirectProcedureCall);

void BM_DispatchMessage(benchmark::State& state) {
    Scene scene;
    const MSG msg = {scene.window, WM_USER, 1, 0, 0, {0, 0}};
    for (auto _ : state)
        benchmark::DoNotOptimize(DispatchMessageA(&msg));
}
BENCHMARK(BM_DispatchMessage);

void BM_EmptyPeekMessage(benchmark::State& state) {
    Scene scene;
    MSG msg;
    for (auto _ : state)
        benchmark::DoNotOptimize(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}
BENCHMARK(BM_EmptyPeekMessage);

void BM_PostPeekDispatch(benchmark::State& state) {
    Scene scene;
    MSG msg;
    for (auto _ : state) {
        PostMessageA(scene.window, WM_USER, 1, 0);
        PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
        benchmark::DoNotOptimize(DispatchMessageA(&msg));
    }
}
BENCHMARK(BM_PostPeekDispatch);

// A tile's rows into a 640-pixel-wide surface, as BitBlt does.
void BM_BaselineTileRowCopy(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        for (int row = 0; row < kSide; ++row)
            std::memcpy(&scene.target[static_cast<size_t>(row + 256) * 640 + 128],
                        &scene.pixels[static_cast<size_t>(row) * kSide], kSide * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTileBytes));
}
BENCHMARK(BM_BaselineTileRowCopy);

void BM_BitBltTileIntoWindow(benchmark::State& state) {
    Scene scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            BitBlt(scene.window_dc, 128, 256, kSide, kSide, scene.memory_dc, 0, 0, SRCCOPY));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTileBytes));
}
BENCHMARK(BM_BitBltTileIntoWindow);

void BM_BaselineTileMemcpy(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        std::memcpy(scene.tile_copy.data(), scene.pixels.data(), kTileBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTileBytes));
}
BENCHMARK(BM_BaselineTileMemcpy);

void BM_SetBitmapBits(benchmark::State& state) {
    Scene scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(SetBitmapBits(scene.bitmap, kTileBytes, scene.pixels.data()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTileBytes));
}
BENCHMARK(BM_SetBitmapBits);

}  // namespace

BENCHMARK_MAIN();
