#include "tools/progress_bar.h"

#include <gtest/gtest.h>

#include <string>

namespace brindle::exporter {
namespace {

std::string Bar(size_t filled, size_t empty) {
    std::string bar(1, '[');
    bar.append(filled, '#').append(empty, '.').append("] ");
    return bar;
}

std::string Padded(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

TEST(FormatProgressLine, FitsTheTerminalWithRateAndTimeLeft) {
    struct Case {
        uint64_t done, total;
        double seconds;
        int columns;
        std::string line;
    };
    const std::string half = " 50% 5/10 5/s 0:01 left";  // 23 characters
    const Case cases[] = {
        // One column is left free: a line reaching the last one wraps.
        {5, 10, 1.0, 80, Bar(26, 27) + half},
        {5, 10, 1.0, 50, Bar(11, 12) + half},
        // Too narrow for a useful bar: the fields alone.
        {5, 10, 1.0, 30, Padded(half, 29)},
        {5, 10, 1.0, 0, " "},
        {0, 10, 0.5, 40, Bar(0, 22) + "  0% 0/10 --/s"},
        {10, 10, 2.0, 60, Bar(32, 0) + "100% 10/10 5/s 0:00 left"},
        {1, 3601, 1.0, 60, Bar(0, 28) + "  0% 1/3601 1/s 1:00:00 left"},
        {0, 0, 0.0, 30, Bar(13, 0) + "100% 0/0 --/s"},
    };
    for (const Case& c : cases) {
        const std::string line = FormatProgressLine(c.done, c.total, c.seconds, c.columns);
        EXPECT_EQ(line, c.line) << c.done << "/" << c.total << " at " << c.columns << " columns";
    }
}

TEST(FormatProgressLine, DropsWholeFieldsRateCountTimeLeftThenPercentage) {
    // 69,604 of 200,000 at 26,128 a second, five seconds left: " 34%",
    // " 69604/200000", " 26128/s", " 0:05 left", 35 characters in all.
    const double seconds = 69604.0 / 26128.0;
    const std::pair<int, std::string> cases[] = {
        {40, " 34% 69604/200000 26128/s 0:05 left"},
        {36, " 34% 69604/200000 26128/s 0:05 left"},
        {35, " 34% 69604/200000 0:05 left"},
        {28, " 34% 69604/200000 0:05 left"},
        {27, " 34% 0:05 left"},
        {15, " 34% 0:05 left"},
        {14, " 34%"},
        {12, " 34%"},
        {5, " 34%"},
        {4, ""},
    };
    for (const auto& [columns, fields] : cases) {
        EXPECT_EQ(FormatProgressLine(69604, 200000, seconds, columns),
                  Padded(fields, static_cast<size_t>(columns - 1)))
            << columns << " columns";
    }
}

TEST(FormatProgressLine, NeverOverflowsNearTheTopOfTheRange) {
    const uint64_t top = 18446744073709551615u;
    for (const int columns : {120, 80, 50, 20}) {
        for (const uint64_t done : {uint64_t{0}, uint64_t{1}, top / 2, top}) {
            const std::string line = FormatProgressLine(done, top, 1e-9, columns);
            EXPECT_EQ(line.size(), static_cast<size_t>(columns - 1)) << line;
            EXPECT_EQ(line.find('\n'), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace brindle::exporter
