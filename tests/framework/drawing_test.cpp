// The device-context and bitmap holders.
#include <climits>
#include <cstdint>
#include <vector>

#include <ostream>

#include "tests/framework/support.h"

#if !defined(_WIN32)
#include "platform/native/testing/testing.h"
#endif

namespace kelpie_test {
namespace {

// A memory context with a bitmap of its own to draw into, and the screen's
// context that both are compatible with.
class DrawingTest : public KelpieTest {
protected:
    void SetUp() override {
        KelpieTest::SetUp();
        screen = GetDC(nullptr);
        ASSERT_NE(screen, nullptr);
        target = CreateCompatibleDC(screen);
        targetBitmap = CreateCompatibleBitmap(screen, kTargetWidth, kTargetHeight);
        ASSERT_NE(target, nullptr);
        ASSERT_NE(targetBitmap, nullptr);
        BITMAP info = {};
        ASSERT_NE(GetObjectA(targetBitmap, sizeof info, &info), 0);
        thirtyTwoBits = info.bmBitsPixel == 32 && info.bmPlanes == 1;
        if (thirtyTwoBits) {
            const std::vector<uint32_t> zero(kTargetWidth * kTargetHeight, 0);
            SetBitmapBits(targetBitmap, static_cast<DWORD>(zero.size() * 4), zero.data());
        }
        previous = SelectObject(target, targetBitmap);
    }

    void TearDown() override {
        SelectObject(target, previous);
        DeleteObject(targetBitmap);
        DeleteDC(target);
        ReleaseDC(nullptr, screen);
        KelpieTest::TearDown();
    }

    // A bitmap whose pixel at (x, y) is 0x00AA0000 + (y << 8) + x + 1.
    void Fill(_KpBitmap& bitmap, int width, int height) {
        ASSERT_EQ(bitmap.Create(screen, width, height), 1);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(0x00AA0000u + (static_cast<uint32_t>(y) << 8) + x + 1);
        SetBitmapBits(bitmap.handle, static_cast<DWORD>(pixels.size() * 4), pixels.data());
    }

    std::vector<uint32_t> TargetPixels() {
        std::vector<uint32_t> pixels(kTargetWidth * kTargetHeight, 0xFFFFFFFFu);
        GetBitmapBits(targetBitmap, static_cast<LONG>(pixels.size() * 4), pixels.data());
        return pixels;
    }

