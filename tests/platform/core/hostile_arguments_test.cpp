// Calls with hostile arguments: coordinates and extents at INT_MIN and
// INT_MAX, sizes Windows refuses, class atoms run out, a child made while
// its parent is being destroyed, a window larger than memory. The expected
// answers are Win32's (the suite runs under Wine as well); natively the
// sanitizers watch every call.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/platform/core/scoped_class.h"

namespace {

using hardening::ScopedClass;

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

// ---------------------------------------------------------------------------
// BitBlt.

constexpr int kSide = 16;

// A kSide x kSide bitmap in a memory DC compatible with the screen.
class Surface {
public:
    Surface() {
        HDC screen = GetDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(screen, kSide, kSide);
        dc_ = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        previous_ = SelectObject(dc_, bitmap_);
    }
    ~Surface() {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    bool ok() const { return bitmap_ != nullptr && dc_ != nullptr && previous_ != nullptr; }
    HDC dc() const { return dc_; }
    void Set(const std::vector<uint32_t>& pixels) {
        SetBitmapBits(bitmap_, static_cast<DWORD>(pixels.size() * 4), pixels.data());
    }
    std::vector<uint32_t> Get() const {
        std::vector<uint32_t> pixels(kSide * kSide);
        GetBitmapBits(bitmap_, static_cast<LONG>(pixels.size() * 4), pixels.data());
        return pixels;
    }

private:
    HBITMAP bitmap_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

std::vector<uint32_t> Pattern(uint32_t base) {
    std::vector<uint32_t> pixels(kSide * kSide);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = base + static_cast<uint32_t>(i);
    return pixels;
}

struct Blit {
    int dx, dy, cx, cy, sx, sy;
};

// What a copy clipped to both surfaces leaves, pixel by pixel, in a
// destination of `width` x `height` from a kSide x kSide source: a
// destination pixel inside the block whose source pixel exists takes it (or
// black without a source), every other one stays.
std::vector<uint32_t> ExpectedIn(int width, int height, const Blit& b,
                                 const std::vector<uint32_t>& dst,
                                 const std::vector<uint32_t>* src) {
    std::vector<uint32_t> out = dst;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int64_t u = int64_t{x} - b.dx;
            const int64_t v = int64_t{y} - b.dy;
            if (u < 0 || u >= b.cx || v < 0 || v >= b.cy)
                continue;
            const int64_t sx = b.sx + u;
            const int64_t sy = b.sy + v;
            const size_t at = static_cast<size_t>(y) * width + x;
            if (src == nullptr)
                out[at] = 0;
            else if (sx >= 0 && sx < kSide && sy >= 0 && sy < kSide)
                out[at] = (*src)[sy * kSide + sx];
        }
    }
    return out;
}

std::vector<uint32_t> Expected(const Blit& b, const std::vector<uint32_t>& dst,
                               const std::vector<uint32_t>* src) {
    return ExpectedIn(kSide, kSide, b, dst, src);
}

// Starts, source starts and extents on one axis (the other copies all).
const int kStarts[] = {INT_MIN, INT_MIN + 1, -20, -1, 0, 7, 15, 16, INT_MAX - 1, INT_MAX};
const int kSourceStarts[] = {INT_MIN, -3, 0, 9, INT_MAX};
const int kExtents[] = {1, 5, 16, INT_MAX - 1, INT_MAX};

std::vector<Blit> ExtremeBlits() {
    std::vector<Blit> blits;
    for (int d : kStarts)
        for (int s : kSourceStarts)
            for (int n : kExtents) {
                blits.push_back({d, 0, n, kSide, s, 0});
                blits.push_back({0, d, kSide, n, 0, s});
            }
    return blits;
}

// Whether the block's far edge, in the destination or the source, lies past
// INT_MAX. Windows documents nothing for these; Wine's 32-bit sums wrap and
// copy nothing or the wrong block, while ours clip exactly. Only the exact
// answer for the other cases is checked under Windows.
bool PastIntMax(const Blit& b, bool has_src) {
    const auto past = [](int start, int extent) { return int64_t{start} + extent > INT_MAX; };
    return past(b.dx, b.cx) || past(b.dy, b.cy) ||
           (has_src && (past(b.sx, b.cx) || past(b.sy, b.cy)));
}

#if defined(_WIN32)
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

bool ExactAnswerExpected(const Blit& b, bool has_src) {
    return !kWindows || !PastIntMax(b, has_src);
}

std::string Describe(const Blit& b) {
    return "dst (" + std::to_string(b.dx) + ", " + std::to_string(b.dy) + ") size (" +
           std::to_string(b.cx) + ", " + std::to_string(b.cy) + ") src (" + std::to_string(b.sx) +
           ", " + std::to_string(b.sy) + ")";
}

TEST(HostileBitBlt, ExtremeCopiesAreClippedToBothSurfaces) {
    Surface dst, src;
    ASSERT_TRUE(dst.ok() && src.ok());
    const std::vector<uint32_t> dst_pixels = Pattern(0x00A00000);
    const std::vector<uint32_t> src_pixels = Pattern(0x00050000);
    src.Set(src_pixels);
    for (const Blit& b : ExtremeBlits()) {
        SCOPED_TRACE(Describe(b));
        dst.Set(dst_pixels);
        EXPECT_TRUE(BitBlt(dst.dc(), b.dx, b.dy, b.cx, b.cy, src.dc(), b.sx, b.sy, SRCCOPY));
        if (ExactAnswerExpected(b, true)) {
            EXPECT_EQ(dst.Get(), Expected(b, dst_pixels, &src_pixels));
        }
    }
}

TEST(HostileBitBlt, ExtremeFillsStayInTheDestination) {
    Surface dst;
    ASSERT_TRUE(dst.ok());
    const std::vector<uint32_t> dst_pixels = Pattern(0x00A00000);
    for (const Blit& b : ExtremeBlits()) {
        if (b.sx != 0 || b.sy != 0)
            continue;  // no source: one case per start and extent
        SCOPED_TRACE(Describe(b));
        dst.Set(dst_pixels);
        EXPECT_TRUE(BitBlt(dst.dc(), b.dx, b.dy, b.cx, b.cy, nullptr, 0, 0, BLACKNESS));
        if (ExactAnswerExpected(b, false)) {
            EXPECT_EQ(dst.Get(), Expected(b, dst_pixels, nullptr));
        }
    }
}

#if !defined(_WIN32)
// Windows mirrors a block of negative extent; our implementation does not,
// and says so: the copy fails with ERROR_NOT_SUPPORTED and changes nothing.
TEST(HostileBitBlt, ANegativeExtentFailsAsNotSupported) {
    Surface dst, src;
    ASSERT_TRUE(dst.ok() && src.ok());
    const std::vector<uint32_t> dst_pixels = Pattern(0x00A00000);
    src.Set(Pattern(0x00050000));
    const struct {
        int cx, cy;
    } extents[] = {{-1, kSide}, {kSide, -1}, {-kSide, -kSide}, {INT_MIN, 5}, {5, INT_MIN}};
    for (const auto& e : extents) {
        for (const DWORD rop : {DWORD{SRCCOPY}, DWORD{BLACKNESS}}) {
            SCOPED_TRACE(std::to_string(e.cx) + " x " + std::to_string(e.cy) + " rop " +
                         std::to_string(rop));
            dst.Set(dst_pixels);
            SetLastError(0);
            EXPECT_FALSE(BitBlt(dst.dc(), 8, 8, e.cx, e.cy, src.dc(), 8, 8, rop));
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
            EXPECT_EQ(dst.Get(), dst_pixels);
        }
    }
}
#endif

// The same copies into and out of a window DC. Natively the window's pixels
// are read back and held to the same answer; Windows keeps no pixels of a
// hidden window to read.
TEST(HostileBitBlt, ExtremeCopiesIntoAWindowSucceed) {
    ScopedClass window_class("HostileBlitWindow", PlainProc);
    HWND hwnd = window_class.Make(WS_POPUP, 0, 0, kSide, kSide);
    ASSERT_NE(hwnd, nullptr);
    HDC window_dc = GetDC(hwnd);
    Surface start, src;
    ASSERT_TRUE(start.ok() && src.ok());
    const std::vector<uint32_t> start_pixels = Pattern(0x00A00000);
    const std::vector<uint32_t> src_pixels = Pattern(0x00050000);
    start.Set(start_pixels);
    src.Set(src_pixels);
    for (const Blit& b : ExtremeBlits()) {
        SCOPED_TRACE(Describe(b));
        ASSERT_TRUE(BitBlt(window_dc, 0, 0, kSide, kSide, start.dc(), 0, 0, SRCCOPY));
        EXPECT_TRUE(BitBlt(window_dc, b.dx, b.dy, b.cx, b.cy, src.dc(), b.sx, b.sy, SRCCOPY));
#if !defined(_WIN32)
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(brindle::platform::testing::ReadClientPixels(hwnd, &pixels, nullptr, nullptr));
        EXPECT_EQ(pixels, Expected(b, start_pixels, &src_pixels));
#endif
        EXPECT_TRUE(BitBlt(src.dc(), b.dx, b.dy, b.cx, b.cy, window_dc, b.sx, b.sy, SRCCOPY));
        src.Set(src_pixels);
    }
    ReleaseDC(hwnd, window_dc);
}

// Another thread copies extreme blocks into a window while the window's own
// thread keeps resizing it: every copy succeeds and lands within the pixels
// of the moment (the sanitizers watch). Natively, each copy that no resize
// overlapped is held to the exact answer for the size it met; the owner
// waits for at least one such copy between two resizes.
TEST(HostileBitBlt, CopiesFromAnotherThreadWhileTheOwnerResizes) {
    ScopedClass window_class("HostileRace", PlainProc);
    HWND hwnd = window_class.Make(WS_POPUP, 0, 0, 64, 64);
    ASSERT_NE(hwnd, nullptr);
    HDC window_dc = GetDC(hwnd);
    const std::vector<Blit> blits = ExtremeBlits();
    const std::vector<uint32_t> src_pixels = Pattern(0x00050000);
    std::atomic<bool> stop{false};
    std::atomic<int> failed{0};
    std::atomic<int> copies{0};
    std::atomic<unsigned> resizes{0};  // odd while the owner resizes
#if !defined(_WIN32)
    int checked = 0;
    std::string wrong;  // the first copy that delivered the wrong pixels
#endif
    std::thread drawer([&] {
        Surface src;
        src.Set(src_pixels);
        for (size_t i = 0; !stop.load(); ++i) {
            const Blit& b = blits[i % blits.size()];
#if !defined(_WIN32)
            const unsigned generation = resizes.load();
            std::vector<uint32_t> before, after;
            int width = 0, height = 0;
            brindle::platform::testing::ReadClientPixels(hwnd, &before, &width, &height);
#endif
            if (!BitBlt(window_dc, b.dx, b.dy, b.cx, b.cy, src.dc(), b.sx, b.sy, SRCCOPY))
                ++failed;
#if !defined(_WIN32)
            brindle::platform::testing::ReadClientPixels(hwnd, &after, nullptr, nullptr);
            if (generation % 2 == 0 && resizes.load() == generation) {
                ++checked;
                if (wrong.empty() && after != ExpectedIn(width, height, b, before, &src_pixels))
                    wrong = Describe(b) + " into " + std::to_string(width) + " x " +
                            std::to_string(height);
            }
#endif
            ++copies;
        }
    });
    for (int i = 0; i < 300; ++i) {
        ++resizes;
        SetWindowPos(hwnd, nullptr, 0, 0, i % 97, (i * 7) % 89, SWP_NOZORDER | SWP_NOACTIVATE);
        ++resizes;
        // The second copy counted from here started after the resize.
        const int seen = copies.load();
        while (copies.load() < seen + 2)
            std::this_thread::yield();
    }
    stop = true;
    drawer.join();
    EXPECT_EQ(failed.load(), 0);
#if !defined(_WIN32)
    EXPECT_GE(checked, 300);
    EXPECT_EQ(wrong, "") << "a copy delivered other pixels than its block";
#endif
    ReleaseDC(hwnd, window_dc);
}

// ---------------------------------------------------------------------------
// Window rectangles.

struct Placement {
    const char* name;
    int x, y, cx, cy;
    RECT expected;  // as Windows reports it
};

RECT Rect(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return {static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
            static_cast<LONG>(bottom)};
}

// A rectangle's edges, compared and printed as one value.
using Edges = std::tuple<LONG, LONG, LONG, LONG>;
Edges EdgesOf(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

class CreationPlacement : public ::testing::TestWithParam<Placement> {};

// CreateWindowExA keeps the place and size it is given; the far edges stop
// at INT_MAX, and a negative size is empty.
TEST_P(CreationPlacement, FarEdgesSaturate) {
    const Placement& p = GetParam();
    ScopedClass window_class("HostilePlacement", PlainProc);
    HWND hwnd = window_class.Make(WS_POPUP, p.x, p.y, p.cx, p.cy);
    ASSERT_NE(hwnd, nullptr) << GetLastError();
    RECT window = {};
    RECT client = {};
    ASSERT_TRUE(GetWindowRect(hwnd, &window));
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_EQ(EdgesOf(window), EdgesOf(p.expected));
    const RECT full_client = Rect(0, 0, int64_t{p.expected.right} - p.expected.left,
                                  int64_t{p.expected.bottom} - p.expected.top);
    EXPECT_EQ(EdgesOf(client), EdgesOf(full_client));
}

// INT_MIN is CW_USEDEFAULT, so the extreme places start at INT_MIN + 1.
INSTANTIATE_TEST_SUITE_P(
    Extremes, CreationPlacement,
    ::testing::Values(Placement{"AllMax", INT_MAX, INT_MAX, INT_MAX, INT_MAX,
                                Rect(INT_MAX, INT_MAX, INT_MAX, INT_MAX)},
                      Placement{"NearMaxPlusMax", INT_MAX - 5, INT_MIN + 1, INT_MAX, INT_MAX,
                                Rect(INT_MAX - 5, INT_MIN + 1, INT_MAX, 0)},
                      Placement{"Past16Bits", 40000, 40000, 50000, 50000,
                                Rect(40000, 40000, 90000, 90000)},
                      Placement{"NegativeSizes", 0, 0, -5, INT_MIN + 1, Rect(0, 0, 0, 0)},
                      Placement{"NegativePlaceMaxSize", -100, -100, INT_MAX, 10,
                                Rect(-100, -100, int64_t{INT_MAX} - 100, -90)}),
    [](const auto& info) { return std::string(info.param.name); });

// What the last WM_WINDOWPOSCHANGING asked for, and what a test makes it ask
// for instead.
struct PositionWatch {
    WINDOWPOS seen = {};
    bool replace = false;
    WINDOWPOS replacement = {};
};
PositionWatch g_watch;

LRESULT CALLBACK WatchingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_WINDOWPOSCHANGING) {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lparam);
        g_watch.seen = *pos;
        if (g_watch.replace) {
            pos->x = g_watch.replacement.x;
            pos->y = g_watch.replacement.y;
            pos->cx = g_watch.replacement.cx;
            pos->cy = g_watch.replacement.cy;
        }
        return 0;  // no tracking limits from the default procedure
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

class MovePlacement : public ::testing::TestWithParam<Placement> {};

// SetWindowPos keeps places within 16-bit coordinates and sizes within
// 0 .. 32767 before WM_WINDOWPOSCHANGING sees them.
TEST_P(MovePlacement, PlacesAndSizesStayWithin16Bits) {
    const Placement& p = GetParam();
    g_watch = {};
    ScopedClass window_class("HostileMove", WatchingProc);
    HWND hwnd = window_class.Make(WS_POPUP, 0, 0, 100, 100);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(SetWindowPos(hwnd, nullptr, p.x, p.y, p.cx, p.cy, SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_EQ(
        EdgesOf(Rect(g_watch.seen.x, g_watch.seen.y, int64_t{g_watch.seen.x} + g_watch.seen.cx,
                     int64_t{g_watch.seen.y} + g_watch.seen.cy)),
        EdgesOf(p.expected));
    RECT window = {};
    ASSERT_TRUE(GetWindowRect(hwnd, &window));
    EXPECT_EQ(EdgesOf(window), EdgesOf(p.expected));
}

INSTANTIATE_TEST_SUITE_P(Extremes, MovePlacement,
                         ::testing::Values(Placement{"Past16Bits", 40000, -40000, 40000, 50000,
                                                     Rect(32767, -32768, 65534, -1)},
                                           Placement{"MinAndMaxPlaces", INT_MIN, INT_MAX, 100, 100,
                                                     Rect(-32768, 32767, -32668, 32867)},
                                           Placement{"AllMax", INT_MAX, INT_MAX, INT_MAX, INT_MAX,
                                                     Rect(32767, 32767, 65534, 65534)},
                                           Placement{"NegativeSizes", 100, 100, -1, INT_MIN,
                                                     Rect(100, 100, 100, 100)}),
                         [](const auto& info) { return std::string(info.param.name); });

// A procedure may put any values in the WINDOWPOS; the size stays within
// 0 .. 32767 and the edges stop at INT_MAX rather than wrap. (Windows
// documents nothing; Wine refuses such a rectangle and SetWindowPos fails.)
TEST(HostileRectangles, AProcedureAskingForExtremesGetsSaturatedEdges) {
    g_watch = {};
    ScopedClass window_class("HostileAsk", WatchingProc);
    HWND hwnd = window_class.Make(WS_POPUP, 0, 0, 100, 100);
    ASSERT_NE(hwnd, nullptr);
    g_watch.replace = true;
    g_watch.replacement.x = INT_MAX - 10;
    g_watch.replacement.y = INT_MIN;
    g_watch.replacement.cx = INT_MAX;
    g_watch.replacement.cy = INT_MAX;
    const BOOL moved = SetWindowPos(hwnd, nullptr, 0, 0, 10, 10, SWP_NOZORDER | SWP_NOACTIVATE);
    g_watch.replace = false;
    EXPECT_TRUE(IsWindow(hwnd));
#if !defined(_WIN32)
    ASSERT_TRUE(moved);
    RECT window = {};
    RECT client = {};
    ASSERT_TRUE(GetWindowRect(hwnd, &window));
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_EQ(EdgesOf(window),
              EdgesOf(Rect(INT_MAX - 10, INT_MIN, INT_MAX, int64_t{INT_MIN} + 32767)));
    EXPECT_EQ(EdgesOf(client), EdgesOf(Rect(0, 0, 10, 32767)));
#else
    (void)moved;
#endif
}

// A procedure answering WM_WINDOWPOSCHANGING with a negative or huge size
// never gives the window a negative one: here the size becomes 0 .. 32767;
// Wine fails SetWindowPos for a negative size and takes a huge one.
TEST(HostileRectangles, NoAnswerToWindowPosChangingMakesASizeNegative) {
    const struct {
        int cx, cy;
        RECT ours;  // the window rectangle natively
    } cases[] = {
        {-50, -60, {0, 0, 0, 0}},
        {INT_MIN, INT_MIN, {0, 0, 0, 0}},
        {100000, 40000, {0, 0, 32767, 32767}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cx) + " x " + std::to_string(c.cy));
        g_watch = {};
        ScopedClass window_class("HostileAskSize", WatchingProc);
        HWND hwnd = window_class.Make(WS_POPUP, 0, 0, 100, 100);
        ASSERT_NE(hwnd, nullptr);
        g_watch.replace = true;
        g_watch.replacement = {nullptr, nullptr, 0, 0, c.cx, c.cy, 0};
        const BOOL done = SetWindowPos(hwnd, nullptr, 0, 0, 10, 10, SWP_NOZORDER | SWP_NOACTIVATE);
        g_watch.replace = false;
        RECT window = {};
        RECT client = {};
        ASSERT_TRUE(GetWindowRect(hwnd, &window));
        ASSERT_TRUE(GetClientRect(hwnd, &client));
        EXPECT_GE(window.right, window.left);
        EXPECT_GE(window.bottom, window.top);
        EXPECT_GE(client.right, 0);
        EXPECT_GE(client.bottom, 0);
#if !defined(_WIN32)
        EXPECT_TRUE(done);
        EXPECT_EQ(EdgesOf(window), EdgesOf(c.ours));
#else
        (void)done;
#endif
    }
}

// The tracking sizes a procedure answers WM_GETMINMAXINFO with bound the
// size, the least winning, but no answer makes it negative; here none makes
// it pass 32767 either (Wine takes a huge least size as it is).
struct Tracking {
    const char* name;
    LONG least, most;
    int size;     // the window's side natively, at creation and after a resize
    bool shared;  // Wine gives the same
};
Tracking g_tracking;

LRESULT CALLBACK TrackingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        info->ptMinTrackSize = {g_tracking.least, g_tracking.least};
        info->ptMaxTrackSize = {g_tracking.most, g_tracking.most};
        return 0;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

class TrackingSizes : public ::testing::TestWithParam<Tracking> {};

TEST_P(TrackingSizes, NeverMakeASizeNegative) {
    g_tracking = GetParam();
    ScopedClass window_class("HostileTracking", TrackingProc);
    HWND hwnd = window_class.Make(WS_OVERLAPPED, 10, 10, 300, 300);
    ASSERT_NE(hwnd, nullptr) << GetLastError();
    for (const char* when : {"created", "resized"}) {
        SCOPED_TRACE(when);
        RECT window = {};
        ASSERT_TRUE(GetWindowRect(hwnd, &window));
        const int64_t width = int64_t{window.right} - window.left;
        const int64_t height = int64_t{window.bottom} - window.top;
        EXPECT_GE(width, 0);
        EXPECT_GE(height, 0);
        if (!kWindows || GetParam().shared) {
            EXPECT_EQ(width, GetParam().size);
            EXPECT_EQ(height, GetParam().size);
        }
        SetWindowPos(hwnd, nullptr, 0, 0, 301, 301, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, TrackingSizes,
                         ::testing::Values(Tracking{"Negative", -500, -100, 0, true},
                                           Tracking{"Least", INT_MIN, INT_MIN, 0, true},
                                           Tracking{"LeastAboveMost", 50, 40, 50, true},
                                           Tracking{"HugeLeast", 100000, 200000, 32767, false},
                                           Tracking{"Greatest", INT_MAX, INT_MAX, 32767, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A child far inside its parent: Windows documents nothing; Wine's screen
// rectangle wraps past INT_MAX, ours stops there.
TEST(HostileRectangles, AChildsScreenRectangleDoesNotWrap) {
    ScopedClass window_class("HostileChild", PlainProc);
    HWND parent = window_class.Make(WS_POPUP, 100, 100, 200, 200);
    ASSERT_NE(parent, nullptr);
    HWND child = window_class.Make(WS_CHILD, INT_MAX, INT_MAX, INT_MAX, INT_MAX, parent);
    ASSERT_NE(child, nullptr);
    RECT window = {};
    ASSERT_TRUE(GetWindowRect(child, &window));
#if !defined(_WIN32)
    EXPECT_EQ(EdgesOf(window), EdgesOf(Rect(INT_MAX, INT_MAX, INT_MAX, INT_MAX)));
#endif
    // Hit-testing works on the same rectangles: the screen's corner is not
    // on the child.
    EXPECT_EQ(SendMessageA(child, WM_NCHITTEST, 0, MAKELPARAM(5, 5)), HTNOWHERE);
}

// ---------------------------------------------------------------------------
// Window sizes and memory.

// A window larger than memory can be made and measured; drawing into it is
// the allocation. Windows draws only what is on the screen and succeeds; our
// implementation refuses a window past 8192 x 8192 pixels as out of memory.
TEST(HostileSizes, AWindowLargerThanMemoryIsMadeAndDrawingIntoItFailsCleanly) {
    ScopedClass window_class("HostileHuge", PlainProc);
    HWND huge = window_class.Make(WS_POPUP, 0, 0, 30000, 30000);
    ASSERT_NE(huge, nullptr) << GetLastError();
    RECT client = {};
    ASSERT_TRUE(GetClientRect(huge, &client));
    EXPECT_EQ(EdgesOf(client), EdgesOf(Rect(0, 0, 30000, 30000)));
    Surface src;
    ASSERT_TRUE(src.ok());
    HDC dc = GetDC(huge);
    SetLastError(0);
    const BOOL drawn = BitBlt(dc, 100, 100, kSide, kSide, src.dc(), 0, 0, SRCCOPY);
#if defined(_WIN32)
    EXPECT_TRUE(drawn);
#else
    EXPECT_FALSE(drawn);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
#endif
    // Made small, the same window draws.
    ASSERT_TRUE(SetWindowPos(huge, nullptr, 0, 0, 64, 64, SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_TRUE(BitBlt(dc, 0, 0, kSide, kSide, src.dc(), 0, 0, SRCCOPY));
    ReleaseDC(huge, dc);
    EXPECT_TRUE(DestroyWindow(huge));
}

// A window drawn into and then made empty on one side, or on both, keeps
// working: resizing keeps no pixels of an empty client area, and drawing
// and growing again succeed.
TEST(HostileSizes, ADrawnWindowMadeEmptyOnOneSideKeepsWorking) {
    ScopedClass window_class("HostileEmptied", PlainProc);
    Surface src;
    ASSERT_TRUE(src.ok());
    struct Extent {
        int cx;
        int cy;
    };
    for (const Extent size : {Extent{0, 50}, Extent{50, 0}, Extent{0, 0}}) {
        HWND hwnd = window_class.Make(WS_POPUP, 0, 0, 64, 64);
        ASSERT_NE(hwnd, nullptr) << GetLastError();
        HDC dc = GetDC(hwnd);
        EXPECT_TRUE(BitBlt(dc, 0, 0, kSide, kSide, src.dc(), 0, 0, SRCCOPY));
        EXPECT_TRUE(SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy,
                                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
        EXPECT_TRUE(BitBlt(dc, 0, 0, kSide, kSide, src.dc(), 0, 0, SRCCOPY));
        EXPECT_TRUE(
            SetWindowPos(hwnd, nullptr, 0, 0, 32, 32, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
        EXPECT_TRUE(BitBlt(dc, 0, 0, kSide, kSide, src.dc(), 0, 0, SRCCOPY));
        ReleaseDC(hwnd, dc);
        EXPECT_TRUE(DestroyWindow(hwnd));
    }
}

// ---------------------------------------------------------------------------
// Classes.

struct ClassCase {
    const char* name;
    int window_extra;
    int class_extra;
    size_t name_length;
    DWORD error;  // 0: registered
};

class ClassLimits : public ::testing::TestWithParam<ClassCase> {};

// Extra bytes past 4096 or negative are refused with 87, a name longer than
// an atom's 255 characters with 122 (Windows documents neither limit; these
// are the answers of the real system).
TEST_P(ClassLimits, RefusesWhatWindowsRefuses) {
    const ClassCase& c = GetParam();
    std::string name(c.name_length, 'x');
    name[0] = 'H';
    WNDCLASSEXA window_class = {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = PlainProc;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.cbWndExtra = c.window_extra;
    window_class.cbClsExtra = c.class_extra;
    window_class.lpszClassName = name.c_str();
    SetLastError(0);
    const ATOM atom = RegisterClassExA(&window_class);
    if (c.error != 0) {
        EXPECT_EQ(atom, 0);
        EXPECT_EQ(GetLastError(), c.error);
        return;
    }
    ASSERT_NE(atom, 0) << GetLastError();
    // The extra bytes are there, zeroed, to the last whole LONG.
    HWND hwnd = CreateWindowExA(0, name.c_str(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                window_class.hInstance, nullptr);
    ASSERT_NE(hwnd, nullptr) << GetLastError();
    if (c.window_extra >= 4) {
        EXPECT_EQ(GetWindowLongA(hwnd, c.window_extra - 4), 0);
    }
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClassA(name.c_str(), window_class.hInstance));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ClassLimits,
    ::testing::Values(ClassCase{"MostExtraBytes", 4096, 4096, 10, 0},
                      ClassCase{"WindowExtraPast4096", 4097, 0, 10, ERROR_INVALID_PARAMETER},
                      ClassCase{"WindowExtraMax", INT_MAX, 0, 10, ERROR_INVALID_PARAMETER},
                      ClassCase{"WindowExtraNegative", INT_MIN, 0, 10, ERROR_INVALID_PARAMETER},
                      ClassCase{"ClassExtraPast4096", 0, 4097, 10, ERROR_INVALID_PARAMETER},
                      ClassCase{"ClassExtraMax", 0, INT_MAX, 10, ERROR_INVALID_PARAMETER},
                      ClassCase{"ClassExtraNegative", 0, -1, 10, ERROR_INVALID_PARAMETER},
                      ClassCase{"LongestName", 0, 0, 255, 0},
                      ClassCase{"NamePast255", 0, 0, 256, ERROR_INSUFFICIENT_BUFFER},
                      ClassCase{"HugeName", 0, 0, 100000, ERROR_INSUFFICIENT_BUFFER}),
    [](const auto& info) { return std::string(info.param.name); });

// Class atoms (0xC000 .. 0xFFFF) run out with 8 and are never handed out
// twice while in use; an unregistered class's atom can serve again.
TEST(HostileClasses, AtomsRunOutAndAreNeverHandedOutTwice) {
#if !defined(_WIN32)
    brindle::platform::testing::Reset();
#endif
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    std::vector<std::string> names;
    std::vector<ATOM> atoms;
    std::set<ATOM> live;
    DWORD error = 0;
    for (int i = 0; i < 20000; ++i) {
        names.push_back("HostileAtom" + std::to_string(i));
        WNDCLASSEXA window_class = {};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = PlainProc;
        window_class.hInstance = instance;
        window_class.lpszClassName = names.back().c_str();
        SetLastError(0);
        const ATOM atom = RegisterClassExA(&window_class);
        if (atom == 0) {
            error = GetLastError();
            names.pop_back();
            break;
        }
        EXPECT_GE(atom, 0xC000);
        EXPECT_TRUE(live.insert(atom).second) << "atom " << atom << " handed out twice";
        atoms.push_back(atom);
    }
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_LE(live.size(), 0x4000u);
    EXPECT_GT(live.size(), 0x3F00u);  // the system's own classes take a few
    // One class goes; the next registration gets an atom no live class has.
    ASSERT_GT(names.size(), 5u);
    ASSERT_TRUE(UnregisterClassA(names[5].c_str(), instance));
    live.erase(atoms[5]);
    WNDCLASSEXA again = {};
    again.cbSize = sizeof again;
    again.lpfnWndProc = PlainProc;
    again.hInstance = instance;
    again.lpszClassName = "HostileAtomAgain";
    const ATOM atom = RegisterClassExA(&again);
    EXPECT_NE(atom, 0) << GetLastError();
    EXPECT_EQ(live.count(atom), 0u) << "atom " << atom << " is in use";
    UnregisterClassA("HostileAtomAgain", instance);
    for (size_t i = 0; i < names.size(); ++i)
        if (i != 5)
            UnregisterClassA(names[i].c_str(), instance);
}

// ---------------------------------------------------------------------------
// Accelerator tables.

// Windows documents 1 .. 32767 entries, "or the function will fail"; Wine
// takes more, so past 32767 only our implementation is held to the
// failure. The array is as long as each count, so either answer is safe.
TEST(HostileAccelerators, CountsOutsideTheDocumentedRangeFail) {
    struct Count {
        int entries;
        bool documented;
    };
    const Count counts[] = {{1, true},        {32767, true},  {0, false},    {-1, false},
                            {INT_MIN, false}, {32768, false}, {40000, false}};
    std::vector<ACCEL> entries(40000, ACCEL{FVIRTKEY, VK_F1, 1});
    for (const Count& c : counts) {
        SCOPED_TRACE(c.entries);
        SetLastError(0);
        HACCEL table = CreateAcceleratorTableA(entries.data(), c.entries);
        if (c.documented) {
            EXPECT_NE(table, nullptr) << GetLastError();
        } else if (!kWindows || c.entries <= 0) {
            EXPECT_EQ(table, nullptr);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        }
        if (table != nullptr) {
            EXPECT_TRUE(DestroyAcceleratorTable(table));
        }
    }
}

// ---------------------------------------------------------------------------
// FormatMessageA and LocalAlloc.

// A width, or an integer's precision, that no output could hold is refused
// at once (122), never padded out first; a string's precision only shortens
// the string. The caller's pointer is null after a refusal.
TEST(HostileFormatMessage, HugeWidthsAndPrecisionsAreRefusedAtOnce) {
    const DWORD_PTR arguments[] = {42, reinterpret_cast<DWORD_PTR>("text")};
    const struct {
        const char* format;
        const char* expected;  // null: refused with 122
    } cases[] = {
        {"%1!999999999d!", nullptr},
        {"%2!2147483646s!", nullptr},
        {"%1!.2147483646u!", nullptr},
        {"%1!99999999999d!", nullptr},
        {"%1!-70000d!", nullptr},
        {"%1!0100000d!", nullptr},
        {"%1!.70000x!", nullptr},
        {"%2!70000s!", nullptr},
        {"%2!.2147483646s!", "text"},
        {"%2!.99999999999s!", "text"},
        {"%2!.2s!", "te"},
        {"%1!5d!|", "   42|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        char* buffer = reinterpret_cast<char*>(&buffer);
        SetLastError(0);
        const DWORD length =
            FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER |
                               FORMAT_MESSAGE_ARGUMENT_ARRAY,
                           c.format, 0, 0, reinterpret_cast<LPSTR>(&buffer), 0,
                           reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(arguments)));
        if (c.expected == nullptr) {
            EXPECT_EQ(length, 0u);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
            EXPECT_EQ(buffer, nullptr);
            continue;
        }
        ASSERT_EQ(length, std::strlen(c.expected)) << GetLastError();
        ASSERT_NE(buffer, nullptr);
        EXPECT_STREQ(buffer, c.expected);
        LocalFree(buffer);
    }
}

// Sizes no heap can give are refused with 8, the same under every
// allocator (an allocator may end the process on such a request).
TEST(HostileLocalAlloc, SizesNoHeapCanGiveAreRefused) {
    const SIZE_T sizes[] = {~SIZE_T{0}, ~SIZE_T{0} - 4095, SIZE_T{1} << 62, SIZE_T{1} << 47};
    for (const SIZE_T size : sizes) {
        for (const UINT flags : {UINT{LMEM_FIXED}, UINT{LPTR}}) {
            SCOPED_TRACE(std::to_string(size) + " flags " + std::to_string(flags));
            SetLastError(0);
            EXPECT_EQ(LocalAlloc(flags, size), nullptr);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        }
    }
    HLOCAL small = LocalAlloc(LPTR, 64);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(static_cast<const unsigned char*>(small)[63], 0);
    EXPECT_EQ(LocalFree(small), nullptr);
}

// ---------------------------------------------------------------------------
// Destruction.

// A window made from the procedure of a window being destroyed.
struct MadeDuring {
    HWND parent = nullptr;
    UINT message = 0;
    DWORD style = 0;
    HWND made = nullptr;
    DWORD error = 0;
    HWND adopted = nullptr;  // when set, moved under the parent instead of a new window
    HWND adopted_old_parent = nullptr;
};
MadeDuring g_made;

LRESULT CALLBACK MakingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (hwnd == g_made.parent && message == g_made.message && g_made.adopted != nullptr) {
        SetLastError(0);
        g_made.adopted_old_parent = SetParent(g_made.adopted, hwnd);
        g_made.error = GetLastError();
    } else if (hwnd == g_made.parent && message == g_made.message) {
        SetLastError(0);
        g_made.made = CreateWindowExA(0, "HostileMaking", "", g_made.style, 0, 0, 10, 10, hwnd,
                                      nullptr, GetModuleHandleA(nullptr), nullptr);
        g_made.error = GetLastError();
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

struct MadeDuringCase {
    const char* name;
    UINT message;
    DWORD style;
    bool made;         // creation succeeds
    bool alive_after;  // and the window outlives the destruction
    DWORD error;       // when refused
};

class MadeDuringDestruction : public ::testing::TestWithParam<MadeDuringCase> {};

// Windows refuses a child during its parent's WM_NCDESTROY (87); one made
// during WM_DESTROY goes with its parent; an owned pop-up is made and stays.
TEST_P(MadeDuringDestruction, FollowsWindows) {
    const MadeDuringCase& c = GetParam();
    ScopedClass window_class("HostileMaking", MakingProc);
    HWND parent = window_class.Make(WS_POPUP, 0, 0, 100, 100);
    ASSERT_NE(parent, nullptr);
    g_made = {parent, c.message, c.style};
    ASSERT_TRUE(DestroyWindow(parent));
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_EQ(g_made.made != nullptr, c.made);
    if (!c.made) {
        EXPECT_EQ(g_made.error, c.error);
    }
    if (g_made.made != nullptr) {
        EXPECT_EQ(IsWindow(g_made.made) != FALSE, c.alive_after);
        if (IsWindow(g_made.made))
            DestroyWindow(g_made.made);
    }
    g_made = {};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MadeDuringDestruction,
    ::testing::Values(MadeDuringCase{"ChildDuringNcDestroy", WM_NCDESTROY, WS_CHILD, false, false,
                                     ERROR_INVALID_PARAMETER},
                      MadeDuringCase{"ChildDuringDestroy", WM_DESTROY, WS_CHILD, true, false, 0},
                      MadeDuringCase{"OwnedDuringNcDestroy", WM_NCDESTROY, WS_POPUP, true, true, 0},
                      MadeDuringCase{"OwnedDuringDestroy", WM_DESTROY, WS_POPUP, true, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Nor does Windows move a window under one whose WM_NCDESTROY is running
// (87): the window stays where it was, and alive.
TEST(MovedDuringDestruction, SetParentUnderADyingWindowIsRefused) {
    ScopedClass window_class("HostileMaking", MakingProc);
    HWND parent = window_class.Make(WS_POPUP, 0, 0, 100, 100);
    HWND moved = window_class.Make(WS_POPUP, 0, 0, 10, 10);
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(moved, nullptr);
    g_made = {parent, WM_NCDESTROY, 0};
    g_made.adopted = moved;
    g_made.adopted_old_parent = moved;  // overwritten by SetParent's answer
    ASSERT_TRUE(DestroyWindow(parent));
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_EQ(g_made.adopted_old_parent, nullptr);
    EXPECT_EQ(g_made.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(IsWindow(moved));
    EXPECT_EQ(GetParent(moved), nullptr);
    EXPECT_TRUE(DestroyWindow(moved));
    g_made = {};
}

// ---------------------------------------------------------------------------
// Brushes, pixels, DIBs, painting and timers.

// FillRect with any rectangle paints exactly where it meets the surface.
TEST(HostileDrawing, ExtremeFillsPaintOnlyTheSurface) {
    Surface dst;
    ASSERT_TRUE(dst.ok());
    HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
    ASSERT_NE(brush, nullptr);
    const std::vector<uint32_t> start = Pattern(0x00A00000);
    for (int a : kStarts)
        for (int b : {INT_MIN, -1, 3, 16, INT_MAX}) {
            const RECT rect = {a, 2, b, 9};
            SCOPED_TRACE(std::to_string(a) + ".." + std::to_string(b));
            dst.Set(start);
            EXPECT_NE(FillRect(dst.dc(), &rect, brush), 0);
            // A rectangle turned round paints nothing here; Wine paints it
            // the right way round.
            if (kWindows && b < a)
                continue;
            std::vector<uint32_t> expected = start;
            for (int y = 2; y < 9; ++y)
                for (int x = 0; x < kSide; ++x)
                    if (x >= a && x < b)
                        expected[y * kSide + x] = 0x00123456;
            EXPECT_EQ(dst.Get(), expected);
        }
    DeleteObject(brush);
    // Single pixels far outside fail and change nothing.
    dst.Set(start);
    for (int x : {INT_MIN, -1, kSide, INT_MAX}) {
        EXPECT_EQ(GetPixel(dst.dc(), x, 0), CLR_INVALID);
        EXPECT_EQ(GetPixel(dst.dc(), 0, x), CLR_INVALID);
    }
    EXPECT_EQ(dst.Get(), start);
}

// Stretching to and from extreme rectangles clips to the surface; natively
// every pixel written is checked by the sanitizers.
TEST(HostileDrawing, ExtremeStretchesStayInTheSurface) {
    Surface dst;
    ASSERT_TRUE(dst.ok());
    const std::vector<uint32_t> source(4 * 4, 0x00010203);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = -4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Wine walks every destination pixel of the rectangle it is given, so
    // the huge ones are for our implementation only.
    const int extents[] = {-5, -1, 1, 3, 16, 1000};
    for (int x : {-7, 0, 5, 15})
        for (int w : extents)
            for (int sw : {-4, -1, 1, 4, 100}) {
                SCOPED_TRACE(std::to_string(x) + " " + std::to_string(w) + " " +
                             std::to_string(sw));
                StretchDIBits(dst.dc(), x, x, w, w, 1, 1, sw, sw, source.data(), &info,
                              DIB_RGB_COLORS, SRCCOPY);
            }
#if !defined(_WIN32)
    for (int x : {INT_MIN, INT_MAX})
        for (int w : {INT_MIN, INT_MAX}) {
            StretchDIBits(dst.dc(), x, 0, w, kSide, 0, 0, 4, 4, source.data(), &info,
                          DIB_RGB_COLORS, SRCCOPY);
            StretchDIBits(dst.dc(), 0, 0, kSide, kSide, x, x, w, w, source.data(), &info,
                          DIB_RGB_COLORS, SRCCOPY);
            SetDIBitsToDevice(dst.dc(), x, x, static_cast<DWORD>(w), 4, 0, 0, 0, 4, source.data(),
                              &info, DIB_RGB_COLORS);
        }
#endif
    // A DIB larger than memory is refused, not allocated.
    info.bmiHeader.biWidth = 1 << 20;
    info.bmiHeader.biHeight = 1 << 20;
    void* bits = nullptr;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
}

// Invalidating any rectangle keeps the update rectangle in the client area;
// timers take any time-out; the frame around any rectangle saturates.
TEST(HostileWindows, ExtremePaintsTimersAndFrames) {
    ScopedClass window_class("HostilePaint", PlainProc);
    HWND hwnd = window_class.Make(WS_POPUP, 0, 0, 50, 40);
    ASSERT_NE(hwnd, nullptr);
    for (int a : {INT_MIN, -1, 0, 10, INT_MAX}) {
        const RECT rect = {a, a, INT_MAX, INT_MAX};
        EXPECT_TRUE(InvalidateRect(hwnd, &rect, TRUE));
        RECT update = {};
        if (GetUpdateRect(hwnd, &update, FALSE)) {
            EXPECT_GE(update.left, 0);
            EXPECT_LE(update.right, 50);
            EXPECT_LE(update.bottom, 40);
        }
        ValidateRect(hwnd, nullptr);
    }
    for (UINT elapse : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_NE(SetTimer(hwnd, 9, elapse, nullptr), 0u) << elapse;
        EXPECT_TRUE(KillTimer(hwnd, 9));
    }
    RECT rect = {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    EXPECT_TRUE(AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, TRUE, WS_EX_CLIENTEDGE));
#if !defined(_WIN32)
    EXPECT_EQ(rect.left, INT_MIN);
    EXPECT_EQ(rect.right, INT_MAX);
#endif
    // Windows reads the rectangle unchecked; ours refuses a null one.
#if !defined(_WIN32)
    EXPECT_FALSE(AdjustWindowRectEx(nullptr, WS_OVERLAPPEDWINDOW, FALSE, 0));
#endif
}

}  // namespace
