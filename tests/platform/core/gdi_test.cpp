// Device contexts and bitmaps: the screen DC, compatible bitmaps and their
// bits, selection rules, BitBlt copying and clipping, window DCs, checked
// GDI handles and leaks.
#include <cstring>
#include <numeric>

#include "tests/platform/core/support.h"

namespace conformance {
namespace {

constexpr int kSide = 128;

// A bitmap and a memory DC holding it, released in order.
class BitmapInDc {
public:
    BitmapInDc(HDC compatible, int width, int height) : width_(width), height_(height) {
        bitmap_ = CreateCompatibleBitmap(compatible, width, height);
        dc_ = CreateCompatibleDC(compatible);
        if (bitmap_ != nullptr && dc_ != nullptr)
            previous_ = SelectObject(dc_, bitmap_);
    }
    ~BitmapInDc() {
        if (dc_ != nullptr) {
            if (previous_ != nullptr)
                SelectObject(dc_, previous_);
            DeleteDC(dc_);
        }
        if (bitmap_ != nullptr)
            DeleteObject(bitmap_);
    }
    BitmapInDc(const BitmapInDc&) = delete;
    BitmapInDc& operator=(const BitmapInDc&) = delete;

    bool ok() const { return bitmap_ != nullptr && dc_ != nullptr && previous_ != nullptr; }
    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }

    void Fill(uint32_t (*pixel)(int x, int y)) {
        std::vector<uint32_t> pixels(static_cast<size_t>(width_) * height_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                pixels[static_cast<size_t>(y) * width_ + x] = pixel(x, y);
        SetBitmapBits(bitmap_, static_cast<DWORD>(pixels.size() * 4), pixels.data());
    }
    std::vector<uint32_t> Pixels() const {
        std::vector<uint32_t> pixels(static_cast<size_t>(width_) * height_);
        GetBitmapBits(bitmap_, static_cast<LONG>(pixels.size() * 4), pixels.data());
        return pixels;
    }
    uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) const {
        return pixels[static_cast<size_t>(y) * width_ + x];
    }

private:
    int width_;
    int height_;
    HBITMAP bitmap_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

// Distinct in every pixel and every channel, bits 24-31 zero.
uint32_t Pattern(int x, int y) {
    return (static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(y) << 8) |
           static_cast<uint32_t>((x * 7 + y * 3) & 0xFF);
}

uint32_t Marker(int, int) {
    return 0x00ABCDEF;
}

class GdiTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        screen_ = GetDC(nullptr);
        ASSERT_NE(screen_, nullptr);
    }
    void TearDown() override {
        ReleaseDC(nullptr, screen_);
        PlatformTest::TearDown();
    }
    HDC screen_ = nullptr;
};

TEST_F(GdiTest, ACompatibleBitmapIs32BitsPerPixel) {
    HBITMAP bitmap = CreateCompatibleBitmap(screen_, kSide, kSide);
    ASSERT_NE(bitmap, nullptr);
    BITMAP info = {};
    ASSERT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmType, 0);
    EXPECT_EQ(info.bmWidth, kSide);
    EXPECT_EQ(info.bmHeight, kSide);
    EXPECT_EQ(info.bmWidthBytes, kSide * 4);
    EXPECT_EQ(info.bmPlanes, 1);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(info.bmBits, nullptr);
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(GdiTest, BitmapBitsReadBackAsWritten) {
    HBITMAP bitmap = CreateCompatibleBitmap(screen_, kSide, kSide);
    ASSERT_NE(bitmap, nullptr);
    std::vector<uint32_t> pixels(kSide * kSide);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = Pattern(static_cast<int>(i % kSide), static_cast<int>(i / kSide));
    EXPECT_EQ(SetBitmapBits(bitmap, kSide * kSide * 4, pixels.data()), kSide * kSide * 4);
    std::vector<uint32_t> back(kSide * kSide);
    EXPECT_EQ(GetBitmapBits(bitmap, kSide * kSide * 4, back.data()), kSide * kSide * 4);
    EXPECT_EQ(back, pixels);
    DeleteObject(bitmap);
}