    static constexpr int kTargetWidth = 12;
    static constexpr int kTargetHeight = 9;
    HDC screen = nullptr;
    HDC target = nullptr;
    HBITMAP targetBitmap = nullptr;
    HGDIOBJ previous = nullptr;
    bool thirtyTwoBits = false;
};

TEST_F(DrawingTest, DrawCopiesTheWholeBitmapToItsPosition) {
    if (!thirtyTwoBits)
        GTEST_SKIP() << "the screen's bitmaps are not 32-bit";
    _KpBitmap bitmap;
    Fill(bitmap, 4, 3);
    EXPECT_EQ(bitmap.Draw(target, 5, 2), 1);
    const std::vector<uint32_t> pixels = TargetPixels();
    for (int y = 0; y < kTargetHeight; ++y) {
        for (int x = 0; x < kTargetWidth; ++x) {
            const bool inside = x >= 5 && x < 9 && y >= 2 && y < 5;
            const uint32_t expected =
                inside ? 0x00AA0000u + (static_cast<uint32_t>(y - 2) << 8) + (x - 5) + 1 : 0;
            EXPECT_EQ(pixels[y * kTargetWidth + x] & 0x00FFFFFFu, expected) << x << "," << y;
        }
    }
}

TEST_F(DrawingTest, SizeIsAskedOfTheBitmap) {
    _KpBitmap bitmap;
    ASSERT_EQ(bitmap.Create(screen, 7, 5), 1);
    EXPECT_EQ(bitmap.GetWidth(), 7);
    EXPECT_EQ(bitmap.GetHeight(), 5);
}

// A successful Create replaces the bitmap and deletes the old one.
TEST_F(DrawingTest, CreateReplacesAndDeletesTheOldBitmap) {
    _KpBitmap bitmap;
    ASSERT_EQ(bitmap.Create(screen, 4, 4), 1);
    const HBITMAP old = bitmap.handle;
    ASSERT_EQ(bitmap.Create(screen, 6, 2), 1);
    EXPECT_NE(bitmap.handle, old);
    BITMAP info = {};
    EXPECT_EQ(GetObjectA(old, sizeof info, &info), 0);
    EXPECT_EQ(bitmap.GetWidth(), 6);
}

TEST_F(DrawingTest, DeleteTwiceIsHarmless) {
    _KpBitmap bitmap;
    ASSERT_EQ(bitmap.Create(screen, 4, 4), 1);
    const HBITMAP old = bitmap.handle;
    bitmap.Delete();
    EXPECT_EQ(bitmap.handle, nullptr);
    bitmap.Delete();
    EXPECT_EQ(bitmap.handle, nullptr);
    BITMAP info = {};
    EXPECT_EQ(GetObjectA(old, sizeof info, &info), 0);
}

// An empty holder's Draw shows the height query's box, then the width's.
TEST_F(DrawingTest, DrawOfAnEmptyHolderReportsHeightThenWidth) {
    BoxCapture capture;
    _KpBitmap bitmap;
    EXPECT_EQ(bitmap.GetHeight(), 0);
    const std::vector<CapturedBox> height = capture.Take();
    EXPECT_EQ(bitmap.GetWidth(), 0);
    const std::vector<CapturedBox> width = capture.Take();
    ASSERT_EQ(height.size(), 1u);
    ASSERT_EQ(width.size(), 1u);
    // A call site is its file and line; the code shown is whatever the
    // system left, which can differ between the queries.
    auto site = [](const CapturedBox& box) {
        EXPECT_EQ(box.caption, "Kelpie Framework Error");
        const std::optional<ReportParts> parts = ParseReport(box.text);
        EXPECT_TRUE(parts.has_value()) << box.text;
        return parts ? parts->file + ":" + parts->line : std::string();
    };
    const std::string heightSite = site(height[0]);
    const std::string widthSite = site(width[0]);
    EXPECT_NE(heightSite, widthSite);
    for (const CapturedBox& box : {height[0], width[0]}) {
        const std::optional<ReportParts> parts = ParseReport(box.text);
        ASSERT_TRUE(parts.has_value());
        EXPECT_NE(parts->file.find("KpDrawing.cpp"), std::string::npos);
        EXPECT_TRUE(LineHolds(parts->file, std::stoi(parts->line),
                              "_KpReportWin32Error(__FILE__, __LINE__)"));
    }

    // The copy itself is of 0 x 0 pixels; what it answers is the system's.
    bitmap.Draw(target, 0, 0);
    const std::vector<CapturedBox> draw = capture.Take();
    ASSERT_EQ(draw.size(), 2u);
    EXPECT_EQ(site(draw[0]), heightSite);
    EXPECT_EQ(site(draw[1]), widthSite);
}

// A context taken from a window outlives its holder.
TEST_F(DrawingTest, WindowContextOutlivesItsHolder) {
    RecordingWindow window;
    ASSERT_EQ(window.Create(WS_POPUP, 0, nullptr, "dc", nullptr, nullptr), 1);
    HDC dc = nullptr;
    {
        _KpDC holder(window.hWnd);
        dc = holder.handle;
        ASSERT_NE(dc, nullptr);
    }
    _KpBitmap bitmap;
    Fill(bitmap, 2, 2);
    EXPECT_EQ(bitmap.Draw(dc, 0, 0), 1);
    EXPECT_EQ(ReleaseDC(window.hWnd, dc), 1);
}

TEST_F(DrawingTest, DeleteOfAMemoryContextEmptiesTheHolder) {
    _KpDC holder;
    EXPECT_EQ(holder.handle, nullptr);
    holder.Delete();
    holder.handle = CreateCompatibleDC(screen);
    ASSERT_NE(holder.handle, nullptr);
    holder.Delete();
    EXPECT_EQ(holder.handle, nullptr);
}

// A failed Create keeps the bitmap held before, unchanged and drawable, and
// reports nothing.
TEST_F(DrawingTest, FailedCreateKeepsTheOldBitmap) {
    _KpBitmap bitmap;
    Fill(bitmap, 4, 3);
    const HBITMAP old = bitmap.handle;
    BoxCapture capture;
#if defined(_WIN32)
    // No system makes a bitmap of 2^31 - 1 pixels square.
    EXPECT_EQ(bitmap.Create(screen, INT32_MAX, INT32_MAX), 0);
#else
    namespace testing = brindle::platform::testing;
    const int bitmaps = testing::Live().bitmaps;
    testing::InjectFault(testing::Call::kCreateCompatibleBitmap, ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(bitmap.Create(screen, 8, 8), 0);
    EXPECT_EQ(testing::Live().bitmaps, bitmaps);
#endif
    EXPECT_TRUE(capture.Take().empty());
    EXPECT_EQ(bitmap.handle, old);
    EXPECT_EQ(bitmap.GetWidth(), 4);
    EXPECT_EQ(bitmap.GetHeight(), 3);
    EXPECT_EQ(bitmap.Draw(target, 1, 1), 1);
}

#if !defined(_WIN32)
namespace testing = brindle::platform::testing;

// The old bitmap still exists when the new one has just been made.
TEST_F(DrawingTest, CreateDeletesTheOldBitmapOnlyAfterMakingTheNewOne) {
    _KpBitmap bitmap;
    ASSERT_EQ(bitmap.Create(screen, 4, 4), 1);
    const HBITMAP old = bitmap.handle;
    bool oldAliveAtCreation = false;
    testing::SetObserver(testing::Call::kCreateCompatibleBitmap, [&] {
        BITMAP info = {};
        oldAliveAtCreation = GetObjectA(old, sizeof info, &info) != 0;
    });
    ASSERT_EQ(bitmap.Create(screen, 6, 6), 1);
    testing::SetObserver(testing::Call::kCreateCompatibleBitmap, nullptr);
    EXPECT_TRUE(oldAliveAtCreation);
    BITMAP info = {};
    EXPECT_EQ(GetObjectA(old, sizeof info, &info), 0);
}

TEST_F(DrawingTest, HoldersLeaveNoBitmapBehind) {
    const int bitmaps = testing::Live().bitmaps;
    {
        _KpBitmap empty;
        _KpBitmap full;
        Fill(full, 3, 3);
        ASSERT_EQ(full.Create(screen, 5, 5), 1);
        EXPECT_EQ(testing::Live().bitmaps, bitmaps + 1);
    }
    EXPECT_EQ(testing::Live().bitmaps, bitmaps);
}

// However Draw ends, its memory context is gone afterwards.
struct DrawFault {
    const char* name;
    bool emptyHolder;
    std::optional<testing::Call> fault;
    std::optional<int> expected;  // unset: whatever the copy answers
};

// Names the case in test listings.
void PrintTo(const DrawFault& c, std::ostream* os) {
    *os << c.name;
}

class DrawCleanupTest : public DrawingTest, public ::testing::WithParamInterface<DrawFault> {};

TEST_P(DrawCleanupTest, LeavesNoMemoryContext) {
    const DrawFault& c = GetParam();
    _KpBitmap bitmap;
    if (!c.emptyHolder)
        Fill(bitmap, 4, 4);
    BoxCapture capture;
    const int dcs = testing::Live().dcs;
    for (int round = 0; round < 3; ++round) {
        if (c.fault)
            testing::InjectFault(*c.fault, ERROR_INVALID_PARAMETER);
        const int result = bitmap.Draw(target, 2, 2);
        if (c.expected) {
            EXPECT_EQ(result, *c.expected);
        }
        EXPECT_EQ(testing::Live().dcs, dcs);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, DrawCleanupTest,
    ::testing::Values(DrawFault{"Success", false, std::nullopt, 1},
                      DrawFault{"FailedCopy", false, testing::Call::kBitBlt, 0},
                      DrawFault{"NoMemoryContext", false, testing::Call::kCreateCompatibleDC, 0},
                      DrawFault{"EmptyHolder", true, std::nullopt, std::nullopt}),
    [](const ::testing::TestParamInfo<DrawFault>& info) { return info.param.name; });
#endif

}  // namespace
}  // namespace kelpie_test