TEST_F(GdiTest, SrcCopyCopiesPixelsUnchanged) {
    BitmapInDc source(screen_, kSide, kSide);
    BitmapInDc target(screen_, kSide, kSide);
    ASSERT_TRUE(source.ok() && target.ok());
    source.Fill(Pattern);
    ASSERT_TRUE(BitBlt(target.dc(), 0, 0, kSide, kSide, source.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(target.Pixels(), source.Pixels());
}

struct ClipCase {
    const char* name;
    int x, y;  // where the 128 x 128 source lands on the 100 x 80 target
};

class ClipTest : public GdiTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(ClipTest, BitBltChangesOnlyTheOverlap) {
    constexpr int kWidth = 100;
    constexpr int kHeight = 80;
    BitmapInDc source(screen_, kSide, kSide);
    BitmapInDc target(screen_, kWidth, kHeight);
    ASSERT_TRUE(source.ok() && target.ok());
    source.Fill(Pattern);
    target.Fill(Marker);
    const ClipCase& c = GetParam();
    ASSERT_TRUE(BitBlt(target.dc(), c.x, c.y, kSide, kSide, source.dc(), 0, 0, SRCCOPY));
    const std::vector<uint32_t> pixels = target.Pixels();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int sx = x - c.x;
            const int sy = y - c.y;
            const bool covered = sx >= 0 && sy >= 0 && sx < kSide && sy < kSide;
            const uint32_t want = covered ? Pattern(sx, sy) : Marker(x, y);
            ASSERT_EQ(target.At(pixels, x, y), want) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Offsets, ClipTest,
                         ::testing::Values(ClipCase{"Origin", 0, 0}, ClipCase{"Inside", 30, 20},
                                           ClipCase{"AboveLeft", -40, -100},
                                           ClipCase{"BelowRight", 90, 75},
                                           ClipCase{"Outside", 150, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GdiTest, SelectObjectReturnsThePreviousBitmap) {
    HDC dc = CreateCompatibleDC(screen_);
    HBITMAP first = CreateCompatibleBitmap(screen_, 8, 8);
    HBITMAP second = CreateCompatibleBitmap(screen_, 8, 8);
    ASSERT_TRUE(dc != nullptr && first != nullptr && second != nullptr);
    HGDIOBJ original = SelectObject(dc, first);
    EXPECT_NE(original, nullptr);
    EXPECT_EQ(SelectObject(dc, second), first);
    EXPECT_EQ(SelectObject(dc, original), second);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(first));
    EXPECT_TRUE(DeleteObject(second));
}

TEST_F(GdiTest, ABitmapIsSelectedIntoOneDcAtATime) {
    HDC first = CreateCompatibleDC(screen_);
    HDC second = CreateCompatibleDC(screen_);
    HBITMAP bitmap = CreateCompatibleBitmap(screen_, 8, 8);
    ASSERT_TRUE(first != nullptr && second != nullptr && bitmap != nullptr);
    ASSERT_NE(SelectObject(first, bitmap), nullptr);
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    // Deleting the DC lets the bitmap go.
    EXPECT_TRUE(DeleteDC(first));
    EXPECT_NE(SelectObject(second, bitmap), nullptr);
    EXPECT_TRUE(DeleteDC(second));
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(GdiTest, ASelectedBitmapKeepsWorkingAfterDeleteObject) {
    BitmapInDc source(screen_, 16, 16);
    ASSERT_TRUE(source.ok());
    source.Fill(Pattern);
    HDC dc = CreateCompatibleDC(screen_);
    HBITMAP bitmap = CreateCompatibleBitmap(screen_, 16, 16);
    HGDIOBJ original = SelectObject(dc, bitmap);
    ASSERT_NE(original, nullptr);
    // Windows leaves a selected bitmap alone (Wine marks it for deletion
    // once it is deselected); either way the DC keeps drawing into it, and
    // what it drew reads back through the DC.
    const BOOL deleted = DeleteObject(bitmap);
    EXPECT_TRUE(BitBlt(dc, 0, 0, 16, 16, source.dc(), 0, 0, SRCCOPY));
    BitmapInDc copy(screen_, 16, 16);
    ASSERT_TRUE(copy.ok());
    copy.Fill(Marker);
    EXPECT_TRUE(BitBlt(copy.dc(), 0, 0, 16, 16, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(copy.Pixels(), source.Pixels());
    SelectObject(dc, original);
    DeleteDC(dc);
    if (!deleted) {
        EXPECT_TRUE(DeleteObject(bitmap));
    }
}

TEST_F(GdiTest, AnEmptyCompatibleBitmapIsTheStockOne) {
    HBITMAP empty = CreateCompatibleBitmap(screen_, 0, 0);
    ASSERT_NE(empty, nullptr);
    BITMAP info = {};
    ASSERT_EQ(GetObjectA(empty, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    EXPECT_EQ(info.bmBitsPixel, 1);
    DeleteObject(empty);
}

TEST_F(GdiTest, DrawingIntoAWindowDcSucceeds) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, 256, 256);
    ASSERT_NE(hwnd, nullptr);
    BitmapInDc tile(screen_, kSide, kSide);
    ASSERT_TRUE(tile.ok());
    tile.Fill(Pattern);
    HDC window_dc = GetDC(hwnd);
    ASSERT_NE(window_dc, nullptr);
    EXPECT_TRUE(BitBlt(window_dc, kSide, 0, kSide, kSide, tile.dc(), 0, 0, SRCCOPY));
#if !defined(_WIN32)
    // Our core keeps the client pixels: the tile is where it was drawn, on
    // the class brush's white that the show erased the window with.
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(brindle::platform::testing::ReadClientPixels(hwnd, &pixels, &width, &height));
    ASSERT_EQ(width, 256);
    ASSERT_EQ(height, 256);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(pixels[static_cast<size_t>(y) * width + x],
                      x < kSide ? 0x00FFFFFFu : Pattern(x - kSide, y))
                << x << "," << y;
#endif
    EXPECT_EQ(ReleaseDC(hwnd, window_dc), 1);
}

TEST_F(GdiTest, AWindowDcIsReleasedOnlyByItsWindow) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    HDC memory = CreateCompatibleDC(screen_);
    EXPECT_EQ(ReleaseDC(hwnd, memory), 0);
    EXPECT_TRUE(DeleteDC(memory));
}

// GDI calls on handles that name nothing fail with their failure result.
TEST_F(GdiTest, StaleAndWrongHandlesFail) {
    HDC stale_dc = CreateCompatibleDC(screen_);
    HBITMAP stale_bitmap = CreateCompatibleBitmap(screen_, 4, 4);
    ASSERT_TRUE(DeleteDC(stale_dc));
    ASSERT_TRUE(DeleteObject(stale_bitmap));
    BitmapInDc live(screen_, 4, 4);
    ASSERT_TRUE(live.ok());
    uint32_t bits[16] = {};
    BITMAP info = {};
    EXPECT_FALSE(BitBlt(stale_dc, 0, 0, 4, 4, live.dc(), 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(live.dc(), 0, 0, 4, 4, stale_dc, 0, 0, SRCCOPY));
    EXPECT_EQ(SelectObject(live.dc(), stale_bitmap), nullptr);
    EXPECT_EQ(SelectObject(stale_dc, live.bitmap()), nullptr);
    EXPECT_EQ(GetObjectA(stale_bitmap, sizeof info, &info), 0);
    EXPECT_EQ(SetBitmapBits(stale_bitmap, sizeof bits, bits), 0);
    EXPECT_FALSE(DeleteDC(stale_dc));
    EXPECT_FALSE(DeleteObject(stale_bitmap));
    EXPECT_EQ(CreateCompatibleBitmap(stale_dc, 4, 4), nullptr);
    // A DC is not a bitmap.
    EXPECT_EQ(SelectObject(live.dc(), live.dc()), nullptr);
}

#if !defined(_WIN32)
namespace testing = brindle::platform::testing;

TEST_F(GdiTest, ObjectsCreatedAndReleasedLeaveTheCountsAsTheyWere) {
    const testing::LiveCounts before = testing::Live();
    {
        BitmapInDc a(screen_, 8, 8);
        BitmapInDc b(screen_, 8, 8);
        EXPECT_EQ(testing::Live().bitmaps, before.bitmaps + 2);
        EXPECT_EQ(testing::Live().dcs, before.dcs + 2);
    }
    const testing::LiveCounts after = testing::Live();
    EXPECT_EQ(after.bitmaps, before.bitmaps);
    EXPECT_EQ(after.dcs, before.dcs);
}

TEST_F(GdiTest, DestroyingAWindowReleasesItsDcs) {
    HWND hwnd = MakeWindow(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    const int before = testing::Live().dcs;
    HDC held = GetDC(hwnd);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(testing::Live().dcs, before + 1);
    DestroyWindow(hwnd);
    EXPECT_EQ(testing::Live().dcs, before);
    EXPECT_FALSE(BitBlt(held, 0, 0, 1, 1, nullptr, 0, 0, BLACKNESS));
}

TEST_F(GdiTest, DeleteObjectRefusesASelectedBitmap) {
    HDC dc = CreateCompatibleDC(screen_);
    HBITMAP bitmap = CreateCompatibleBitmap(screen_, 4, 4);
    HGDIOBJ original = SelectObject(dc, bitmap);
    EXPECT_FALSE(DeleteObject(bitmap));
    SelectObject(dc, original);
    EXPECT_TRUE(DeleteObject(bitmap));
    DeleteDC(dc);
}
#endif

// A bitmap's sides have no limit of their own; only its whole size is bounded.
TEST_F(GdiTest, ALongBitmapIsMadeAndAHugeOneRefused) {
    HBITMAP wide = CreateCompatibleBitmap(screen_, 40000, 2);
    ASSERT_NE(wide, nullptr);
    BITMAP info = {};
    ASSERT_EQ(GetObjectA(wide, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 40000);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_TRUE(DeleteObject(wide));
    HBITMAP tall = CreateCompatibleBitmap(screen_, 1, 70000);
    ASSERT_NE(tall, nullptr);
    EXPECT_TRUE(DeleteObject(tall));
    SetLastError(0);
    EXPECT_EQ(CreateCompatibleBitmap(screen_, 0x7FFFFFFF, 0x7FFFFFFF), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_EQ(CreateCompatibleBitmap(screen_, 100000, 100000), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

#if !defined(_WIN32)
// A row of 2^26 32-bit pixels has 2^31 bits: its width in bytes is still
// reported exactly. (Wine refuses a row of 2^31 bits or more.)
TEST_F(GdiTest, TheWidestRowIsMeasuredInBytes) {
    constexpr int kWidth = 1 << 26;
    HBITMAP wide = CreateCompatibleBitmap(screen_, kWidth, 1);
    ASSERT_NE(wide, nullptr) << GetLastError();
    BITMAP info = {};
    ASSERT_EQ(GetObjectA(wide, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, kWidth);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(info.bmWidthBytes, kWidth * 4);
    EXPECT_TRUE(DeleteObject(wide));
}
#endif

// A memory DC starts with a monochrome 1x1 bitmap, so a bitmap compatible
// with it is monochrome: one bit a pixel, rows of whole 16-bit words.
TEST_F(GdiTest, ABitmapCompatibleWithAFreshMemoryDcIsMonochrome) {
    HDC memory = CreateCompatibleDC(screen_);
    ASSERT_NE(memory, nullptr);
    HBITMAP mono = CreateCompatibleBitmap(memory, 20, 3);
    ASSERT_NE(mono, nullptr);
    BITMAP info = {};
    ASSERT_EQ(GetObjectA(mono, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 20);
    EXPECT_EQ(info.bmHeight, 3);
    EXPECT_EQ(info.bmWidthBytes, 4);
    EXPECT_EQ(info.bmPlanes, 1);
    EXPECT_EQ(info.bmBitsPixel, 1);
    // One bit a pixel, the first pixel in the top bit; 1 is white.
    const unsigned char bits[12] = {0xF0, 0x0F, 0xA0, 0x00, 0x00, 0x00,
                                    0x00, 0x00, 0xFF, 0xFF, 0xF0, 0x00};
    EXPECT_EQ(SetBitmapBits(mono, sizeof bits, bits), static_cast<LONG>(sizeof bits));
    unsigned char back[12] = {};
    EXPECT_EQ(GetBitmapBits(mono, sizeof back, back), static_cast<LONG>(sizeof back));
    EXPECT_EQ(std::memcmp(back, bits, sizeof bits), 0);
    // Copied into a colour bitmap, 1 bits are white and 0 bits black.
    BitmapInDc colour(screen_, 20, 3);
    ASSERT_TRUE(colour.ok());
    HGDIOBJ old = SelectObject(memory, mono);
    ASSERT_NE(old, nullptr);
    ASSERT_TRUE(BitBlt(colour.dc(), 0, 0, 20, 3, memory, 0, 0, SRCCOPY));
    std::vector<uint32_t> pixels(20 * 3);
    ASSERT_EQ(GetBitmapBits(colour.bitmap(), 20 * 3 * 4, pixels.data()), 20 * 3 * 4);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(pixels[4] & 0xFFFFFF, 0u);
    EXPECT_EQ(pixels[12] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(pixels[20 + 5] & 0xFFFFFF, 0u);
    EXPECT_EQ(pixels[2 * 20 + 16] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(pixels[2 * 20 + 18] & 0xFFFFFF, 0xFFFFFFu);
    // Colour into monochrome: the background colour (white) becomes 1,
    // every other colour 0.
    std::vector<uint32_t> shades = {0xFFFFFF, 0x000000, 0xFEFFFF, 0x808080};
    shades.resize(20 * 3, 0xFFFFFF);
    ASSERT_EQ(SetBitmapBits(colour.bitmap(), 20 * 3 * 4, shades.data()), 20 * 3 * 4);
    ASSERT_TRUE(BitBlt(memory, 0, 0, 20, 3, colour.dc(), 0, 0, SRCCOPY));
    ASSERT_EQ(GetBitmapBits(mono, sizeof back, back), static_cast<LONG>(sizeof back));
    EXPECT_EQ(back[0], 0x8F);
    EXPECT_EQ(back[1], 0xFF);
    SelectObject(memory, old);
    EXPECT_TRUE(DeleteObject(mono));
    EXPECT_TRUE(DeleteDC(memory));
}

// A memory DC that holds a colour bitmap makes colour bitmaps.
TEST_F(GdiTest, ABitmapCompatibleWithAMemoryDcTakesTheFormatItHolds) {
    BitmapInDc colour(screen_, 8, 8);
    ASSERT_TRUE(colour.ok());
    HBITMAP made = CreateCompatibleBitmap(colour.dc(), 8, 8);
    ASSERT_NE(made, nullptr);
    BITMAP info = {};
    ASSERT_EQ(GetObjectA(made, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_TRUE(DeleteObject(made));
}

}  // namespace
}  // namespace conformance
